// A camera on a cleared game area with the generated camera files loaded
// and the controller started for the game, plus small helpers to stand
// players on the field and to make one-off definitions.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/services.h"
#include "data/nvram.h"
#include "scene/camera.h"
#include "scene/camerafiles.h"
#include "scene/view.h"

struct CameraGame : ::testing::Test {
    CameraFiles files;
    void SetUp() override {
        memset(&GameArea, 0, sizeof GameArea);
        memset(BallReachOrder, 0, sizeof BallReachOrder);
        GameSetupBlock.atbatcamera = GameSetupBlock.fieldcamera = GameSetupBlock.cameracut = 0;
        GAME_SetServices(nullptr);
        CameraJoint = [](const FieldActor *a, int32_t out[3], int32_t *yaw, int32_t *pitch) {
            out[0] = a->anim.pos[0], out[1] = a->anim.pos[1] + 72, out[2] = a->anim.pos[2];
            *yaw = *pitch = 0;
        };
        LENS_Normal();
        files.load();
        CAMERA_InitGame();
    }
    void TearDown() override { GAME_SetServices(nullptr); }
    // Field actor i on the field at (x, y, z).
    FieldActor *stand(int32_t i, int32_t x, int32_t y, int32_t z) {
        FieldActor &a = GameArea.actors[i];
        a.flagsA |= ACTOR_ACTIVE;
        a.anim.pos[0] = x, a.anim.pos[1] = y, a.anim.pos[2] = z;
        return &a;
    }
    static uint32_t offset(const FieldActor *a) { return GAME_ActorOffset(a); }
    static void ball(int32_t x, int32_t y, int32_t z) {
        GameArea.ball.pos[0] = x, GameArea.ball.pos[1] = y, GameArea.ball.pos[2] = z;
    }
    // A definition that snaps a fixed eye to (x, y, z) looking at the ball.
    static CameraDef fixed(const char *name, int32_t x, int32_t y, int32_t z) {
        CameraDef d;
        memset(&d, 0, sizeof d);
        strncpy(d.name, name, sizeof d.name - 1);
        d.eyevalue[0] = x, d.eyevalue[1] = y, d.eyevalue[2] = z;
        d.look1 = SUBJ_BALL;
        d.yawmode = d.pitchmode = 2;
        d.eyepart = d.anglepart = 1;
        d.blendrate = 1;
        d.zoom = 65536;
        d.eyeleastx = -100000, d.eyegreatestz = 100000, d.eyeleasty = -100000, d.eyegreatesty = 100000;
        d.limitcx = 50000, d.limitcz = -50000, d.limitradius = 1, d.limitdepth = 100000;
        return d;
    }
    // Replaces the loaded table with these records (phases all 0).
    void use(const std::vector<CameraDef> &defs) {
        files.defs = defs;
        files.remake();
        ToolBytes zero(CAMERA_PHASEBYTES, 0);
        *files.file("zgamecam.pha") = zero;
        files.load();
        CameraDefs.currentnumber = -1;
        Camera.currentdef = Camera.blendtarget = -1;
        Camera.blendactive = 0;
    }
};
