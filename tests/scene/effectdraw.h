// The flat effects' draws caught at the driver table, on a 640 x 480
// display with an accelerator, and a camera over the field.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/gamestate.h"
#include "grodx/grodex.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "win/mainwin.h"

struct DrawnPoly {
    std::vector<MeshVertex> v;
};
inline std::vector<DrawnPoly> Drawn;

struct EffectDraw : testing::Test {
    GrodexDriverTableRecord saved{};
    void SetUp() override {
        saved = GrodexDriverTable;
        std::memset(&GrodexDriverTable, 0, sizeof GrodexDriverTable);
        GrodexDriverTable.drawquad = [](const MeshVertex *a, const MeshVertex *b, const MeshVertex *c,
                                        const MeshVertex *d) { Drawn.push_back({{*a, *b, *c, *d}}); };
        GrodexDriverTable.drawtri = [](const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) {
            Drawn.push_back({{*a, *b, *c}});
        };
        Drawn.clear();
        DisplayWidth = 640;
        DisplayHeight = 480;
        SceneDevice = {};
        SceneDevice.kind = 1;
        std::memset(&GameArea, 0, sizeof GameArea);
        GameArea.timing.frameTicks = 1;
        CAMERA_StaticCount() = 0;
    }
    void TearDown() override {
        GrodexDriverTable = saved;
        SceneDevice = {};
        Drawn.clear();
    }
    // Eye at the given point looking along +z (yaw 0 looks along +z at pitch 0
    // in the view block; here the record is built straight from angles).
    static CameraRecord camera(float pitch, float yaw, float x, float y, float z) {
        CameraRecord c{};
        VIEW_SetCamera(&c, CameraParams{pitch, yaw, 0.0f, {x, y, z}, 640, 480, 0.0f, 0.0f, 0.5f, 0.4f});
        return c;
    }
    static void project(const CameraRecord &cam, float x, float y, float z, int32_t *sx, int32_t *sy,
                        float *depth) {
        const float p[3] = {x, y, z};
        int32_t s[2];
        VIEW_ProjectPoints(1, p, cam, s, depth);
        *sx = s[0];
        *sy = s[1];
    }
};
