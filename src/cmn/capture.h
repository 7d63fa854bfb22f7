// The capture log: the network library's trace ring of fixed 64-byte entries,
// filled by trace points whose level allows it and written out as text on
// request; beside it, library text meant for a log rather than the screen
// (the texture manager's state dump, its overflow message), handed to a
// replaceable sink that writes standard output by default.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

using CaptureSink = void (*)(const char *text);

// Formats into 1,024 bytes (longer text is cut) and hands it to the sink.
void captureprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
CaptureSink setcapturesink(CaptureSink sink);   // null: standard output; answers the previous sink

// A trace point records only when its level is at or below its variable:
// 1 opens, closes and failures, 2 shut-downs and shortages, 3 every frame,
// 4 and 5 the finest detail. Both start at 0.
extern std::atomic<int32_t> ServiceCaptureLevel;   // sockets, transports, game services
extern std::atomic<int32_t> PacketCaptureLevel;    // packet connections and devices
// Non-zero: every recorded entry is echoed on the debug console.
extern std::atomic<int32_t> CaptureConsoleEcho;

enum : uint8_t { CAPTURE_TAG = 1, CAPTURE_WORD = 2, CAPTURE_DATA = 4, CAPTURE_ATTENTION = 8 };
constexpr uint32_t CAPTURE_TEXTBYTES = 53;   // data, then tag, then a 0
constexpr uint32_t CAPTURE_MAXTAG = CAPTURE_TEXTBYTES - 1;

struct CaptureEntry {
    uint32_t time;         // TimerTicks when recorded
    uint32_t word;         // 0 when none
    uint8_t datalength;
    uint8_t identifier;    // the connection's, 0 for none
    uint8_t flags;         // CAPTURE_*
    char text[CAPTURE_TEXTBYTES];
};
static_assert(sizeof(CaptureEntry) == 64);
static_assert(offsetof(CaptureEntry, datalength) == 8 && offsetof(CaptureEntry, text) == 11);

// Makes the ring "capturebuf" of entries x 64 + 4 bytes when there is none;
// 1 when a ring exists afterwards.
int32_t initcapture(uint32_t entries, uint32_t memtype);
// Records one entry (the tag and the data are copied as bytes, never used as
// a format; a negative length stores no data): 1, or 0 when there is no ring.
int32_t capturedata(const char *tag, const uint32_t *word, const void *data, int32_t length, int32_t attention,
                    uint8_t identifier);
// Takes the ring out of use, writes one line per entry from the oldest and
// frees the ring, whether or not the file could be opened: 1 when written.
int32_t capturedump(const char *filename);
int32_t capturedumpfile(FILE *file);   // the same onto an open stream, which stays open
// For tests: the entries in use and the ring's capacity (0 without a ring).
uint32_t capturecount();
uint32_t capturecapacity();
// Copies entry n counted from the oldest; 0 when there is none.
int32_t captureentry(uint32_t n, CaptureEntry *out);
