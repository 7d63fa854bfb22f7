// The movies' ballpark shots drawn by the scene through "softtri", as the
// data tool makes the install's clips: a frame of the stadium flight has
// grass low in the picture, the infield's dirt in its middle and the stands
// across its top, and is not the painter's picture; a whole clip drawn so
// encodes above the quality floor and decodes frame for frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "clipscene.h"
#include "cmn/memory.h"
#include "madwriter.h"
#include "support/tempfolder.h"

namespace {

struct Band {
    double r = 0, g = 0, b = 0, spread = 0;   // mean colour and the luma's spread
};
Band band(const ToolImage &im, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Band m;
    double sum = 0, squares = 0;
    const double n = double(x1 - x0) * double(y1 - y0);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t c = im.argb[size_t(y) * size_t(im.width) + size_t(x)];
            const double r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255, l = 0.3 * r + 0.59 * g + 0.11 * b;
            m.r += r / n, m.g += g / n, m.b += b / n;
            sum += l, squares += l * l;
        }
    m.spread = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
    return m;
}

struct ClipScenes : testing::Test {
    TempFolder cache{'K'};
    void SetUp() override {
        initdefaultmem();
        setenv("VELMORA_MOVIECACHE", cache.native.c_str(), 1);
    }
    void TearDown() override {
        GEN_MovieParks = {};
        unsetenv("VELMORA_MOVIECACHE");
        deinitmem();
    }
};

TEST_F(ClipScenes, TheStadiumFlightIsDrawnByTheScene) {
    ToolImage painted, drawn;
    ASSERT_TRUE(GEN_MovieFrame("ZZSTD.MAD", 100, &painted));
    CLIPSCENE_Install(VELMORA_DRIVER_DIR);
    ASSERT_TRUE(GEN_MovieFrame("ZZSTD.MAD", 100, &drawn));
    ASSERT_EQ(drawn.width, 320);
    ASSERT_EQ(drawn.height, 240);
    const Band grass = band(drawn, 0, 210, 320, 240), stands = band(drawn, 0, 0, 320, 24), infield = band(drawn, 120, 90, 200, 120);
    EXPECT_GT(grass.g, grass.r + 20) << "grass below";
    EXPECT_GT(grass.g, grass.b + 20);
    EXPECT_GT(infield.r, infield.b + 20) << "dirt in the middle";
    EXPECT_GT(stands.spread, 12) << "a crowd of seats across the top, not a plain sky";
    EXPECT_LT(stands.b, stands.r + 40);
    int32_t differ = 0;
    for (size_t i = 0; i < drawn.argb.size(); ++i) differ += drawn.argb[i] != painted.argb[i];
    EXPECT_GT(differ, int32_t(drawn.argb.size() / 2)) << "the painter's picture came back";

    ToolBytes file;
    MadClipReport report{};
    ASSERT_TRUE(GEN_Movie("ZZMTN.MAD", &file, &report));
    EXPECT_GE(report.minpsnry, MAD_MINPSNRY);
    EXPECT_GE(report.minpsnrc, MAD_MINPSNRC);
    EXPECT_EQ(MAD_DecodeMovie(file, 320, 240).size(), 225u);
}

// Without a driver to load, the shots fall back on the painter.
TEST_F(ClipScenes, NoDriverFallsBackOnThePainter) {
    ToolImage painted, drawn;
    ASSERT_TRUE(GEN_MovieFrame("ZZSTD.MAD", 10, &painted));
    CLIPSCENE_Install("/nonexistent-driver-folder");
    ASSERT_TRUE(GEN_MovieFrame("ZZSTD.MAD", 10, &drawn));
    EXPECT_EQ(drawn.argb, painted.argb);
}

}  // namespace
