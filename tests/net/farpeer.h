// The far peer of the two-process tests: a test program of tests/net started
// with its arguments and a few environment settings of its own, its output
// read line by line with a time limit, ended by its process id when it
// outlives the test (or when the test means to kill it).
#pragma once
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/testpaths.h"

extern char **environ;

struct FarPeer {
    using Clock = std::chrono::steady_clock;
    pid_t pid = -1;
    int fd = -1;
    std::string pending;   // read, not yet a whole line

    FarPeer(const char *name, const std::vector<std::string> &arguments,
            const std::vector<std::pair<std::string, std::string>> &settings) {
        std::string program = testbuilddir() + "/tests/net/" + name;
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (const auto &[key, value] : settings)
            env.push_back(key + "=" + value);
        for (char **e = environ; *e; ++e) {
            bool replaced = false;
            for (const auto &s : settings)
                replaced |= strncmp(*e, s.first.c_str(), s.first.size()) == 0 && (*e)[s.first.size()] == '=';
            if (!replaced)
                env.emplace_back(*e);
        }
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int pipefd[2];
        if (pipe(pipefd) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipefd[1]);
        fd = pipefd[0];
    }
    FarPeer(const FarPeer &) = delete;
    FarPeer &operator=(const FarPeer &) = delete;
    // The next line of its output without the newline; "" when none came
    // within seconds or the peer has ended.
    std::string line(double seconds = 60) {
        auto start = Clock::now();
        for (;;) {
            size_t end = pending.find('\n');
            if (end != std::string::npos) {
                std::string s = pending.substr(0, end);
                pending.erase(0, end + 1);
                return s;
            }
            double left = seconds - std::chrono::duration<double>(Clock::now() - start).count();
            if (fd < 0 || left <= 0)
                return "";
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, int(left * 1000) + 1) <= 0)
                continue;
            char buffer[256];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return "";
            pending.append(buffer, size_t(n));
        }
    }
    // The exit status, waiting at most seconds; killed after that (-2).
    int end(double seconds) {
        if (pid < 0)
            return -1;
        int status = 0;
        auto start = Clock::now();
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::duration<double>(Clock::now() - start).count() > seconds) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                pid = -1;
                return -2;
            }
            usleep(10000);
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Ends it at once, without a word to anyone it talks to.
    void killnow() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~FarPeer() {
        killnow();
        if (fd >= 0)
            close(fd);
    }
};
