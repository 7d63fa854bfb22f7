// The gathering between two processes over IPX on UDP loopback, on real
// time: this test on station 127.0.0.2 and velmora-gatherpeer on 127.0.0.3,
// sharing the test's SAP port. One hosts, the other finds the game, joins
// it and links with a reliable packet connection; pulses keep the join
// alive across the processes, and a side killed without a word is let go
// after its silence.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "net/connect.h"
#include "net/farpeer.h"
#include "net/gather.h"
#include "net/ipxdev.h"
#include "net/ipxsupport.h"
#include "net/netservice.h"
#include "net/packet.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

using Clock = std::chrono::steady_clock;
double secondssince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const NetGameId Game = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

struct Found {
    NetGameRecord game;
    int32_t players;
    NetAddress host;
};
std::vector<Found> Games;
int32_t onegame(NetService *, const NetGameRecord *game, int32_t players, const NetAddress *host) {
    Games.push_back({*game, players, *host});
    return 0;
}

std::vector<std::pair<std::string, int32_t>> Players;
int32_t oneplayer(NetService *, const NetPlayerInfo *p, int32_t number, int32_t) {
    Players.emplace_back(p->name, number);
    return 1;
}

// Called on the receive pump.
std::mutex NewPlayersLock;
std::vector<std::string> NewPlayers;
int32_t newplayer(NetService *, const NetPlayerInfo *p, int32_t, int32_t) {
    std::lock_guard<std::mutex> hold(NewPlayersLock);
    NewPlayers.emplace_back(p->name);
    return 1;
}
std::vector<std::string> newplayers() {
    std::lock_guard<std::mutex> hold(NewPlayersLock);
    return NewPlayers;
}

std::atomic<uint32_t> Next{0}, Disorder{0};
int32_t inorder(NetConnection *, const void *data, uint32_t length) {
    uint32_t n = 0;
    if (length == 4)
        memcpy(&n, data, 4);
    if (length != 4 || n != Next.load())
        Disorder.fetch_add(1);
    Next.store(n + 1);
    return 1;
}

struct GatherProcesses : IpxTest {
    NetService me{};
    void SetUp() override {
        IpxTest::SetUp();
        NET_resetregistry();
        ipx_forgetregistration();
        ASSERT_NE(IPX_RegisterDriver(nullptr), nullptr);
        inittimer(100);
        ipxstation(2);
        ASSERT_EQ(NET_initservice(&me, nullptr, &Game, &IpxTransport.id, 0, "tester", "VLMRPC"), GATHER_LARGESTBODY);
        Games.clear();
        Players.clear();
        NewPlayers.clear();
    }
    void TearDown() override {
        NET_killservice(&me);
        stoptimer();
        NET_resetregistry();
        ipx_forgetregistration();
        IpxTest::TearDown();
    }
    static FarPeer peer(const char *role, uint32_t count) {
        return FarPeer("velmora-gatherpeer", {role, std::to_string(IpxSapPort.load()), std::to_string(count)},
                       {{"VELMORA_IPX_STATION", "127.0.0.3"}});
    }
};

TEST_F(GatherProcesses, PeerHostsTheTestFindsJoinsAndLinks) {
    FarPeer far = peer("host", 2000);
    ASSERT_EQ(far.line(20), "hosting refused 0");
    ASSERT_NE(NET_getgames(&me, onegame, 300, 0), 0);
    ASSERT_EQ(Games.size(), 1u);
    EXPECT_STREQ(Games[0].game.name, "Far Harbour");
    EXPECT_EQ(Games[0].game.maxplayers, 4u);
    EXPECT_EQ(Games[0].players, 1);
    const uint8_t station[4] = {127, 0, 0, 3};
    EXPECT_EQ(memcmp(Games[0].host.bytes + 4, station, 4), 0);

    EXPECT_EQ(NET_setgame(&me, &Games[0].host, "wrong"), -1);
    ASSERT_EQ(NET_setgame(&me, &Games[0].host, "pw"), 1);
    EXPECT_EQ(far.line(), "joined tester refused 0");
    ASSERT_EQ(NET_getplayers(&me, nullptr, oneplayer), 1);
    EXPECT_EQ(Players, (std::vector<std::pair<std::string, int32_t>>{{"peer", 0}, {"tester", 1}}));

    // The link: 2,000 messages each way, in order, the peer checking its own.
    static NetConnection c;
    memset(&c, 0, sizeof c);
    CONN_devicearea<IpxArea>(&c)->peer = me.server;
    c.receive = inorder;
    Next = Disorder = 0;
    ASSERT_EQ(NET_openconnection(&c, 128, 5, &me), 1);
    EXPECT_EQ(me.connections.load(), 1u);
    constexpr uint32_t Count = 2000;
    uint32_t sent = 0;
    auto start = Clock::now();
    while ((sent < Count || Next.load() < Count) && secondssince(start) < 30) {
        while (sent < Count && CONN_send(&c, &sent, 4))
            ++sent;
        threadsleep(1);
    }
    EXPECT_EQ(sent, Count);
    EXPECT_EQ(Next.load(), Count);
    EXPECT_EQ(Disorder.load(), 0u);
    EXPECT_EQ(far.line(30), "link sent 2000 received 2000 disorder 0 refused 0");
    // Our last messages acknowledged before the close frame goes.
    start = Clock::now();
    while (qlength(&static_cast<PacketRecord *>(c.state)->sentq) != 0 && secondssince(start) < 5)
        threadsleep(10);
    CONN_close(&c);
    EXPECT_EQ(far.line(15), "unlinked refused 0");
    EXPECT_EQ(me.connections.load(), 0u);

    // Kept in by the host's pulses past a whole silence, then the host is
    // killed: the join lapses after its silence.
    threadsleep(5000);
    EXPECT_NE(me.silence, 0);
    far.killnow();
    start = Clock::now();
    while (me.silence != 0 && secondssince(start) < 10)
        threadsleep(20);
    EXPECT_EQ(me.silence, 0);
    EXPECT_GT(secondssince(start), 3.3);
    EXPECT_EQ(NET_endgame(&me), 1) << "a lapsed join has nothing to end";
}

TEST_F(GatherProcesses, TheTestHostsAndDropsAKilledPeer) {
    NetGameRecord game{};
    strcpy(game.name, "Harbour Nine");
    memcpy(game.tag, "VLM1", 4);
    game.maxplayers = 3;
    ASSERT_EQ(NET_newgame(&me, &game, "pw", newplayer), 1);
    FarPeer far = peer("join", 0);
    EXPECT_EQ(far.line(20), "found Harbour Nine players 1 refused 0");
    EXPECT_EQ(far.line(10), "joined 1 refused 0");
    EXPECT_EQ(newplayers(), std::vector<std::string>{"peer"});
    EXPECT_EQ(gather_hosted(&me)->mask, 1u);
    // The peer answers the pulses: still in after longer than a silence,
    // and its own join has not lapsed.
    threadsleep(5000);
    EXPECT_EQ(gather_hosted(&me)->mask, 1u);
    EXPECT_EQ(far.line(0.05), "");
    far.killnow();
    auto start = Clock::now();
    while (gather_hosted(&me)->mask != 0 && secondssince(start) < 10)
        threadsleep(20);
    EXPECT_EQ(gather_hosted(&me)->mask, 0u);
    EXPECT_GT(secondssince(start), 3.3);
}

}  // namespace
