// The fireworks over the field beyond second base: five bursts of small
// coloured squares with short trails, each brightening the palette in its
// colour when it bangs. Presentation only: every draw comes from the
// library's generator, never the game's. Main thread, inside the frame.
#pragma once
#include <cstdint>

struct CameraRecord;

constexpr int32_t FIREWORK_BURSTS = 5;
constexpr int32_t FIREWORK_PARTICLES = 100;
constexpr int32_t FIREWORK_TRAIL = 5;

struct FireworkBurst {
    int32_t count;               // particles in use, odd, 33..97
    int32_t slot;                // trail slot holding the newest points
    int32_t reserved;
    float trail[FIREWORK_TRAIL][FIREWORK_PARTICLES][3];
    float velocity[FIREWORK_PARTICLES][3];   // field units a tick
    int32_t life[FIREWORK_PARTICLES];        // ticks left, 0 dead
    float gravity, drag;
    float changechance;          // a tick's chance of drawing the colour mode again
    int32_t size;                // newest square's edge before perspective; also the flash amount
    int32_t traillength;         // 2..5 points drawn
};
static_assert(sizeof(FireworkBurst) == 12 + 6000 + 1200 + 400 + 12 + 8);

// Colour modes: 0 red, 1 green, 2 blue, 3 yellow, 4 each particle i colour i mod 4.
struct FireworksState {
    int32_t timer[FIREWORK_BURSTS];
    int32_t mode[FIREWORK_BURSTS];
    int32_t restart;             // the next frame starts every burst afresh
    uint32_t palette[256];       // as it stood at the restart
    float flash[3];              // red, green, blue added to the palette
    uint32_t colours[FIREWORK_TRAIL][4];   // per trail step: red, green, blue, yellow
};
extern FireworkBurst FireworkBursts[FIREWORK_BURSTS];
extern FireworksState Fireworks;

// Raised by each scene set-up.
void FIREWORKS_RequestRestart();
void FIREWORKS_BuildColours();
void FIREWORKS_StartBurst(FireworkBurst *b);
// 1 when every particle is dead after the step.
int32_t FIREWORKS_Step(FireworkBurst *b, int32_t ticks);
void FIREWORKS_Draw(const CameraRecord &cam, const FireworkBurst &b, int32_t mode);
