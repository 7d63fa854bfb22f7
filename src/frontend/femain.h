// The front end's entry points as the program's start-up and mode loop call
// them. The screens are not built yet: the front end shows one stand-in
// picture (shapes, text, polygons and the 3D driver's cube) for a few
// seconds, logging the keys and mouse it receives, sets up a demo game and
// answers "attract".
#pragma once
#include <cstdint>

enum : int32_t { FE_STAY = 0, FE_PLAYGAME = 1, FE_ATTRACT = 2 };

// The front end's screen sequence for the mode (0..3): FE_STAY, FE_PLAYGAME
// or FE_ATTRACT.
int32_t FE_Main(int32_t mode);
void FE_ShowLegal();
void FE_ShowTitle();
void FE_ShowLoading();
void FE_LoadCommonArchives();
void FE_FreeCommonArchives();
void FE_LoadPointerImage();
void FE_FreePointerImage();
void FE_InitInput();
// Frees what the front end holds and stops its 3D drawing (before the display goes).
void FE_Close();
// The attract sequence's demo game: a computer-against-computer exhibition
// with the area's demo flag set.
void GAMESETUP_DemoGame();
void LEADERS_BuildGameLeaders(int32_t mode);

// The front end's input record.
struct FeInputRecord {
    int32_t x, y;
    int32_t click;
    uint32_t key;
};
extern FeInputRecord FeInputState;

// How the stand-in runs: its picture's time in timer ticks, and the hook
// that the frame loops call once a frame (the shell's lost-focus and raise
// checks).
extern uint32_t FeStandInTicks;
extern void (*FeFrameHook)();
extern int32_t FeVisits;
