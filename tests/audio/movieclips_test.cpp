// The install's logo movie as the data tool makes it: every frame decodes to
// at least 34 dB luma and 32 dB chroma against the drawn source, each
// decoded frame matches its golden hash, and a few frames are kept as
// pictures through the display's own conversion.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "madwriter.h"
#include "mix/yuvshow.h"
#include "support/golden.h"
#include "win/gfxworld.h"

namespace {

uint64_t picturehash(const MadPicture &p) {
    uint64_t h = 1469598103934665603ull;
    for (const std::vector<uint8_t> *plane : {&p.y, &p.cb, &p.cr})
        for (uint8_t v : *plane) h = (h ^ v) * 1099511628211ull;
    return h;
}

struct MovieClips : GfxWorld {};

TEST_F(MovieClips, TheLogoHoldsItsQualityAndItsGoldens) {
    ToolBytes file;
    MadClipReport report;
    ASSERT_TRUE(GEN_Movie("ZZKXS.MAD", &file, &report));
    std::vector<MadPicture> frames = MAD_DecodeMovie(file, 320, 240);
    ASSERT_EQ(frames.size(), 60u);
    std::ostringstream hashes;
    for (size_t f = 0; f < frames.size(); ++f) {
        ToolImage source;
        ASSERT_TRUE(GEN_MovieFrame("ZZKXS.MAD", int32_t(f), &source));
        MadPicture s = MAD_PictureFromImage(source);
        std::vector<uint8_t> sc = s.cb, dc = frames[f].cb;
        sc.insert(sc.end(), s.cr.begin(), s.cr.end());
        dc.insert(dc.end(), frames[f].cr.begin(), frames[f].cr.end());
        EXPECT_GE(MAD_Psnr(frames[f].y, s.y), MAD_MINPSNRY) << f;
        EXPECT_GE(MAD_Psnr(dc, sc), MAD_MINPSNRC) << f;
        char line[32];
        std::snprintf(line, sizeof line, "%016llx\n", static_cast<unsigned long long>(picturehash(frames[f])));
        hashes << line;
    }
    std::string path = testsourcedir() + "/tests/audio/golden/ZZKXS.hashes";
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        std::ofstream(path) << hashes.str();
    } else {
        std::ifstream in(path);
        std::stringstream want;
        want << in.rdbuf();
        EXPECT_EQ(hashes.str(), want.str()) << "decoded frames differ from " << path;
    }
    // Three frames through the display's conversion, at their own size.
    for (int32_t f : {0, 30, 59}) {
        current(320, 240, 16);
        std::vector<uint32_t> units;
        const MadPicture &p = frames[size_t(f)];
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t u = 0; u < 160; ++u)
                units.push_back(uint32_t(p.cr[size_t(y / 2) * 160 + u]) | uint32_t(p.cb[size_t(y / 2) * 160 + u]) << 8 |
                                uint32_t(p.y[size_t(y) * 320 + 2 * u + 1]) << 16 | uint32_t(p.y[size_t(y) * 320 + 2 * u]) << 24);
        EXPECT_EQ(YUV_BlitFrame(0, 0, units.data(), 320, 240, 0), 0);
        EXPECT_TRUE(matchesgolden("movie-logo-" + std::to_string(f)));
        clearcurrentwindow();
    }
}

}  // namespace
