// The ball game's sound and commentary, as far as the game logic calls them:
// sound events, the crowd, positional sound and the play-by-play. Sound
// events reach the audio manager once it has started; the game sound's
// entries reach the game sound once it has filled its hook; the commentary
// engine is not built yet, so it is silent and keeps its contracts (a speech
// engine with nothing queued, a pitch stage always done), so the ball game
// runs the same with or without them.
#pragma once
#include <cstdint>

// The numbered sound-event entry. The last code raised and a count of all,
// for the tests of the callers.
void AUDIO_Event(int32_t code, int32_t value, int32_t flag, int32_t extra);
extern int32_t AUDIO_LastEvent;
extern uint32_t AUDIO_EventCount;
// 1 with commentary on and nothing queued, 0 while a line is queued, -1
// with commentary off (defined with the audio manager).
int32_t AUDIO_SpeechIdle();
// The game sound's entries. The game sound reads the ball game and the view,
// so it lives above them and fills SOUND_EntryHook when it starts; until then
// (headless tools, tests of the ball game) every entry is silent. The last
// entry raised and a count of all are kept for the tests of the callers.
#define SOUND_PLAIN_ENTRIES(X)                                                                             \
    X(StartCrowd) X(FreeBanks) X(UpdatePositional) X(UpdateExcitement) X(PlayAnnouncer) X(OnGameOver)      \
    X(ButtonCue21) X(ButtonCue22) X(ButtonCue23) X(OnSwing) X(CueBall46) X(CueBatter61)   \
    X(CueBatter60) X(CueBatter59) X(CueBatter46) X(UmpireOut) X(UmpireSafe) X(CueUmpire40) X(CueAnim15) \
    X(OnBurstEffect) X(OnBallRelease) X(OnThrowRelease) X(OnBatContact) X(OnFielderCatchA)              \
    X(OnFielderCatchB) X(OnFielderCatchC) X(OnFielderGrab) X(OnFieldPlay) X(OnFieldPlayB)               \
    X(OnRunnerPlayA) X(OnRunnerPlayB) X(OnRunnerPlayC) X(OnPitchCrowd) X(OnStrikeCall) X(OnBallCall)    \
    X(OnWalk) X(OnStrikeoutTense) X(OnStrikeoutSwinging) X(OnStrikeout) X(OnSwingResult) X(OnGameIntro) \
    X(OnGameIntroCheer) X(OnBatterUp) X(OnHalfInningEnd) X(OnGamePause) X(OnGameResume) X(RestartCrowd) \
    X(OnClimax) X(StandClaps) X(RallyOrCharge) X(OnTickCommand26) X(OnTickCommand27) X(OnTickCommand28) \
    X(OnTickCommand29)
enum SoundEntry : int32_t {
#define SOUND_ENUM(n) SE_##n,
    SOUND_PLAIN_ENTRIES(SOUND_ENUM)
#undef SOUND_ENUM
    // entries with a value: the fade, a point, the tossed bat's speed, a motion cue's patch
    SE_PauseCrowd, SE_CueActor45, SE_CueActor62, SE_CueBatToss63, SE_OnActorCue, SE_MotionCue,
    SE_OnBallLanding, SE_CueBall47, SE_OnBallLeavesPark, SE_CueBall54, SE_LoadBanks, SE_ClipService,
    SE_COUNT
};
using SoundEntryHook = void (*)(int32_t entry, int32_t value, const int32_t *point);
extern SoundEntryHook SOUND_EntryHook;
extern int32_t SOUND_LastEntry;
extern uint32_t SOUND_EntryCount;
void SOUND_Entry(int32_t entry, int32_t value = 0, const int32_t *point = nullptr);
#define SOUND_INLINE(n) \
    inline void SOUND_##n() { SOUND_Entry(SE_##n); }
SOUND_PLAIN_ENTRIES(SOUND_INLINE)
#undef SOUND_INLINE
inline void AUDIO_ClipService() { SOUND_Entry(SE_ClipService); }
inline void SOUND_PauseCrowd(int32_t fade) { SOUND_Entry(SE_PauseCrowd, fade); }
inline void SOUND_CueActor45(const int32_t *point) { SOUND_Entry(SE_CueActor45, 0, point); }
inline void SOUND_CueActor62(const int32_t *point) { SOUND_Entry(SE_CueActor62, 0, point); }
inline void SOUND_CueBatToss63(int32_t speed) { SOUND_Entry(SE_CueBatToss63, speed); }
inline void SOUND_OnActorCue(const int32_t *point) { SOUND_Entry(SE_OnActorCue, 0, point); }
inline void SOUND_MotionCue(int32_t patch) { SOUND_Entry(SE_MotionCue, patch); }
// The ball game's set-up names its park: the sound takes the park's reverb.
void SOUND_SetBallpark(int32_t stadium);

// The sound's own random generator, the runtime's (x = x * 1103515245 +
// 12345, bits 16..30), never the game's, so sound never changes what the
// game draws. SOUND_LoadBanks seeds it from getrandom.
void SOUND_SeedRandom(uint32_t seed);
int32_t SOUND_Rand();                                   // 0..32767
int32_t SOUND_Random(int32_t n);                        // 0..|n|-1; 0 for n = 0
int32_t SOUND_RandomRange(int32_t low, int32_t high);   // low..high-1; high when they are equal
int32_t SOUND_RandomInclusive(int32_t low, int32_t high);   // low..high

void PBP_SetPriority(int32_t priority);
void PBP_SaySafeAtBase(int32_t base);     // base 0..3: first .. home
void PBP_SayPlayerIntro(int32_t rosterid);
// The ball in play and the end of a play: the in-play and play-over steps,
// the ground-rule double, the home run (bases loaded, the batting team,
// the visitors batting) and its distance (a kind, the pending error, feet,
// the home team batting), the end of the fielded note; the final score
// (both team ids home first, both scores, innings, kind, mark) and the
// closing line.
void PBP_BallInPlayStep();
void PBP_PlayOverStep();
void PBP_SayGroundRuleDouble();
void PBP_SayHomeRun(int32_t loaded, int32_t team, int32_t visitors);
void PBP_SayHomeRunDistance(int32_t kind, int32_t error, int32_t feet, int32_t home);
void PBP_ClearFielded();
void PBP_SayFinalScore(int32_t hometeam, int32_t visitingteam, int32_t home, int32_t visitors, int32_t innings,
                       int32_t kind, int32_t mark);
void PBP_SayClosing();
// The commentary stream's volume toward a level over so many ticks.
void PBP_FadeStream(int32_t ticks, int32_t volume);
// The remarks on a scored play (each preceded by its priority).
void PBP_SayThrowError(int32_t errors, int32_t rosterid, int32_t flag);
void PBP_SaySteal(int32_t kind, int32_t rosterid, int32_t steals, int32_t caught, int32_t inning, int32_t sidesteals,
                  int32_t notbehind, int32_t flag);
void PBP_SayInningOver(int32_t first, int32_t second, int32_t third, int32_t side, int32_t nobodyreached,
                       int32_t decided);
void PBP_SaySacrificeBunt(int32_t beyondfirst, int32_t out, int32_t flag, int32_t twoout, int32_t caughtfly);
void PBP_SayBuntHit();
void PBP_SaySacrificeFly(int32_t batterout);
void PBP_SayRunnerHeld(int32_t runners);
void PBP_SaySuggestChange(int32_t flag);
void PBP_SaySituation(int32_t outs, int32_t first, int32_t second, int32_t third);
void PBP_SayScore(int32_t home, int32_t visitors);
void PBP_Update(int32_t ticks);
void PBP_Reset();
void PBP_LoadOffsets();
void PBP_FreeOffsets();
void PBP_ResetTrackers();
void PBP_ResetRunnerRemark();
int32_t PBP_PitchStageDone(int32_t stage);   // 1: nothing is being said
// The remarks the command sequences ask for.
void PBP_SayBallpark(int32_t stadium, int32_t setting);
void PBP_SayWind(int32_t strong, int32_t setting);
void PBP_SayRemark();
int32_t PBP_BallparkEntry(int32_t stadium);  // -1: none
void PBP_SayBallparkEntry(int32_t entry);
