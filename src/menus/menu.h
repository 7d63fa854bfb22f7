// The in-game menus: pages of up to 30 items chained through parent links,
// one of which (the current page) is shown and driven. MENU_Tick runs on
// every logic tick of a ball game and reads the controllers; MENU_Draw
// draws the current page after the scene. While a page opened by the pause
// path is up the ball game stands still (the game's pause flag). Pages are
// static records, never allocated or freed. Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t MENU_MAXITEMS = 30;
constexpr int32_t MENU_LEGENDSIZE = 30;
constexpr int32_t MENU_CONTROLLERS = 8;

// Item kinds: the type in the low bits, two flags above. Type tests compare
// the whole word, so a flagged item counts as none of the four types.
enum : uint32_t {
    MENU_SUBPAGE = 0, MENU_ACTION = 1, MENU_SLIDER = 2, MENU_CHOICE = 3,
    MENU_LABEL = 0x20000000u,      // drawn, never highlighted or selected
    MENU_DISABLED = 0x40000000u,   // neither drawn nor selectable
};

// The menu buttons: bits of the controllers' held and pressed words.
enum : uint32_t {
    MB_UP = 0x0001, MB_DOWN = 0x0002, MB_RIGHT = 0x0004, MB_LEFT = 0x0008,
    MB_SELECT = 0x0010,   // on a slider: the minimum
    MB_HELP = 0x0020,     // the help box; on a page without one: select (a slider's middle)
    MB_SELECT2 = 0x0040,  // on a slider: the maximum
    MB_ESCAPE = 0x0080, MB_BACK = 0x0100,
    MB_COARSE1 = 0x0200, MB_COARSE2 = 0x0400,
    MB_ENTER = 0x0800,    // on a slider: the maximum
    MB_DIRECTIONS = 0x000F,
};

// Slider formats: the number format in the low 16 bits, flags above.
enum : uint32_t {
    SLIDER_PLAIN = 0, SLIDER_FIXED16 = 1, SLIDER_FIXED4 = 2, SLIDER_PERCENT = 3,
    SLIDER_BAR = 0x10000000u,
    SLIDER_HIGHHALF = 0x20000000u,   // the signed high 16 bits of the variable
    SLIDER_LOWHALF = 0x40000000u,    // the signed low 16 bits
};

struct MenuSlider {
    int32_t minimum, maximum;
    int32_t fineStep, coarseStep;
    uint32_t format;
    int32_t *value;
};

struct MenuChoice {
    int32_t count;
    int32_t current;              // index of the value shown
    int32_t *variable;
    const int32_t *values;        // null: the variable holds the index itself
    const char *const *texts;
};

// Two button labels of glyph characters, a key name and the description;
// the help box draws the first label and the description.
struct MenuLegendEntry {
    const char *label, *label2, *key, *text;
};
struct MenuLegend {
    int32_t count;
    MenuLegendEntry entries[MENU_LEGENDSIZE];
};

struct MenuItem {
    const char *text;             // a language text, a static string or a buffer the page fills
    uint32_t kind;
    void *extra;                  // sub-page: MenuPage; slider: MenuSlider; choice: MenuChoice
    void (*action)();
};

struct MenuPage {
    int8_t count;                 // 0..30
    int8_t selected;
    uint8_t inputMode;            // 1 the owner's buttons; 0 any controller takes the page over
    uint8_t reserved;
    MenuPage *parent;
    // Before the default handling: 0 go back, 1 default handling, other: handled.
    int32_t (*keyHandler)(uint32_t pressed);
    void (*tickHandler)(uint8_t firstTick);
    void (*drawHandler)();
    const MenuLegend *legend;
    MenuItem items[MENU_MAXITEMS];
};

struct MenuStateRecord {
    MenuPage *currentPage;
    uint32_t pressed[MENU_CONTROLLERS], held[MENU_CONTROLLERS], previousHeld[MENU_CONTROLLERS];
    int32_t repeatArmed[MENU_CONTROLLERS], repeatCount[MENU_CONTROLLERS];
    int32_t sideChoice[MENU_CONTROLLERS];
    uint8_t firstTick;
    uint32_t repeatMask;          // 15, or 0x5F while a replay is viewed from the menu
    int32_t pauseRequested;
    int32_t replayFromMenu, savedCameraMode;
    uint8_t owner;
    int32_t helpShown;            // also the replay-paused bit while a replay is viewed
    uint8_t editing;
    int32_t slotTop, slotChosen;  // kept across games, like blinkTime
    int32_t blinkTime;
};
extern MenuStateRecord MenuState;

void MENU_Init();
void MENU_OpenPage(MenuPage *page);
void MENU_Back();
void MENU_CloseAll();
void MENU_Tick();
MenuPage *MENU_CurrentPage();
int32_t MENU_IsOpen();
int32_t MENU_Owner();
int32_t MENU_InputMode();
int32_t MENU_IsEditing();
int32_t MENU_ItemEnabled(int32_t index);      // of the current page
int32_t MENU_ItemSelectable(int32_t index);   // 0 when disabled or a label
// index -1: items 0..count-1.
void MENU_DisableItem(MenuPage *page, int32_t index);
void MENU_EnableItem(MenuPage *page, int32_t index);
uint32_t MENU_HeldKeys();
uint32_t MENU_PressedKeys();
void MENU_ReadAnyController(uint32_t *held, uint32_t *pressed);
void MENU_ReadControllers();
// A controller's held word with its stick's direction as the menu bits.
uint32_t MENU_ControllerHeld(int32_t i);
// The buttons held now act only once pressed again (a page opened by a press).
void MENU_KeepHeldButtons();
void MENU_HandleKey(uint32_t pressed, uint32_t held);
void MENU_SliderUp(const MenuSlider *slider, int32_t fine);
void MENU_SliderDown(const MenuSlider *slider, int32_t fine);
void MENU_SliderMin(const MenuSlider *slider);
void MENU_SliderMiddle(const MenuSlider *slider);
void MENU_SliderMax(const MenuSlider *slider);
int32_t MENU_SliderValue(const MenuSlider *slider);   // through the half-word flags
void MENU_ChoiceNext(MenuChoice *choice);
void MENU_ChoicePrev(MenuChoice *choice);
int32_t MENU_PointInRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t px, int32_t py);
int32_t MENU_OwnerIsLocal();
void MENU_ViewHotKeys();
int32_t MENU_ContestBatterController();
void MENU_SetRepeatMask(uint32_t mask);

// What the menus reach above or beside them: the display modes (the program
// fills them), the replay playback (the replay viewer fills them), the
// commentary and the joystick context. Null entries use the defaults named.
struct MenuWorldHooks {
    int32_t (*modecount)();                                   // 0
    void (*modesize)(int32_t i, int32_t *w, int32_t *h, int32_t *depth);
    int32_t (*currentmode)();                                 // 0
    int32_t (*setmode)(int32_t mode);                         // nothing
    void (*modechanged)();                                    // fonts and texture slots again
    void (*beginplayback)();                                  // sets the playback flag
    void (*endplayback)();                                    // clears it
    int32_t (*replayhasplay)();                               // the record's ring holds bytes
    int32_t (*replaymode)();                                  // playback-mode word, 0
    int32_t (*replayspeed)();                                 // speed word, 0
    int32_t (*replaydirectorstate)();                         // 1 while a director script shows it
    int32_t (*speechbufferedms)();                            // -1: no commentary stream open
    int32_t (*speechclass)();                                 // class of the speech playing
    void (*replayremark)();                                   // the replay remark from the menu
    int32_t (*lockstepmode)();                                // 0
    int32_t (*driverkind)();                                  // 3D driver kind, 4 software
    void (*exitprogram)();                                    // ends the program
    int32_t (*playeffect)(int32_t patch, int32_t volume);     // the effects bank's patch
};
extern MenuWorldHooks MenuWorld;

// Sound events of the menus.
enum : int32_t { MENU_SOUNDPAUSE = 100, MENU_SOUNDRESUME = 101, MENU_SOUNDCHOOSE = 102, MENU_SOUNDMOVE = 103 };
