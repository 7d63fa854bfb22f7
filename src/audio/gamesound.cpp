#include "audio/gamesound.h"

#include "audio/audio.h"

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
SoundEntryHook SOUND_EntryHook = nullptr;
int32_t SOUND_LastEntry = -1;
uint32_t SOUND_EntryCount;
void SOUND_Entry(int32_t entry, int32_t value, const int32_t *point) {
    SOUND_LastEntry = entry;
    ++SOUND_EntryCount;
    if (SOUND_EntryHook)
        SOUND_EntryHook(entry, value, point);
}
// The park's own reverb for the game's sound; silent without the audio
// manager, as every entry here.
void SOUND_SetBallpark(int32_t stadium) { AUDIO_SetStadiumReverb(stadium); }

namespace {
uint32_t SoundSeed = 1;
}
void SOUND_SeedRandom(uint32_t seed) { SoundSeed = seed; }
int32_t SOUND_Rand() {
    SoundSeed = SoundSeed * 1103515245u + 12345u;
    return int32_t(SoundSeed >> 16 & 0x7FFF);
}
// The remainder takes the sign of the draw, which is never negative, so a
// negative n gives 0..|n|-1 as the runtime's remainder does.
int32_t SOUND_Random(int32_t n) { return n == 0 ? 0 : SOUND_Rand() % n; }
int32_t SOUND_RandomRange(int32_t low, int32_t high) {
    int64_t span = int64_t(high) - low;
    return span == 0 ? high : int32_t(low + SOUND_Rand() % span);
}
int32_t SOUND_RandomInclusive(int32_t low, int32_t high) {
    int64_t span = int64_t(high) - low + 1;
    return span == 0 ? low : int32_t(low + SOUND_Rand() % span);
}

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
