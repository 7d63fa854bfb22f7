// A whole computer-against-computer game with the overlays live: shown,
// hidden and timed every logic tick through their service entries, as the
// drawn game has them. The overlays only present the game, so it plays to
// the same event log, box score and game area as with the headless table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ballgame/boxscore.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "gamerun.h"
#include "ingame/overlay.h"
#include "lineup/setup.h"
#include "support/presentation.h"

namespace {

struct OverlayGame : ::testing::Test, GameRun {
    void SetUp() override { set.write(); }
    static bool start() {
        SETUP_StartCpuExhibition(3, 20);
        GameArea.status.tielimit = 30;
        for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = 7 * 2654435761u + uint32_t(k) * 40503u + 1;
        return GAME_Begin(0, 0) != 0;
    }
    // Plays to the end; the number of ticks the overlay list had something up.
    static int32_t playon() {
        GameArea.timing.frameTicks = 1;
        int32_t up = 0;
        for (uint32_t t = 0; t < 2000000 && GameArea.status.runstate == 1; ++t) {
            GAME_LogicTick();
            up += Overlays.count > 0;
        }
        return up;
    }
    // The game area as the simulation has it, without what the overlays keep there.
    static std::vector<uint8_t> simulated() {
        std::vector<uint8_t> area(sizeof GameArea);
        memcpy(area.data(), &GameArea, sizeof GameArea);
        maskpresentationfields(area);
        return area;
    }
};

}  // namespace

TEST_F(OverlayGame, ShowingOverlaysChangesNoGame) {
    ASSERT_TRUE(start());
    playon();
    const std::vector<uint8_t> log(GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength);
    const std::string box = BOXSCORE_Text();
    const std::vector<uint8_t> headless = simulated();
    GAME_End(0);

    ASSERT_TRUE(start());
    OVERLAY_InstallServices();
    const int32_t up = playon();
    EXPECT_GT(up, 1000) << "the overlays were shown";
    EXPECT_EQ(std::vector<uint8_t>(GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength), log);
    EXPECT_EQ(BOXSCORE_Text(), box);
    const std::vector<uint8_t> live = simulated();
    size_t first = 0;
    while (first < live.size() && live[first] == headless[first]) ++first;
    EXPECT_EQ(first, live.size()) << "the first byte of the game area that differs";
    GAME_End(0);
    GAME_SetServices(nullptr);
}
