// The bat's swing trail: the last twelve positions of the knob and the tip,
// joined into a strip of quads that fades with age. The batter's actions
// turn recording on and off (through the game services); the batter's
// drawer records and draws a sample each frame while it is on. Accelerator
// road only: the software rasteriser has no blending for it. Main thread.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

constexpr int32_t TRAIL_SAMPLES = 12;

struct TrailStateRecord {
    uint32_t on;
    int32_t slot;                // the slot the next sample goes into
    int32_t earlier;             // samples before it, 0..11
};
extern TrailStateRecord TrailState;

struct TrailSample {
    float knob[3], tip[3];       // world, model units
};
extern TrailSample TrailSamples[TRAIL_SAMPLES];

// Fade by age; 0.499 and 0.749 as the trail has always had them.
extern const float TrailFade[TRAIL_SAMPLES];

// Per bat kind (the card's bat field modulo 3).
struct TrailColourRow {
    int32_t state104;
    float alpha, red, green, blue;
};
extern const TrailColourRow TrailColours[3];

// Where the trail's quads and its render state go; the defaults reach the
// mesh layer and the driver. Tests record through their own.
struct TrailSubmitTable {
    void (*project)(int32_t n, const float *points, MeshVertex *out, uint8_t *codes);
    void (*drawquad)(const MeshVertex *v, const uint8_t *codes);
    int32_t (*getstate)(int32_t id);
    void (*setstate)(int32_t id, int32_t value);
};
extern TrailSubmitTable TrailSubmit;

void TRAIL_Reset();
void TRAIL_Start();
void TRAIL_Stop();
uint32_t TRAIL_IsOn();
void TRAIL_SetOn(uint32_t on);
// The names the replay uses for the same two calls.
inline uint32_t TRAIL_State() { return TRAIL_IsOn(); }
inline void TRAIL_SetState(uint32_t on) { TRAIL_SetOn(on); }
// Records this frame's knob (points[0]) and tip (points[1]) and draws the
// strip; batkind is the card's bat field.
void TRAIL_Draw(const float points[2][3], int32_t batkind);
// The tip vertex colour of a fade value for a bat kind.
uint32_t TRAIL_TipColour(int32_t batkind, float fade);
