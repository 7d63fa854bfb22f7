#include "audio/gamesound.h"

#include "audio/audio.h"
#include "cmn/random.h"

int32_t AUDIO_LastEvent = -1;
uint32_t AUDIO_EventCount;

void AUDIO_Event(int32_t code, int32_t value, int32_t flag, int32_t extra) {
    AUDIO_LastEvent = code;
    ++AUDIO_EventCount;
    // Only a started audio manager hears the game; before that (headless
    // runs, tests) the call is counted and nothing else happens.
    if (AudioState.soundon)
        AUDIO_Event(code, value, flag, intptr_t(extra));
}
int32_t SOUND_LastPatch = -1;
uint32_t SOUND_EffectCount;
void SOUND_Effect(int32_t patch, int32_t, const int32_t *) {
    SOUND_LastPatch = patch;
    ++SOUND_EffectCount;
}
void AUDIO_ClipService() {}

void SOUND_StartCrowd() {}
void SOUND_PauseCrowd(int32_t) {}
void SOUND_FreeBanks() {}
void SOUND_UpdatePositional() {}
void SOUND_UpdateExcitement() {}
void SOUND_PlayAnnouncer() {}
void SOUND_SetBallpark(int32_t) {}
void SOUND_OnGameOver() {}
void SOUND_ButtonCue21() {}
void SOUND_ButtonCue22() {}
void SOUND_ButtonCue23() {}
int32_t SOUND_Random(int32_t n) { return n > 0 ? int32_t(getrandom() % uint32_t(n)) : 0; }
int32_t SOUND_RandomRange(int32_t low, int32_t high) { return high > low ? low + SOUND_Random(high - low + 1) : low; }

void PBP_SetPriority(int32_t) {}
void PBP_SaySafeAtBase(int32_t) {}
void PBP_SayThrowError(int32_t, int32_t, int32_t) {}
void PBP_SaySteal(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void PBP_SayInningOver(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void PBP_SaySacrificeBunt(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void PBP_SayBuntHit() {}
void PBP_SaySacrificeFly(int32_t) {}
void PBP_SayRunnerHeld(int32_t) {}
void PBP_SaySuggestChange(int32_t) {}
void PBP_SaySituation(int32_t, int32_t, int32_t, int32_t) {}
void PBP_SayScore(int32_t, int32_t) {}
void PBP_SayPlayerIntro(int32_t) {}
void PBP_BallInPlayStep() {}
void PBP_PlayOverStep() {}
void PBP_SayGroundRuleDouble() {}
void PBP_SayHomeRun(int32_t, int32_t, int32_t) {}
void PBP_SayHomeRunDistance(int32_t, int32_t, int32_t, int32_t) {}
void PBP_ClearFielded() {}
void PBP_SayFinalScore(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void PBP_SayClosing() {}
void PBP_FadeStream(int32_t, int32_t) {}
void PBP_Update(int32_t) {}
void PBP_Reset() {}
void PBP_LoadOffsets() {}
void PBP_FreeOffsets() {}
void PBP_ResetTrackers() {}
void PBP_ResetRunnerRemark() {}
int32_t PBP_PitchStageDone(int32_t) { return 1; }
void PBP_SayBallpark(int32_t, int32_t) {}
void PBP_SayWind(int32_t, int32_t) {}
void PBP_SayRemark() {}
int32_t PBP_BallparkEntry(int32_t) { return -1; }
void PBP_SayBallparkEntry(int32_t) {}
