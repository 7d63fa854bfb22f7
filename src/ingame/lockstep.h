// The network lockstep: both machines run the whole game and feed it the
// same controller input at the same logic tick. Each machine samples its
// player's controller into a 12-byte input record 19 times a second, sends
// it over the link's input channel and keeps a copy; a logic tick runs only
// once both machines' records for it are there, three ticks a record.
//
// The exchange steps run on the timer thread, the polls and the hold
// requests on the main thread: the counters the two share are atomics, and
// a ring record is written whole before the count that makes it visible.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

struct CommsLink;

// The wire record, little-endian.
struct NetInputRecord {
    int32_t number;      // 0 for a game's first record, -1 marks a void copy
    uint16_t held;
    uint16_t direction;  // 0..0x3FF, 0x400 none
    int16_t mouse;       // -1 none
    uint8_t echo;        // built while the peer's last record held
    uint8_t hold;        // the sender holds
};
static_assert(sizeof(NetInputRecord) == 12);
static_assert(offsetof(NetInputRecord, held) == 4 && offsetof(NetInputRecord, mouse) == 8);
static_assert(offsetof(NetInputRecord, echo) == 10 && offsetof(NetInputRecord, hold) == 11);

constexpr int32_t NET_RINGSIZE = 256;
constexpr int32_t NET_RECEIVEWINDOW = 30;   // complete records waiting before receiving pauses

struct NetInputRing {
    std::atomic<int32_t> consumed, pollcount, available, sent, received;
    int32_t host, heldmode;
    std::atomic<int32_t> started;
    std::atomic<int32_t> noholdhere, holdstart, holding, holdrelease;
    int32_t pausedafterrelease, peerholdseen, waitingforpeer, peerecho;
    int32_t holdfrom, peerholdfrom;
    int32_t accumulator, step, rate;
    std::atomic<int32_t> mousepending;
    int32_t holdrequested;
    int32_t playerslots[9];
    int32_t present[8];
    NetInputRecord local[NET_RINGSIZE], remote[NET_RINGSIZE];
    std::atomic<int32_t> busy;   // the timer step's own re-entry flag
};

// Where an exchange step samples its player: held, direction and mouse
// target of controller c.
struct NetSample {
    uint16_t held;
    uint16_t direction;
    int32_t mouse;
};
using NetSampler = NetSample (*)(int32_t controller, void *context);

// One machine's exchange: its ring, its link end and its player's device.
struct NetExchangeWorld {
    NetInputRing *ring;
    CommsLink *link;
    NetSampler sample;
    void *context;
};

// The live game's exchange (the current link, the device readers).
extern NetInputRing NetRing;
NetExchangeWorld *INPUT_NetLive();

void INPUT_NetResetBlockOf(NetInputRing *r);
void INPUT_NetResetRingsOf(NetInputRing *r);
void INPUT_NetSetSpeedOf(NetInputRing *r, int32_t index);
// One exchange step of either variant.
void INPUT_NetExchangeOn(NetExchangeWorld *w);
void INPUT_NetExchangeHeldOn(NetExchangeWorld *w);
// The timer's share: accumulate, and step when 100 units are reached.
void INPUT_NetTimerTickOn(NetExchangeWorld *w, int32_t running);
// The poll's counter: one more poll, one more record consumed every rate /
// step polls.
void INPUT_NetCountTickOn(NetInputRing *r);
// The logic ticks the counters allow: (rate / step) x available.
uint32_t INPUT_NetTickTargetOf(const NetInputRing *r);
// Controller c's reading for the current tick from the rings (host: 0..2
// local; joiner: 3..7 local). held 0 for a controller without a player
// index; the menu button alone for a record of the wrong number.
NetSample INPUT_NetReadOf(const NetInputRing *r, int32_t controller, int32_t mouse);
int32_t INPUT_NetPlayerIndexOf(const NetInputRing *r, int32_t controller);

// Hold requests (held exchange), waiting through wait() between checks; each
// wait also ends when the link is lost, the exchange stops or the deadline
// passes (the link is then marked failed).
using NetWaiter = void (*)(void *context);
struct NetHoldWorld {
    NetInputRing *ring;
    CommsLink *link;
    NetWaiter wait;
    void *context;
    uint32_t limitms;     // bounded waits
};
int32_t INPUT_NetHoldBeginOn(NetHoldWorld *w);
int32_t INPUT_NetHoldReleaseOn(NetHoldWorld *w);
// The wind-up's request: pitcher and batter controllers (-1 none).
void INPUT_NetHoldForPitchOn(NetHoldWorld *w, int32_t pitcher, int32_t batter);
void INPUT_NetHoldForBatterOn(NetHoldWorld *w, int32_t batter);
void INPUT_NetSyncWaitOn(NetHoldWorld *w);

// The "J" barrier over a link: 1 when the peer's came; seconds 60 or 5.
// Other general messages read meanwhile are dropped. The long wait's
// time-out marks the link failed.
int32_t INPUT_NetBarrierOn(CommsLink *link, int32_t shortwait, NetWaiter wait, void *context, uint32_t limitms);

// ---- the live game's forms ----
void INPUT_NetResetBlock();
void INPUT_NetResetRings();
void INPUT_SetNetSync(int32_t on);
int32_t INPUT_NetSync();
void INPUT_NetSetSpeed(int32_t index);
void INPUT_NetStart();
void INPUT_NetStop();
void INPUT_NetSetTickTarget();
uint32_t INPUT_NetPending();
void INPUT_NetCountTick();
int32_t INPUT_NetTickReady();
void INPUT_NetTimerTick();
int32_t INPUT_NetIsHost();
void INPUT_NetSetHost(int32_t flag);
void INPUT_NetResetPlayers();
void INPUT_NetClearPlayer();
void INPUT_NetSetPlayer(int32_t i);
int32_t INPUT_NetPlayerSlot(int32_t i);
int32_t INPUT_NetPlayerIndex(int32_t c);
void INPUT_NetApplyPresence(const int32_t flags[8]);
// 0, with the link marked failed, when this machine has no player of its
// own or the host's controller number is not -1 or 0..2.
int32_t INPUT_NetDealJoin(const int32_t *host);
void INPUT_NetRestoreSides();
int32_t INPUT_ControllerPresent(int32_t i);
int32_t INPUT_IsHostController(int32_t i);
int32_t INPUT_IsLocalController(int32_t i);
int32_t INPUT_IsNetDevice(int32_t d);
void INPUT_NetMarkMouse();
int32_t INPUT_NetBarrier(int32_t shortwait);
void INPUT_NetHoldForPitch();
void INPUT_NetHoldForBatter();
void INPUT_NetSyncWait();
void INPUT_NetHoldEnd();
int32_t INPUT_NetHoldBegin();
int32_t INPUT_NetHoldRelease();

// 1 while a network game is set up (the loop's settings) / running (the
// game's network flag).
int32_t INPUT_NetSetUp();
int32_t INPUT_NetRunning();
