// The main of every test executable: tests run headless (no display, no sound
// card) and find the source and build folders, whether started by CTest or
// by hand.
#include <gtest/gtest.h>

#include <cstdlib>

// From the generated testpaths.cpp.
extern const char VelmoraSourceDir[];
extern const char VelmoraBuildDir[];

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // SDL_VIDEODRIVER alone would make SDL the window a test gets by
    // default; the SDL tests ask for it by name.
    setenv("VELMORA_WINDOW", "headless", 0);
    setenv("VELMORA_SOURCE_DIR", VelmoraSourceDir, 0);
    setenv("VELMORA_BUILD_DIR", VelmoraBuildDir, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
