// Whole computer-against-computer games on the generated league, through the
// real loop and play states, checked as a scorer would check a box score:
// every game ends; the runs are the line score's and the batters' runs; the
// hits, home runs, walks and strikeouts of a side are its batters' and the
// other side's pitchers'; the outs are three an inning; one winner and one
// loser. Fifty games from different random states, in shards so that CTest
// runs them side by side; a golden box score for one random state; and a game
// saved between pitches and restored that plays on to the same box score.
// Each shard's games also total, per team-game, within bands of a real
// league's (fifty games in all, two a shard: ten whole games are more than
// one test may take under the sanitizers).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ballgame/boxscore.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/loop.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "cmn/memory.h"
#include "data/leaguefixture.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "lineup/setup.h"
#include "saves/savegame.h"
#include "scene/camera.h"
#include "gamerun.h"
#include "support/motionset.h"
#include "support/testpaths.h"

namespace {

// A game ends on its own long before this: a tied game is called after
// TIELIMIT innings (past the 25 the line score keeps, so those are played
// too now and then while batting is weak).
constexpr uint32_t TICKLIMIT = 2000000;
constexpr uint8_t TIELIMIT = 30;

void seedgame(uint32_t seed) {
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = seed * 2654435761u + uint32_t(k) * 40503u + 1;
}

struct Teams { int32_t home, visitors; };
Teams teamsfor(uint32_t seed) {
    int32_t h = int32_t(seed % 30), v = int32_t((seed * 7 + 3) % 30);
    if (v == h) v = (v + 1) % 30;
    return {h, v};
}

// Plays on from wherever the game stands to its end: the ticks played.
uint32_t playon() {
    GameArea.timing.frameTicks = 1;
    uint32_t ticks = 0;
    for (; ticks < TICKLIMIT && GameArea.status.runstate == 1; ++ticks) GAME_LogicTick();
    return ticks;
}

bool startgame(Teams t, uint32_t seed) {
    SETUP_StartCpuExhibition(t.home, t.visitors);
    GameArea.status.tielimit = TIELIMIT;
    seedgame(seed);
    return GAME_Begin(0, 0) != 0;
}

int64_t team(int32_t side, int32_t index) {
    uint32_t row = index >= 41 && index <= 57 ? SPLIT_PITCHTOTAL : SPLIT_BATTOTAL;
    return STATS_TeamTotal(side, GAMEREC_GAME, index, row);
}
int64_t against(int32_t side, int32_t index) {
    return STATS_TeamTotal(side, GAMEREC_GAME, index, index >= 41 ? SPLIT_PITCHTOTAL : SPLIT_AGAINSTTOTAL);
}
int64_t teamhits(int32_t side) { return team(side, 2) + team(side, 3) + team(side, 4) + team(side, 5); }
int64_t hitsagainst(int32_t side) {
    return against(side, 2) + against(side, 3) + against(side, 4) + against(side, 5);
}
int64_t capped(int64_t v) { return v > 255 ? 255 : v; }

// The box score of the finished game in the area, checked.
void checkgame(const std::string &what) {
    SCOPED_TRACE(what);
    const GameState &g = GameArea;
    const GameStatus &s = g.status;
    ASSERT_EQ(s.runstate, 5) << "the game did not end";
    int32_t innings = s.inning;
    ASSERT_GE(innings, int32_t(s.innings));
    bool tied = s.runs[0] == s.runs[1];
    if (tied) {
        EXPECT_EQ(innings, TIELIMIT) << "a tie is called at the limit only";
    }
    int32_t w = s.runs[1] > s.runs[0] ? 1 : 0;
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        SCOPED_TRACE(side ? "visitors" : "home");
        int32_t other = side ^ 1;
        // Runs: the line score's innings (past the stored 25 they can only be
        // fewer), the batters' runs, the runs the other side's pitchers allowed.
        int64_t line = 0;
        for (int32_t i = 0; i < LINESCORE_INNINGS; ++i) line += s.linescore.runs[side][i];
        if (innings <= LINESCORE_INNINGS) EXPECT_EQ(line, s.runs[side]);
        else EXPECT_LE(line, s.runs[side]);
        for (int32_t i = innings; i < LINESCORE_INNINGS; ++i) EXPECT_EQ(s.linescore.runs[side][i], 0) << "inning " << i + 1;
        EXPECT_EQ(team(side, 11), s.runs[side]);
        EXPECT_EQ(against(other, 49), s.runs[side]);
        EXPECT_EQ(g.totals[side][0], capped(s.runs[side]));
        // Hits, home runs, walks, strikeouts and errors, both ways.
        EXPECT_EQ(g.totals[side][1], capped(teamhits(side)));
        EXPECT_EQ(hitsagainst(other), teamhits(side));
        EXPECT_EQ(g.totals[side][3], capped(team(side, 5)));
        EXPECT_EQ(against(other, 5), team(side, 5));
        EXPECT_EQ(against(other, 6), team(side, 6));
        EXPECT_EQ(against(other, 8), team(side, 8));
        EXPECT_EQ(against(other, 14), team(side, 14));
        EXPECT_EQ(g.totals[other][2], capped(team(other, 20)));
        // Batters faced (walks apart): at-bats, hit batters and sacrifices.
        EXPECT_EQ(against(other, 1), team(side, 1) + team(side, 8) + team(side, 9));
        EXPECT_LE(teamhits(side), team(side, 1));
        EXPECT_GE(BOXSCORE_LeftOnBase(side), 0);
    }
    // Outs: the visitors bat every inning in full; the home side is out
    // three times an inning but in the last, which it may not bat (ahead
    // after the top) or leave early (a winning run).
    EXPECT_EQ(against(0, 48), 3 * innings);
    int64_t homeouts = against(1, 48);
    if (w == 1 || tied) EXPECT_EQ(homeouts, 3 * innings) << "the home side batted the last inning in full";
    else EXPECT_GE(homeouts, 3 * (innings - 1));
    EXPECT_LE(homeouts, 3 * innings);
    // One winner, one loser at most (none when no pitcher was charged), no
    // more saves than one; none of them in a tie.
    if (tied) {
        EXPECT_EQ(STATS_WinningSide(), -1);
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t index : {41, 42, 43}) EXPECT_EQ(against(side, index), 0) << index;
        int32_t at = 0;
        EXPECT_EQ(EVENTLOG_Last(&at), EVT_GAMEOVER);
        return;
    }
    EXPECT_EQ(STATS_WinningSide(), w);
    // The win is booked in a pitching record, which only pitchers have: a
    // position player who was on the mound when his side won (all the
    // pitchers used up in a long game) takes it without one.
    int32_t winner = STATS_WinningPitcher();
    bool winnerpitches = winner >= 0 && winner < GAME_ROSTER &&
                         PLAYERDB_CardField(&GameArea.cards[w][winner], 9) == 1;   // card field 9: 1 a pitcher
    EXPECT_EQ(against(w, 41), winnerpitches ? 1 : 0) << "winner slot " << winner;
    EXPECT_EQ(against(w ^ 1, 41), 0);
    EXPECT_LE(against(w ^ 1, 42), 1);
    EXPECT_EQ(against(w, 42), 0);
    EXPECT_LE(against(w, 43), 1);
    EXPECT_EQ(against(w ^ 1, 43), 0);
    // The last record of the log is the game's end.
    int32_t at = 0;
    EXPECT_EQ(EVENTLOG_Last(&at), EVT_GAMEOVER);
}

// What a few games total per nine innings of batting, against bands a real
// league's games fall in (its season: 4.8 runs, 9 hits, 1 home run, 3.4
// walks, 6.6 strikeouts, .266, nine innings, 3.8 pitches a plate
// appearance), wide enough for two games, one of them perhaps long.
struct Totals {
    int64_t teamgames = 0, runs = 0, hits = 0, homeruns = 0, walks = 0, strikeouts = 0, atbats = 0;
    int64_t innings = 0, pitches = 0, appearances = 0;
    void add() {
        const GameStatus &s = GameArea.status;
        for (int32_t side = 0; side < GAME_SIDES; ++side) {
            ++teamgames;
            runs += s.runs[side];
            hits += teamhits(side);
            homeruns += team(side, 5);
            walks += team(side, 6);
            strikeouts += team(side, 14);
            atbats += team(side, 1);
            appearances += team(side, 1) + team(side, 6) + team(side, 8) + team(side, 9);
        }
        innings += s.inning;
        int32_t at = 0;
        for (int32_t code = EVENTLOG_First(&at); code != EVENTLOG_END; code = EVENTLOG_Next(&at))
            pitches += code >= EVT_PITCH && code <= EVT_PITCH + 8;
    }
    void check(const std::string &what) const {
        SCOPED_TRACE(what);
        struct Band { const char *name; double value, low, high; };
        double n = double(teamgames), nines = innings ? 2.0 * double(innings) / 9.0 : 1.0;
        const Band bands[] = {
            {"runs", runs / nines, 0.25, 10.0},
            {"hits", hits / nines, 4.0, 15.0},
            {"home runs", homeruns / nines, 0.0, 3.5},
            {"walks", walks / nines, 0.5, 8.0},
            {"strikeouts", strikeouts / nines, 2.0, 13.0},
            {"batting average", atbats ? double(hits) / double(atbats) : 0.0, 0.170, 0.360},
            {"innings a game", 2.0 * double(innings) / n, 9.0, 20.0},
            {"pitches a plate appearance", appearances ? double(pitches) / double(appearances) : 0.0, 2.9, 4.6},
        };
        for (const Band &b : bands) {
            EXPECT_GE(b.value, b.low) << b.name;
            EXPECT_LE(b.value, b.high) << b.name;
        }
    }
};

struct WholeGames : ::testing::Test, GameRun, ::testing::WithParamInterface<int32_t> {
    void SetUp() override { set.write(); }
};

constexpr int32_t SHARDS = 25, GAMESPERSHARD = 2;

// Each shard's games add up as box scores and total like a real league's.
TEST_P(WholeGames, BoxScoresAddUp) {
    Totals totals;
    std::string seeds = "seeds";
    for (int32_t k = 0; k < GAMESPERSHARD; ++k) {
        uint32_t seed = uint32_t(1000 + GetParam() * GAMESPERSHARD + k);
        Teams t = teamsfor(seed);
        ASSERT_TRUE(startgame(t, seed)) << seed;
        uint32_t ticks = playon();
        checkgame("seed " + std::to_string(seed) + ", " + std::to_string(ticks) + " ticks\n" + BOXSCORE_Text());
        totals.add();
        seeds += " " + std::to_string(seed);
        GAME_End(0);
    }
    totals.check(seeds);
}
INSTANTIATE_TEST_SUITE_P(Shards, WholeGames, ::testing::Range(0, SHARDS));

using WholeGame = WholeGames;

// One random state's box score, kept as text in the tree; with
// VELMORA_UPDATE_GOLDEN set it is written instead.
TEST_F(WholeGame, GoldenBoxScore) {
    ASSERT_TRUE(startgame({3, 20}, 7));
    playon();
    checkgame("seed 7");
    std::string text = BOXSCORE_Text();
    GAME_End(0);
    std::string path = testsourcedir() + "/tests/lineup/golden/boxscore_seed7.txt";
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing (VELMORA_UPDATE_GOLDEN=1 writes it)";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << "VELMORA_UPDATE_GOLDEN=1 rewrites " << path;
}

// The camera reads the game and never writes it: the golden game played with
// the camera's service entries installed and its frame step run after every
// tick gives the same box score and leaves the same game area as the
// headless table does.
TEST_F(WholeGame, TheCameraChangesNoGame) {
    for (const ToolEntry &f : GEN_CameraFiles()) set.folder.write(f.name, f.data);
    ASSERT_TRUE(startgame({3, 20}, 7));
    playon();
    std::vector<uint8_t> headless(sizeof GameArea);
    memcpy(headless.data(), &GameArea, sizeof GameArea);
    std::string headlessbox = BOXSCORE_Text();
    GAME_End(0);

    SETUP_StartCpuExhibition(3, 20);
    GameArea.status.tielimit = TIELIMIT;
    seedgame(7);
    CAMERA_InitGame();
    ASSERT_GT(CAMERA_DefCount(), 0);
    CAMERA_InstallServices();
    ASSERT_TRUE(GAME_Begin(0, 0));
    GameArea.timing.frameTicks = 1;
    int32_t cameras = 0, requested = 0;
    for (uint32_t ticks = 0; ticks < TICKLIMIT && GameArea.status.runstate == 1; ++ticks) {
        GAME_LogicTick();
        CAMERA_FrameStep(1);
        cameras += Camera.mode == CAMMODE_LIVE;
        requested += CAMERA_IsRequested();
    }
    EXPECT_GT(cameras, 0) << "the live-ball cameras ran";
    EXPECT_GT(requested, 0) << "named cameras were asked for";
    EXPECT_EQ(BOXSCORE_Text(), headlessbox);
    // The whole area byte for byte, the players' split rows included: a
    // process's second game starts its counts from its own situation.
    std::vector<uint8_t> drawn(sizeof GameArea);
    memcpy(drawn.data(), &GameArea, sizeof GameArea);
    size_t first = 0;
    while (first < drawn.size() && drawn[first] == headless[first]) ++first;
    EXPECT_EQ(first, drawn.size()) << "the first byte that differs";
    GAME_End(0);
    CAMERA_Shutdown();
    GAME_SetServices(nullptr);
}

// The swing trail and the landing mark are drawing only: the golden game
// played with those entries counting gives the golden box score.
int32_t TrailStarts, TrailStops, ShadowOns, ShadowOffs;
TEST_F(WholeGame, TheTrailAndLandingMarkCallsChangeNoGame) {
    GameServices counting = {};
    counting.trailstart = [] { ++TrailStarts; };
    counting.trailstop = [] { ++TrailStops; };
    counting.ballshadow = [](int32_t x, int32_t y, int32_t z) { ++(x || y || z ? ShadowOns : ShadowOffs); };
    SETUP_StartCpuExhibition(3, 20);
    GameArea.status.tielimit = TIELIMIT;
    GAME_MergeServices(&counting);
    seedgame(7);
    ASSERT_TRUE(GAME_Begin(0, 0));
    playon();
    const std::string text = BOXSCORE_Text();
    GAME_End(0);
    GAME_SetServices(nullptr);
    EXPECT_GT(TrailStarts, 0);
    EXPECT_GE(TrailStops, TrailStarts) << "every swing's trail was stopped";
    EXPECT_GT(ShadowOns, 0);
    EXPECT_GT(ShadowOffs, 0);
    std::ifstream in(testsourcedir() + "/tests/lineup/golden/boxscore_seed7.txt", std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str());
}

// The in-progress save taken between pitches in the middle of a game and
// restored into a fresh area, with the generator where it stood, plays on to
// the box score of the game played straight through. The generator's state
// is no part of the save; it is set after the start, which draws from it.
SaveGameBlock *Saved = nullptr;
TEST_F(WholeGame, RestoredMidGamePlaysOnToTheSameBoxScore) {
    ASSERT_TRUE(startgame({11, 4}, 21));
    playon();
    checkgame("straight");
    std::string straight = BOXSCORE_Text();
    std::vector<uint8_t> straightlog(GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength);
    GAME_End(0);

    ASSERT_TRUE(startgame({11, 4}, 21));
    GameArea.timing.frameTicks = 1;
    // Between pitches: the pitch about to be chosen, in the fifth inning.
    uint32_t ticks = 0;
    while (ticks < TICKLIMIT && GameArea.status.runstate == 1 &&
           !(GameArea.status.inning >= 5 && GameArea.playstate == PS_PITCHSELECT)) {
        GAME_LogicTick();
        ++ticks;
    }
    ASSERT_EQ(GameArea.playstate, PS_PITCHSELECT);
    Saved = SAVEGAME_Write("etk", nullptr);
    ASSERT_NE(Saved, nullptr);
    std::array<uint32_t, 6> random = GameRandomState;
    GAME_End(0);

    // Another run of the program: an area set up afresh, then the save.
    memset(&GameArea, 0, sizeof GameArea);
    SETUP_StartCpuExhibition(11, 4);
    GameServices restore = {};
    restore.snapshotwaiting = [] { return int32_t(1); };
    restore.restoresnapshot = [] { SAVEGAME_Read(Saved); };
    GAME_SetServices(&restore);
    ASSERT_TRUE(GAME_Begin(0, 0));
    GameRandomState = random;   // (the start of a game draws from it)
    GAME_SetServices(nullptr);
    playon();
    checkgame("restored");
    EXPECT_EQ(BOXSCORE_Text(), straight);
    std::vector<uint8_t> log(GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength);
    EXPECT_EQ(log, straightlog);
    GAME_End(0);
    purgememadr(Saved);
    Saved = nullptr;
}

}  // namespace
