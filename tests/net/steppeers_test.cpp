// Two peers in one process on the stepped clock: one opens on the test
// thread, the other on a thread of its own, each waiting for the other's
// hello; then the process steps trade a byte every few ticks. Every run
// sees the same events at the same ticks in the same order.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "net/connect.h"
#include "support/wait.h"
#include "win/timer.h"

namespace {

// A loopback device: side 0 writes what side 1 reads and the other way.
std::mutex WireLock;
std::deque<uint8_t> Wire[2];
std::vector<std::string> Events;

struct PeerArea {
    int32_t side;
};

void note(int32_t side, const char *what, const uint8_t *bytes, int32_t length) {
    std::string line = std::to_string(TimerTicks.load()) + " " + std::to_string(side) + " " + what;
    for (int32_t i = 0; i < length; ++i)
        line += " " + std::to_string(bytes[i]);
    Events.push_back(line);
}

int32_t side(NetConnection *c) { return CONN_devicearea<PeerArea>(c)->side; }

int32_t wirewrite(NetConnection *c, const void *data, int32_t length) {
    std::lock_guard<std::mutex> hold(WireLock);
    auto *bytes = static_cast<const uint8_t *>(data);
    Wire[side(c)].insert(Wire[side(c)].end(), bytes, bytes + length);
    note(side(c), "wrote", bytes, length);
    return length;
}

int32_t wireread(NetConnection *c, void *buffer, int32_t length) {
    std::lock_guard<std::mutex> hold(WireLock);
    std::deque<uint8_t> &in = Wire[1 - side(c)];
    int32_t n = 0;
    auto *out = static_cast<uint8_t *>(buffer);
    while (n < length && !in.empty()) {
        out[n++] = in.front();
        in.pop_front();
    }
    note(side(c), "read", out, n);
    return n;
}

int32_t wirecount(NetConnection *c) {
    std::lock_guard<std::mutex> hold(WireLock);
    return int32_t(Wire[1 - side(c)].size());
}

const PacketDevice Loopback = {nullptr, nullptr, nullptr, nullptr, wirecount, wireread, wirewrite, 0, 0, 0};

uint8_t States[2][8];

// Opens by sending a hello and waiting, tick by tick, for the peer's.
int32_t peeropen(NetConnection *c, const PacketDevice *device, int32_t, uint32_t) {
    const uint8_t hello[2] = {'H', uint8_t('0' + side(c))};
    device->write(c, hello, 2);
    for (int i = 0; i < 50; ++i) {
        if (device->readcount(c) >= 2) {
            uint8_t got[2];
            device->read(c, got, 2);
            c->state = States[side(c)];
            c->inactivity = 100;
            CONN_listactive(c);
            return 1;
        }
        waitticks(1);
    }
    return 0;
}

// Every third tick, offset by the side, one byte each way.
void peerprocess(NetConnection *c) {
    uint32_t tick = TimerTicks.load();
    if (tick % 3 == uint32_t(side(c))) {
        uint8_t byte = uint8_t(tick);
        Loopback.write(c, &byte, 1);
    }
    uint8_t in[8];
    if (Loopback.readcount(c))
        Loopback.read(c, in, sizeof in);
}

int32_t peerclose(NetConnection *c) {
    CONN_unlist(c);
    c->state = nullptr;
    c->inactivity = 0;
    return 1;
}

const ConnType PeerType = {9, peeropen, nullptr, nullptr, peerprocess, peerclose};

std::vector<std::string> run() {
    Events.clear();
    Wire[0].clear();
    Wire[1].clear();
    TimerTicks.store(0);
    settimersteps(1);
    NetConnection a, b;
    memset(&a, 0, sizeof a);
    memset(&b, 0, sizeof b);
    CONN_devicearea<PeerArea>(&b)->side = 1;
    std::thread far([&] {
        stepjoin();
        EXPECT_EQ(CONN_open(&b, &PeerType, &Loopback, 64, 0), 1);
        stepleave();
    });
    // The far peer has written its hello and waits for a tick.
    EXPECT_TRUE(waitfor([] { return Events.size() == 1 && stepparked(); })) << Events.size() << " " << stepparked();
    EXPECT_EQ(CONN_open(&a, &PeerType, &Loopback, 64, 0), 1);
    stepticks(20);
    far.join();
    CONN_close(&a);
    CONN_close(&b);
    settimersteps(0);
    return Events;
}

TEST(StepPeers, SameEventsOnEveryRun) {
    if (!memisinitialised())
        initdefaultmem();
    std::vector<std::string> first = run();
    ASSERT_GE(first.size(), 10u);
    EXPECT_EQ(first[0], "0 1 wrote 72 49");
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(run(), first) << "run " << i + 2;
}

}  // namespace
