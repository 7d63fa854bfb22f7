// The service table: setting restarts from the headless defaults, merging
// keeps what earlier modules filled.
#include <gtest/gtest.h>

#include "ballgame/services.h"

namespace {

int32_t Stadium() { return 7; }
int32_t Roofed() { return 1; }

TEST(Services, SetRestartsFromHeadlessAndMergeKeepsEarlierEntries) {
    GameServices first{};
    first.stadiumnumber = Stadium;
    GAME_SetServices(&first);
    EXPECT_EQ(Services.stadiumnumber(), 7);

    GameServices second{};
    second.stadiumroofed = Roofed;
    GAME_MergeServices(&second);
    EXPECT_EQ(Services.stadiumnumber(), 7);   // kept
    EXPECT_EQ(Services.stadiumroofed(), 1);   // added
    EXPECT_EQ(Services.inputattach, HeadlessServices.inputattach);

    GAME_MergeServices(nullptr);
    EXPECT_EQ(Services.stadiumnumber(), 7);
    GAME_SetServices(&second);                // a new set-up forgets the first
    EXPECT_EQ(Services.stadiumnumber, HeadlessServices.stadiumnumber);
    GAME_SetServices(nullptr);
}

}  // namespace
