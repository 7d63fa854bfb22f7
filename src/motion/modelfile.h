// The figures' half of the motion files: the 33 model records of the main
// file read through one view, the detail sets each kind of figure draws with
// (the load check sizes the parts by them), the texture-slot size table, the
// head-morph table and the morph frames of "yMdlAnim.ma". Only images that
// passed MOTION_CheckMain / MOTION_CheckMorph are read here.
#pragma once
#include <cstdint>

#include "motion/motionfile.h"

constexpr int32_t MODEL_HEAD = 8;             // the morphed head record
constexpr int32_t MODEL_BALL = 1, MODEL_BAT = 2;
constexpr uint32_t MODEL_MORPHED = 0x8000;    // part-id bit: the morphable copy
constexpr int32_t MODEL_MAXPARTVERTS = 118;   // the emitter's projected buffer
constexpr int32_t MODEL_MAXPOLYS = 2048;      // triangles, and quads, of one part
constexpr int32_t MODEL_MAXBALLVERTS = 50;
constexpr int32_t MODEL_MAXBATVERTS = 25, MODEL_BATNORMALS = 16;
constexpr int32_t MODEL_HEADBIASED = 11, MODEL_HEADTRIANGLES = 11 + 175;

// A checked record's counts and where its arrays start in the image. Arrays
// are read through the byte helpers: offsets in the file need not be aligned.
struct ModelView {
    uint32_t skeleton, joints;     // descriptor and its joint count
    uint32_t vertices, normals, blends, triangles, quads;
    uint8_t *jointverts, *verts, *jointnormals, *normaldata, *blendcounts, *blendpairs, *tris, *quaddata;
};
void MOTION_Model(uint8_t *image, int32_t index, ModelView *out);

// The five kinds of figure and the parts of their four detail sets, most
// detailed first (ids are record numbers, MODEL_MORPHED | 8 the morphed
// head); a set's part count is its first zero-free run.
enum : int32_t { DETAIL_BATTING, DETAIL_CATCHER, DETAIL_FIELDING, DETAIL_PLATEUMPIRE, DETAIL_UMPIRE, DETAIL_KINDS };
struct DetailSet {
    int32_t count;
    uint32_t parts[6];
};
extern const DetailSet DetailSets[DETAIL_KINDS][4];
// The pool class each detail set must fit: vertices and colours (normals).
struct DetailCapacity { uint32_t vertices, colours; };
extern const DetailCapacity DetailCapacities[4];

// The model half of the main file's check (called by MOTION_CheckMain).
int32_t MOTION_CheckModels(const uint8_t *image, uint32_t size, char *why, uint32_t whysize);

// The GameTextureTable indices that size UV sets 0..3 of a slot, -1 ending.
extern const int16_t TextureSlotSizes[14][4];

// Turns the file's 1/256 texture coordinates into floats, once per loaded
// image: set k's integers are copied into set k + 1, then set k is scaled by
// the width and height of its slot's table entry (size answers them; false
// leaves the set's values as they are). A second call on the image does
// nothing.
using TextureExtent = bool (*)(int32_t index, float *width, float *height);
void MOTION_ScaleTexCoords(uint8_t *image, TextureExtent size);
bool MOTION_TexCoordsScaled(const uint8_t *image);

// The morph file's set for a model id: every set is the head's whatever its
// model word says, so id 8 answers set 0 when there is one; -1 otherwise.
int32_t MOTION_FindModelAnim(const uint8_t *morph, uint32_t size, int32_t id);
uint32_t MOTION_MorphEntries(const uint8_t *morph, int32_t set);
uint32_t MOTION_MorphFrames(const uint8_t *morph, int32_t set, uint32_t entry);
// Adds (sign 1) or takes away (sign -1) one frame's deltas on count vertices
// of 8 bytes. A frame whose codes would run past the file's end is skipped
// whole: false and nothing changed.
bool MOTION_ApplyMorphFrame(const uint8_t *morph, uint32_t size, int32_t set, uint32_t entry, uint32_t frame,
                            uint8_t *verts, uint32_t count, int32_t sign);

// The one morphable model: the head record of the loaded main file, its
// vertex count, and the entry and frame applied to it now. Set up at bank
// load (entry 0, frame -1); the drawing moves it.
struct MorphTableEntry {
    int32_t model;                 // 8, or -1 while no bank is loaded
    uint8_t *verts;
    uint32_t count;
    uint16_t entry;
    int16_t frame;
    int32_t set;                   // the morph file's set, -1 none
};
extern MorphTableEntry MorphTable;
void MOTION_SetupMorphTable(uint8_t *image, const uint8_t *morph, uint32_t morphsize);
