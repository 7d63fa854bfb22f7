// Golden images: a test draws into a memory window and compares it with a
// small PNG kept in the repo, so a regression shows as a picture. With
// VELMORA_UPDATE_GOLDEN set the reference is written instead; a mismatch
// leaves the picture drawn in the build folder beside the reference's name,
// and beside it name-diff.png, the pixels that differ marked.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/testpaths.h"
#include "datatool.h"
#include "win/pixels.h"
#include "win/window.h"

// The current window as ARGB, read back through the window's own format.
inline ToolImage windowimage() {
    const Window &w = CurrentWindow;
    ToolImage image{w.width, w.height, {}};
    image.argb.resize(size_t(w.width) * w.height);
    for (int32_t y = 0; y < w.height; ++y)
        for (int32_t x = 0; x < w.width; ++x) {
            const uint8_t *p = windowpixel(w, x, y);
            uint32_t v;
            switch (w.bpp) {
            case 4: v = (x & 1) ? *p >> 4 : *p & 15; break;
            case 8: v = *p; break;
            case 15:
            case 16: v = uint32_t(p[0]) | uint32_t(p[1]) << 8; break;
            case 24: v = 0xFF000000u | p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; break;
            default: v = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; break;
            }
            uint32_t c = getargb(v);
            // A 15-bit pixel without its opaque bit still shows its colour,
            // at half alpha.
            if (w.bpp == 15 && v && !(v & 0x8000))
                c |= 0x80000000u;
            // Fully transparent pixels keep no colour in a PNG.
            image.argb[size_t(y) * w.width + x] = (c >> 24) ? c : 0;
        }
    return image;
}

// Where two pictures of one size differ: opaque magenta on the pixels that
// differ, the expected picture faded to a quarter elsewhere.
inline ToolImage goldendiff(const ToolImage &drawn, const ToolImage &golden) {
    ToolImage diff{drawn.width, drawn.height, std::vector<uint32_t>(drawn.argb.size())};
    for (size_t i = 0; i < drawn.argb.size(); ++i) {
        uint32_t g = golden.argb[i];
        diff.argb[i] = drawn.argb[i] != g ? 0xFFFF00FFu : 0xFF000000u | ((g >> 2) & 0x3F3F3F);
    }
    return diff;
}

// References live in folder (from the source root); the library's in tests/win/golden.
inline ::testing::AssertionResult matchesgolden(const std::string &name,
                                                const std::string &folder = "tests/win/golden") {
    std::string path = testsourcedir() + "/" + folder + "/" + name + ".png";
    ToolImage drawn = windowimage();
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!TOOL_WritePng(path, drawn))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    ToolImage golden;
    std::string error;
    if (!TOOL_ReadPng(path, &golden, error))
        return ::testing::AssertionFailure() << error << " (VELMORA_UPDATE_GOLDEN=1 writes it)";
    if (golden.width != drawn.width || golden.height != drawn.height)
        return ::testing::AssertionFailure() << name << ": " << drawn.width << "x" << drawn.height << " drawn, "
                                             << golden.width << "x" << golden.height << " expected";
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < drawn.argb.size(); ++i)
        if (drawn.argb[i] != golden.argb[i] && !differ++)
            first = i;
    if (!differ)
        return ::testing::AssertionSuccess();
    std::string actual = testbuilddir() + "/golden-actual/" + name + ".png";
    std::filesystem::create_directories(std::filesystem::path(actual).parent_path());
    TOOL_WritePng(actual, drawn);
    TOOL_WritePng(testbuilddir() + "/golden-actual/" + name + "-diff.png", goldendiff(drawn, golden));
    char at[96];
    snprintf(at, sizeof at, "first at (%d, %d): %08x drawn, %08x expected", int(first % drawn.width),
             int(first / drawn.width), drawn.argb[first], golden.argb[first]);
    return ::testing::AssertionFailure() << name << ": " << differ << " pixels differ, " << at << "; drawn picture in "
                                         << actual << ", the difference in " << name << "-diff.png beside it";
}
