/*
 * Builds small texture packs of flat colour, checks which ones the ground code accepts, then draws
 * the ground into a 16-bit window and reads the pixels back. The fixture must have a pack in use,
 * a wall ring in place and a cleared current window before a test calls its draw. Drawing leaves
 * the range of rows it covered in GroundRows, and the tests compare that range with the colours
 * found in the window. As each image is a single colour, the set of colours in a row tells which
 * image the row sampled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ballgame/walls.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "scene/ground.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "win/mainwin.h"
#include "win/window.h"

namespace {

// Both differ from 0, the colour the window is cleared to, so a pixel that was not written cannot
// pass for ground.
constexpr uint16_t INFIELD = 0x07E0, OUTFIELD = 0x001F;

// Stores the colour low byte first. With 4 bytes a pixel only the first two are set and the others
// stay zero.
ToolBytes square(uint32_t type, int32_t n, uint16_t colour, int32_t bytes = 2) {
    ToolBytes pixels(size_t(n) * n * size_t(bytes));
    for (size_t i = 0; i + 1 < pixels.size(); i += size_t(bytes)) {
        pixels[i] = uint8_t(colour);
        pixels[i + 1] = uint8_t(colour >> 8);
    }
    return TOOL_Shape(type, n, n, pixels);
}

TEST(GroundPack, NamesAndChecks) {
    // The detail flag picks the first letter and the depth picks the digits: 16 gives 565, while
    // 15 and 32 both give 555.
    struct Name {
        int32_t depth, high, set;
        const char *name;
    } names[] = {{16, 0, 1, "sld565_1.qfs"}, {16, 1, 7, "fld565_7.qfs"}, {15, 0, 3, "sld555_3.qfs"}, {32, 1, 2, "fld555_2.qfs"}};
    for (const Name &n : names) {
        char out[32];
        GROUND_PackName(n.depth, n.high, n.set, out, sizeof out);
        EXPECT_STREQ(out, n.name);
    }
    initdefaultmem();
    // Each refused pack differs from the good one in a single respect, so a failure points at one
    // rule.
    struct Check {
        const char *what;
        std::vector<ToolShapeEntry> shapes;
        int32_t ok;
    } const checks[] = {
        {"good", {{"infl", square(120, 512, INFIELD)}, {"outf", square(120, 64, OUTFIELD)}}, 1},
        {"infield too small", {{"infl", square(120, 256, INFIELD)}, {"outf", square(120, 64, OUTFIELD)}}, 0},
        {"tile of the high detail", {{"infl", square(120, 512, INFIELD)}, {"outf", square(120, 128, OUTFIELD)}}, 0},
        {"32-bit infield", {{"infl", square(125, 512, INFIELD, 4)}, {"outf", square(120, 64, OUTFIELD)}}, 0},
        {"no outfield", {{"infl", square(120, 512, INFIELD)}}, 0},
    };
    for (const Check &c : checks) {
        ToolBytes file = TOOL_ShapeFile(c.shapes);
        const uint16_t *in = nullptr, *out = nullptr;
        EXPECT_EQ(GROUND_CheckPack(file.data(), uint32_t(file.size()), 512, 64, &in, &out), c.ok) << c.what;
        // A pack cut short is refused, not read past its end.
        EXPECT_EQ(GROUND_CheckPack(file.data(), uint32_t(file.size()) - 2, 512, 64, &in, &out), 0) << c.what;
    }
    deinitmem();
}

struct GroundSpans : testing::Test {
    Window *window = nullptr;
    void SetUp() override {
        initdefaultmem();
        initrow();
        // The test opens no display, so the size is set by hand to match the window made below.
        DisplayWidth = 640;
        DisplayHeight = 480;
        SceneDevice.kind = SCENE_SOFTWARE;
        ToolBytes file = TOOL_ShapeFile({{"infl", square(120, 512, INFIELD)}, {"outf", square(120, 64, OUTFIELD)}});
        // The fixture does not release this block itself; the ground's own clean-up in TearDown is
        // GROUND_Free.
        void *block = reservememadr("groundpack", int32_t(file.size()), 0);
        std::memcpy(block, file.data(), file.size());
        ASSERT_EQ(GROUND_UsePack(block, uint32_t(file.size()), 0, 1), 1);
        // A round wall 300 feet out.
        WALL_Clear();
        Wall.count = 32;
        for (int i = 0; i < 32; i++) {
            // Each segment spans 11.25 degrees and ends at the angle where the next begins, so 32
            // of them close the ring. 4800 units for 300 feet is 16 units a foot, which makes the
            // 160 a height of 10 feet.
            const double a0 = i * M_PI / 16, a1 = (i + 1) * M_PI / 16;
            Wall.segments[i] = {{int16_t(4800 * std::cos(a0)), int16_t(4800 * std::sin(a0)), 160, 0},
                                {int16_t(4800 * std::cos(a1)), int16_t(4800 * std::sin(a1)), 160, 0}};
        }
        window = createwindow(640, 480, 16, 0);
        ASSERT_EQ(setcurrentwindow(window), 1);
        fillclip(0);
    }
    void TearDown() override {
        clearcurrentwindow();
        removewindow(window);
        GROUND_Free();
        WALL_Clear();
        SceneDevice = {};
        SceneWindows = {};
        freerow();
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
    // The view block and the camera record are filled from the same eye and angles and have to
    // agree. Masking keeps a negative pitch in 16 bits: -1500 becomes 64036.
    void draw(int32_t pitch) {
        // Behind home plate, 20 feet up, looking toward centre field.
        ViewBlock v{};
        v.yaw = 0x2000;
        v.pitch = pitch & 0xFFFF;
        v.eyex = 500;
        v.eyey = 320;
        v.eyez = -500;
        v.halfh = LENS_NORMALH;
        v.halfv = LENS_HALFV;
        VIEW_Set(&v);
        CameraRecord cam;
        VIEW_SetCamera(&cam, CameraParams{VIEW_AngleRadians(v.pitch), VIEW_AngleRadians(v.yaw), 0, {500, 320, -500}, 640,
                                        SceneWindows.halfheight ? 240 : 480, 0, 0, VIEW_AngleRadians(v.halfh),
                                        VIEW_AngleRadians(v.halfv)});
        GROUND_DrawSpans(cam);
    }
    std::set<uint16_t> row(int32_t y) {
        std::set<uint16_t> out;
        for (int32_t x = 0; x < 640; x++) out.insert(*reinterpret_cast<uint16_t *>(windowpixel(*window, x, y)));
        return out;
    }
};

TEST_F(GroundSpans, InfieldOutfieldAndTheMixedRows) {
    draw(-1500);
    // The range is half open: the first ground row, then the row after the last one.
    ASSERT_LT(GroundRows[0], GroundRows[1]);
    EXPECT_GT(GroundRows[0], 0);   // the sky rows stay as they were
    EXPECT_EQ(row(GroundRows[0] - 1), std::set<uint16_t>{0});
    bool mixed = false, infield = false, outfield = false;
    for (int32_t y = GroundRows[0]; y < GroundRows[1]; y++) {
        const auto r = row(y);
        EXPECT_EQ(r.count(0), 0u) << y;   // every pixel of a ground row is written
        mixed |= r.count(INFIELD) && r.count(OUTFIELD);
        infield |= r == std::set<uint16_t>{INFIELD};
        outfield |= r == std::set<uint16_t>{OUTFIELD};
    }
    EXPECT_TRUE(mixed);     // rows that leave the infield image mix both
    EXPECT_TRUE(infield);   // the near rows lie inside it
    EXPECT_TRUE(outfield);  // the far rows see only the repeating tile
    // The image's home plate is under the eye's feet: the bottom row is infield.
    EXPECT_EQ(row(479), std::set<uint16_t>{INFIELD});
}

TEST_F(GroundSpans, LookingUpDrawsNoRowAndHalfHeightOnlyEvenRows) {
    draw(12000);
    EXPECT_GE(GroundRows[0], GroundRows[1]);
    for (int32_t y = 0; y < 480; y += 7) EXPECT_EQ(row(y), std::set<uint16_t>{0}) << y;

    // The window is not cleared again, which works because the upward look left it black.
    // GroundRows now counts half-height rows: row 100 lands on window row 200 and leaves 201
    // untouched.
    SceneWindows.halfheight = 1;
    draw(-1500);
    ASSERT_LT(GroundRows[0], GroundRows[1]);
    for (int32_t y = GroundRows[0]; y < GroundRows[1]; y++) {
        EXPECT_EQ(row(2 * y + 1), std::set<uint16_t>{0}) << y;
        EXPECT_EQ(row(2 * y).count(0), 0u) << y;
    }
}

}  // namespace
