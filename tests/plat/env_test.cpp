#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Every test sees the whole environment CTest was told to give it, not only
// its first variable.
TEST(TestEnvironment, EveryVariableReachesTheTest) {
    for (const char *name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "VELMORA_WINDOW", "VELMORA_SOURCE_DIR", "VELMORA_BUILD_DIR"}) {
        const char *value = getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_NE(std::string(value), "") << name;
    }
}
