// The figures' pass: which of the 24 figures are seen and at what detail,
// each one's skeleton built where he is drawn (on the mound's surface) into
// the scene's own records, the draw list ordered by depth, and the polygon
// emitter that turns an instance (and the bat in the hands) into sorted,
// textured, lit polygons for the driver.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"
#include "motion/anim.h"
#include "scene/model.h"

struct CameraRecord;
struct DynTexture;
struct FieldActor;

constexpr int32_t FIGURE_COUNT = 24;          // 20 players, then the 4 umpires (20 the plate umpire)
constexpr int32_t FIGURE_PLATEUMPIRE = 20;
constexpr float FIGURE_NEAR = 848.0f;         // detail distance of a near figure
constexpr float FIGURE_TOONEAR = 80.0f;       // at or below: the eye is inside him

// The scene's record of a figure for the frame being drawn.
struct SceneFigureRecord {
    ModelInstance *instance;     // null: not drawn this frame
    int32_t position[3];         // drawn position, field units
    int32_t mirror;
    int32_t detail;              // detail distance, truncated
    AnimJointBuild build;
};
extern SceneFigureRecord SceneFigures[FIGURE_COUNT];

// The draw list: 27 slots by depth, slot 0 the farthest.
enum : uint32_t { DRAW_PLAYER = 1, DRAW_UMPIRE = 2, DRAW_BALL = 3, DRAW_BAT = 4 };
constexpr int32_t SCENE_DRAWSLOTS = 27;
struct SceneDrawEntry {
    uint32_t kind;
    int32_t depth;
    int32_t figure;              // 0..23 for figures, -1 otherwise
};
struct SceneDrawListRecord {
    SceneDrawEntry pool[SCENE_DRAWSLOTS];
    int32_t used;
    SceneDrawEntry *slot[SCENE_DRAWSLOTS];
};
extern SceneDrawListRecord SceneDrawList;
void MODEL_ClearDrawList();
// Inserts a kind-3 or kind-4 entry among the occupied slots by depth.
void MODEL_InsertByDepth(uint32_t kind, int32_t depth);

// The detail distance of a view depth: K x z / s, K = truncate(height x 300 / 240).
float MODEL_DetailDistance(float depth, const CameraRecord &cam, int32_t screenheight);
// The detail set kind of a figure (DETAIL_ kinds); look null for an umpire.
int32_t MODEL_FigureKind(const FigureLook *look, int32_t plate);
// The instance of the most detailed set the distance and the pool allow.
ModelInstance *MODEL_ChooseParts(int32_t kind, const FigureLook *look, int32_t plate, int32_t distance);

// The bat in the hands: its matrix (bat units, a quarter of model units, to
// model units), its rotation for lighting and its trail points.
struct BatDrawRecord {
    float rot[9], trans[3];
    float light[9];
    float trail[2][3];
    int32_t prepared;
};
extern BatDrawRecord BatDraw;
void MODEL_PrepareBat(const SceneFigureRecord &figure);

// The cameras' joint (their CameraJoint hook, set by SCENE_InstallServices):
// joint 4 of the actor's skeleton, built from his present pose where
// ANIM_JointPos would build it (at his position, mirrored for a mirrored
// player) but into a buffer of the scene's, so the head, its build words and
// the logic's joint arrays stay as they were; the joint's yaw (third angle)
// and pitch (second) words. A head whose skeleton lacks joint 4 gives the
// chest-height default over the position, with both words 0.
void SCENE_CameraJoint(const FieldActor *actor, int32_t out[3], int32_t *poseyaw, int32_t *posepitch);

// The emitter's buffers, reset for each figure or object.
constexpr int32_t MODEL_SORTMAX = 2 * MODEL_MAXPOLYS;
struct ModelPolyRecord {
    MeshVertex v[4];
    uint8_t codes[4];
    DynTexture *texture;
};
struct ModelDrawListRecord {
    MeshVertex projected[MODEL_MAXPARTVERTS];
    uint8_t codes[MODEL_MAXPARTVERTS];
    const uint32_t *colours;     // the colour source, null with lighting off
    ModelPolyRecord tris[MODEL_MAXPOLYS], quads[MODEL_MAXPOLYS];
    int32_t keys[MODEL_SORTMAX], values[MODEL_SORTMAX];
    int32_t ntris, nquads, nentries;
};
extern ModelDrawListRecord ModelDrawList;

struct PolyBatch {
    int32_t mirror;
    int32_t bias;
    const int32_t *slots;        // the instance's 14, or null with a fixed texture
    uint32_t triangles, quads;
    const uint8_t *tris, *quaddata;
};
// What the flush hands the driver; the defaults call the mesh layer. Tests
// count through their own.
struct ModelSubmitTable {
    int32_t (*settexture)(DynTexture *texture);
    void (*drawtri)(const MeshVertex *v, const uint8_t *codes);
    void (*drawquad)(const MeshVertex *v, const uint8_t *codes);
};
extern ModelSubmitTable ModelSubmit;

void MODEL_ResetPolys();
void MODEL_EmitPolys(const PolyBatch &batch);
// Every polygon with the GameTextureTable record's texture and offsets, UV set 0.
void MODEL_EmitPolysFixed(const PolyBatch &batch, int32_t gametexture);
// Sorts and, in mode 2 only, submits.
void MODEL_FlushPolys(int32_t mode);
// The back-face rule on screen points: kept when the signed area is <= 0, or >= 0 mirrored.
bool MODEL_FacesViewer(const MeshVertex &a, const MeshVertex &b, const MeshVertex &c, int32_t mirror);

void MODEL_DrawInstance(const ModelInstance *instance);
void MODEL_DrawBatter(const ModelInstance *instance, const FigureLook &look);
// The bat's texture by the card's bat field: 240, 238, 239.
int32_t MODEL_BatTexture(int32_t field);
