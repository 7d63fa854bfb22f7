// The development viewer: a test scene drawn through either 3D driver in a
// real window (or headless): textured, lit cubes passing through each other
// over a textured floor, depth-tested on the accelerator road (its depth
// buffer) and painter-sorted on the software road (which has none). "m"
// steps to the next mode (640 x 480, 800 x 600, 1024 x 768, 320 x 240 and
// round), "q" or Escape ends.
//
//   velmora-view [--driver softtri|dx6] [--folder DRIVERS] [--window sdl|headless]
//                [--frames N] [--modes] [--shot FILE.png]
//
// --frames ends after N frames, --modes steps the mode every 60 frames as
// the key would, --shot writes the last frame shown.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "datatool.h"
#include "drivers/renderstates.h"
#include "grodx/cube.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/window.h"
#include "win/display.h"
#include "win/files.h"
#include "win/keyboard.h"
#include "win/threads.h"

#ifndef VELMORA_DRIVER_DIR
#define VELMORA_DRIVER_DIR "."
#endif

namespace {

struct Size {
    int32_t w, h;
};
constexpr Size Sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {320, 240}};

int usage() {
    fprintf(stderr, "usage: velmora-view [--driver softtri|dx6] [--folder DRIVERS] [--window sdl|headless] "
                    "[--frames N] [--modes] [--shot FILE.png]\n");
    return 2;
}

// The floor: one textured quad receding to the back of the scene.
void drawfloor(int32_t w, int32_t h) {
    auto &t = GrodexDriverTable;
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Camera z from 2 at the bottom edge to 12 at the far edge (q = 1 / z).
    MeshVertex n0{-0.5f * fw, fh, 0.1f, 0.5f, 0xFFA0A0A0, 0, 0, 6}, n1{1.5f * fw, fh, 0.1f, 0.5f, 0xFFA0A0A0, 0, 6, 6},
        f1{0.62f * fw, 0.55f * fh, 0.6f, 0.083f, 0xFF404040, 0, 6, 0},
        f0{0.38f * fw, 0.55f * fh, 0.6f, 0.083f, 0xFF404040, 0, 0, 0};
    t.drawquad(&n0, &n1, &f1, &f0);
}

// Three cubes on crossing paths, nearest last unless the driver sorts by depth.
struct Cube {
    float position[3];
    float size, angle;
};
void drawcubes(int32_t frame, bool depthbuffer) {
    float s = static_cast<float>(frame) / 90.0f;
    Cube cubes[3] = {{{-0.9f + 0.6f * std::sin(s), 0.1f, 4.2f + 0.8f * std::cos(s)}, 0.9f, s * 0.4f},
                     {{0.6f * std::cos(s * 0.7f), -0.2f, 4.0f}, 1.0f, s * 0.25f + 0.1f},
                     {{0.9f, 0.3f + 0.3f * std::sin(s * 1.3f), 4.4f - 0.9f * std::sin(s)}, 0.8f, s * 0.33f + 0.5f}};
    if (!depthbuffer)
        std::sort(std::begin(cubes), std::end(cubes), [](const Cube &a, const Cube &b) { return a.position[2] > b.position[2]; });
    for (const Cube &c : cubes) rdrawcube(c.angle, c.position, c.size);
}

bool saveshot(const char *file) {
    std::vector<uint32_t> shot;
    int32_t w = 0, h = 0;
    if (!plat_ddscreenshot(&shot, &w, &h)) {
        const uint32_t *frame = plat_ddheadlessframe(&w, &h);
        if (!frame) return false;
        shot.assign(frame, frame + size_t(w) * h);
    }
    ToolImage image{w, h, shot};
    for (uint32_t &p : image.argb) p |= 0xFF000000u;
    return TOOL_WritePng(file, image);
}

}  // namespace

int main(int argc, char **argv) {
    std::string driver = "dx6", folder = VELMORA_DRIVER_DIR, backend = "sdl", shot;
    int32_t frames = 0;
    bool cycle = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a == "--driver" && (v = value())) driver = v;
        else if (a == "--folder" && (v = value())) folder = v;
        else if (a == "--window" && (v = value())) backend = v;
        else if (a == "--frames" && (v = value())) frames = atoi(v);
        else if (a == "--shot" && (v = value())) shot = v;
        else if (a == "--modes") cycle = true;
        else return usage();
    }
    initdefaultmem();
    initthreads();
    if (!plat_selectwindowbackend(backend.c_str()) || (backend != "headless" && !plat_selectdisplaybackend(backend.c_str()))) {
        fprintf(stderr, "velmora-view: the %s backend cannot start here: %s%s\n", backend.c_str(), plat_windowerror(),
                plat_displayerror());
        return 1;
    }
    GRODEX_setdriverfolder(folder.c_str());
    if (!GRODEX_setdriver(("!" + driver).c_str())) {
        fprintf(stderr, "velmora-view: no 3D driver \"%s\" in %s\n", driver.c_str(), folder.c_str());
        return 1;
    }
    inithal();
    DisplayFlags = 20;   // in a window, two pages
    DisplayPages = 2;
    if (initgraphics(640, 480, 16) != 1) {
        fprintf(stderr, "velmora-view: the display did not start\n");
        return 1;
    }
    auto &t = GrodexDriverTable;
    static uint16_t texels[64 * 64];
    rcubetexture(texels);
    GrodexValue texture = t.talloc(64, 64, GRODEX_TEX_565, 0, 4);
    t.tupdate(texture, texels, nullptr);
    const bool depthbuffer = t.setstate(GRODEX_STATE_DEPTH, 1) != 0;
    t.setstate(GRODEX_STATE_FILTER, 1);
    t.setstate(GRODEX_STATE_MIPMAP, 1);
    t.setstate(GRODEX_STATE_CLEARCOLOUR, 0xFF203050);
    printf("velmora-view: %s, %s; m: next mode, q: quit\n", driver.c_str(),
           depthbuffer ? "depth buffer" : "painter-sorted (no depth buffer)");
    size_t size = 0;
    uint32_t started = plat_milliseconds();
    for (int32_t frame = 0; frames <= 0 || frame < frames; ++frame) {
        uint32_t key = readkey() & 0xFF;
        if (key == 'q' || key == 27) break;
        if (key == 'm' || (cycle && frame > 0 && frame % 60 == 0)) {
            size = (size + 1) % (sizeof Sizes / sizeof Sizes[0]);
            int32_t mode = hal_findmode(Sizes[size].w, Sizes[size].h, 16, 2, 1);
            if (mode && t.setvideomode(mode, 2, 0) && hal_modechanged()) {
                printf("velmora-view: %dx%d\n", DisplayWidth.load(), DisplayHeight.load());
            }
        }
        int32_t w = DisplayWidth.load(), h = DisplayHeight.load();
        clearcurrentwindow();
        t.window(2);
        t.clip(0, 0, w, h);
        t.clearwindow();
        t.settexture(texture);
        drawfloor(w, h);
        rsetviewaspect(0, 0, w, h, 1.0f, 1000.0f, 0.12f);
        rsetvertexformat(0);
        drawcubes(frame, depthbuffer);
        t.settexture(0);
        t.window(0);
        pageflip();
        threadsleep(10);
    }
    uint32_t ms = plat_milliseconds() - started;
    bool written = shot.empty() || saveshot(shot.c_str());
    if (!written) fprintf(stderr, "velmora-view: cannot write %s\n", shot.c_str());
    printf("velmora-view: done after %u ms\n", ms);
    restoregraphics();
    restorehal();
    GRODEX_closedll();
    return written ? 0 : 1;
}
