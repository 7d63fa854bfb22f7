// The serial port driver: up to 16 numbered ports, each with a 512-byte
// input ring and a 512-byte output ring, and one I/O thread for all of them
// that moves bytes between the rings and the lines. Callers never block on
// a line: they take bytes from the input ring and put bytes into the output
// ring, on any thread.
#pragma once
#include <cstdint>

#include "plat/serial.h"

constexpr int32_t SERIAL_PORTS = 16;
constexpr int32_t SERIAL_RINGSIZE = 512;

// Speed codes 0..15: 300 .. 230,400 bits a second; 16 keeps the line's
// speed; a value above 16 is the rate itself. Parity 0 none, 1 odd, 3 even,
// anything else none. Stop 1: two stop bits, else one. Data 0..3: 5..8 bits.
uint32_t serialrate(int32_t speed);   // the rate a speed code names, 0 for 16
// What serialset asks of the line for the four codes (rate 0: kept).
PlatSerialSettings serialdecode(int32_t speed, int32_t parity, int32_t stop, int32_t data);

void serialopen(int32_t port);                           // the outcome through serialisopen
int32_t serialopenhandle(int32_t port, int32_t handle);  // port -1: the highest free; -1 when none
void serialset(int32_t port, int32_t speed, int32_t parity, int32_t stop, int32_t data);
void serialclose(int32_t port);                          // waits until the I/O thread let go of it
int32_t serialisopen(int32_t port);
int32_t serialreadcount(int32_t port);
int32_t serialwritespace(int32_t port);
int32_t serialwritecount(int32_t port);
// All or nothing: length, or 0 when the ring has no room for all of it.
int32_t serialwrite(int32_t port, int32_t length, const void *data);
int32_t serialwritewait(int32_t port, int32_t length, const void *data, int32_t ticks);
int32_t serialpeek(int32_t port, int32_t length, void *buffer);        // the ring keeps them
int32_t serialread(int32_t port, int32_t length, void *buffer);        // what is there, up to length
int32_t serialreadexact(int32_t port, int32_t length, void *buffer);   // length, or 0 with fewer there
// Waits until length bytes are there; 0 for a length the ring cannot hold
// or a port that closes meanwhile.
int32_t serialreadwait(int32_t port, int32_t length, void *buffer);
// Waits up to ticks of TaskTicks for length bytes (at most 512), then reads
// what is there.
int32_t waitserialin(int32_t port, int32_t length, void *buffer, int32_t ticks);
void serialpurgein(int32_t port);    // the ring and what the line holds
void serialpurgeout(int32_t port);
void serialsetdtr(int32_t port);
void serialclrdtr(int32_t port);
// 1 while the modem reports carrier; on a line without modem lines, while
// its far end is open.
int32_t serialcarrier(int32_t port);

// For tests: whether the I/O thread runs and the driver lock exists.
int32_t serialdriverrunning();
// The line's descriptor, -1 when the port is closed.
int32_t serialhandle(int32_t port);
// Tests: bytes the I/O thread may still write to the port's line (-1: no
// limit, 0: none), and how many writes it made.
void serialtestlimit(int32_t port, int32_t bytes);
int32_t serialtestwrites(int32_t port);
