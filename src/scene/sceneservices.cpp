// The scene's small services: the model buffers, the heads' dirty marks and
// the entries it gives the ball game's service table.
#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/park.h"
#include "ballgame/services.h"
#include "cmn/memory.h"
#include "motion/banks.h"
#include "motion/modelfile.h"
#include "scene/camera.h"
#include "scene/cue.h"
#include "scene/figures.h"
#include "scene/modelpool.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "stadium/stadium.h"

uint8_t SceneHeadDirty[GAME_SIDES * GAME_FIELDSLOTS];

ModelInstance *MODEL_Instances() { return static_cast<ModelInstance *>(ModelRends); }
uint8_t *MODEL_InUse() {
    return ModelRends ? reinterpret_cast<uint8_t *>(MODEL_Instances() + SCENE_MODELINSTANCES) : nullptr;
}

void SCENE_AllocModelBuffers() {
    SCENE_FreeModelBuffers();
    int32_t vertices = 0, colours = 0;
    for (const ModelPoolClass &c : ModelPoolClasses) {
        vertices += c.instances * c.vertices;
        colours += c.instances * c.colours;
    }
    ModelRends = reservememadr("ModelRends", int32_t(sizeof(ModelInstance)) * SCENE_MODELINSTANCES + SCENE_MODELINSTANCES, 0);
    ModelBuffers = reservememadr("MdlBuf", vertices * 12 + colours * 4, 0);
    if (!ModelRends || !ModelBuffers) {
        SCENE_FreeModelBuffers();
        return;
    }
    float *v = static_cast<float *>(ModelBuffers);
    uint32_t *c = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(ModelBuffers) + vertices * 12);
    ModelInstance *m = MODEL_Instances();
    for (const ModelPoolClass &k : ModelPoolClasses)
        for (int32_t i = 0; i < k.instances; i++, m++) {
            *m = {};
            for (ModelPartEntry &p : m->parts) p = {nullptr, 0, -1, -1};
            m->capacity = uint32_t(k.vertices);
            m->vertices = v;
            m->colours = c;
            v += k.vertices * 3;
            c += k.colours;
        }
    std::memset(MODEL_InUse(), 0, SCENE_MODELINSTANCES);
}

void SCENE_FreeModelBuffers() {
    if (ModelRends) purgememadr(ModelRends);
    if (ModelBuffers) purgememadr(ModelBuffers);
    ModelRends = ModelBuffers = nullptr;
}

void HEAD_InvalidateAll() { std::memset(SceneHeadDirty, 1, sizeof SceneHeadDirty); }

// The figures are posed in the logic tick; the frame's own step is the head
// cues, the one change a drawn frame makes to the game area (presentation
// fields no logic reads).
void SCENE_UpdatePoses() {
    const float scale = SceneFrame.scale;
    ANIM_RunCues(scale > 0.0f && scale < 1000.0f ? int32_t(scale * 65536.0f) : 0x10000);
}

namespace {
void drawframe() {
    SCENE_UpdatePoses();
    SCENE_DrawFrame();
}
int32_t roofed() { return PARK_Current().roof != 0; }
int32_t number() { return GameArea.status.ballpark; }
void startcue(AnimHead *head, int32_t set, int32_t script) { ANIM_StartCue(head, set, script); }
bool textureextent(int32_t index, float *width, float *height) {
    if (index < 0 || index >= TEAMTEX_PARTS) return false;
    const GameTexture &g = GameTextureTable[index];
    *width = g.rect[2] - g.rect[0];
    *height = g.rect[5] - g.rect[1];
    return true;
}
// Once per game, with the game's textures known: the figures' texture
// coordinates and their render buffers.
void scaletexcoords() {
    MOTION_ScaleTexCoords(MotionBanks[0].image, textureextent);
    if (!ModelRends) SCENE_AllocModelBuffers();
}
void unloadstadium() {
    SCENE_Shutdown();
    SCENE_FreeModelBuffers();
}
}  // namespace

void SCENE_InstallServices() {
    GameServices s = {};
    s.setupstadium = SCENE_SetupStadium;
    s.unloadstadium = unloadstadium;
    s.stadiumroofed = roofed;
    s.stadiumnumber = number;
    s.drawframe = drawframe;
    s.lens = SCENE_Lens;
    s.setfireworks = SCENE_SetFireworks;
    s.scenetoggleflags = SCENE_ToggleFlags;
    s.startcue = startcue;
    s.scaletexcoords = scaletexcoords;
    GAME_MergeServices(&s);
    CameraJoint = SCENE_CameraJoint;
}
