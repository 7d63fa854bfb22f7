// The generated ballparks' objects as the data tool builds them before they
// are written: vertices in field units (1/16 foot, home plate at the origin,
// first base along +z, third base along -x, up +y), polygons with their row,
// texture, texture coordinates and one light-bank shade per corner.
#pragma once
#include <cstdint>
#include <vector>

#include "parktable.h"

struct GenVertex {
    int32_t x, y, z;
};
struct GenPoly {
    uint16_t flags;
    uint8_t corners;
    uint8_t v[4];
    uint8_t row = 0;
    uint8_t texture = 255;    // past the park's textures: untextured
    uint8_t uv[4] = {0, 0, 0, 0};
    uint8_t shade[4] = {0, 0, 0, 0};   // palette entries of the light banks
};
struct GenUV {
    float u, v;
};
struct GenObject {
    uint32_t kind;
    std::vector<GenVertex> vertices;
    std::vector<GenPoly> polygons;
    std::vector<GenUV> uvs;   // empty: one coordinate (0, 0)
};

// The fence distance (units) at an angle in degrees from the first-base line.
double PARK_Fence(const ParkDimensions &d, double degrees);
// The point on the fence at an angle, at height y.
GenVertex PARK_OnFence(const ParkDimensions &d, double degrees, int32_t y);

// The light banks' shades: one palette a light variant, the same entries.
enum : uint8_t {
    SHADE_FIELD, SHADE_FIELDFAR, SHADE_SEATFRONT, SHADE_SEATBACK, SHADE_CONCRETE, SHADE_SHADOW, SHADE_ROOF,
    SHADE_BOARD, SHADE_LAMP, SHADE_METAL, SHADE_WALLLOW, SHADE_WALLTOP, SHADE_DOME, SHADE_GLOW, SHADE_OUTSIDE,
    SHADE_COUNT
};
// The palette of light variant 'D', 'L' or 'N': SHADE_COUNT entries of red,
// green, blue (0..127) and an unused byte.
std::vector<uint8_t> PARK_Palette(char letter);

// The art over the walls and the collision object: ground, infield, mound
// and bullpens, warning track, stands in the section classes, roofs, the
// always-drawn structure (scoreboard, boards, poles, light towers, dome).
void PARK_ArtObjects(int32_t park, std::vector<GenObject> *objects);
// Texture coordinates and shades given to the wall quads (their corners,
// flags and order stay as they are).
void PARK_DressWall(GenObject *wall, bool foul);
