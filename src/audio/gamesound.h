// The ball game's sound and commentary, as far as the game logic calls them:
// sound events, the crowd, positional sound and the play-by-play. Sound
// events reach the audio manager once it has started; the crowd, positional
// sound and the commentary engine are not built yet, so the rest is silent and
// keeps its contracts (a speech engine with nothing queued, a pitch stage
// always done), so the ball game runs the same with or without them.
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
// One numbered effects patch at a volume 0..127, from a field position (null:
// a fixed direction). The last patch and a count, for the tests of callers.
void SOUND_Effect(int32_t patch, int32_t volume, const int32_t *at);
extern int32_t SOUND_LastPatch;
extern uint32_t SOUND_EffectCount;
void AUDIO_ClipService();

void SOUND_StartCrowd();
void SOUND_PauseCrowd(int32_t fade);
void SOUND_FreeBanks();
void SOUND_UpdatePositional();
void SOUND_UpdateExcitement();
void SOUND_PlayAnnouncer();
void SOUND_SetBallpark(int32_t stadium);
// The crowd at the end of a play and of the game; the crowd cues a
// controller's buttons call for.
void SOUND_OnGameOver();
void SOUND_ButtonCue21();
void SOUND_ButtonCue22();
void SOUND_ButtonCue23();
// The sound module's own random values (never the game's generator, so
// sound never changes what the game draws).
int32_t SOUND_Random(int32_t n);
int32_t SOUND_RandomRange(int32_t low, int32_t high);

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
