#include <gtest/gtest.h>

#include "data/nvram.h"
#include "data/options.h"
#include "frontend/fesetup.h"
#include "ingame/replay.h"
#include "league/season.h"
#include "scene/camera.h"

// Once connected, the settings' defaults and the option presets reach the
// front end's side teams and the cameras' chosen views.
TEST(FrontEndSetup, DefaultsReachTheCamerasAndTheSideTeams) {
    Camera.view[0] = Camera.view[1] = 9;
    FE_ConnectSetup();
    NVRAM_SetupDefaults();
    EXPECT_EQ(FeSideTeam[0], 11);
    EXPECT_EQ(FeSideTeam[1], 17);
    EXPECT_EQ(GameSetupBlock.sideteam[1], 17);
    EXPECT_EQ(Camera.view[0], 2);
    EXPECT_EQ(Camera.view[1], 2);
    OPTIONS_ApplyPreset(2);
    EXPECT_EQ(Camera.view[0], 0);
    EXPECT_EQ(Camera.view[1], 0);
    FE_SetSideTeam(2, 5);   // no third side
    EXPECT_EQ(FeSideTeam[0], 11);
    SetupHooks = {};
}

// The season's services once connected: a season game with one user team
// gives that team's side a controller slot (the mouse's when there is a
// mouse, else the keyboard's), and the weekday counts from the front end's
// calendar.
TEST(FrontEndSetup, SeasonServices) {
    FE_ConnectSetup();
    EXPECT_EQ(SeasonHooks.setslotside, FE_SetSlotSide);
    EXPECT_EQ(SeasonHooks.deviceavailable, INPUT_DeviceAvailable);
    EXPECT_NE(SeasonHooks.clearleaguesaved, nullptr);
    for (uint8_t &s : ControllerSides) s = INPUT_NOSIDE;
    FE_SetSlotSide(1, 0);
    FE_SetSlotSide(0, 1);
    FE_SetSlotSide(8, 1);    // no such slot
    FE_SetSlotSide(2, 3);    // no such side
    EXPECT_EQ(ControllerSides[0], 1);
    EXPECT_EQ(ControllerSides[1], 0);
    EXPECT_EQ(ControllerSides[2], INPUT_NOSIDE);
    EXPECT_EQ(FE_DayOfWeek(0), 5);
    EXPECT_EQ(FE_DayOfWeek(94), 1);
    EXPECT_EQ(FE_DayOfWeek(96), 3);
    SeasonHooks = {};
    SetupHooks = {};
}
