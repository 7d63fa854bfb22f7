// Serial lines: where port n's device is, opening it for this program
// alone, raw line settings, the modem lines, and the one wait of the serial
// I/O thread (every port's descriptor and a wake event). Descriptors are
// plain file descriptors; a pseudo-terminal serves as a line in tests.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t PLAT_SERIALPORTS = 16;

// Port n (0..15) is COM n+1: its path from $VELMORA_COM<n+1>, else the
// registry store's setting "COM<n+1>" under the program's key, else
// /dev/ttyS<n>. 0 for a port out of range or a path that does not fit.
int32_t plat_serialpath(int32_t port, char *out, size_t size);
// Read and write, no controlling terminal, non-blocking, exclusive: -1 when
// the device is missing or already open here or elsewhere.
int32_t plat_serialopen(const char *path);
void plat_serialclose(int32_t fd);
// Makes a descriptor handed in from elsewhere non-blocking, as the driver
// needs every line; 0 when it is no open descriptor.
int32_t plat_serialnonblocking(int32_t fd);

// Raw bytes at the rate (0 keeps the current one; a rate without a
// constant of its own is set exactly), parity 0 none, 1 odd, 2 even, one or
// two stop bits and 5..8 data bits; input checking and software flow
// control off; hardware flow control and modem-line handling as they were.
// 1, or 0 when the line refused them.
int32_t plat_serialset(int32_t fd, uint32_t rate, int32_t parity, int32_t stopbits, int32_t databits);
// What the line is set to, for tests: 0 when it cannot be read.
struct PlatSerialSettings {
    uint32_t rate;
    int32_t parity;      // 0 none, 1 odd, 2 even
    int32_t stopbits;
    int32_t databits;
    int32_t raw;         // 1: no input processing, no echo, no flow control in software
};
int32_t plat_serialget(int32_t fd, PlatSerialSettings *out);

ptrdiff_t plat_serialread(int32_t fd, void *buffer, size_t length);       // -1 would block or failed
ptrdiff_t plat_serialwrite(int32_t fd, const void *data, size_t length);  // -1 would block or failed
void plat_serialflush(int32_t fd, int32_t input, int32_t output);          // discards what the kernel holds
size_t plat_serialqueued(int32_t fd, int32_t input);                      // bytes the kernel holds
// The data-terminal-ready line; nothing on a line without modem lines.
void plat_serialdtr(int32_t fd, int32_t raise);
// 1 carrier, 0 none, -1 the line has no modem lines (a pty).
int32_t plat_serialcarrier(int32_t fd);

// The I/O thread's wait: each entry names a descriptor and what to wait
// for, and answers what it found. hangup: the far end has gone.
struct PlatSerialPoll {
    int32_t fd;
    int16_t wantread, wantwrite;
    int16_t readable, writable, hangup, pad;
};
// Waits (timeoutms -1: without end) until an entry or the wake event is
// ready; answers 1 when the wake event was set (and clears it), else 0.
int32_t plat_serialwait(PlatSerialPoll *entries, int32_t count, int32_t wake, int32_t timeoutms);
int32_t plat_serialwakecreate();   // -1 on failure
void plat_serialwake(int32_t wake);
void plat_serialwakeclose(int32_t wake);
// Whether the far end of a line without modem lines is open: 1, 0 hung up.
int32_t plat_serialpeeropen(int32_t fd);
