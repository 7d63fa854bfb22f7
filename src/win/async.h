// The asynchronous reader: whole files, or pieces of one open segment file,
// read on a thread of its own so the game can ask for data during play and
// pick it up a few frames later. Requests are numbered; the game polls a
// request's status or address, or has a routine called on the main thread
// by a system task once it is done.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/queue.h"
#include "plat/threads.h"

using AsyncRoutine = void (*)(uint32_t id);

enum : uint32_t { ASYNC_FAILED = 0, ASYNC_WHOLEFILE = 1, ASYNC_SETFILE = 2, ASYNC_SEGMENT = 3 };
constexpr uint32_t ASYNC_NAMEBYTES = 256;
constexpr uint32_t ASYNC_PUMPPERIOD = 4;
constexpr uint32_t ASYNC_PUMPDELAY = 3;

// A request record. Lives only in memory.
struct AsyncRequest {
    QueueLink link;
    uint32_t id;
    void *destination;            // the caller's buffer, or the block once reserved
    uint32_t offset;              // segment loads: the asked offset (the base is added when it runs)
    uint32_t count;
    uint32_t type;                // memory type of a new block
    void *block;                  // the reserved block, the marker, or 0
    char *name;                   // copy of the file name ("asyncfile"), 0 once used
    std::atomic<uint32_t> kind;   // 0 once it failed
    AsyncRoutine routine;
};

struct AsyncState {
    std::atomic<PlatHandle> wake;   // 0 until the thread runs, and again once it ended
    std::atomic<int32_t> stop;
    int32_t segmenthandle;          // the segment file, 0 when none
    uint32_t segmentbase;
    uint32_t segmentsize;
    std::atomic<AsyncRequest *> running;   // set and cleared under the pending queue's lock
    Queue freeq;
    Queue pending;                  // pushed at its head, served from its tail
    Queue done;                     // finished, waiting to be claimed
    Queue routinedone;              // finished, waiting for the pump
    uint32_t requests;
    // the request records follow
};

extern std::atomic<AsyncState *> Async;

void initasync(int32_t pairs, int32_t unused);
void delasync();

uint32_t asyncloadfile(const char *name, uint32_t type);
uint32_t asyncloadfilecallback(const char *name, uint32_t type, AsyncRoutine routine);
uint32_t asyncloadfileat(const char *name, void *destination);
uint32_t asyncloadfileatcallback(const char *name, void *destination, AsyncRoutine routine);
// Answers 1 when the change was queued, 0 when no request was free.
int32_t setasyncfile(const char *name);
uint32_t asyncloadsegment(uint32_t offset, void *destination, uint32_t size);
uint32_t asyncloadsegmentcallback(uint32_t offset, void *destination, uint32_t size, AsyncRoutine routine);
uint32_t asyncloadhead(void *destination, uint32_t size);
uint32_t asyncloadheadcallback(void *destination, uint32_t size, AsyncRoutine routine);
uint32_t asyncloadchunk(uint32_t offset, void *destination, uint32_t size);
uint32_t asyncloadchunkcallback(uint32_t offset, void *destination, uint32_t size, AsyncRoutine routine);

// 1 done, -1 failed, 0 pending or no such request. A done request that owns
// a new block stays until getasyncreadadr hands the block over; every other
// finished request is released.
int32_t getasyncreadstatus(uint32_t id);
// The new block (a whole-file load into a new block), the marker (a load
// into the caller's buffer), 0 for a segment load, a failed or a pending
// request. Releases a finished request.
void *getasyncreadadr(uint32_t id);
void cancelasyncload(uint32_t id);

// The system task that hands finished requests with routines to them.
uint32_t asyncpump(uint32_t argument, uint32_t late);
