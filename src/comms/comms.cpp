/*
 * Passes messages to whichever link is in use and supplies an in-process link made of two joined
 * ends. The calls ending in On check the link and the length, then go through the link's function
 * pointers; the short forms do the same on CommsCurrent. In the loopback pair, what one end sends
 * is queued for the other under a shared mutex. Input messages travel in queues of their own,
 * where faults set for the sending end can delay, refuse or alter them.
 */
#include "comms/comms.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

CommsLink *CommsCurrent;

// Answers 0 for a missing or lost link and for an oversized message, without calling the link's
// send.
uint32_t COMMS_SendOn(CommsLink *link, const void *data, uint32_t length) {
    if (!link || link->lost(link) || length > COMMS_MAXMESSAGE) return 0;
    return link->send(link, data, length);
}
// A lost link answers 0 here, even if messages are still queued on it.
uint32_t COMMS_ReceiveOn(CommsLink *link, void *buffer, uint32_t maximum) {
    return link && !link->lost(link) ? link->receive(link, buffer, maximum, 1) : 0;
}
uint32_t COMMS_PeekOn(CommsLink *link, void *buffer, uint32_t maximum) {
    return link && !link->lost(link) ? link->receive(link, buffer, maximum, 0) : 0;
}
// Drops the next message unread: 1 when one was dropped, 0 when none waited, -1 when the link is
// missing or lost.
int32_t COMMS_SkipOn(CommsLink *link) {
    if (!link || link->lost(link)) return -1;
    uint8_t scratch[COMMS_MAXMESSAGE];
    return link->receive(link, scratch, sizeof scratch, 1) ? 1 : 0;
}
int32_t COMMS_LinkLostOn(CommsLink *link) { return !link || link->lost(link) ? 1 : 0; }
void COMMS_SetLinkErrorOn(CommsLink *link) {
    if (link) link->fail(link);
}

// The input functions are optional in a link; one that leaves them null answers 0 here.
uint32_t COMMS_SendInputOn(CommsLink *link, const void *data, uint32_t length) {
    if (!link || !link->sendinput || link->lost(link) || length > COMMS_MAXINPUT) return 0;
    return link->sendinput(link, data, length);
}
uint32_t COMMS_ReceiveInputOn(CommsLink *link, void *buffer, uint32_t maximum) {
    if (!link || !link->receiveinput || link->lost(link)) return 0;
    return link->receiveinput(link, buffer, maximum);
}
uint32_t COMMS_SendInput(const void *data, uint32_t length) { return COMMS_SendInputOn(CommsCurrent, data, length); }
uint32_t COMMS_ReceiveInput(void *buffer, uint32_t maximum) {
    return COMMS_ReceiveInputOn(CommsCurrent, buffer, maximum);
}

uint32_t COMMS_Send(const void *data, uint32_t length) { return COMMS_SendOn(CommsCurrent, data, length); }
uint32_t COMMS_Receive(void *buffer, uint32_t maximum) { return COMMS_ReceiveOn(CommsCurrent, buffer, maximum); }
uint32_t COMMS_Peek(void *buffer, uint32_t maximum) { return COMMS_PeekOn(CommsCurrent, buffer, maximum); }
int32_t COMMS_Skip() { return COMMS_SkipOn(CommsCurrent); }
int32_t COMMS_LinkLost() { return COMMS_LinkLostOn(CommsCurrent); }
void COMMS_SetLinkError() { COMMS_SetLinkErrorOn(CommsCurrent); }
void COMMS_Close() {
    if (CommsCurrent) CommsCurrent->close(CommsCurrent);
}

// ---- the loopback pair ----

namespace {
// What a loopback link's state pointer refers to: the pair and which of its two ends this is.
struct EndState {
    CommsLoopback *pair;
    int32_t index;
};
}  // namespace

struct CommsLoopback {
    EndState states[2];
    // Guards the queues, the faults and down, since the two ends may be used from different
    // threads.
    std::mutex lock;
    std::deque<std::vector<uint8_t>> queue[2];   // queue[i]: messages waiting for end i
    struct Input {
        std::vector<uint8_t> bytes;
        uint32_t wait;     // receive attempts still to pass before it shows
    };
    std::deque<Input> inputs[2];                 // inputs[i]: input messages waiting for end i
    CommsFaults faults[2] = {};                  // faults[i]: on what end i sends
    bool down = false;
    CommsLink ends[2];
};

namespace {

CommsLoopback *pairof(CommsLink *link, int32_t *index) {
    auto *s = static_cast<EndState *>(link->state);
    *index = s->index;
    return s->pair;
}

// End i writes to queue[1 - i], the one its partner reads. down is tested again under the lock
// because the link can fail after the caller's own check.
uint32_t loopsend(CommsLink *link, const void *data, uint32_t length) {
    int32_t i;
    CommsLoopback *p = pairof(link, &i);
    std::lock_guard<std::mutex> hold(p->lock);
    if (p->down) return 0;
    const auto *bytes = static_cast<const uint8_t *>(data);
    p->queue[1 - i].emplace_back(bytes, bytes + length);
    return length;
}

uint32_t loopreceive(CommsLink *link, void *buffer, uint32_t maximum, int32_t take) {
    int32_t i;
    CommsLoopback *p = pairof(link, &i);
    std::lock_guard<std::mutex> hold(p->lock);
    if (p->queue[i].empty()) return 0;
    const std::vector<uint8_t> &m = p->queue[i].front();
    // A message longer than maximum is cut, and taking it discards the rest.
    uint32_t n = uint32_t(m.size()) < maximum ? uint32_t(m.size()) : maximum;
    if (n) std::memcpy(buffer, m.data(), n);
    if (take) p->queue[i].pop_front();
    // An empty message that is taken answers 1, so it differs from an empty queue; peeking at one
    // answers 0.
    return n ? n : (take ? 1 : 0);
}

int32_t looplost(CommsLink *link) {
    int32_t i;
    CommsLoopback *p = pairof(link, &i);
    std::lock_guard<std::mutex> hold(p->lock);
    return p->down ? 1 : 0;
}

// Serves as both fail and close. down belongs to the pair, so either end takes the link down for
// both.
void loopfail(CommsLink *link) {
    int32_t i;
    CommsLoopback *p = pairof(link, &i);
    std::lock_guard<std::mutex> hold(p->lock);
    p->down = true;
}

uint32_t loopsendinput(CommsLink *link, const void *data, uint32_t length) {
    int32_t i;
    CommsLoopback *p = pairof(link, &i);
    std::lock_guard<std::mutex> hold(p->lock);
    CommsFaults &f = p->faults[i];
    // These refusals come before the counted faults, so a stalled or full queue uses none of them
    // up.
    if (p->down || f.stalled || p->inputs[1 - i].size() >= COMMS_INPUTSLOTS) return 0;
    // A short send reports one byte less than asked and queues nothing.
    if (f.shortsends) {
        --f.shortsends;
        return length ? length - 1 : 0;
    }
    const auto *bytes = static_cast<const uint8_t *>(data);
    CommsLoopback::Input m{std::vector<uint8_t>(bytes, bytes + length), f.delay};
    // The peer gets one extra zero byte while the sender is still told the original length.
    if (f.wronglengths) {
        --f.wronglengths;
        m.bytes.push_back(0);
    }
    p->inputs[1 - i].push_back(std::move(m));
    return length;
}

uint32_t loopreceiveinput(CommsLink *link, void *buffer, uint32_t maximum) {
    int32_t i;
    CommsLoopback *p = pairof(link, &i);
    std::lock_guard<std::mutex> hold(p->lock);
    auto &q = p->inputs[i];
    if (q.empty()) return 0;
    // Every waiting message comes one attempt nearer; the oldest shows first.
    for (auto &m : q)
        if (m.wait) --m.wait;
    // A delayed message at the front holds back those behind it, which keeps the order. With a
    // wait of 3, two attempts answer 0 and the third delivers.
    if (q.front().wait) return 0;
    uint32_t n = uint32_t(q.front().bytes.size());
    // Only maximum bytes are copied but the full size is answered, so a result above maximum tells
    // the caller the message was cut.
    std::memcpy(buffer, q.front().bytes.data(), n < maximum ? n : maximum);
    q.pop_front();
    return n;
}

}  // namespace

void COMMS_SetLoopbackFaults(CommsLoopback *pair, int32_t end, const CommsFaults &faults) {
    std::lock_guard<std::mutex> hold(pair->lock);
    pair->faults[end & 1] = faults;
}

// The caller owns the pair and releases it with COMMS_FreeLoopback. Both links live inside it, and
// their state pointers refer to its own states array, so it must stay where it was allocated.
CommsLoopback *COMMS_NewLoopback(CommsLink **a, CommsLink **b) {
    auto *p = new CommsLoopback;
    for (int32_t i = 0; i < 2; ++i) {
        p->states[i] = {p, i};
        p->ends[i] = {"loopback", loopsend, loopreceive, looplost, loopfail, loopfail, &p->states[i],
                      loopsendinput, loopreceiveinput};
    }
    *a = &p->ends[0];
    *b = &p->ends[1];
    return p;
}

void COMMS_FreeLoopback(CommsLoopback *pair) {
    // Clears CommsCurrent if it points into the pair, so the short forms find no link rather than
    // freed memory. Other pointers to the ends become invalid, and no thread may still be using
    // them.
    if (pair && (CommsCurrent == &pair->ends[0] || CommsCurrent == &pair->ends[1])) CommsCurrent = nullptr;
    delete pair;
}

