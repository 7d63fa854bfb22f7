/*
 * Checks how a ballpark's texture list becomes textures, and how mip levels and windows over
 * images are made. The fixture builds one shape file in memory and sends lists through
 * STADIUM_LoadTextures; the tests then read the global StadiumTextures, the warning text and the
 * texels. Entries are kept or dropped by their flags, the time of day and the game type, while
 * decals are drawn into tiles already loaded and add no texture of their own. The remaining tests
 * call the mip and window functions directly on small shapes with known pixels.
 */
#include "scene/textures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "datatool.h"
#include "grodx/dyntexture.h"
#include "scene/stadiumpass.h"
#include "support/catcher.h"
#include "../grodx/driver_support.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

// A square 1-5-5-5 shape of one colour; centrex carries a decal's tile.
ToolBytes image(int32_t size, uint16_t colour, int16_t tile = 0, uint32_t position = 0) {
    ToolBytes pixels(size_t(size) * size * 2);
    for (size_t i = 0; i < pixels.size(); i += 2) {
        pixels[i] = uint8_t(colour);
        pixels[i + 1] = uint8_t(colour >> 8);
    }
    // The position packs x in the low 16 bits and y in the high ones, so 2 | 3 << 16 stands for
    // (2, 3).
    return TOOL_Shape(126, size, size, pixels, tile, 0, position);
}

// Builds a list as the loader reads it: a 16-bit count, then all the flags, then all the
// four-letter names, numbers low byte first. One entry makes 2 + 2 + 4 = 8 bytes. Names need at
// least four characters, since exactly four are copied.
ToolBytes list(const std::vector<std::pair<std::string, uint16_t>> &entries) {
    ToolBytes out;
    auto put16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    put16(uint32_t(entries.size()));
    for (auto &e : entries) put16(e.second);
    for (auto &e : entries) out.insert(out.end(), e.first.begin(), e.first.begin() + 4);
    return out;
}

// Holds the shape file as a member so that it outlives every load in a test.
struct ParkTextures : RecordingDriver {
    ToolBytes shapes;
    void SetUp() override {
        initdefaultmem();
        RecordingDriver::SetUp();
        initrow();
        ASSERT_EQ(DTEX_settextureramsize(1 << 22), 1);
        // The recording driver is told to take 1-5-5-5 as it is, so the
        // texels read back are the park's own.
        const_cast<uint32_t *>(GrodexDriverTable.about()->textureformats)[TEXTURE_ARGB_1555] = 1;
        // The list of formats to try ends with 0. With 1-5-5-5 as its only entry no other format
        // can be picked, and texels can be compared with the source colours.
        static const int32_t as1555[] = {TEXTURE_ARGB_1555, 0};
        DTEX_setformatlist(TEXTURE_ARGB_1555, as1555);
        shapes = TOOL_ShapeFile({
            {"TIL0", image(32, 0x8000)},
            {"TIL1", image(32, 0x8000)},
            {"abc0", image(16, 0x801F)},
            {"abc1", image(16, 0x83E0)},
            {"ston", image(16, 0xFC00)},
            {"glow", image(16, 0xFFFF)},
            {"none", image(16, 0x8001)},
            {"pdec", image(4, 0xFFFF, 1, 2 | 3 << 16)},    // onto tile 1 at (2, 3)
            {"ndec", image(4, 0x801F, 0, 5 | 6 << 16)},    // onto tile 0 at (5, 6)
            {"bdec", image(4, 0x801F, 7)},                 // names a tile that is not there
        });
        ASSERT_EQ(checkshapefile(shapes.data(), uint32_t(shapes.size())), 1);
    }
    void TearDown() override {
        // The entries point at textures that DTEX_freeall releases, so they are cleared first; the
        // driver and memory go last.
        StadiumTextures.clear();
        DTEX_freeall();
        freerow();
        RecordingDriver::TearDown();
        deinitmem();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto &t : StadiumTextures) out.push_back(t.texture ? std::string(t.texture->name, strnlen(t.texture->name, 8)) : "-");
        return out;
    }
    // Returns the loader's result: the number of textures made, or -1 for a list it refuses.
    int32_t load(const ToolBytes &l, int32_t timeofday, int32_t gametype, int32_t kind = 5) {
        return STADIUM_LoadTextures(l.data(), uint32_t(l.size()), shapes.data(),
                                    TextureConditions{kind, timeofday, gametype, "pk07"});
    }
    // Only the texel pointer is asked for; the other results are passed as null. Rows are taken as
    // exactly width pixels of two bytes, low byte first.
    uint16_t texel(int32_t texture, int32_t x, int32_t y) {
        uint8_t *texels = nullptr;
        DTEX_getinfo(StadiumTextures[size_t(texture)].texture, nullptr, nullptr, &texels, nullptr, nullptr, nullptr);
        const int32_t w = StadiumTextures[size_t(texture)].width;
        return uint16_t(texels[(y * w + x) * 2] | texels[(y * w + x) * 2 + 1] << 8);
    }
};

TEST_F(ParkTextures, ListRulesByTimeOfDayAndGameType) {
    // "abc0" and "abc1" carry the same flags, and the time of day picks one of them: "abc1" at 3,
    // "abc0" at 1. "none" is loaded in none of the cases.
    const ToolBytes l = list({{"TIL0", 0}, {"TIL1", 0}, {"abc0", 4 | 8}, {"abc1", 4 | 8}, {"ston", 4}, {"glow", 2},
                              {"none", 32}, {"pdec", 16}, {"ndec", 8}});
    struct Case {
        int32_t timeofday, gametype;
        std::vector<std::string> textures;
        bool playoffdecal, nightdecal;
    } cases[] = {
        {1, 0, {"TIL0", "TIL1", "abc0", "ston", "glow"}, false, false},
        {3, 0, {"TIL0", "TIL1", "abc1", "ston", "glow"}, false, true},
        {1, 2, {"TIL0", "TIL1", "abc0", "ston", "glow"}, true, false},
    };
    for (const Case &c : cases) {
        // Nine entries give five textures: one of the abc pair and "none" drop out, and the two
        // decals don't count even when they are drawn.
        ASSERT_EQ(load(l, c.timeofday, c.gametype), 5);
        EXPECT_EQ(names(), c.textures) << c.timeofday << " " << c.gametype;
        EXPECT_EQ(StadiumTextures[4].flags & STADIUMTEX_SEETHROUGH, STADIUMTEX_SEETHROUGH);
        // The decals land on known texels: "pdec" at (2, 3) of tile 1 for game type 2, "ndec" at
        // (5, 6) of tile 0 at time 3. Comparing with the flag also proves that they stay away
        // otherwise.
        EXPECT_EQ(texel(1, 2, 3) == 0xFFFF, c.playoffdecal);
        EXPECT_EQ(texel(0, 5, 6) == 0x801F, c.nightdecal);
        EXPECT_EQ(texel(0, 0, 0), 0x8000);   // the tile keeps its own pixels elsewhere
        EXPECT_EQ(texel(2, 0, 0), c.timeofday == 3 ? 0x83E0 : 0x801F);
        EXPECT_EQ(TEX_Warning[0], 0);
        DTEX_freeall();
    }
}

// Bad entries are skipped one by one, while a bad count or a list cut short refuses the whole load
// with -1.
TEST_F(ParkTextures, UntrustedListsAndShapes) {
    // A missing shape is reported with the park and loading goes on.
    EXPECT_EQ(load(list({{"TIL0", 0}, {"gone", 4}, {"ston", 4}}), 1, 0), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"TIL0", "ston"}));
    EXPECT_EQ(TEX_Missing, 1);
    EXPECT_NE(std::string(TEX_Warning).find("pk07"), std::string::npos);
    EXPECT_NE(std::string(TEX_Warning).find("gone"), std::string::npos);
    DTEX_freeall();

    // Tiles out of order and decals naming a tile not loaded make nothing.
    EXPECT_EQ(load(list({{"TIL1", 0}, {"bdec", 8}, {"ston", 4}}), 3, 0), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"ston"}));
    DTEX_freeall();

    // The count must lie in 0..101 and the entries fit the list.
    ToolBytes big = list({{"ston", 4}});
    // Only the low byte is changed, which makes the count 102, one above the limit.
    big[0] = 102;
    EXPECT_EQ(load(big, 1, 0), -1);
    ToolBytes negative = list({{"ston", 4}});
    // Both bytes 0xFF make the count -1 as a signed 16-bit number.
    negative[0] = 0xFF, negative[1] = 0xFF;
    EXPECT_EQ(load(negative, 1, 0), -1);
    ToolBytes shortlist = list({{"ston", 4}, {"glow", 2}});
    // Two entries need 2 + 2 * 6 = 14 bytes; at 13 the last name is one letter short.
    shortlist.resize(shortlist.size() - 1);
    EXPECT_EQ(load(shortlist, 1, 0), -1);
    // The refused loads must also have dropped the "ston" left from the load before them. An empty
    // list, by contrast, is valid and gives 0.
    EXPECT_TRUE(StadiumTextures.empty());
    EXPECT_EQ(load(list({}), 1, 0), 0);
}

TEST_F(ParkTextures, MipLevels) {
    struct Case {
        int32_t kind, levels;
    } cases[] = {{0, 0}, {1, 5}, {2, 0}, {3, 5}, {4, 0}, {5, 3}};
    for (const Case &c : cases) EXPECT_EQ(TEX_MipLevels(c.kind), c.levels) << c.kind;
    // The textures are made with the device's levels.
    ASSERT_EQ(load(list({{"ston", 4}}), 1, 0, 1), 1);
    // The level count is looked up through the texture's type, so this shows that kind 1 reached
    // the texture's creation.
    EXPECT_EQ(DynTextureTypes[StadiumTextures[0].texture->type].mips, 5);
}

// The filter is not the same along a row, so the two sizes are chosen to show both of its forms
// with values worked out by hand.
TEST_F(ParkTextures, BoxFilteredLevels) {
    // 4 x 2, one level: both pixels come from the left column of their blocks.
    const uint16_t px[8] = {0x8000 | 2, 30, 4, 8,  //
                            6, 31, 10, 12};
    ToolBytes pixels(16);
    std::memcpy(pixels.data(), px, 16);
    ToolBytes s = TOOL_Shape(126, 4, 2, pixels);
    Window *w = TEX_MipCopy(reinterpret_cast<const ShapeHeader *>(s.data()), 1);
    ASSERT_NE(w, nullptr);
    // The copy lives in a memory block of its own, leaving the source shape untouched, and is
    // given back with TEX_FreeMipCopy.
    EXPECT_STREQ(memblockname(w->shape), "TMPMIP");
    TEX_BuildMips(w, 1);
    // Level 1 follows the full image directly: past the 16-byte header and the 4 * 2 = 8 pixels.
    const uint16_t *level1 = reinterpret_cast<const uint16_t *>(w->shape + 16) + 8;
    EXPECT_EQ(level1[0], 0x8000 | 4);   // (2 + 6) >> 1, alpha from the top-left
    EXPECT_EQ(level1[1], 7);            // (4 + 10) >> 1
    TEX_FreeMipCopy(w);

    // 8 x 2: the first two of the row average the whole 2 x 2 block, per channel.
    uint16_t wide[16];
    // Blue alternates 1 and 3 along the row, green is 4 in the upper row and 8 in the lower, and
    // red is 31 throughout. Four reds add up to 124, so a sum not kept apart by channel would
    // spill over.
    for (int i = 0; i < 16; i++) wide[i] = uint16_t((i & 1 ? 3 : 1) | (i < 8 ? 4 : 8) << 5 | 31 << 10);
    ToolBytes wp(32);
    std::memcpy(wp.data(), wide, 32);
    ToolBytes ws = TOOL_Shape(126, 8, 2, wp);
    w = TEX_MipCopy(reinterpret_cast<const ShapeHeader *>(ws.data()), 1);
    TEX_BuildMips(w, 1);
    const uint16_t *l1 = reinterpret_cast<const uint16_t *>(w->shape + 16) + 16;
    EXPECT_EQ(l1[0], uint16_t(2 | 6 << 5 | 31 << 10));   // (1 + 3 + 1 + 3) >> 2, (4 + 4 + 8 + 8) >> 2
    EXPECT_EQ(l1[3], uint16_t(1 | 6 << 5 | 31 << 10));   // left column: (1 + 1) >> 1
    TEX_FreeMipCopy(w);

    // No levels: nothing is written behind the image.
    w = TEX_MipCopy(reinterpret_cast<const ShapeHeader *>(s.data()), 0);
    TEX_BuildMips(w, 0);
    TEX_FreeMipCopy(w);
}

// Windows can be laid over a bare shape or over a texture's image, and the two are released in
// different ways.
TEST_F(ParkTextures, WindowsOverShapesAndTextures) {
    struct Case {
        uint16_t width, height;
        bool made;
    } cases[] = {{16, 8, true}, {4096, 1, true}, {16385, 1, false}, {1, 8193, false}, {0, 0, true}};
    for (const Case &c : cases) {
        // A header without pixels is enough, because the window is only made and never drawn into.
        ShapeHeader h{};
        h.type = 120;
        h.width = c.width;
        h.height = c.height;
        Window *w = TEX_WindowOnShape(&h);
        EXPECT_EQ(w != nullptr, c.made) << c.width << "x" << c.height;
        if (w) {
            EXPECT_EQ(w->bpp, 16);
            // The window's memory block is named after its size and depth, such as "16x8x16".
            EXPECT_STREQ(memblockname(w), (std::to_string(c.width) + "x" + std::to_string(c.height) + "x16").c_str());
            removewindow(w);
        }
    }
    // A window over a texture's image draws into it; releasing marks it for upload.
    DynTexture *t = DTEX_create(16, 16, TEXTURE_ARGB_1555, 0, "head");
    ASSERT_NE(t, nullptr);
    Window *w = TEX_WindowOnTexture(t);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(setcurrentwindow(w), 1);
    fillclip(0x1234);
    // Set by hand, so that the 0 found after the release can only come from the release itself.
    t->clean = 1;
    TEX_ReleaseTextureWindow(w, t);
    EXPECT_EQ(t->clean, 0);
    uint8_t *texels = nullptr;
    DTEX_getinfo(t, nullptr, nullptr, &texels, nullptr, nullptr, nullptr);
    // The fill colour read back from the texture shows that the window drew into the image itself
    // and not into a copy.
    EXPECT_EQ(texels[0] | texels[1] << 8, 0x1234);
}

}  // namespace
