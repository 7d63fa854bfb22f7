// The input layer chooses its backend by the window layer's rule and reads
// devices only through the chosen one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plat/input.h"

TEST(InputBackend, OneRuleChoosesIt) {
    const char *old = getenv("VELMORA_INPUT");
    std::string saved = old ? old : "";
    setenv("VELMORA_INPUT", "bogus", 1);
    EXPECT_FALSE(plat_selectinputbackend(nullptr));
    EXPECT_NE(std::string(plat_inputerror()).find("VELMORA_INPUT=bogus names no input backend; the choices are"),
              std::string::npos) << plat_inputerror();
    EXPECT_EQ(plat_joycount(), 0);   // no devices, not some backend's quietly
    setenv("VELMORA_INPUT", "headless", 1);
    EXPECT_TRUE(plat_selectinputbackend(nullptr));
    EXPECT_STREQ(plat_inputbackendname(), "headless");
    unsetenv("VELMORA_INPUT");
    EXPECT_TRUE(plat_selectinputbackend(nullptr));
#ifdef VELMORA_HAVE_SDL2
    EXPECT_STREQ(plat_inputbackendname(), "sdl");
#else
    EXPECT_STREQ(plat_inputbackendname(), "headless");
#endif

    // Test devices make the headless backend the one read.
    PlatJoyCaps caps{"Pad", "SDL", 4, 0, 65535, 0, 65535, 0};
    PlatJoyState state{5, 1, 2, 3, 4, 5, 6, PLAT_POVCENTRED};
    plat_headlessjoysticks(1, &caps, &state);
    EXPECT_STREQ(plat_inputbackendname(), "headless");
    ASSERT_EQ(plat_joycount(), 1);
    PlatJoyState got{};
    ASSERT_TRUE(plat_joyread(0, &got));
    EXPECT_EQ(got.buttons, 5u);
    EXPECT_FALSE(plat_joyread(1, &got));
    EXPECT_FALSE(plat_joycaps(-1, &caps));
    if (old) setenv("VELMORA_INPUT", saved.c_str(), 1);
}
