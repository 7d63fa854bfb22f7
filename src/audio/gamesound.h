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

// The play-by-play. The commentary lives in the game sound above the ball
// game and fills PBP_Hooks when it starts; until then every call is silent:
// nothing is queued, a tip stage is always finished and no ballpark has a
// remark. The ball game sets a speech class, then raises one entry.
void PBP_SetPriority(int32_t cls);
void PBP_Update(int32_t frameticks);   // once a frame, with the frame's logic ticks
void PBP_Reset();
void PBP_LoadOffsets();
void PBP_Shutdown();
void PBP_FadeOut(int32_t duration, int32_t target);
void PBP_SetHold();
void PBP_ClearHold();
void PBP_ResetRunnerRemark();
int32_t PBP_TipFinished(int32_t stage);   // 1: that stage's tip is over
// The raised entries and their argument counts; every argument is a 16-bit
// value, sign-extended.
#define PBP_ENTRY_LIST(X)                                                                                        \
    X(SayFielderChase, 1) X(SayFielder, 1) X(SayError, 3) X(SayBattingLine, 8) X(SayRunnersLeft, 6)              \
    X(SayRunnerHolds, 5) X(SayBatterSafe, 0) X(SayRunnerMoves, 1) X(SayRunnersAdvance, 1) X(SayPitcherChange, 1) \
    X(SayOutsAndRunners, 4) X(SayScore, 2) X(SayHomeRunCall, 3) X(SayHomeRunRemark, 4) X(SayGameSummary, 7)     \
    X(SayClosing, 0) X(SayGroundRuleDouble, 0) X(SayGameStart, 2) X(SayAttendance, 2) X(SayFiller, 0)           \
    X(BallparkRemarkIndex, 1) X(SayBallpark, 1) X(SayWelcome, 0) X(SayPitchNumber, 0) X(SayContestDistance, 3)   \
    X(SayInningEnd, 2) X(SayHalfInningClip, 0) X(PickRemarkBits, 0) X(PickCatchRemark, 0) X(TipRun, 2)           \
    X(SayThrow, 1) X(SayBattedBall, 2) X(SayStatOverlay, 4) X(SayStatOverlayTeam, 4)                \
    X(SayRunnerOnFirst, 0) X(SayRunnerOnThirdOnly, 0) X(SayCornersOccupied, 0) X(SayPitchCount30, 0)  \
    X(SayRunScored, 1)
enum PbpEntry : int32_t {
#define PBP_ENUM(n, k) PE_##n,
    PBP_ENTRY_LIST(PBP_ENUM)
#undef PBP_ENUM
    PE_COUNT
};
extern const uint8_t PbpEntryArgs[PE_COUNT];
struct PbpHookTable {
    void (*priority)(int32_t cls);
    void (*update)(int32_t frameticks);
    void (*reset)();
    void (*load)();
    void (*shutdown)();
    void (*fadeout)(int32_t duration, int32_t target);
    void (*hold)(int32_t on);
    void (*refreshvolume)();
    int32_t (*entry)(int32_t entry, const int32_t *args);
    int32_t (*tipfinished)(int32_t stage);
    void (*resetrunnerremark)();
};
extern const PbpHookTable *PBP_Hooks;
// Raises an entry: its selector's result, 0 when the commentary is absent
// (-1 for the ballpark remark's index).
int32_t PBP_Entry(int32_t entry, const int32_t *args);
#define PBP_WRAPPER(n, k)                                                          \
    template <class... A>                                                          \
    inline int32_t PBP_##n(A... a) {                                               \
        static_assert(sizeof...(A) == k, "PBP_" #n " takes " #k " arguments");    \
        const int32_t v[k + 1] = {int32_t(int16_t(a))...};                         \
        return PBP_Entry(PE_##n, v);                                               \
    }
PBP_ENTRY_LIST(PBP_WRAPPER)
#undef PBP_WRAPPER
