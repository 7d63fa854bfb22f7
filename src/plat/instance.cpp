#include "plat/instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int LockFd = -1;
std::string LockPath;
std::atomic<bool> RaiseAsked{false};
std::atomic<pid_t> Requester{0};    // a second copy waiting for the answer
std::atomic<pid_t> Holder{0};       // the copy this one asked
std::atomic<bool> Answered{false};

// A request and its answer carry this word, so a stray signal from anyone
// else is never answered and never taken for an answer.
constexpr int RaiseWord = 0x564D5241;

bool ours(const siginfo_t *info) { return info->si_code == SI_QUEUE && info->si_value.sival_int == RaiseWord; }

void onraise(int, siginfo_t *info, void *) {
    RaiseAsked.store(true, std::memory_order_relaxed);
    if (ours(info))
        Requester.store(info->si_pid, std::memory_order_relaxed);
}

void onanswer(int, siginfo_t *info, void *) {
    if (ours(info) && info->si_pid == Holder.load(std::memory_order_relaxed))
        Answered.store(true, std::memory_order_relaxed);
}

// Asks the holder to raise its window and waits for its answer.
int32_t askholder(pid_t pid) {
    Holder.store(pid);
    Answered.store(false);
    struct sigaction sa {}, previous {};
    sa.sa_sigaction = onanswer;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR2, &sa, &previous);
    union sigval word {};
    word.sival_int = RaiseWord;
    bool sent = pid > 0 && sigqueue(pid, SIGUSR1, word) == 0;
    for (uint32_t waited = 0; sent && !Answered.load() && waited < PLAT_INSTANCE_WAITMS; waited += 10)
        usleep(10000);
    sigaction(SIGUSR2, &previous, nullptr);
    return Answered.load() ? PLAT_INSTANCE_RUNNING : PLAT_INSTANCE_UNANSWERED;
}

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
        return askholder(pid > 0 && pid <= INT32_MAX ? pid_t(pid) : 0);
    }
    struct sigaction sa {};
    sa.sa_sigaction = onraise;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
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

void plat_answerraise() {
    pid_t pid = Requester.exchange(0, std::memory_order_relaxed);
    if (pid <= 0)
        return;
    union sigval word {};
    word.sival_int = RaiseWord;
    sigqueue(pid, SIGUSR2, word);
}

const char *plat_instancelockpath() { return LockPath.c_str(); }

int32_t plat_instanceholder() { return int32_t(Holder.load()); }
