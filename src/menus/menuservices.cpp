// The menus' entries in the ball game's service table, the scene's hooks
// and the controls' questions, and the defaults of the world hooks.
#include "ballgame/gamestate.h"
#include "ballgame/services.h"
#include "comms/chat.h"
#include "ingame/devices.h"
#include "ingame/mouse.h"
#include "ingame/pad.h"
#include "ingame/poll.h"
#include "ingame/replay.h"
#include "menus/pause.h"
#include "scene/scene.h"
#include "win/keyboard.h"

namespace {

// The loop asks for page 95 on every tick a replay is shown: its panel's
// keys repeat as they do for the replay viewed from the menu.
void pendingpage(int32_t page) {
    if (page == 95 && !MENU_IsOpen()) MENU_SetRepeatMask(0x5F);
}

// The scene's word on the modes after a switch: the list's length and the
// current entry, as the display-mode page counts them (the label first).
void resolutionmenu(int32_t choices, int32_t choice) {
    const int32_t most = GFXOPT_MAXMODES + 1;
    DisplayModePage.count = int8_t(choices < 1 ? 1 : (choices > most ? most : choices));
    if (choice >= 1 && choice < DisplayModePage.count) DisplayModePage.selected = int8_t(choice);
}

int32_t replayshown() { return GameArea.status.replayviewing ? 1 : 0; }

int32_t owner() { return MENU_Owner(); }

// The open page as the mouse points at it.
const void *mousepage() { return MENU_CurrentPage(); }
int32_t mouseselected() {
    const MenuPage *p = MENU_CurrentPage();
    return p ? p->selected : -1;
}
int32_t mousecount() {
    const MenuPage *p = MENU_CurrentPage();
    return p ? p->count : 0;
}
int32_t mousekind(int32_t i) {
    const MenuPage *p = MENU_CurrentPage();
    if (!p || i < 0 || i >= p->count || i >= MENU_MAXITEMS) return 1;
    return int32_t(p->items[i].kind & 0xFF);
}
int32_t controllerpage() { return MENU_CurrentPage() == &ControllerPage ? 1 : 0; }

}  // namespace

int32_t MENU_HoldsKeys() { return (MENU_IsEditing() || CHAT_IsTyping()) ? 1 : 0; }

void MENU_InstallServices() {
    GameServices s{};
    s.menutick = MENU_Tick;
    s.menuisopen = MENU_IsOpen;
    s.menupendingpage = pendingpage;
    s.menusubstitution = MENU_OpenSubstitutions;
    GAME_MergeServices(&s);
    SceneHooks.menudraw = MENU_Draw;
    SceneHooks.menuholdskeys = MENU_HoldsKeys;
    SceneHooks.menuisopen = MENU_IsOpen;
    SceneHooks.resolutionmenu = resolutionmenu;
    InputHooks.menupageopen = MENU_IsOpen;
    InputHooks.menuowner = owner;
    InputHooks.menuinputmode = MENU_InputMode;
    InputHooks.replayshown = replayshown;
    INPUT_OpenPause = MENU_Pause;
    MouseHooks.menuediting = MENU_IsEditing;
    MouseHooks.controllerpage = controllerpage;
    MouseHooks.menupage = mousepage;
    MouseHooks.menuselected = mouseselected;
    MouseHooks.menucount = mousecount;
    MouseHooks.menuitemkind = mousekind;
    MouseHooks.menuitemenabled = MENU_ItemEnabled;
    MouseHooks.menuitemselectable = MENU_ItemSelectable;
    MouseHooks.menulayout = MENU_Layout;
    MouseHooks.menureplaypaused = MENU_ReplayPaused;
    CHAT_SetTyping(0);
    MENU_Init();
}
