#include <gtest/gtest.h>

#include "data/nvram.h"
#include "data/options.h"
#include "frontend/fesetup.h"
#include "scene/camera.h"

// Once connected, the settings' defaults and the option presets reach the
// front end's side teams and the cameras' chosen views.
TEST(FrontEndSetup, DefaultsReachTheCamerasAndTheSideTeams) {
    CameraViewChoice[0] = CameraViewChoice[1] = 9;
    FE_ConnectSetup();
    NVRAM_SetupDefaults();
    EXPECT_EQ(FeSideTeam[0], 11);
    EXPECT_EQ(FeSideTeam[1], 17);
    EXPECT_EQ(GameSetupBlock.sideteam[1], 17);
    EXPECT_EQ(CameraViewChoice[0], 2);
    EXPECT_EQ(CameraViewChoice[1], 2);
    OPTIONS_ApplyPreset(2);
    EXPECT_EQ(CameraViewChoice[0], 0);
    EXPECT_EQ(CameraViewChoice[1], 0);
    FE_SetSideTeam(2, 5);   // no third side
    EXPECT_EQ(FeSideTeam[0], 11);
    SetupHooks = {};
}
