// The ball game's own sound layer over the sound library: a sound placed
// relative to the listener, volume by distance, the player's volume options
// on every play, the shared play records, the two voices that follow the
// ball, and the queue of 48 delayed sound events whose callbacks may re-arm
// themselves. Main thread only; the queue runs as a system task.
#pragma once
#include <cstdint>

#include "mix/soundplay.h"

// The rounded 16.16 product (a x b + 0x8000) >> 16, on 64 bits.
int32_t SOUND_OptionProduct(int32_t a, uint32_t b);
int32_t SOUND_ByEffects(int32_t volume);   // volume x the effects volume
int32_t SOUND_ByCrowd(int32_t volume);     // volume x the crowd volume, / 3 with 3D sound else / 2
int32_t SOUND_Is3D();

int32_t SOUND_Position(SndPlayOpts *record, const int32_t point[3]);   // the distance
int32_t AUDIO_DistanceVolume(int32_t volume, int32_t distance);

// Weighted choice: a count n, then rows of three weights summing to 10.
int32_t SOUND_PickWeighted(const int32_t *table, int32_t row);
int32_t SOUND_LevelRange(int32_t a, int32_t b, int32_t c, int32_t d);

// The delayed sound events.
using SoundCallback = int32_t (*)(int32_t arg1, int32_t arg2);
constexpr int32_t SOUND_QUEUESLOTS = 48;
struct SoundEvent {
    int32_t delay;
    int32_t used;     // -1 in use, 0 free
    uint32_t id;
    SoundCallback callback;
    int32_t arg1, arg2, spare;
};
extern SoundEvent SoundEventQueue[SOUND_QUEUESLOTS];
extern uint32_t SoundClock;
void SOUND_ClearQueue();
// The id, or -1 (as all ones) when all 48 slots are in use. Ids come from a
// counter that only grows, so no two live events share one.
int32_t SOUND_QueueEvent(int32_t delay, SoundCallback callback, int32_t arg1, int32_t arg2, int32_t spare);
int32_t SOUND_CancelByTime(int32_t id, int32_t = 0);
int32_t SOUND_CancelByCallback(SoundCallback callback);
int32_t SOUND_FlushCallback(SoundCallback callback);
uint32_t SOUND_RunQueue(uint32_t argument, uint32_t elapsed);

// The play wrappers, all on the effects bank. Nothing plays while the game is held.
int32_t SOUND_PlayAt(int32_t patch, int32_t volume, const int32_t point[3]);        // handle or -1
int32_t SOUND_PlayAtCrowd(int32_t patch, int32_t volume, const int32_t point[3]);   // handle or -1
int32_t SOUND_PlayFlat(int32_t patch, int32_t volume);                              // handle or -1
int32_t SOUND_PlayAmbient(int32_t volume, int32_t patch);      // volume -1: the crowd default; 0 or -1
int32_t SOUND_PlayCrowdVoice(int32_t volume, int32_t patch);   // 0
int32_t SOUND_PlayAimed(int32_t volume, int32_t patch, int32_t azimuth, int32_t elevation, int32_t distance);
int32_t SOUND_CrowdDefaultVolume();
void SOUND_PickStandPoint();
int32_t SOUND_PlayStandVoice(int32_t key, int32_t patch);   // 0
void SOUND_RandomStandPoint(int32_t point[3]);
void SOUND_RandomNearPoint(int32_t point[3]);
int32_t SOUND_FadeOutVoice(int32_t handle, int32_t ticks);  // 0
int32_t SOUND_CountActiveVoices();
int32_t SOUND_CrowdEvent(int32_t event, int32_t = 0);       // -1: crowd level / 64; 0
void SOUND_PositionalNop();

// The per-tick re-aim of the two voices that follow the ball, then the clip voice.
void SOUND_UpdatePositionalTick();

// The game sound's shared records.
struct TrackedVoice {
    int32_t handle;   // -1 none
    int32_t base;     // 0..127
};
struct StandPointRecord {
    uint16_t azimuth;
    int16_t elevation;
    int32_t volume;
};
struct GameSoundRecords {
    int8_t effectsbank;
    SndPlayOpts crowd, flat, point, crowdpoint;
    int32_t lastcrowd;   // handle of the crowd record's last play
    TrackedVoice tracked[2];
    StandPointRecord stand;
};
extern GameSoundRecords SoundRecords;
// The effect level of every game sound: full, so the park's reverb takes
// each as its patch's send scale says.
constexpr int32_t SOUND_EFFECTLEVEL = 127;
// The library's defaults, the effects bank's id and that effect level.
void SOUND_FillRecord(SndPlayOpts *record);
