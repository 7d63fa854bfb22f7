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

const uint8_t PbpEntryArgs[PE_COUNT] = {
#define PBP_ARGS(n, k) k,
    PBP_ENTRY_LIST(PBP_ARGS)
#undef PBP_ARGS
};
const PbpHookTable *PBP_Hooks = nullptr;

void PBP_SetPriority(int32_t cls) {
    if (PBP_Hooks) PBP_Hooks->priority(cls);
}
void PBP_Update(int32_t frameticks) {
    if (PBP_Hooks) PBP_Hooks->update(frameticks);
}
void PBP_Reset() {
    if (PBP_Hooks) PBP_Hooks->reset();
}
void PBP_LoadOffsets() {
    if (PBP_Hooks) PBP_Hooks->load();
}
void PBP_Shutdown() {
    if (PBP_Hooks) PBP_Hooks->shutdown();
}
void PBP_FadeOut(int32_t duration, int32_t target) {
    if (PBP_Hooks) PBP_Hooks->fadeout(duration, target);
}
void PBP_SetHold() {
    if (PBP_Hooks) PBP_Hooks->hold(1);
}
void PBP_ClearHold() {
    if (PBP_Hooks) PBP_Hooks->hold(0);
}
void PBP_ResetRunnerRemark() {
    if (PBP_Hooks) PBP_Hooks->resetrunnerremark();
}
int32_t PBP_TipFinished(int32_t stage) { return PBP_Hooks ? PBP_Hooks->tipfinished(stage) : 1; }
int32_t PBP_Entry(int32_t entry, const int32_t *args) {
    if (entry < 0 || entry >= PE_COUNT) return 0;
    if (PBP_Hooks) return PBP_Hooks->entry(entry, args);
    return entry == PE_BallparkRemarkIndex ? -1 : 0;
}
