// The in-game mouse. It never drives the simulation: once a logic tick it
// turns the pointer's motion and the clicks into a button word, a direction
// and a mouse target for its controller record, which the simulation, the
// menus and the lockstep exchange read like any pad's. Clickable things are
// zones, rebuilt by whoever draws them every frame and tested by the ticks
// of the next frame. Nothing here is saved; main thread only.
#pragma once
#include <cstdint>

#include "scene/view.h"

struct MouseZone;
// event 0 hover, 1 action; count 1 for a press action, 2 for a release action.
using MouseZoneCallback = int32_t (*)(MouseZone *zone, int32_t event, int32_t count);

struct MouseZone {
    int32_t id;                  // the owner's, -1 when added
    uint32_t buttons;            // button word, or MOUSE_CLOSE / MOUSE_CANCEL
    int32_t direction;           // 0x400 none
    int32_t kind;                // 0 rectangle, 1 four corners
    int32_t x, y, width, height;
    int32_t corners[4][2];       // kind 1: top left, top right, bottom right, bottom left
    uint32_t trigger;            // bit 0 left, bit 1 right
    uint32_t flags;              // MZ_...
    int32_t word;                // the owner's
    MouseZoneCallback callback;
    uint8_t state;               // bit 0 enabled
};

enum : uint32_t { MZ_PRESS = 1, MZ_HOLD = 2, MZ_CLEARSELECT = 4, MZ_NOHIGHLIGHT = 8 };
enum : uint32_t { MOUSE_CLOSE = 0x1111, MOUSE_CANCEL = 0x2222 };
constexpr int32_t MOUSE_ZONES = 40;
constexpr uint32_t MOUSE_HIGHLIGHT = 0xFFFF5050u;

// Mode word bits beside the pointer mode (bits 0-7) and the return mode (8-15).
enum : uint32_t {
    MW_MARKER = 1u << 16, MW_CAMERAS = 1u << 17, MW_HOLDOFFSHIFT = 18, MW_HOLDOFF = 0xFu << 18,
    MW_LOCKED = 1u << 22, MW_HOLDERCHANGED = 1u << 23, MW_RIGHTPANEL = 1u << 27, MW_SETTLESHIFT = 28,
    MW_SETTLE = 0xFu << 28,
};
// Mouse flags.
enum : uint32_t {
    MF_DRAG = 1u << 0, MF_PITCHGRID = 1u << 1, MF_OVERLABEL = 1u << 2, MF_BASETARGET = 1u << 3,
    MF_TARGETSHIFT = 4, MF_PLAYS = 1u << 8, MF_FIELDS = 1u << 9, MF_BATS = 1u << 10, MF_IDLEPULSE = 1u << 11,
    MF_NEAR = 1u << 12, MF_ARRIVED = 1u << 13,
};

struct MousePoint {
    int32_t x, y;
};
struct MouseBox {
    int32_t xmin, xmax, ymin, ymax;
};
struct MousePanelLayout {
    int32_t x[12], y[12], w[12], h[12];
};

struct MouseStateRecord {
    uint32_t mode;
    uint32_t flags;
    uint32_t basedeadline;
    int32_t target;              // the picked menu item or roster row, -1 none
    uint32_t buttons;
    uint32_t releasemask;
    int32_t direction;
    CameraRecord projection;
    CameraRecord ground;
    uint32_t savedbuttons;
    int32_t saveddirection;
    const void *menupage;        // the page last seen open, null none (memory only)
    int32_t menuitem;
    float stored[3];
    int32_t panel[4];            // x, y, width, height
    int32_t markersize;
    MousePoint shown;
    MousePoint lockcentre;
    uint32_t batdeadline;
    MousePoint steerstart;
    MouseBox strike, grid, bat;
    MousePoint dragstart;
    int32_t panelfirstzone;
    int32_t panelbutton;
    MousePoint panelanchor;
    MousePoint pauseraw, pauseshown, pauselock;
    MousePanelLayout runlayout, throwlayout;
    int32_t displaywidth, displayheight;
    MousePoint raw;
    int32_t xmin, xmax, ymin, ymax;
    MousePoint centre;
    MouseZone zones[MOUSE_ZONES];
    int32_t zonecount;
    int32_t heldzone, selectedzone;
    int32_t padheading;
};
extern MouseStateRecord MouseState;
// Set: the raw pointer is the system pointer itself (a display not run
// through the 3D driver); clear: a virtual pointer moved by the motion.
extern int32_t MouseDirectPointer;

// What the mouse asks of the menus and the replay viewer above it; null
// entries answer 0 (and the menu and replay ticks only run the zones).
struct MouseWorld {
    int32_t (*menuediting)();       // a menu page takes typed text
    int32_t (*controllerpage)();    // the controller page is open
    void (*menutick)();             // null: MOUSE_MenuTick
    void (*replaytick)();           // null: MOUSE_ReplayTick
    void (*pointatselection)(int32_t send);   // null: MOUSE_PointAtSelection
    // The open page as the mouse sees it.
    const void *(*menupage)();      // identity of the open page, null none
    int32_t (*menuselected)();
    int32_t (*menucount)();
    int32_t (*menuitemkind)(int32_t index);      // 0 sub-page, 1 action, 2 slider, 3 choice
    int32_t (*menuitemenabled)(int32_t index);
    int32_t (*menuitemselectable)(int32_t index);
    void (*menulayout)(int32_t *x, int32_t *y, int32_t *width, int32_t *height);
    int32_t (*menureplaypaused)();
};
extern MouseWorld MouseHooks;

// Life of a ball game.
void MOUSE_Init();
void MOUSE_Shutdown();

// Pointer.
void MOUSE_SetPointer(int32_t x, int32_t y);
void MOUSE_Recentre();
void MOUSE_SetLimits(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
void MOUSE_ReadMotion();
int32_t MOUSE_RawX();
int32_t MOUSE_RawY();
int32_t MOUSE_PointerX();
int32_t MOUSE_PointerY();
void MOUSE_SetReleaseMask(uint32_t mask);
int32_t MOUSE_CheckResize();
void MOUSE_Lock();
void MOUSE_Unlock();

// Roles.
void MOUSE_UpdateRole();
int32_t MOUSE_IsActive();
int32_t MOUSE_Fields();
int32_t MOUSE_Bats();
int32_t MOUSE_Controller();

// What the controller reads.
int32_t MOUSE_PadDirection();
uint32_t MOUSE_PadButtons();
uint32_t MOUSE_PadBits();
uint32_t MOUSE_DirToPadBits(int32_t direction);
int32_t MOUSE_Target();

// Per tick and per frame.
void MOUSE_Tick();
void MOUSE_ClearOutput();
void MOUSE_ClearZones();
void MOUSE_SetCameras(const CameraRecord *ground, const CameraRecord *projection);
void MOUSE_Update();
void MOUSE_DrawGroundMarker();
int32_t MOUSE_KeyAimVisible();
void MOUSE_DrawPointer();
void MOUSE_DrawLabel(int32_t part);
void MOUSE_SetMarker(int32_t shown, int32_t size);

// Modes.
int32_t MOUSE_Mode();
void MOUSE_SetMode(int32_t m);
void MOUSE_ResumeMode(int32_t refresh);
void MOUSE_OnPitchSelect();
void MOUSE_OnWindup();
void MOUSE_OnRelease();
void MOUSE_OnBallHit();
void MOUSE_OnLiveBall();
void MOUSE_ResetPointer();
void MOUSE_OnThrowChosen();
void MOUSE_CancelThrowAim();
void MOUSE_OnBallHolder();
void MOUSE_MenuOpened();
void MOUSE_MenuClosed();
void MOUSE_ClearBaseTarget();

// Pitching.
int32_t MOUSE_IsAiming();
int32_t MOUSE_CanAimPitch();
int32_t MOUSE_Dir8(int32_t angle);
void MOUSE_DrawCornerCell(int32_t kind, const int32_t corners[5][2], uint32_t outline, uint32_t fill);
void MOUSE_DrawPitchGrid();
void MOUSE_PitchPhaseMode();
void MOUSE_PitchTick(int32_t zones);

// Fielding and throwing.
void MOUSE_FieldTick();
void MOUSE_PhaseMode();
void MOUSE_SteerFielder();
void MOUSE_TrackMarker();
void MOUSE_SetShownPointer(int32_t x, int32_t y);
void MOUSE_OpenThrowPanel(int32_t right);
void MOUSE_LayoutThrowPanel();
void MOUSE_DrawThrowPanel();
void MOUSE_DrawPickoffPanel();
void MOUSE_PanelFlick();
int32_t MOUSE_SpecialCamera();

// The base-running panel.
void MOUSE_PlaceRunPanel();
int32_t MOUSE_AddRunButton(uint32_t buttons, int32_t direction, uint32_t trigger, uint32_t flags, int32_t slot);
void MOUSE_DrawRunPanel();
int32_t MOUSE_CanBatRun();
int32_t MOUSE_RunPanelBefore();
void MOUSE_BatTick();
void MOUSE_BatPhaseCheck();

// In the menus and over a replay.
void MOUSE_MenuTick();
void MOUSE_ReplayTick();
void MOUSE_PointAtSelection(int32_t send);

// Zones.
int32_t MOUSE_AddZone(uint32_t buttons, int32_t direction, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t trigger, uint32_t flags);
int32_t MOUSE_AddQuadZone(uint32_t buttons, int32_t direction, const int32_t corners[4][2], uint32_t trigger,
                          uint32_t flags);
int32_t MOUSE_InZone(int32_t i);
void MOUSE_ZoneCentre(int32_t i, int32_t *x, int32_t *y);
void MOUSE_SetZoneId(int32_t i, int32_t id);
void MOUSE_SetZoneCallback(int32_t i, MouseZoneCallback callback);
void MOUSE_SetZoneWord(int32_t i, int32_t value);
void MOUSE_EnableZone(int32_t i);
void MOUSE_DisableZone(int32_t i);
void MOUSE_AddClickZone();
void MOUSE_AddRightClickZone();
int32_t MOUSE_ProcessZones();
void MOUSE_DrawZoneHighlight();
void MOUSE_DrawOutline(const int32_t corners[4][2], uint32_t colour);
void MOUSE_DrawBox(const int32_t corners[4][2], uint32_t outline, uint32_t fill);
int32_t MOUSE_ClampPoints(int32_t (*points)[2], int32_t n);

// Fills the game's mouse services, the controls' and the frame's mouse hooks.
void MOUSE_InstallServices();
