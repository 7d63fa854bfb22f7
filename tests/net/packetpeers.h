// Peers for the packet connection tests: a connection on one end of a
// LossyWire with callbacks that record what arrives, and openers that work
// in step mode without a second thread (the peer's first frame injected)
// or with one (both ends open for real).
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cmn/memory.h"
#include "cmn/waits.h"
#include "net/connect.h"
#include "net/packet.h"
#include "support/lossywire.h"
#include "support/wait.h"
#include "win/threads.h"
#include "win/timer.h"

using Bytes = std::vector<uint8_t>;

struct Peer {
    NetConnection c;
    std::vector<std::string> got;
    int32_t closedcalls = 0;
    int32_t refuse = 0;       // refusals still to give
    int32_t offers = 0;
    std::vector<int32_t> timeouts;   // answers of the time-out callback, in turn
    int32_t timeoutcalls = 0;
    Peer() { memset(&c, 0, sizeof c); }
};

inline std::vector<Peer *> &peerlist() {
    static std::vector<Peer *> list;
    return list;
}
inline Peer *peerof(NetConnection *c) {
    for (Peer *p : peerlist())
        if (&p->c == c)
            return p;
    return nullptr;
}

inline int32_t peerreceive(NetConnection *c, const void *data, uint32_t length) {
    Peer *p = peerof(c);
    ++p->offers;
    if (p->refuse > 0) {
        --p->refuse;
        return 0;
    }
    p->got.emplace_back(static_cast<const char *>(data), length);
    return 1;
}
inline void peerclosed(NetConnection *c, NetConnection *) { ++peerof(c)->closedcalls; }
inline int32_t peertimeout(NetConnection *c) {
    Peer *p = peerof(c);
    int32_t n = p->timeoutcalls++;
    return n < int32_t(p->timeouts.size()) ? p->timeouts[size_t(n)] : 0;
}

// Attaches the peer to a wire side with the recording callbacks.
inline void peerattach(Peer &p, LossyWire &wire, int32_t side) {
    peerlist().push_back(&p);
    wire.attach(&p.c, side);
    p.c.receive = peerreceive;
    p.c.closed = peerclosed;
    p.c.timeout = peertimeout;
}

inline Bytes reliableframe(uint8_t code, uint8_t ack, const std::string &payload = "") {
    Bytes f(PACKET_HEADER + payload.size());
    packetbuildframe(f.data(), code, ack, payload.data(), int32_t(payload.size()));
    return f;
}
inline Bytes unreliableframe(const std::string &payload) {
    Bytes f(UNRELY_HEADER + payload.size());
    unreliablebuildframe(f.data(), uint8_t(payload.size()), payload.data(), int32_t(payload.size()));
    return f;
}
inline Bytes unreliablecontrol(uint8_t lengthbyte) {
    Bytes f(UNRELY_HEADER);
    unreliablebuildframe(f.data(), lengthbyte, nullptr, 0);
    return f;
}

inline void inject(LossyWire &wire, int32_t to, const Bytes &bytes) { wire.inject(to, bytes.data(), bytes.size()); }

// Opens one end on the stepping thread: the peer's first frame is there
// already, so the open answers at its first tick.
inline int32_t openheard(Peer &p, LossyWire &wire, int32_t side, const ConnType *type, int32_t size,
                         uint32_t options) {
    peerattach(p, wire, side);
    inject(wire, side, type == &PacketReliableType ? reliableframe(PACKET_KEEPALIVE, 0) : unreliablecontrol(0));
    return CONN_open(&p.c, type, wire.device(), size, options);
}

// Opens both ends for real: b on a thread of its own that takes part in
// the steps, a on the stepping thread; answers both results.
inline std::pair<int32_t, int32_t> openboth(Peer &a, Peer &b, LossyWire &wire, const ConnType *type, int32_t size,
                                            uint32_t options) {
    peerattach(a, wire, 0);
    peerattach(b, wire, 1);
    std::atomic<int32_t> joined{0}, done{0};
    int32_t rb = 0;
    std::thread far([&] {
        stepjoin();
        joined = 1;
        rb = CONN_open(&b.c, type, wire.device(), size, options);
        done = 1;
        stepleave();
    });
    EXPECT_TRUE(waitfor([&] { return joined.load() && stepparked(); }));
    int32_t ra = CONN_open(&a.c, type, wire.device(), size, options);
    for (int i = 0; i < 1000 && !done.load(); ++i)
        stepticks(1);
    far.join();
    return {ra, rb};
}

// Step mode, memory and a clean slate for each test; the wire and the two
// peers outlive the closes at its end.
struct PacketTest : testing::Test {
    Peer a, b;
    std::unique_ptr<LossyWire> wire;
    LossyWire &makewire(bool datagram = false, LossyFaults fa = {}, LossyFaults fb = {}) {
        wire = std::make_unique<LossyWire>(datagram, fa, fb);
        return *wire;
    }
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();   // this thread is the main one, whichever opens first
        peerlist().clear();
        TimerTicks.store(0);
        settimersteps(1);
        packetlayer_timeout.store(PACKET_DEFAULTTIMEOUT);
    }
    void TearDown() override {
        CONN_restore();
        settimersteps(0);
        peerlist().clear();
        packetlayer_timeout.store(PACKET_DEFAULTTIMEOUT);
    }
};

inline PacketRecord *reliable(Peer &p) { return static_cast<PacketRecord *>(p.c.state); }
