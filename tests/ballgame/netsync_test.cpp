// The network start: over an in-process loopback pair the guest takes the
// host's generator, player slot and controller flags; a peer's bad values,
// a lost link or silence fail the link without harm.
#include <gtest/gtest.h>

#include <thread>

#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "cmn/bytes.h"
#include "comms/comms.h"

namespace {

struct Machine {
    std::array<uint32_t, 6> random;
    int32_t slot;
    uint8_t sides[8];
    uint32_t flags[8] = {};
    NetSyncWorld world;
    Machine(CommsLink *link, int32_t host, std::array<uint32_t, 6> r, int32_t s) : random(r), slot(s) {
        for (int32_t c = 0; c < 8; ++c) sides[c] = c == 0 ? 0 : c == 3 ? 1 : 2;
        world = {link, &random, host, &slot, sides, flags, 5000};
    }
};

}  // namespace

TEST(NetStartSync, GuestTakesTheHostsGenerator) {
    CommsLink *a, *b;
    CommsLoopback *pair = COMMS_NewLoopback(&a, &b);
    Machine host(a, 1, {1, 2, 3, 4, 5, 6}, 2), guest(b, 0, {9, 9, 9, 9, 9, 9}, -1);
    // A stray message before the guest's 'I' is skipped.
    COMMS_SendOn(b, "Jx", 2);
    int32_t hostok = 0;
    std::thread t([&] { hostok = GAME_NetStartSyncWith(&host.world); });
    int32_t guestok = GAME_NetStartSyncWith(&guest.world);
    t.join();
    EXPECT_EQ(hostok, 1);
    EXPECT_EQ(guestok, 1);
    EXPECT_EQ(RAND_NextOf(guest.random), RAND_NextOf(host.random));
    EXPECT_EQ(guest.random, host.random);
    EXPECT_EQ(guest.slot, 2);
    const uint32_t want[8] = {1, 0, 0, 1, 0, 0, 0, 0};
    for (int32_t c = 0; c < 8; ++c) {
        EXPECT_EQ(host.flags[c], want[c]);
        EXPECT_EQ(guest.flags[c], want[c]);
    }
    EXPECT_EQ(COMMS_LinkLostOn(a), 0);
    COMMS_FreeLoopback(pair);
}

TEST(NetStartSync, BadPeerValuesFailTheLink) {
    struct Case { const char *what; int32_t length; uint32_t slot; uint32_t flag; } cases[] = {
        {"slot out of range", 72, 99, 1},
        {"slot of the joining machine's", 72, 3, 1},
        {"negative slot other than none", 72, 0xFFFFFFFE, 0},
        {"flag not 0 or 1", 72, 1, 7},
        {"short message", 40, 1, 1},
    };
    for (const Case &c : cases) {
        CommsLink *a, *b;
        CommsLoopback *pair = COMMS_NewLoopback(&a, &b);
        uint8_t m[72] = {'I'};
        for (int32_t i = 0; i < 6; ++i) put_le32(m + 4 + 4 * i, 0x1111u * uint32_t(i + 1));
        put_le32(m + 36, c.slot);
        for (int32_t f = 0; f < 8; ++f) put_le32(m + 40 + 4 * f, f == 2 ? c.flag : 0);
        COMMS_SendOn(a, m, uint32_t(c.length));
        Machine guest(b, 0, {9, 9, 9, 9, 9, 9}, -1);
        EXPECT_EQ(GAME_NetStartSyncWith(&guest.world), 0) << c.what;
        EXPECT_EQ(COMMS_LinkLostOn(b), 1) << c.what;
        EXPECT_EQ(guest.random[0], 9u) << c.what;   // nothing taken from a bad peer
        EXPECT_EQ(guest.slot, -1) << c.what;
        COMMS_FreeLoopback(pair);
    }
    // A host without a player of its own (-1) is a sound peer.
    {
        CommsLink *a, *b;
        CommsLoopback *pair = COMMS_NewLoopback(&a, &b);
        uint8_t m[72] = {'I'};
        put_le32(m + 36, 0xFFFFFFFF);
        COMMS_SendOn(a, m, 72);
        Machine guest(b, 0, {9, 9, 9, 9, 9, 9}, 0);
        EXPECT_EQ(GAME_NetStartSyncWith(&guest.world), 1);
        EXPECT_EQ(guest.slot, -1);
        EXPECT_EQ(COMMS_LinkLostOn(b), 0);
        COMMS_FreeLoopback(pair);
    }
    // Silence: the wait ends and the link is marked failed.
    CommsLink *a, *b;
    CommsLoopback *pair = COMMS_NewLoopback(&a, &b);
    Machine lonely(a, 1, {1, 2, 3, 4, 5, 6}, 0);
    lonely.world.waitms = 30;
    EXPECT_EQ(GAME_NetStartSyncWith(&lonely.world), 0);
    EXPECT_EQ(COMMS_LinkLostOn(a), 1);
    EXPECT_EQ(COMMS_SendOn(b, "I", 1), 0u);   // both ends see the failed link
    COMMS_FreeLoopback(pair);
    // No link at all.
    Machine none(nullptr, 0, {1, 2, 3, 4, 5, 6}, 0);
    EXPECT_EQ(GAME_NetStartSyncWith(&none.world), 0);
}
