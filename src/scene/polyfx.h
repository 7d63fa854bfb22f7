// Animated park polygons: scrolling boards (their texture coordinates slide
// on, or half a texture at a time when triggered) and the scoreboard's
// digits, rewritten only when a total changes. One block per park,
// "polyFX", built after the render polygons.
#pragma once
#include <cstdint>

struct ScrollRecord {
    int32_t polygon;             // index of the render polygon
    float speed, wrap, offset;
    uint16_t active, triggered;
    float base[4];
};

constexpr int32_t POLYFX_SLOTS = 11;
struct DigitSlot {
    int32_t polygon;             // -1 none
    uint8_t digit;
    float scale;                 // 0: no texture width known, the digit is left alone
};

struct PolyFxBlock {
    int32_t hcount, vcount;
    ScrollRecord *hlist, *vlist;   // inside the block
    uint8_t cached[4];           // runs and hits of side 0, then side 1
    DigitSlot slots[POLYFX_SLOTS];
    int32_t countdown;
};

// The park's block, null before POLYFX_Build or after POLYFX_Free.
extern PolyFxBlock *PolyFx;
PolyFxBlock *POLYFX_Build();
void POLYFX_Free();
void POLYFX_CopyCornerCoords(float out[4], int32_t polygon, int32_t vflag);
void POLYFX_ShiftCoords(float values[4], float delta, float wrap);
void POLYFX_Scroll(PolyFxBlock *block, int32_t trigger);
void SCOREBOARD_Update(PolyFxBlock *block);
void SCOREBOARD_SetDigit(PolyFxBlock *block, int32_t slot);
