// fuzz-deps: ingame comms ballgame
// The lockstep exchange and the join deal fed by any peer: the input is a
// run of operations, each an operation byte and its payload: an input
// record from the peer (a length byte and that many bytes), a general
// message (the same), a number of exchange steps with the logic ticks the
// counters then allow, a hold start or release, the "J" barrier, or the
// join deal with a host controller number. Nothing may index out of range,
// the received and consumed counts never go back (nor the sent count in the
// plain exchange), and the ticks run never pass three a complete record.
#include <cstring>

#include "ballgame/gamestate.h"
#include "comms/comms.h"
#include "fuzz.h"
#include "ingame/lockstep.h"

namespace {

NetSample sample(int32_t controller, void *) { return {uint16_t(0x10 << (controller & 3)), 0x100, -1}; }
void nowait(void *) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 1) return 0;
    CommsLink *peer, *own;
    CommsLoopback *pair = COMMS_NewLoopback(&peer, &own);
    static NetInputRing ring;
    INPUT_NetResetRingsOf(&ring);
    for (NetInputRecord &r : ring.local) r = {};
    for (NetInputRecord &r : ring.remote) r = {};
    for (int32_t &s : ring.playerslots) s = -1;
    ring.host = data[0] & 1;
    ring.heldmode = data[0] >> 1 & 1;
    ring.playerslots[0] = data[0] >> 2 & 3;
    if (!ring.host) ring.playerslots[1 + 3] = 0;
    ring.started = 1;
    NetExchangeWorld world = {&ring, own, sample, nullptr};
    uint32_t ticks = 0;
    int32_t received = 0, consumed = 0, sent = 0;
    size_t at = 1;
    while (at < size) {
        uint8_t op = data[at++];
        size_t length = at < size ? data[at] : 0;
        const uint8_t *payload = data + (at < size ? at + 1 : at);
        if (length > size - at - (at < size)) length = size - at - (at < size);
        switch (op & 7) {
        case 0:   // an input record, of any length
            if (length) COMMS_SendInputOn(peer, payload, uint32_t(length));
            at += 1 + length;
            break;
        case 1:   // a general message
            if (length) COMMS_SendOn(peer, payload, uint32_t(length));
            at += 1 + length;
            break;
        case 2:
        case 3:   // exchange steps and the ticks they allow
            for (int32_t k = 0; k <= op >> 3; ++k) {
                INPUT_NetTimerTickOn(&world, 1);
                while (ticks < INPUT_NetTickTargetOf(&ring)) {
                    for (int32_t c = 0; c < 8; ++c) {
                        NetSample s = INPUT_NetReadOf(&ring, c, -1);
                        if (s.direction > 0x400) __builtin_trap();
                    }
                    INPUT_NetCountTickOn(&ring);
                    ++ticks;
                }
                if (ticks > 3u * uint32_t(ring.available.load()) + 3u) __builtin_trap();
                if (ring.received < received || ring.consumed < consumed) __builtin_trap();
                if (!ring.heldmode && ring.sent < sent) __builtin_trap();
                received = ring.received, consumed = ring.consumed, sent = ring.sent;
            }
            break;
        case 4:
            ring.holdstart = 1;
            break;
        case 5:
            ring.holdrelease = 1;
            break;
        case 6:
            INPUT_NetBarrierOn(own, op >> 3 & 1, nowait, nullptr, 0);
            break;
        case 7: {   // the join deal with a host number from the peer
            int32_t host = int32_t(int8_t(op)) >> 3;
            int32_t slot = NetRing.playerslots[0];
            NetRing.playerslots[0] = op >> 6 & 3;
            if (INPUT_NetDealJoin(&host)) {
                for (int32_t s : NetRing.playerslots)
                    if (s < -1 || s > 8) __builtin_trap();
                for (uint8_t side : GameArea.status.controllersides)
                    if (side > 2) __builtin_trap();
            }
            NetRing.playerslots[0] = slot;
            break;
        }
        }
    }
    COMMS_FreeLoopback(pair);
    return 0;
}
