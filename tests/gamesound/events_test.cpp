// The game event sounds: one table of game events in and play records out,
// then the entries whose effect is on the crowd, the clips and the queue.
#include <functional>

#include "ballgame/ball.h"
#include "data/playerdb.h"
#include "fakelib.h"

namespace {
// The ball moving at a speed in miles an hour (a batted or thrown ball).
void ballmph(int32_t mph) {
    GameArea.ball.kind = BALLKIND_BATTED;
    for (int32_t v = 0; v < 1 << 24; v += 1024) {
        GameArea.ball.vel[2] = v;
        if (BALL_SpeedMph() >= mph) return;
    }
}
struct Expect {
    int32_t patch, vol;   // vol -1: any
};
}  // namespace

TEST_F(GameSound, EventSoundsTable) {
    static const int32_t point[3] = {0, 0, 400};
    struct Case {
        const char *name;
        int32_t entry, value;
        const int32_t *point;
        std::function<void()> setup;
        std::vector<Expect> plays;
    } cases[] = {
        {"swing", SE_OnSwing, 0, nullptr, [] {}, {{53, 96}}},
        {"contact 360 ft", SE_OnBatContact, 0, nullptr, [] { GameArea.ball.marker[2] = 5760, ballmph(40); }, {{90, 127}}},
        {"liner 90 mph, 200 ft", SE_OnBatContact, 0, nullptr, [] { GameArea.ball.marker[2] = 3200, ballmph(90); },
         {{51, 110}}},
        {"contact 50 mph", SE_OnBatContact, 0, nullptr, [] { ballmph(50); }, {{49, 90}}},
        {"contact 60 mph", SE_OnBatContact, 0, nullptr, [] { ballmph(60); }, {{49, 100}}},
        {"contact 110 mph", SE_OnBatContact, 0, nullptr, [] { ballmph(110); }, {{51, 127}}},
        {"contact kind 4", SE_OnBatContact, 0, nullptr, [] { GameArea.status.contactkind = 4; }, {{48, 100}}},
        {"contact kind 5", SE_OnBatContact, 0, nullptr, [] { GameArea.status.contactkind = 5; }, {{52, 100}}},
        {"landing", SE_OnBallLanding, 0, nullptr, [] {}, {{58, 127}}},
        {"wall", SE_CueBall47, 0, nullptr, [] {}, {{47, 127}}},
        {"handed over high", SE_CueBall54, 0, nullptr, [] {}, {{54, -1}}},
        {"throw 71 mph", SE_OnThrowRelease, 0, nullptr, [] { ballmph(71); }, {{55, 127}, {94, 16}, {96, 8}}},
        {"throw 70 mph", SE_OnThrowRelease, 0, nullptr, [] { ballmph(70); }, {{55, 127}}},
        {"pitch 110 mph", SE_OnBallRelease, 0, nullptr, [] { GameArea.timing.pitchMph = 110; }, {{55, -1}, {30, 80}, {96, 10}}},
        {"pitch 60 mph", SE_OnBallRelease, 0, nullptr, [] { GameArea.timing.pitchMph = 60; }, {{55, -1}, {30, 40}, {96, 5}}},
        {"pitch 9 mph", SE_OnBallRelease, 0, nullptr, [] { GameArea.timing.pitchMph = 9; }, {{55, -1}}},
        {"umpire out", SE_UmpireOut, 0, nullptr, [] {}, {{41, 96}}},
        {"umpire safe", SE_UmpireSafe, 0, nullptr, [] {}, {{34, 96}}},
        {"pitch in flight", SE_CueUmpire40, 0, nullptr, [] {}, {{40, 96}}},
        {"batter 61", SE_CueBatter61, 0, nullptr, [] {}, {{61, 112}}},
        {"batter 60", SE_CueBatter60, 0, nullptr, [] {}, {{60, 100}}},
        {"batter 59", SE_CueBatter59, 0, nullptr, [] {}, {{59, 32}}},
        {"batter 46", SE_CueBatter46, 0, nullptr, [] {}, {{46, 86}}},
        {"ball 46", SE_CueBall46, 0, nullptr, [] {}, {{46, -1}}},
        {"actor 45", SE_CueActor45, 0, point, [] {}, {{45, 112}}},
        {"actor 62", SE_CueActor62, 0, point, [] {}, {{62, 16}}},
        {"event 15", SE_CueAnim15, 0, nullptr, [] {}, {{57, -1}}},
        {"burst", SE_OnBurstEffect, 0, nullptr, [] {}, {{-1, 32}}},
        {"motion cue", SE_MotionCue, 42, nullptr, [] {}, {{42, 27}}},
        {"tossed bat", SE_CueBatToss63, 10, point, [] {}, {{63, 40}}},
        {"tossed bat slow", SE_CueBatToss63, 2, point, [] {}, {}},
        {"button 21", SE_ButtonCue21, 0, nullptr, [] {}, {{26, 27}}},
        {"button 22", SE_ButtonCue22, 0, nullptr, [] {}, {{26, -1}}},
        {"tick 29", SE_OnTickCommand29, 0, nullptr, [] {}, {{11, -1}}},
        {"tick 26", SE_OnTickCommand26, 0, nullptr, [] {}, {{5, -1}, {6, -1}}},
        {"intro", SE_OnGameIntro, 0, nullptr, [] {}, {{5, -1}, {6, -1}, {32, 127}}},
        {"pause", SE_OnGamePause, 0, nullptr, [] {}, {{33, 96}}},
        {"resume", SE_OnGameResume, 0, nullptr, [] {}, {{32, 96}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memset(&GameArea, 0, sizeof GameArea);
        GameArea.status.inning = 1;
        GameArea.status.innings = 9;
        GameArea.status.battingside = 1;
        CrowdMood = CrowdMoodRecord{};
        Rec.clear();
        SOUND_ClearQueue();
        c.setup();
        GAMESOUND_Entry(c.entry, c.value, c.point);
        // The crowd's voices (patches 5..28) that a reaction adds are left out
        // unless the case names one.
        bool crowd = std::any_of(c.plays.begin(), c.plays.end(), [](Expect e) { return e.patch >= 5 && e.patch <= 28; });
        std::vector<Played> plays;
        for (const Played &p : Rec.plays)
            if (crowd || p.patch < 5 || p.patch > 28) plays.push_back(p);
        ASSERT_EQ(plays.size(), c.plays.size());
        for (size_t i = 0; i < c.plays.size(); ++i) {
            if (c.plays[i].patch >= 0) {
                EXPECT_EQ(plays[i].patch, c.plays[i].patch) << i;
            }
            if (c.plays[i].vol >= 0) {
                EXPECT_EQ(plays[i].vol, c.plays[i].vol) << i;
            }
            EXPECT_EQ(plays[i].bank, 3) << i;
        }
    }
}

TEST_F(GameSound, TrackedVoicesStartAtAPitchOrAThrowAndStopAtTheSwing) {
    GameArea.timing.pitchMph = 110;
    GAMESOUND_Entry(SE_OnBallRelease, 0, nullptr);
    EXPECT_EQ(SoundRecords.tracked[0].base, 80);
    EXPECT_EQ(SoundRecords.tracked[1].base, 10);
    EXPECT_EQ(SoundRecords.tracked[0].handle, Rec.last(30)->handle);
    GAMESOUND_Entry(SE_OnSwing, 0, nullptr);
    EXPECT_EQ(SoundRecords.tracked[0].handle, -1);
    EXPECT_EQ(Rec.stops.size(), 2u);
    // Below 10 mph the pitch is silent: no tracked handle.
    GameArea.timing.pitchMph = 9;
    GAMESOUND_Entry(SE_OnBallRelease, 0, nullptr);
    EXPECT_EQ(SoundRecords.tracked[0].handle, -1);
    EXPECT_EQ(SoundRecords.tracked[1].handle, -1);
    // The throw over 70 tracks its quietest voice; 70 or less its loud one.
    ballmph(71);
    GAMESOUND_Entry(SE_OnThrowRelease, 0, nullptr);
    EXPECT_EQ(SoundRecords.tracked[0].handle, Rec.last(96)->handle);
    EXPECT_EQ(SoundRecords.tracked[0].base, 8);
    ballmph(70);
    GAMESOUND_Entry(SE_OnThrowRelease, 0, nullptr);
    EXPECT_EQ(SoundRecords.tracked[0].handle, Rec.last(55)->handle);
    EXPECT_EQ(SoundRecords.tracked[0].base, 127);
    GAMESOUND_Entry(SE_CueBall54, 0, nullptr);
    EXPECT_EQ(Rec.stops.back(), Rec.last(55)->handle);   // the throw's voice ends at the catch
}

TEST_F(GameSound, RunnerFamilyIsSpacedByFifty) {
    GameArea.status.battingside = 0;
    CrowdMood.ticktime = 100;
    GAMESOUND_Entry(SE_OnRunnerPlayB, 0, nullptr);
    size_t first = Rec.plays.size();
    EXPECT_GT(first, 0u);
    CrowdMood.ticktime = 130;
    GAMESOUND_Entry(SE_OnRunnerPlayA, 0, nullptr);
    EXPECT_EQ(Rec.plays.size(), first);   // only the excitement
    CrowdMood.ticktime = 151;
    GAMESOUND_Entry(SE_OnRunnerPlayC, 0, nullptr);
    EXPECT_GT(Rec.plays.size(), first);
    // The actor family keeps its own time.
    size_t now = Rec.plays.size();
    GAMESOUND_Entry(SE_OnActorCue, 0, nullptr);
    EXPECT_GT(Rec.plays.size(), now);
}

TEST_F(GameSound, TheHomeRunCallIsAskedOncePerGame) {
    clipfamilies();
    GameArea.ball.airborne = 1;
    CrowdMood.homeruncall = 1;
    int32_t calls = 0;
    for (int32_t i = 0; i < 60; ++i) {
        AmbienceClipVoice = AmbienceClipVoiceRecord{{}, 0, 0, 0, {}, -1, -1};
        Rec.requests.clear();
        if (i == 0) AmbienceClipVoice.pending = 1;   // busy at the first: the flag goes all the same
        GAMESOUND_Entry(SE_OnBallLeavesPark, 0, nullptr);
        calls += lastarchive() == "ZZZ2PAA.BIG" && lastclip() == 108;
    }
    EXPECT_LE(calls, 1);
    EXPECT_EQ(CrowdMood.homeruncall, 0);
}

TEST_F(GameSound, BatterUpByReactionAndBatterClass) {
    clipfamilies();
    FieldActor &b = GameArea.actors[3];
    ACTOR_SetSideSlot(&b, 0, 3);
    GameArea.roles.batter = GAME_ActorOffset(&b);
    GameArea.status.battingside = 0;
    PlayerCard &card = GameArea.cards[0][3];
    PLAYERDB_SetCardField(&card, 13, 3);   // organ group 3: tunes 8..16
    PLAYERDB_SetCardField(&card, 14, 3);   // reaction class 3
    for (int32_t i = 0; i < 20; ++i) {
        SOUND_ClearQueue();
        AmbienceClipVoice = AmbienceClipVoiceRecord{{}, 0, 0, 0, {}, -1, -1};
        GAMESOUND_Entry(SE_OnBatterUp, 0, nullptr);
        EXPECT_EQ(queued(SOUND_BaseExcitement), 1);
        EXPECT_EQ(queuedcount(), 1 + queued(SOUND_TeamHeckleB));
        EXPECT_GE(lastclip(), 8);
        EXPECT_LE(lastclip(), 16);
    }
    // Class 0 with a batter of few hits: a cheer after 400.
    PLAYERDB_SetCardField(&card, 14, 0);
    SOUND_ClearQueue();
    GAMESOUND_Entry(SE_OnBatterUp, 0, nullptr);
    EXPECT_EQ(queued(SOUND_CrowdCheer), 1);
    EXPECT_EQ(CrowdMood.prompt, 0);
    EXPECT_EQ(CrowdMood.ralliesoff, 0);
    // Visitors batting: the loop and the crowd voice are queued.
    GameArea.status.battingside = 1;
    SOUND_ClearQueue();
    GAMESOUND_Entry(SE_OnBatterUp, 0, nullptr);
    EXPECT_EQ(queued(SOUND_CrowdLoopStart), 1);
    EXPECT_EQ(queued(SOUND_PlayCrowdVoice), 1);
}

TEST_F(GameSound, PitchCallsHalfInningsAndTheGameEnd) {
    clipfamilies();
    // A strike below three: the plate umpire's call and a later base excitement.
    GameArea.status.strikes = 1;
    GAMESOUND_Entry(SE_OnStrikeCall, 0, nullptr);
    ASSERT_FALSE(Rec.plays.empty());
    EXPECT_TRUE(Rec.plays[0].patch == 35 || Rec.plays[0].patch == 37);
    EXPECT_EQ(queued(SOUND_BaseExcitement), 1);
    // A chant running is ended by the next strike.
    CrowdMood.rhythm = 1;
    SOUND_QueueEvent(10, SOUND_CrowdRhythm, 9, 150, 0);
    GAMESOUND_Entry(SE_OnStrikeCall, 0, nullptr);
    EXPECT_EQ(CrowdMood.rhythm, 0);
    EXPECT_EQ(queued(SOUND_CrowdRhythm), 0);
    // The sixth inning's end with the visitors up: an inning announcement.
    GameArea.status.inning = 6;
    GameArea.status.battingside = 1;
    CrowdMood.announcersaid = 1;
    GAMESOUND_Entry(SE_OnHalfInningEnd, 0, nullptr);
    EXPECT_EQ(CrowdMood.ralliesoff, 1);
    EXPECT_EQ(CrowdMood.announcersaid, 0);
    EXPECT_TRUE(lastclip() == 112 || lastclip() == 113) << lastclip();
    // The game won at home: the chant and its flag.
    GameArea.status.battingside = 0;
    SOUND_ClearQueue();
    GAMESOUND_Entry(SE_OnGameOver, 0, nullptr);
    EXPECT_EQ(CrowdMood.rhythm, 1);
    EXPECT_EQ(queued(SOUND_CrowdChant), 1);
    EXPECT_EQ(queued(SOUND_CrowdSet5_6), 2);
    // Pause holds the queue for all but the crowd tick; resume lets it go.
    GAMESOUND_Entry(SE_OnGamePause, 0, nullptr);
    EXPECT_EQ(CrowdMood.hold, 1);
    GAMESOUND_Entry(SE_OnGameResume, 0, nullptr);
    EXPECT_EQ(CrowdMood.hold, 0);
}
