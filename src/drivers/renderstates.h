// The render states the ball game sets on the 3D drivers, with what each
// value means on the two roads the rasteriser is built for: the software
// road (device kind 4, no depth buffer: the scene sorts its polygons) and
// the accelerator road (device kind 5: depth buffer, blending, mip levels,
// bilinear filtering). A driver answers 0, and keeps its value, for a value
// above the highest its road takes; the scene falls back where it asks for
// more than a road has (state 11 value 3, for instance).
#pragma once
#include <cstdint>

enum : int32_t {
    GRODEX_STATE_SURFACE = 2,      // bias toward the camera for what lies on a surface
    GRODEX_STATE_CLEARCOLOUR = 3,  // ARGB that clearwindow fills with
    GRODEX_STATE_DEPTHFUNC = 4,    // depth comparison
    GRODEX_STATE_SHADING = 5,      // per-vertex colour
    GRODEX_STATE_DEPTH = 6,        // depth buffer test and write
    GRODEX_STATE_FILTER = 7,       // texel filtering
    GRODEX_STATE_DEPTHMASK = 9,    // depth writes held
    GRODEX_STATE_ADDRESS = 10,     // texture addressing
    GRODEX_STATE_MIPMAP = 11,      // mip level choice
    GRODEX_STATE_PERSPECTIVE = 13, // perspective-correct texture coordinates
    GRODEX_STATE_BLEND = 104,      // see-through drawing
    GRODEX_STATE_LINEDOUBLE = 708, // a half-height frame doubled to the whole page
};

enum : int32_t { GRODEX_ROAD_SOFTWARE = 0, GRODEX_ROAD_ACCEL = 1 };

struct GrodexStateMeaning {
    int32_t id;
    int32_t initial;
    int32_t highest[2];   // by road; -1: any 32-bit value
    const char *meaning;
};

// State 8 (cull) is the drivers' own (grodexdriver.h) and the same on both roads.
inline constexpr GrodexStateMeaning GrodexStateTable[] = {
    {GRODEX_STATE_SURFACE, 0, {2, 2},
     "n > 0: drawn as if n/512 of the depth nearer, so bases, lines and the ball stay visible on the ground they "
     "touch; on the software road, which draws in the scene's order, it changes nothing"},
    {GRODEX_STATE_CLEARCOLOUR, 0, {-1, -1}, "the ARGB colour clearwindow fills the page with (alpha ignored)"},
    {GRODEX_STATE_DEPTHFUNC, 0, {0, 1}, "0: a pixel as near as or nearer than the one drawn passes; 1: only nearer"},
    {GRODEX_STATE_SHADING, 1, {1, 1},
     "0: a triangle takes its first vertex's colour all over; 1: colours blend between the vertices (the sky's "
     "gradient)"},
    {GRODEX_STATE_DEPTH, 0, {0, 1},
     "1: the depth buffer tests every pixel and keeps the nearest (clearwindow and the page flip empty it); the "
     "software road has none"},
    {GRODEX_STATE_FILTER, 0, {0, 1}, "0: the nearest texel; 1: bilinear between the four nearest"},
    {GRODEX_STATE_DEPTHMASK, 0, {1, 1}, "1: depth is tested but not written (see-through layers)"},
    {GRODEX_STATE_ADDRESS, 0, {0, 1}, "0: texture coordinates wrap; 1: they clamp to the edge texels"},
    {GRODEX_STATE_MIPMAP, 0, {0, 1},
     "0: level 0 only; 1: the level nearest to one texel a pixel, chosen at each pixel"},
    {GRODEX_STATE_PERSPECTIVE, 1, {1, 1}, "0: texture coordinates affine in screen space; 1: perspective-correct"},
    {GRODEX_STATE_BLEND, 0, {2, 2},
     "0: texels of alpha 0 are left out, the rest drawn solid; 1: texel alpha times vertex alpha blends over the "
     "page; 2: the same amount added to the page (glows)"},
    {GRODEX_STATE_LINEDOUBLE, 0, {3, 3},
     "n > 0: the frame is drawn into the top half rows and flushwindow doubles it over the page: 1 each row twice, "
     "2 the second copy at half brightness, 3 the second copy black"},
};

inline constexpr const GrodexStateMeaning *grodexstatemeaning(int32_t id) {
    for (const GrodexStateMeaning &m : GrodexStateTable)
        if (m.id == id) return &m;
    return nullptr;
}

// Whether a road takes the value for the state (a state not in the table: no).
inline constexpr bool grodexstatetakes(int32_t road, int32_t id, int64_t value) {
    const GrodexStateMeaning *m = grodexstatemeaning(id);
    if (!m) return false;
    int32_t top = m->highest[road ? 1 : 0];
    return top < 0 ? value >= INT32_MIN && value <= UINT32_MAX : value >= 0 && value <= top;
}
