#include <gtest/gtest.h>

#include <vector>

#include "data/nvram.h"
#include "data/options.h"

namespace {
std::vector<std::pair<int32_t, int32_t>> Views;
void fakesetview(int32_t view, int32_t side) { Views.emplace_back(view, side); }
}  // namespace

// Each preset sets the options and both camera views (the cameras told side
// 1 first); the custom setting brings back the saved value and leaves the
// views alone.
TEST(OptionPresets, ApplySetsOptionsAndViews) {
    SetupHooks = {fakesetview, nullptr};
    struct Case { int32_t preset; uint32_t options; uint8_t view; } cases[] = {
        {0, 0x125, 2}, {1, 0xA50, 1}, {2, 0x1490, 0}};
    for (auto c : cases) {
        Views.clear();
        GameSetupBlock.cameraview[0] = GameSetupBlock.cameraview[1] = 9;
        OPTIONS_ResetPreset(c.preset);
        EXPECT_EQ(GameSetupBlock.options, c.options);
        EXPECT_EQ(GameSetupBlock.preset, c.preset);
        EXPECT_EQ(GameSetupBlock.cameraview[0], c.view);
        EXPECT_EQ(GameSetupBlock.cameraview[1], c.view);
        EXPECT_EQ(Views, (std::vector<std::pair<int32_t, int32_t>>{{c.view, 1}, {c.view, 0}}));
    }
    EXPECT_EQ(GameSetupBlock.options >> 6 & 3, 2u);   // preset 2 is the fast game
    Views.clear();
    GameSetupBlock.customoptions = 0x7777;
    OPTIONS_ApplyPreset(OPTIONS_CUSTOM);
    EXPECT_EQ(GameSetupBlock.options, 0x7777u);
    EXPECT_EQ(GameSetupBlock.preset, OPTIONS_CUSTOM);
    EXPECT_EQ(GameSetupBlock.cameraview[0], 0);
    EXPECT_TRUE(Views.empty());
    SetupHooks = {};
}

// After the user changed single options: still the preset when nothing
// differs, custom (with the value saved) when something does, and a preset
// again when the changed options are exactly one.
TEST(OptionPresets, DetectCustom) {
    SetupHooks = {fakesetview, nullptr};
    struct Case { const char *what; int32_t start; uint32_t changed; uint8_t preset; uint32_t options; uint32_t custom;
                  uint8_t view; } cases[] = {
        {"unchanged", 1, 0xA50, 1, 0xA50, 0x125, 1},
        {"one option off preset 1", 1, 0xA50 ^ 0x4, 3, 0xA54, 0xA54, 1},
        {"back to preset 2 from custom", 3, 0x1490, 2, 0x1490, 0x1490, 0},
        {"preset 0 from preset 1", 1, 0x125, 0, 0x125, 0x125, 2},
    };
    for (auto c : cases) {
        GameSetupBlock.customoptions = 0x125;
        OPTIONS_ResetPreset(c.start == 3 ? 1 : c.start);
        if (c.start == 3) GameSetupBlock.preset = OPTIONS_CUSTOM;
        GameSetupBlock.options = c.changed;
        OPTIONS_DetectCustom(GameSetupBlock.preset);
        EXPECT_EQ(GameSetupBlock.preset, c.preset) << c.what;
        EXPECT_EQ(GameSetupBlock.options, c.options) << c.what;
        EXPECT_EQ(GameSetupBlock.customoptions, c.custom) << c.what;
        EXPECT_EQ(GameSetupBlock.cameraview[0], c.view) << c.what;
        EXPECT_EQ(GameSetupBlock.cameraview[1], c.view) << c.what;
    }
    uint8_t a[3] = {1, 2, 3}, b[3] = {1, 2, 4};
    EXPECT_EQ(OPTIONS_BytesEqual(a, b, 2), 1);
    EXPECT_EQ(OPTIONS_BytesEqual(a, b, 3), 0);
    EXPECT_EQ(OPTIONS_BytesEqual(a, b, 0), 1);
    SetupHooks = {};
}
