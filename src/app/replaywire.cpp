/*
 * Joins the replay, its director and the scene by filling their hook tables with function
 * pointers. Most entries are the scene's own calls; the small functions here adapt those whose
 * arguments or data do not fit directly.
 */
#include "app/replaywire.h"

#include <cstddef>
#include <cstring>

#include "ballgame/gamestate.h"
#include "ingame/replay.h"
#include "ingame/replaydir.h"
#include "saves/savegame.h"
#include "scene/camera.h"
#include "scene/cameradef.h"
#include "scene/particles.h"
#include "scene/scene.h"

namespace {
// Reduces the flag to 0 or 1 and lends the camera call a zeroed block, whose contents are dropped
// on return.
void transition(int32_t on, int32_t camera, int32_t ticks) {
    int32_t scratch[8] = {};
    CAMERA_Transition(on ? 1 : 0, camera, ticks, scratch);
}
int32_t cameramode() { return Camera.mode; }
// The play mode counts only while a replay is being viewed; with no current replay, or one not on
// view, the answer is 0.
int32_t replaystate() {
    const ReplayHead *h = REPLAY_Current();
    return h && GameArea.status.replayviewing ? h->playmode : 0;
}
void statsreset() { CAMERA_StatsReset(); }
// The snapshot keeps every field of a dust slot but its start time, which
// the rebuild works out again from the age.
static_assert(offsetof(DustEmitter, start) == 24);
// A slot out of range leaves the caller's buffer untouched.
void dustget(int32_t slot, uint8_t out[24]) {
    if (slot >= 0 && slot < DUST_EMITTERS) std::memcpy(out, &DustEmitters[slot], 24);
}
// Writes the 24 bytes ahead of start and leaves start as it was.
void dustset(int32_t slot, const uint8_t in[24]) {
    if (slot >= 0 && slot < DUST_EMITTERS) std::memcpy(&DustEmitters[slot], in, 24);
}
}  // namespace

void APP_WireReplay() {
    ReplayHooks.camerastatsreset = statsreset;
    ReplayHooks.camerastatsnext = CAMERA_StatsNext;
    ReplayHooks.cameraendstatsmode = CAMERA_EndStatsMode;
    ReplayHooks.camerasetmode = CAMERA_SetMode;
    ReplayHooks.cameramode = cameramode;
    ReplayHooks.dustget = dustget;
    ReplayHooks.dustset = dustset;
    ReplayHooks.particleupdate = PARTICLE_Rebuild;
    ReplayDirHooks.cameralock = CAMERA_Lock;
    ReplayDirHooks.cameraunlock = CAMERA_Unlock;
    ReplayDirHooks.camerarequest = CAMERA_Request;
    ReplayDirHooks.cameraisrequested = CAMERA_IsRequested;
    ReplayDirHooks.cameraloadvariant = CAMERA_LoadVariant;
    ReplayDirHooks.cameratransition = transition;
    ReplayDirHooks.camerasetparams = CAMERA_SetParams;
    ReplayDirHooks.camerasaverestore = CAMERA_SaveRestore;
    CameraReplayState = replaystate;
    SceneHooks.replaydirtakeendflag = REPLAYDIR_TakeEndFlag;
    REPLAY_MergeServices();
    SAVEGAME_MergeReplayServices();
}
