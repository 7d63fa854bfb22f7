// The data tool's movie encoder against the game's decoder: the file it
// writes decodes, frame by frame, to exactly the pictures it measured, its
// quality holds its bounds, and a coarser quantiser costs quality.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cmn/bytes.h"
#include "madwriter.h"
#include "mix/mad.h"

namespace {

TEST(MadEncoder, DecodesToWhatItMeasuredAndHoldsItsQuality) {
    MadEncodeOptions o;
    o.dropevery = 4;
    MadEncoder e;
    ToolBytes file = MAD_FixtureMovie(64, 48, 40, o, nullptr, &e);
    std::vector<MadPicture> decoded = MAD_DecodeMovie(file, 64, 48);
    ASSERT_EQ(decoded.size(), 40u);
    int32_t kinds[3] = {};
    for (size_t at = 0; at + 8 <= file.size(); at += get_le32(&file[at + 4])) {
        uint32_t tag = get_le32(&file[at]);
        kinds[tag == MAD_KEY ? 0 : tag == MAD_REF ? 1 : 2]++;
    }
    EXPECT_EQ(kinds[0], 2);    // frames 0 and 30
    EXPECT_EQ(kinds[2], 10);   // every fourth
    for (int32_t f = 0; f < 40; ++f) {
        MadPicture src = MAD_PictureFromImage(MAD_FixtureFrame(64, 48, f));
        EXPECT_DOUBLE_EQ(MAD_Psnr(decoded[size_t(f)].y, src.y), e.quality[size_t(f)].psnry) << f;
        EXPECT_GE(e.quality[size_t(f)].psnry, 34.0) << f;
        EXPECT_GE(e.quality[size_t(f)].psnrc, 32.0) << f;
    }
}

TEST(MadEncoder, CoarserQuantisersLoseQualityAndBytes) {
    double last = 1e9;
    size_t lastsize = SIZE_MAX;
    for (int32_t q : {2, 4, 8}) {
        MadEncodeOptions o;
        o.quantiser = q;
        o.bound = 1e9;   // no copy is refused: the intra blocks decide
        o.keyevery = 1;
        MadEncoder e;
        ToolBytes file = MAD_FixtureMovie(64, 48, 8, o, nullptr, &e);
        double mean = 0;
        for (const MadFrameQuality &f : e.quality) mean += f.psnry / double(e.quality.size());
        EXPECT_LT(mean, last) << q;
        EXPECT_LT(file.size(), lastsize) << q;
        last = mean;
        lastsize = file.size();
    }
}

TEST(MadEncoder, GreysStayGreyAndColoursKeepTheirSide) {
    struct Case {
        uint32_t argb;
        int32_t y, cb, cr;   // expected stored values, within one
    } cases[] = {{0xFF000000, 0, 64, 64}, {0xFFFFFFFF, 127, 64, 64}, {0xFF808080, 64, 64, 64},
                 {0xFFFF0000, 38, 43, 127}, {0xFF0000FF, 14, 127, 54}};
    for (const Case &c : cases) {
        ToolImage im{16, 16, std::vector<uint32_t>(256, c.argb)};
        MadPicture p = MAD_PictureFromImage(im);
        EXPECT_NEAR(p.y[0], c.y, 1) << std::hex << c.argb;
        EXPECT_NEAR(p.cb[0], c.cb, 1) << std::hex << c.argb;
        EXPECT_NEAR(p.cr[0], c.cr, 1) << std::hex << c.argb;
    }
}

}  // namespace
