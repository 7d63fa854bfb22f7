/*
 * Builds a software serial cable from two pseudo-terminal pairs and a thread that carries bytes
 * between their masters. Bytes read at one end are logged, put through the drop and corrupt
 * faults, queued with a due time, and written to the other master once due and within the baud
 * limit. Queues, logs and the closing of descriptors on a cut share one mutex, while pause, stop
 * and cut are atomic flags the thread checks as it loops. The thread starts after both pairs are
 * open and is joined before the cable is freed.
 */
#include "plat/ptycable.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct InFlight {
    uint8_t byte;
    Clock::time_point due;
};

// One direction of the cable: bytes read from one master, written to the
// other when due.
struct Direction {
    std::deque<InFlight> queue;
    std::vector<uint8_t> log;
    double allowance = 0;   // bytes the baud limit lets through now
};

}  // namespace

struct PlatPtyCable {
    int master[2] = {-1, -1};
    int holdslave[2] = {-1, -1};   // keeps each slave's settings while no port has it open
    char path[2][64] = {};
    PlatPtyCableFaults faults = {};
    uint64_t random = 0;
    Direction way[2];               // way[i]: from end i to the other
    std::mutex lock;
    std::atomic<bool> paused{false}, stop{false}, cut{false};
    std::thread bridge;
};

namespace {

uint32_t nextrandom(PlatPtyCable *c) {
    c->random = c->random * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(c->random >> 33);
}

// Stores each descriptor in the cable as soon as it is open, so when a later step fails
// plat_ptycableclose can release it. The slave cannot be opened until grantpt and unlockpt have
// run.
bool openpair(PlatPtyCable *c, int end) {
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0)
        return false;
    c->master[end] = m;
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, c->path[end], sizeof c->path[end]) != 0)
        return false;
    int s = open(c->path[end], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s < 0)
        return false;
    c->holdslave[end] = s;
    termios t;
    if (tcgetattr(s, &t) != 0)
        return false;
    cfmakeraw(&t);
    return tcsetattr(s, TCSANOW, &t) == 0;
}

void run(PlatPtyCable *c) {
    auto last = Clock::now();
    while (!c->stop.load()) {
        pollfd p[2];
        bool cut = c->cut.load();
        for (int end = 0; end < 2; ++end)
            p[end] = {cut ? -1 : c->master[end], POLLIN, 0};
        // The 1 ms timeout keeps the loop turning without input, so queued bytes still leave when
        // due and a stop is noticed soon. Once cut, both entries are -1, which poll ignores, and
        // this is just a short sleep.
        poll(p, 2, 1);
        auto now = Clock::now();
        double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        std::lock_guard<std::mutex> hold(c->lock);
        // A cut may have come between the poll and taking the lock, leaving the poll results about
        // closed descriptors, so the flag is read again.
        if (c->cut.load())
            continue;
        for (int from = 0; from < 2; ++from) {
            Direction &d = c->way[from];
            if (p[from].revents & POLLIN) {
                uint8_t buffer[4096];
                ssize_t n = read(c->master[from], buffer, sizeof buffer);
                for (ssize_t i = 0; i < n; ++i) {
                    d.log.push_back(buffer[i]);
                    // A setting of 65536 loses every byte, since the remainder is at most 65535. A
                    // zero setting draws no random number, so switching one fault on changes the
                    // sequence the other sees.
                    if (c->faults.drop && nextrandom(c) % 65536 < c->faults.drop)
                        continue;
                    uint8_t byte = buffer[i];
                    if (c->faults.corrupt && nextrandom(c) % 65536 < c->faults.corrupt)
                        byte ^= uint8_t(1u << (nextrandom(c) % 8));
                    d.queue.push_back({byte, now + std::chrono::milliseconds(c->faults.delayms)});
                }
            }
            // Input was already read, logged and queued above, so a pause holds back only the
            // writing. It earns no baud allowance either, because the time is skipped.
            if (c->paused.load())
                continue;
            if (c->faults.baud) {
                // Ten line bits are counted per byte: 9600 baud earns 960 bytes a second, or 0.96
                // in 1 ms, and fractions carry over. The cap is one second's worth plus one, here
                // 961. The extra one lets a rate below 10 baud still reach a whole byte.
                d.allowance += seconds * c->faults.baud / 10.0;
                if (d.allowance > c->faults.baud / 10.0 + 1)
                    d.allowance = c->faults.baud / 10.0 + 1;
            }
            uint8_t out[4096];
            size_t n = 0;
            while (n < sizeof out && !d.queue.empty() && d.queue.front().due <= now &&
                   (!c->faults.baud || d.allowance >= 1)) {
                out[n++] = d.queue.front().byte;
                d.queue.pop_front();
                if (c->faults.baud)
                    d.allowance -= 1;
            }
            if (n == 0)
                continue;
            // The write may take part of the bytes, or none when the far side is full. With n 5
            // and 3 taken, out[4] and then out[3] are pushed to the front, restoring their order,
            // and 2 is returned to the allowance.
            ssize_t written = write(c->master[1 - from], out, n);
            size_t taken = written > 0 ? size_t(written) : 0;
            // What the far end could not take yet goes back to the front.
            for (size_t i = n; i > taken; --i)
                d.queue.push_front({out[i - 1], now});
            if (c->faults.baud)
                d.allowance += double(n - taken);
        }
    }
}

}  // namespace

// On failure no descriptor stays open, though path may already have been filled in. The slave is
// opened just long enough to make it raw.
int32_t plat_ptyopen(char *path, size_t size) {
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0)
        return -1;
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, path, size) != 0) {
        close(m);
        return -1;
    }
    int s = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t;
    bool raw = s >= 0 && tcgetattr(s, &t) == 0;
    if (raw) {
        cfmakeraw(&t);
        raw = tcsetattr(s, TCSANOW, &t) == 0;
    }
    if (s >= 0)
        close(s);
    if (!raw) {
        close(m);
        return -1;
    }
    return m;
}

PlatPtyCable *plat_ptycableopen(const PlatPtyCableFaults *faults) {
    auto *c = new PlatPtyCable;
    if (faults)
        c->faults = *faults;
    // The same seed gives the same starting state; seed 0 starts at 1.
    c->random = c->faults.seed * 2654435761ull + 1;
    if (!openpair(c, 0) || !openpair(c, 1)) {
        // The thread has not started here, so close finds nothing to join and releases whatever
        // openpair stored.
        plat_ptycableclose(c);
        return nullptr;
    }
    c->bridge = std::thread(run, c);
    return c;
}

const char *plat_ptycablepath(const PlatPtyCable *cable, int32_t end) {
    return cable && (end == 0 || end == 1) ? cable->path[end] : "";
}

void plat_ptycablepause(PlatPtyCable *cable, int32_t paused) { cable->paused.store(paused != 0); }

void plat_ptycablecut(PlatPtyCable *cable) {
    // Holding the lock keeps the bridge from being halfway through a read or write while its
    // descriptors close. The -1 left behind stops plat_ptycableclose from closing them twice. A
    // cut is permanent and strands queued bytes, but the log stays readable.
    std::lock_guard<std::mutex> hold(cable->lock);
    if (cable->cut.exchange(true))
        return;
    for (int end = 0; end < 2; ++end) {
        close(cable->master[end]);
        cable->master[end] = -1;
        close(cable->holdslave[end]);
        cable->holdslave[end] = -1;
    }
}

size_t plat_ptycablelog(PlatPtyCable *cable, int32_t from, uint8_t *out, size_t max) {
    if (from != 0 && from != 1)
        return 0;
    std::lock_guard<std::mutex> hold(cable->lock);
    const std::vector<uint8_t> &log = cable->way[from].log;
    size_t n = log.size() < max ? log.size() : max;
    if (n && out)
        memcpy(out, log.data(), n);
    // The full length is returned even when fewer bytes were copied, so a call with max 0 tells
    // how large a buffer to bring.
    return log.size();
}

void plat_ptycableclose(PlatPtyCable *cable) {
    if (!cable)
        return;
    cable->stop.store(true);
    // The join must come before the closes and the delete, because the bridge uses the descriptors
    // and the cable until it returns.
    if (cable->bridge.joinable())
        cable->bridge.join();
    for (int end = 0; end < 2; ++end) {
        if (cable->master[end] >= 0)
            close(cable->master[end]);
        if (cable->holdslave[end] >= 0)
            close(cable->holdslave[end]);
    }
    delete cable;
}
