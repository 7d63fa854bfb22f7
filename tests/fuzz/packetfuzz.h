// Shared by the packet connections' targets: step mode, memory and quiet
// reports for each input, a connection opened on one end of a test wire,
// and a trap for a broken invariant.
#pragma once
#include <cstdlib>

#include "../support/lossywire.h"
#include "cmn/memory.h"
#include "cmn/waits.h"
#include "fuzz.h"
#include "net/connect.h"
#include "net/packet.h"
#include "win/threads.h"
#include "win/timer.h"

#define PACKET_CHECK(condition) \
    do {                        \
        if (!(condition))       \
            abort();            \
    } while (0)

struct PacketFuzzRun {
    PacketFuzzRun() {
        fuzzquiet();
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        TimerTicks.store(0);
        settimersteps(1);
        packetlayer_timeout.store(PACKET_DEFAULTTIMEOUT);
    }
    ~PacketFuzzRun() {
        CONN_restore();
        settimersteps(0);
    }
};

// Opens c on its side of the wire at once: the peer's first frame is
// already there.
inline int32_t fuzzopen(NetConnection *c, LossyWire &wire, int32_t side, const ConnType *type, int32_t size,
                        uint32_t options) {
    wire.attach(c, side);
    uint8_t hello[PACKET_HEADER];
    int32_t n = type == &PacketReliableType ? packetbuildframe(hello, PACKET_KEEPALIVE, 0, nullptr, 0)
                                            : unreliablebuildframe(hello, 0, nullptr, 0);
    wire.inject(side, hello, size_t(n));
    return CONN_open(c, type, wire.device(), size, options);
}
