// The movies' ballpark shots through the game's own scene: a generated park
// set up on the software rasteriser in a headless window, as the viewer and
// the park pictures do, drawn at 640 x 480 from each shot's eye and brought
// down to the movies' 320 x 240 by averaging each 2 x 2 block (the nearest-
// texel road's crowd and grass shimmer from frame to frame otherwise, which
// doubles what the clips cost to encode).
// CLIPSCENE_Install fills the movie maker's renderer table with it.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cmn/ticks.h"
#include "datatool.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "madwriter.h"
#include "parkview.h"
#include "plat/files.h"
#include "plat/window.h"
#include "scene/camera.h"
#include "scene/textures.h"
#include "shell/paths.h"
#include "win/display.h"
#include "win/pixels.h"
#include "win/shape.h"
#include "win/threads.h"
#include "win/window.h"

constexpr int32_t CLIPSCENE_W = 320, CLIPSCENE_H = 240;

struct ClipSceneState {
    std::string drivers;   // the folder the driver library is loaded from
    std::string folder;    // the files the scene reads, as drive Q:
    Window *frame = nullptr, *background = nullptr;
    bool hal = false, graphics = false, up = false;
};
inline ClipSceneState ClipScene;

inline void CLIPSCENE_End() {
    if (ClipScene.up) {
        PARKVIEW_Stop();
        CAMERA_Shutdown();
    }
    if (ClipScene.background) removewindow(ClipScene.background);
    if (ClipScene.frame) removewindow(ClipScene.frame);
    ClipScene.frame = ClipScene.background = nullptr;
    if (ClipScene.graphics) restoregraphics();
    if (ClipScene.hal) {
        restorehal();
        GRODEX_closedll();
    }
    DisplayFlags = 0;
    StadiumArtFolder1[0] = DataFolder[0] = 0;
    plat_setdriveroot('Q', nullptr);
    if (!ClipScene.folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ClipScene.folder, ec);
        ClipScene.folder.clear();
    }
    ClipScene.hal = ClipScene.graphics = ClipScene.up = false;
}

inline bool CLIPSCENE_Begin(int32_t park, int32_t timeofday) {
    static bool threads = false;
    if (!threads) {
        initthreads();
        threads = true;
    }
    char pattern[] = "/tmp/velmora-clips-XXXXXX";
    if (!plat_selectwindowbackend("headless") || !mkdtemp(pattern)) return false;
    ClipScene.folder = pattern;
    plat_setdriveroot('Q', pattern);
    std::strcpy(DataFolder, "Q:");
    std::strcpy(StadiumArtFolder1, "Q:");
    bool written = true;
    PARKVIEW_Files(park, true, [&](const std::string &name, const ToolBytes &bytes) {
        written = TOOL_WriteFile((ClipScene.folder + "/" + name).c_str(), bytes) && written;
    });
    GRODEX_setdriverfolder(ClipScene.drivers.c_str());
    ClipScene.hal = written && GRODEX_setdriver("!softtri") && inithal() == 1;
    if (!ClipScene.hal) {
        CLIPSCENE_End();
        return false;
    }
    DisplayFlags = 20;
    DisplayPages = 2;
    ClipScene.graphics = initgraphics(2 * CLIPSCENE_W, 2 * CLIPSCENE_H, 16) == 1;
    if (!ClipScene.graphics) {
        CLIPSCENE_End();
        return false;
    }
    auto &t = GrodexDriverTable;
    t.window(2);
    if (GrodexLock *lock = t.lockwindow()) {
        ClipScene.frame = TEX_WindowOnShape(reinterpret_cast<const ShapeHeader *>(lock->pixels) - 1);
        t.unlockwindow(lock);
    }
    ClipScene.background = createwindow(2 * CLIPSCENE_W, 2 * CLIPSCENE_H, 16, 0);
    if (!ClipScene.frame || !ClipScene.background ||
        !PARKVIEW_Start(park, SCENE_SOFTWARE, timeofday, ClipScene.frame, ClipScene.background)) {
        CLIPSCENE_End();
        return false;
    }
    ClipScene.up = true;
    TimerTicks = 1000;
    return true;
}

inline bool CLIPSCENE_Shot(const double eye[3], const double target[3], ToolImage *image) {
    if (!ClipScene.up) return false;
    PARKVIEW_Look(eye[0], eye[1], eye[2], target[0], target[1], target[2]);
    SCENE_DrawFrame();
    TimerTicks = TimerTicks.load() + 4;   // a frame of a 15-a-second movie on the 60 Hz clock
    const Window &w = *ClipScene.frame;
    if (w.width != 2 * CLIPSCENE_W || w.height != 2 * CLIPSCENE_H) return false;
    *image = ToolImage{CLIPSCENE_W, CLIPSCENE_H, std::vector<uint32_t>(size_t(CLIPSCENE_W) * CLIPSCENE_H)};
    // The page's 16-bit pixels through the window's own format, four to one.
    setcurrentwindow(ClipScene.frame);
    for (int32_t y = 0; y < CLIPSCENE_H; ++y)
        for (int32_t x = 0; x < CLIPSCENE_W; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (int32_t k = 0; k < 4; ++k) {
                const uint8_t *p = windowpixel(w, 2 * x + k % 2, 2 * y + k / 2);
                const uint32_t c = getargb(uint32_t(p[0]) | uint32_t(p[1]) << 8);
                for (int32_t ch = 0; ch < 3; ++ch) sum[ch] += c >> (8 * ch) & 255;
            }
            image->argb[size_t(y) * CLIPSCENE_W + x] =
                0xFF000000u | (sum[2] + 2) / 4 << 16 | (sum[1] + 2) / 4 << 8 | (sum[0] + 2) / 4;
        }
    clearcurrentwindow();
    // A light [1 2 1] smoothing across and down: the stands' noise of seats
    // is what makes a moving shot dear to encode, and at this size it reads
    // as a crowd either way.
    std::vector<uint32_t> &a = image->argb;
    const std::vector<uint32_t> in = a;
    for (int32_t y = 0; y < CLIPSCENE_H; ++y)
        for (int32_t x = 0; x < CLIPSCENE_W; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t sx = std::clamp(x + dx, 0, CLIPSCENE_W - 1), sy = std::clamp(y + dy, 0, CLIPSCENE_H - 1);
                    const uint32_t c = in[size_t(sy) * CLIPSCENE_W + sx], weight = (dx ? 1u : 2u) * (dy ? 1u : 2u);
                    for (int32_t ch = 0; ch < 3; ++ch) sum[ch] += (c >> (8 * ch) & 255) * weight;
                }
            a[size_t(y) * CLIPSCENE_W + x] = 0xFF000000u | (sum[2] + 8) / 16 << 16 | (sum[1] + 8) / 16 << 8 | (sum[0] + 8) / 16;
        }
    return true;
}

// Fills the movie maker's table: the driver library "softtri" is loaded from
// drivers when a clip's park is set up.
inline void CLIPSCENE_Install(const char *drivers) {
    ClipScene.drivers = drivers;
    GEN_MovieParks = {"scene-softtri-2x2-smooth-1", CLIPSCENE_Begin, CLIPSCENE_Shot, CLIPSCENE_End};
}
