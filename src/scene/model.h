// The figures' model instances: the texture parts a figure's 14 slots name,
// the instance pool handed out per frame, the head's morph on the shared head
// record, and the skinned, lit transform of a figure's parts by the skeleton
// the scene built where it draws him. Reads the game, writes only the
// scene's buffers (and the head record's vertices, which are the picture's).
#pragma once
#include <cstdint>

#include "motion/anim.h"
#include "motion/modelfile.h"
#include "scene/modelpool.h"

struct FieldActor;
struct ShapeHeader;
struct DynTexture;

constexpr int32_t MODEL_TEXTUREPARTS = 92;
constexpr int32_t MODEL_UNIFORMSET = 37;      // records of one uniform set; the second follows
constexpr int32_t MODEL_FARDETAIL = 6400;     // detail distance from which figures take the far textures

struct TexturePart {
    int32_t gametexture;         // GameTextureTable index
    int32_t uvset;               // 0..3, set by the slot choice
    uint8_t width, height;       // texels of the part
    const ShapeHeader *image;
    DynTexture *texture;
    int32_t word;                // -1
};
extern TexturePart TexturePartTable[MODEL_TEXTUREPARTS];
extern const int16_t TexturePartTextures[MODEL_TEXTUREPARTS];

// The card fields and role bits the slot choice reads, from a field actor.
struct FigureLook {
    uint32_t roles;              // ANIMF_ role bits
    int32_t side;                // bit 7 of flag word A
    int32_t alternate;           // bit 21 of flag word B
    int32_t slot;                // 0..9
    uint32_t cardA, cardB, cardH;
    int32_t bat;                 // the bat texture's card field
};
FigureLook MODEL_LookOf(const FieldActor *actor);

// Fills the 14 slots: look null for an umpire, plate 1 for the plate umpire.
// Every chosen record is refreshed from its GameTextureTable record.
void MODEL_ChooseTextureSlots(int32_t slots[14], const FigureLook *look, int32_t distance, int32_t plate);

// The part ids' records of the loaded main file (0x8000 asks for the
// morphed head); the first free instance holding their vertices and
// colours, marked in use, or null.
ModelInstance *MODEL_AllocInstance(const uint32_t *parts, int32_t count, const FigureLook *look, int32_t plate,
                                   int32_t distance);
void MODEL_ClearInUse();
// The morph entry and frame the head shows, brought onto the head record.
void MODEL_ApplyMorph(ModelInstance *instance, int32_t entry, int32_t frame);
// Morph, skin by the built skeleton, and light when lighting is set.
void MODEL_TransformInstance(ModelInstance *instance, const AnimJointBuild &build, int32_t entry, int32_t frame,
                             int32_t lighting);
void MODEL_MatMul3(const float *a, const float *b, float *out);
// Lights count normals (1/4096 units, 8 bytes each) turned by rotation.
void MODEL_LightNormals(uint32_t *out, const uint8_t *normals, uint32_t count, const float rotation[9]);
// The record of a part id in the loaded main file; false while none is loaded.
bool MODEL_PartView(uint32_t id, ModelView *out);
