// The 3D driver library's interface: the vertex it draws, the records it
// hands back (about, modes, window locks), the eight library services it
// calls back and its 33 entry points, looked up by their plain names
// ("GRODEX_" + name; decorated calling-convention names are not valid symbol
// names here). Interface version 104.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t GRODEX_VERSION = 104;

// The 32-byte vertex of every drawing entry point.
struct MeshVertex {
    float x, y;      // screen position
    float z;         // depth, camera z / far
    float q;         // 1 / camera z
    uint32_t colour; // ARGB, alpha on top
    uint32_t spare;  // 0 in vertices made by clipping
    float u, v;      // texture coordinates
};
static_assert(sizeof(MeshVertex) == 32 && offsetof(MeshVertex, colour) == 0x10 && offsetof(MeshVertex, u) == 0x18);

// A state value wide enough for the one state that carries a pointer (19).
using GrodexValue = intptr_t;

// Setstate ids the library sends.
enum : int32_t {
    GRODEX_STATE_WINDOWED = 18, GRODEX_STATE_CALLBACKS = 19, GRODEX_STATE_MAINWINDOW = 25,
    GRODEX_STATE_VERSION = 31, GRODEX_STATE_SERVICE = 37,
    // Driver-defined: 1 drops triangles whose screen corners run clockwise
    // (y down), 2 those that run counter-clockwise.
    GRODEX_STATE_CULL = 8,
};

// The display modes the driver offers, numbered from 1.
struct GrodexModeRecord {
    int32_t width, height, depth;   // depth 15 counts as 16
    int32_t reserved0;
    int32_t usable;                 // 0: not offered
    int32_t buffers[2];             // buffer counts, chosen by the field flag
    int32_t reserved[3];
};
static_assert(sizeof(GrodexModeRecord) == 40 && offsetof(GrodexModeRecord, usable) == 0x10 &&
              offsetof(GrodexModeRecord, buffers) == 0x14);

// Words in the about record's texture-format table, one per format number.
constexpr int32_t GRODEX_TEXFORMATS = 12;

// The driver's own record; the library reads the fields named.
struct GrodexAbout {
    char name[8];
    int32_t version;                 // 0x08: must be GRODEX_VERSION
    uint8_t reserved0[0x30 - 0x0c];
    const uint32_t *textureformats;  // 0x30: bit 0 = supported, GRODEX_TEXFORMATS words
    int32_t reserved1;
    int32_t modecount;               // 0x3c
    const GrodexModeRecord *modes;   // 0x40: record n at modes + n (n from 1)
    uint8_t reserved2[0x6c - 0x48];
    int32_t cardflag;                // 0x6c
};
static_assert(offsetof(GrodexAbout, version) == 0x08 && offsetof(GrodexAbout, textureformats) == 0x30 &&
              offsetof(GrodexAbout, modecount) == 0x3c && offsetof(GrodexAbout, modes) == 0x40 &&
              offsetof(GrodexAbout, cardflag) == 0x6c);

// What lockwindow answers.
struct GrodexLock {
    uint8_t *pixels;
    int32_t pitch;
    int32_t format;   // 2: 8, 3: 15, 4: 16, 5: 24, 6: 32, 11: 15 bits; others 16
    int32_t width, height;
};
inline int32_t grodexformatbits(int32_t format) {
    switch (format) {
    case 2: return 8;
    case 3: case 11: return 15;
    case 5: return 24;
    case 6: return 32;
    default: return 16;
    }
}

// Notify kinds: 2 the display changed; 3 a driver without a screen of its
// own asks the library to show one of its windows (the value, 1 or 2)
// through the display layer once the call it came from returns.
enum : int32_t { GRODEX_NOTIFY_CHANGED = 2, GRODEX_NOTIFY_PRESENT = 3 };

// The library services the driver calls back (handed over by setstate 19).
struct GrodexCallbackTable {
    uint32_t (*runtasks)();
    void *(*mainwindow)();
    int32_t (*setwinhandler)(uint32_t message, void *handler);
    void *(*getwinhandler)(uint32_t message);
    int32_t (*setdirectdraw)(void *object);
    void (*lock)(int32_t flag);
    void (*print)(int32_t channel, const char *text);   // text is never a format
    int32_t (*notify)(int32_t kind, int32_t value);
};

// Names a function-pointer type where a declarator must follow.
template <class T> using GrodexEntry = T;

// The 33 entry points in the order they are fetched (alphabetical), with
// their types. X(field, type).
#define GRODEX_ENTRIES                                                                                       \
    X(about, GrodexAbout *(*)())                                                                            \
    X(clearwindow, void (*)())                                                                              \
    X(clip, void (*)(int32_t, int32_t, int32_t, int32_t))                                                   \
    X(drawline, void (*)(const MeshVertex *, const MeshVertex *))                                           \
    X(drawlinemesh, void (*)(int32_t, const MeshVertex *, const uint32_t *))                                \
    X(drawlinestrip, void (*)(int32_t, const MeshVertex *))                                                 \
    X(drawpoint, void (*)(const MeshVertex *))                                                              \
    X(drawpointmesh, void (*)(int32_t, const MeshVertex *, const uint32_t *))                               \
    X(drawpointstrip, void (*)(int32_t, const MeshVertex *))                                                \
    X(drawquad, void (*)(const MeshVertex *, const MeshVertex *, const MeshVertex *, const MeshVertex *))   \
    X(drawquadmesh, void (*)(int32_t, const MeshVertex *, const uint32_t *))                                \
    X(drawtri, void (*)(const MeshVertex *, const MeshVertex *, const MeshVertex *))                        \
    X(drawtrifan, void (*)(int32_t, const MeshVertex *))                                                    \
    X(drawtrimesh, void (*)(int32_t, const MeshVertex *, const uint32_t *))                                 \
    X(drawtristrip, void (*)(int32_t, const MeshVertex *))                                                  \
    X(flushwindow, void (*)())                                                                              \
    X(init, int32_t (*)())                                                                                  \
    X(is, int32_t (*)())                                                                                    \
    X(lockwindow, GrodexLock *(*)())                                                                        \
    X(pageflip, void (*)())                                                                                 \
    X(readrect, void (*)(int32_t, int32_t, int32_t, int32_t, void *))                                       \
    X(restore, void (*)())                                                                                  \
    X(selectdisplay, void (*)(int32_t))                                                                     \
    X(setstate, int32_t (*)(int32_t, GrodexValue))                                                          \
    X(settexture, void (*)(GrodexValue))                                                                    \
    X(setvideomode, int32_t (*)(int32_t, int32_t, int32_t))                                                 \
    X(sync, void (*)(int32_t))                                                                              \
    X(talloc, GrodexValue (*)(int32_t, int32_t, int32_t, int32_t, int32_t))                                 \
    X(treset, void (*)())                                                                                   \
    X(tupdate, void (*)(GrodexValue, const void *, const void *))                                           \
    X(unlockwindow, void (*)(GrodexLock *))                                                                 \
    X(window, void (*)(int32_t))                                                                            \
    X(writerect, void (*)(int32_t, int32_t, int32_t, int32_t, const void *))

// Texture formats of talloc the rasteriser's drivers take (texels as given):
// 1-5-5-5 keyed where the top bit is clear, 5-6-5 keyed at 0, ARGB and
// alpha-intensity 4-4 (one byte a texel, alpha on top).
enum : int32_t { GRODEX_TEX_1555 = 3, GRODEX_TEX_565 = 4, GRODEX_TEX_8888 = 6, GRODEX_TEX_AI44 = 8 };
