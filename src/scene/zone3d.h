// The software road's dirty rectangles during a ball game: the zones drawn
// over the still background this frame, copied from the background window
// to the screen at the end of the frame (and again the next frame, so both
// pages agree). Every call but ZONE3D_Flush and ZONE3D_Reset does nothing
// unless the 3D device is the software rasteriser. Main thread only.
#pragma once
#include <cstdint>

struct Zone3DRecord {
    int32_t stamp;               // the half-height flag when the zone was started
    int32_t minx, miny, maxx, maxy;   // inclusive
};
static_assert(sizeof(Zone3DRecord) == 20);

struct Zone3DState {
    int32_t capacity;            // zones per list
    Zone3DRecord *block;         // "vlZONE%d": two lists of capacity records
    Zone3DRecord *current, *previous;
    int32_t count, previouscount;
    int32_t grown;               // index of the zone being grown in the current list, -1 none
    int32_t pending;
};
extern Zone3DState Zone3D;

void ZONE3D_Init(int32_t n);
void ZONE3D_Free();
void ZONE3D_Reset();
// A full list keeps growing its last zone instead of starting a new one.
void ZONE3D_NewRect();
void ZONE3D_ExtendRect(int32_t x, int32_t y);
void ZONE3D_AddRect(int32_t x, int32_t y, int32_t w, int32_t h);
void ZONE3D_Flush();
