/*
 * Collects bounding rectangles in one half of a reserved block and, at the end of the frame, draws
 * the background copy with the clip set to each rectangle in turn. A zone starts in ZONE3D_NewRect
 * and grows point by point in ZONE3D_ExtendRect; ZONE3D_AddRect does both for a whole box.
 * ZONE3D_Flush then swaps the two halves and starts an empty list. Until ZONE3D_Init has reserved
 * the block, the zone calls record nothing.
 */
#include "scene/zone3d.h"

#include <climits>
#include <cstdio>

#include "cmn/memory.h"
#include "grodx/grodex.h"
#include "scene/scene.h"
#include "win/shape.h"
#include "win/window.h"

Zone3DState Zone3D = {0, nullptr, nullptr, nullptr, 0, 0, -1, 0};

static bool software() { return SceneDevice.kind == SCENE_SOFTWARE; }

void ZONE3D_Init(int32_t n) {
    if (!software()) return;
    ZONE3D_Free();
    if (n < 1) n = 1;
    char name[24];
    snprintf(name, sizeof name, "vlZONE%d", n);
    Zone3D.block = static_cast<Zone3DRecord *>(reservememadr(name, int32_t(sizeof(Zone3DRecord)) * 2 * n, 0));
    Zone3D.capacity = Zone3D.block ? n : 0;
    ZONE3D_Reset();
}

void ZONE3D_Free() {
    if (Zone3D.block) purgememadr(Zone3D.block);
    Zone3D = {0, nullptr, nullptr, nullptr, 0, 0, -1, 0};
}

void ZONE3D_Reset() {
    Zone3D.count = Zone3D.previouscount = 0;
    Zone3D.current = Zone3D.block;
    // The second list starts right after the first: with a capacity of 8, current is record 0 and
    // previous is record 8.
    Zone3D.previous = Zone3D.block ? Zone3D.block + Zone3D.capacity : nullptr;
    Zone3D.grown = -1;
    Zone3D.pending = 1;
}

void ZONE3D_NewRect() {
    if (!software() || !Zone3D.current) return;
    if (Zone3D.count >= Zone3D.capacity) {
        // The last zone keeps its bounds, so later points widen it to cover both areas and none is
        // lost.
        Zone3D.grown = Zone3D.capacity - 1;
        return;
    }
    // Inverted bounds let the first point set both the minimum and the maximum.
    Zone3D.current[Zone3D.count] = {SceneWindows.halfheight, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    Zone3D.grown = Zone3D.count++;
}

void ZONE3D_ExtendRect(int32_t x, int32_t y) {
    if (!software() || !Zone3D.current || Zone3D.grown < 0) return;
    Zone3DRecord &z = Zone3D.current[Zone3D.grown];
    if (x < z.minx) z.minx = x;
    if (y < z.miny) z.miny = y;
    if (x > z.maxx) z.maxx = x;
    if (y > z.maxy) z.maxy = y;
}

void ZONE3D_AddRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!software()) return;
    ZONE3D_NewRect();
    ZONE3D_ExtendRect(x, y);
    // The bounds are inclusive, hence the -1: x 5 with w 10 ends at 14.
    ZONE3D_ExtendRect(x + w - 1, y + h - 1);
}

void ZONE3D_Flush() {
    auto &d = GrodexDriverTable;
    if (d.pageflip) d.pageflip();
    const Window *source = SceneWindows.copy;
    if (software() && source) {
        struct Copy {
            const Window *source;
        } copy{source};
        SCENE_DrawLocked(SceneWindows.locked, "ZONE3D_Flush", [](void *c) {
            const Window *source = static_cast<Copy *>(c)->source;
            for (int32_t i = 0; i < Zone3D.count; i++) {
                const Zone3DRecord &z = Zone3D.current[i];
                if (z.minx > z.maxx || z.miny > z.maxy) continue;   // started but never grown
                // A stamped zone has its rows doubled: rows 10 to 19 give setclip 20 and 40.
                const int32_t k = z.stamp ? 2 : 1;
                setclip(z.minx, z.miny * k, z.maxx + 1, (z.maxy + 1) * k);
                drawshapepos(reinterpret_cast<const ShapeHeader *>(source->shape));
            }
        }, &copy);
    }
    Zone3DRecord *was = Zone3D.current;
    Zone3D.current = Zone3D.previous;
    Zone3D.previous = was;
    Zone3D.previouscount = Zone3D.count;
    Zone3D.count = 0;
    Zone3D.grown = -1;
}
