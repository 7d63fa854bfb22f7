// velmora-net by hand: the cable it prints carries bytes between its two
// ends, the modem it emulates answers on the line it prints, and both end
// cleanly when told to stop.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "support/testpaths.h"
#include "support/wait.h"
#include "plat/serial.h"
#include "win/comm.h"

extern char **environ;

namespace {

// Starts the tool and reads the lines it prints first.
struct Tool {
    // -1 means there is no process to signal or wait for; stop sets it again once the child has
    // been collected.
    pid_t pid = -1;
    FILE *out = nullptr;
    std::vector<std::string> lines;
    Tool(std::vector<std::string> args, size_t expect) {
        std::string tool = testbuilddir() + "/tools/velmora-net";
        // The program's own path has to be the first argument.
        args.insert(args.begin(), tool);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipefd[2];
        if (pipe(pipefd) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe. The child has no use for
        // the read end and closes it.
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
        if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While this process held a write end too, fgets would never see the end of the output if
        // the tool ended early.
        close(pipefd[1]);
        out = fdopen(pipefd[0], "r");
        char line[256];
        // Waits until the expected lines are there or the output ends, so the tool has printed its
        // paths before a test uses them. With 0 expected it reads nothing.
        while (lines.size() < expect && out && fgets(line, sizeof line, out)) {
            std::string text = line;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            lines.push_back(text);
        }
    }
    // SIGTERM, or none for a run that ends by itself; the exit status.
    int stop(bool signal = true) {
        if (pid < 0)
            return -1;
        if (signal)
            kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        // A death by signal gives -1. A test that sends SIGTERM and expects 0 therefore requires
        // the tool to catch it and exit by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Also ends the tool when a failed assertion leaves the test early. After an earlier stop the
    // pid is -1 and nothing is signalled.
    ~Tool() {
        stop();
        if (out)
            fclose(out);
    }
};

// Bytes may arrive in pieces, so they are gathered until enough are there. When the time runs out
// it returns what came, and the comparison shows it.
std::string readsome(int32_t port, size_t want) {
    std::string got;
    waitfor([&] {
        char buffer[64];
        got.append(buffer, size_t(serialread(port, sizeof buffer, buffer)));
        return got.size() >= want;
    });
    return got;
}

TEST(NetTool, CableAndModem) {
    if (!memisinitialised())
        initdefaultmem();
    {
        Tool cable({"cable", "seed=3", "delay=2"}, 2);
        ASSERT_EQ(cable.lines.size(), 2u);
        ASSERT_EQ(serialopenhandle(0, plat_serialopen(cable.lines[0].c_str())), 0);
        ASSERT_EQ(serialopenhandle(1, plat_serialopen(cable.lines[1].c_str())), 1);
        EXPECT_EQ(serialwrite(0, 5, "hello"), 5);
        EXPECT_EQ(readsome(1, 5), "hello");
        serialclose(0);
        serialclose(1);
        EXPECT_EQ(cable.stop(), 0);
    }
    {
        Tool modem({"modem", "a=1", "b=2", "nomodem=3", "script=7:BUSY"}, 3);
        ASSERT_EQ(modem.lines.size(), 3u);
        // A line is the number, a space and the device path, so substr(2) below cuts off "1 ".
        EXPECT_EQ(modem.lines[0].rfind("1 /dev/", 0), 0u) << modem.lines[0];
        ASSERT_EQ(serialopenhandle(0, plat_serialopen(modem.lines[0].substr(2).c_str())), 0);
        EXPECT_EQ(serialwrite(0, 6, "ATDT7\r"), 6);
        // The modem echoes the six characters of the command and then sends the eight of its
        // result, 14 in all.
        EXPECT_EQ(readsome(0, 14), "ATDT7\r\r\nBUSY\r\n");
        serialclose(0);
        EXPECT_EQ(modem.stop(), 0);
    }
    Tool wrong({"modem"}, 0);
    // Without arguments the tool ends by itself. No signal is sent, so the status is its own exit
    // code.
    EXPECT_EQ(wrong.stop(false), 2) << "no lines: the usage";
}

}  // namespace
