/*
 * Keeps two machines' games in step by trading numbered controller records over a link. The timer
 * tick samples the local player, stores the record in the local ring and sends it, and puts the
 * peer's record in the remote ring. A number becomes available once both sides are counted for it;
 * the game reads the records at the consumed count and moves that count on. In held mode one
 * machine can take a hold and supply the records alone while the other's input counts as blank.
 * Resetting the block also clears the speed, the mode and the started flag, so those are set after
 * it.
 */
#include "ingame/lockstep.h"

#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "cmn/systask.h"
#include "comms/comms.h"
#include "ingame/devices.h"
#include "ingame/poll.h"
#include "plat/clock.h"

NetInputRing NetRing;

namespace {

constexpr NetInputRecord Blank = {0, 0, 0x400, -1, 0, 0};
// Step and rate: step is the number of exchanges in 100 timer ticks, and rate / step the game
// ticks one record serves. The rows give 5, 4, 3 and 2 ticks a record.
constexpr int32_t Speeds[4][2] = {{10, 50}, {13, 52}, {19, 57}, {30, 60}};

uint8_t *sides() { return GameArea.status.controllersides; }

void blankinput(NetInputRecord &r) {
    r.held = 0;
    r.direction = 0x400;
    r.mouse = -1;
    r.echo = r.hold = 0;
}

// Number -1 lets INPUT_NetReadOf accept the slot at whatever count it is read, so the input has to
// be blank as well.
void voidrecord(NetInputRecord &r) {
    blankinput(r);
    r.number = -1;
}

// Voids the records numbered a..b of a ring (at most one turn of it).
void voidrange(NetInputRecord *ring, int32_t a, int32_t b) {
    if (a < 0) a = 0;
    if (b < a) return;
    // Going further back would only void the same slots twice. If the ring had 32 slots, 0..40
    // would become 9..40.
    if (b - a >= NET_RINGSIZE) a = b - NET_RINGSIZE + 1;
    for (int32_t n = a; n <= b; ++n) voidrecord(ring[n % NET_RINGSIZE]);
}

// Runs on each exchange while the game is not started, so the numbering begins at 0 on the next
// start.
void stopped(NetInputRing *r) {
    for (int32_t n = 0; n < 2; ++n) {
        blankinput(r->local[n]);
        blankinput(r->remote[n]);
    }
    r->sent = 0;
    r->available = 0;
    r->consumed = 0;
    r->pollcount = 0;
    r->received = 0;
}

// A step can be played only when both records for it exist: with 7 sent and 5 received, numbers 0
// to 4 are available. The release store publishes the ring slots written before it.
void setavailable(NetInputRing *r) {
    int32_t s = r->sent.load(), v = r->received.load();
    r->available.store(s < v ? s : v, std::memory_order_release);
}

// The peer's next record: 1 when one was taken into the remote ring (in
// taken). A message of another length, or a number outside what the
// counters allow, is a broken peer: the link is marked failed.
int32_t receiveone(NetExchangeWorld *w, NetInputRecord *taken) {
    NetInputRing *r = w->ring;
    // With enough unplayed steps in hand the message is left in the link, so slots not yet
    // consumed are not overwritten.
    if (r->available.load() - r->consumed.load() >= NET_RECEIVEWINDOW) return 0;
    uint8_t buffer[COMMS_MAXINPUT];
    uint32_t n = COMMS_ReceiveInputOn(w->link, buffer, sizeof buffer);
    if (!n) return 0;
    NetInputRecord in;
    if (n != sizeof in) {
        COMMS_SetLinkErrorOn(w->link);
        return 0;
    }
    std::memcpy(&in, buffer, sizeof in);
    int32_t received = r->received.load();
    // A plain exchange takes the numbers strictly in order. Holds let the two counts drift apart,
    // so held mode accepts a number less than one ring away on either side; testing for a negative
    // number first keeps the subtractions from overflowing.
    bool inwindow = r->heldmode ? in.number >= 0 && in.number - received < NET_RINGSIZE &&
                                      received - in.number < NET_RINGSIZE
                                : in.number == received;
    if (!inwindow) {
        COMMS_SetLinkErrorOn(w->link);
        return 0;
    }
    if (in.direction > 0x400) in.direction = 0x400;
    r->remote[received % NET_RINGSIZE] = in;
    r->received.store(received + 1, std::memory_order_release);
    *taken = in;
    return 1;
}

// The record takes the number sent has now, and the caller raises sent only after a successful
// send. Without a valid own controller or a sampler the input stays blank but the record still
// goes out, which keeps the peer's count moving.
NetInputRecord build(NetExchangeWorld *w) {
    NetInputRing *r = w->ring;
    r->mousepending = 0;
    NetInputRecord rec = Blank;
    rec.number = r->sent.load();
    int32_t c = r->playerslots[0];
    if (c >= 0 && c < 8 && w->sample) {
        NetSample s = w->sample(c, w->context);
        rec.held = s.held;
        rec.direction = s.direction > 0x400 ? 0x400 : s.direction;
        rec.mouse = int16_t(s.mouse);
    }
    return rec;
}

NetSample livesample(int32_t controller, void *) {
    return {uint16_t(INPUT_ReadButtons(controller, 1)), uint16_t(INPUT_ReadDirection(controller)),
            INPUT_MouseTarget(controller)};
}

NetExchangeWorld LiveWorld = {&NetRing, nullptr, livesample, nullptr};

}  // namespace

// The link is fetched anew on each call because CommsCurrent can change between games.
NetExchangeWorld *INPUT_NetLive() {
    LiveWorld.link = CommsCurrent;
    return &LiveWorld;
}

// Leaves the host flag, the player slots and the presence flags alone. Step 19 and rate 57 are
// speed index 2, and -1 in holdfrom and peerholdfrom means no hold.
void INPUT_NetResetBlockOf(NetInputRing *r) {
    r->consumed = 0;
    r->pollcount = 0;
    r->available = 0;
    r->sent = 0;
    r->received = 0;
    r->started = 0;
    r->accumulator = 0;
    r->heldmode = 0;
    r->noholdhere = 0;
    r->holdstart = 0;
    r->holding = 0;
    r->holdrelease = 0;
    r->pausedafterrelease = r->peerholdseen = r->waitingforpeer = r->peerecho = 0;
    r->holdfrom = r->peerholdfrom = -1;
    r->step = 19;
    r->rate = 57;
    r->mousepending = 0;
    r->holdrequested = 0;
}

void INPUT_NetResetRingsOf(NetInputRing *r) {
    INPUT_NetResetBlockOf(r);
    for (int32_t n = 0; n < NET_RINGSIZE; ++n) r->local[n].held = r->remote[n].held = 0;
}

// Both machines need the same index: with a different rate / step one record would cover a
// different number of ticks on each, and the games would part.
void INPUT_NetSetSpeedOf(NetInputRing *r, int32_t index) {
    index = index < 0 ? 0 : index > 3 ? 3 : index;
    r->step = Speeds[index][0];
    r->rate = Speeds[index][1];
}

void INPUT_NetExchangeOn(NetExchangeWorld *w) {
    NetInputRing *r = w->ring;
    if (!r->started) {
        stopped(r);
        return;
    }
    NetInputRecord in;
    receiveone(w, &in);
    if (COMMS_LinkLostOn(w->link)) return;
    // At most four records may be ahead of the peer. With 4 sent and none received nothing more
    // goes out until one arrives.
    if (r->sent.load() - r->received.load() < 4) {
        NetInputRecord rec = build(w);
        int32_t sent = r->sent.load();
        r->local[sent % NET_RINGSIZE] = rec;
        // On a failed send the count stays, so the next exchange builds the same number again in
        // the same slot.
        if (COMMS_SendInputOn(w->link, &rec, sizeof rec) != sizeof rec) return;
        r->sent.store(sent + 1, std::memory_order_release);
    }
    setavailable(r);
}

// The holder marks its records with hold. The peer voids its own records from there on, answers
// once with echo and then falls silent, and the holder fills in the missing ones with blanks until
// it releases.
void INPUT_NetExchangeHeldOn(NetExchangeWorld *w) {
    NetInputRing *r = w->ring;
    bool peerholdnow = false, releasednow = false;
    // The waiting side only sets the two requests; holding is changed here and serves as the
    // answer it waits for. When both are set, the release wins.
    if (r->holdstart.exchange(0)) r->holding = 1;
    if (r->holdrelease.exchange(0)) {
        r->holding = 0;
        releasednow = true;
    }
    if (!r->started) {
        stopped(r);
        r->holdstart = 0;
        r->holding = 0;
        r->holdrelease = 0;
        r->pausedafterrelease = r->peerholdseen = r->waitingforpeer = 0;
        r->holdfrom = r->peerholdfrom = -1;
        return;
    }
    NetInputRecord in;
    if (receiveone(w, &in)) {
        r->pausedafterrelease = 0;
        r->peerecho = 0;
        int32_t received = r->received.load();
        if (r->waitingforpeer) {
            r->peerholdseen = in.hold;
            if (in.hold) {
                // While silent under the peer's hold, this side counts its own records along with
                // the peer's, so available keeps rising.
                r->sent = received;
            } else {
                r->waitingforpeer = 0;
                r->peerholdfrom = -1;
            }
        } else {
            peerholdnow = in.hold != 0;
            if (peerholdnow && r->peerholdfrom == -1) r->peerholdfrom = received;
            // The record just taken has index received - 1. If it is 5 and 7 were sent, local
            // records 5 and 6 are voided, since the holder does not use them either.
            if (peerholdnow) voidrange(r->local, received - 1, r->sent.load() - 1);
        }
        if (in.echo) r->peerecho = 1;
        if (r->holdfrom != -1 && r->holdfrom < received) voidrange(r->remote, r->holdfrom, received - 1);
    }
    if (COMMS_LinkLostOn(w->link)) return;
    // Two ahead is the limit here, but the answer to a new hold goes out regardless, as the holder
    // needs the echo before it can run alone.
    if (r->pausedafterrelease || (r->sent.load() - r->received.load() >= 2 && !peerholdnow)) {
        setavailable(r);
        return;
    }
    NetInputRecord rec = build(w);
    if (r->waitingforpeer || peerholdnow) blankinput(rec);
    rec.echo = peerholdnow ? 1 : 0;
    rec.hold = r->holding ? 1 : 0;
    int32_t sent = r->sent.load();
    if (r->holding) {
        if (r->holdfrom == -1) {
            // The hold begins at the number about to be sent. Peer records already received for
            // that number or later are voided, matching what the peer does with its local ring.
            r->holdfrom = sent;
            voidrange(r->remote, sent, r->received.load() - 1);
        }
    } else {
        r->holdfrom = -1;
    }
    if (r->peerholdseen) {
        // This also clears the echo and hold flags set above.
        blankinput(rec);
        if (r->peerholdfrom != -1) {
            int32_t a = r->received.load() - 1, b = r->peerholdfrom;
            if (a > b) std::swap(a, b);
            if (a < 0) a = 0;
            if (b - a >= NET_RINGSIZE) a = b - NET_RINGSIZE + 1;
            for (int32_t n = a; n <= b; ++n) r->local[n % NET_RINGSIZE].number = -1;
        }
    }
    r->local[sent % NET_RINGSIZE] = rec;
    // No peer record may come for this number, and a slot still carrying an old number would be
    // refused by INPUT_NetReadOf.
    if (r->holding || r->peerholdseen) r->remote[sent % NET_RINGSIZE].number = sent;
    if (!r->waitingforpeer) {
        if (COMMS_SendInputOn(w->link, &rec, sizeof rec) != sizeof rec) return;
        r->sent.store(sent + 1, std::memory_order_release);
        // The echo is sent once; from here on nothing goes out until a record without hold
        // arrives.
        if (peerholdnow) r->waitingforpeer = 1;
    }
    sent = r->sent.load();
    int32_t received = r->received.load();
    // The peer has echoed and is silent, so a blank record stands in for its next one and received
    // catches up with sent. Without this available would stop and the holder's game with it.
    if (r->holding && r->peerecho && received < sent && received > r->holdfrom) {
        NetInputRecord &last = r->remote[(sent - 1) % NET_RINGSIZE];
        blankinput(last);
        last.number = sent - 1;
        r->received.store(sent, std::memory_order_release);
    }
    // The record just sent tells the peer that the hold is over; sending pauses until its next
    // record arrives.
    if (releasednow) r->pausedafterrelease = 1;
    setavailable(r);
}

// The remainder is carried over: step 19 reaches 114 on the sixth tick, exchanges and keeps 14,
// which makes 19 exchanges in 100 ticks. The busy flag makes a tick that arrives during an
// exchange return without counting.
void INPUT_NetTimerTickOn(NetExchangeWorld *w, int32_t running) {
    NetInputRing *r = w->ring;
    if (!running || r->busy.exchange(1)) return;
    r->accumulator += r->step;
    if (r->accumulator >= 100) {
        r->accumulator -= 100;
        if (r->heldmode)
            INPUT_NetExchangeHeldOn(w);
        else
            INPUT_NetExchangeOn(w);
    }
    r->busy.store(0);
}

// Moves to the next record after rate / step ticks. INPUT_NetTickTargetOf uses the same quotient,
// so 4 available records at 57 / 19 allow 12 ticks.
void INPUT_NetCountTickOn(NetInputRing *r) {
    int32_t per = r->step > 0 ? r->rate / r->step : 3;
    int32_t polls = r->pollcount.load() + 1;
    r->pollcount.store(polls);
    if (per > 0 && polls % per == 0) r->consumed.store(r->consumed.load() + 1, std::memory_order_release);
}

uint32_t INPUT_NetTickTargetOf(const NetInputRing *r) {
    int32_t per = r->step > 0 ? r->rate / r->step : 3;
    return uint32_t(per) * uint32_t(r->available.load(std::memory_order_acquire));
}

// Both machines use one seating: 0 to 2 are the host's controllers and 3 the joining player's. The
// joining side looks its seats up in the slots that INPUT_NetDealJoin filled.
int32_t INPUT_NetPlayerIndexOf(const NetInputRing *r, int32_t c) {
    if (c < 0 || c > 7) return -1;
    if (r->host) return c == r->playerslots[0] || c == 3 ? 0 : -1;
    return r->playerslots[1 + c];
}

NetSample INPUT_NetReadOf(const NetInputRing *r, int32_t c, int32_t mouse) {
    if (INPUT_NetPlayerIndexOf(r, c) == -1) return {0, 0x400, mouse};
    bool local = r->host ? c < 3 : c >= 3;
    int32_t consumed = r->consumed.load(std::memory_order_acquire);
    const NetInputRecord *ring = local ? r->local : r->remote;
    const NetInputRecord &rec = ring[uint32_t(consumed) % uint32_t(NET_RINGSIZE)];
    // A slot with another step's number is not played; the caller gets fixed input instead. Voided
    // records, numbered -1, pass.
    if (rec.number != -1 && rec.number != consumed) return {0x80, 0x400, mouse};
    return {rec.held, uint16_t(rec.direction > 0x400 ? 0x400 : rec.direction), rec.mouse};
}

// ---- holds ----

namespace {

// Waits while keep() holds; 0 when the link went down, the exchange stopped
// or the time ran out (the link marked failed).
template <typename Keep> int32_t holdwait(NetHoldWorld *w, Keep keep) {
    uint32_t start = plat_milliseconds();
    while (keep()) {
        if (COMMS_LinkLostOn(w->link) || !w->ring->started) return 0;
        if (plat_milliseconds() - start >= w->limitms) {
            COMMS_SetLinkErrorOn(w->link);
            return 0;
        }
        w->wait(w->context);
    }
    return 1;
}

}  // namespace

int32_t INPUT_NetHoldBeginOn(NetHoldWorld *w) {
    NetInputRing *r = w->ring;
    r->holding = 0;
    r->noholdhere = 0;
    // Set after holding is cleared; the other way round could wipe out the answer and leave the
    // wait to run into its limit.
    r->holdstart = 1;
    return holdwait(w, [r] { return r->holding.load() != 1; });
}

int32_t INPUT_NetHoldReleaseOn(NetHoldWorld *w) {
    NetInputRing *r = w->ring;
    r->holdrelease = 1;
    return holdwait(w, [r] { return r->holding.load() == 1; });
}

namespace {
int32_t islocal(const NetInputRing *r, int32_t c) { return r->host ? c >= 0 && c < 3 : c >= 3; }
}  // namespace

// Both machines work this out from the same seating and reach opposite answers, so one of them
// holds. With the pitcher on controller 1 the joining side holds; with only a batter his own
// machine does, and with neither the joining side.
void INPUT_NetHoldForPitchOn(NetHoldWorld *w, int32_t pitcher, int32_t batter) {
    NetInputRing *r = w->ring;
    r->holdrequested = 1;
    bool hold;
    if (pitcher >= 0) hold = !islocal(r, pitcher);
    else if (batter >= 0) hold = islocal(r, batter);
    else hold = !r->host;
    if (hold)
        INPUT_NetHoldBeginOn(w);
    else
        r->noholdhere = 1;
}

void INPUT_NetHoldForBatterOn(NetHoldWorld *w, int32_t batter) {
    NetInputRing *r = w->ring;
    r->holdrequested = 1;
    if (batter >= 0 && islocal(r, batter))
        INPUT_NetHoldBeginOn(w);
    else
        r->noholdhere = 1;
}

// Ends whichever request was made last. The machine that did not hold has nothing to release, and
// a second call does nothing because the request is cleared.
void INPUT_NetSyncWaitOn(NetHoldWorld *w) {
    NetInputRing *r = w->ring;
    if (!r->holdrequested) return;
    if (!r->noholdhere) INPUT_NetHoldReleaseOn(w);
    r->holdrequested = 0;
}

// Each side sends its mark and then waits for the other's, dropping messages of other kinds that
// come first. Running out of time marks the link failed only for a long wait.
int32_t INPUT_NetBarrierOn(CommsLink *link, int32_t shortwait, NetWaiter wait, void *context, uint32_t limitms) {
    const uint8_t mark[2] = {'J', 0};
    if (COMMS_SendOn(link, mark, 2) != 2) return 0;
    uint32_t start = plat_milliseconds();
    for (;;) {
        if (COMMS_LinkLostOn(link)) return 0;
        uint8_t head[2];
        if (COMMS_PeekOn(link, head, 2) > 0) {
            COMMS_SkipOn(link);
            if (head[0] == 'J') return 1;
            continue;
        }
        if (plat_milliseconds() - start >= limitms) {
            if (!shortwait) COMMS_SetLinkErrorOn(link);
            return 0;
        }
        wait(context);
    }
}

// ---- the live game ----

namespace {

void livewait(void *) {
    runsystemtasks(0);
    plat_clocksleep(1);
}

NetHoldWorld *livehold() {
    static NetHoldWorld w;
    w = {&NetRing, CommsCurrent, livewait, nullptr, 10 * 1000};
    return &w;
}

// Outside a network game in held mode the hold calls below do nothing, so callers need not test
// for it.
bool heldgame() { return INPUT_NetRunning() && NetRing.heldmode; }

int32_t controllerof(uint32_t offset) {
    const FieldActor *a = GAME_Actor(offset);
    return a && a->controller >= 1 && a->controller <= 8 ? int32_t(a->controller) - 1 : -1;
}

}  // namespace

int32_t INPUT_NetSetUp() { return GameLoop.network ? 1 : 0; }
int32_t INPUT_NetRunning() { return GameArea.status.network ? 1 : 0; }

void INPUT_NetResetBlock() { INPUT_NetResetBlockOf(&NetRing); }
void INPUT_NetResetRings() { INPUT_NetResetRingsOf(&NetRing); }
void INPUT_SetNetSync(int32_t on) { NetRing.heldmode = on ? 1 : 0; }
int32_t INPUT_NetSync() { return NetRing.heldmode; }
void INPUT_NetSetSpeed(int32_t index) { INPUT_NetSetSpeedOf(&NetRing, index); }
void INPUT_NetStart() { NetRing.started = 1; }
void INPUT_NetStop() { NetRing.started = 0; }
uint32_t INPUT_NetPending() { return INPUT_NetTickTargetOf(&NetRing); }
void INPUT_NetSetTickTarget() {
    std::atomic_ref<uint32_t>(GameArea.timing.pending).store(INPUT_NetPending(), std::memory_order_release);
}

void INPUT_NetCountTick() {
    if (INPUT_NetRunning()) INPUT_NetCountTickOn(&NetRing);
}

int32_t INPUT_NetTickReady() {
    if (!INPUT_NetRunning()) return 1;
    return NetRing.available.load() > NetRing.consumed.load();
}

void INPUT_NetTimerTick() { INPUT_NetTimerTickOn(INPUT_NetLive(), INPUT_NetRunning()); }

int32_t INPUT_NetIsHost() { return NetRing.host; }
void INPUT_NetSetHost(int32_t flag) { NetRing.host = flag ? 1 : 0; }

void INPUT_NetResetPlayers() {
    for (int32_t &s : NetRing.playerslots) s = -1;
    for (int32_t &p : NetRing.present) p = 0;
}
void INPUT_NetClearPlayer() { NetRing.playerslots[0] = -1; }

// The first controller to take a side becomes this machine's player and stays so until it goes to
// side 2, which is neither team.
void INPUT_NetSetPlayer(int32_t i) {
    if (i < 0 || i > 7) return;
    if (sides()[i] == 2) {
        if (NetRing.playerslots[0] == i) NetRing.playerslots[0] = -1;
    } else if (NetRing.playerslots[0] == -1) {
        NetRing.playerslots[0] = i;
    }
}

int32_t INPUT_NetPlayerSlot(int32_t i) { return i >= 0 && i < 9 ? NetRing.playerslots[i] : -1; }
int32_t INPUT_NetPlayerIndex(int32_t c) { return INPUT_NetPlayerIndexOf(&NetRing, c); }

void INPUT_NetApplyPresence(const int32_t flags[8]) {
    for (int32_t i = 0; i < 8; ++i) {
        NetRing.present[i] = flags[i] ? 1 : 0;
        ControllerRecord &c = GameArea.controllers[i];
        c.index = uint16_t((c.index & ~0xF0u) | (i < 3 ? 0u : 1u) << 4);
    }
}

int32_t INPUT_NetDealJoin(const int32_t *host) {
    // The joining machine's own player must be one of its three controllers
    // and the host's -1 or one of the host's: anything else is a broken
    // start, never an index.
    int32_t own = NetRing.playerslots[0], h = host ? *host : -1;
    if (own < 0 || own > 2 || h < -1 || h > 2) {
        COMMS_SetLinkError();
        return 0;
    }
    // The settings are copied before the seats are cleared because the moves can overlap. With own
    // 1 and host 0, controller 1's settings go to seat 3 and seat 3's to seat 0. Slot 0 keeps the
    // 1, as build still samples the physical controller.
    uint8_t side[8], byte[8];
    uint16_t kind[8];
    for (int32_t i = 0; i < 8; ++i) {
        side[i] = sides()[i];
        kind[i] = GameArea.controllers[i].kind;
        byte[i] = GameArea.controllers[i].netbyte;
        sides()[i] = 2;
    }
    INPUT_ApplySchemes();
    sides()[3] = side[own];
    INPUT_SetDeviceKind(3, kind[own]);
    NetRing.playerslots[4] = 0;
    GameArea.controllers[3].netbyte = byte[own];
    if (h >= 0) {
        sides()[h] = side[3];
        INPUT_SetDeviceKind(h, kind[3]);
        NetRing.playerslots[1 + h] = 0;
        GameArea.controllers[h].netbyte = byte[3];
    }
    return 1;
}

void INPUT_NetRestoreSides() {
    for (int32_t i = 0; i < 8; ++i)
        if (NetRing.present[i]) sides()[i] = i < 3 ? 0 : 1;
    if (!NetRing.host) {
        // The joining player's side sits in seat 3 during the game and goes back to his physical
        // controller. It is read before seats 3 to 7 are cleared at the end.
        uint8_t own = sides()[3];
        for (int32_t i = 0; i < 3; ++i) sides()[i] = 2;
        int32_t slot = NetRing.playerslots[0];
        if (slot >= 0 && slot < 8) sides()[slot] = own;
    }
    INPUT_ApplySchemes();
    for (int32_t i = 1; i < 9; ++i) NetRing.playerslots[i] = -1;
    for (int32_t &p : NetRing.present) p = 0;
    for (int32_t i = 3; i < 8; ++i) sides()[i] = 2;
}

int32_t INPUT_ControllerPresent(int32_t i) {
    if (i < 0 || i > 7) return 0;
    return INPUT_NetRunning() ? NetRing.present[i] : INPUT_DeviceAvailable(i);
}

int32_t INPUT_IsHostController(int32_t i) { return INPUT_NetSetUp() ? i >= 0 && i < 3 : 1; }

int32_t INPUT_IsLocalController(int32_t i) {
    if (!INPUT_NetSetUp()) return 1;
    return NetRing.host ? INPUT_IsHostController(i) : !INPUT_IsHostController(i);
}

int32_t INPUT_IsNetDevice(int32_t d) { return INPUT_NetSetUp() && d == 3; }
void INPUT_NetMarkMouse() { NetRing.mousepending = 1; }

int32_t INPUT_NetBarrier(int32_t shortwait) {
    return INPUT_NetBarrierOn(CommsCurrent, shortwait, livewait, nullptr, shortwait ? 5000 : 60000);
}

void INPUT_NetHoldForPitch() {
    if (!heldgame()) return;
    INPUT_NetHoldForPitchOn(livehold(), controllerof(GameArea.roles.pitcher), controllerof(GameArea.roles.batter));
}
void INPUT_NetHoldForBatter() {
    if (heldgame()) INPUT_NetHoldForBatterOn(livehold(), controllerof(GameArea.roles.batter));
}
void INPUT_NetSyncWait() {
    if (heldgame()) INPUT_NetSyncWaitOn(livehold());
}
void INPUT_NetHoldEnd() { INPUT_NetSyncWait(); }
int32_t INPUT_NetHoldBegin() { return heldgame() ? INPUT_NetHoldBeginOn(livehold()) : 0; }
int32_t INPUT_NetHoldRelease() { return heldgame() ? INPUT_NetHoldReleaseOn(livehold()) : 0; }
