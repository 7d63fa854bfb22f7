/*
 * Loads a 3D driver, filters its modes into a list and switches the display between 640 x 480 and
 * the chosen game mode. DISPLAY_ChooseDriver has to come first: it sets the driver and card kinds
 * that the filters read, then builds the list. The list's current record carries the choice from
 * there to the game mode switch. With the software driver, switching to a game mode also rebuilds
 * two windows, which the front end switch removes.
 */
#include "app/dispmode.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/startup.h"
#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "data/nvram.h"
#include "font/font.h"
#include "plat/files.h"
#include "shell/paths.h"
#include "win/display.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/window.h"

DisplayModeListRecord DisplayModeList;
ResolutionListRecord ResolutionList;
int32_t DriverKind = 0;
int32_t CardKind = -1;
char DriverFileName[16] = "";
int32_t DriverFullScreen = 1;
Window *SoftwareWindow = nullptr;
Window *SoftwareDisplayWindow = nullptr;
DisplaySceneHooks DisplayScene{};

namespace {

constexpr const char *CardFragments[6] = {"mpact", "riva 128", "i740", "Rendition", "V2200", "rush"};
struct Size { int32_t w, h; };
constexpr Size Allowed[7] = {{320, 200}, {320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

// Modes the card cannot show, by the driver's mode number: the driver's own
// table is never written.
bool Pruned[DISPLAY_MAXMODES + 1];

bool contains(const char *text, const char *fragment) {
    size_t n = strlen(fragment);
    for (const char *p = text; *p; ++p)
        if (strncasecmp(p, fragment, n) == 0) return true;
    return false;
}

const GrodexAbout *about() { return GrodexDriverTable.about ? GrodexDriverTable.about() : nullptr; }

void setvideomode(const DisplayModeRecord &m) {
    if (!GrodexDriverTable.setvideomode)
        return;
    // The request with 3 is made only for a hardware driver, with the setup option on and a mode
    // marked triple. If the driver returns 0 for it, control falls through to the plain request
    // with 2.
    if (DriverKind != DRIVER_SOFTWARE && GameSetupBlock.graphics[9] == 1 && m.triple == 1 &&
        GrodexDriverTable.setvideomode(m.mode, 3, 0))
        return;
    GrodexDriverTable.setvideomode(m.mode, 2, 0);
}

void removesoftwarewindows() {
    for (Window **w : {&SoftwareWindow, &SoftwareDisplayWindow})
        if (*w) {
            removewindow(*w);
            *w = nullptr;
        }
}

// The software driver draws the scene through a memory window of the mode
// and a window over its display page.
void makesoftwarewindows() {
    // Cleared before the old windows are removed, so that neither of them is still the current
    // window when it goes.
    clearcurrentwindow();
    removesoftwarewindows();
    SoftwareWindow = createwindowquiet(DisplayWidth.load(), DisplayHeight.load(), DisplayDepth, 0);
    auto &t = GrodexDriverTable;
    if (!t.window || !t.lockwindow || !t.unlockwindow)
        return;
    t.window(2);
    if (GrodexLock *lock = t.lockwindow()) {
        // The locked page is handed over as a shape: the pointer steps back one ShapeHeader from
        // the pixels, so a header must lie directly before them. The page stays locked while the
        // window is made.
        if (DisplayScene.windowonshape)
            SoftwareDisplayWindow =
                DisplayScene.windowonshape(reinterpret_cast<const ShapeHeader *>(lock->pixels) - 1, 16);
        t.unlockwindow(lock);
    }
    t.window(2);
}

// An index outside the list gives a shared all-zero record. This covers an empty list, for which
// DISPLAY_Find640x480 still returns 0.
const DisplayModeRecord &entry(int32_t n) {
    static const DisplayModeRecord none{};
    return n >= 0 && n < DisplayModeList.count ? DisplayModeList.modes[n] : none;
}

}  // namespace

int32_t DISPLAY_DriverShowsPages() { return HalHooks.initgraphics ? 1 : 0; }

void DISPLAY_GiveBackDisplay() {
    if (!HalHooks.initgraphics)
        return;
    restoregraphics();
    restorehal();
    stophal(0);
}

int32_t DISPLAY_CardKind(const char *card) {
    int32_t kind = -1;
    // The loop does not stop at a match, so later fragments win: a name with both "Rendition" and
    // "V2200" matches 3 first and ends as 4.
    for (int32_t i = 0; i < 6; ++i)
        if (card && contains(card, CardFragments[i])) kind = i;
    return kind;
}

// The names are compared with case. A null or unknown name gives the software driver.
int32_t DISPLAY_DriverFromName(const char *name, int32_t cardkind, char *driver, uint32_t size) {
    const char *file = "softtri";
    int32_t kind = DRIVER_SOFTWARE;
    if (name && (strcmp(name, "d3d") == 0 || strcmp(name, "dx6") == 0)) {
        file = "dx6";
        kind = DRIVER_D3D;
    } else if (name && strcmp(name, "voodoo") == 0) {
        // Card kind 5 changes only the file; the kind stays DRIVER_VOODOO, so the width limit in
        // DISPLAY_BuildModeList still applies.
        file = cardkind == 5 ? "voodoo2" : "voodoo";
        kind = DRIVER_VOODOO;
    } else if (name && strcmp(name, "voodoo2") == 0) {
        file = "voodoo2";
        kind = DRIVER_VOODOO2;
    }
    snprintf(driver, size, "%s", file);
    return kind;
}

int32_t DISPLAY_IsAllowedSize(int32_t width, int32_t height) {
    // The software driver may use 320 x 240 and up, the others 512 x 384 and up. Entry 0, 320 x
    // 200, is accepted for neither.
    int32_t first = DriverKind == DRIVER_SOFTWARE ? 1 : 2;
    for (int32_t i = first; i < 7; ++i)
        if (Allowed[i].w == width && Allowed[i].h == height) return 1;
    return 0;
}

void DISPLAY_PruneCardModes(const GrodexAbout *a) {
    // Cleared before the null test, so marks from an earlier driver never outlive this call.
    memset(Pruned, 0, sizeof Pruned);
    if (!a || !a->modes)
        return;
    for (int32_t n = 1; n <= a->modecount && n <= DISPLAY_MAXMODES; ++n) {
        const GrodexModeRecord &m = a->modes[n];
        if (m.usable != 1)
            continue;
        // By example, 800 x 600 is pruned for kinds 0 and 5 but kept for 2, 3 and 4. Kind 1 and an
        // unknown card lose nothing.
        switch (CardKind) {
        case 0: Pruned[n] = m.width > 640; break;
        case 2: case 3: case 4: Pruned[n] = m.width > 1024; break;
        case 5: Pruned[n] = m.width != 640; break;
        default: break;
        }
    }
}

// Orders the modes by rising area, so DISPLAY_NextMode steps to the next larger one until it
// wraps. The product is taken in 64 bits so that large sizes cannot overflow.
void DISPLAY_SortModes() {
    DisplayModeListRecord &l = DisplayModeList;
    for (int32_t i = 0; i < l.count; ++i)
        for (int32_t j = i + 1; j < l.count; ++j)
            if (int64_t(l.modes[j].width) * l.modes[j].height < int64_t(l.modes[i].width) * l.modes[i].height) {
                DisplayModeRecord t = l.modes[i];
                l.modes[i] = l.modes[j];
                l.modes[j] = t;
            }
}

// 0 means either the first entry or no match, so callers must check the count themselves.
int32_t DISPLAY_Find640x480() {
    for (int32_t i = 0; i < DisplayModeList.count; ++i)
        if (DisplayModeList.modes[i].width == 640 && DisplayModeList.modes[i].height == 480) return i;
    return 0;
}

// Depends on DriverKind and the pruning marks being set already for this driver.
void DISPLAY_BuildModeList(const GrodexAbout *a) {
    DisplayModeListRecord &l = DisplayModeList;
    removesoftwarewindows();
    l.count = 0;
    l.index = 0;
    if (a && a->modes) {
        // 15-bit modes are considered only when no 16-bit mode passed the filters; the two depths
        // are never mixed in the list.
        for (int32_t depth : {16, 15}) {
            for (int32_t n = 1; n <= a->modecount && l.count < DISPLAY_MAXMODES; ++n) {
                const GrodexModeRecord &m = a->modes[n];
                // The bound on n protects the marks array, since a driver may report more than
                // DISPLAY_MAXMODES modes.
                bool usable = m.usable == 1 && !(n <= DISPLAY_MAXMODES && Pruned[n]);
                if (m.depth != depth || !usable || m.buffers[0] < 2 || !DISPLAY_IsAllowedSize(m.width, m.height))
                    continue;
                if (depth == 16 && DriverKind == DRIVER_VOODOO && m.width > 800)
                    continue;
                l.modes[l.count++] = {n,   m.width, m.height, m.depth, m.reserved0, m.usable, m.buffers[0],
                                      m.buffers[1], m.buffers[1] >= 3 ? 1 : 0};
            }
            if (l.count)
                break;
        }
    }
    // Sorting moves entries, so the 640 x 480 index can be looked up only afterwards.
    DISPLAY_SortModes();
    l.index = DISPLAY_Find640x480();
    // An empty list: the front end's mode, so no switch reads an all-zero record.
    if (l.count == 0)
        l.current = {1, 640, 480, 16, 0, 1, 2, 2, 0};
    else
        l.current = l.modes[l.index];
}

int32_t DISPLAY_ChooseDriver(int32_t fullscreen) {
    if (TextState.font || TextState.fontdraw)
        deinittext();
    restoregraphics();
    MAIN_ReinstallKeyHook();
    clearcurrentwindow();

    char name[256] = "", card[256] = "";
    bool named = APP_RegDriverName(name, sizeof name);
    APP_Reg3DCard(card, sizeof card);
    CardKind = DISPLAY_CardKind(card);
    // One short of the file name's room, which adds a "z".
    char driver[sizeof DriverFileName - 1];
    int32_t kind = DISPLAY_DriverFromName(named ? name : nullptr, CardKind, driver, sizeof driver);
    char native[PLAT_MAXPATH];
    GRODEX_setdriverfolder(plat_translatepath(InstallFolder, native, sizeof native) ? native : ".");
    bool loaded = GRODEX_setdriver(driver);
    // A driver that does not load is replaced by the software one, and the kind changes with it.
    // One that loads but does not start keeps its kind and leaves the mode list empty.
    if (!loaded) {
        kind = DRIVER_SOFTWARE;
        snprintf(driver, sizeof driver, "softtri");
        loaded = GRODEX_setdriver(driver);
    }
    DriverKind = kind;
    DisplayModeList.count = 0;
    DisplayModeList.current = {1, 640, 480, 16, 0, 1, 2, 2, 0};
    auto &t = GrodexDriverTable;
    int32_t windowed = fullscreen ? 0 : 1;
    // This first start lets the modes be read and filtered. The driver is then stopped, the hooks
    // go in and it is started again.
    if (t.is && t.is() && starthal(windowed)) {
        if (t.setvideomode) t.setvideomode(1, 2, 0);
        const GrodexAbout *a = about();
        memset(Pruned, 0, sizeof Pruned);
        if (CardKind != -1)
            DISPLAY_PruneCardModes(a);
        // The changed kind no longer meets the DRIVER_VOODOO test in DISPLAY_BuildModeList, so
        // 16-bit modes wider than 800 stay available.
        if (kind == DRIVER_VOODOO && a && a->cardflag == 1)
            kind = DRIVER_VOODOOCARD;
        // Stored before the list is built because the size filter reads the global, not the local
        // kind.
        DriverKind = kind;
        DISPLAY_BuildModeList(a);
        stophal(0);
        // From here on the display runs through the driver's pages.
        inithal();
        starthal(windowed);
    } else {
        fprintf(stderr, "velmora: warning: the 3D driver \"%s\" did not %s; the display is the library's own\n",
                driver, loaded ? "start" : "load");
    }
    initrow();
    DriverKind = kind;
    DriverFullScreen = fullscreen;
    snprintf(DriverFileName, sizeof DriverFileName, "%sz", driver);
    return kind;
}

void DISPLAY_InitResolutionList() {
    setmousepos(DisplayWidth.load() / 2, DisplayHeight.load() / 2);
    GameSetupBlock.reswidth = 640;
    GameSetupBlock.resheight = 480;
    GameSetupBlock.resolution = 0;
    ResolutionList = {};
    // The list holds a single fixed entry, independent of the driver's modes. A depth of 0 is
    // entered as 16.
    ResolutionList.count = 1;
    ResolutionList.entries[0] = {640, 480, DisplayDepth ? DisplayDepth : 16, "640x480"};
    ResolutionList.index640 = 0;
    MAIN_ReinstallKeyHook();
}

// Applies the current record with a full driver restart. Returns 0 when the driver does not start.
int32_t DISPLAY_SetGameMode() {
    const DisplayModeRecord &m = DisplayModeList.current;
    DisplayWidth = m.width;
    DisplayHeight = m.height;
    DisplayDepth = m.depth;
    stophal(0);
    if (!starthal(GameSetupBlock.startmode))
        return 0;
    // A restarted driver has lost its textures: nothing is resident.
    DTEX_reset();
    setvideomode(m);
    hal_modechanged();
    // Comes after the size and depth are stored, because the memory window is created from them.
    if (DriverKind == DRIVER_SOFTWARE)
        makesoftwarewindows();
    APP_HideCursor();
    return 1;
}

int32_t DISPLAY_EnterGameMode() { return DISPLAY_SetGameMode() ? 1 : 0; }

// Leaves the list's index and current record alone, so the chosen game mode survives the visit to
// the front end.
int32_t DISPLAY_SetFrontEndMode() {
    const DisplayModeRecord &m = entry(DISPLAY_Find640x480());
    DisplayWidth = 640;
    DisplayHeight = 480;
    stophal(0);
    if (!starthal(GameSetupBlock.startmode))
        return 0;
    DTEX_reset();
    // With an empty list the looked-up record is all zero, so mode 1 is requested instead.
    if (GrodexDriverTable.setvideomode)
        GrodexDriverTable.setvideomode(DisplayModeList.count ? m.mode : 1, 2, 0);
    hal_modechanged();
    if (DriverKind == DRIVER_SOFTWARE) {
        clearcurrentwindow();
        removesoftwarewindows();
    }
    APP_HideCursor();
    return 1;
}

// Switches at once without restarting the driver, which is why the textures are not reset here.
// The result is 1 on every path, including when nothing changes.
int32_t DISPLAY_SetMode(int32_t n) {
    if (n < 0 || n >= DisplayModeList.count)
        return 1;   // nothing to switch to
    const DisplayModeRecord &m = DisplayModeList.modes[n];
    if (DisplayWidth.load() == m.width && DisplayHeight.load() == m.height)
        return 1;
    DisplayModeList.index = n;
    DisplayModeList.current = m;
    DisplayWidth = m.width;
    DisplayHeight = m.height;
    setvideomode(m);
    hal_modechanged();
    if (DriverKind == DRIVER_SOFTWARE)
        makesoftwarewindows();
    // The scene follows the new size here: buffers first, then detail levels. Either hook may be
    // null.
    if (DisplayScene.renewbuffers) DisplayScene.renewbuffers();
    if (DisplayScene.setdetaillevels) DisplayScene.setdetaillevels();
    APP_HideCursor();
    return 1;
}

// Only moves the choice, wrapping at the end; the screen changes when DISPLAY_SetGameMode next
// applies the current record.
void DISPLAY_NextMode() {
    DisplayModeListRecord &l = DisplayModeList;
    if (!l.count) return;
    l.index = (l.index + 1) % l.count;
    l.current = l.modes[l.index];
}

void DISPLAY_PrevMode() {
    DisplayModeListRecord &l = DisplayModeList;
    if (!l.count) return;
    // Adding the count first keeps the index from going negative: with 5 modes, index 0 becomes 4.
    l.index = (l.index + l.count - 1) % l.count;
    l.current = l.modes[l.index];
}
