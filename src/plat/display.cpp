// The common display layer: surfaces as memory of its own, the flip chain,
// blits, fills and the palette, and the one place that chooses a backend.
#include "plat/display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "plat/backend.h"
#include "plat/displaybackend.h"

namespace {

// Keeps surfaces as plain byte buffers in one process-wide State and turns the primary's pixels
// into ARGB frames for the chosen backend. A caller opens the display, may go full screen and set
// a mode, then creates surfaces whose depth comes from that mode or, without one, from the
// desktop. Drawing goes through lock, blit and fill on handles. A primary with back buffers
// reaches the backend at plat_ddflip, one without as soon as an unlock, blit or fill on it ends.
// Surface calls hold State's mutex while they look up handles and touch pixels; closing the
// display ends every handle.
struct Surface {
    bool used = false;
    bool primary = false;
    bool lost = false;
    bool locked = false;
    uint32_t caps = 0;
    int32_t width = 0, height = 0, depth = 0, pitch = 0;
    // A raw pixel value in the surface's own format (a palette index at 8 bits), matched against
    // source pixels by plat_ddblit.
    uint32_t key = 0;
    // The pages form a ring that leads back to the primary. A primary without back buffers keeps 0
    // here, which is how unlock, blit and fill know to show it at once.
    PlatSurface next = 0;   // the primary's back buffer, and each page's next one
    std::vector<uint8_t> memory;
};

struct State {
    std::mutex mutex;
    const PlatDisplayBackend *backend = nullptr;
    bool open = false;
    bool fullscreen = false;
    PlatDisplayMode mode{};   // the full-screen mode set last, width 0 for none
    // Slot 0 is never handed out, so a handle is its own index and 0 can mean no surface.
    Surface surfaces[PLAT_MAXSURFACES + 1];
    // Read when a frame is shown, so a palette change becomes visible with the next show, not when
    // it is set.
    uint8_t palette[1024] = {};
    std::vector<uint32_t> frame;
};
State &state() {
    static State s;
    return s;
}

const PlatDisplayBackend *const Backends[] = {
#ifdef VELMORA_HAVE_SDL2
    &SdlDisplayBackend,
#endif
    &HeadlessDisplayBackend,
};

// The backend, by the rule every plat layer follows (backend.h): the one
// VELMORA_DISPLAY asks for must work; unset, the window's own (a display
// shows in the window the window backend made). A failed choice leaves the
// headless table for the calls that need one, and plat_ddopen refuses.
char DisplayError[256];
bool Refused = false;
// The choice is made on the first call and kept until plat_selectdisplaybackend clears it. This
// takes no lock itself: show and plat_ddcreatesurface call it with the mutex held, and a
// std::mutex cannot be locked twice by one thread.
const PlatDisplayBackend *backend() {
    State &s = state();
    if (!s.backend) {
        const char *asked = getenv("VELMORA_DISPLAY");
        bool set = asked && *asked;
        PlatBackendChoice c = plat_choosebackend("display", set ? "VELMORA_DISPLAY" : nullptr,
                                                 set ? asked : plat_windowbackendname(), Backends, DisplayError,
                                                 sizeof DisplayError);
        Refused = c.index < 0;
        s.backend = Refused ? &HeadlessDisplayBackend : Backends[c.index];
    }
    return s.backend;
}

// Call it with the mutex held: the pointer names a slot that another call may free or reuse once
// the mutex is released.
Surface *find(PlatSurface h) {
    if (h == 0 || h > PLAT_MAXSURFACES)
        return nullptr;
    Surface *f = &state().surfaces[h];
    return f->used ? f : nullptr;
}

int32_t bytesof(int32_t depth) { return depth == 15 ? 2 : (depth + 7) / 8; }

// Widened channels get zeros in their low bits: full 5-bit red, 31, becomes 31 << 3 = 248, and
// full 6-bit green becomes 252. Alpha is forced to opaque.
uint32_t toargb(const uint8_t *p, int32_t depth, const uint8_t *palette) {
    switch (depth) {
    case 8: {
        const uint8_t *e = palette + 4 * p[0];
        return 0xFF000000u | uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
    }
    case 15: {
        uint32_t v = p[0] | uint32_t(p[1]) << 8;
        return 0xFF000000u | ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
    }
    case 16: {
        uint32_t v = p[0] | uint32_t(p[1]) << 8;
        return 0xFF000000u | (v >> 11) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
    }
    case 24: return 0xFF000000u | p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: return 0xFF000000u | p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
}

// Shows the primary (mutex held).
void show(Surface *primary) {
    State &s = state();
    s.frame.resize(size_t(primary->width) * primary->height);
    int32_t b = bytesof(primary->depth);
    for (int32_t y = 0; y < primary->height; ++y) {
        // Rows step by pitch, which may include padding after the last pixel; the frame handed to
        // the backend has none.
        const uint8_t *row = primary->memory.data() + size_t(y) * primary->pitch;
        for (int32_t x = 0; x < primary->width; ++x)
            s.frame[size_t(y) * primary->width + x] = toargb(row + x * b, primary->depth, s.palette);
    }
    // The mutex stays held here, so while the SDL backend waits up to 50 ms for its previous
    // frame, other surface calls wait too. Both backends copy the pixels, which lets the frame
    // buffer be reused by the next show.
    backend()->present(s.frame.data(), primary->width, primary->height);
}

// The sums are 64-bit so that a large x plus width cannot wrap round into range. Empty rectangles
// are refused as well, which keeps plat_ddblit from dividing by a zero width or height.
bool inside(const Surface *f, const PlatRect &r) {
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && int64_t(r.x) + r.width <= f->width &&
           int64_t(r.y) + r.height <= f->height;
}

}  // namespace

bool plat_selectdisplaybackend(const char *name) {
    State &s = state();
    if (s.open)
        return false;
    // With a null name the choice is left to the next backend() call, so true here does not mean
    // that a working backend was found.
    s.backend = nullptr;
    if (!name)
        return true;
    PlatBackendChoice c = plat_choosebackend("display", nullptr, name, Backends, DisplayError, sizeof DisplayError);
    Refused = c.index < 0;
    s.backend = Refused ? &HeadlessDisplayBackend : Backends[c.index];
    return !Refused;
}

const char *plat_displayerror() { return DisplayError; }

const char *plat_displaybackendname() { return backend()->name; }

bool plat_ddopen(bool emulation) {
    const PlatDisplayBackend *b = backend();
    if (Refused)
        return false;
    std::lock_guard<std::mutex> hold(state().mutex);
    State &s = state();
    // Opens are not counted: a second one succeeds without touching the backend, and a single
    // plat_ddclose ends them all.
    if (s.open)
        return true;
    if (!b->open(emulation))
        return false;
    s.open = true;
    s.mode = {};
    return true;
}

void plat_ddclose() {
    State &s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.open)
        return;
    // Clearing the slots frees the pixels and makes old handles fail in find. The palette and the
    // backend choice survive for the next open.
    for (Surface &f : s.surfaces)
        f = Surface{};
    s.backend->close();
    s.open = false;
    s.fullscreen = false;
    s.mode = {};
}

bool plat_ddisopen() { return state().open; }

uint32_t plat_ddcaps() { return state().open ? backend()->caps() : 0; }

bool plat_ddcooperate(PlatWindow window, bool fullscreen) {
    State &s = state();
    if (!s.open || !backend()->cooperate(window, fullscreen))
        return false;
    // Recorded only once the backend has agreed, because plat_ddsetmode refuses to work without
    // it.
    s.fullscreen = fullscreen;
    return true;
}

int32_t plat_ddmodes(PlatDisplayMode *out, int32_t capacity) {
    if (!state().open)
        return 0;
    return backend()->modes(out, capacity);
}

int32_t plat_ddsetmode(int32_t width, int32_t height, int32_t bits, int32_t refresh) {
    State &s = state();
    if (!s.open || !s.fullscreen)
        return PLAT_DD_FAILED;
    PlatDisplayMode all[PLAT_MAXMODES];
    int32_t n = backend()->modes(all, PLAT_MAXMODES);
    // The backend answers its full mode count, which may exceed what fits in the array, hence the
    // second bound.
    for (int32_t i = 0; i < n && i < PLAT_MAXMODES; ++i) {
        const PlatDisplayMode &m = all[i];
        // A refresh of 0 takes the first mode in list order with the right size and bits. Its
        // result is final, even a failure; later matches are not tried.
        if (m.width == width && m.height == height && m.bits == bits && (refresh == 0 || m.refresh == refresh)) {
            int32_t r = backend()->setmode(&m);
            if (r == PLAT_DD_OK)
                s.mode = m;
            return r;
        }
    }
    return PLAT_DD_FAILED;
}

bool plat_ddcurrentmode(PlatDisplayMode *mode) {
    State &s = state();
    if (!s.open || s.mode.width == 0)
        return false;
    *mode = s.mode;
    return true;
}

int32_t plat_dddesktopbits() { return backend()->desktopbits(); }

void plat_ddrestoremode() {
    State &s = state();
    // A width of 0 marks that no mode is set, so a repeated call does nothing.
    if (s.open && s.mode.width) {
        backend()->restoremode();
        s.mode = {};
    }
}

PlatSurface plat_ddcreatesurface(const PlatSurfaceDesc *desc) {
    State &s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.open || !desc)
        return 0;
    bool primary = desc->caps & PLAT_SURF_PRIMARY;
    int32_t width = desc->width, height = desc->height, depth;
    if (primary && s.mode.width) {
        width = s.mode.width;
        height = s.mode.height;
        depth = s.mode.depth;
    } else {
        // Off-screen surfaces take the mode's depth so that they match the primary; plat_ddblit
        // refuses to convert between depths.
        depth = s.mode.width ? s.mode.depth : backend()->desktopbits();
    }
    int32_t pages = primary ? 1 + (desc->backbuffers > 0 ? desc->backbuffers : 0) : 1;
    // Three pages is what the array below holds. The size limit also keeps the int32_t arithmetic
    // small: 4096 pixels of 4 bytes give a pitch of 16384.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || pages > 3)
        return 0;
    PlatSurface made[3] = {0, 0, 0};
    for (int32_t p = 0; p < pages; ++p) {
        for (PlatSurface h = 1; h <= PLAT_MAXSURFACES && !made[p]; ++h)
            if (!s.surfaces[h].used)
                made[p] = h;
        if (!made[p]) {
            // Gives back the pages already taken, so a failed call leaves no partial chain behind.
            for (int32_t q = 0; q < p; ++q)
                s.surfaces[made[q]] = Surface{};
            return 0;
        }
        Surface &f = s.surfaces[made[p]];
        f = Surface{};
        f.used = true;
        // Only the first page counts as the primary; drawing on a back buffer therefore shows
        // nothing until a flip.
        f.primary = primary && p == 0;
        f.caps = desc->caps;
        f.width = width;
        f.height = height;
        f.depth = depth;
        // Rounds the row up to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, and (15
        // + 3) & ~3 gives 16.
        f.pitch = (width * bytesof(depth) + 3) & ~3;
        f.memory.assign(size_t(f.pitch) * height, 0);
    }
    for (int32_t p = 0; p + 1 < pages; ++p)
        s.surfaces[made[p]].next = made[p + 1];
    // Closes the ring: handles 1, 2 and 3 link as 1 to 2 to 3 to 1. A single page skips this and
    // keeps next at 0.
    if (pages > 1)
        s.surfaces[made[pages - 1]].next = made[0];
    return made[0];
}

PlatSurface plat_ddbackbuffer(PlatSurface primary) {
    std::lock_guard<std::mutex> hold(state().mutex);
    Surface *f = find(primary);
    return f && f->primary ? f->next : 0;
}

void plat_ddreleasesurface(PlatSurface h) {
    State &s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    Surface *f = find(h);
    if (!f)
        return;
    // A primary takes its flip chain with it.
    if (f->primary) {
        for (PlatSurface n = f->next; n && n != h;) {
            // Read before the slot is cleared, since clearing it also resets next.
            PlatSurface after = s.surfaces[n].next;
            s.surfaces[n] = Surface{};
            n = after;
        }
    }
    *f = Surface{};
}

int32_t plat_ddlock(PlatSurface h, uint8_t **pixels, int32_t *pitch) {
    std::lock_guard<std::mutex> hold(state().mutex);
    Surface *f = find(h);
    if (!f)
        return PLAT_DD_FAILED;
    if (f->lost)
        return PLAT_DD_LOST;
    // A flag, not a count. The mutex is released on return, so the caller writes through the
    // pointer without it; the flag only tells plat_ddunlock that there was a lock to end.
    f->locked = true;
    *pixels = f->memory.data();
    *pitch = f->pitch;
    return PLAT_DD_OK;
}

void plat_ddunlock(PlatSurface h) {
    std::lock_guard<std::mutex> hold(state().mutex);
    Surface *f = find(h);
    if (!f || !f->locked)
        return;
    f->locked = false;
    // Drawing straight into a primary without a flip chain shows at once.
    if (f->primary && !f->next)
        show(f);
}

bool plat_ddislost(PlatSurface h) {
    std::lock_guard<std::mutex> hold(state().mutex);
    Surface *f = find(h);
    return f && f->lost;
}

int32_t plat_ddrestore(PlatSurface h) {
    std::lock_guard<std::mutex> hold(state().mutex);
    Surface *f = find(h);
    if (!f)
        return PLAT_DD_FAILED;
    if (f->lost) {
        f->lost = false;
        // The pixels come back as zeros, not as they were, so the caller has to draw them again. A
        // surface that was not lost keeps its contents.
        std::fill(f->memory.begin(), f->memory.end(), 0);
    }
    return PLAT_DD_OK;
}

bool plat_ddinfo(PlatSurface h, int32_t *width, int32_t *height, int32_t *depth, int32_t *pitch) {
    std::lock_guard<std::mutex> hold(state().mutex);
    Surface *f = find(h);
    if (!f)
        return false;
    *width = f->width;
    *height = f->height;
    *depth = f->depth;
    *pitch = f->pitch;
    return true;
}

void plat_ddsetcolourkey(PlatSurface h, uint32_t key) {
    std::lock_guard<std::mutex> hold(state().mutex);
    if (Surface *f = find(h))
        f->key = key;
}

// The swap exchanges buffers without copying pixels. With one back buffer, the back buffer's
// handle afterwards holds the old front page, and a pointer taken from plat_ddlock before the flip
// now belongs to the other handle.
int32_t plat_ddflip(PlatSurface primary) {
    State &s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    Surface *f = find(primary);
    if (!f || !f->primary || !f->next)
        return PLAT_DD_FAILED;
    if (f->lost)
        return PLAT_DD_LOST;
    // The pages' memory moves along the chain; the handles stay.
    for (PlatSurface n = f->next; n && n != primary; n = s.surfaces[n].next)
        std::swap(f->memory, s.surfaces[n].memory);
    show(f);
    return PLAT_DD_OK;
}

int32_t plat_ddblit(PlatSurface source, const PlatRect *from, PlatSurface destination, const PlatRect *to,
                    uint32_t effects) {
    std::lock_guard<std::mutex> hold(state().mutex);
    Surface *src = find(source), *dst = find(destination);
    if (!src || !dst || src->depth != dst->depth)
        return PLAT_DD_FAILED;
    if (src->lost || dst->lost)
        return PLAT_DD_LOST;
    PlatRect a = from ? *from : PlatRect{0, 0, src->width, src->height};
    PlatRect b = to ? *to : PlatRect{0, 0, dst->width, dst->height};
    // Nothing is clipped: a rectangle that reaches even one pixel outside its surface fails the
    // whole blit.
    if (!inside(src, a) || !inside(dst, b))
        return PLAT_DD_FAILED;
    int32_t bytes = bytesof(src->depth);
    bool rotate = (effects & 3) == 1 || (effects & 3) == 3;
    bool mx = (effects & PLAT_BLIT_MIRRORX) != 0, my = (effects & PLAT_BLIT_MIRRORY) != 0;
    // A half turn equals both mirrors, so it toggles them. Together with PLAT_BLIT_MIRRORX it
    // leaves just the vertical mirror.
    if ((effects & 3) == 2) {
        mx = !mx;
        my = !my;
    }
    // A copy of the source, so overlapping blits within one surface are safe.
    std::vector<uint8_t> copy(size_t(a.width) * a.height * bytes);
    for (int32_t y = 0; y < a.height; ++y)
        memcpy(&copy[size_t(y) * a.width * bytes], src->memory.data() + size_t(a.y + y) * src->pitch + size_t(a.x) * bytes,
               size_t(a.width) * bytes);
    // The source's size as seen after the turn: a 4x2 source rotated by 90 degrees is sampled as
    // 2x4.
    int32_t sw = rotate ? a.height : a.width, sh = rotate ? a.width : a.height;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            // Nearest source pixel of the stretched, mirrored, rotated source.
            int32_t u = int32_t(int64_t(x) * sw / b.width), v = int32_t(int64_t(y) * sh / b.height);
            // For a 4-pixel source stretched to 8, x = 5 gives u = 5 * 4 / 8 = 2, and mirroring
            // makes it 4 - 1 - 2 = 1.
            if (mx)
                u = sw - 1 - u;
            if (my)
                v = sh - 1 - v;
            int32_t su = u, sv = v;
            // Maps back from the turned picture to the source. With a 4x2 source, u = 0 and v = 0
            // read column 0 of row 1, so the bottom left corner lands at the top left: a clockwise
            // turn.
            if ((effects & 3) == 1) {
                su = v;
                sv = a.height - 1 - u;
            } else if ((effects & 3) == 3) {
                su = a.width - 1 - v;
                sv = u;
            }
            const uint8_t *p = &copy[(size_t(sv) * a.width + su) * bytes];
            if (effects & PLAT_BLIT_KEY) {
                uint32_t value = 0;
                memcpy(&value, p, size_t(bytes));
                // All bytes of the pixel count, including the fourth at 32 bits. A key with bits
                // beyond the pixel's size never matches, such as 0x100 at 8 bits.
                if (value == src->key)
                    continue;
            }
            memcpy(dst->memory.data() + size_t(b.y + y) * dst->pitch + size_t(b.x + x) * bytes, p, size_t(bytes));
        }
    if (dst->primary && !dst->next)
        show(dst);
    return PLAT_DD_OK;
}

int32_t plat_ddfill(PlatSurface h, const PlatRect *rect, uint32_t colour) {
    std::lock_guard<std::mutex> hold(state().mutex);
    Surface *f = find(h);
    if (!f)
        return PLAT_DD_FAILED;
    if (f->lost)
        return PLAT_DD_LOST;
    PlatRect r = rect ? *rect : PlatRect{0, 0, f->width, f->height};
    if (!inside(f, r))
        return PLAT_DD_FAILED;
    int32_t bytes = bytesof(f->depth);
    // The colour is a raw pixel value, not ARGB. Its first bytes in memory are used, so on a
    // little-endian machine 0x1234 writes 0x34 at 8 bits.
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            memcpy(f->memory.data() + size_t(r.y + y) * f->pitch + size_t(r.x + x) * bytes, &colour, size_t(bytes));
    if (f->primary && !f->next)
        show(f);
    return PLAT_DD_OK;
}

void plat_ddsetpalette(int32_t first, int32_t count, const uint8_t *entries) {
    State &s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (first < 0 || count <= 0 || first >= 256)
        return;
    // Entries past the end of the table are dropped: first 250 with count 20 sets 6 entries.
    if (count > 256 - first)
        count = 256 - first;
    memcpy(s.palette + 4 * first, entries, size_t(count) * 4);
}

void plat_ddgetpalette(uint8_t entries[1024]) {
    std::lock_guard<std::mutex> hold(state().mutex);
    memcpy(entries, state().palette, 1024);
}

// Just marks the surfaces; their memory stays allocated, so pointers from an earlier lock still
// point at it. Lock, flip, blit and fill then answer PLAT_DD_LOST until plat_ddrestore clears the
// mark.
void plat_ddlosesurfaces() {
    std::lock_guard<std::mutex> hold(state().mutex);
    for (Surface &f : state().surfaces)
        if (f.used)
            f.lost = true;
}
