/*
 * Finds, opens and configures serial devices through Linux terminal ioctls, and provides the wait
 * an I/O loop runs on. A port number becomes a path, opening the path gives an exclusive,
 * non-blocking descriptor already in raw mode, and the other calls act on that descriptor alone.
 * Apart from constant tables no state is kept here, so line settings are read from the kernel
 * whenever they are needed. An eventfd lets another thread end the wait early.
 */
#include "plat/serial.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/registry.h"

// <asm/termbits.h> gives termios2 for exact rates; the ioctls below use its
// structures only, never the C library's termios.

namespace {

const char ProgramKey[] = "SOFTWARE\\Korvex\\Velmora";   // the registry store's key for the program

struct RateCode {
    uint32_t rate;
    speed_t code;
};
// Searched by rate when setting a line and by code when reading one back. B0 is absent, so a code
// of 0 can mean that no entry was found.
const RateCode Rates[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000},
};

bool getline2(int32_t fd, termios2 *t) { return ioctl(fd, TCGETS2, t) == 0; }

}  // namespace

// An override that is too long fails the call instead of falling through, so the program does not
// quietly open a different device. A missing, empty or wrongly typed registry value, or an
// unreadable store, does fall through to the default. Port 0 looks up VELMORA_COM1, then COM1,
// then uses /dev/ttyS0.
int32_t plat_serialpath(int32_t port, char *out, size_t size) {
    if (port < 0 || port >= PLAT_SERIALPORTS || !out || size == 0)
        return 0;
    char name[16];
    snprintf(name, sizeof name, "VELMORA_COM%d", port + 1);
    if (const char *env = getenv(name); env && *env) {
        if (strlen(env) >= size)
            return 0;
        memcpy(out, env, strlen(env) + 1);
        return 1;
    }
    PlatRegKey *key = nullptr;
    if (plat_regopenkey(REG_LOCALMACHINE, ProgramKey, &key) == REG_OK) {
        snprintf(name, sizeof name, "COM%d", port + 1);
        PlatRegStatus status = plat_regquerystring(key, name, out, uint32_t(size > 0xFFFFFFFF ? 0xFFFFFFFF : size));
        plat_regclosekey(key);
        if (status == REG_OK && *out)
            return 1;
        if (status == REG_TOOLONG)
            return 0;
    }
    int n = snprintf(out, size, "/dev/ttyS%d", port);
    return n > 0 && size_t(n) < size ? 1 : 0;
}

int32_t plat_serialopen(const char *path) {
    if (!path || !*path)
        return -1;
    // O_NONBLOCK also keeps the open itself from waiting for carrier on a modem line.
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Exclusive: a second open of the same line, here or in another
    // program, fails. TIOCEXCL does not hold against a privileged process,
    // so an advisory lock on the device stands beside it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return -1;
    }
    // Raw from the start, at the speed the line has: a line that echoes or
    // edits what arrives would talk back to the far end before the first
    // serialset.
    termios2 t;
    // Rate 0 keeps the speed, and parity and stop bits are read from the line and passed back in,
    // but data bits become 8: a line at 7 bits, even parity, comes out as 8 bits, even parity.
    if (!getline2(fd, &t) || !plat_serialset(fd, 0, !(t.c_cflag & PARENB) ? 0 : (t.c_cflag & PARODD) ? 1 : 2,
                                             t.c_cflag & CSTOPB ? 2 : 1, 8)) {
        close(fd);
        return -1;
    }
    return fd;
}

int32_t plat_serialnonblocking(int32_t fd) {
    // The present flags are read first because F_SETFL replaces the whole set.
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 ? 1 : 0;
}

void plat_serialclose(int32_t fd) {
    if (fd < 0)
        return;
    // The exclusive mark belongs to the terminal, not the descriptor. If something else holds the
    // terminal open, as the test cable holds its slaves, the mark would outlive the close and
    // refuse the next open.
    ioctl(fd, TIOCNXCL);
    close(fd);
}

// Changes a copy of the present settings, so flags not named here, hardware flow control among
// them, survive. Values out of range fall back to no parity, one stop bit and 8 data bits.
int32_t plat_serialset(int32_t fd, uint32_t rate, int32_t parity, int32_t stopbits, int32_t databits) {
    termios2 t;
    if (!getline2(fd, &t))
        return 0;
    // Raw as cfmakeraw makes it, without the flow control bits it leaves alone.
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB);
    // Indexed by databits - 5, so 7 picks sizes[2], CS7. CREAD turns the receiver on.
    static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[databits >= 5 && databits <= 8 ? databits - 5 : 3] | CREAD;
    if (parity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        t.c_cflag |= PARENB;
    if (stopbits == 2)
        t.c_cflag |= CSTOPB;
    // With VMIN at 0 a read from an idle line could return 0, which looks like end of file. At 1,
    // a non-blocking read with nothing waiting fails instead.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (rate) {
        speed_t code = 0;
        for (const RateCode &r : Rates)
            if (r.rate == rate)
                code = r.code;
        // The output and input speed codes are separate fields of c_cflag, and both must be
        // cleared before new codes are or-ed in.
        t.c_cflag &= ~tcflag_t(CBAUD);
        t.c_cflag &= ~tcflag_t(CBAUD << IBSHIFT);
        // 9600 is in the table and uses B9600 both ways. 250000 is not, so BOTHER tells the kernel
        // to take the number from c_ispeed and c_ospeed.
        if (code) {
            t.c_cflag |= code | (code << IBSHIFT);
        } else {
            t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
        }
        t.c_ispeed = t.c_ospeed = rate;
    }
    return ioctl(fd, TCSETS2, &t) == 0 ? 1 : 0;
}

int32_t plat_serialget(int32_t fd, PlatSerialSettings *out) {
    termios2 t;
    if (!out || !getline2(fd, &t))
        return 0;
    // A rate set through BOTHER matches no table code, so this value stands; otherwise the loop
    // replaces it with the table's rate.
    out->rate = t.c_ospeed;
    speed_t code = t.c_cflag & CBAUD;
    for (const RateCode &r : Rates)
        if (r.code == code)
            out->rate = r.rate;
    out->parity = !(t.c_cflag & PARENB) ? 0 : (t.c_cflag & PARODD) ? 1 : 2;
    out->stopbits = t.c_cflag & CSTOPB ? 2 : 1;
    tcflag_t size = t.c_cflag & CSIZE;
    out->databits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    out->raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & (IXON | IXOFF | INPCK | ICRNL)) &&
               !(t.c_oflag & OPOST);
    return 1;
}

// Zero is passed through as read gave it, apart from the -1 for errors, and errno still tells an
// empty line from a real failure.
ptrdiff_t plat_serialread(int32_t fd, void *buffer, size_t length) {
    ssize_t n = read(fd, buffer, length);
    return n < 0 ? -1 : n;
}

// May accept fewer bytes than given; the caller must send the rest later.
ptrdiff_t plat_serialwrite(int32_t fd, const void *data, size_t length) {
    ssize_t n = write(fd, data, length);
    return n < 0 ? -1 : n;
}

void plat_serialflush(int32_t fd, int32_t input, int32_t output) {
    int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    ioctl(fd, TCFLSH, which);
}

size_t plat_serialqueued(int32_t fd, int32_t input) {
    int n = 0;
    // A failed query counts as nothing queued.
    if (ioctl(fd, input ? FIONREAD : TIOCOUTQ, &n) != 0 || n < 0)
        return 0;
    return size_t(n);
}

void plat_serialdtr(int32_t fd, int32_t raise) {
    int bits = TIOCM_DTR;
    ioctl(fd, raise ? TIOCMBIS : TIOCMBIC, &bits);   // ENOTTY on a pty: nothing to do
}

int32_t plat_serialcarrier(int32_t fd) {
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) != 0)
        return -1;
    return bits & TIOCM_CD ? 1 : 0;
}

int32_t plat_serialpeeropen(int32_t fd) {
    // No events are requested because poll reports hangup, error and an invalid descriptor
    // regardless. The zero timeout makes this a check, not a wait.
    pollfd p = {fd, 0, 0};
    if (poll(&p, 1, 0) < 0)
        return 0;
    return p.revents & (POLLHUP | POLLERR | POLLNVAL) ? 0 : 1;
}

int32_t plat_serialwait(PlatSerialPoll *entries, int32_t count, int32_t wake, int32_t timeoutms) {
    pollfd fds[PLAT_SERIALPORTS + 1];
    if (count < 0 || count > PLAT_SERIALPORTS)
        count = count < 0 ? 0 : PLAT_SERIALPORTS;
    // The wake event takes slot 0, so entry i sits at fds[i + 1]. poll skips negative descriptors,
    // so an entry with fd -1 simply answers all zeros.
    fds[0] = {wake, POLLIN, 0};
    for (int32_t i = 0; i < count; ++i)
        fds[i + 1] = {entries[i].fd, short((entries[i].wantread ? POLLIN : 0) | (entries[i].wantwrite ? POLLOUT : 0)),
                      0};
    int n;
    do
        n = poll(fds, nfds_t(count + 1), timeoutms);
    while (n < 0 && errno == EINTR);
    for (int32_t i = 0; i < count; ++i) {
        // On a timeout or error the answers are cleared, so none is left over from the previous
        // wait.
        short r = n > 0 ? fds[i + 1].revents : 0;
        entries[i].readable = (r & POLLIN) != 0;
        entries[i].writable = (r & POLLOUT) != 0;
        entries[i].hangup = (r & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
    if (n > 0 && (fds[0].revents & POLLIN)) {
        uint64_t value;
        // Reading an eventfd resets its counter to zero, so several wakes before this point count
        // as one. Without the read, the next wait would return at once.
        ssize_t ignored = read(wake, &value, sizeof value);
        (void)ignored;
        return 1;
    }
    return 0;
}

// Non-blocking, so neither the waker nor the waiting thread can stall on it.
int32_t plat_serialwakecreate() { return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void plat_serialwake(int32_t wake) {
    uint64_t one = 1;
    ssize_t ignored = write(wake, &one, sizeof one);
    (void)ignored;
}

void plat_serialwakeclose(int32_t wake) {
    if (wake >= 0)
        close(wake);
}
