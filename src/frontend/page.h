// The life cycle every front-end screen runs: load a page (its layout from
// "zlayout.big" and its own archive) and bind its name table, start it,
// poll / dispatch / update once a frame, end and close it. Modal dialogs run
// an overlay with up to three buttons inside it; the list menu moves a
// highlight over up to 20 items.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

// 1 when the page is loaded. A layout "zlayout.big" does not hold is a
// broken install: MAIN_FatalExit with its name, and 0 where that returns.
int32_t FE_LoadPage(FeNameEntry *table, const char *archive, const char *layout);
void FE_StartPage();
void FE_UpdatePage();
void FE_EndPage();
void FE_ClosePage();

// Called once a frame by a running modal dialog; non-zero cancels it.
using FePageCallback = int32_t (*)(void *arg);
void FE_SetPageCallback(FePageCallback fn, void *arg);

// 1, 2 or 3 for the button pressed, -1 when the page callback cancelled.
int32_t FE_Modal(int32_t overlayrow, int32_t b1row, int32_t b2row, int32_t b3row);
// 0 when the overlay is not found (nothing else happens then).
int32_t FE_ModalByName(const char *overlay, const char *b1, const char *b2, const char *b3);
int32_t FE_ModalRun(FeElement *overlay, FeElement *b1, FeElement *b2, FeElement *b3);

constexpr int32_t FE_LISTITEMS = 20;
struct FeListMenu {
    int32_t owner[4];     // the screen's own words
    int32_t current, last, first, span;
    int16_t spacing;
    FeElement *items[FE_LISTITEMS];
    FeElement *values[FE_LISTITEMS];   // the second column, or null
    FeElement *highlight, *marker, *up, *down;
    int32_t spare[2];
    void *smallshape, *largeshape;
};
// An item whose value is 3 is disabled; the highlight never rests on one
// while another is enabled, and stays put when none is.
void FE_ListMenuDown(FeListMenu *m);
void FE_ListMenuUp(FeListMenu *m);
void FE_ListMenuPlace(FeListMenu *m);

// Every front-end sound event goes through here: AUDIO_Event(code, -1, -1,
// -1), and the code kept in a small log tests read.
void FE_Sound(int32_t code);
constexpr int32_t FE_SOUNDLOG = 64;
struct FeSoundLogRecord {
    int32_t codes[FE_SOUNDLOG];
    int32_t count;   // all since the last clear; the log keeps the last 64
};
extern FeSoundLogRecord FeSoundLog;

// The player-card binding, filled by the screens that show cards.
extern void (*FePlayerCardBind)();
// The repaint counter the page last took.
extern uint32_t FePageRepaint;
