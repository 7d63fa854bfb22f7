#include "frontend/fesetup.h"

#include "data/nvram.h"
#include "scene/camera.h"

uint8_t FeSideTeam[2];

void FE_SetSideTeam(int32_t side, int32_t team) {
    if (side != 0 && side != 1) return;
    FeSideTeam[side] = uint8_t(team);
    GameSetupBlock.sideteam[side] = uint8_t(team);
}

void FE_ConnectSetup() {
    SetupHooks.setview = CAMERA_SetView;
    SetupHooks.setsideteam = FE_SetSideTeam;
}
