// The recording 3D driver: answers every entry point and writes one line per
// call into a log the program reads back through GRODEXREC_log. Its answers
// (init, service polling, refused states, lock records) are set through
// GRODEXREC_set. Tests load it like any driver.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/grodexdriver.h"

#ifndef GXREC_VERSION
#define GXREC_VERSION GRODEX_VERSION
#endif

// C linkage keeps each entry point's name unmangled so it can be looked up by name, and default
// visibility exports it even when the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Grows by one line per note until GRODEXREC_clear empties it.
std::string Log;
GrodexCallbackTable *Callbacks = nullptr;
// Until GRODEXREC_set changes them, init answers 1, service polls answer 0, a state value of -1 is
// refused and locks are granted.
int32_t InitAnswer = 1, ServiceAnswer = 0, RefuseValue = -1, LockAnswer = 1;
// The number last given to GRODEX_window; GRODEX_lockwindow uses it to pick the page.
int32_t Window = 0;
uint32_t TextureFormats[16] = {0, 0, 0, 0, 1, 0, 1};
// Modes are numbered from 1, so entry 0 stays zeroed and setupabout fills entries 1 to 3.
GrodexModeRecord Modes[8] = {};
GrodexAbout About{};
// Indexed by window number like Locks; only 1 and 2 are ever locked, so entry 0 stays empty.
std::vector<uint16_t> Pages[3];
GrodexLock Locks[3];

void note(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a line longer than 255 characters is cut there; the newline is
// added afterwards and survives the cut.
void note(const char *format, ...) {
    char line[256];
    va_list a;
    va_start(a, format);
    vsnprintf(line, sizeof line, format, a);
    va_end(a);
    Log += line;
    Log += '\n';
}

// Runs on every GRODEX_about call and rewrites modes 1 to 3, so changes made through
// GRODEXREC_modes last only until the next call.
void setupabout() {
    // Six bytes: the five letters and the terminating zero.
    memcpy(About.name, "gxrec", 6);
    About.version = GXREC_VERSION;
    About.textureformats = TextureFormats;
    // Mode 1 640 x 480 x 16, 2 800 x 600 x 16, 3 1024 x 768 x 15; buffers 3 and 3.
    const int32_t table[3][3] = {{640, 480, 16}, {800, 600, 16}, {1024, 768, 15}};
    for (int i = 0; i < 3; ++i)
        Modes[i + 1] = {table[i][0], table[i][1], table[i][2], 0, 1, {3, 3}, {}};
    About.modecount = 3;
    About.modes = Modes;
}

}  // namespace

// The pointer is into Log itself, so the next recorded call or a clear may invalidate it; copy the
// text to keep it.
EXPORT const char *GRODEXREC_log() { return Log.c_str(); }
EXPORT void GRODEXREC_clear() { Log.clear(); }
EXPORT GrodexCallbackTable *GRODEXREC_callbacks() { return Callbacks; }
EXPORT GrodexModeRecord *GRODEXREC_modes() { return Modes; }
// A name other than these four is ignored and changes nothing.
EXPORT void GRODEXREC_set(const char *what, int32_t value) {
    if (!strcmp(what, "init")) InitAnswer = value;
    else if (!strcmp(what, "service")) ServiceAnswer = value;
    else if (!strcmp(what, "refuse")) RefuseValue = value;
    else if (!strcmp(what, "lock")) LockAnswer = value;
}

EXPORT GrodexAbout *GRODEX_about() {
    setupabout();
    return &About;
}
EXPORT void GRODEX_clearwindow() { note("clearwindow"); }
EXPORT void GRODEX_clip(int32_t l, int32_t t, int32_t r, int32_t b) { note("clip %d %d %d %d", l, t, r, b); }
EXPORT void GRODEX_drawline(const MeshVertex *a, const MeshVertex *b) {
    note("drawline %.2f %.2f %.2f %.2f", a->x, a->y, b->x, b->y);
}
EXPORT void GRODEX_drawlinemesh(int32_t n, const MeshVertex *, const uint32_t *) { note("drawlinemesh %d", n); }
EXPORT void GRODEX_drawlinestrip(int32_t n, const MeshVertex *) { note("drawlinestrip %d", n); }
EXPORT void GRODEX_drawpoint(const MeshVertex *) { note("drawpoint"); }
EXPORT void GRODEX_drawpointmesh(int32_t n, const MeshVertex *, const uint32_t *) { note("drawpointmesh %d", n); }
EXPORT void GRODEX_drawpointstrip(int32_t n, const MeshVertex *) { note("drawpointstrip %d", n); }
EXPORT void GRODEX_drawquad(const MeshVertex *, const MeshVertex *, const MeshVertex *, const MeshVertex *) {
    note("drawquad");
}
EXPORT void GRODEX_drawquadmesh(int32_t n, const MeshVertex *, const uint32_t *) { note("drawquadmesh %d", n); }
EXPORT void GRODEX_drawtri(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) {
    note("drawtri %.2f,%.2f %.2f,%.2f %.2f,%.2f", a->x, a->y, b->x, b->y, c->x, c->y);
}
EXPORT void GRODEX_drawtrifan(int32_t n, const MeshVertex *) { note("drawtrifan %d", n); }
// Each triangle's vertices follow on lines of their own: x y z q colour u v.
EXPORT void GRODEX_drawtrimesh(int32_t n, const MeshVertex *v, const uint32_t *index) {
    note("drawtrimesh %d", n);
    // Larger meshes leave only their count line, which limits a call to 8 * 3 = 24 vertex lines.
    if (n > 8)
        return;
    for (int32_t i = 0; i < n * 3; ++i) {
        const MeshVertex &m = v[index[i]];
        note(" v %.3f %.3f %.3f %.4f %08x %.3f %.3f %u", m.x, m.y, m.z, m.q, m.colour, m.u, m.v, m.spare);
    }
}
EXPORT void GRODEX_drawtristrip(int32_t n, const MeshVertex *) { note("drawtristrip %d", n); }
EXPORT void GRODEX_flushwindow() { note("flushwindow"); }
EXPORT int32_t GRODEX_init() {
    note("init");
    return InitAnswer;
}
EXPORT int32_t GRODEX_is() {
    note("is");
    return 1;
}
EXPORT GrodexLock *GRODEX_lockwindow() {
    // Noted before the checks, so a refused lock shows in the log too.
    note("lockwindow %d", Window);
    if (!LockAnswer || Window < 1 || Window > 2)
        return nullptr;
    // Comes after the refusal, so the program's lock callback hears 1 only for a lock that is
    // granted; GRODEX_unlockwindow sends the matching 0.
    if (Callbacks)
        Callbacks->lock(1);
    auto &page = Pages[Window];
    // Each lock starts from a zeroed page, so pixels written under an earlier lock of the same
    // window are gone.
    page.assign(640 * 480, 0);
    // The page is 640 x 480 with rows of 1280 bytes, whatever mode GRODEX_setvideomode was given.
    Locks[Window] = {reinterpret_cast<uint8_t *>(page.data()), 640 * 2, 4, 640, 480};
    return &Locks[Window];
}
EXPORT void GRODEX_pageflip() { note("pageflip"); }
EXPORT void GRODEX_readrect(int32_t x, int32_t y, int32_t w, int32_t h, void *) {
    note("readrect %d %d %d %d", x, y, w, h);
}
EXPORT void GRODEX_restore() { note("restore"); }
EXPORT void GRODEX_selectdisplay(int32_t n) { note("selectdisplay %d", n); }
EXPORT int32_t GRODEX_setstate(int32_t id, GrodexValue value) {
    if (id == GRODEX_STATE_CALLBACKS) {
        Callbacks = reinterpret_cast<GrodexCallbackTable *>(value);
        // Fixed text instead of the pointer's value, which would differ between runs and make logs
        // impossible to compare.
        note("setstate 19 table");
        return 1;
    }
    if (id == GRODEX_STATE_MAINWINDOW) {
        note("setstate 25 window");
        return 1;
    }
    note("setstate %d %ld", id, static_cast<long>(value));
    // Answered before the refusal test, so the "refuse" setting has no effect on service polls.
    if (id == GRODEX_STATE_SERVICE)
        return ServiceAnswer;
    // Refusal goes by value, not by state: with "refuse" set to 3, every state that reaches this
    // line answers 0 for 3 and 1 for anything else.
    return value == RefuseValue ? 0 : 1;
}
EXPORT void GRODEX_settexture(GrodexValue t) { note("settexture %ld", static_cast<long>(t)); }
EXPORT int32_t GRODEX_setvideomode(int32_t mode, int32_t buffers, int32_t field) {
    note("setvideomode %d %d %d", mode, buffers, field);
    return 1;
}
EXPORT void GRODEX_sync(int32_t n) { note("sync %d", n); }
EXPORT GrodexValue GRODEX_talloc(int32_t w, int32_t h, int32_t f, int32_t p, int32_t m) {
    // Every allocation gets handle 1, so later settexture and tupdate lines can't tell textures
    // apart.
    note("talloc %d %d %d %d %d", w, h, f, p, m);
    return 1;
}
EXPORT void GRODEX_treset() { note("treset"); }
EXPORT void GRODEX_tupdate(GrodexValue t, const void *, const void *) { note("tupdate %ld", static_cast<long>(t)); }
EXPORT void GRODEX_unlockwindow(GrodexLock *) {
    note("unlockwindow");
    if (Callbacks)
        Callbacks->lock(0);
}
EXPORT void GRODEX_window(int32_t n) {
    Window = n;
    note("window %d", n);
}
EXPORT void GRODEX_writerect(int32_t x, int32_t y, int32_t w, int32_t h, const void *) {
    note("writerect %d %d %d %d", x, y, w, h);
}
