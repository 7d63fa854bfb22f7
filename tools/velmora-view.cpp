// The development viewer, through either 3D driver in a real window (or
// headless). Without --park: textured, lit cubes passing through each other
// over a textured floor, depth-tested on the accelerator road (its depth
// buffer) and painter-sorted on the software road (which has none); "m"
// steps to the next mode (640 x 480, 800 x 600, 1024 x 768, 320 x 240 and
// round). With --park N (0..32): the generated park drawn by the scene as
// the game draws it, from a view circling high over the stands or from one
// of the named views; "p" the next park, "t" the next time of day, "v" the
// next view. "q" or Escape ends.
//
//   velmora-view [--driver softtri|dx6] [--folder DRIVERS] [--window sdl|headless]
//                [--frames N] [--modes] [--shot FILE.png]
//                [--park N [--time day|dusk|night] [--view circle|home|centre|blimp|firstbase]]
//
// --frames ends after N frames, --modes steps the mode every 60 frames as
// the key would, --shot writes the last frame shown.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "cmn/ticks.h"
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
#include "win/window.h"
#include "parkview.h"
#include "plat/files.h"
#include "scene/camera.h"
#include "scene/textures.h"
#include "shell/paths.h"
#include "win/shape.h"

#ifndef VELMORA_DRIVER_DIR
// Fallback for --folder when the build names no driver folder: the directory the viewer is started
// from.
#define VELMORA_DRIVER_DIR "."
#endif

namespace {

struct Size {
    int32_t w, h;
};
// Listed in the order the mode key steps through them. The first entry must match the size main
// opens with, so that the first step goes to 800 x 600 and not back to the mode already showing.
constexpr Size Sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {320, 240}};

// Returns 2 so that a bad command line can be told from the 1 that main returns for a failed
// start, park or shot.
int usage() {
    fprintf(stderr, "usage: velmora-view [--driver softtri|dx6] [--folder DRIVERS] [--window sdl|headless] "
                    "[--frames N] [--modes] [--shot FILE.png]\n"
                    "       [--park N [--time day|dusk|night] [--view circle|home|centre|blimp|firstbase]]\n");
    return 2;
}

// The floor: one textured quad receding to the back of the scene.
void drawfloor(int32_t w, int32_t h) {
    // The corners are already projected, in window pixels, so no view has to be set first. At 640
    // x 480 the near edge runs from x = -320 to 960 at y = 480 and the far edge from 243.2 to
    // 396.8 at y = 264; the overhang on both sides is left to the clip rectangle.
    auto &t = GrodexDriverTable;
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Camera z from 2 at the bottom edge to 12 at the far edge (q = 1 / z).
    MeshVertex n0{-0.5f * fw, fh, 0.1f, 0.5f, 0xFFA0A0A0, 0, 0, 6}, n1{1.5f * fw, fh, 0.1f, 0.5f, 0xFFA0A0A0, 0, 6, 6},
        f1{0.62f * fw, 0.55f * fh, 0.6f, 0.083f, 0xFF404040, 0, 6, 0},
        f0{0.38f * fw, 0.55f * fh, 0.6f, 0.083f, 0xFF404040, 0, 0, 0};
    // Corners go round the outline: near left, near right, far right, far left.
    t.drawquad(&n0, &n1, &f1, &f0);
}

// Three cubes on crossing paths, nearest last unless the driver sorts by depth.
struct Cube {
    float position[3];
    float size, angle;
};
// Positions and angles come from the frame number alone, so a given frame has the same layout
// however fast the loop runs.
void drawcubes(int32_t frame, bool depthbuffer) {
    float s = static_cast<float>(frame) / 90.0f;
    // The first cube's depth swings between 3.4 and 5.0 and the third's between 3.5 and 5.3, while
    // the second stays at 4.0, so the drawing order has to be found afresh each frame.
    Cube cubes[3] = {{{-0.9f + 0.6f * std::sin(s), 0.1f, 4.2f + 0.8f * std::cos(s)}, 0.9f, s * 0.4f},
                     {{0.6f * std::cos(s * 0.7f), -0.2f, 4.0f}, 1.0f, s * 0.25f + 0.1f},
                     {{0.9f, 0.3f + 0.3f * std::sin(s * 1.3f), 4.4f - 0.9f * std::sin(s)}, 0.8f, s * 0.33f + 0.5f}};
    // Sorts whole cubes by the depth of their centres, farthest first. At frame 0 the depths are
    // 5.0, 4.0 and 4.4, so the first cube is drawn, then the third, then the second.
    if (!depthbuffer)
        std::sort(std::begin(cubes), std::end(cubes), [](const Cube &a, const Cube &b) { return a.position[2] > b.position[2]; });
    for (const Cube &c : cubes) rdrawcube(c.angle, c.position, c.size);
}

// Must run while the display is still up. It asks the display for a screenshot first and falls
// back to the headless frame; false means neither had a picture or the PNG could not be written.
bool saveshot(const char *file) {
    std::vector<uint32_t> shot;
    int32_t w = 0, h = 0;
    if (!plat_ddscreenshot(&shot, &w, &h)) {
        const uint32_t *frame = plat_ddheadlessframe(&w, &h);
        if (!frame) return false;
        shot.assign(frame, frame + size_t(w) * h);
    }
    ToolImage image{w, h, shot};
    // Forces alpha to opaque, so a pixel held as 0x00203050 is written as 0xFF203050.
    for (uint32_t &p : image.argb) p |= 0xFF000000u;
    return TOOL_WritePng(file, image);
}

// ---- a park through the scene ----

const char *const Views[] = {"circle", "home", "centre", "blimp", "firstbase"};
// Indexed with timeofday - 1, because the time of day counts from 1.
const char *const Times[] = {"day", "dusk", "night"};

// Carries the choices across restarts of the scene. The two windows belong to the running park:
// startpark fills them, stoppark removes them.
struct ParkRun {
    std::string folder;   // the files the scene reads, on drive P:
    int32_t park = 0, timeofday = 1, view = 0;
    Window *frame = nullptr, *background = nullptr;
    bool software = false;
};

bool startpark(ParkRun &r) {
    // Files are written before PARKVIEW_Start; main has already mapped drive P: to this folder.
    PARKVIEW_Files(r.park, r.software, [&](const std::string &name, const ToolBytes &bytes) {
        TOOL_WriteFile((r.folder + "/" + name).c_str(), bytes);
    });
    const int32_t w = DisplayWidth.load(), h = DisplayHeight.load();
    auto &t = GrodexDriverTable;
    t.window(2);
    if (GrodexLock *lock = t.lockwindow()) {
        // The shape header sits directly in front of the pixels, so stepping back one header from
        // the locked pixels finds it.
        r.frame = TEX_WindowOnShape(reinterpret_cast<const ShapeHeader *>(lock->pixels) - 1);
        t.unlockwindow(lock);
    }
    r.background = createwindow(w, h, 16, 0);
    if (!PARKVIEW_Start(r.park, r.software ? SCENE_SOFTWARE : 5, r.timeofday, r.frame, r.background)) {
        fprintf(stderr, "velmora-view: park %d: %s\n", r.park, STADIUM_Error);
        return false;
    }
    printf("velmora-view: park %d (%s), %s, %s view\n", r.park, StadiumRecords[r.park].code, Times[r.timeofday - 1],
           Views[r.view]);
    return true;
}

// The scene is stopped before the windows it was given are removed. Clearing the pointers keeps a
// second call from removing them twice.
void stoppark(ParkRun &r) {
    PARKVIEW_Stop();
    CAMERA_Shutdown();
    if (r.background) removewindow(r.background);
    if (r.frame) removewindow(r.frame);
    r.frame = r.background = nullptr;
}

// False means only that a park failed to start; a quit key or reaching the frame count both return
// true.
bool runpark(ParkRun &r, int32_t frames) {
    if (!startpark(r)) return false;
    // Lives outside the restarts, so the circling view carries on from the same angle after a
    // change of park or time.
    int32_t turn = 0;
    for (int32_t frame = 0; frames <= 0 || frame < frames; ++frame) {
        uint32_t key = readkey() & 0xFF;
        if (key == 'q' || key == 27) break;
        // Park and time of day are handed over only at the start, so changing either means a full
        // stop and start.
        if (key == 'p' || key == 't') {
            stoppark(r);
            // Both choices wrap: the last park is followed by park 0, and time 3 gives 3 % 3 + 1 =
            // 1, day again.
            if (key == 'p') r.park = (r.park + 1) % STADIUM_COUNT;
            else r.timeofday = r.timeofday % 3 + 1;
            if (!startpark(r)) return false;
        }
        // The view only picks the camera call below, so it changes without a restart.
        if (key == 'v') {
            r.view = (r.view + 1) % 5;
            printf("velmora-view: %s view\n", Views[r.view]);
        }
        if (r.view == 0) PARKVIEW_Circle(turn += 96);
        else PARKVIEW_Named(r.park, Views[r.view]);
        SCENE_DrawFrame();
        // Adds two ticks per drawn frame, so 60 frames add 120 here however long they took.
        TimerTicks = TimerTicks.load() + 2;
        threadsleep(10);
    }
    stoppark(r);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    std::string driver = "dx6", folder = VELMORA_DRIVER_DIR, backend = "sdl", shot;
    // A park of -1 means none was asked for and selects the cube scene.
    int32_t frames = 0, park = -1, timeofday = 1, view = 0;
    bool cycle = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and steps past it. At the end of the line it gives null, the
        // option's test fails and the chain falls through to usage.
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a == "--driver" && (v = value())) driver = v;
        else if (a == "--folder" && (v = value())) folder = v;
        else if (a == "--window" && (v = value())) backend = v;
        else if (a == "--frames" && (v = value())) frames = atoi(v);
        else if (a == "--shot" && (v = value())) shot = v;
        else if (a == "--modes") cycle = true;
        else if (a == "--park" && (v = value())) park = atoi(v) % STADIUM_COUNT;
        else if (a == "--time" && (v = value())) timeofday = std::string(v) == "night" ? 3 : std::string(v) == "dusk" ? 2 : 1;
        else if (a == "--view" && (v = value())) {
            // Stays -1 if no name matches, which ends in usage; an unknown --time word is taken as
            // day instead.
            view = -1;
            for (int32_t k = 0; k < 5; ++k)
                if (Views[k] == std::string(v)) view = k;
            if (view < 0) return usage();
        }
        else return usage();
    }
    initdefaultmem();
    initthreads();
    // Headless needs only the window backend; any other choice must also start as a display
    // backend.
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
    // Comes after the driver is loaded; both exits undo the start in reverse: graphics, then this
    // layer, then the driver.
    inithal();
    DisplayFlags = 20;   // in a window, two pages
    DisplayPages = 2;
    if (initgraphics(640, 480, 16) != 1) {
        fprintf(stderr, "velmora-view: the display did not start\n");
        return 1;
    }
    auto &t = GrodexDriverTable;
    if (park >= 0) {
        ParkRun r;
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/velmora-view-XXXXXX";
        if (!mkdtemp(pattern)) return 1;
        r.folder = pattern;
        plat_setdriveroot('P', pattern);
        strcpy(DataFolder, "P:");
        strcpy(StadiumArtFolder1, "P:");
        r.park = park;
        r.timeofday = timeofday;
        r.view = view;
        r.software = driver == "softtri";
        printf("velmora-view: %s; p: next park, t: time of day, v: view, q: quit\n", driver.c_str());
        uint32_t started = plat_milliseconds();
        bool ok = runpark(r, frames);
        printf("velmora-view: done after %u ms\n", plat_milliseconds() - started);
        // After a failed park no shot is tried and written stays true, so only the park's error is
        // printed; ok still makes the exit code 1.
        bool written = !ok || shot.empty() || saveshot(shot.c_str());
        if (!written) fprintf(stderr, "velmora-view: cannot write %s\n", shot.c_str());
        restoregraphics();
        restorehal();
        GRODEX_closedll();
        std::error_code ec;
        // The error_code form does not throw, so a failed clean-up leaves the exit code alone.
        std::filesystem::remove_all(r.folder, ec);
        return ok && written ? 0 : 1;
    }
    static uint16_t texels[64 * 64];
    rcubetexture(texels);
    GrodexValue texture = t.talloc(64, 64, GRODEX_TEX_565, 0, 4);
    t.tupdate(texture, texels, nullptr);
    // The driver's answer decides whether drawcubes has to sort.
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
        // The frame > 0 test keeps --modes from switching at once; the steps come at frames 60,
        // 120 and so on.
        if (key == 'm' || (cycle && frame > 0 && frame % 60 == 0)) {
            // Advances even if the mode turns out not to be available, so the next step tries the
            // size after it.
            size = (size + 1) % (sizeof Sizes / sizeof Sizes[0]);
            int32_t mode = hal_findmode(Sizes[size].w, Sizes[size].h, 16, 2, 1);
            if (mode && t.setvideomode(mode, 2, 0) && hal_modechanged()) {
                printf("velmora-view: %dx%d\n", DisplayWidth.load(), DisplayHeight.load());
            }
        }
        // Read every frame, because a mode step may just have changed them.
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
    // Taken before the shot, so writing the PNG does not count in the time.
    uint32_t ms = plat_milliseconds() - started;
    bool written = shot.empty() || saveshot(shot.c_str());
    if (!written) fprintf(stderr, "velmora-view: cannot write %s\n", shot.c_str());
    printf("velmora-view: done after %u ms\n", ms);
    restoregraphics();
    restorehal();
    GRODEX_closedll();
    return written ? 0 : 1;
}
