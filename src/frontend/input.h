// The front end's input step: keys, pads and the mouse read once a frame,
// the focus (the element under the pointer), the hit test over the element
// tree below the input root and the overlay roots, the frame's event code
// handed to the focused element, and the queries screens ask afterwards.
// Queries by row use the current name table; an empty row answers 0.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

constexpr int32_t FE_CONTROLLERS = 8;
constexpr int32_t FE_OVERLAYROOTS = 10;

// Event codes beyond the ones an element's name gives (element.h).
enum : int32_t {
    FE_EVNEXTFOCUS = 8,
    FE_EVTEXTENTER = 0x8000,
    FE_EVTEXTESCAPE = 0x10000,
    FE_EVTEXTTAB = 0x20000,
    FE_EVQUIT = 0x200000,
};

// Button states (a button's value).
enum : int32_t { FE_NORMAL = 0, FE_PRESSED = 1, FE_HIGHLIGHTED = 2, FE_DISABLED = 3 };

struct FeControllerKeys {
    uint32_t held;
    uint32_t repeatmask;     // nothing in the front end sets it
    int32_t countdown;
    uint32_t repeating;
    uint32_t newkey;
    uint32_t current;
};

struct FeInputRecord {
    int32_t mousepresent;
    int32_t enabled;
    int32_t pointerx, pointery;
    int32_t previousx, previousy;
    int32_t holdrepeat;
    uint32_t repeatdeadline;
    int32_t clickx, clicky;
    int32_t presstaken;
    int32_t buttondown;
    int32_t clickpending;
    int32_t keycontroller;
    uint32_t key;
    uint32_t previouskeys;
    uint32_t frameticks;
    uint32_t totalticks;
    uint32_t lastticks;
    FeControllerKeys controllers[FE_CONTROLLERS];
};
extern FeInputRecord FeInputState;

// The overlay roots, tested after the input root; empty slots are null.
extern FeElement *FeOverlayRoots[FE_OVERLAYROOTS];

// Once at start-up: the mouse started, keys cleared, pointer at (160, 120).
void FE_InitInput(FeInputRecord *s = &FeInputState);
void FE_ResetInputTiming(FeInputRecord *s);
void FE_SetKey(FeInputRecord *s, uint32_t key);
uint32_t FE_GetKey(const FeInputRecord *s);
// The one-bit value of raw among the 14 bits 0x1..0x2000, else 0.
uint32_t FE_OneHot(uint32_t raw);
// Reads controller c's device (the front-end reading) into its key record;
// answers the raw bits.
uint32_t FE_ReadController(FeInputRecord *s, int32_t c);
void FE_PollKeys(FeInputRecord *s);
int32_t FE_KeyController();

// The frame's step and the hand-over of its code to the focus.
int32_t FE_PollInput();
void FE_Dispatch(int32_t code);

// Roots and focus.
void FE_SetInputRoot(int32_t row);
void FE_SetInputRootByName(const char *name);
void FE_SetInputRootElem(FeElement *e);
FeElement *FE_GetInputRoot();
const char *FE_InputRootName();   // "" without one
void FE_ResetInputRoot();
void FE_AddOverlayRoot(int32_t row);
void FE_AddOverlayRootElem(FeElement *e);
void FE_ClearOverlayRoots();
void FE_SetFocusElem(FeElement *e);
void FE_SetFocus(int32_t row);
void FE_SetFocusByName(const char *name);
FeElement *FE_HitTest(FeElement *e, int32_t x, int32_t y, int32_t *code, int32_t focusing, int32_t siblings,
                      int32_t *pressed);
FeElement *FE_HitTestRoots(FeElement *root, int32_t x, int32_t y, int32_t *code, int32_t focusing,
                           int32_t *pressed);

// Queries, 0 or 1.
int32_t FE_WasActivatedElem(const FeElement *e);
int32_t FE_WasActivatedByName(FeElement *root, const char *name);
int32_t FE_WasActivatedAt(FeElement *root, int32_t row);
int32_t FE_HasFocus(int32_t row);
int32_t FE_IsPressed(int32_t row);
int32_t FE_IsPressedByName(const char *name);
int32_t FE_IsHovered(int32_t row);
int32_t FE_IsClicked(int32_t row);
int32_t FE_IsHeld(int32_t row);
int32_t FE_IsHeldElem(const FeElement *e);
int32_t FE_IsUnderPointer(int32_t row);
int32_t FE_PointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h);   // strictly inside
int32_t FE_ClickedInRect(const FeInputRecord *s, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t FE_HeldInRect(const FeInputRecord *s, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t FE_PointerInRect(const FeInputRecord *s, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t FE_ButtonDown(const FeInputRecord *s);
int32_t FE_PointerMoved(const FeInputRecord *s);
int32_t FE_TakeClick(FeInputRecord *s, int32_t *x, int32_t *y);
void FE_ClearInput(FeInputRecord *s);

// 0 when a playing controller slot 0..4 is on side 0, else 1 when one is on
// side 1, else 2 (the computer plays both).
int32_t FE_HumanSide();

// Rows {button name, screen id} ended by a null name; id 1000000 is the
// next screen of the sequence. Answers 1 when a row acted, FE_EVQUIT when
// the quit popup was confirmed, else 0.
struct FeToolbarEntry {
    const char *name;
    int32_t screen;
};
constexpr int32_t FE_NEXTSCREEN = 1000000;
int32_t FE_HandleToolbar(const FeToolbarEntry *table);
extern int32_t FeQuitPopupEnabled;   // 1 after each page load

// Whether the window is active: by default the main window's own word (and
// always without a main window); a program may put its own answer here.
// While it is not, the page takes no input and draws nothing.
extern int32_t (*FeWindowActive)();
int32_t FE_WindowActive();
