// A front-end page in a test: memory, a 640 x 480 x 16 memory window made
// current, a small common archive built by the data tool's writers, and a
// layout parsed, its images and fonts resolved and its draw list built.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "datatool.h"
#include "font/font.h"
#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/grid.h"
#include "frontend/images.h"
#include "frontend/layout/fel.h"
#include "frontend/layouttext.h"
#include "frontend/zones.h"
#include "scene/scene.h"
#include "support/testpaths.h"
#include "win/pixels.h"
#include "win/window.h"

// A solid image of one colour.
inline ToolImage solidimage(int32_t w, int32_t h, uint32_t argb) {
    return ToolImage{w, h, std::vector<uint32_t>(size_t(w) * h, argb)};
}

inline ToolBytes shapeof(const ToolImage &image, uint32_t type) {
    std::string error;
    ToolBytes s = TOOL_ImageToShape(image, type, error);
    EXPECT_FALSE(s.empty()) << error;
    return s;
}

// The fixture archive's files: "parts.fsh" (a 20 x 10 red "red ", a 10 x 6
// half-transparent green "ball"), "frames.fsh" (three frames 8 x 8 of blue
// levels) and "mono.ffn" (the built-in 8-pixel font).
inline std::vector<ToolEntry> fixturefiles() {
    ToolBytes parts = TOOL_ShapeFile({{"red ", shapeof(solidimage(20, 10, 0xFFFF0000), SHAPE_16)},
                                      {"ball", shapeof(solidimage(10, 6, 0x8000FF00), SHAPE_32)}});
    ToolBytes frames = TOOL_ShapeFile({{"f000", shapeof(solidimage(8, 8, 0xFF000040), SHAPE_16)},
                                       {"f001", shapeof(solidimage(8, 8, 0xFF000080), SHAPE_16)},
                                       {"f002", shapeof(solidimage(8, 8, 0xFF0000C0), SHAPE_16)}});
    ToolBytes mono(builtinfont8(), builtinfont8() + builtinfont8size());
    return {{"parts.fsh", parts}, {"frames.fsh", frames}, {"mono.ffn", mono}};
}

// An archive copied into a memory block, as the loader would hold it.
inline FeArchive heldarchive(const std::vector<ToolEntry> &entries) {
    ToolBytes bytes = TOOL_WriteAlignedArchive(entries, 2, 4);
    void *block = reservememadr("test archive", int32_t(bytes.size()), 0);
    memcpy(block, bytes.data(), bytes.size());
    return {block, uint32_t(bytes.size())};
}

// The style source the layouts and the art share, read once.
inline const FrontStyle &style() {
    static FrontStyle s;
    static bool read = false;
    if (!read) {
        std::string error;
        read = GEN_ReadFrontStyle(testsourcedir() + "/tools/layouts/style.inc", s, error);
        EXPECT_TRUE(read) << error;
    }
    return s;
}

// The default install's "zcommon.big", made once for the whole run.
inline const ToolBytes &commonart() {
    static ToolBytes archive;
    if (archive.empty()) {
        std::string error;
        EXPECT_TRUE(GEN_CommonArchive(style(), archive, error)) << error;
    }
    return archive;
}

struct FrontPage : ::testing::Test {
    FeElement *root = nullptr;
    Window *window = nullptr;
    void SetUp() override {
        if (memisinitialised())
            deinitmem();
        initdefaultmem();
        initrow();
        cleartextstate();
        FE_GridInstall();
        FeArchiveHook = nullptr;   // the stand-in's pictures are not part of these pages
        FE_ClearPageState();
        FeInGame = 0;
        SceneDevice = {};
        window = createwindow(640, 480, 16, 0);
        ASSERT_NE(window, nullptr);
        setcurrentwindow(window);
        fillclip(0);
        setfont(builtinfont8());
        textcolour(argbtopixel(0xFFFFFFFF), 0);
        FeFiles.common = heldarchive(fixturefiles());
    }
    // Parses, resolves images and fonts and builds the draw list, as the
    // page start does.
    void load(const std::string &text, const char *name = "test.fel") {
        std::string bytes = crlf(text);
        char why[256] = {};
        ASSERT_TRUE(FEL_Parse(bytes.data(), uint32_t(bytes.size()), name, &root, why, sizeof why)) << why;
        FeFiles.imagecount = FeFiles.fontcount = 0;
        FE_LoadImages(root);
        FE_LoadFonts(root);
        FE_BuildDrawList(root);
    }
    FeElement *named(const char *name) { return FE_FindByName(root, name); }
    uint16_t pixel(int32_t x, int32_t y) { return *reinterpret_cast<const uint16_t *>(windowpixel(*window, x, y)); }
    void TearDown() override {
        FE_FreeCommonArchives();
        FeNames = nullptr;
        FeHelp = {{-1, -1, -1}, nullptr};
        clearcurrentwindow();
        if (window)
            removewindow(window);
        zonefree();
        FeInGame = 0;
        SceneDevice = {};
        FeDisplay = {};
        endtextdraw();
        cleartextstate();
        freerow();
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
};
