// A seeded computer-against-computer game through the real loop and play
// states: with the game sound live it plays the same game as with the
// silent entries, and the ball game's sounds reach their entries.
#include <set>
#include <vector>

#include "audio/gamesound.h"
#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "cmn/random.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpsource.h"
#include "gamesound/pbptables.h"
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

namespace {
// What the commentary handed to the stream: the tick, the class and the
// offsets of each utterance.
struct Utterance {
    uint32_t tick;
    int32_t cls;
    std::vector<int32_t> offsets;
    bool operator==(const Utterance &) const = default;
};
std::vector<Utterance> Said;
std::vector<uint8_t> SpeechTable;

GameResult commentedgame(bool on) {
    Said.clear();
    // The same draws and the same phrase histories as a fresh start; the
    // game sound, which draws from the sound's generator too, is silent.
    SOUND_EntryHook = nullptr;
    seedrandom(5);
    SOUND_SeedRandom(5);
    PBP_ResetHistories();
    int32_t savedon = CommentaryOn;
    CommentaryOn = on ? 1 : 0;
    PbpStream = PbpStreamOps{[] { return int32_t(1); }, [](int32_t, int32_t) {}, [](int32_t) {}, [](int32_t, int32_t) {},
                             [] {}, [] {},
                             [](uint32_t *n) -> const uint8_t * {
                                 *n = uint32_t(SpeechTable.size());
                                 return SpeechTable.data();
                             },
                             [](const uint8_t *) {}, [] { return GameArea.timing.clock; }};
    PBP_StartedHook = [](int32_t cls, const int32_t *offsets, int32_t n) {
        Said.push_back({GameArea.timing.clock, cls, std::vector<int32_t>(offsets, offsets + n)});
    };
    SETUP_StartCpuExhibition(11, 4);
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = 77u * 2654435761u + uint32_t(k) * 40503u + 1;
    EXPECT_TRUE(GAME_Begin(0, 0));
    GameArea.timing.frameTicks = 1;
    for (uint32_t t = 0; t < 2000000 && GameArea.status.runstate == 1; ++t) {
        GAME_LogicTick();
        PBP_Update(1);
    }
    GameResult p{{GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength}, {GameArea.status.runs[0], GameArea.status.runs[1]}};
    GAME_End(0);
    PBP_StartedHook = nullptr;
    PbpStream = PbpStreamDefaults;
    CommentaryOn = savedon;
    return p;
}
}  // namespace

TEST_F(SoundedGame, CommentaryChangesNoGameAndSaysTheSameTwice) {
    SpeechTable.assign(size_t(3 * PBP_ClipEnd()), 0);
    for (int32_t n = 0; n < PBP_ClipEnd(); ++n) SpeechTable[size_t(3 * n)] = uint8_t(n), SpeechTable[size_t(3 * n + 1)] = uint8_t(n >> 8);
    GameResult silent = commentedgame(false);
    EXPECT_TRUE(Said.empty());
    GameResult spoken = commentedgame(true);
    std::vector<Utterance> first = Said;
    commentedgame(true);
    ASSERT_GT(silent.log.size(), 100u);
    EXPECT_EQ(spoken.log, silent.log);
    EXPECT_TRUE(Said == first) << Said.size() << " utterances against " << first.size();
    // The welcome, the pitches, the outs and runners, the throws.
    std::set<int32_t> classes;
    for (const Utterance &u : first) classes.insert(u.cls);
    for (int32_t cls : {30, 18, 5, 13}) EXPECT_TRUE(classes.count(cls)) << "class " << cls;
}
