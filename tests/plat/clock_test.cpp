/*
 * Drives one-shot timers on two clocks: a manual one that moves only when a test advances it,
 * stalls it or sleeps on it, and the system one. Timer callbacks append to the shared firings
 * list, which the tests then check for id, time and argument. The list outlives a test, so each
 * test starts from an empty one.
 */
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "plat/clock.h"
#include "plat/threads.h"

namespace {

struct Firing {
    uint32_t id, at;
    void *arg;
};
std::vector<Firing> firings;
std::atomic<int> fired{0};

// The count goes up only after the push, so a thread that sees fired change also finds the
// finished entry.
void record(uint32_t id, void *arg) {
    firings.push_back({id, plat_milliseconds(), arg});
    fired++;
}

// Re-arms itself with its own delay, as the library's timer does.
uint32_t rearmdelay = 7;
// Counts firings, not re-arms: 4 gives the first firing and three more.
int rearmleft = 0;
void rearm(uint32_t id, void *arg) {
    record(id, arg);
    if (--rearmleft > 0)
        plat_timesetoneshot(rearmdelay, 1, rearm, arg);
}

// Puts the manual clock in place at time 100 and hands the earlier backend back afterwards, so
// SystemClock is not left on manual time.
struct ManualClock : ::testing::Test {
    const PlatClockBackend *previous;
    void SetUp() override {
        previous = plat_setclockbackend(plat_manualclock());
        plat_manualclockreset(100);
        firings.clear();
    }
    void TearDown() override { plat_setclockbackend(previous); }
};

}  // namespace

TEST_F(ManualClock, FiresInDueOrderAtDueTimes) {
    int a, b;
    uint32_t late = plat_timesetoneshot(10, 1, record, &a);
    uint32_t early = plat_timesetoneshot(5, 1, record, &b);
    uint32_t killed = plat_timesetoneshot(7, 1, record, nullptr);
    EXPECT_EQ(plat_timesetoneshot(0, 1, record, nullptr), 0u);   // never for less than 1 ms
    EXPECT_TRUE(plat_timekilloneshot(killed));
    EXPECT_FALSE(plat_timekilloneshot(killed));
    EXPECT_EQ(plat_manualclockarmed(), 2u);
    plat_manualclockadvance(4);
    EXPECT_TRUE(firings.empty());
    // Goes from 104 to 124 in one call, yet the callbacks must read 105 and 110, their own due
    // times.
    plat_manualclockadvance(20);
    ASSERT_EQ(firings.size(), 2u);
    EXPECT_EQ(firings[0].id, early);
    EXPECT_EQ(firings[0].at, 105u);
    EXPECT_EQ(firings[0].arg, &b);
    EXPECT_EQ(firings[1].id, late);
    EXPECT_EQ(firings[1].at, 110u);
    EXPECT_EQ(plat_milliseconds(), 124u);
    EXPECT_EQ(plat_manualclockarmed(), 0u);
}

TEST_F(ManualClock, ChainsAndStalls) {
    rearmleft = 4;
    plat_timesetoneshot(rearmdelay, 1, rearm, nullptr);
    // Armed at 100, the chain fires at 107, 114, 121 and 128, then the clock rests at 200.
    plat_manualclockadvance(100);   // the chain's own one-shots fire on the way
    ASSERT_EQ(firings.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(firings[i].at, 107u + 7u * i);
    // A stall fires what fell due late, at the new time.
    firings.clear();
    plat_timesetoneshot(5, 1, record, nullptr);
    // Due at 205, but the clock jumps from 200 straight to 250, so the callback reads 250.
    plat_manualclockstall(50);
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_EQ(firings[0].at, 250u);
    // Its sleep moves the clock as a wait loop expects.
    plat_clocksleep(3);
    EXPECT_EQ(plat_milliseconds(), 253u);
}

TEST_F(ManualClock, WrapsAround) {
    // 16 ms short of the 32-bit wrap, so a 20 ms delay falls due at 4.
    plat_manualclockreset(0xFFFFFFF0u);
    plat_timesetoneshot(20, 1, record, nullptr);
    plat_manualclockadvance(19);
    EXPECT_TRUE(firings.empty());
    plat_manualclockadvance(1);
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_EQ(firings[0].at, 4u);
}

TEST(SystemClock, OneShotsFireOnceAndKillsHold) {
    // Loose bounds: the machine may be loaded.
    fired = 0;
    firings.clear();
    uint32_t start = plat_milliseconds();
    uint32_t keep = plat_timesetoneshot(15, 1, record, nullptr);
    uint32_t kill = plat_timesetoneshot(5, 1, record, nullptr);
    ASSERT_NE(keep, 0u);
    ASSERT_NE(kill, 0u);
    EXPECT_TRUE(plat_timekilloneshot(kill));
    // Unsigned subtraction keeps the elapsed time right even if the counter wraps during the wait.
    while (fired.load() == 0 && plat_milliseconds() - start < 5000)
        plat_sleep(1);
    // Leaves time for a killed or repeated one-shot to show up in the count.
    plat_sleep(30);
    ASSERT_EQ(fired.load(), 1);
    EXPECT_EQ(firings[0].id, keep);
    EXPECT_GE(firings[0].at - start, 14u);
    EXPECT_FALSE(plat_timekilloneshot(keep));   // already fired
    uint32_t periodmin = 0, periodmax = 0;
    EXPECT_TRUE(plat_timergetcaps(&periodmin, &periodmax));
    EXPECT_EQ(periodmin, 1u);
    EXPECT_TRUE(plat_timebeginperiod(1));
    EXPECT_TRUE(plat_timeendperiod(1));
    uint32_t before = plat_milliseconds();
    plat_clocksleep(10);
    EXPECT_GE(plat_milliseconds() - before, 9u);
}
