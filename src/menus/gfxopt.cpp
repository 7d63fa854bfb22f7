// The graphics options page: six rendering options edited in a working
// copy that is applied to the settings at once, three presets, and the
// entry that lists the display modes.
#include <cstdio>

#include "ballgame/gamestate.h"
#include "menus/pause.h"
#include "scene/scene.h"

// Choice rows edit GfxWorking and leave the settings alone; the page's tick handler copies the six
// values into GameSetupBlock.graphics when they differ and refreshes the scene. On a page's first
// tick, and in its key handler, the copy runs the other way, from settings to working copy.
// Presets write the settings first and then reload the working copy. Listing the display modes
// refills GfxModes and GfxModeCount, then opens DisplayModePage with one row more than there are
// modes.
GraphicsWorkingCopy GfxWorking;
ResolutionName GfxModes[GFXOPT_MAXMODES] = {{640, 480, 16, " 640x 480"}};
int32_t GfxModeCount = 1;

extern const MenuLegend GraphicsLegend;

namespace {

constexpr int32_t DRIVER_SOFTWARE = 4;

int32_t *field(int32_t i) { return reinterpret_cast<int32_t *>(&GameSetupBlock.graphics[i]); }
// Walks GfxWorking as if it were an array, so its six int32_t members must lie side by side in the
// order of FIELDS: working(3) has to reach linedouble because FIELDS[3] is GFX_LINEDOUBLE.
int32_t *working(int32_t i) { return &GfxWorking.playerdetail + i; }
constexpr int32_t FIELDS[6] = {GFX_PLAYERDETAIL, GFX_SHADOWDETAIL, GFX_SKYDETAIL,
                               GFX_LINEDOUBLE, GFX_FILTERING, GFX_BALLTRAIL};

bool differs() {
    for (int32_t i = 0; i < 6; ++i)
        if (*working(i) != *field(FIELDS[i])) return true;
    return false;
}
void load() {
    for (int32_t i = 0; i < 6; ++i) *working(i) = *field(FIELDS[i]);
}
// Both callers store the new values in GameSetupBlock before calling this.
void apply() {
    HEAD_InvalidateAll();
    SCENE_SetDetailLevels();
}
// Values come in the order of FIELDS. Reloading the working copy after the write makes differs()
// false, so the tick handler that follows the key does not apply the same change again. With a
// remote owner nothing is changed.
void preset(const int32_t (&values)[6]) {
    if (!MENU_OwnerIsLocal()) return;
    for (int32_t i = 0; i < 6; ++i) *field(FIELDS[i]) = values[i];
    load();
    apply();
}
void p166() { GFXOPT_PresetP166(); }
void p200() { GFXOPT_PresetP200(); }
void p266() { GFXOPT_PresetP266(); }
void listmodes() { GFXOPT_ListDisplayModes(); }

const char *const LowMediumHigh[] = {"Low", "Medium", "High"};
const char *const LowHigh[] = {"Low", "High"};
const char *const LineDouble[] = {"Off", "Blank", "Copy", "Average"};
const char *const Filtering[] = {"Point", "Bilinear", "Trilinear"};
const char *const OffOn[] = {"Off", "On"};
// There is no values table, so each variable holds the index itself and each count must match the
// length of its text array.
MenuChoice Choices[6] = {
    {3, 0, &GfxWorking.playerdetail, nullptr, LowMediumHigh}, {2, 0, &GfxWorking.shadowdetail, nullptr, LowHigh},
    {2, 0, &GfxWorking.skydetail, nullptr, LowHigh},          {4, 0, &GfxWorking.linedouble, nullptr, LineDouble},
    {3, 0, &GfxWorking.filtering, nullptr, Filtering},       {2, 0, &GfxWorking.balltrail, nullptr, OffOn},
};

}  // namespace

// GFXOPT_ShowItems addresses rows 3, 4 and 5 by number, so inserting or moving a row here means
// changing it there too.
MenuPage GraphicsOptionsPage = {11, 0, 0, 0, nullptr, GFXOPT_Revert, GFXOPT_Tick, nullptr, &GraphicsLegend,
                                {{"Graphics Resolution", MENU_ACTION, nullptr, listmodes},
                                 {"Player Detail", MENU_CHOICE, &Choices[0], nullptr},
                                 {"Shadow Detail", MENU_CHOICE, &Choices[1], nullptr},
                                 {"Sky Detail", MENU_CHOICE, &Choices[2], nullptr},
                                 {"Line Double", MENU_CHOICE, &Choices[3], nullptr},
                                 {"Filtering", MENU_CHOICE, &Choices[4], nullptr},
                                 {"Ball Trail", MENU_CHOICE, &Choices[5], nullptr},
                                 {"              ", MENU_LABEL, nullptr, nullptr},
                                 {"P166 Default Settings", MENU_ACTION, nullptr, p166},
                                 {"P200 Default Settings", MENU_ACTION, nullptr, p200},
                                 {"P266 Default Settings", MENU_ACTION, nullptr, p266}}};

// Hides Sky Detail, and then Filtering under the software driver or Line Double under another one.
// Without a driverkind hook the software driver is assumed. Flags are only set here, never
// cleared.
void GFXOPT_ShowItems() {
    MENU_DisableItem(&GraphicsOptionsPage, 3);
    const int32_t kind = MenuWorld.driverkind ? MenuWorld.driverkind() : DRIVER_SOFTWARE;
    MENU_DisableItem(&GraphicsOptionsPage, kind == DRIVER_SOFTWARE ? 5 : 4);
}

// MENU_Tick calls this after key handling, so a choice stepped in a tick reaches the settings in
// that same tick.
void GFXOPT_Tick(uint8_t first) {
    if (first) {
        load();
        return;
    }
    if (!MENU_OwnerIsLocal() || !differs()) return;
    for (int32_t i = 0; i < 6; ++i) *field(FIELDS[i]) = *working(i);
    apply();
}

// Runs before the default key handling. A difference still present here was not applied by the
// last tick, as with a remote owner, and is dropped; returning 1 lets the key go on.
int32_t GFXOPT_Revert(uint32_t) {
    if (differs()) load();
    return 1;
}

void GFXOPT_PresetP166() { preset({0, 0, 0, 1, 1, 0}); }
void GFXOPT_PresetP200() { preset({1, 1, 1, 1, 1, 1}); }
void GFXOPT_PresetP266() { preset({2, 1, 1, 1, 1, 1}); }

void GFXOPT_ListDisplayModes() {
    GfxModeCount = 0;
    const int32_t n = MenuWorld.modecount ? MenuWorld.modecount() : 0;
    // The page has room for 15 modes: the first 15 of the list are offered.
    for (int32_t i = 0; i < n && GfxModeCount < GFXOPT_MAXMODES; ++i) {
        ResolutionName &r = GfxModes[GfxModeCount];
        r = {};
        if (MenuWorld.modesize) MenuWorld.modesize(i, &r.width, &r.height, &r.depth);
        std::snprintf(r.caption, sizeof r.caption, "%4ix%4i", r.width, r.height);
        ++GfxModeCount;
    }
    GFXOPT_OpenDisplayModes();
}

void GFXOPT_OpenDisplayModes() {
    // A mode index outside the list, for example 17 when 15 were kept, falls back to the first
    // mode.
    int32_t current = MenuWorld.currentmode ? MenuWorld.currentmode() : 0;
    if (current < 0 || current >= GfxModeCount) current = 0;
    // Must precede the next call, since index -1 covers rows 0 to count - 1.
    DisplayModePage.count = int8_t(GfxModeCount + 1);
    MENU_DisableItem(&DisplayModePage, -1);
    for (int32_t i = 0; i <= GfxModeCount; ++i) MENU_EnableItem(&DisplayModePage, i);
    GameSetupBlock.resolution = current;
    MENU_OpenPage(&DisplayModePage);
    MenuState.firstTick = 1;
    GameSetupBlock.resolution = current;
    // MENU_OpenPage moves the selection to the first selectable row, so this has to come after it.
    // Mode i sits on row i + 1: mode 2 selects row 3.
    DisplayModePage.selected = int8_t(current + 1);
}
