// Whole three-inning games in which a person at the keyboard plays one
// side against the computer: the keys go through the controls' keyboard
// map, the poll and the actor links into the simulation, and the game plays
// to its end the same way twice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/eventlog.h"
#include "ballgame/loop.h"
#include "ballgame/services.h"
#include "data/nvram.h"
#include "gamerun.h"
#include "ingame/controlsvc.h"
#include "ingame/poll.h"
#include "ingame/replay.h"
#include "lineup/setup.h"
#include "scriptedplayer.h"   // tools/

namespace {

constexpr uint32_t TICKLIMIT = 600000;

struct Played {
    bool finished = false;
    uint32_t ticks = 0, presses = 0, linked = 0;
    uint32_t runs[2] = {};
    std::vector<uint8_t> log;
};

Played play(int32_t side, uint32_t seed) {
    Played out;
    uint8_t kept[8];
    std::memcpy(kept, ControllerSides, 8);
    std::memset(ControllerSides, INPUT_NOSIDE, 8);
    ControllerSides[0] = uint8_t(side);   // the keyboard plays the side
    SETUP_StartCpuExhibition(3, 20);
    GameLoop.innings = 1;                 // three innings
    GameSetupBlock.inningsoption = 1;
    INPUT_InstallServices();
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = seed * 2654435761u + uint32_t(k) * 40503u + 1;
    ScriptedPlayer person{side, 0};
    if (!GAME_Begin(0, 0)) return out;
    GameArea.timing.frameTicks = 1;
    for (; out.ticks < TICKLIMIT && GameArea.status.runstate == 1; ++out.ticks) {
        person();
        GAME_LogicTick();
        if (GameArea.controllers[0].actor) ++out.linked;
    }
    out.finished = GameArea.status.runstate == 5;
    out.presses = person.presses;
    for (int32_t s = 0; s < 2; ++s) out.runs[s] = GameArea.totals[s][0];
    out.log.assign(GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength);
    GAME_End(0);
    ScriptedPlayer::clear();
    std::memcpy(ControllerSides, kept, 8);
    return out;
}

struct ScriptedGame : ::testing::Test, GameRun {
    void SetUp() override { set.write(); }
};

TEST_F(ScriptedGame, APersonPlaysEitherSideToTheEndTheSameWayTwice) {
    for (int32_t side : {0, 1}) {
        Played first = play(side, 7), second = play(side, 7);
        ASSERT_TRUE(first.finished) << "side " << side << " after " << first.ticks << " ticks";
        EXPECT_GE(GameArea.status.inning, 0);
        EXPECT_GT(first.presses, 50u) << side;
        EXPECT_GT(first.linked, first.ticks / 2) << side;   // controller 0 steered someone most of the game
        EXPECT_EQ(first.ticks, second.ticks) << side;
        EXPECT_EQ(first.log, second.log) << side;
        EXPECT_EQ(first.runs[0], second.runs[0]) << side;
        EXPECT_EQ(first.runs[1], second.runs[1]) << side;
    }
}

TEST_F(ScriptedGame, TheControlsEntriesAndAnotherModulesSurviveEachOther) {
    SETUP_StartCpuExhibition(3, 20);
    GameServices scene{};
    static int32_t drawn;
    scene.drawframe = [] { ++drawn; };
    GAME_MergeServices(&scene);
    INPUT_InstallServices();
    EXPECT_EQ(Services.pollall, INPUT_Services().pollall);
    EXPECT_EQ(Services.drawframe, scene.drawframe);
    GAME_MergeServices(&scene);   // the scene after the controls
    EXPECT_EQ(Services.pollall, INPUT_Services().pollall);
    EXPECT_EQ(Services.inputpressed, INPUT_Services().inputpressed);
    EXPECT_NE(Services.inputpressed, HeadlessServices.inputpressed);
}

}  // namespace
