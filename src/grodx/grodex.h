// The 3D driver library: loading it by name from the program's folder, its
// entry points, the version check, starting and stopping it, the services it
// calls back, the saved driver slots and the render-state cache.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

struct GrodexDriverTableRecord {
#define X(field, type) GrodexEntry<type> field;
    GRODEX_ENTRIES
#undef X
};
extern GrodexDriverTableRecord GrodexDriverTable;
extern GrodexCallbackTable GrodexCallbacks;

constexpr int32_t GRODEX_SLOTS = 8;

// Where driver libraries are looked for (the program's folder when empty).
void GRODEX_setdriverfolder(const char *folder);

// 1 when the library loaded and its version is 104. A name beginning with
// "!" is used without it and never overridden; any other name gives way to
// $GRODEX_DRIVERNAME. Only bare names are loaded: "softtri" is
// <folder>/libsofttriz.so, then <folder>/libsofttriza.so.
int32_t GRODEX_setdriver(const char *name);
int32_t GRODEX_opendll(const char *name);
void GRODEX_closedll();
void GRODEX_selectslot(int32_t n);
void GRODEX_saveslot(int32_t n);
int32_t GRODEX_getslot();
int32_t GRODEX_slotcount();
int32_t GRODEX_loaded();

int32_t starthal(int32_t windowed);   // the started flag
int32_t stophal(int32_t close);       // 0
int32_t halstarted();

// The render-state cache.
constexpr int32_t GRODEX_STATES = 1024;
extern GrodexValue GrodexStateCache[GRODEX_STATES];
GrodexValue GRODEX_getstate(int32_t id);
int32_t GRODEX_setstatecached(int32_t id, GrodexValue value);
void GRODEX_cachestates();
void GRODEX_uncachestates();
extern GrodexValue (*GrodexGetState)(int32_t id);

// The window (1 or 2) the driver asked to have shown since the last call, or 0.
int32_t GRODEX_takepresent();

// Another export of the loaded driver (its own extras), or null.
void *GRODEX_symbol(const char *name);
