/*
 * Keeps a last-in, first-out list of lock records, which g_poolmutex guards together with both
 * counters. alloclock pops a record, calling refill when the list is empty; freelock pushes it
 * back.
 */
#include "cmn/lock.h"

#include <cstring>
#include <mutex>

#include "cmn/mainthread.h"
#include "cmn/pages.h"

namespace {
// The pool's own free list is guarded by a plain mutex: alloclock and
// freelock are called from the window, network, file and timer threads.
std::mutex g_poolmutex;
LockRecord *g_free = nullptr;
uint32_t g_refill = 32;
uint32_t g_records = 0;

// The caller must hold g_poolmutex.
bool refill() {
    uint32_t bytes = g_refill * static_cast<uint32_t>(sizeof(LockRecord));
    auto *block = static_cast<LockRecord *>(allocpages(&bytes));
    if (!block)
        return false;
    uint32_t n = bytes / static_cast<uint32_t>(sizeof(LockRecord));
    for (uint32_t i = 0; i < n; ++i) {
        block[i].tag = LOCK_FREE_TAG;
        block[i].nextfree = (i + 1 < n) ? &block[i + 1] : g_free;
    }
    g_free = block;
    g_records += n;
    // The next request asks for as many records as this block held.
    g_refill = n;
    return true;
}
}  // namespace

LockRecord *alloclock() {
    if (!MainThread.initialised.load())
        recordmainthread();
    LockRecord *r;
    {
        std::lock_guard guard(g_poolmutex);
        if (!g_free && !refill())
            return nullptr;
        r = g_free;
        g_free = r->nextfree;
    }
    // Off the list, the record belongs to this thread alone, so its set-up needs no mutex.
    memset(&r->section, 0, sizeof r->section);
    r->nextfree = nullptr;
    r->tag = 0;
    plat_initcritsec(&r->section);
    return r;
}

void freelock(LockRecord *lock) {
    if (!lock)
        return;
    // Deleted before the record is linked: once it is on the list, another thread may take it and
    // initialise the section anew.
    plat_deletecritsec(&lock->section);
    std::lock_guard guard(g_poolmutex);
    lock->tag = LOCK_FREE_TAG;
    lock->nextfree = g_free;
    g_free = lock;
}


uint32_t lockpoolrecords() {
    std::lock_guard guard(g_poolmutex);
    return g_records;
}

uint32_t lockpoolrefillcount() {
    std::lock_guard guard(g_poolmutex);
    return g_refill;
}
