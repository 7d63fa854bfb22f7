/*
 * Sets up, updates, clips, copies and fills windows that lie on drawing surfaces, and tracks drawn
 * zones so that a flip need not show the whole window. makevideowindow chooses or reserves a
 * record and has initvideowindow fill it; removevideowindow ends its use. The zone routines share
 * ZoneManager: after zoneinit, drawing code calls zonenew with zoneadd, or zonerect, and zoneflip
 * closes the frame by merging, showing, clearing and swapping the lists. Window clips exclude
 * their max edges while zones include theirs, so zoneflip converts between the two.
 */
#include "win/videowin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "win/display.h"
#include "win/fill.h"
#include "win/shape.h"

namespace {

constexpr const char *SITE = "win\\videowin";

// With AbortOnError clear this does nothing, and a failure then shows only in what the caller
// returns. Callers must still leave by themselves after it.
void report(const char *function, const char *format, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
    if (!AbortOnError.load())
        return;
    ERROR_SITE(SITE, function);
    MAIN_FatalExit(format, a, b, c, d);
}

}  // namespace

int32_t initvideowindow(Window *w, int32_t width, int32_t height, int32_t pitch, int32_t bpp, uint8_t *pixels,
                        void *surface) {
    if (bpp == 0)
        bpp = DisplayDepth ? DisplayDepth : 8;
    // The column step in bits: a 15-bit pixel occupies 16, and any other odd depth is rounded up
    // to even, while 8, 16, 24 and 32 pass unchanged.
    int32_t s = bpp == 15 ? 16 : bpp + (bpp & 1);
    // Zeroing leaves minx and miny at 0, so together with maxx and maxy below the clip starts as
    // the whole window.
    memset(w, 0, sizeof *w);
    w->id = WIN_ID;
    w->width = width;
    w->height = height;
    w->maxx = width;
    w->maxy = height;
    w->bpp = uint8_t(bpp);
    w->type = windowtypeofdepth(bpp);
    w->kind = WIN_VIDEO;
    w->shape = pixels;
    w->pitch = pitch;
    w->surface = surface;
    w->rows = getrows(0, pitch, 0, height);
    w->columns = getrows(0, s, 3, width);
    // Either table can fail alone. The one obtained is given back and both pointers are cleared,
    // so a later removal cannot release it twice.
    if (!w->rows || !w->columns) {
        if (w->rows)
            removerow(w->rows);
        if (w->columns)
            removerow(w->columns);
        w->rows = w->columns = nullptr;
        report("initvideowindow", "makevideowindow - OUT OF ROW SPACE\nrequested: %dx%d\n", width, height);
        return 0;
    }
    return 1;
}

Window *makevideowindow(int32_t width, int32_t height, int32_t pitch, int32_t bpp, int32_t target, uint8_t *pixels,
                        void *surface) {
    if (width < 0 || width > VIDWIN_MAXWIDTH || height < 0 || height > VIDWIN_MAXHEIGHT) {
        report("makevideowindow", "makevideowindow - INVALID WINDOW DIMENSIONS\nrequested: %dx%d maximum: %dx%d\n",
               width, height, VIDWIN_MAXWIDTH, VIDWIN_MAXHEIGHT);
        return nullptr;
    }
    Window *w;
    bool block = false;
    // Two target values select the fixed records; any other is handed to reservememadr as the
    // memory type, and block notes that the record must be purged if its set-up fails.
    if (target == VIDWIN_DISPLAY) {
        w = &DisplayWindowRecord;
    } else if (target == VIDWIN_LIBRARY) {
        w = &LibraryWindowRecord;
    } else {
        w = static_cast<Window *>(reservememadr("VIDWIND", int32_t(sizeof(Window)), uint32_t(target)));
        if (!w) {
            report("makevideowindow", "makevideowindow - OUT OF MEMORY\nrequested: %dx%d available: %d\n", width,
                   height, getlargestfree());
            return nullptr;
        }
        block = true;
    }
    if (!initvideowindow(w, width, height, pitch, bpp, pixels, surface)) {
        if (block)
            purgememadr(w);
        return nullptr;
    }
    return w;
}

void updatevideowindow(Window *window, int32_t pitch, uint8_t *pixels) {
    Window *w = window ? window : &CurrentWindow;
    w->shape = pixels;
    // The columns depend on depth and width, which do not change here, so a new pitch rebuilds the
    // row table alone.
    if (pitch != w->pitch) {
        if (w->rows)
            removerow(w->rows);
        w->pitch = pitch;
        w->rows = getrows(0, pitch, 0, w->height);
        if (!w->rows)
            report("updatevideowindow", "updatevideowindow - OUT OF ROW SPACE\nrequested: %dx%d\n", w->width,
                   w->height);
    }
    // Edges are first brought inside the window, then a max below its min is raised to it, giving
    // an empty clip and not an inverted one: with width 320, a clip from 400 to 500 becomes 320 to
    // 320.
    if (w->minx > w->width) w->minx = w->width;
    if (w->maxx > w->width) w->maxx = w->width;
    if (w->miny > w->height) w->miny = w->height;
    if (w->maxy > w->height) w->maxy = w->height;
    if (w->maxx < w->minx) w->maxx = w->minx;
    if (w->maxy < w->miny) w->maxy = w->miny;
}

void removevideowindow(Window *w) {
    if (!w)
        return;
    if (w->rows)
        removerow(w->rows);
    if (w->columns)
        removerow(w->columns);
    w->rows = w->columns = nullptr;
    // A reserved record is gone after the purge and must not be written; a fixed one stays in
    // place, so its id marks the removal. The surface is not released here.
    if (w != &DisplayWindowRecord && w != &LibraryWindowRecord)
        purgememadr(w);
    else
        w->id = WIN_REMOVED;
}

Window *videowindowdefadr(int32_t width, int32_t height, int32_t bpp, int32_t target) {
    if (bpp != 0 && bpp != DisplayDepth) {
        report("videowindowdefadr", "videowindowdefadr - DEPTHS DIFFERENT THAN THAT OF THE DISPLAY NOT YET SUPPORTED.\n");
        return nullptr;
    }
    PlatSurface s = makesurface(nullptr, width, height, DisplayDepth, 0, 0, PLAT_SURF_SYSTEM);
    if (!s)
        return nullptr;
    int32_t w, h, depth, pitch;
    uint8_t *memory;
    // The window is built from the size, depth and pitch the surface reports, which replace those
    // asked for.
    getsurfaceinfo(s, &w, &h, &depth, &pitch, &memory);
    Window *v = makevideowindow(w, h, pitch, depth, target, nullptr, surfaceword(s));
    // With no window to hold the surface word, the surface has to be released here.
    if (!v)
        plat_ddreleasesurface(s);
    return v;
}

void movevideowindow(Window *source, Window *destination, int32_t x, int32_t y, int32_t keyed) {
    if (!source || !destination || source->kind != WIN_VIDEO || destination->kind != WIN_VIDEO) {
        report("movevideowindow", "movevideowindow - MUST BE CALLED WITH TWO VIDEO WINDOWS");
        return;
    }
    clearcurrentwindow();
    int32_t sx = 0, sy = 0, w = source->width, h = source->height;
    // Cutting the left or top edge moves the source origin equally, so the picture stays in place:
    // x -10 against minx 0 with width 100 gives sx 10, w 90 and x 0. The source's own clip is not
    // consulted.
    if (x < destination->minx) {
        sx += destination->minx - x;
        w -= destination->minx - x;
        x = destination->minx;
    }
    if (y < destination->miny) {
        sy += destination->miny - y;
        h -= destination->miny - y;
        y = destination->miny;
    }
    if (x + w > destination->maxx)
        w = destination->maxx - x;
    if (y + h > destination->maxy)
        h = destination->maxy - y;
    // A source wholly outside the clip arrives here with no size left: x 700 against maxx 640
    // gives w -60.
    if (w <= 0 || h <= 0)
        return;
    PlatRect from{sx, sy, w, h}, to{x, y, w, h};
    blitsurface(surfaceof(source->surface), &from, surfaceof(destination->surface), &to, keyed ? uint32_t(PLAT_BLIT_KEY) : 0u);
}

void fillvideowindow(Window *window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (!window || window->kind != WIN_VIDEO) {
        report("fillvideowindow", "fillvideowindow - MUST BE CALLED WITH VIDEO WINDOW");
        return;
    }
    clearcurrentwindow();
    // The far edges are taken before x and y are clipped; computed later, they would shift along
    // with the near ones.
    int32_t x1 = x + width, y1 = y + height;
    if (x < window->minx) x = window->minx;
    if (y < window->miny) y = window->miny;
    if (x1 > window->maxx) x1 = window->maxx;
    if (y1 > window->maxy) y1 = window->maxy;
    if (x1 > x && y1 > y)
        fillsurface(surfaceof(window->surface), x, y, x1 - x, y1 - y, colour);
}

// Edges are clamped one by one and not put in order; with a min beyond its max, movevideowindow
// and fillvideowindow draw nothing. zoneflip relies on the clamp for zones that reach 2147483647.
void setwindowclip(Window *w, int32_t minx, int32_t miny, int32_t maxx, int32_t maxy) {
    auto fit = [](int32_t v, int32_t limit) { return v < 0 ? 0 : v > limit ? limit : v; };
    w->minx = fit(minx, w->width);
    w->miny = fit(miny, w->height);
    w->maxx = fit(maxx, w->width);
    w->maxy = fit(maxy, w->height);
}

// ---- zones ----

namespace {

// Inverted limits make the first zoneadd set all four edges to its point. A zone that never gets a
// point keeps min above max, by which zonemerge and zoneflip skip it.
constexpr ZoneRect EMPTYZONE = {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1};

}  // namespace

ZoneManagerState ZoneManager;

namespace {

bool zonesready(const char *function, const char *message) {
    if (ZoneManager.block)
        return true;
    report(function, message);
    return false;
}

void zoneexit() {
    if (exitonmainthread())
        zonefree();
}

}  // namespace

void zoneinit(ZoneClearRoutine clear, int32_t n) {
    ZoneManagerState &z = ZoneManager;
    if (!z.block) {
        // The exit routine is registered once, however often zoneinit and zonefree follow each
        // other.
        if (!z.registered) {
            std::atexit(zoneexit);
            z.registered = 1;
        }
    } else {
        zonefree();
    }
    // The two zones opened below, one empty and one covering everything, need two slots.
    if (n < 2)
        n = 2;
    char name[32];
    snprintf(name, sizeof name, "KXZone %d", n);
    // One block holds three lists of n zones: 0 for the frame being drawn, 1 for the frame before,
    // 2 for the merged pieces. If it fails, block stays null and the zone calls that check it do
    // nothing.
    z.block = static_cast<ZoneRect *>(reservememadr(name, int32_t(sizeof(ZoneRect)) * 3 * n, GraphicsMemType));
    if (!z.block)
        return;
    z.n = n;
    for (int32_t i = 0; i < 3; ++i) {
        z.lists[i] = z.block + i * n;
        z.counts[i] = 0;
    }
    z.clear = clear ? clear : clearclip;
    z.growing = -1;
    z.dropped = 0;
    zonenew();
    zonerect(0, 0, 2147483647, 2147483647);
    z.clearsdue = 2;
}

void zonefree() {
    // At exit the memory manager may already be shut down; then only the pointer is dropped.
    if (ZoneManager.block && memisinitialised())
        purgememadr(ZoneManager.block);
    ZoneManager.block = nullptr;
    ZoneManager.n = 0;
}

void zonenew() {
    if (!zonesready("zonenew", "zonenew - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n"))
        return;
    ZoneManagerState &z = ZoneManager;
    // A full list keeps growing its last zone, so nothing drawn goes unshown.
    if (z.counts[0] >= z.n) {
        z.dropped++;
        z.growing = z.n - 1;
        return;
    }
    z.lists[0][z.counts[0]] = EMPTYZONE;
    z.growing = z.counts[0]++;
}

void zoneadd(int32_t x, int32_t y) {
    if (!zonesready("zoneadd", "zoneadd - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n"))
        return;
    ZoneManagerState &z = ZoneManager;
    // After zoneflip no zone is open, so points are ignored until the next zonenew.
    if (z.growing < 0)
        return;
    ZoneRect &r = z.lists[0][z.growing];
    if (x < r.minx) r.minx = x;
    if (y < r.miny) r.miny = y;
    if (x > r.maxx) r.maxx = x;
    if (y > r.maxy) r.maxy = y;
}

// Opens a zone and adds two opposite corners, the far one inclusive: x 10 with w 5 covers 10 to
// 14. The sum is made in 64 bits and capped, since x + w may overflow.
void zonerect(int32_t x, int32_t y, int32_t w, int32_t h) {
    zonenew();
    zoneadd(x, y);
    zoneadd(int32_t(int64_t(x) + w - 1 > 2147483647 ? 2147483647 : int64_t(x) + w - 1),
            int32_t(int64_t(y) + h - 1 > 2147483647 ? 2147483647 : int64_t(y) + h - 1));
}

// out is written even when the result is 0, so it may be used only after a nonzero answer.
int32_t zoneintersect(ZoneRect *out, const ZoneRect *a, const ZoneRect *b) {
    out->minx = a->minx > b->minx ? a->minx : b->minx;
    out->miny = a->miny > b->miny ? a->miny : b->miny;
    out->maxx = a->maxx < b->maxx ? a->maxx : b->maxx;
    out->maxy = a->maxy < b->maxy ? a->maxy : b->maxy;
    return out->minx < out->maxx && out->miny < out->maxy;
}

// Adds r to the merged list, splitting it around the first piece it meets and passing each part
// through here again. With r 0 to 9 and e 5 to 14 on both axes, the parts are x 0 to 9, y 0 to 4,
// and x 0 to 4, y 5 to 9.
void zoneaddpiece(const ZoneRect *r) {
    ZoneManagerState &z = ZoneManager;
    ZoneRect cut;
    for (int32_t i = 0; i < z.counts[2]; ++i) {
        // Copied, because the nested calls may widen a stored piece while e is still needed.
        ZoneRect e = z.lists[2][i];
        if (!zoneintersect(&cut, r, &e))
            continue;
        // Stepping past e must not overflow when its edge is already at the limit.
        auto before = [](int32_t v) { return v == -2147483647 - 1 ? v : v - 1; };
        auto after = [](int32_t v) { return v == 2147483647 ? v : v + 1; };
        const ZoneRect bands[4] = {
            {0, 0, 2147483647, before(e.miny)},
            {0, after(e.maxy), 2147483647, 2147483647},
            {0, 0, before(e.minx), 2147483647},
            {after(e.maxx), 0, 2147483647, 2147483647},
        };
        // Above and below take the full width of r; left and right only the
        // rows beside e, so the four parts do not overlap each other.
        ZoneRect rest = *r, part;
        if (zoneintersect(&part, &rest, &bands[0])) {
            zoneaddpiece(&part);
            rest.miny = e.miny;
        }
        if (zoneintersect(&part, &rest, &bands[1])) {
            zoneaddpiece(&part);
            rest.maxy = e.maxy;
        }
        if (zoneintersect(&part, &rest, &bands[2]))
            zoneaddpiece(&part);
        if (zoneintersect(&part, &rest, &bands[3]))
            zoneaddpiece(&part);
        return;
    }
    if (z.counts[2] >= z.n) {
        // The merged list is full: widen its last piece to cover r as well.
        ZoneRect &last = z.lists[2][z.n - 1];
        if (r->minx < last.minx) last.minx = r->minx;
        if (r->miny < last.miny) last.miny = r->miny;
        if (r->maxx > last.maxx) last.maxx = r->maxx;
        if (r->maxy > last.maxy) last.maxy = r->maxy;
        z.dropped++;
        return;
    }
    z.lists[2][z.counts[2]++] = *r;
}

void zonemerge() {
    ZoneManagerState &z = ZoneManager;
    z.counts[2] = 0;
    // The last frame's zones count too: zoneflip cleared them after showing them, and that erasure
    // has yet to reach the display.
    for (int32_t list : {1, 0})
        for (int32_t i = 0; i < z.counts[list]; ++i) {
            const ZoneRect &r = z.lists[list][i];
            if (r.minx <= r.maxx && r.miny <= r.maxy)
                zoneaddpiece(&r);
        }
}

void zoneflip() {
    if (!zonesready("zoneflip", "zoneflip - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n"))
        return;
    ZoneManagerState &z = ZoneManager;
    Window saved[2];
    savecurrentwindow(saved);
    // Taken before the loop, since displaywindow and movevideowindow change the current window.
    const ShapeHeader *drawn = reinterpret_cast<const ShapeHeader *>(CurrentWindow.shape);
    bool video = CurrentWindow.kind == WIN_VIDEO;
    int32_t clip[4] = {CurrentWindow.minx, CurrentWindow.miny, CurrentWindow.maxx, CurrentWindow.maxy};
    zonemerge();
    for (int32_t i = 0; i < z.counts[2]; ++i) {
        const ZoneRect &r = z.lists[2][i];
        // The clip's max edge is exclusive, so a zone from 10 to 14 becomes a clip from 10 to 15.
        int32_t x1 = r.maxx == 2147483647 ? r.maxx : r.maxx + 1, y1 = r.maxy == 2147483647 ? r.maxy : r.maxy + 1;
        if (video) {
            // The whole library window is moved each time; the display window's clip alone cuts it
            // down to the piece.
            setwindowclip(&DisplayWindowRecord, r.minx, r.miny, x1, y1);
            movevideowindow(&LibraryWindowRecord, &DisplayWindowRecord, 0, 0, 0);
        } else if (drawn) {
            displaywindow();
            setclip(r.minx, r.miny, x1, y1);
            drawshapepos(drawn);
        }
    }
    if (video)
        setwindowclip(&DisplayWindowRecord, 0, 0, DisplayWindowRecord.width, DisplayWindowRecord.height);
    // Clearing has to work on the caller's window, so it is restored first, then saved again
    // because setclip is about to change its clip.
    restorecurrentwindow(saved);
    savecurrentwindow(saved);
    // The first two flips after zoneinit clear the caller's whole clip, whatever zones were
    // recorded.
    if (z.clearsdue > 0) {
        setclip(clip[0], clip[1], clip[2], clip[3]);
        z.clear();
        z.clearsdue--;
    } else {
        for (int32_t i = 0; i < z.counts[0]; ++i) {
            const ZoneRect &r = z.lists[0][i];
            if (r.minx > r.maxx || r.miny > r.maxy)
                continue;
            setclip(r.minx, r.miny, r.maxx == 2147483647 ? r.maxx : r.maxx + 1,
                    r.maxy == 2147483647 ? r.maxy : r.maxy + 1);
            z.clear();
        }
    }
    // Swapping the pointers turns this frame's zones into the previous ones without copying. Their
    // count must move before it is zeroed.
    std::swap(z.lists[0], z.lists[1]);
    z.counts[1] = z.counts[0];
    z.counts[0] = 0;
    z.growing = -1;
    restorecurrentwindow(saved);
}

// Right after zoneflip, list 0 is empty, list 1 holds the finished frame's zones and list 2 the
// merged pieces.
int32_t zonecount(int32_t list) { return list >= 0 && list < 3 ? ZoneManager.counts[list] : 0; }
const ZoneRect *zonelist(int32_t list) { return list >= 0 && list < 3 ? ZoneManager.lists[list] : nullptr; }
// Counts both zones refused by a full list 0 and pieces folded into the last merged one, since the
// last zoneinit.
int32_t zonesdropped() { return ZoneManager.dropped; }
