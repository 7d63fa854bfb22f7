/*
 * Collects the screen areas that changed and brings them to the display by the path in use: the
 * scene's zones in a ball game, the library's flip without a device, else FE_ZoneFlip. There, list
 * 0 holds the current frame's zones, list 1 the previous frame's and list 2 the merged result,
 * which is copied from the current window to the display. The current zones are then redrawn in
 * the work window and become the previous list, so the next flip also covers the places this frame
 * drew on.
 */
#include "frontend/zones.h"

#include <climits>

#include "frontend/draw.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/zone3d.h"
#include "win/display.h"
#include "win/shape.h"
#include "win/window.h"

FeDisplayRecord FeDisplay = {nullptr};

void FE_ZoneInit(ZoneClearRoutine redraw, int32_t n) {
    if (FeInGame)
        ZONE3D_Init(n);
    else
        zoneinit(redraw, n);
}

void FE_ZoneAdd(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (FeInGame) {
        // The camera's first word is non-zero while the view stands still:
        // only then is the picture under the zone a still background.
        if (Camera.staticcount)
            ZONE3D_AddRect(x, y, w + 1, h + 1);
        return;
    }
    zonerect(x, y, w + 1, h + 1);
}

namespace {

bool overlaps(const ZoneRect &a, const ZoneRect &b) {
    return a.minx <= b.maxx && b.minx <= a.maxx && a.miny <= b.maxy && b.miny <= a.maxy;
}

// Zone edges are inclusive and the clip calls get one past them, so maxx 639 becomes 640;
// INT32_MAX stays put to avoid signed overflow.
int32_t past(int32_t v) { return v == INT32_MAX ? v : v + 1; }

// One pass, no re-merge: a zone grows the first merged zone it touches.
void mergezones(ZoneManagerState &z) {
    ZoneRect *merged = z.lists[2];
    int32_t &count = z.counts[2];
    count = 0;
    for (int32_t list : {1, 0})
        for (int32_t i = 0; i < z.counts[list]; ++i) {
            const ZoneRect &r = z.lists[list][i];
            if (r.minx > r.maxx || r.miny > r.maxy)
                continue;
            int32_t into = -1;
            // With 0..10 and 20..30 in the merged list, 5..25 grows the first to 0..25, and the
            // second stays separate although the two now overlap.
            for (int32_t m = 0; m < count && into < 0; ++m)
                if (overlaps(merged[m], r))
                    into = m;
            if (into < 0 && count >= z.n)
                into = z.n - 1;   // a full list widens its last zone
            if (into < 0) {
                merged[count++] = r;
                continue;
            }
            ZoneRect &m = merged[into];
            m.minx = std::min(m.minx, r.minx);
            m.miny = std::min(m.miny, r.miny);
            m.maxx = std::max(m.maxx, r.maxx);
            m.maxy = std::max(m.maxy, r.maxy);
        }
}

}  // namespace

void FE_ZoneFlip() {
    ZoneManagerState &z = ZoneManager;
    if (!z.block)
        return;
    Window saved[2];
    savecurrentwindow(saved);
    // Copied now because selecting the display below changes the current window.
    Window work = CurrentWindow;
    bool video = work.kind == WIN_VIDEO;
    mergezones(z);
    for (int32_t i = 0; i < z.counts[2]; ++i) {
        const ZoneRect &r = z.lists[2][i];
        if (video) {
            setwindowclip(&DisplayWindowRecord, r.minx, r.miny, past(r.maxx), past(r.maxy));
            movevideowindow(&work, &DisplayWindowRecord, 0, 0, 0);
            continue;
        }
        if (SceneDevice.kind == SCENE_SOFTWARE)
            selectlibrarywindow();
        else
            displaywindow();
        setclip(r.minx, r.miny, past(r.maxx), past(r.maxy));
        drawshapepos(reinterpret_cast<const ShapeHeader *>(work.shape));
    }
    if (video)
        setwindowclip(&DisplayWindowRecord, 0, 0, DisplayWindowRecord.width, DisplayWindowRecord.height);
    // The redraw must land in the work window, so that is made current again first.
    restorecurrentwindow(saved);
    ZoneClearRoutine redraw = z.clear ? z.clear : clearclip;
    // A count of 2 redraws the whole window on this flip and the next, in place of the
    // zone-by-zone redraw.
    if (z.clearsdue > 0) {
        resetclip();
        redraw();
        z.clearsdue--;
    } else {
        for (int32_t i = 0; i < z.counts[0]; ++i) {
            const ZoneRect &r = z.lists[0][i];
            if (r.minx > r.maxx || r.miny > r.maxy)
                continue;
            setclip(r.minx, r.miny, past(r.maxx), past(r.maxy));
            redraw();
        }
    }
    std::swap(z.lists[0], z.lists[1]);
    z.counts[1] = z.counts[0];
    z.counts[0] = 0;
    z.growing = -1;
    restorecurrentwindow(saved);
}

void FE_Present() {
    if (FeInGame) {
        ZONE3D_Flush();
        return;
    }
    if (SceneDevice.kind == SCENE_NODEVICE) {
        zoneflip();
        clearcurrentwindow();
        return;
    }
    // FE_ZoneFlip copies from whatever window is current, so the work window is selected first.
    if (FeDisplay.work)
        setcurrentwindow(FeDisplay.work);
    FE_ZoneFlip();
    if (SceneDevice.kind == SCENE_SOFTWARE)
        pageflip();
}
