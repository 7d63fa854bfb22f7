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

// The software road's ground pack: "infl" S x S and "outf" T x T 16-bit
// images and the frame they lie in.
struct GroundPackRecord {
    void *file;                  // the loaded pack, null: no ground (the frame only clears)
    const uint16_t *infield, *outfield;
    int32_t size, tile;          // S and T
    int32_t a, b;                // home plate's texel in the infield image
    float scale;                 // world units a texel
    uint32_t wrapmask;
    float corners[12];           // the image's corners in the ground frame
    int32_t outlinebuilt;
    int32_t outlinecount;
    float outline[2 * 512 * 3];  // both ends of every wall segment, pushed out
};
extern GroundPackRecord GroundPack;

// The pack's file name for the display depth, detail flag and ground set.
void GROUND_PackName(int32_t depth, int32_t highdetail, int32_t set, char *out, uint32_t size);
// 1 when the shape file holds "infl" of size x size and "outf" of tile x
// tile pixels, both 16-bit and unpacked, with their pixels inside the file.
int32_t GROUND_CheckPack(const void *file, uint32_t bytes, int32_t size, int32_t tile, const uint16_t **infield,
                         const uint16_t **outfield);
// Takes a pack image already loaded (the caller's block, purged by
// GROUND_Free): 1, or 0 when the check refuses it (nothing kept).
int32_t GROUND_UsePack(void *file, uint32_t bytes, int32_t highdetail, int32_t set);
// The ground-frame point seen through a screen pixel, in texels from home,
// through the ground camera's picking record: 1, or -1 off the ground.
int32_t GROUND_ScreenToGround(int32_t x, int32_t y, const CameraRecord &inverse, float out[3]);
// The rows drawn by the last GROUND_DrawSpans, [top, bottom).
extern int32_t GroundRows[2];
