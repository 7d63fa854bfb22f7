// The pause page and the option pages reached from it: camera views,
// gameplay options, game options with the volumes, quit, exit to the
// desktop and the display-mode pages; MENU_Pause and its entry rules.
#include <cstring>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "data/options.h"
#include "ingame/lockstep.h"
#include "ingame/mouse.h"
#include "ingame/pad.h"
#include "ingame/devices.h"
#include "ingame/intro.h"
#include "ingame/poll.h"
#include "ingame/replay.h"
#include "menus/pause.h"
#include "menus/subst.h"
#include "saves/slots.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "scene/zone3d.h"
#include "shell/lang.h"
#include "win/keyboard.h"
#include "win/window.h"

// Options are stored as bytes and bit fields, while a MenuChoice works on an int32_t. These cells
// sit between: a page's load function fills them and its tick writes them back.
MenuOptionCells MenuOptions;

namespace {

#define TX(n) GameTextTable[n]

constexpr MenuItem sub(const char *text, MenuPage *page) { return {text, MENU_SUBPAGE, page, nullptr}; }
constexpr MenuItem act(const char *text, void (*action)()) { return {text, MENU_ACTION, nullptr, action}; }
constexpr MenuItem label(const char *text) { return {text, MENU_LABEL, nullptr, nullptr}; }
constexpr MenuItem choice(const char *text, MenuChoice *c) { return {text, MENU_CHOICE, c, nullptr}; }
constexpr MenuItem slider(const char *text, MenuSlider *s) { return {text, MENU_SLIDER, s, nullptr}; }

const char G84[] = "\x84", G85[] = "\x85", G80[] = "\x80", G8988[] = "\x89\x88", G8687[] = "\x86\x20\x87", GD[] = "D";

const MenuLegend PauseLegend = {4, {{G84, G84, TX(239), TX(1)}, {G8988, G8988, G8988, TX(232)},
                                    {GD, GD, TX(243), TX(237)}, {G80, G80, TX(240), TX(233)}}};
const MenuLegend ViewLegend = {4, {{G84, G84, TX(239), TX(1)}, {G85, G85, TX(238), TX(231)},
                                   {G8988, G8988, G8988, TX(232)}, {G80, G80, TX(240), TX(233)}}};
const MenuLegend OptionsLegend = {5, {{G84, G84, TX(239), TX(1)}, {G85, G85, TX(238), TX(231)},
                                      {G8988, G8988, G8988, TX(232)}, {G8687, G8687, G8687, TX(236)},
                                      {G80, G80, TX(241), TX(233)}}};
const MenuLegend QuitLegend = {4, {{G84, G84, TX(239), TX(1)}, {G85, G85, TX(238), TX(231)},
                                   {G8988, G8988, G8988, TX(232)}, {GD, GD, TX(243), TX(237)}}};

void back() { MENU_Back(); }
void startreplay() { MENU_StartReplay(); }

// ---- gameplay options ----
const char *const PresetTexts[] = {TX(269), TX(265), TX(266), TX(270)};
const char *const Texts271_17_251[] = {TX(271), TX(17), TX(251)};
const char *const Texts271_17[] = {TX(271), TX(17)};
const char *const Texts273_272[] = {TX(273), TX(272)};
const char *const Texts271_251[] = {TX(271), TX(251)};
const char *const SpeedTexts[] = {TX(275), TX(106), TX(274)};
const char *const Texts40_233[] = {TX(40), TX(233)};
const char *const DifficultyTexts[] = {TX(269), TX(265), TX(266)};
const char *const SkillTexts[] = {TX(267), TX(106), TX(276)};
const char *const OffOn[] = {"Off", "On"};
const char *const Texts267_268[] = {TX(267), TX(268)};

// The nine bit fields of the gameplay options word: first bit and width.
constexpr int32_t FIELDS = 8;
// They fill bits 0 to 12 with no gap or overlap; MENU_PlayOptionsTick keeps the bits above.
constexpr struct { uint32_t shift, width; } Fields[FIELDS] = {{0, 2}, {2, 2}, {4, 1}, {5, 1}, {6, 2},
                                                               {8, 1}, {9, 2}, {11, 2}};
MenuChoice PlayChoices[11] = {
    {4, 0, &MenuOptions.preset, nullptr, PresetTexts},
    {3, 0, &MenuOptions.fields[0], nullptr, Texts271_17_251},
    {2, 0, &MenuOptions.fields[1], nullptr, Texts271_17},
    {2, 0, &MenuOptions.fields[2], nullptr, Texts273_272},
    {2, 0, &MenuOptions.fields[3], nullptr, Texts271_251},
    {3, 0, &MenuOptions.fields[4], nullptr, SpeedTexts},
    {2, 0, &MenuOptions.fields[5], nullptr, Texts40_233},
    {3, 0, &MenuOptions.fields[6], nullptr, DifficultyTexts},
    {3, 0, &MenuOptions.fields[7], nullptr, SkillTexts},
    {2, 0, &MenuOptions.catchhelp, nullptr, OffOn},
    {2, 0, &MenuOptions.ballinplay, nullptr, OffOn},
};

// ---- game options ----
const int32_t ContestPitchValues[10] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14};
// Runs in step with ContestPitchValues: TX(277) goes with 13 and "Real" with 14. Being last,
// "Real" drops out when entryrules lowers the count to 9, as it does in a contest whose mode is
// not 1.
const char *const ContestPitchTexts[10] = {TX(125), TX(126), TX(127), TX(128), TX(129),
                                           TX(130), TX(131), TX(132), TX(277), "Real"};
const char *const ContestHandTexts[] = {TX(134), TX(135), TX(277)};
// The last two have no variable yet; MENU_GameOptionsLoad points them at the contest's own
// settings, so it must run before they are used.
MenuChoice GameChoices[5] = {
    {2, 0, &MenuOptions.contestoption, nullptr, OffOn},
    {2, 0, &MenuOptions.pitchbox, nullptr, OffOn},
    {2, 0, &MenuOptions.batting, nullptr, Texts267_268},
    {10, 0, nullptr, ContestPitchValues, ContestPitchTexts},
    {3, 0, nullptr, nullptr, ContestHandTexts},
};
// The sliders point straight at the stored volumes, so these need no cell in MenuOptions and no
// write back.
MenuSlider VolumeSliders[3] = {
    {0, 0xFFFF, 0x800, 0x2000, SLIDER_BAR, reinterpret_cast<int32_t *>(&GameSetupBlock.sfxvolume)},
    {0, 0xFFFF, 0x800, 0x2000, SLIDER_BAR, reinterpret_cast<int32_t *>(&GameSetupBlock.commentaryvolume)},
    {0, 0xFFFF, 0x800, 0x2000, SLIDER_BAR, reinterpret_cast<int32_t *>(&GameSetupBlock.crowdvolume)},
};

const char ResolutionsLabel[] = "Available Resolutions:";

}  // namespace


// ---- the pages ----

MenuPage ViewPageSlot1 = {4, 0, 1, 0, nullptr, nullptr, MENU_ViewPageTick, nullptr, &ViewLegend,
                          {act(TX(245), back), act(TX(247), back), act(TX(249), back), act(TX(252), back)}};
MenuPage ViewPageSlot0 = {3, 0, 1, 0, nullptr, nullptr, MENU_ViewPageTick, nullptr, &ViewLegend,
                          {act(TX(245), back), act(TX(247), back), act(TX(249), back)}};
// Item i uses PlayChoices[i], and entryrules disables items by number, so a new or moved item
// changes both.
MenuPage PlayOptionsPage = {11, 0, 1, 0, nullptr, MENU_PlayOptionsLoad, MENU_PlayOptionsTick, nullptr,
                            &OptionsLegend,
                            {choice(TX(278), &PlayChoices[0]), choice(TX(279), &PlayChoices[1]),
                             choice(TX(280), &PlayChoices[2]), choice(TX(281), &PlayChoices[3]),
                             choice(TX(282), &PlayChoices[4]), choice(TX(283), &PlayChoices[5]),
                             choice(TX(284), &PlayChoices[6]), choice(TX(285), &PlayChoices[7]),
                             choice(TX(286), &PlayChoices[8]), choice(TX(15), &PlayChoices[9]),
                             choice(TX(16), &PlayChoices[10])}};
MenuPage GameOptionsPage = {8, 0, 1, 0, nullptr, MENU_GameOptionsLoad, MENU_GameOptionsTick, nullptr,
                            &OptionsLegend,
                            {choice(TX(14), &GameChoices[0]), choice(TX(288), &GameChoices[1]),
                             choice(TX(289), &GameChoices[2]), choice(TX(124), &GameChoices[3]),
                             choice(TX(133), &GameChoices[4]), slider(TX(11), &VolumeSliders[0]),
                             slider(TX(13), &VolumeSliders[1]), slider(TX(12), &VolumeSliders[2])}};
namespace {
void quittick(uint8_t first) {
    // Both starting items go back to the menu: 1 belongs to the entries for a saved game, 3 to
    // those for an unsaved one. entryrules leaves just one of the two groups open.
    if (first) QuitPage.selected = SAVE_IsGameSaved() ? 1 : 3;
}
void exittick(uint8_t first) {
    if (first) ExitPage.selected = 2;
}
void modelisttick(uint8_t first) {
    // The stored mode counts from 0 and item 0 is the label, hence the added 1. A resolution out
    // of range leaves the selection as it was.
    if (first && GameSetupBlock.resolution >= 0 && GameSetupBlock.resolution < GFXOPT_MAXMODES)
        DisplayModePage.selected = int8_t(GameSetupBlock.resolution + 1);
}
void warningtick(uint8_t first) {
    if (first) ModeWarningPage.selected = 2;
}
void quitdiscard() { MENU_QuitDiscard(); }
void quitkeep() { MENU_QuitKeep(); }
void exitdesktop() { MENU_ExitToDesktop(); }
void pickmode() { MENU_PickDisplayMode(); }
}  // namespace
MenuPage QuitPage = {6, 0, 1, 0, nullptr, nullptr, quittick, nullptr, &QuitLegend,
                     {label(TX(300)), act(TX(144), back), act(TX(143), quitdiscard), act(TX(428), back),
                      act(TX(427), quitkeep), act(TX(429), quitdiscard)}};
MenuPage ExitPage = {4, 0, 1, 0, nullptr, nullptr, exittick, nullptr, &QuitLegend,
                     {label(TX(301)), label(TX(9)), act(TX(144), back), act(TX(143), exitdesktop)}};
// A const object at namespace scope is private to its file unless declared extern first; without a
// declaration like this other files could not link to it.
extern const MenuLegend GraphicsLegend;
const MenuLegend GraphicsLegend = {4, {{G84, G84, "Start", "Resume Game"}, {G85, G85, "Select", "Exit Menu"},
                                       {G8988, G8988, G8988, "Change Selection"}, {G80, G80, "Blue", "Help"}}};
// Item i + 1 is GfxModes[i]. All 15 rows are filled here, and resolutionmenu in the services sets
// the count after a mode switch.
MenuPage DisplayModePage = {16, 0, 1, 0, nullptr, nullptr, modelisttick, nullptr, &GraphicsLegend,
                            {label(ResolutionsLabel), act(GfxModes[0].caption, pickmode),
                             act(GfxModes[1].caption, pickmode), act(GfxModes[2].caption, pickmode),
                             act(GfxModes[3].caption, pickmode), act(GfxModes[4].caption, pickmode),
                             act(GfxModes[5].caption, pickmode), act(GfxModes[6].caption, pickmode),
                             act(GfxModes[7].caption, pickmode), act(GfxModes[8].caption, pickmode),
                             act(GfxModes[9].caption, pickmode), act(GfxModes[10].caption, pickmode),
                             act(GfxModes[11].caption, pickmode), act(GfxModes[12].caption, pickmode),
                             act(GfxModes[13].caption, pickmode), act(GfxModes[14].caption, pickmode)}};
// Continue applies the row chosen on DisplayModePage, because pickmode reads that page's selection
// and not this one's.
MenuPage ModeWarningPage = {4, 0, 1, 0, nullptr, nullptr, warningtick, nullptr, &GraphicsLegend,
                            {label("This will take a few seconds and"), label("may cause your monitor to flicker."),
                             act("Continue", pickmode), act("Cancel", back)}};
// The roster and substitution page comes with the figures' pages; until
// then its entry opens an empty page that escape and back leave.
MenuPage ControllerPage = {0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, {}};

// entryrules names these items by number: 0 views the replay, 1 saves it, 2 is chat, 3 the
// controllers, 4 and 5 the camera views, 6 and 7 the options, 8 graphics, 9 the roster, 10 quit
// and 11 exit. Moving an entry means changing the numbers there.
MenuPage PausePage = {12, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, &PauseLegend,
                      {act(TX(2), startreplay), sub(TX(316), &SlotPage), sub(TX(0), &ChatPage),
                       sub(TX(3), &ControllerPage), sub(TX(5), &ViewPageSlot1), sub(TX(8), &ViewPageSlot0),
                       sub(TX(287), &PlayOptionsPage), sub(TX(6), &GameOptionsPage),
                       sub(TX(315), &GraphicsOptionsPage), sub(TX(4), &RosterPage), sub(TX(7), &QuitPage),
                       sub(TX(318), &ExitPage)}};

void MENU_LoadSetupOptions() {
    MenuOptions.contestoption = OPTION_ContestOption();
    MenuOptions.widelens = GameLoop.widelens;
    MenuOptions.catchhelp = OPTION_CatchHelp();
    MenuOptions.ballinplay = OPTION_BallInPlay();
}

// ---- pausing ----

// The play machine's phases of the break between plays: waiting for the
// next pitch to be chosen, and the play over.
constexpr uint8_t PHASE_WAITPITCH = 6, PHASE_PLAYOVER = 0x14;

// A contest is not live, nor is a half-inning change or either of the two break phases; any other
// moment is. Outside a contest, entryrules closes saving a replay and the roster while a play is
// live.
int32_t MENU_PlayIsLive() {
    const GameStatus &s = GameArea.status;
    if (s.contest) return 0;
    if (s.halfinning || s.phase == PHASE_WAITPITCH || s.phase == PHASE_PLAYOVER) return 0;
    return 1;
}

namespace {

bool contest() { return GameArea.status.contest != 0; }
int32_t contestmode() { return GameArea.contestblock.state.mode; }

// This only disables items, so MENU_Pause has to enable them all first, or a ban from an earlier
// pause would stay.
void entryrules() {
    const bool net = GameArea.status.network != 0, setup = INPUT_NetSetUp() != 0;
    const int32_t lockstep = MenuWorld.lockstepmode ? MenuWorld.lockstepmode() : 0;
    const bool live = MENU_PlayIsLive() != 0;
    if (net) {
        MENU_DisableItem(&PausePage, 11);
        MENU_DisableItem(&PlayOptionsPage, 5);
    }
    // Lockstep mode 2 closes the preset and the first three fields; another non-zero mode in a
    // network game closes item 3 alone, by the rule below.
    if (setup && lockstep == 2)
        for (int32_t i = 0; i <= 3; ++i) MENU_DisableItem(&PlayOptionsPage, i);
    if (!net) MENU_DisableItem(&PausePage, 2);
    if (net && setup && lockstep) MENU_DisableItem(&PlayOptionsPage, 3);
    // Unsaved, the first pair of quit entries goes and 3 to 5 stay, except that a live play also
    // closes 4, which quits through MENU_QuitKeep. Saved, it is the other way round.
    if (!SAVE_IsGameSaved()) {
        MENU_DisableItem(&QuitPage, 1);
        MENU_DisableItem(&QuitPage, 2);
        if (live) MENU_DisableItem(&QuitPage, 4);
    } else {
        for (int32_t i = 3; i <= 5; ++i) MENU_DisableItem(&QuitPage, i);
    }
    // Item 6 is the commentary volume.
    if (OPTION_AnnouncerOff()) MENU_DisableItem(&GameOptionsPage, 6);
    if (!contest()) {
        if (net && live) MENU_DisableItem(&PausePage, 3);
        if (live) MENU_DisableItem(&PausePage, 1);
        MENU_DisableItem(&GameOptionsPage, 3);
        MENU_DisableItem(&GameOptionsPage, 4);
        if (live) MENU_DisableItem(&PausePage, 9);
    } else {
        MENU_DisableItem(&PausePage, 3);
        GameChoices[3].count = contestmode() == 1 ? 10 : 9;
        MENU_DisableItem(&PausePage, 9);
        if (contestmode() == 1) {
            MENU_DisableItem(&PausePage, 4);
            for (int32_t i : {1, 2, 4, 9, 10}) MENU_DisableItem(&PlayOptionsPage, i);
        }
        MENU_DisableItem(&PlayOptionsPage, 1);
        MENU_DisableItem(&PlayOptionsPage, 10);
        // No contest pitch under way: the flight ticks count only while one is.
        const bool pitching = GameArea.status.ballphysics != 0;
        // The two contest settings stay open only in mode 1 with ballphysics at zero.
        if (!(contestmode() == 1 && !pitching)) {
            MENU_DisableItem(&GameOptionsPage, 3);
            MENU_DisableItem(&GameOptionsPage, 4);
        }
    }
    const ReplayHead *head = REPLAY_Current();
    // The hook's answer replaces the check of the ring. Without it a play counts as present when
    // there is a current head, a ring and something in it.
    const bool hasplay = MenuWorld.replayhasplay ? MenuWorld.replayhasplay() != 0
                                                 : head && REPLAY_Ring() && head->fill > 0;
    if (!hasplay) {
        MENU_DisableItem(&PausePage, 0);
        MENU_DisableItem(&PausePage, 1);
    }
    // This leaves just quit and exit, and in a network game exit is already closed.
    if (SAVE_GetReplay())
        for (int32_t i = 0; i <= 9; ++i) MENU_DisableItem(&PausePage, i);
}

void endplayback() {
    if (MenuWorld.endplayback) MenuWorld.endplayback();
    else GameArea.status.replayviewing = 0;
}

}  // namespace

// Opens the pause page for controller c, or with -1 for a caller inside the program, which skips
// the owner and open-page checks. A demo is not paused, and while ballphysics is set the request
// is only noted. Past that point the call ends a replay started from the menu, then either
// restarts the page still open or resets the pages, applies entryrules and opens PausePage.
void MENU_Pause(int32_t c) {
    GameStatus &s = GameArea.status;
    if (c != -1) {
        // In a network replay only the owner of the menu may break in.
        if (s.network && s.replayviewing && c != MenuState.owner) return;
        if (MenuState.currentPage) return;
        // Kept to 0 to 7, and set before the early returns below, so a noted request already has
        // its owner.
        MenuState.owner = uint8_t(c & 7);
    }
    if (s.demo) return;
    if (s.ballphysics) {
        MenuState.pauseRequested = 1;
        return;
    }
    // A return from a replay sounds the choice event further down instead, so this test must come
    // before the flag is cleared.
    if (!MenuState.replayFromMenu) AUDIO_Event(MENU_SOUNDPAUSE, -1, -1, -1);
    SOUND_OnGamePause();
    if (MenuWorld.speechbufferedms && MenuWorld.speechclass) {
        int32_t ms = MenuWorld.speechbufferedms();
        // Speech of class 4 is cut off only with more than 100 ms left; 100 or less is left to run
        // out.
        if (ms >= 0 && MenuWorld.speechclass() == 4 && ms > 100) PBP_Reset();
    }
    MenuState.pauseRequested = 0;
    s.menuopen = 1;
    OVERLAY_BuildLineScore();   // the score of this moment for the pause page
    if (MenuState.replayFromMenu) {
        MenuState.replayFromMenu = 0;
        AUDIO_Event(MENU_SOUNDCHOOSE, -1, -1, -1);
        MenuState.helpShown = 0;
        if (MenuState.savedCameraMode >= 0) CAMERA_SetMode(MenuState.savedCameraMode);
        endplayback();
    }
    MenuState.repeatMask = 15;
    // With a page still open its items and rules are kept, and it is just run from its first tick
    // again.
    if (MenuState.currentPage) {
        MenuState.firstTick = 1;
        return;
    }
    for (MenuPage *p : {&PausePage, &GameOptionsPage, &PlayOptionsPage, &QuitPage, &GraphicsOptionsPage})
        MENU_EnableItem(p, -1);
    GFXOPT_ShowItems();
    MenuState.slotTop = 0;
    MenuState.editing = 0;
    INPUT_EndTextEntry();
    entryrules();
    MOUSE_MenuOpened();
    MENU_OpenPage(&PausePage);
    MENU_KeepHeldButtons();
    MenuState.firstTick = 1;
}

// Opens the roster page for a side without going through MENU_Pause, so entryrules is not applied.
// The owner becomes the first controller on that side, or 0 when there is none.
void MENU_OpenSubstitutions(int32_t side) {
    MENU_OpenPage(&RosterPage);
    MENU_KeepHeldButtons();
    MenuState.owner = 0;
    for (int32_t i = 0; i < MENU_CONTROLLERS; ++i)
        if (ControllerSides[i] == side) {
            MenuState.owner = uint8_t(i);
            break;
        }
    SUBS_OpenForced(side);
    MenuState.firstTick = 1;
}

// ---- camera view pages ----

void MENU_ViewPageTick(uint8_t first) {
    // The view value for each row: row 0 is 2, row 3 is 4. The fourth is reached on ViewPageSlot1
    // alone, since the search and the range check stop at the page's count.
    static const int32_t values[4] = {2, 1, 0, 4};
    MenuPage *page = MENU_CurrentPage();
    if (!page) return;
    const int32_t slot = page == &ViewPageSlot1 ? 1 : 0;
    const int32_t n = page->count;
    // The first tick finds the row of the view in use and leaves the camera alone; a value not in
    // the list selects row 0.
    if (first) {
        page->selected = 0;
        const int32_t raw = CAMERA_GetViewChoice(slot);
        for (int32_t i = 0; i < n; ++i)
            if (values[i] == raw) {
                page->selected = int8_t(i);
                break;
            }
        return;
    }
    if (page->selected < 0 || page->selected >= n) return;
    // Runs on every later tick, so the view follows the selection as it moves, and choosing a row
    // only has to go back.
    CAMERA_SetView(values[page->selected], slot);
    GameSetupBlock.cameraview[slot] = uint8_t(slot == 1 ? CAMERA_GetViewChoice(1) : CAMERA_GetView(0));
}

// ---- gameplay options ----

int32_t MENU_PlayOptionsLoad(uint32_t) {
    MenuOptions.preset = GameSetupBlock.preset <= OPTIONS_CUSTOM ? GameSetupBlock.preset : OPTIONS_CUSTOM;
    // Shift and mask: for options 0x281, fields[0] is 1, fields[4] is 2 from bits 6 and 7,
    // fields[6] is 1, and the rest are 0.
    for (int32_t i = 0; i < FIELDS; ++i)
        MenuOptions.fields[i] = int32_t((GameSetupBlock.options >> Fields[i].shift) & ((1u << Fields[i].width) - 1));
    MenuOptions.catchhelp = OPTION_CatchHelp();
    MenuOptions.ballinplay = OPTION_BallInPlay();
    return 1;
}

// The first tick only loads, since cells left from earlier would otherwise overwrite the settings.
// Later ticks pack the cells into the word, write the two separate options and load again, so the
// cells agree with whatever OPTIONS_DetectCustom leaves.
void MENU_PlayOptionsTick(uint8_t first) {
    if (first) {
        MENU_PlayOptionsLoad(0);
        return;
    }
    uint32_t options = GameSetupBlock.options;
    for (int32_t i = 0; i < FIELDS; ++i) {
        const uint32_t mask = ((1u << Fields[i].width) - 1) << Fields[i].shift;
        // For the field {6, 2} the mask is 0xC0 and a value of 2 becomes 0x80. The last mask keeps
        // a value too wide for its field out of its neighbours.
        options = (options & ~mask) | ((uint32_t(MenuOptions.fields[i]) << Fields[i].shift) & mask);
    }
    GameSetupBlock.options = options;
    OPTION_CatchHelp() = uint8_t(MenuOptions.catchhelp);
    OPTION_BallInPlay() = uint8_t(MenuOptions.ballinplay);
    OPTIONS_DetectCustom(MenuOptions.preset);
    MENU_PlayOptionsLoad(0);
}

// ---- game options ----

int32_t MENU_GameOptionsLoad(uint32_t) {
    MenuOptions.contestoption = OPTION_ContestOption();
    MenuOptions.pitchbox = OPTION_PitchBox();
    MenuOptions.batting = OPTION_BattingInterface();
    MenuOptions.widelens = GameLoop.widelens;
    MenuOptions.camera = OPTION_CameraByte();
    MenuOptions.commentary = OPTION_CommentaryTriggers();
    // These choices then change the contest settings in place, so the tick has nothing to copy
    // back for them.
    GameChoices[3].variable = reinterpret_cast<int32_t *>(&GameArea.contestblock.state.settings[1]);
    GameChoices[4].variable = reinterpret_cast<int32_t *>(&GameArea.contestblock.state.settings[2]);
    return 1;
}

void MENU_GameOptionsTick(uint8_t first) {
    if (first) {
        MENU_GameOptionsLoad(0);
        return;
    }
    OPTION_BattingInterface() = uint8_t(MenuOptions.batting);
    OPTION_CommentaryTriggers() = uint8_t(MenuOptions.commentary);
    // The batting interface and commentary above are stored whoever owns the menu; the rest is
    // stored only where the owner's controller is local.
    if (!INPUT_IsLocalController(MenuState.owner & 7)) return;
    OPTION_ContestOption() = uint8_t(MenuOptions.contestoption);
    OPTION_PitchBox() = uint8_t(MenuOptions.pitchbox);
    OPTION_CameraByte() = uint8_t(MenuOptions.camera);
    LENS_Set(MenuOptions.widelens);
    AUDIO_Event(1020, -1, -1, -1);
    AUDIO_Event(1022, -1, -1, -1);
    AUDIO_Event(1021, -1, -1, -1);
}

// ---- quitting ----

void MENU_QuitDiscard() {
    // This call is all that separates discarding from MENU_QuitKeep.
    SAVE_SetGameSaved();
    MENU_QuitKeep();
}

void MENU_QuitKeep() {
    GameArea.status.runstate = 4;
    MENU_CloseAll();
}

void MENU_ExitToDesktop() {
    // Sound and files refuse to run while a surface is locked, and the
    // exit list shuts both down.
    clearcurrentwindow();
    if (MenuWorld.exitprogram) {
        MenuWorld.exitprogram();
        return;
    }
    exitprogram();
}

void MENU_PickDisplayMode() {
    // Without a local owner or the hook no mode is set, but the frame is still reset and the page
    // left.
    if (MENU_OwnerIsLocal() && MenuWorld.setmode) {
        // Takes away the label's item; the range check then drops rows past GfxModeCount.
        const int32_t mode = DisplayModePage.selected - 1;
        if (mode >= 0 && mode < GfxModeCount) {
            MenuWorld.setmode(mode);
            if (MenuWorld.modechanged) MenuWorld.modechanged();
        }
    }
    // The next frame is drawn whole on whatever screen there is now.
    SceneFrame.displaychanged = 1;
    SceneFrame.viewwatch = 1;
    CAMERA_StaticCount() = 0;
    ZONE3D_Reset();
    MENU_Back();
}
