// The front end's entry points as the program's start-up and mode loop call
// them. FE_Main runs the screen flow (screen.h); until the main menu is
// built, its stand-in shows one picture (shapes, text, polygons and the 3D
// driver's cube) for a few seconds, logging the keys and mouse it receives,
// and then asks for the demo game.
#pragma once
#include <cstdint>

#include "frontend/images.h"
#include "frontend/input.h"

enum : int32_t { FE_STAY = 0, FE_PLAYGAME = 1, FE_ATTRACT = 2 };

// Entry codes from the mode loop: 0 first entry, 1 after a ball game, 2
// after a game left early or an interrupted attract sequence, 3 while
// attract mode goes on (no screen runs: the next demo game is set up).
// Answers FE_PLAYGAME, FE_ATTRACT, or the posting code 3, 4 or 5 of the
// game just played (entered again with 1, the front end goes on to its
// screens without posting twice).
int32_t FE_Main(int32_t entry);
void FE_ShowLegal();
void FE_ShowTitle();
void FE_ShowLoading();
void FE_LoadPointerImage();
void FE_FreePointerImage();
// Frees what the front end holds and stops its 3D drawing (before the display goes).
void FE_Close();
// The attract sequence's demo game: a computer-against-computer exhibition
// with the area's demo flag set. Answers FE_ATTRACT.
int32_t GAMESETUP_DemoGame();
// The stand-in picture with the key and mouse log, until its time is up or
// Escape is pressed.
void FE_RunStandInPicture();
// While set, the main menu's stand-in asks it for a game to hand over
// instead of the demo game: true when it set one up.
extern bool (*FeStandInGame)();
// Before every ball game: the league-leader values and the games per
// season of the game set-up block (leaders.cpp).
void LEADERS_BuildGameLeaders(int32_t mode);
// The values of one category from every player's season figure: the league's
// 1st, 10th and 20th best (0 where the league has fewer players).
void LEADERS_Ranks(const int32_t *values, int32_t count, int16_t out[3]);


// How the stand-in runs: its picture's time in timer ticks, and the hook
// that the frame loops call once a frame (the shell's lost-focus and raise
// checks).
extern uint32_t FeStandInTicks;
extern void (*FeFrameHook)();
extern int32_t FeVisits;
