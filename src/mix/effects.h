// The effect bus (bus 0) and its reverb: every voice sends a share of its
// sound into the bus, and once per mixed block the reverb runs over the
// bus and its output is added back into the mix. Also the per-voice effect
// level, the voice volume query and the driver library's direction vector.
#pragma once
#include <cstdint>

struct SndFxBus {
    int32_t type;          // 0 off
    int32_t level;         // master level 0..127
    int32_t value1, value2;
};
extern SndFxBus SndFxBuses[1];
constexpr int32_t SND_FXIDLEBLOCKS = 500;   // blocks without a send after which the bus rests

// 0, or a negative status. A bad bus or level is reported and the call goes on.
int32_t SNDfxinitbus(int32_t bus, int32_t level, int32_t type, int32_t value1, int32_t value2);
int32_t SNDfxmasterlevel(int32_t bus, int32_t level);
// 0, -10 before the library starts, -8 for a bad handle. A voice of a group
// changes every playing voice of its group.
int32_t SNDfxlevel(int32_t handle, int32_t bus, int32_t level);
// The software send off (the driver library does the effect) or on again.
void SNDfxsoftwaresend(int32_t on);
int32_t SNDfxsoftwaresendon();

void iSNDplatformfxlevel(int32_t channel, int32_t bus, int32_t send);
int32_t iSNDplatformfxinitbus(int32_t bus, int32_t type);
void iSNDplatformfxinit(int32_t type);
// Run when the library starts (the driver start calls it).
void iSNDfxlibrarystarted();

// The reverb: four all-pass delay lines and two low-passes over mono floats.
uint32_t iSNDnextprime(int32_t rate, float factor);
void iSNDreverbinit(int32_t rate);
void iSNDreverb(int32_t frames, float *buffer);
const uint32_t *iSNDreverblines();   // the four line lengths (primes) in force
float iSNDallpass(int32_t line, float input);   // one all-pass stage alone (tests)
void iSNDmixmono(int32_t frames, const float *stereo, float *mono);
// The bus's idle count (blocks since the last send), for tests.
int32_t iSNDfxidle();

int32_t iSNDvoicevol(int32_t handle);
