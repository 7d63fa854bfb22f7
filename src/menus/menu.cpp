// The menu framework: opening and closing pages, reading the controllers
// with auto-repeat, the default handling of the buttons by item kind, and
// the camera-view keys served while no page is open.
#include "menus/menu.h"

#include <cstring>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/mouse.h"
#include "ingame/pad.h"
#include "ingame/poll.h"
#include "ingame/replay.h"
#include "menus/pause.h"
#include "menus/subst.h"
#include "scene/camera.h"
#include "win/keyboard.h"

// MENU_Tick drives everything from MenuState: it reads the controllers into held and pressed
// words, offers the pressed word to the page's key handler, passes it to MENU_HandleKey if that
// handler returns 1, and ends with the page's tick handler. Pages form a stack through their
// parent pointers, with currentPage on top and null meaning no menu. Sliders and choices write
// straight through pointers into their owners' variables. A key acts only when the pressed word
// equals its bit exactly, so two buttons pressed in the same tick match nothing.
MenuStateRecord MenuState;
MenuWorldHooks MenuWorld;

namespace {

constexpr uint32_t REPEATNORMAL = 15;

bool network() { return GameArea.status.network != 0; }
bool playback() { return GameArea.status.replayviewing != 0; }

// Flags stay in the result, so a label or disabled item matches none of the four types and falls
// through the switches that use this.
uint32_t exactkind(const MenuItem &item) { return item.kind; }

bool selectable(const MenuPage *page, int32_t i) {
    if (!page || i < 0 || i >= page->count || i >= MENU_MAXITEMS) return false;
    return (page->items[i].kind & (MENU_LABEL | MENU_DISABLED)) == 0;
}

int32_t clampcount(const MenuPage *page) {
    int32_t n = page->count;
    return n < 0 ? 0 : (n > MENU_MAXITEMS ? MENU_MAXITEMS : n);
}

void sound(int32_t event) { AUDIO_Event(event, -1, -1, -1); }

// The volume sliders of the game options page play their test patch as they move.
void testsound(const MenuSlider *slider) {
    if (MENU_CurrentPage() != &GameOptionsPage) return;
    for (int32_t i = 5; i <= 7; ++i)
        if (GameOptionsPage.items[i].extra == slider) {
            int64_t v = MENU_SliderValue(slider);
            const int32_t volume = int32_t((v * 127 + 32768) / 65536);
            if (MenuWorld.playeffect) MenuWorld.playeffect(26, volume);
            else AUDIO_PlayEffect(26, volume);
        }
}

// A remote owner moves no volume of this machine.
bool volumelocked(const MenuPage *page) {
    if (!network() || MENU_OwnerIsLocal() || page != &GameOptionsPage) return false;
    return page->selected >= 5 && page->selected <= 7;
}

// Clamps to the slider's range, then replaces only the half the format names, so two sliders can
// share one variable. Writing 5 to the high half of 0x00120034 leaves 0x00050034. The unsigned
// casts keep a negative value from spilling into the other half.
void writeslider(const MenuSlider *s, int32_t v) {
    if (!s || !s->value) return;
    if (v > s->maximum) v = s->maximum;
    if (v < s->minimum) v = s->minimum;
    uint32_t old = uint32_t(*s->value);
    if (s->format & SLIDER_LOWHALF)
        *s->value = int32_t((old & 0xFFFF0000u) | (uint32_t(v) & 0xFFFFu));
    else if (s->format & SLIDER_HIGHHALF)
        *s->value = int32_t((old & 0xFFFFu) | (uint32_t(v) << 16));
    else
        *s->value = v;
}

void writechoice(MenuChoice *c) {
    if (!c || !c->variable || c->count <= 0) return;
    *c->variable = c->values ? c->values[c->current] : c->current;
}

// The controllers that drive a page of input mode 1.
uint32_t ownerword(const uint32_t *words) {
    // In a network game only the owner's word counts, so both machines follow the same controller.
    // Offline, a replay or an owner without a side accepts the buttons of all controllers
    // together.
    uint32_t all = 0;
    for (int32_t i = 0; i < MENU_CONTROLLERS; ++i) all |= words[i];
    int32_t o = MenuState.owner & 7;
    if (playback() && !network()) return all;
    if (network()) return words[o];
    return ControllerSides[o] != INPUT_NOSIDE ? words[o] : all;
}

}  // namespace

void MENU_Init() {
    MENU_LoadSetupOptions();
    // These three survive the reset below, which zeroes the rest of the record.
    int32_t top = MenuState.slotTop, chosen = MenuState.slotChosen, blink = MenuState.blinkTime;
    MenuState = {};
    MenuState.slotTop = top;
    MenuState.slotChosen = chosen;
    MenuState.blinkTime = blink;
    MenuState.repeatMask = REPEATNORMAL;
    MenuState.savedCameraMode = -1;
    MENU_EnableItem(&PausePage, -1);
    MENU_EnableItem(&PlayOptionsPage, -1);
    MENU_EnableItem(&GameOptionsPage, -1);
    INPUT_EndTextEntry();
    SUBS_Reset();
}

// Pushes the page on the parent chain, selects its first selectable row and lines its choices up
// with their variables. A page already in the chain must not be opened again: its parent link
// would be overwritten, and MENU_Back could then circle without reaching the end. Callers that
// want the tick handler told of a fresh page set firstTick themselves, after this call.
void MENU_OpenPage(MenuPage *page) {
    if (!page) return;
    page->parent = MenuState.currentPage;
    MenuState.currentPage = page;
    int32_t n = clampcount(page);
    page->selected = 0;
    for (int32_t i = 0; i < n; ++i)
        if (selectable(page, i)) {
            page->selected = int8_t(i);
            break;
        }
    for (int32_t i = 0; i < n; ++i) {
        if (exactkind(page->items[i]) != MENU_CHOICE) continue;
        MenuChoice *c = static_cast<MenuChoice *>(page->items[i].extra);
        if (!c || !c->variable) continue;
        // Without a values table the variable is the index, taken over only when in range. With a
        // table the first match wins, and a value not found there leaves current as it was.
        if (!c->values) {
            if (*c->variable >= 0 && *c->variable < c->count) c->current = *c->variable;
            continue;
        }
        for (int32_t k = 0; k < c->count; ++k)
            if (c->values[k] == *c->variable) {
                c->current = k;
                break;
            }
    }
}

// The parent keeps the row it had selected, since nothing here runs the opening steps again.
// Leaving the last page in the chain closes the menu.
void MENU_Back() {
    MenuState.helpShown = 0;
    MenuPage *page = MenuState.currentPage;
    MenuState.currentPage = page ? page->parent : nullptr;
    if (!MenuState.currentPage) MENU_CloseAll();
}

// Drops the whole chain at once, whatever its depth. The resume sound is left out in run state 4
// and while a replay was started from the menu.
void MENU_CloseAll() {
    MenuState.currentPage = nullptr;
    MenuState.helpShown = 0;
    if (GameArea.status.runstate != 4 && !MenuState.replayFromMenu) {
        SOUND_OnGameResume();
        sound(MENU_SOUNDRESUME);
    }
    for (int32_t i = 0; i < MENU_CONTROLLERS; ++i) {
        MenuState.pressed[i] = MenuState.held[i] = MenuState.previousHeld[i] = 0;
        MenuState.repeatArmed[i] = MenuState.repeatCount[i] = 0;
    }
    GameArea.status.menuopen = 0;
    INPUT_EndTextEntry();
    flushkeys();
    MOUSE_MenuClosed();
}

MenuPage *MENU_CurrentPage() { return MenuState.currentPage; }
int32_t MENU_IsOpen() { return MenuState.currentPage ? 1 : 0; }
int32_t MENU_Owner() { return MenuState.owner; }
int32_t MENU_InputMode() { return MenuState.currentPage ? MenuState.currentPage->inputMode : 0; }
int32_t MENU_IsEditing() { return MenuState.editing; }

// A label counts as enabled here, and the index is checked against the array size rather than the
// page's count; MENU_ItemSelectable is the stricter test.
int32_t MENU_ItemEnabled(int32_t index) {
    const MenuPage *p = MenuState.currentPage;
    if (!p || index < 0 || index >= MENU_MAXITEMS) return 0;
    return (p->items[index].kind & MENU_DISABLED) ? 0 : 1;
}
int32_t MENU_ItemSelectable(int32_t index) { return selectable(MenuState.currentPage, index) ? 1 : 0; }

void MENU_DisableItem(MenuPage *page, int32_t index) {
    if (!page) return;
    if (index == -1) {
        for (int32_t i = 0; i < clampcount(page); ++i) page->items[i].kind |= MENU_DISABLED;
    } else if (index >= 0 && index < MENU_MAXITEMS) {
        page->items[index].kind |= MENU_DISABLED;
    }
}

// Clears only the disabled flag, so a label stays a label.
void MENU_EnableItem(MenuPage *page, int32_t index) {
    if (!page) return;
    if (index == -1) {
        for (int32_t i = 0; i < clampcount(page); ++i) page->items[i].kind &= ~MENU_DISABLED;
    } else if (index >= 0 && index < MENU_MAXITEMS) {
        page->items[index].kind &= ~MENU_DISABLED;
    }
}

uint32_t MENU_HeldKeys() { return ownerword(MenuState.held); }
uint32_t MENU_PressedKeys() { return ownerword(MenuState.pressed); }

// Lets whoever holds a button take the menu over and become its owner. If nobody holds one, both
// words are 0 and the owner stays. With the network set up, the owner is fixed and only the
// owner's words are read.
void MENU_ReadAnyController(uint32_t *held, uint32_t *pressed) {
    uint32_t h = 0, p = 0;
    if (INPUT_NetSetUp()) {
        h = MENU_HeldKeys();
        p = MENU_PressedKeys();
    } else {
        int32_t found = -1;
        for (int32_t i = 0; i < MENU_CONTROLLERS; ++i)
            if (INPUT_ControllerPresent(i) && ControllerSides[i] == INPUT_NOSIDE && MenuState.held[i]) found = i;
        // Runs second so that a controller with a side beats one without; within a pass the
        // highest index wins. If controllers 6 (no side) and 1 (with a side) both hold a button, 1
        // becomes the owner.
        for (int32_t i = 0; i < 5; ++i)
            if (INPUT_ControllerPresent(i) && ControllerSides[i] != INPUT_NOSIDE && MenuState.held[i]) found = i;
        if (found >= 0) {
            MenuState.owner = uint8_t(found);
            h = MenuState.held[found];
            p = MenuState.pressed[found];
        }
    }
    if (held) *held = h;
    if (pressed) *pressed = p;
}

uint32_t MENU_ControllerHeld(int32_t i) {
    uint32_t held = uint32_t(INPUT_HeldOf(i));
    const int32_t dir = INPUT_DirOf(i);
    // The stick counts only while no direction button is down. Odd sectors give no bit, so the
    // stick never yields two directions at once.
    if (!(held & MB_DIRECTIONS) && dir >= 0 && dir < PAD_NODIR) {
        static const uint32_t bits[8] = {MB_UP, 0, MB_RIGHT, 0, MB_DOWN, 0, MB_LEFT, 0};
        held |= bits[INPUT_DirSector(dir) & 7];
    }
    return held;
}

// Makes previousHeld equal to held, so the next read finds no new press. Without it a button still
// down after its words were cleared would count as pressed again.
void MENU_KeepHeldButtons() {
    for (int32_t i = 0; i < MENU_CONTROLLERS; ++i) MenuState.held[i] = MenuState.previousHeld[i] = MENU_ControllerHeld(i);
}

// Turns held words into presses: a bit newly down is a press, and bits in the repeat mask press
// again while they stay unchanged. previousHeld must be updated last, since both tests compare
// against it.
void MENU_ReadControllers() {
    const uint32_t r = MenuState.repeatMask;
    for (int32_t i = 0; i < MENU_CONTROLLERS; ++i) {
        const uint32_t held = MENU_ControllerHeld(i);
        MenuState.held[i] = held;
        uint32_t pressed = held & ~MenuState.previousHeld[i];
        if ((MenuState.previousHeld[i] & r) == (held & r)) {
            ++MenuState.repeatCount[i];
            // Left and right together never repeat.
            if ((held & (MB_LEFT | MB_RIGHT)) == (MB_LEFT | MB_RIGHT))
                MenuState.repeatCount[i] = MenuState.repeatArmed[i] = 0;
        } else {
            MenuState.repeatCount[i] = MenuState.repeatArmed[i] = 0;
        }
        // A button pressed in tick 0 repeats first in tick 16, when the count passes 15, and then
        // every 9 ticks, when it passes 8. The count also rises while nothing is held, but then no
        // bits are added.
        if ((MenuState.repeatCount[i] > 15 && !MenuState.repeatArmed[i]) ||
            (MenuState.repeatCount[i] > 8 && MenuState.repeatArmed[i])) {
            MenuState.repeatArmed[i] = 1;
            pressed |= held & r;
            MenuState.repeatCount[i] = 0;
        }
        MenuState.pressed[i] = pressed;
        MenuState.previousHeld[i] = held;
        int32_t target = INPUT_TakeMouseTarget(i);
        MenuPage *page = MenuState.currentPage;
        // A pick names a row of this page only when it lies inside it, the
        // peer's picks included.
        if (target < 0 || !page) continue;
        if (page == &RosterPage) continue;   // the roster's rows come with its own page
        if (target < clampcount(page) && target != page->selected && selectable(page, target)) {
            sound(MENU_SOUNDMOVE);
            page->selected = int8_t(target);
        }
    }
}

namespace {
// The developer's way to the situation panel: Ctrl+F12 while the pause page
// is up, on one machine only (the panel writes the game, which a peer in
// lockstep would not see).
constexpr int32_t KEY_F12 = 0x58;
bool SituationKeyDown;
void situationkey() {
    // The state is recorded each tick, on any page, so holding the keys before the pause page
    // appears does not open the panel; they must go down while it is up.
    const bool down = keystate(KEY_CTRL) && keystate(KEY_F12);
    if (down && !SituationKeyDown && MenuState.currentPage == &PausePage && !network()) SITPAGE_Open();
    SituationKeyDown = down;
}
}  // namespace

// Order matters: a requested pause opens its page before the controllers are read, and the tick
// handler runs after the keys so it sees their effect. The current page is fetched again after
// each step that may have opened or closed one.
void MENU_Tick() {
    if (MenuState.pauseRequested && !MenuState.currentPage) MENU_Pause(-1);
    situationkey();
    MENU_ReadControllers();
    if (playback()) MENU_ReplayButtonsTick();
    MenuPage *page = MenuState.currentPage;
    if (!page) {
        // An edit cannot outlive its page.
        MenuState.editing = 0;
        MENU_ViewHotKeys();
        return;
    }
    uint32_t held, pressed;
    if (page->inputMode) {
        held = MENU_HeldKeys();
        pressed = MENU_PressedKeys();
    } else {
        MENU_ReadAnyController(&held, &pressed);
    }
    // While the help box is up it swallows all input, and neither the page's key handler nor its
    // tick handler runs.
    if (MenuState.helpShown) {
        if (pressed == MB_HELP || pressed == MB_ESCAPE || pressed == MB_BACK) {
            sound(MENU_SOUNDCHOOSE);
            MenuState.helpShown = 0;
        }
        MenuState.firstTick = 0;
        return;
    }
    bool wanted;
    if (page->legend && pressed == MB_HELP) {
        wanted = false;
        if (!MenuState.editing) {
            sound(MENU_SOUNDCHOOSE);
            MenuState.helpShown = 1;
        }
    } else if (!page->keyHandler) {
        wanted = true;
    } else {
        // Called in each tick, even when nothing is pressed. If it closed the menu, the tick ends
        // there.
        int32_t r = page->keyHandler(pressed);
        if (!MenuState.currentPage) return;
        if (r == 0) MENU_Back();
        wanted = r == 1;
    }
    page = MenuState.currentPage;
    if (wanted && page && page->count > 0) MENU_HandleKey(pressed, held);
    page = MenuState.currentPage;
    if (page && page->tickHandler) page->tickHandler(MenuState.firstTick);
    MenuState.firstTick = 0;
}

// Escape closes the menu even during an edit, and up and down still move the selection; other keys
// are ignored while editing.
void MENU_HandleKey(uint32_t pressed, uint32_t held) {
    MenuPage *page = MenuState.currentPage;
    if (!page) return;
    const int32_t n = clampcount(page);
    if (n == 0) return;
    const bool editing = MenuState.editing != 0;
    if (pressed == MB_ESCAPE) {
        sound(MENU_SOUNDCHOOSE);
        MENU_CloseAll();
        return;
    }
    if (pressed == MB_UP || pressed == MB_DOWN) {
        // At most count steps: a page with nothing selectable keeps its selection.
        int32_t at = page->selected;
        for (int32_t step = 0; step < n; ++step) {
            // Wraps at both ends: with 4 rows, up from row 0 goes to row 3. If no other row is
            // selectable the walk returns to its start without a sound.
            at = pressed == MB_UP ? (at <= 0 ? n - 1 : at - 1) : (at >= n - 1 ? 0 : at + 1);
            if (selectable(page, at)) {
                if (at != page->selected) sound(MENU_SOUNDMOVE);
                page->selected = int8_t(at);
                break;
            }
        }
        return;
    }
    if (editing) return;
    if (pressed == MB_BACK) {
        sound(MENU_SOUNDCHOOSE);
        MENU_Back();
        return;
    }
    int32_t sel = page->selected;
    if (sel < 0 || sel >= n) return;
    MenuItem &item = page->items[sel];
    const bool coarse = (held & (MB_COARSE1 | MB_COARSE2)) != 0;
    // Help acts as a choose button only on a page without a legend; elsewhere MENU_Tick has
    // already used it for the help box.
    const bool choose = pressed == MB_SELECT || pressed == MB_SELECT2 || pressed == MB_ENTER ||
                        (pressed == MB_HELP && !page->legend);
    switch (exactkind(item)) {
    case MENU_SUBPAGE:
        if (choose && item.extra) {
            sound(MENU_SOUNDCHOOSE);
            MENU_OpenPage(static_cast<MenuPage *>(item.extra));
            // Set after opening, so the new page's tick handler receives 1 later in this same
            // tick.
            MenuState.firstTick = 1;
        }
        break;
    case MENU_ACTION:
        if (choose) {
            sound(MENU_SOUNDCHOOSE);
            if (item.action) item.action();
        }
        break;
    case MENU_SLIDER: {
        const MenuSlider *s = static_cast<const MenuSlider *>(item.extra);
        if (!s) break;
        if ((pressed == MB_RIGHT || pressed == MB_LEFT || pressed == MB_SELECT || pressed == MB_SELECT2) &&
            volumelocked(page))
            break;
        // Steps are fine by default and coarse while a coarse button is held. A key that means
        // nothing to a slider leaves without a sound, whereas a step against the limit still makes
        // one.
        if (pressed == MB_RIGHT) MENU_SliderUp(s, coarse ? 0 : 1);
        else if (pressed == MB_LEFT) MENU_SliderDown(s, coarse ? 0 : 1);
        else if (pressed == MB_SELECT) MENU_SliderMin(s);
        else if (pressed == MB_HELP && !page->legend) MENU_SliderMiddle(s);
        else if (pressed == MB_SELECT2 || pressed == MB_ENTER) MENU_SliderMax(s);
        else break;
        sound(MENU_SOUNDMOVE);
        testsound(s);
        break;
    }
    case MENU_CHOICE: {
        MenuChoice *c = static_cast<MenuChoice *>(item.extra);
        if (!c) break;
        // A choice steps from what its variable holds now, as the page
        // shows it, so a run that draws no frames chooses the same.
        if (!c->values && c->variable && *c->variable >= 0 && *c->variable < c->count) c->current = *c->variable;
        if (pressed == MB_LEFT) MENU_ChoicePrev(c);
        else if (pressed == MB_RIGHT || choose) MENU_ChoiceNext(c);
        else break;
        sound(MENU_SOUNDMOVE);
        break;
    }
    default:
        break;
    }
}

// The int16_t conversions restore the sign of a half-word: a low half of 0xFFFF reads as -1.
int32_t MENU_SliderValue(const MenuSlider *s) {
    if (!s || !s->value) return 0;
    uint32_t v = uint32_t(*s->value);
    if (s->format & SLIDER_LOWHALF) return int16_t(v & 0xFFFF);
    if (s->format & SLIDER_HIGHHALF) return int16_t(v >> 16);
    return int32_t(v);
}

// Adds in 64 bits, so a step near the end of the int32_t range is clamped instead of overflowing.
void MENU_SliderUp(const MenuSlider *s, int32_t fine) {
    if (!s) return;
    int64_t v = int64_t(MENU_SliderValue(s)) + (fine ? s->fineStep : s->coarseStep);
    writeslider(s, int32_t(v > s->maximum ? s->maximum : v));
}
void MENU_SliderDown(const MenuSlider *s, int32_t fine) {
    if (!s) return;
    int64_t v = int64_t(MENU_SliderValue(s)) - (fine ? s->fineStep : s->coarseStep);
    writeslider(s, int32_t(v < s->minimum ? s->minimum : v));
}
void MENU_SliderMin(const MenuSlider *s) {
    if (s) writeslider(s, s->minimum);
}
// The sum is taken in 64 bits and the half is cut toward zero: 0 to 15 gives 7.
void MENU_SliderMiddle(const MenuSlider *s) {
    if (s) writeslider(s, int32_t((int64_t(s->minimum) + s->maximum) / 2));
}
void MENU_SliderMax(const MenuSlider *s) {
    if (s) writeslider(s, s->maximum);
}

// Wraps from the last entry to the first; an index out of range also restarts at 0. The result is
// written to the variable at once.
void MENU_ChoiceNext(MenuChoice *c) {
    if (!c || c->count <= 0) return;
    c->current = (c->current < 0 || c->current + 1 >= c->count) ? 0 : c->current + 1;
    writechoice(c);
}
void MENU_ChoicePrev(MenuChoice *c) {
    if (!c || c->count <= 0) return;
    c->current = (c->current <= 0 || c->current > c->count) ? c->count - 1 : c->current - 1;
    writechoice(c);
}

// The left and top edges are outside, the right and bottom edges inside: x = 10 with w = 5 accepts
// 11 to 15.
int32_t MENU_PointInRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t px, int32_t py) {
    return (x < px && px <= x + w && y < py && py <= y + h) ? 1 : 0;
}

int32_t MENU_OwnerIsLocal() { return INPUT_IsLocalController(MenuState.owner & 7) ? 1 : 0; }

void MENU_SetRepeatMask(uint32_t mask) { MenuState.repeatMask = mask; }

// Returns 0 outside a contest and also when the batter has no controller record, so 0 does not by
// itself mean controller 0 is batting.
int32_t MENU_ContestBatterController() {
    if (!GameArea.status.contest) return 0;
    const FieldActor *batter = GAME_Actor(GameArea.roles.batter);
    const ControllerRecord *c = INPUT_RecordOf(batter);
    return c ? (c->index & 0xF) : 0;
}

// Works only offline and for view slots 0 and 1. Slot 0 belongs to the batting side and slot 1 to
// the other one.
void MENU_ViewHotKeys() {
    if (MenuState.replayFromMenu || network()) return;
    int32_t slot = CAMERA_ViewSlot();
    if (slot != 0 && slot != 1) return;
    const int32_t batting = GameArea.status.battingside;
    const int32_t served = slot == 0 ? batting : 1 - batting;
    bool sidehas = false;
    for (int32_t i = 0; i < MENU_CONTROLLERS; ++i)
        if (ControllerSides[i] == served) sidehas = true;
    const int32_t contestbatter = MENU_ContestBatterController();
    for (int32_t i = 0; i < MENU_CONTROLLERS; ++i) {
        // In a contest only the batter's controller is heard; otherwise any controller that has a
        // side.
        if (GameArea.status.contest ? i != contestbatter : ControllerSides[i] == INPUT_NOSIDE) continue;
        if (!INPUT_TestKind(&GameArea.controllers[i], TEST_GENERAL, 26)) continue;
        // The other side may change the view only when no controller is on the side the slot
        // belongs to. The view steps 0, 1, 2 and back to 0.
        if (ControllerSides[i] == served || !sidehas) {
            Camera.changed = 0;
            CAMERA_SetViewReset((CAMERA_GetView(slot) + 1) % 3, slot);
        }
    }
    if (keystate(KEY_CTRL)) return;
    static const int32_t fkeys[3] = {0x3B, 0x3C, 0x3D};
    // Each key picks its view directly; with several down the lowest view wins.
    for (int32_t v = 0; v < 3; ++v)
        if (keystate(fkeys[v])) {
            CAMERA_SetViewReset(v, slot);
            break;
        }
}
