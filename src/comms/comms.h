// The head-to-head link as the ball game uses it: general messages of up to
// 126 bytes to and from the peer, and the link's state. A link end is one
// table of operations; the transports of the network subsystem provide
// their own, and an in-process loopback pair connects two ends for tests.
// Without a link every call answers as a link that is down.
#pragma once
#include <cstdint>

constexpr uint32_t COMMS_MAXMESSAGE = 126;
constexpr uint32_t COMMS_MAXINPUT = 128;
constexpr uint32_t COMMS_INPUTSLOTS = 64;   // input messages in flight per direction

struct CommsLink {
    const char *name;
    // Queues one message for the peer: the bytes sent, 0 when it was not taken.
    uint32_t (*send)(CommsLink *link, const void *data, uint32_t length);
    // Copies at most maximum bytes of the oldest message, taking it when take
    // is set: the bytes copied, 0 when none waits.
    uint32_t (*receive)(CommsLink *link, void *buffer, uint32_t maximum, int32_t take);
    int32_t (*lost)(CommsLink *link);      // 1 once closed or failed
    void (*fail)(CommsLink *link);
    void (*close)(CommsLink *link);
    void *state;
    // The input channel: records of up to COMMS_MAXINPUT bytes, one attempt
    // per send (no retry), the bytes taken or 0.
    uint32_t (*sendinput)(CommsLink *link, const void *data, uint32_t length);
    uint32_t (*receiveinput)(CommsLink *link, void *buffer, uint32_t maximum);
};

// The game's link, null for none.
extern CommsLink *CommsCurrent;

uint32_t COMMS_Send(const void *data, uint32_t length);
uint32_t COMMS_Receive(void *buffer, uint32_t maximum);
uint32_t COMMS_Peek(void *buffer, uint32_t maximum);   // 0 also when the link is down
int32_t COMMS_Skip();                                  // 1, 0 none waits, -1 link down
int32_t COMMS_LinkLost();
void COMMS_SetLinkError();
void COMMS_Close();
// The same on a given link end.
uint32_t COMMS_SendOn(CommsLink *link, const void *data, uint32_t length);
uint32_t COMMS_ReceiveOn(CommsLink *link, void *buffer, uint32_t maximum);
uint32_t COMMS_PeekOn(CommsLink *link, void *buffer, uint32_t maximum);
int32_t COMMS_SkipOn(CommsLink *link);
int32_t COMMS_LinkLostOn(CommsLink *link);
void COMMS_SetLinkErrorOn(CommsLink *link);
// The input channel: one message sent (its bytes, 0 when not taken), the
// oldest one received whole into the buffer (its length, 0 none; a message
// longer than the buffer is taken and reported by its own length).
uint32_t COMMS_SendInputOn(CommsLink *link, const void *data, uint32_t length);
uint32_t COMMS_ReceiveInputOn(CommsLink *link, void *buffer, uint32_t maximum);
uint32_t COMMS_SendInput(const void *data, uint32_t length);
uint32_t COMMS_ReceiveInput(void *buffer, uint32_t maximum);

// Two connected ends in this process; either thread may use either end.
// Free with COMMS_FreeLoopback.
struct CommsLoopback;
CommsLoopback *COMMS_NewLoopback(CommsLink **a, CommsLink **b);
void COMMS_FreeLoopback(CommsLoopback *pair);
// Faults a loopback end puts on what it sends on the input channel, for
// tests: each message held back until the peer has asked delay more times,
// nothing sent while stalled, the next shortsends sends taking one byte
// less (nothing queued), the next wronglengths messages arriving one byte
// longer.
struct CommsFaults {
    uint32_t delay;
    int32_t stalled;
    uint32_t shortsends;
    uint32_t wronglengths;
};
void COMMS_SetLoopbackFaults(CommsLoopback *pair, int32_t end, const CommsFaults &faults);

// In-game chat: the history is cleared at each game; with no chat running
// nothing is ever taken.
void CHAT_ClearHistory();
void CHAT_InGameKeys();
int32_t CHAT_ReceiveLine();
