/*
 * Runs file reads on one worker thread, passing a fixed set of request records between queues. A
 * request leaves freeq for pending, and the thread serves pending oldest first, so a segment load
 * queued after setasyncfile reads from the newly set file. Finished records wait on done to be
 * claimed by id, or on routinedone until asyncpump moves them to done and calls their routine;
 * release puts a record back on freeq. The pending queue's lock also covers the running pointer.
 * initasync must come before the first request, and delasync ends the thread before it frees
 * anything.
 */
#include "win/async.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "win/files.h"
#include "win/threads.h"

std::atomic<AsyncState *> Async{nullptr};

namespace {

std::atomic<uint32_t> g_nextid{1};
ThreadRecord g_thread;

// 0 is kept out of the sequence because the queueing calls return it for failure. After 4294967295
// the counter wraps to 0 and the loop draws again, giving 1.
uint32_t nextid() {
    uint32_t id = g_nextid.fetch_add(1);
    while (id == 0)
        id = g_nextid.fetch_add(1);
    return id;
}

void report(const char *function, const char *message, int32_t line) {
    seterrorsite("win\\async", function, line);
    MAIN_FatalExit("%s", message);
}
#define REPORT(function, message) report((function), (message), __LINE__)

AsyncRequest *records(AsyncState *s) { return reinterpret_cast<AsyncRequest *>(s + 1); }
// The state's own address stands for data read into a caller's buffer. It is neither null nor a
// reserved block, so ownsblock can tell it apart.
void *marker(AsyncState *s) { return s; }

// A new block reserved for the request, which its owner has yet to take.
bool ownsblock(AsyncState *s, const AsyncRequest *r) { return r->block && r->block != marker(s); }

int32_t matchid(void *element, uintptr_t key) { return static_cast<AsyncRequest *>(element)->id == key ? 1 : 0; }

void purgename(AsyncRequest *r) {
    if (r->name)
        purgememadr(r->name);
    r->name = nullptr;
}

// Frees only a block the request still owns; the marker is merely cleared. destination may still
// point into the freed block, so fail clears that as well.
void purgeblock(AsyncState *s, AsyncRequest *r) {
    if (ownsblock(s, r))
        purgememadr(r->block);
    r->block = nullptr;
}

// Back to the free queue; a block still named here has been handed over or
// purged already.
void release(AsyncState *s, AsyncRequest *r) {
    purgename(r);
    r->id = 0;
    r->destination = nullptr;
    r->block = nullptr;
    r->offset = r->count = r->type = 0;
    r->kind.store(ASYNC_FAILED);
    r->routine = nullptr;
    qpush(&s->freeq, r);
}

void fail(AsyncState *s, AsyncRequest *r) {
    purgeblock(s, r);
    r->destination = nullptr;
    r->kind.store(ASYNC_FAILED);
}

void closesegment(AsyncState *s) {
    if (s->segmenthandle)
        libclosehandle(s->segmenthandle);
    s->segmenthandle = 0;
    s->segmentbase = s->segmentsize = 0;
}

// Reads exactly count bytes at position under the file's drive lock; a short
// read is a failure.
bool readexactly(int32_t handle, uint32_t position, void *destination, uint32_t count) {
    // seekhandle takes a signed position, so one past 2147483647 cannot be passed on. A count of 0
    // also ends as a failure.
    if (count == 0 || position > 0x7FFFFFFFu)
        return false;
    // Seek and read share one hold of the lock, so another holder cannot move the position in
    // between.
    filelock(handle);
    seekhandle(handle, int32_t(position));
    uint32_t got = readhandle(handle, destination, count);
    fileunlock(handle);
    return got == count;
}

void loadwholefile(AsyncState *s, AsyncRequest *r) {
    // The name copy goes before the read, but the block is named after it.
    char local[ASYNC_NAMEBYTES];
    bool fits = r->name && std::strlen(r->name) < sizeof local;
    if (fits)
        std::memcpy(local, r->name, std::strlen(r->name) + 1);
    purgename(r);
    int32_t handle = 0;
    uint32_t base = 0, size = 0;
    if (!fits || !openhandle(local, &handle, &base, &size)) {
        fail(s, r);
        return;
    }
    bool ok = size > 0 && size <= 0x7FFFFFFFu;
    if (ok && !r->destination) {
        r->block = reservememadr(local, int32_t(size), r->type);
        r->destination = r->block;
        ok = r->block != nullptr;
    } else if (ok) {
        r->block = marker(s);
    }
    if (ok) {
        r->offset = base;
        r->count = size;
        ok = readexactly(handle, base, r->destination, size);
    }
    libclosehandle(handle);
    // asyncinterrupt may have marked the request failed during the read; the data is then dropped
    // even if it arrived whole.
    if (!ok || r->kind.load() == ASYNC_FAILED)
        fail(s, r);
}

// The old segment is closed first, so a null name or a failed open leaves none, and segment loads
// fail until another file is set.
void setsegment(AsyncState *s, AsyncRequest *r) {
    closesegment(s);
    if (r->name) {
        int32_t handle = 0;
        uint32_t base = 0, size = 0;
        if (openhandle(r->name, &handle, &base, &size)) {
            s->segmenthandle = handle;
            s->segmentbase = base;
            s->segmentsize = size;
        }
    }
    purgename(r);
}

// Comparing count with the bytes left after offset avoids a sum that could wrap. In a segment of
// 1000 bytes at offset 900, a count of 100 passes and 200 is refused.
void loadsegment(AsyncState *s, AsyncRequest *r) {
    // A piece outside the segment would read a neighbouring archive entry.
    bool ok = s->segmenthandle && r->offset <= s->segmentsize && r->count <= s->segmentsize - r->offset &&
              readexactly(s->segmenthandle, s->segmentbase + r->offset, r->destination, r->count);
    if (!ok || r->kind.load() == ASYNC_FAILED)
        fail(s, r);
}

void asyncthreadfunc() {
    AsyncState *s = Async.load();
    PlatHandle wake = createevent();
    s->running.store(nullptr);
    s->stop.store(0);
    s->wake.store(wake);
    for (;;) {
        if (s->stop.load()) {
            closesegment(s);
            s->wake.store(0);   // the state may be gone from here on
            closeevent(wake);
            return;
        }
        // Taking the request and naming it as running happen under one lock, so cancelasyncload
        // cannot miss it between the two.
        qlock(&s->pending);
        auto *r = static_cast<AsyncRequest *>(qpoplast(&s->pending));
        s->running.store(r);
        qunlock(&s->pending);
        if (!r) {
            waitevent(wake);
            continue;
        }
        // A request marked failed before this read goes to the default case; a load marked later
        // is caught once its read returns.
        uint32_t kind = r->kind.load();
        Queue *finished = nullptr;
        switch (kind) {
        case ASYNC_WHOLEFILE:
            loadwholefile(s, r);
            finished = r->routine ? &s->routinedone : &s->done;
            break;
        // A set-file request has no result to claim, so it is released at once and finished stays
        // null.
        case ASYNC_SETFILE:
            setsegment(s, r);
            release(s, r);
            break;
        case ASYNC_SEGMENT:
            loadsegment(s, r);
            finished = r->routine ? &s->routinedone : &s->done;
            break;
        default:
            // Interrupted before it ran, or never a request.
            if (kind != ASYNC_FAILED)
                REPORT("asyncthreadfunc", "asyncthreadfunc - INVALID REQUEST IN QUEUE.\n");
            finished = r->routine ? &s->routinedone : &s->done;
            fail(s, r);
            break;
        }
        // The push comes before running is cleared, because asyncinterrupt waits for that clearing
        // and cancelasyncload then searches the finished queues.
        qlock(&s->pending);
        if (finished)
            qpush(finished, r);
        s->running.store(nullptr);
        qunlock(&s->pending);
        threadsleep(1);
    }
}

AsyncState *started(const char *function) {
    AsyncState *s = Async.load();
    if (!s) {
        char message[80];
        std::snprintf(message, sizeof message, "%s - MUST CALL initasync FIRST\n", function);
        REPORT(function, message);
    }
    return s;
}

uint32_t queuerequest(const char *function, uint32_t kind, const char *name, void *destination, uint32_t offset,
                      uint32_t count, uint32_t type, AsyncRoutine routine) {
    AsyncState *s = started(function);
    if (!s)
        return 0;
    auto *r = static_cast<AsyncRequest *>(qpop(&s->freeq));
    if (!r)
        return 0;
    if (name) {
        auto bytes = std::strlen(name) + 1;
        r->name = bytes < 0x7FFFFFFF ? static_cast<char *>(reservememadr("asyncfile", int32_t(bytes), DefaultMemType))
                                     : nullptr;
        if (!r->name) {
            release(s, r);
            return 0;
        }
        std::memcpy(r->name, name, bytes);
    }
    // Kept in a local because the thread may take the record as soon as it is pushed, and
    // releasing a finished set-file request clears its id.
    uint32_t id = nextid();
    r->id = id;
    r->destination = destination;
    r->offset = offset;
    r->count = count;
    r->type = type;
    r->block = nullptr;
    r->routine = routine;
    r->kind.store(kind);
    qpush(&s->pending, r);
    if (PlatHandle wake = s->wake.load())
        setevent(wake);
    return id;
}

// Marks the running request with this id failed (any when id is 0) and waits
// until the thread has finished it.
void asyncinterrupt(AsyncState *s, uint32_t id) {
    qlock(&s->pending);
    AsyncRequest *r = s->running.load();
    bool match = r && (id == 0 || r->id == id);
    if (match)
        r->kind.store(ASYNC_FAILED);
    qunlock(&s->pending);
    // The event is set even without a match, which is how delasync wakes an idle thread to see
    // stop.
    if (PlatHandle wake = s->wake.load())
        setevent(wake);
    while (match && s->running.load() == r)
        threadsleep(0);
}

// purgeblock must come first: release only clears the block pointer, and an unclaimed block would
// be lost.
void emptyqueue(AsyncState *s, Queue *q) {
    while (auto *r = static_cast<AsyncRequest *>(qpop(q))) {
        purgeblock(s, r);
        release(s, r);
    }
}

}  // namespace

// Each pair gives two records, so 8 allows 16 requests queued, running or unclaimed at once. If
// the size is too large or memory runs out, Async stays null.
void initasync(int32_t pairs, int32_t unused) {
    (void)unused;
    if (issurfacelocked())
        REPORT("initasync", "initasync - DO NOT CALL WITH SURFACE LOCKED\n");
    if (Async.load())
        delasync();
    if (pairs < 0)
        pairs = 0;
    uint64_t count = uint64_t(pairs) * 2;
    uint64_t bytes = sizeof(AsyncState) + count * sizeof(AsyncRequest);
    if (bytes > 0x7FFFFFFF)
        return;
    auto *s = static_cast<AsyncState *>(reservememadr("asyncreader", int32_t(bytes), 0));
    if (!s)
        return;
    new (s) AsyncState{};
    s->requests = uint32_t(count);
    qinit(&s->freeq, nullptr, 0);
    qinit(&s->pending, nullptr, 0);
    qinit(&s->done, nullptr, 0);
    qinit(&s->routinedone, nullptr, 0);
    for (uint32_t i = 0; i < count; i++)
        qbottom(&s->freeq, new (&records(s)[i]) AsyncRequest{});
    // Stored before the thread starts, because asyncthreadfunc takes the state from here.
    Async.store(s);
    addsystemtask(asyncpump, ASYNC_PUMPPERIOD, ASYNC_PUMPDELAY);
    if (!createthread(asyncthreadfunc, 0, 1, 0, &g_thread)) {
        REPORT("initasync", "initasync - FAILED TO START ASYNC I/O THREAD.\n");
        return;
    }
    while (!s->wake.load())
        threadsleep(0);
}

void delasync() {
    if (issurfacelocked())
        REPORT("delasync", "delasync - DO NOT CALL WITH SURFACE LOCKED\n");
    AsyncState *s = Async.load();
    if (!s)
        return;
    // stop is set before the interrupt, so the woken thread sees it. wake turning 0 is the
    // thread's last touch of the state; only then may the queues be emptied and the block freed.
    s->stop.store(1);
    asyncinterrupt(s, 0);
    while (s->wake.load())
        threadsleep(0);
    removesystemtask(asyncpump);
    Async.store(nullptr);
    emptyqueue(s, &s->pending);
    emptyqueue(s, &s->done);
    emptyqueue(s, &s->routinedone);
    closesegment(s);
    qfree(&s->routinedone);
    qfree(&s->done);
    qfree(&s->pending);
    qfree(&s->freeq);
    purgememadr(s);
}

uint32_t asyncloadfile(const char *name, uint32_t type) {
    return queuerequest("asyncloadfile", ASYNC_WHOLEFILE, name, nullptr, 0, 0, type, nullptr);
}

uint32_t asyncloadfilecallback(const char *name, uint32_t type, AsyncRoutine routine) {
    return queuerequest("asyncloadfile", ASYNC_WHOLEFILE, name, nullptr, 0, 0, type, routine);
}

// No size is checked, so the buffer must hold the whole file and stay valid until the request
// finishes. A null destination turns this into a load to a new block of DefaultMemType.
uint32_t asyncloadfileat(const char *name, void *destination) {
    return queuerequest("asyncloadfile", ASYNC_WHOLEFILE, name, destination, 0, 0, DefaultMemType, nullptr);
}

uint32_t asyncloadfileatcallback(const char *name, void *destination, AsyncRoutine routine) {
    return queuerequest("asyncloadfile", ASYNC_WHOLEFILE, name, destination, 0, 0, DefaultMemType, routine);
}

// A null name just closes the current segment. 1 means queued, not opened: a failed open shows
// only in later segment loads.
int32_t setasyncfile(const char *name) {
    return queuerequest("setasyncfile", ASYNC_SETFILE, name, nullptr, 0, 0, 0, nullptr) ? 1 : 0;
}

// The offset counts from the start of whichever segment is set when the request runs. A size of 0
// is queued but ends as failed.
uint32_t asyncloadsegment(uint32_t offset, void *destination, uint32_t size) {
    return queuerequest("asyncloadsegment", ASYNC_SEGMENT, nullptr, destination, offset, size, 0, nullptr);
}

uint32_t asyncloadsegmentcallback(uint32_t offset, void *destination, uint32_t size, AsyncRoutine routine) {
    return queuerequest("asyncloadsegment", ASYNC_SEGMENT, nullptr, destination, offset, size, 0, routine);
}

uint32_t asyncloadhead(void *destination, uint32_t size) { return asyncloadsegment(0, destination, size); }

uint32_t asyncloadheadcallback(void *destination, uint32_t size, AsyncRoutine routine) {
    return asyncloadsegmentcallback(0, destination, size, routine);
}

uint32_t asyncloadchunk(uint32_t, void *, uint32_t) {
    REPORT("asyncloadchunk", "asyncloadchunk - NOT YET IMPLEMENTED.\n");
    return 0;
}

uint32_t asyncloadchunkcallback(uint32_t offset, void *destination, uint32_t size, AsyncRoutine) {
    return asyncloadchunk(offset, destination, size);
}

int32_t getasyncreadstatus(uint32_t id) {
    AsyncState *s = started("getasyncreadstatus");
    if (!s || !id)
        return 0;
    qlock(&s->done);
    auto *r = static_cast<AsyncRequest *>(qfind(&s->done, matchid, id));
    int32_t answer = 0;
    if (r) {
        answer = r->kind.load() == ASYNC_FAILED ? -1 : 1;
        // A failed load, or one without a new block, has nothing to hand over, so the first 1 or
        // -1 releases it and a second poll gives 0.
        if (!ownsblock(s, r)) {
            qremove(&s->done, r);
            release(s, r);
        }
    }
    qunlock(&s->done);
    return answer;
}

void *getasyncreadadr(uint32_t id) {
    AsyncState *s = started("getasyncreadblock");
    if (!s || !id)
        return nullptr;
    auto *r = static_cast<AsyncRequest *>(qfetch(&s->done, matchid, id));
    if (!r)
        return nullptr;
    // For a load into the caller's buffer the answer is the marker, which only signals success and
    // must not be purged or read as data.
    void *answer = r->kind.load() == ASYNC_WHOLEFILE ? r->block : nullptr;
    r->block = nullptr;   // handed over with the answer
    release(s, r);
    return answer;
}

void cancelasyncload(uint32_t id) {
    AsyncState *s = started("cancelasyncload");
    if (!s || !id)
        return;
    qlock(&s->pending);
    // A pending request has reserved no block yet, so release is enough.
    if (auto *r = static_cast<AsyncRequest *>(qfetch(&s->pending, matchid, id))) {
        release(s, r);
        qunlock(&s->pending);
        return;
    }
    qunlock(&s->pending);
    // Not pending means running, finished or already released. A running one is marked failed and
    // waited for, so the search below covers it too.
    asyncinterrupt(s, id);
    for (Queue *q : {&s->done, &s->routinedone})
        if (auto *r = static_cast<AsyncRequest *>(qfetch(q, matchid, id))) {
            purgeblock(s, r);
            release(s, r);
        }
}

uint32_t asyncpump(uint32_t, uint32_t) {
    AsyncState *s = Async.load();
    if (!s)
        return 0;
    while (auto *r = static_cast<AsyncRequest *>(qpoplast(&s->routinedone))) {
        // Copied before the push, because the routine may claim the request and so release the
        // record.
        uint32_t id = r->id;
        AsyncRoutine routine = r->routine;
        // On the done queue while its routine runs, so the routine can ask
        // how the request went and take its block.
        qpush(&s->done, r);
        if (routine)
            routine(id);
        qlock(&s->done);
        // Looked up again by id, not by the old pointer: the routine may have released the record,
        // and a new request may already be using it.
        auto *still = static_cast<AsyncRequest *>(qfind(&s->done, matchid, id));
        if (still && !ownsblock(s, still)) {
            qremove(&s->done, still);
            release(s, still);
        }
        qunlock(&s->done);
    }
    return 0;
}
