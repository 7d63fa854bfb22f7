// The library's one container for work passed between threads: an intrusive
// queue (each element begins with its link), optionally ordered by a priority
// routine, guarded by a critical section from the lock pool.
#pragma once
#include <cstdint>

#include "cmn/lock.h"

// Every queued record starts with this link; 0 at the tail and whenever the
// element is in no queue.
struct QueueLink {
    QueueLink *next;
};

using QueuePriority = uint32_t (*)(void *element, uintptr_t user);
using QueueMatch = int32_t (*)(void *element, uintptr_t key);
using QueueVisit = int32_t (*)(void *element, uintptr_t user);   // 0 stops the walk

enum : uint32_t { QUEUE_CHANGED = 1, QUEUE_OWNSLOCK = 2 };

struct Queue {
    uint32_t count;
    uint32_t flags;
    QueueLink *head;
    QueueLink *tail;
    QueuePriority priority;   // null: the element's own address
    uintptr_t user;
    LockRecord *lock;         // null: not initialised
};

void qinit(Queue *q, QueuePriority priority, uintptr_t user);
void qinitpeer(Queue *q, QueuePriority priority, uintptr_t user, Queue *peer);
void qfree(Queue *q);
void qpush(Queue *q, void *element);
void qbottom(Queue *q, void *element);
void *qpop(Queue *q);
void *qpoplast(Queue *q);
void qinsert(Queue *q, void *element);
int32_t qremove(Queue *q, void *element);
uint32_t qlength(const Queue *q);
int32_t qposition(Queue *q, void *element);
uint32_t qlowpriority(Queue *q);
void *qfind(Queue *q, QueueMatch match, uintptr_t key);
void *qfindindex(Queue *q, uint32_t n);
void *qfindpriority(Queue *q, uint32_t p);
void *qfetch(Queue *q, QueueMatch match, uintptr_t key);
void *qfetchindex(Queue *q, uint32_t n);
void *qfetchnext(Queue *q, void *element, uint32_t n);
void *qfetchpriority(Queue *q, uint32_t p);
int32_t qiterate(Queue *q, QueueVisit visit, uintptr_t user);
int32_t qsafeiterate(Queue *q, QueueVisit visit, uintptr_t user);
int32_t qlock(Queue *q);
void qunlock(Queue *q);
