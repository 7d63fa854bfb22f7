// The skippable wait after a spoken tip, over a pretend speech stream: the
// timer side holds game time for 99 ticks whatever the player does, then the
// logic ticks wait for the speech, which the skip button cuts short.
#include <gtest/gtest.h>

#include "ballgame/gamestate.h"
#include "ballgame/services.h"
#include "ingame/gamehold.h"
#include "ingame/pad.h"

namespace {

int32_t Playing = 0, Stops = 0;

class SkipWait : public ::testing::Test {
protected:
    void SetUp() override {
        Playing = 0, Stops = 0;
        StatlineSpeech = {[] { return Playing ? 0 : 1; }, [] { ++Stops, Playing = 0; }};
        GAME_SetServices(nullptr);
        STATLINE_MergeHoldServices();
        STATLINE_CancelSkipWait();
        while (Services.statlinepausestep(1)) {}   // whatever an earlier test left
        press(false);
    }
    void TearDown() override {
        StatlineSpeech = StatlineSpeechDefaults;
        STATLINE_CancelSkipWait();
        press(false);
        GAME_SetServices(nullptr);
    }
    static void press(bool on) {
        GameArea.status.controllersides[3] = 1;
        GameArea.controllers[3].pressed = on ? PAD_A1 : 0;
    }
};

TEST_F(SkipWait, HoldsNinetyNineTimerTicksThenWaitsForTheSpeech) {
    // Before any wait nothing is held.
    EXPECT_EQ(Services.statlinepausestep(1), 0);
    EXPECT_EQ(Services.statlinepausestep(0), 0);

    Playing = 1;
    STATLINE_StartSkipWait();
    press(true);   // at once: it must not shorten the timer side
    // Logic ticks still run until the first timer tick of the wait.
    EXPECT_EQ(STATLINE_SkipWaitActive(), 0);
    int32_t held = 0, firststop = -1;
    for (int32_t t = 0; t < 150; ++t) {
        bool timer = Services.statlinepausestep(1) != 0;
        bool logic = Services.statlinepausestep(0) != 0;
        if (timer) {
            ++held;
            EXPECT_TRUE(logic) << "a held timer tick also skips the logic tick, at " << t;
        }
        if (Stops && firststop < 0) firststop = t;
    }
    EXPECT_EQ(held, 99);
    EXPECT_EQ(firststop, 99) << "the button cuts only the speech after the timer side";

    // The speech goes on after the timer side: the logic ticks wait, and the
    // button then stops the stream, after which they run.
    press(false);
    STATLINE_StartSkipWait();
    for (int32_t t = 0; t < 99; ++t) ASSERT_NE(STATLINE_SkipWaitTimerTick(1), 0);
    Playing = 1;
    for (int32_t t = 0; t < 5; ++t) EXPECT_EQ(STATLINE_SkipWaitActive(), 1) << t;
    EXPECT_EQ(STATLINE_SkipWaitTimerTick(1), 0) << "game time runs while the speech is waited for";
    press(true);
    EXPECT_EQ(STATLINE_SkipWaitActive(), 0);
    EXPECT_EQ(Stops, 2);
    press(false);
    // Over: the next speech is not waited for.
    Playing = 1;
    EXPECT_EQ(STATLINE_SkipWaitActive(), 0);

    // Speech that ends by itself lets the game go without the button; a
    // cancelled wait stops waiting for it at once.
    STATLINE_StartSkipWait();
    while (STATLINE_SkipWaitTimerTick(1)) {}
    EXPECT_EQ(STATLINE_SkipWaitActive(), 1);
    Playing = 0;
    EXPECT_EQ(STATLINE_SkipWaitActive(), 0);
    Playing = 1;
    STATLINE_StartSkipWait();
    while (STATLINE_SkipWaitTimerTick(1)) {}
    STATLINE_CancelSkipWait();
    EXPECT_EQ(STATLINE_SkipWaitActive(), 0);
    EXPECT_EQ(Stops, 2);
}

}  // namespace
