// The lock pool: every critical section of the library is a ready-made record
// carved from whole pages, so creating a queue or a class costs no system call
// in the common case. Records go back to the pool, never to the system.
#pragma once
#include <cstdint>

#include "plat/threads.h"

struct LockRecord {
    PlatCritSec section;     // re-entrant
    LockRecord *nextfree;
    uint32_t tag;            // "EERF" while the record is free
};
constexpr uint32_t LOCK_FREE_TAG = 0x46524545;   // the bytes 'E','E','R','F' in memory

// A critical section ready for use, or null when no pages could be had.
LockRecord *alloclock();
// Deletes the section and returns its record to the pool; null is ignored.
void freelock(LockRecord *lock);
inline void enterlock(LockRecord *lock) { plat_entercritsec(&lock->section); }
inline void leavelock(LockRecord *lock) { plat_leavecritsec(&lock->section); }

// Pool bookkeeping, for tests: records made so far and the next refill size.
uint32_t lockpoolrecords();
uint32_t lockpoolrefillcount();
