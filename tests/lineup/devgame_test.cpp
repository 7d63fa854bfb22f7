// The development hand-over: the registry's "Development Game" sets up the
// exhibition the stand-in main menu starts, with the person's side.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/devgame.h"
#include "ballgame/gamestate.h"
#include "ingame/replay.h"
#include "shell/paths.h"
#include "gamerun.h"

namespace {

// Value stands in for the registry entry: readvalue serves it once HandOver has installed that
// reader. The parsing test skips the reader and passes its texts straight in, while the fixture
// tests set Value, rearm, ask for the hand-over and then look at GameArea and ControllerSides. The
// rearm has to come first, because a hand-over that succeeded makes the next call return false
// even with Value unchanged.
std::string Value;
int32_t readvalue(const char *name, void *buffer, uint32_t size) {
    // An empty Value reads as an absent entry. A size equal to the buffer's is refused too, as the
    // terminator needs one more byte.
    if (strcmp(name, "Development Game") != 0 || Value.empty() || Value.size() >= size) return 0;
    memcpy(buffer, Value.c_str(), Value.size() + 1);
    return 1;
}

TEST(DevGameText, GoodAndBadValues) {
    struct Case {
        const char *text;
        int32_t ok, side, home, visitors;
    } cases[] = {
        {"home 3 7", 1, 0, 3, 7},       {"away 0 32", 1, 1, 0, 32},   {"none 5 6", 1, INPUT_NOSIDE, 5, 6},
        {"  home   12  1 ", 1, 0, 12, 1}, {"", 0}, {"home 3", 0},     {"left 3 7", 0},
        {"home 3 3", 0},                 {"home -1 4", 0},             {"home 33 4", 0},
        {"home 3 7 9", 0},               {"home x 7", 0},              {"home 3 7x", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted text yields -1, so a home still at -1 shows that nothing was written.
        DevGame g{-1, -1, -1};
        char why[160] = {};
        ASSERT_EQ(APP_ParseDevGame(c.text, &g, why, sizeof why), c.ok);
        if (c.ok) {
            EXPECT_EQ(g.side, c.side);
            EXPECT_EQ(g.home, c.home);
            EXPECT_EQ(g.visitors, c.visitors);
        } else {
            EXPECT_NE(why[0], 0) << "a refusal says why";
            EXPECT_EQ(g.home, -1) << "a refusal leaves the game alone";
        }
    }
}

struct HandOver : ::testing::Test, GameRun {
    // The initializer itself swaps the reader in and keeps the previous one for the destructor.
    RegReadRoutine saved = APP_SetRegReader(readvalue);
    uint8_t sides[INPUT_CONTROLLERS];
    HandOver() { memcpy(sides, ControllerSides, sizeof sides); }
    ~HandOver() override {
        APP_SetRegReader(saved);
        memcpy(ControllerSides, sides, sizeof sides);
        APP_DevGameRearm();
        Value.clear();
    }
};

TEST_F(HandOver, SetsUpTheGameOnceWithThePersonsSide) {
    Value = "away 31 4";
    APP_DevGameRearm();
    ASSERT_TRUE(APP_DevGameHandOver());
    // The home team comes first in the text and takes index 0, the visitors index 1, matching the
    // side numbers.
    EXPECT_EQ(GameArea.status.teams[0], 31);
    EXPECT_EQ(GameArea.status.teams[1], 4);
    EXPECT_EQ(GameArea.status.ballpark, 10) << "an All-Star squad plays in team 10's park";
    EXPECT_EQ(GameArea.status.demo, 0);
    EXPECT_EQ(ControllerSides[0], 1) << "the keyboard plays the visitors";
    EXPECT_EQ(ControllerSides[1], INPUT_NOSIDE) << "the mouse's record stays unassigned";
    for (int32_t i = 2; i < INPUT_CONTROLLERS; ++i) EXPECT_EQ(ControllerSides[i], 1) << "pad " << i;
    // Later visits of the main menu idle into the attract sequence.
    EXPECT_FALSE(APP_DevGameHandOver());
}

TEST_F(HandOver, NoOneOrAHomeParkOrNothing) {
    Value = "none 3 7";
    APP_DevGameRearm();
    ASSERT_TRUE(APP_DevGameHandOver());
    EXPECT_EQ(GameArea.status.ballpark, 3);
    for (uint8_t s : ControllerSides) EXPECT_EQ(s, INPUT_NOSIDE);
    // A bad value, or none at all, leaves the front end idling.
    for (const char *v : {"home 3 3", ""}) {
        Value = v;
        // Without this, a false result could come from the hand-over already spent above, not from
        // the value.
        APP_DevGameRearm();
        EXPECT_FALSE(APP_DevGameHandOver()) << v;
    }
}

}  // namespace
