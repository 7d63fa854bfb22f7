#include "app/replaywire.h"

#include "ballgame/gamestate.h"
#include "ingame/replay.h"
#include "ingame/replaydir.h"
#include "saves/savegame.h"
#include "scene/camera.h"
#include "scene/cameradef.h"
#include "scene/scene.h"

namespace {
void transition(int32_t on, int32_t camera, int32_t ticks) {
    int32_t scratch[8] = {};
    CAMERA_Transition(on ? 1 : 0, camera, ticks, scratch);
}
int32_t cameramode() { return Camera.mode; }
int32_t replaystate() {
    const ReplayHead *h = REPLAY_Current();
    return h && GameArea.status.replayviewing ? h->playmode : 0;
}
void statsreset() { CAMERA_StatsReset(); }
}  // namespace

void APP_WireReplay() {
    ReplayHooks.camerastatsreset = statsreset;
    ReplayHooks.camerastatsnext = CAMERA_StatsNext;
    ReplayHooks.cameraendstatsmode = CAMERA_EndStatsMode;
    ReplayHooks.camerasetmode = CAMERA_SetMode;
    ReplayHooks.cameramode = cameramode;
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
