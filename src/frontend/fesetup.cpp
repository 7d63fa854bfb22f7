/*
 * Keeps each side's team in step between the front end's own bytes and the game set-up block,
 * checks slot assignments, and lends these and other routines to lower-level code through function
 * pointers.
 */
#include "frontend/fesetup.h"

#include "data/nvram.h"
#include "frontend/screen.h"
#include "ingame/replay.h"
#include "league/season.h"
#include "league/sim.h"
#include "lineup/lineup.h"
#include "saves/slots.h"
#include "scene/camera.h"

uint8_t FeSideTeam[2];

void FE_SetSideTeam(int32_t side, int32_t team) {
    if (side != 0 && side != 1) return;
    FeSideTeam[side] = uint8_t(team);
    GameSetupBlock.sideteam[side] = uint8_t(team);
}

void FE_SetSlotSide(int32_t slot, int32_t side) {
    if (slot < 0 || slot >= INPUT_CONTROLLERS || side < 0 || side > INPUT_NOSIDE) return;
    ControllerSides[slot] = uint8_t(side);
}

// Day 1 gives 6 and day 2 gives 0. The second +7 and %7 keep a negative day in 0..6: -9 gives -4,
// then 3.
int32_t FE_DayOfWeek(int32_t dayofyear) { return ((dayofyear + 5) % 7 + 7) % 7; }

void FE_ConnectSetup() {
    SetupHooks.setview = CAMERA_SetView;
    SetupHooks.setsideteam = FE_SetSideTeam;
    SetupHooks.checkfestate = FE_CheckState;
    SAVE_FeState = reinterpret_cast<uint8_t *>(&FeState);
    SeasonHooks.setslotside = FE_SetSlotSide;
    SeasonHooks.deviceavailable = INPUT_DeviceAvailable;
    SeasonHooks.clearleaguesaved = SAVE_ClearLeagueSaved;
    SeasonHooks.dayofweek = FE_DayOfWeek;
    SimHooks.managermoves = LINEUP_ManagerMoves;
    SimHooks.managermovesall = LINEUP_ManagerMovesAll;
}
