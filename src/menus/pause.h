// The in-game pages built on the menu framework: the pause page and its
// option pages, the replay controls and replay save pages, the chat box,
// the graphics options page and the situation panel, with the settings
// bytes they edit.
#pragma once
#include <cstdint>

#include "data/nvram.h"
#include "menus/menu.h"

// ---- the settings bytes the pages edit ----
// The option bytes of the settings block that the game options and gameplay
// options pages store; the code that reads them names them the same way.
inline uint8_t &OPTION_ContestOption() { return GameSetupBlock.b3b[2]; }      // game options 0
inline uint8_t &OPTION_PitchBox() { return GameSetupBlock.b3b[3]; }           // game options 1
inline uint8_t &OPTION_BattingInterface() { return GameSetupBlock.b3b[4]; }   // game options 2
inline uint8_t &OPTION_CameraByte() { return GameSetupBlock.b3b[5]; }
inline uint8_t &OPTION_CommentaryTriggers() { return GameSetupBlock.b3b[6]; }
inline uint8_t &OPTION_CatchHelp() { return GameSetupBlock.b3b[7]; }          // gameplay 9
inline uint8_t &OPTION_BallInPlay() { return GameSetupBlock.b3b[8]; }         // gameplay 10
inline uint8_t &OPTION_AnnouncerOff() { return GameSetupBlock.b46[0]; }       // announcer volume hidden

// The cells the pause pages' choices edit.
struct MenuOptionCells {
    int32_t preset, fields[8], catchhelp, ballinplay;        // gameplay options
    int32_t contestoption, pitchbox, batting, widelens, camera, commentary;   // game options
};
extern MenuOptionCells MenuOptions;
void MENU_LoadSetupOptions();   // the four bytes MENU_Init copies

// ---- pages ----
extern MenuPage PausePage, ViewPageSlot1, ViewPageSlot0, PlayOptionsPage, GameOptionsPage, QuitPage, ExitPage;
extern MenuPage DisplayModePage, ModeWarningPage, SlotPage, SlotEditPage, ChatPage, ControllerPage, RosterPage;
extern MenuPage GraphicsOptionsPage, SituationPage, PitcherSituationPage;

// ---- pause and option pages ----
void MENU_Pause(int32_t controller);
void MENU_OpenSubstitutions(int32_t side);
int32_t MENU_PlayIsLive();
void MENU_QuitKeep();
void MENU_QuitDiscard();
void MENU_ExitToDesktop();
void MENU_PickDisplayMode();
void MENU_ViewPageTick(uint8_t firstTick);
int32_t MENU_PlayOptionsLoad(uint32_t pressed);
void MENU_PlayOptionsTick(uint8_t firstTick);
int32_t MENU_GameOptionsLoad(uint32_t pressed);
void MENU_GameOptionsTick(uint8_t firstTick);

// ---- replay controls and replay save pages ----
struct ReplayButton {
    int32_t x, y, w, h;
    int32_t state;       // 2 lit, 1 after a lit period, 0 after a reset
    int32_t countdown;
};
constexpr int32_t REPLAY_BUTTONS = 12;
enum : int32_t { RB_SAVE = 7, RB_PAUSED = 8, RB_CAMERA = 9, RB_EXIT = 10 };
extern ReplayButton ReplayButtons[REPLAY_BUTTONS];
extern int32_t ReplayCurrentButton, ReplayPreviousButton;

constexpr int32_t MENU_SLOTROWS = 10;
constexpr int32_t MENU_SLOTNAME = 31;      // a row's buffer
constexpr int32_t MENU_NAMECHARS = 29;     // typed characters of a replay's name
extern char SlotNames[MENU_SLOTROWS][MENU_SLOTNAME];
extern char SlotTitle[20];

void MENU_StartReplay();
int32_t MENU_ReplayPaused();
void MENU_ToggleReplayPause();
void MENU_SetReplayButton(int32_t button);
void MENU_ResetReplayButtons();
void MENU_ReplayButtonsTick();
void MENU_BuildSlotNames();
void MENU_SlotPageTick(uint8_t firstTick);
int32_t MENU_SlotPageKeys(uint32_t pressed);
void MENU_SlotEditTick(uint8_t firstTick);
int32_t MENU_SlotEditKeys(uint32_t pressed);
// The width limit of a replay's name on a screen this wide.
int32_t MENU_NameWidthLimit(int32_t screenwidth);

// ---- chat box ----
constexpr int32_t CHAT_INPUTBYTES = 80;
constexpr int32_t CHAT_INPUTCHARS = 63;
extern char ChatInput[CHAT_INPUTBYTES];
extern char ChatCursor;
void MENU_ChatTick(uint8_t firstTick);
int32_t MENU_ChatKeys(uint32_t pressed);
void MENU_DrawChat();

// ---- graphics options ----
struct GraphicsWorkingCopy {
    int32_t playerdetail, shadowdetail, skydetail, linedouble, filtering, balltrail;
};
extern GraphicsWorkingCopy GfxWorking;
constexpr int32_t GFXOPT_MAXMODES = 15;
struct ResolutionName {
    int32_t width, height, depth;
    char caption[12];
};
extern ResolutionName GfxModes[GFXOPT_MAXMODES];
extern int32_t GfxModeCount;
void GFXOPT_Tick(uint8_t firstTick);
int32_t GFXOPT_Revert(uint32_t pressed);
void GFXOPT_ListDisplayModes();
void GFXOPT_OpenDisplayModes();
void GFXOPT_PresetP166();
void GFXOPT_PresetP200();
void GFXOPT_PresetP266();
void GFXOPT_ShowItems();   // the items the driver offers

// ---- situation panel ----
struct SituationCells {
    int32_t inning, outs, balls, strikes, visitors, home;
    int32_t runnerrows[3];
    int32_t pitches, endurance, hits, runs;
};
extern SituationCells Situation;
int32_t SITPAGE_Keys(uint32_t pressed);
int32_t SITPAGE_PitcherKeys(uint32_t pressed);
void SITPAGE_Tick(uint8_t firstTick);
void SITPAGE_PitcherTick(uint8_t firstTick);
void SITPAGE_Load();
void SITPAGE_LoadPitcher();
// Opens the panel (a developer's key while the pause menu is up).
void SITPAGE_Open();

// ---- drawing ----
void MENU_Draw();
void MENU_DrawPage();
void MENU_DrawLegend(const MenuLegend *legend);
void MENU_DrawHintBar();
void MENU_Layout(int32_t *x, int32_t *y, int32_t *width, int32_t *height);
int32_t MENU_CountEnabled(int32_t *noValues);

// ---- wiring ----
// Fills the ball game's menu entries, the scene's menu hooks and the
// controls' menu questions; run after each game's set-up.
void MENU_InstallServices();
// 1 while a page takes the keys from the game (the scene asks).
int32_t MENU_HoldsKeys();
