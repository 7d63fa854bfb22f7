// The head-to-head link as the ball game uses it: general messages of up to
// 126 bytes to and from the peer, and the link's state. A link end is one
// table of operations; the transports of the network subsystem provide
// their own, and an in-process loopback pair connects two ends for tests.
// Without a link every call answers as a link that is down.
#pragma once
#include <cstdint>

constexpr uint32_t COMMS_MAXMESSAGE = 126;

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

// Two connected ends in this process; either thread may use either end.
// Free with COMMS_FreeLoopback.
struct CommsLoopback;
CommsLoopback *COMMS_NewLoopback(CommsLink **a, CommsLink **b);
void COMMS_FreeLoopback(CommsLoopback *pair);

// In-game chat: the history is cleared at each game; with no chat running
// nothing is ever taken.
void CHAT_ClearHistory();
void CHAT_InGameKeys();
int32_t CHAT_ReceiveLine();
