// fuzz-deps: net cmn
// Two reliable peers in step mode over the test wire, the input choosing
// each tick's action: a send from either side, the next tick's writes lost,
// duplicated, delayed or corrupted, either side refusing for a tick, or a
// close. Whatever happens, what each side has received is a prefix of what
// the other sent, in order and intact.
#include <cstring>
#include <string>
#include <vector>

#include "packetfuzz.h"

namespace {

struct Side {
    std::vector<std::string> sent, got;
    bool refuse = false;
} g_sides[2];

int32_t receive(NetConnection *c, const void *data, uint32_t length) {
    Side &me = g_sides[CONN_devicearea<LossyArea>(c)->side];
    if (me.refuse)
        return 0;
    me.got.emplace_back(static_cast<const char *>(data), length);
    return 1;
}

void checkprefix() {
    for (int s = 0; s < 2; ++s) {
        const Side &me = g_sides[s], &peer = g_sides[1 - s];
        PACKET_CHECK(me.got.size() <= peer.sent.size());
        for (size_t i = 0; i < me.got.size(); ++i)
            PACKET_CHECK(me.got[i] == peer.sent[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    PacketFuzzRun run;
    LossyFaults seeded;
    seeded.seed = data[0];
    LossyWire wire(data[1] & 1, seeded, seeded);
    uint32_t options = 2 + (data[1] >> 1) % 6;
    g_sides[0] = Side();
    g_sides[1] = Side();
    NetConnection ends[2];
    for (int s = 0; s < 2; ++s) {
        memset(&ends[s], 0, sizeof ends[s]);
        ends[s].receive = receive;
        if (fuzzopen(&ends[s], wire, s, &PacketReliableType, 64, options) != 1)
            abort();
    }
    uint32_t counter = 0;
    for (size_t at = 2; at < size; ++at) {
        uint8_t op = data[at];
        int32_t side = op >> 7;
        LossyFaults &f = wire.faults[side];
        LossyFaults saved = f;
        switch (op & 7) {
        case 0:
        case 1: {
            std::string m = std::to_string(counter++) + std::string(op >> 3 & 15, char('a' + side));
            if (CONN_send(&ends[side], m.data(), uint32_t(m.size())))
                g_sides[side].sent.push_back(m);
            break;
        }
        case 2: f.loss = 65536; break;
        case 3: f.duplicate = 65536; break;
        case 4: f.delay = op >> 3 & 15; break;
        case 5: f.corrupt = 2048; break;
        case 6: g_sides[side].refuse = true; break;
        case 7:
            if ((op >> 3 & 15) == 15) {
                CONN_close(&ends[side]);
                at = size;
            }
            break;
        }
        stepticks(1);
        f = saved;
        g_sides[side].refuse = false;
        checkprefix();
    }
    // Time to finish what can be finished; still only prefixes.
    for (int t = 0; t < 200; ++t)
        stepticks(1);
    checkprefix();
    CONN_close(&ends[0]);
    CONN_close(&ends[1]);
    return 0;
}
