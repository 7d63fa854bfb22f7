// Chunk streams: a queue of requests (file segments or memory blocks) read
// in the background into one ring buffer, cut into tagged chunks (a
// four-character tag and a size that counts the 8-byte header), routed by
// filters to taps, taken by consumers and released when done. File reads
// run on the file devices' threads; consumers call from their own.
#pragma once
#include <cstdint>

#include "cmn/lock.h"

constexpr uint32_t STREAM_MINBUFFER = 24576;
constexpr uint32_t STREAM_READ = 8192;
constexpr uint32_t STREAM_WRAP = 0xFFFFFFFF;      // continue at the buffer start
constexpr uint32_t STREAM_RELEASED = 0xFFFFFFFE;  // released or skipped
constexpr uint32_t STREAM_TAG = 0x4D525453;       // "STRM" read little-endian
constexpr int32_t STREAM_DISCARD = -1, STREAM_ABORT = -2;

struct StreamControl;
struct StreamRequest {
    uint32_t id;         // index in the low 8 bits, a serial above; never 0
    uint8_t state;       // 0 free, 1 queued, 2 started, 3 read completely, 4 cancelled
    int16_t prev, next;  // the queue or the free list
    uint8_t kind;        // 1 memory, else file
    char name[260];
    const uint8_t *address;
    uint32_t start;      // file offset, or memory length (0: up to the end tag)
    uint32_t endtag;
    uint64_t bufpos;     // where its data begins in the ring (a running position)
};
struct StreamFilter {
    uint32_t mask, value;
    int32_t tap;
};
struct StreamTap {
    StreamControl *stream;
    int32_t number;
    uint32_t waiting;    // bytes
    uint64_t first;      // running position of the first waiting chunk, ~0 none
};
// The handle consumers hold is a tap; a stream's handle is its first tap.
using StreamHandle = StreamTap *;

struct StreamControl {
    uint32_t tag;
    LockRecord *lock;
    StreamRequest *requests;
    int32_t requestcount;
    StreamFilter *filters;
    int32_t filtercount;
    StreamTap *taps;
    int32_t tapcount;
    uint8_t *buffer;
    uint32_t size;
    int32_t state;       // 0 idle, 1 reading, 2 waiting for space
    int32_t normal, greedypriority;
    uint32_t greedylevel;
    int32_t greedy;
    uint32_t buffered;
    // Running positions: a position's place in the ring is position % size,
    // and a wrap jumps to the next multiple of size.
    uint64_t release, parse, write;
    int16_t head, current, tail, freelist;
    char openname[260];
    int32_t file;
    uint32_t op;         // the pending file operation, 0 none
    uint32_t done;       // bytes of the current request read (memory) or the file position
    uint32_t readsize;
    uint32_t serial;
};

// The control part's size for these counts (the ring comes after it).
uint32_t STREAM_controlsize(int32_t requests, int32_t filters, int32_t taps);
// memory: at least 8-byte aligned; answers the handle of tap 1, or null.
StreamHandle STREAM_create(int32_t requests, int32_t filters, int32_t taps, void *memory, uint32_t size);
int32_t STREAM_setfilter(StreamHandle h, int32_t filter, uint32_t mask, uint32_t value, int32_t tap);
StreamHandle STREAM_taphandle(StreamHandle h, int32_t n);
int32_t STREAM_tapnum(StreamHandle h);
void STREAM_setpriority(StreamHandle h, int32_t normal, int32_t greedy);
void STREAM_setgreedylevel(StreamHandle h, uint32_t bytes);
void STREAM_setgreedystate(StreamHandle h, int32_t flag);
uint32_t STREAM_queuefile(StreamHandle h, const char *name, uint32_t offset, uint32_t endtag);   // id or 0
// The block must hold length bytes (or, for length 0, chunks up to one with
// the end tag): it is the caller's memory, read as it stands.
uint32_t STREAM_queuemem(StreamHandle h, const void *address, uint32_t length, uint32_t endtag);
void STREAM_cancelrequest(StreamHandle h, uint32_t id);
void STREAM_kill(StreamHandle h);
void STREAM_destroy(StreamHandle h);
// The next waiting chunk of the tap (its header; the size without the tap
// byte), or null.
uint8_t *STREAM_get(StreamHandle tap);
void STREAM_release(StreamHandle tap, uint8_t *chunk);
uint32_t STREAM_gettable(StreamHandle tap);
int32_t STREAM_state(StreamHandle h);
int32_t STREAM_isendofstream(StreamHandle tap);
uint32_t STREAM_buffersize(StreamHandle h);
uint32_t STREAM_bufferusage(StreamHandle h);
uint32_t STREAM_taprequestid(StreamHandle tap);
int32_t STREAM_requeststate(StreamHandle h, uint32_t id);
