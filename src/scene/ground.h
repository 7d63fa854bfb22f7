// The playing surface: on the software road the ground rows filled from the
// infield image and the repeating outfield tile; on every road the field's
// markings (home plate, batter's boxes, running lane, coaches' boxes, foul
// lines) as flat polygons through the clipper and the three bases as
// models. Coordinates in field units unless said.
#pragma once
#include <cstdint>

struct CameraRecord;
struct ClipModel;
struct DynTexture;

constexpr uint32_t GROUND_BACKDROP = 0xFF507048;
constexpr uint32_t GROUND_TINT = 0xFFA87040;
constexpr int32_t GROUND_MARKINGS = 26;
constexpr int32_t GROUND_FOULQUADS = 69;

// What the markings draw with: the chalk texture and the base's model and
// texture (null draws them untextured, or no bases).
struct GroundArtRecord {
    DynTexture *chalk;
    DynTexture *base;
    const ClipModel *basemodel;
};
extern GroundArtRecord GroundArt;

// Each 8-bit channel c - round((c - t) x k); the top byte dropped.
uint32_t GROUND_BlendColour(uint32_t c, uint32_t t, int32_t k);
// The corner colours (alpha included) of marking k at light progress p (16.16).
void GROUND_MarkingColours(int32_t k, int32_t progress, uint32_t out[4]);
void GROUND_DrawStrip(int32_t n, const float *points, const CameraRecord &cam, uint32_t colour);
void GROUND_DrawBase(const CameraRecord &cam, int32_t x, int32_t z);
// The 69 quads of a foul line, four points each in quarter field units: 0
// the third-base line, 1 the first-base line.
void GROUND_FoulLine(int32_t line, float out[GROUND_FOULQUADS * 12]);
