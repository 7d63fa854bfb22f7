// A seeded computer-against-computer game through the real loop and play
// states: with the game sound live it plays the same game as with the
// silent entries, and the ball game's sounds reach their entries.
#include <set>
#include <vector>

#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "fakelib.h"
#include "lineup/gamerun.h"
#include "lineup/setup.h"

namespace {
std::set<int32_t> Raised;
void raising(int32_t entry, int32_t value, const int32_t *point) {
    Raised.insert(entry);
    GAMESOUND_Entry(entry, value, point);
}

struct GameResult {
    std::vector<uint8_t> log;
    int32_t runs[2];
};
GameResult playgame(bool live) {
    SETUP_StartCpuExhibition(11, 4);
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = 77u * 2654435761u + uint32_t(k) * 40503u + 1;
    SOUND_EntryHook = live ? raising : nullptr;
    EXPECT_TRUE(GAME_Begin(0, 0));
    GameArea.timing.frameTicks = 1;
    for (uint32_t t = 0; t < 2000000 && GameArea.status.runstate == 1; ++t) {
        GAME_LogicTick();
        if (live && t % 3 == 0) SOUND_RunQueue(0, 3);   // the queue runs between frames
    }
    GameResult p{{GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength}, {GameArea.status.runs[0], GameArea.status.runs[1]}};
    GAME_End(0);
    SOUND_EntryHook = nullptr;
    return p;
}
}  // namespace

struct SoundedGame : GameSound, GameRun {
    void SetUp() override {
        GameSound::SetUp();
        set.write();
    }
    void TearDown() override { GameSound::TearDown(); }
};

TEST_F(SoundedGame, SoundChangesNoGameAndEverySoundReachesItsEntry) {
    GameResult silent = playgame(false);
    Raised.clear();
    clipfamilies();
    GameResult live = playgame(true);
    ASSERT_GT(silent.log.size(), 100u);
    EXPECT_EQ(live.log, silent.log);
    EXPECT_EQ(live.runs[0], silent.runs[0]);
    EXPECT_EQ(live.runs[1], silent.runs[1]);
    for (int32_t entry : {SE_OnGameIntro, SE_OnGameIntroCheer, SE_OnBallRelease, SE_OnSwing, SE_OnBatContact,
                          SE_OnThrowRelease, SE_UmpireOut, SE_OnStrikeCall, SE_OnBallCall, SE_CueBall46,
                          SE_UpdatePositional, SE_OnBallLanding, SE_OnGameOver, SE_OnBatterUp, SE_OnHalfInningEnd,
                          SE_CueUmpire40, SE_OnPitchCrowd, SE_OnFielderGrab, SE_OnFielderCatchB, SE_OnFielderCatchC,
                          SE_OnFieldPlay, SE_OnRunnerPlayA, SE_OnRunnerPlayC, SE_OnFielderCatchA, SE_OnFieldPlayB})
        EXPECT_TRUE(Raised.count(entry)) << "entry " << entry;
    EXPECT_GT(Rec.count(53), 0);   // the swing's whoosh
    EXPECT_GT(Rec.count(41), 0);   // "Out"
    EXPECT_GT(Rec.count(55), 0);   // the pitch and the throws
}
