// The 3D driver chosen from the registry and the card, its display modes
// that the ball game may use, and the switches between the front end's
// 640 x 480 and the game's mode around each ball game.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"
#include "win/window.h"

enum : int32_t { DRIVER_VOODOO = 1, DRIVER_VOODOOCARD = 2, DRIVER_VOODOO2 = 3, DRIVER_SOFTWARE = 4, DRIVER_D3D = 5 };

// Modes are numbered as the driver's about record numbers them, from 1
// (record n at modes + n): the library's own mode search and this list use
// the one numbering.
struct DisplayModeRecord {
    int32_t mode;          // the driver's mode number
    int32_t width, height, depth;
    int32_t word0c;        // the driver record's word at +0x0c
    int32_t usable;
    int32_t buffersa, buffersb;
    int32_t triple;        // 1 when buffersb >= 3
};
static_assert(sizeof(DisplayModeRecord) == 36);

constexpr int32_t DISPLAY_MAXMODES = 64;
struct DisplayModeListRecord {
    int32_t count;
    int32_t index;
    DisplayModeRecord modes[DISPLAY_MAXMODES];
    DisplayModeRecord current;   // a copy of the chosen entry
};
extern DisplayModeListRecord DisplayModeList;

struct ResolutionEntry {
    int32_t width, height, depth;
    char name[12];
};
constexpr int32_t RESOLUTION_MAX = 16;
struct ResolutionListRecord {
    int32_t count, index, index640;
    ResolutionEntry entries[RESOLUTION_MAX];
};
extern ResolutionListRecord ResolutionList;

extern int32_t DriverKind;
extern int32_t CardKind;
extern char DriverFileName[16];
extern int32_t DriverFullScreen;
// The software driver's two windows: a memory window of the mode and one
// over the driver's display page (both null unless the kind is 4).
extern Window *SoftwareWindow;
extern Window *SoftwareDisplayWindow;
// Whether the display runs through the driver's pages (inithal): the
// library's windows are the driver's pages and its page flip shows them.
int32_t DISPLAY_DriverShowsPages();
// The display handed back to the library's own surfaces (a driver that
// cannot run it): graphics down, the hooks out, the driver stopped.
void DISPLAY_GiveBackDisplay();

int32_t DISPLAY_ChooseDriver(int32_t fullscreen);
void DISPLAY_InitResolutionList();
void DISPLAY_BuildModeList(const GrodexAbout *about);
void DISPLAY_PruneCardModes(const GrodexAbout *about);   // writes the driver's usable flags
void DISPLAY_SortModes();
int32_t DISPLAY_IsAllowedSize(int32_t width, int32_t height);
int32_t DISPLAY_Find640x480();
int32_t DISPLAY_SetGameMode();
int32_t DISPLAY_EnterGameMode();
int32_t DISPLAY_SetFrontEndMode();
int32_t DISPLAY_SetMode(int32_t n);
void DISPLAY_NextMode();
void DISPLAY_PrevMode();
// The card table's last fragment found in the name (ignoring case), -1 for none.
int32_t DISPLAY_CardKind(const char *card);
// The driver name and kind for the registry's "Grodex Driver" value (null:
// missing) and the card kind.
int32_t DISPLAY_DriverFromName(const char *name, int32_t cardkind, char *driver, uint32_t size);

// Scene services the mode switches call (the scene installs them; null
// does nothing).
struct DisplaySceneHooks {
    Window *(*windowonshape)(const ShapeHeader *header, int32_t depth);
    void (*renewbuffers)();
    void (*setdetaillevels)();
};
extern DisplaySceneHooks DisplayScene;
