/*
 * Keeps singly linked queues whose link sits at the front of the caller's own element, so nothing
 * is allocated per entry. The calls check the lock with usable, take it through Held, then work on
 * the list; linkafter and unlink keep head, tail, count and the changed bit in step. qiterate runs
 * its routines outside its own hold of the lock and leans on the changed bit instead. A queue must
 * pass through qinit or qinitpeer before use.
 */
#include "cmn/queue.h"

#include <atomic>

#include "cmn/abort.h"

namespace {

// The changed bit is read by qiterate without the lock while other threads
// set it under the lock, so every access to the flags word is atomic.
uint32_t loadflags(Queue *q) { return std::atomic_ref<uint32_t>(q->flags).load(std::memory_order_relaxed); }
void orflags(Queue *q, uint32_t bits) { std::atomic_ref<uint32_t>(q->flags).fetch_or(bits, std::memory_order_relaxed); }
void clearflags(Queue *q, uint32_t bits) { std::atomic_ref<uint32_t>(q->flags).fetch_and(~bits, std::memory_order_relaxed); }

void markchanged(Queue *q) { orflags(q, QUEUE_CHANGED); }

// The cast needs the QueueLink at offset 0 of the element. One link means one queue at a time:
// inserting an element that is still linked overwrites its next and breaks the chain.
QueueLink *link(void *element) { return static_cast<QueueLink *>(element); }

// The default priority is the element's address; it is compared in full, so
// queues without a routine keep ascending address order above 4 GiB too.
uint64_t priorityof(const Queue *q, void *element) {
    if (!q->priority)
        return reinterpret_cast<uintptr_t>(element);
    return q->priority(element, q->user);
}

// A non-null lock marks an initialised queue. qinit and qinitpeer call this last to catch a lock
// they did not get, and qfree nulls the lock so that later use is reported too.
bool usable(const Queue *q, const char *name) {
    if (q->lock)
        return true;
    ERROR_SITE("cmn\\queue", name);
    MAIN_FatalExit("%s - UNINITIALIZED QUEUE %08x USED.\n", name,
                   static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q)));
    return false;
}

struct Held {
    Queue *q;
    explicit Held(Queue *queue) : q(queue) { enterlock(q->lock); }
    ~Held() { leavelock(q->lock); }
};

// Links element in after prev (null: at the head).
void linkafter(Queue *q, QueueLink *prev, QueueLink *element) {
    QueueLink *next = prev ? prev->next : q->head;
    element->next = next;
    if (prev)
        prev->next = element;
    else
        q->head = element;
    if (!next)
        q->tail = element;
    // Changed under the lock, read without it by qlength: stored atomically.
    __atomic_store_n(&q->count, q->count + 1, __ATOMIC_RELAXED);
    markchanged(q);
}

// Unlinks element; false when it is not in the queue.
bool unlink(Queue *q, QueueLink *element) {
    QueueLink *prev = nullptr;
    // Links run forward only, so finding prev takes a scan from the head, even when qpoplast
    // removes the tail.
    for (QueueLink *e = q->head; e; prev = e, e = e->next) {
        if (e != element)
            continue;
        if (prev)
            prev->next = e->next;
        else
            q->head = e->next;
        if (q->tail == e)
            q->tail = prev;
        e->next = nullptr;
        __atomic_store_n(&q->count, q->count - 1, __ATOMIC_RELAXED);
        markchanged(q);
        return true;
    }
    return false;
}

// Finding and unlinking happen under one hold of the caller's lock, so no other thread that takes
// it can remove the element in between.
void *fetched(Queue *q, QueueLink *found, const char *name) {
    if (!found)
        return nullptr;
    if (unlink(q, found))
        return found;
    ERROR_SITE("cmn\\queue", name);
    MAIN_FatalExit("%s - FOUND ELEMENT THAT COULD NOT BE REMOVED!", name);
    return nullptr;
}

QueueLink *findmatch(Queue *q, QueueMatch match, uintptr_t key) {
    if (!match)
        return nullptr;
    for (QueueLink *e = q->head; e; e = e->next)
        if (match(e, key))
            return e;
    return nullptr;
}

QueueLink *findindex(Queue *q, uint32_t n) {
    QueueLink *e = q->head;
    while (e && n--)
        e = e->next;
    return e;
}

// Stops at the first priority not below p, so it relies on the ascending order qinsert keeps.
QueueLink *findpriority(Queue *q, uint32_t p) {
    QueueLink *e = q->head;
    while (e && priorityof(q, e) < p)
        e = e->next;
    return (e && priorityof(q, e) == p) ? e : nullptr;
}

}  // namespace

void qinit(Queue *q, QueuePriority priority, uintptr_t user) {
    q->count = 0;
    q->flags = QUEUE_OWNSLOCK;
    q->head = q->tail = nullptr;
    q->priority = priority;
    q->user = user;
    q->lock = alloclock();
    usable(q, "qinit");
}

// Borrows the peer's lock: without QUEUE_OWNSLOCK, qfree here only drops the pointer. The peer
// must be initialised first and freed last.
void qinitpeer(Queue *q, QueuePriority priority, uintptr_t user, Queue *peer) {
    q->count = 0;
    q->flags = 0;
    q->head = q->tail = nullptr;
    q->priority = priority;
    q->user = user;
    q->lock = peer ? peer->lock : nullptr;
    usable(q, "qinitpeer");
}

void qfree(Queue *q) {
    if (loadflags(q) & QUEUE_OWNSLOCK)
        freelock(q->lock);
    q->lock = nullptr;
}

void qpush(Queue *q, void *element) {
    if (!usable(q, "qpush") || !element)
        return;
    Held held(q);
    linkafter(q, nullptr, link(element));
}

void qbottom(Queue *q, void *element) {
    if (!usable(q, "qbottom") || !element)
        return;
    Held held(q);
    linkafter(q, q->tail, link(element));
}

void *qpop(Queue *q) {
    if (!usable(q, "qpop"))
        return nullptr;
    Held held(q);
    // Marked even when the queue is empty, so a pop that finds nothing still ends a running
    // qiterate walk.
    markchanged(q);
    QueueLink *e = q->head;
    if (e)
        unlink(q, e);
    return e;
}

void *qpoplast(Queue *q) {
    if (!usable(q, "qpoplast"))
        return nullptr;
    Held held(q);
    markchanged(q);
    QueueLink *e = q->tail;
    if (e)
        unlink(q, e);
    return e;
}

void qinsert(Queue *q, void *element) {
    if (!usable(q, "qinsert") || !element)
        return;
    Held held(q);
    uint64_t p = priorityof(q, element);
    QueueLink *prev = nullptr;
    // Stops before the first element of equal or higher priority, so a new 20 put into 10, 20, 30
    // lands ahead of the 20 already there.
    for (QueueLink *e = q->head; e && priorityof(q, e) < p; e = e->next)
        prev = e;
    linkafter(q, prev, link(element));
}

int32_t qremove(Queue *q, void *element) {
    if (!usable(q, "qremove"))
        return 0;
    Held held(q);
    return unlink(q, link(element)) ? 1 : 0;
}

// A peek without the lock, as waits and polls on other threads take it.
uint32_t qlength(const Queue *q) { return __atomic_load_n(&q->count, __ATOMIC_RELAXED); }

int32_t qposition(Queue *q, void *element) {
    if (!usable(q, "qposition"))
        return -1;
    Held held(q);
    uint64_t p = priorityof(q, element);
    int32_t n = 0;
    for (QueueLink *e = q->head; e; e = e->next, ++n) {
        if (e == element)
            return n;
        // In ascending order the element cannot follow a higher priority. Equal ones do not stop
        // the scan: in 10, 20, 20, 30 the second 20 is found at 2.
        if (priorityof(q, e) > p)
            break;
    }
    return -1;
}

uint32_t qlowpriority(Queue *q) {
    if (!usable(q, "qlowpriority"))
        return 0xFFFFFFFFu;
    Held held(q);
    return q->head ? static_cast<uint32_t>(priorityof(q, q->head)) : 0xFFFFFFFFu;
}

void *qfind(Queue *q, QueueMatch match, uintptr_t key) {
    if (!usable(q, "qfind"))
        return nullptr;
    Held held(q);
    return findmatch(q, match, key);
}

void *qfindindex(Queue *q, uint32_t n) {
    if (!usable(q, "qfindindex"))
        return nullptr;
    Held held(q);
    return findindex(q, n);
}

void *qfindpriority(Queue *q, uint32_t p) {
    if (!usable(q, "qfindpriority"))
        return nullptr;
    Held held(q);
    return findpriority(q, p);
}

void *qfetch(Queue *q, QueueMatch match, uintptr_t key) {
    if (!usable(q, "qfetch"))
        return nullptr;
    Held held(q);
    return fetched(q, findmatch(q, match, key), "qfetch");
}

void *qfetchindex(Queue *q, uint32_t n) {
    if (!usable(q, "qfetchindex"))
        return nullptr;
    Held held(q);
    return fetched(q, findindex(q, n), "qfetchindex");
}

void *qfetchnext(Queue *q, void *element, uint32_t n) {
    if (!usable(q, "qfetchnext") || !element)
        return nullptr;
    Held held(q);
    // The successor is read under the lock; n = 0 fetches the element right after this one, n = 1
    // the one after that.
    QueueLink *e = link(element)->next;
    while (e && n--)
        e = e->next;
    return fetched(q, e, "qfetchnext");
}

void *qfetchpriority(Queue *q, uint32_t p) {
    if (!usable(q, "qfetchpriority"))
        return nullptr;
    Held held(q);
    return fetched(q, findpriority(q, p), "qfetchpriority");
}

int32_t qiterate(Queue *q, QueueVisit visit, uintptr_t user) {
    if (!usable(q, "qiterate"))
        return 0;
    uint32_t remembered;
    QueueLink *e;
    {
        Held held(q);
        // The old bit is set aside so that this walk sees only changes made after its start, and
        // is put back at the end for an outer walk that has yet to notice it.
        remembered = loadflags(q) & QUEUE_CHANGED;
        clearflags(q, QUEUE_CHANGED);
        e = q->head;
    }
    // Routines run without the lock; a change made meanwhile sets the bit
    // under the lock and ends the walk at the next element.
    int32_t visited = 0;
    while (e && !(loadflags(q) & QUEUE_CHANGED)) {
        // A zero answer stops the walk through the same bit a real change sets.
        if (visit(e, user) == 0)
            markchanged(q);
        ++visited;
        // A routine that unlinked (or freed) its element has set the bit:
        // stop before following its link.
        if (loadflags(q) & QUEUE_CHANGED)
            break;
        e = e->next;
    }
    bool changed = loadflags(q) & QUEUE_CHANGED;
    {
        Held held(q);
        orflags(q, remembered);
    }
    // With three elements and a zero from the second, the answer is 2; a walk that reaches the end
    // unchanged gives -1, as does an empty queue.
    return changed ? visited : -1;
}

int32_t qsafeiterate(Queue *q, QueueVisit visit, uintptr_t user) {
    if (!usable(q, "qsafeiterate"))
        return 0;
    // Held across the whole walk, so other threads cannot change the queue meanwhile, though the
    // routines still can. qiterate enters the same lock again on this thread, so the lock must
    // allow nested entry.
    Held held(q);
    return qiterate(q, visit, user);
}

int32_t qlock(Queue *q) {
    if (!usable(q, "qlock"))
        return 0;
    enterlock(q->lock);
    return 0;
}

void qunlock(Queue *q) {
    if (!usable(q, "qunlock"))
        return;
    leavelock(q->lock);
}
