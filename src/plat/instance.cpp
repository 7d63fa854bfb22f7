#include "plat/instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int LockFd = -1;
std::string LockPath;
std::atomic<bool> RaiseAsked{false};

void onraise(int) { RaiseAsked.store(true, std::memory_order_relaxed); }

// The title names the file: letters and digits only, so no title can reach
// outside the folder.
std::string lockname(const char *title) {
    std::string name;
    for (const char *p = title ? title : ""; *p && name.size() < 64; ++p)
        if (isalnum(static_cast<unsigned char>(*p))) name += char(tolower(static_cast<unsigned char>(*p)));
    if (name.empty()) name = "game";
    return name + ".lock";
}

std::string runtimefolder() {
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    const char *tmp = getenv("TMPDIR");
    std::string folder = tmp && tmp[0] == '/' ? tmp : "/tmp";
    return folder + "/velmora-" + std::to_string(getuid());
}

}  // namespace

int32_t plat_singleinstance(const char *title) {
    if (LockFd >= 0)
        return PLAT_INSTANCE_FIRST;
    std::string folder = runtimefolder();
    mkdir(folder.c_str(), 0700);
    LockPath = folder + "/" + lockname(title);
    int fd = open(LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return PLAT_INSTANCE_NOLOCK;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Held: the holder's process id is in the file.
        char text[32] = {};
        ssize_t n = pread(fd, text, sizeof text - 1, 0);
        close(fd);
        long pid = n > 0 ? strtol(text, nullptr, 10) : 0;
        if (pid > 0)
            kill(pid_t(pid), SIGUSR1);
        return PLAT_INSTANCE_RUNNING;
    }
    struct sigaction sa {};
    sa.sa_handler = onraise;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
    char text[32];
    int len = snprintf(text, sizeof text, "%ld\n", long(getpid()));
    if (ftruncate(fd, 0) == 0 && pwrite(fd, text, size_t(len), 0) != len) {
        // The lock holds without the id; a second copy then just ends.
    }
    LockFd = fd;
    return PLAT_INSTANCE_FIRST;
}

bool plat_raiserequested() { return RaiseAsked.exchange(false, std::memory_order_relaxed); }

const char *plat_instancelockpath() { return LockPath.c_str(); }
