// The menu side of the instant replay: starting it from the pause page, the
// replay panel's button states, and the two pages that store the replay in
// one of the 40 replay slots under a typed name.
#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "ingame/pad.h"
#include "ingame/devices.h"
#include "ingame/poll.h"
#include "menus/menupaint.h"
#include "menus/pause.h"
#include "saves/slots.h"
#include "scene/camera.h"
#include "shell/lang.h"
#include "win/keyboard.h"

ReplayButton ReplayButtons[REPLAY_BUTTONS];
int32_t ReplayCurrentButton, ReplayPreviousButton = -1;
// The text of the visible rows. Both pages' items point into these buffers, so rewriting a row
// changes what they show, and the name being typed is edited here in place.
char SlotNames[MENU_SLOTROWS][MENU_SLOTNAME];
char SlotTitle[20] = "REPLAY SAVE";

namespace {

SlotEntry SlotList[SAVE_SLOTS];
// The tabs keep this apart from a typed name, since typing admits only 0x20 to 0x7E.
const char EMPTYSLOT[] = "\tEmpty Slot\t";
constexpr int32_t LASTTOP = SAVE_SLOTS - MENU_SLOTROWS;   // 30

const char G84[] = "\x84", G8988[] = "\x89\x88", G80[] = "\x80", GD[] = "D";
const MenuLegend SlotLegend = {4, {{G84, G84, GameTextTable[239], GameTextTable[244]},
                                   {G8988, G8988, G8988, GameTextTable[232]},
                                   {GD, GD, GameTextTable[243], GameTextTable[410]},
                                   {G80, G80, GameTextTable[240], GameTextTable[233]}}};
const MenuLegend EditLegend = {2, {{G84, G84, GameTextTable[239], GameTextTable[244]},
                                   {GD, GD, GameTextTable[243], GameTextTable[316]}}};

void ownerislocal() {}

void readlist() {
    SAVE_ListSlots(SAVE_REPLAY, SlotList, SAVE_SLOTS);
    MENU_BuildSlotNames();
}

void endediting() {
    // Rereading the list replaces the typed text and its cursor with the stored names, after a
    // save as after an escape.
    readlist();
    MenuState.editing = 0;
    INPUT_EndTextEntry();
}

char *chosenrow() {
    // With slot 16 chosen and slot 12 on top this gives row 4; a slot outside the window gives
    // null.
    int32_t row = MenuState.slotChosen - MenuState.slotTop;
    if (row < 0 || row >= MENU_SLOTROWS) return nullptr;
    return SlotNames[row];
}

}  // namespace

// Item 0 is the title, so item n shows SlotNames[n - 1]. The key and tick handlers rely on this
// offset.
MenuPage SlotPage = {11, 0, 1, 0, nullptr, MENU_SlotPageKeys, MENU_SlotPageTick, nullptr, &SlotLegend,
                     {{SlotTitle, MENU_LABEL, nullptr, nullptr},
                      {SlotNames[0], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[1], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[2], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[3], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[4], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[5], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[6], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[7], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[8], MENU_SUBPAGE, &SlotEditPage, nullptr},
                      {SlotNames[9], MENU_SUBPAGE, &SlotEditPage, nullptr}}};
MenuPage SlotEditPage = {11, 0, 1, 0, nullptr, MENU_SlotEditKeys, MENU_SlotEditTick, nullptr, &EditLegend,
                         {{"SAVE REPLAY (EDITING)", MENU_LABEL, nullptr, nullptr},
                          {SlotNames[0], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[1], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[2], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[3], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[4], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[5], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[6], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[7], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[8], MENU_ACTION, nullptr, ownerislocal},
                          {SlotNames[9], MENU_ACTION, nullptr, ownerislocal}}};

// ---- viewing ----

void MENU_StartReplay() {
    // MENU_Pause reads this flag on the way back: it then restores savedCameraMode and ends the
    // playback.
    MenuState.replayFromMenu = 1;
    MENU_ResetReplayButtons();
    MenuState.repeatMask = 0x5F;
    MenuState.savedCameraMode = Camera.mode;
    if (MenuWorld.beginplayback) MenuWorld.beginplayback();
    else GameArea.status.replayviewing = 1;
    if (MenuWorld.speechbufferedms) {
        const int32_t ms = MenuWorld.speechbufferedms();
        // The remark is made only when 0 to 4 ms of speech are left; a negative answer is ignored.
        if (ms >= 0 && ms < 5) {
            PBP_SetPriority(24);
            if (MenuWorld.replayremark) MenuWorld.replayremark();
        }
    }
    MENU_CloseAll();
}

// helpShown doubles as the paused flag; MENU_Pause clears it on leaving a replay started from the
// menu.
int32_t MENU_ReplayPaused() { return MenuState.helpShown; }
void MENU_ToggleReplayPause() { MenuState.helpShown ^= 1; }

void MENU_ResetReplayButtons() {
    for (ReplayButton &b : ReplayButtons) b.state = b.countdown = 0;
    ReplayCurrentButton = 0;
    ReplayPreviousButton = -1;
}

// Takes a button number directly, ignoring one past the end, or with a negative b works the button
// out from the playback. Modes 1 and 2 win over the speed; in mode 0, speed 2 gives button 3 and
// speed 3 gives button 4. A combination with no rule leaves the current button alone.
void MENU_SetReplayButton(int32_t b) {
    if (b >= 0) {
        if (b < REPLAY_BUTTONS) ReplayCurrentButton = b;
        return;
    }
    const int32_t mode = MenuWorld.replaymode ? MenuWorld.replaymode() : 0;
    const int32_t speed = MenuWorld.replayspeed ? MenuWorld.replayspeed() : 0;
    if (mode == 1) ReplayCurrentButton = 1;
    else if (mode == 2) ReplayCurrentButton = 2;
    else if (mode == 0 && speed == 0) ReplayCurrentButton = MENU_ReplayPaused() ? RB_PAUSED : 0;
    else if (mode == 0 && (speed == 1 || speed == 2)) ReplayCurrentButton = 3;
    else if (speed == 3 || speed == 4) ReplayCurrentButton = 4;
}

// The current button is set back to 7 on every tick, so its countdown falls only once another
// button is current. From 7 it reaches 2 on the fifth tick after that, and RB_SAVE or RB_EXIT then
// acts; for other buttons it reaches 0 on the seventh and the state drops to 1.
void MENU_ReplayButtonsTick() {
    ReplayPreviousButton = -1;
    for (ReplayButton &b : ReplayButtons)
        if (b.state == 2 && --b.countdown <= 0) b.state = 1;
    if (ReplayCurrentButton >= 0 && ReplayCurrentButton < REPLAY_BUTTONS) {
        ReplayButtons[ReplayCurrentButton].state = 2;
        ReplayButtons[ReplayCurrentButton].countdown = 7;
    }
    for (int32_t i = 0; i < REPLAY_BUTTONS; ++i) {
        ReplayButton &b = ReplayButtons[i];
        if (b.state != 2 || b.countdown >= 3) continue;
        if (i == RB_SAVE) {
            // MENU_Pause comes first because it may open PausePage, which the slot page then
            // replaces. The -1 skips its owner and open-page checks.
            MENU_Pause(-1);
            SlotPage.selected = 1;
            MenuState.currentPage = &SlotPage;
            MenuState.firstTick = 1;
            for (ReplayButton &r : ReplayButtons) r.state = 0;
            return;
        }
        if (i == RB_EXIT) {
            MENU_Pause(-1);
            for (ReplayButton &r : ReplayButtons) r.state = 0;
            return;
        }
    }
}

// ---- the slot page ----

void MENU_BuildSlotNames() {
    for (int32_t j = 0; j < MENU_SLOTROWS; ++j) {
        const int32_t slot = MenuState.slotTop + j;
        const char *name = (slot >= 0 && slot < SAVE_SLOTS) ? SlotList[slot].name : "";
        // The stored name is data of its entry: bounded by the entry, never a format.
        char kept[sizeof SlotList[0].name + 1];
        std::memcpy(kept, name, sizeof SlotList[0].name);
        kept[sizeof SlotList[0].name] = 0;
        // Cut to 30 characters; an empty name shows the placeholder, which the edit page later
        // recognises by comparing the whole text.
        std::snprintf(SlotNames[j], MENU_SLOTNAME, "%.30s", kept[0] ? kept : EMPTYSLOT);
    }
}

void MENU_SlotPageTick(uint8_t first) {
    if (first) {
        readlist();
        flushkeys();
    }
    if (MenuState.slotTop < 0) MenuState.slotTop = 0;
    if (MenuState.slotTop > LASTTOP) MenuState.slotTop = LASTTOP;
    // Counted from 0, unlike the title: top 12 and item 5 choose slot 16, shown as 17.
    MenuState.slotChosen = MenuState.slotTop + SlotPage.selected - 1;
    // The slot counted from 1; the page's rows keep it within 1..40.
    int32_t shown = MenuState.slotTop + SlotPage.selected;
    shown = shown < 1 ? 1 : (shown > SAVE_SLOTS ? SAVE_SLOTS : shown);
    // The cast to a byte holds the number to three digits, so the text needs at most 19 characters
    // and the terminator, which is the size of SlotTitle.
    std::snprintf(SlotTitle, sizeof SlotTitle, "REPLAY SAVE ( %u )", unsigned(uint8_t(shown)));
}

int32_t MENU_SlotPageKeys(uint32_t) {
    const uint32_t pressed = MENU_PressedKeys();
    // On the bottom row, down moves the window instead of the selection: from top 0 the last row
    // goes from slot 10 to slot 11 in the title's count. The answer is -1 even at the end of the
    // list, where nothing moves.
    if (pressed == MB_DOWN && SlotPage.selected >= MENU_SLOTROWS) {
        if (MenuState.slotTop < LASTTOP) {
            AUDIO_Event(MENU_SOUNDMOVE, -1, -1, -1);
            ++MenuState.slotTop;
            MENU_BuildSlotNames();
        }
        return -1;
    }
    if (pressed == MB_UP && SlotPage.selected <= 1) {
        if (MenuState.slotTop > 0) {
            AUDIO_Event(MENU_SOUNDMOVE, -1, -1, -1);
            --MenuState.slotTop;
            MENU_BuildSlotNames();
        }
        return -1;
    }
    return 1;
}

// ---- name editing ----

int32_t MENU_NameWidthLimit(int32_t w) {
    if (w < 512) return 85;
    if (w < 640) return 100;
    if (w < 1024) return 130;
    if (w < 1280) return 200;
    return 270;
}

void MENU_SlotEditTick(uint8_t first) {
    if (!first) return;
    MenuState.editing = 1;
    SlotEditPage.selected = int8_t(MenuState.slotChosen - MenuState.slotTop + 1);
    // With an owner who is not local nothing is typed here: the row keeps its text and no cursor
    // is added.
    if (!MENU_OwnerIsLocal()) return;
    INPUT_BeginNameEntry();
    char *row = chosenrow();
    if (row) {
        if (std::strcmp(row, EMPTYSLOT) == 0) row[0] = 0;
        const size_t n = std::strlen(row);
        if (n + 1 < size_t(MENU_SLOTNAME)) {
            // The cursor is part of the row's text. MENU_SlotEditKeys strips the last character on
            // that assumption.
            row[n] = '_';
            row[n + 1] = 0;
        }
    }
    flushkeys();
}

int32_t MENU_SlotEditKeys(uint32_t) {
    const uint32_t pressed = MENU_PressedKeys();
    if (pressed == MB_ESCAPE) {
        endediting();
        return 0;
    }
    // Typing starts with the page's first tick, which clears the row.
    if (!MenuState.editing) return -1;
    if (!MENU_OwnerIsLocal()) {
        if (pressed == MB_ENTER) {
            endediting();
            return 0;
        }
        return -1;
    }
    char *row = chosenrow();
    // An empty row has no cursor to strip, and n would wrap below zero.
    if (!row || !row[0]) return -1;
    const uint32_t key = nextkey();
    // Each call strips the cursor, applies one key and puts the cursor back: "ABC_" and D become
    // "ABC", "ABCD", "ABCD_".
    size_t n = std::strlen(row);
    row[--n] = 0;   // the cursor
    if (pressed == MB_ENTER) {
        AUDIO_Event(MENU_SOUNDCHOOSE, -1, -1, -1);
        SAVE_WriteReplay(MenuState.slotChosen, row);
        endediting();
        return 0;
    }
    if (key == 8) {
        if (n > 0) row[--n] = 0;
    } else if (key >= 0x20 && key <= 0x7E && n < size_t(MENU_NAMECHARS)) {
        row[n] = char(key);
        row[n + 1] = 0;
        // A character that brings the name to the pixel limit is taken off again, so n is measured
        // afresh.
        if (MPAINT_Width(row) >= MENU_NameWidthLimit(MPAINT_ScreenWidth())) row[n] = 0;
        n = std::strlen(row);
    }
    if (n + 1 < size_t(MENU_SLOTNAME)) {
        row[n] = '_';
        row[n + 1] = 0;
    }
    flushkeys();
    return -1;
}
