/*
 * Trace points copy small records into a fixed ring that overwrites its oldest entry when full,
 * and a dump turns them into text lines. initcapture makes the ring, capturedata fills it, and the
 * dump routines detach it before formatting, so initcapture must run again before more can be
 * recorded. The ring pointer and its three counters change together under one lock. captureprintf
 * stands apart: it formats text for the sink or standard output and leaves the ring alone.
 */
#include "cmn/capture.h"

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "cmn/debug.h"
#include "cmn/lock.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"

std::atomic<int32_t> ServiceCaptureLevel{0};
std::atomic<int32_t> PacketCaptureLevel{0};
std::atomic<int32_t> CaptureConsoleEcho{0};

namespace {
std::atomic<CaptureSink> Sink{nullptr};

// The ring's words live under its lock; the lock itself is made once and
// kept, so a trace point racing a dump always has a lock to take.
std::atomic<LockRecord *> g_lock{nullptr};
CaptureEntry *g_ring = nullptr;
uint32_t g_capacity = 0;
uint32_t g_count = 0;
uint32_t g_oldest = 0;

LockRecord *capturelock() {
    LockRecord *lock = g_lock.load();
    if (lock)
        return lock;
    LockRecord *made = alloclock();
    if (!made)
        return nullptr;
    // Two threads may both arrive here with a new lock. The exchange lets one install its own; for
    // the other it loads the winner's pointer into lock, so the spare is freed and both use the
    // same one.
    if (!g_lock.compare_exchange_strong(lock, made)) {
        freelock(made);
        return lock;
    }
    return made;
}

// Bytes outside 0x20 to 0x7F become underscores, so a newline in stored data cannot split an
// entry's line.
char shown(uint8_t byte) { return byte < 0x20 || byte > 0x7F ? '_' : char(byte); }

void writeentry(FILE *file, const CaptureEntry &e) {
    const char *attention = e.flags & CAPTURE_ATTENTION ? "ATTN" : "    ";
    if (e.identifier == 0)
        fprintf(file, "%08x %4s   :", e.time, attention);
    else
        fprintf(file, "%08x %4s %02x:", e.time, attention, e.identifier);
    // The word is shown again as four characters, high byte first: 0x41424344 prints as ABCD.
    if (e.flags & CAPTURE_WORD)
        fprintf(file, " %08x %c%c%c%c ", e.word, shown(uint8_t(e.word >> 24)), shown(uint8_t(e.word >> 16)),
                shown(uint8_t(e.word >> 8)), shown(uint8_t(e.word)));
    else
        fputs("               ", file);
    // Stored lengths come from the ring the lock guarded, but are bounded
    // again so that a damaged entry cannot read past its own text.
    uint32_t datalength = e.datalength < CAPTURE_TEXTBYTES ? e.datalength : CAPTURE_TEXTBYTES - 1;
    if (e.flags & CAPTURE_TAG)
        for (uint32_t i = datalength; i < CAPTURE_TEXTBYTES && e.text[i]; ++i)
            fputc(shown(uint8_t(e.text[i])), file);
    fputc(' ', file);
    if (e.flags & CAPTURE_DATA)
        for (uint32_t i = 0; i < datalength; ++i)
            fprintf(file, " %02x", uint8_t(e.text[i]));
    fputc('\n', file);
}

// Takes the ring away under the lock, so later trace points find none.
CaptureEntry *takering(uint32_t *capacity, uint32_t *count, uint32_t *oldest) {
    LockRecord *lock = capturelock();
    if (lock)
        enterlock(lock);
    CaptureEntry *ring = g_ring;
    *capacity = g_capacity;
    *count = g_count;
    *oldest = g_oldest;
    g_ring = nullptr;
    g_capacity = g_count = g_oldest = 0;
    if (lock)
        leavelock(lock);
    return ring;
}
}  // namespace

void captureprintf(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (CaptureSink sink = Sink.load()) {
        sink(text);
        return;
    }
    fputs(text, stdout);
    fflush(stdout);
}

CaptureSink setcapturesink(CaptureSink sink) { return Sink.exchange(sink); }

int32_t initcapture(uint32_t entries, uint32_t memtype) {
    LockRecord *lock = capturelock();
    if (!lock)
        return 0;
    enterlock(lock);
    // The limit keeps entries x 64 + 4 within int32_t: the largest count, 33554431, gives
    // 2147483588 bytes. An existing ring is kept with its old capacity, and the call still answers
    // 1.
    if (!g_ring && entries > 0 && entries <= (0x7FFFFFFFu - 4) / sizeof(CaptureEntry)) {
        void *block = reservememadr("capturebuf", int32_t(entries * sizeof(CaptureEntry) + 4), memtype);
        if (block) {
            clearmemory(block, entries * uint32_t(sizeof(CaptureEntry)) + 4);
            g_ring = static_cast<CaptureEntry *>(block);
            g_capacity = entries;
            g_count = g_oldest = 0;
        }
    }
    int32_t made = g_ring ? 1 : 0;
    leavelock(lock);
    return made;
}

int32_t capturedata(const char *tag, const uint32_t *word, const void *data, int32_t length, int32_t attention,
                    uint8_t identifier) {
    LockRecord *lock = g_lock.load();
    if (!lock)
        return 0;
    enterlock(lock);
    if (!g_ring) {
        leavelock(lock);
        return 0;
    }
    // In a full ring this slot is the oldest entry: with capacity 4, oldest 1 and count 4 it is
    // slot 1, which is overwritten while the oldest moves on to 2.
    uint32_t slot = (g_oldest + g_count) % g_capacity;
    if (g_count == g_capacity)
        g_oldest = (g_oldest + 1) % g_capacity;
    else
        g_count += 1;
    CaptureEntry &e = g_ring[slot];
    // Clearing the slot gives the tag its closing 0 and leaves flags empty for the ORs below.
    std::memset(&e, 0, sizeof e);
    uint32_t taglength = tag ? uint32_t(strnlen(tag, CAPTURE_MAXTAG)) : 0;
    uint32_t datalength = data && length > 0 ? uint32_t(length) : 0;
    // The tag has first claim on the 52 bytes and the data is cut to the rest: a 10-byte tag
    // leaves 42.
    if (datalength > CAPTURE_MAXTAG - taglength)
        datalength = CAPTURE_MAXTAG - taglength;
    e.time = TimerTicks.load(std::memory_order_relaxed);
    e.identifier = identifier;
    e.datalength = uint8_t(datalength);
    if (attention)
        e.flags |= CAPTURE_ATTENTION;
    if (datalength) {
        std::memcpy(e.text, data, datalength);
        e.flags |= CAPTURE_DATA;
    }
    if (taglength) {
        std::memcpy(e.text + datalength, tag, taglength);
        e.flags |= CAPTURE_TAG;
    }
    if (word) {
        e.word = *word;
        e.flags |= CAPTURE_WORD;
    }
    leavelock(lock);
    if (CaptureConsoleEcho.load())
        consoleprintf("%08x%c[%02x] %4.4s %08x %20s %4d bytes\n", e.time, ':', identifier,
                      attention ? "ATTN" : "    ", word ? *word : 0u, tag ? tag : "", length);
    return 1;
}

int32_t capturedumpfile(FILE *file) {
    uint32_t capacity, count, oldest;
    // Once detached, the ring belongs to this call alone, so the slow writing holds no lock.
    CaptureEntry *ring = takering(&capacity, &count, &oldest);
    if (!ring)
        return 0;
    if (file)
        for (uint32_t i = 0; i < count; ++i)
            writeentry(file, ring[(oldest + i) % capacity]);
    purgememadr(ring);
    return file ? 1 : 0;
}

int32_t capturedump(const char *filename) {
    FILE *file = filename ? fopen(filename, "w") : nullptr;
    int32_t written = capturedumpfile(file);
    if (!file)
        return 0;
    // fclose flushes buffered text, so a write that fails only then also answers 0.
    return fclose(file) == 0 ? written : 0;
}

namespace {
// The word comes by reference so that it is read after the lock is taken.
uint32_t readlocked(const uint32_t &word) {
    LockRecord *lock = capturelock();
    enterlock(lock);
    uint32_t value = word;
    leavelock(lock);
    return value;
}
}  // namespace

uint32_t capturecount() { return readlocked(g_count); }
uint32_t capturecapacity() { return readlocked(g_capacity); }

int32_t captureentry(uint32_t n, CaptureEntry *out) {
    LockRecord *lock = capturelock();
    enterlock(lock);
    int32_t found = g_ring && n < g_count ? 1 : 0;
    // The copy is made under the lock and stays valid after its slot is reused; out is left alone
    // when n is out of range.
    if (found)
        *out = g_ring[(g_oldest + n) % g_capacity];
    leavelock(lock);
    return found;
}
