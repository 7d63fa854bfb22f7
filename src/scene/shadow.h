// The shadow pass's ground work: the sun's shadow-space matrices, the
// shadow texture class by distance, the ball's soft disc and the fielding
// aids laid on the field (the landing mark). Drawing only. Main thread.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

struct CameraRecord;

// Shadow space: a view from straight above turned by the sun angle, and its
// inverse; 3 x 4, rotation rows then translation.
struct SunMatricesRecord {
    float toshadow[12];
    float fromshadow[12];
};
void SHADOW_SunMatrices(float sunangle, SunMatricesRecord *out);

// 0 "SDW_BIG" (128), 1 "SDW_MED" (64), 2 "SDW_SML" (32), 3 "SDW_VSM" (16).
int32_t SHADOW_TextureClass(int32_t detail, int32_t batonly);
int32_t SHADOW_TextureSize(int32_t textureclass);
extern const char *const ShadowTextureNames[4];

// The ball's disc radius at a height, and the fielding aids' size.
float SHADOW_DiscRadius(int32_t height);
int32_t SHADOW_AidSize(int32_t height);

constexpr uint32_t SHADOW_DISCCOLOUR = 0x64000000u;
constexpr uint32_t SHADOW_MARKCOLOUR = 0xBEDC0000u;
constexpr int32_t SHADOW_MARKQUADS = 16;

// Where the markers' polygons go; the default is the clipper.
struct MarkerSubmitTable {
    void (*drawpoly)(int32_t n, const int16_t *indices, const MeshVertex *vertices, const uint32_t *codes,
                     const CameraRecord &cam);
};
extern MarkerSubmitTable MarkerSubmit;

// The segment count of a disc: by its size on screen, 6..36, 36 with the
// centre behind the eye.
int32_t GROUND_DiscSegments(const CameraRecord &cam, const float centre[3], float radius, int32_t screenheight);
void GROUND_Disc(const CameraRecord &cam, float x, float y, float z, float radius, uint32_t centre, uint32_t rim);
// The 64 corners of the reticle's 16 quads (x, y, z each).
void GROUND_LandingMarkPoints(float x, float y, float z, float size, float width, float out[SHADOW_MARKQUADS * 12]);
// The fielder the arrow guides: the last of the fielding side's first nine
// on the field with a controller, in play phase 12; null otherwise.
struct FieldActor;
const FieldActor *GROUND_ArrowFielder();
constexpr uint32_t SHADOW_ARROWCOLOUR = 0xB0FFFF00u;
// The three arrowheads from a fielder at f toward t (height 0), nine points;
// 0 when he stands within 256 units of it (or on it).
int32_t GROUND_ArrowPoints(const float f[3], const float t[3], float out[27]);
void GROUND_FielderArrow(const CameraRecord &cam, const float target[3]);
void GROUND_LandingMark(const CameraRecord &cam, float x, float y, float z, float size, float width, uint32_t colour);
