// A game in a park whose object file is refused does not start: the run
// state says it ended, the fatal exit names the park, nothing stays reserved.
#include <string>

#include "ballgame/gamefixture.h"
#include "ballgame/walls.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "shell/paths.h"
#include "stadium/stadium.h"

namespace {
std::string Fatal;
}

TEST_F(GameFixture, GameInARefusedParkDoesNotStart) {
    TempFolder art('S');
    strcpy(StadiumArtFolder1, "S:");
    art.write("xpk07.viv", GEN_StadiumArchive(7));
    GameArea.status.ballpark = 7;
    GameSetupBlock.timeofday = 1;
    ASSERT_EQ(GAME_Begin(0, 0), 1);
    EXPECT_GT(Wall.count, 40);   // the generated park's wall, headless too
    GAME_End(0);
    EXPECT_EQ(Wall.count, 0);
    std::vector<ToolEntry> entries = {{"pk07D.3ob", ToolBytes(12, 0xEE)}};
    art.write("xpk07.viv", TOOL_WriteArchive(entries, 2));
    uint32_t free0 = getlargestfree();
    setfatalexithandler([](const char *text) { Fatal = text; });
    cleargame();
    GameArea.status.ballpark = 7;
    EXPECT_EQ(GAME_Begin(0, 0), 0);
    EXPECT_EQ(GameArea.status.runstate, 4);
    EXPECT_NE(Fatal.find("pk07"), std::string::npos) << Fatal;
    EXPECT_EQ(getlargestfree(), free0);
    StadiumArtFolder1[0] = 0;
}
