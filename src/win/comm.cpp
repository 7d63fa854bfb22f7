/*
 * Moves bytes between serial lines and two ring buffers per port, with one I/O thread serving the
 * open ports. Callers copy into or out of the rings under the driver lock, then leave command bits
 * on the port and wake the thread, which carries them out under the same lock. The first open
 * creates the lock, the wake object and the thread; closing the last port ends the thread and
 * frees the lock. Callers reach a port through lockport and must give the lock back before waiting
 * for anything the thread has to do.
 */
#include "win/comm.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cmn/abort.h"
#include "cmn/lock.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "plat/serial.h"
#include "plat/threads.h"
#include "win/threads.h"

namespace {

// Commands for the I/O thread, kept as bits: one given before the thread
// carried out the last one joins it instead of replacing it, so a purge is
// never lost to the wake of a following read.
enum : uint32_t { CMD_START = 1, CMD_PURGEIN = 2, CMD_PURGEOUT = 4, CMD_CLOSE = 8 };

constexpr uint32_t RING = SERIAL_RINGSIZE;

// The record "serialbuf". The rings' words change only under the driver
// lock; the waits read the counts without it.
struct SerialPort {
    // Callers add bits and the thread takes them all at once in carryout. While CMD_CLOSE is set,
    // lockport treats the port as closed.
    std::atomic<uint32_t> command;
    int32_t handle;
    int32_t readpending;       // 1 while the thread waits for the line to be readable
    uint32_t instart;
    std::atomic<uint32_t> incount;
    int32_t readresult;
    uint8_t input[RING];
    int32_t writepending;
    uint32_t outstart;
    std::atomic<uint32_t> outcount;
    int32_t writeresult;
    uint8_t output[RING];
    std::atomic<int32_t> hungup;   // the far end of a line without modem lines has gone
    std::atomic<int32_t> writelimit;   // tests: bytes the thread may still write, -1 no limit
    std::atomic<int32_t> writes;       // tests: writes made to the line
};

// Read without the lock by the waits and the close; written under it.
std::atomic<SerialPort *> g_ports[SERIAL_PORTS];
std::atomic<int32_t> g_open{0};
std::atomic<LockRecord *> g_lock{nullptr};
int32_t g_wake = -1;
ThreadRecord g_thread;
std::atomic<int32_t> g_running{0};
std::once_flag g_exitonce;
// Opens and closes one at a time, so the driver starts and stops whole.
std::mutex g_openclose;

constexpr uint32_t SpeedRates[17] = {300,  600,   1200,  1800,  2000,  2400,   3600,   4800,  7200,
                                     9600, 14400, 19200, 28800, 57600, 115200, 230400, 0};

bool inrange(int32_t port) { return port >= 0 && port < SERIAL_PORTS; }

// The port's record under the driver lock, or null with no lock held.
SerialPort *lockport(int32_t port) {
    if (!inrange(port))
        return nullptr;
    LockRecord *lock = g_lock.load();
    if (!lock)
        return nullptr;
    enterlock(lock);
    SerialPort *p = g_ports[port];
    // A port with a close outstanding counts as closed, so no later call starts using a record
    // that serialclose is about to free.
    if (!p || (p->command.load() & CMD_CLOSE)) {
        leavelock(lock);
        return nullptr;
    }
    return p;
}

void unlock() { leavelock(g_lock.load()); }

void command(SerialPort *p, uint32_t bits) {
    p->command.fetch_or(bits);
    plat_serialwake(g_wake);
}

// Reads into the free space of the input ring, as many rounds as the line
// has bytes.
void fillinput(SerialPort *p) {
    // Each round reads one unbroken stretch. In a ring of 16 with instart 12 and 2 bytes held, the
    // first takes up to 2 at index 14 and, once those are filled, the next up to 12 from index 0.
    // A result of 0 or less ends the loop.
    while (p->incount.load() < RING) {
        uint32_t count = p->incount.load();
        uint32_t end = (p->instart + count) % RING;
        uint32_t room = end >= p->instart ? RING - end : p->instart - end;
        if (room > RING - count)
            room = RING - count;
        ptrdiff_t n = plat_serialread(p->handle, p->input + end, room);
        if (n <= 0) {
            p->readresult = int32_t(n);
            break;
        }
        p->readresult = int32_t(n);
        p->incount.fetch_add(uint32_t(n));
    }
    p->readpending = p->incount.load() < RING;
}

// Sends the stretch up to the ring's end, then the wrapped part in another round. Only bytes the
// line accepted leave the ring, so after a short or failed write the rest stays queued.
void drainoutput(SerialPort *p) {
    while (uint32_t count = p->outcount.load()) {
        uint32_t run = RING - p->outstart;
        if (run > count)
            run = count;
        int32_t limit = p->writelimit.load();
        if (limit == 0)
            break;
        if (limit > 0 && run > uint32_t(limit))
            run = uint32_t(limit);
        ptrdiff_t n = plat_serialwrite(p->handle, p->output + p->outstart, run);
        if (n > 0) {
            p->writes.fetch_add(1);
            if (limit > 0)
                p->writelimit.fetch_sub(int32_t(n));
        }
        if (n <= 0) {
            p->writeresult = int32_t(n);
            break;
        }
        p->writeresult = int32_t(n);
        p->outstart = (p->outstart + uint32_t(n)) % RING;
        p->outcount.fetch_sub(uint32_t(n));
    }
    p->writepending = p->outcount.load() > 0;
}

void carryout(int32_t port, SerialPort *p) {
    // Taken and cleared in one step, so a bit added meanwhile is kept for the next pass. CMD_START
    // has no branch here: its only effect is the wake.
    uint32_t bits = p->command.exchange(0);
    if (bits & (CMD_PURGEIN | CMD_CLOSE)) {
        plat_serialflush(p->handle, 1, 0);
        p->instart = 0;
        p->incount.store(0);
    }
    if (bits & (CMD_PURGEOUT | CMD_CLOSE)) {
        plat_serialflush(p->handle, 0, 1);
        p->outstart = 0;
        p->outcount.store(0);
    }
    if (bits & CMD_CLOSE) {
        plat_serialclose(p->handle);
        p->handle = -1;
        // The slot going null tells serialclose that the thread is done with the record; freeing
        // it is left to that call.
        g_ports[port] = nullptr;
        g_open.fetch_sub(1);
    }
}

void iothread(void *) {
    LockRecord *lock = g_lock.load();
    for (;;) {
        PlatSerialPoll entries[SERIAL_PORTS];
        int32_t which[SERIAL_PORTS];
        int32_t count = 0;
        enterlock(lock);
        for (int32_t port = 0; port < SERIAL_PORTS; ++port) {
            SerialPort *p = g_ports[port];
            if (!p || p->hungup.load())
                continue;
            // A line is watched for writing only while it has something it may send, since an idle
            // line is usually writable and would wake the thread at once. A full input ring
            // likewise drops the read watch.
            bool write = p->outcount.load() > 0 && p->writelimit.load() != 0;
            entries[count] = {p->handle, int16_t(p->incount.load() < RING), int16_t(write), 0, 0, 0, 0};
            which[count++] = port;
        }
        // Callers can use the rings while the thread sleeps. The handles stay open during the wait
        // because only this thread closes those of open ports.
        leavelock(lock);
        plat_serialwait(entries, count, g_wake, -1);

        enterlock(lock);
        for (int32_t i = 0; i < count; ++i) {
            SerialPort *p = g_ports[which[i]];
            if (!p)
                continue;
            if (entries[i].readable)
                fillinput(p);
            if (entries[i].writable)
                drainoutput(p);
            // A hung-up line stays hung up; leaving it out of the wait keeps
            // the thread from waking on it for ever.
            if (entries[i].hangup && !entries[i].readable && plat_serialcarrier(p->handle) < 0)
                p->hungup.store(1);
        }
        // Commands come after the transfers, so a purge also discards the bytes just read. Ports
        // left out of the wait are visited too.
        for (int32_t port = 0; port < SERIAL_PORTS; ++port)
            if (SerialPort *p = g_ports[port])
                carryout(port, p);
        bool last = g_open.load() == 0;
        leavelock(lock);
        if (last)
            break;
    }
    plat_serialwakeclose(g_wake);
    g_wake = -1;
    // Cleared last: serialclose waits for it before freeing the lock this thread has just left.
    g_running.store(0);
}

void exitroutine() {
    for (int32_t port = 0; port < SERIAL_PORTS && g_open.load() > 0; ++port)
        serialclose(port);
}

// Starts the driver for its first port: lock, wake event, thread.
bool startdriver() {
    std::call_once(g_exitonce, [] { std::atexit(exitroutine); });
    LockRecord *lock = alloclock();
    int32_t wake = lock ? plat_serialwakecreate() : -1;
    if (!lock || wake < 0) {
        freelock(lock);
        return false;
    }
    // Set before the thread is created, because iothread reads g_lock as it starts. A failed
    // creation undoes all three.
    g_lock.store(lock);
    g_wake = wake;
    g_running.store(1);
    if (!createparamthread(iothread, nullptr, 0, 2, 0, &g_thread)) {
        g_running.store(0);
        g_lock.store(nullptr);
        freelock(lock);
        plat_serialwakeclose(wake);
        g_wake = -1;
        return false;
    }
    return true;
}

// Waits for a count to reach want, or ticks of TaskTicks; while no timer
// runs the ticks are counted on the millisecond clock instead.
template <typename Ready>
bool waitfor(Ready ready, int32_t ticks) {
    // Negative ticks wait without limit, and 0 tests without sleeping. Unsigned differences stay
    // right when a counter wraps. On the millisecond clock, 250 ms at a rate of 100 count as 25
    // ticks.
    uint32_t start = TaskTicks.load(std::memory_order_relaxed);
    uint32_t ms = getmilliseconds();
    for (;;) {
        if (ready())
            return true;
        uint32_t waited = TIMERHZ.load() > 0 || stepmodeon()
                              ? TaskTicks.load(std::memory_order_relaxed) - start
                              : uint32_t(uint64_t(getmilliseconds() - ms) * uint32_t(timerrate()) / 1000u);
        if (ticks >= 0 && waited >= uint32_t(ticks))
            return ready();
        threadsleep(0);
    }
}

// Copies at most length bytes, in up to two pieces, with the lock held by the caller. In a ring of
// 16 with instart 14 and 6 bytes held, a length of 5 takes 2 from index 14 and 3 from index 0;
// taking them leaves instart 3 and 1 byte.
int32_t copyout(SerialPort *p, int32_t length, void *buffer, bool take) {
    uint32_t count = p->incount.load();
    uint32_t n = uint32_t(length) < count ? uint32_t(length) : count;
    auto *out = static_cast<uint8_t *>(buffer);
    uint32_t first = RING - p->instart < n ? RING - p->instart : n;
    std::memcpy(out, p->input + p->instart, first);
    std::memcpy(out + first, p->input, n - first);
    if (take && n) {
        p->instart = (p->instart + n) % RING;
        p->incount.fetch_sub(n);
        // The thread may have stopped watching the line because the ring was full; the wake makes
        // it look again now that there is room.
        command(p, CMD_START);
    }
    return int32_t(n);
}

}  // namespace

// Speeds 0 to 16 are table codes and larger values are the rate itself: 9 gives 9600, 19200 gives
// 19200. Code 16 and negative values give 0.
uint32_t serialrate(int32_t speed) {
    if (speed < 0)
        return 0;
    return speed <= 16 ? SpeedRates[speed] : uint32_t(speed);
}

// Parity 1 and 3 become 1 and 2, anything else 0. Stop 1 asks for two stop bits, other values for
// one. Data 0 to 3 mean 5 to 8 bits, and values outside that range 8.
PlatSerialSettings serialdecode(int32_t speed, int32_t parity, int32_t stop, int32_t data) {
    PlatSerialSettings s = {};
    s.rate = serialrate(speed);
    s.parity = parity == 1 ? 1 : parity == 3 ? 2 : 0;
    s.stopbits = stop == 1 ? 2 : 1;
    s.databits = data >= 0 && data <= 3 ? data + 5 : 8;
    s.raw = 1;
    return s;
}

void serialopen(int32_t port) {
    if (!inrange(port)) {
        ERROR_SITE("win\\comm", "serialopen");
        MAIN_FatalExit("serialopen - INVALID PORT %d\n", port);
        return;
    }
    if (serialisopen(port))
        return;
    char path[256];
    if (!plat_serialpath(port, path, sizeof path))
        return;
    int32_t fd = plat_serialopen(path);
    if (fd < 0)
        return;
    if (serialopenhandle(port, fd) < 0)
        plat_serialclose(fd);
}

// Port -1 picks the highest free one. On success the driver owns the handle and closes it with the
// port; when the answer is -1 it remains the caller's, as serialopen relies on.
int32_t serialopenhandle(int32_t port, int32_t handle) {
    if (handle < 0 || (port != -1 && !inrange(port)) || !plat_serialnonblocking(handle))
        return -1;
    std::lock_guard<std::mutex> serial(g_openclose);
    if (port == -1) {
        for (port = SERIAL_PORTS - 1; port >= 0 && g_ports[port]; --port) {
        }
        if (port < 0)
            return -1;
    } else if (g_ports[port]) {
        return -1;
    }
    if (g_open.load() == 0 && !startdriver())
        return -1;
    auto *p = static_cast<SerialPort *>(reservememadr("serialbuf", sizeof(SerialPort), 0));
    if (!p) {
        if (g_open.load() == 0) {
            // Nothing open: the thread ends on its first wake.
            plat_serialwake(g_wake);
            while (g_running.load())
                plat_sleep(1);
            freelock(g_lock.exchange(nullptr));
        }
        return -1;
    }
    new (p) SerialPort{};
    p->handle = handle;
    p->writelimit.store(-1);
    LockRecord *lock = g_lock.load();
    enterlock(lock);
    // Slot and count are set before the wake, because a thread that wakes to a count of 0 ends.
    // The wake also brings this port into its wait list.
    g_ports[port] = p;
    g_open.fetch_add(1);
    leavelock(lock);
    command(p, CMD_START);
    return port;
}

void serialset(int32_t port, int32_t speed, int32_t parity, int32_t stop, int32_t data) {
    SerialPort *p = lockport(port);
    if (!p) {
        ERROR_SITE("win\\comm", "serialset");
        MAIN_FatalExit("serialset - WIN95 VERSION OF SERIALSET()\nMUST BE CALLED WITH AN OPEN PORT.\n");
        return;
    }
    PlatSerialSettings s = serialdecode(speed, parity, stop, data);
    plat_serialset(p->handle, s.rate, s.parity, s.stopbits, s.databits);
    unlock();
}

// Unsent output is discarded, not drained. The lock must be released before the wait, since the
// thread needs it to carry out the close.
void serialclose(int32_t port) {
    std::lock_guard<std::mutex> serial(g_openclose);
    SerialPort *p = lockport(port);
    if (!p)
        return;
    command(p, CMD_CLOSE);
    unlock();
    while (g_ports[port] == p)
        plat_sleep(1);
    p->~SerialPort();
    purgememadr(p);
    // The last close also ends the driver. The thread uses the lock on its way out, so that is
    // freed only after g_running is 0.
    if (g_open.load() == 0) {
        while (g_running.load())
            plat_sleep(1);
        freelock(g_lock.exchange(nullptr));
    }
}

namespace {
// One word of an open port read under the driver lock; closed answers 0.
template <typename Read>
int32_t readport(int32_t port, Read read, int32_t closed = 0) {
    SerialPort *p = lockport(port);
    if (!p)
        return closed;
    int32_t value = read(p);
    unlock();
    return value;
}
}  // namespace

int32_t serialisopen(int32_t port) {
    return readport(port, [](SerialPort *) { return 1; });
}

int32_t serialreadcount(int32_t port) {
    return readport(port, [](SerialPort *p) { return int32_t(p->incount.load()); });
}

int32_t serialwritecount(int32_t port) {
    return readport(port, [](SerialPort *p) { return int32_t(p->outcount.load()); });
}

int32_t serialwritespace(int32_t port) {
    return readport(port, [](SerialPort *p) { return int32_t(RING - p->outcount.load()); });
}

// Queues the whole length or none of it, and the answer means queued, not sent. Bytes past the
// ring's end continue at index 0.
int32_t serialwrite(int32_t port, int32_t length, const void *data) {
    if (length <= 0 || uint32_t(length) > RING || !data)
        return 0;
    SerialPort *p = lockport(port);
    if (!p)
        return 0;
    uint32_t count = p->outcount.load();
    if (RING - count < uint32_t(length)) {
        unlock();
        return 0;
    }
    uint32_t end = (p->outstart + count) % RING;
    uint32_t first = RING - end < uint32_t(length) ? RING - end : uint32_t(length);
    auto *in = static_cast<const uint8_t *>(data);
    std::memcpy(p->output + end, in, first);
    std::memcpy(p->output, in + first, uint32_t(length) - first);
    p->outcount.fetch_add(uint32_t(length));
    command(p, CMD_START);
    unlock();
    return length;
}

// A port that closes also ends the wait. serialwrite checks the space again under the lock, as
// another writer may have used it.
int32_t serialwritewait(int32_t port, int32_t length, const void *data, int32_t ticks) {
    if (length <= 0 || uint32_t(length) > RING)
        return 0;
    waitfor([&] { return !serialisopen(port) || serialwritespace(port) >= length; }, ticks);
    return serialwrite(port, length, data);
}

int32_t serialpeek(int32_t port, int32_t length, void *buffer) {
    if (length <= 0 || !buffer)
        return 0;
    SerialPort *p = lockport(port);
    if (!p)
        return 0;
    int32_t n = copyout(p, length, buffer, false);
    unlock();
    return n;
}

int32_t serialread(int32_t port, int32_t length, void *buffer) {
    if (length <= 0 || !buffer)
        return 0;
    SerialPort *p = lockport(port);
    if (!p)
        return 0;
    int32_t n = copyout(p, length, buffer, true);
    unlock();
    return n;
}

// Leaves the ring untouched when fewer than length bytes are there, unlike serialread, which takes
// what it finds.
int32_t serialreadexact(int32_t port, int32_t length, void *buffer) {
    if (length <= 0 || uint32_t(length) > RING || !buffer)
        return 0;
    SerialPort *p = lockport(port);
    if (!p)
        return 0;
    int32_t n = p->incount.load() >= uint32_t(length) ? copyout(p, length, buffer, true) : 0;
    unlock();
    return n;
}

int32_t serialreadwait(int32_t port, int32_t length, void *buffer) {
    if (length <= 0 || uint32_t(length) > RING || !buffer)
        return 0;
    waitfor([&] { return !serialisopen(port) || serialreadcount(port) >= length; }, -1);
    return serialreadexact(port, length, buffer);
}

// After a timeout it takes whatever has arrived, so the answer can be less than length. More than
// a ring's worth is fatal because the count could never reach it.
int32_t waitserialin(int32_t port, int32_t length, void *buffer, int32_t ticks) {
    if (length > int32_t(RING)) {
        ERROR_SITE("win\\comm", "waitserialin");
        MAIN_FatalExit("waitserialin - SORRY, READING MORE THAN %d BYTES AT ONCE IS NOT SUPPORTED", int32_t(RING));
        return 0;
    }
    if (length <= 0 || !buffer || !serialisopen(port))
        return 0;
    waitfor([&] { return !serialisopen(port) || serialreadcount(port) >= length; }, ticks);
    return serialread(port, length, buffer);
}

namespace {
// A purge is done when it returns: a byte written after it (a command whose
// echo is awaited) can never be discarded by it. Bounded, should the thread
// be held up.
void purge(int32_t port, uint32_t bit) {
    SerialPort *p = lockport(port);
    if (!p)
        return;
    command(p, bit);
    unlock();
    for (int i = 0; i < 1000; ++i) {
        // Locked anew each round so the thread can get in. It clears the bit and empties the ring
        // under one hold of the lock, so the bit being gone means the purge is complete.
        p = lockport(port);
        if (!p)
            return;
        bool done = !(p->command.load() & bit);
        unlock();
        if (done)
            return;
        plat_sleep(1);
    }
}
}  // namespace

void serialpurgein(int32_t port) { purge(port, CMD_PURGEIN); }
void serialpurgeout(int32_t port) { purge(port, CMD_PURGEOUT); }

void serialsetdtr(int32_t port) {
    if (SerialPort *p = lockport(port)) {
        plat_serialdtr(p->handle, 1);
        unlock();
    }
}

void serialclrdtr(int32_t port) {
    if (SerialPort *p = lockport(port)) {
        plat_serialdtr(p->handle, 0);
        unlock();
    }
}

// A negative platform answer means a line without modem lines; whether the far end is open then
// stands in for the carrier, and a hung-up port gives 0.
int32_t serialcarrier(int32_t port) {
    SerialPort *p = lockport(port);
    if (!p)
        return 0;
    int32_t carrier = plat_serialcarrier(p->handle);
    if (carrier < 0)
        carrier = p->hungup.load() ? 0 : plat_serialpeeropen(p->handle);
    unlock();
    return carrier;
}

int32_t serialdriverrunning() { return g_running.load() || g_lock.load() ? 1 : 0; }

int32_t serialhandle(int32_t port) {
    return readport(port, [](SerialPort *p) { return p->handle; }, -1);
}

// The wake matters when a limit of 0 is lifted, because the thread had stopped watching the line
// for writing.
void serialtestlimit(int32_t port, int32_t bytes) {
    if (SerialPort *p = lockport(port)) {
        p->writelimit.store(bytes);
        command(p, CMD_START);
        unlock();
    }
}

int32_t serialtestwrites(int32_t port) {
    return readport(port, [](SerialPort *p) { return p->writes.load(); });
}
