// Page images and fonts: file lines resolved into the page tables, element
// numbers rewritten to table indices, the look-up order over the archives
// and the placeholder, and the archives' load and free.
#include <gtest/gtest.h>

#include <cstring>

#include "cmn/random.h"
#include "frontend/pagefixture.h"
#include "shell/paths.h"
#include "support/tempfolder.h"
#include "win/shape.h"

namespace {

struct PageImages : FrontPage {};

int32_t Draws = 0;
uint32_t countingsource() {
    ++Draws;
    return 7;
}

}  // namespace

// Two lines of one file share an entry, and the second line's images are
// rewritten to it; shapes come by name for images and by frame for animated
// images; a missing shape or file leaves no shape; an empty line is skipped
// and its images keep their number. One random draw per image load.
TEST_F(PageImages, LinesResolveIntoTheTable) {
    Draws = 0;
    RandomSource = countingsource;
    load("SC root,1,0,0,640,480\n"
         " LS parts\n"
         " LS frames\n"
         " LS parts\n"
         " LS nowhere\n"
         " LS\n"
         " SH first,1,0,0,20,10,0,red ,0,0,0,256\n"
         " SH again,1,0,0,20,10,2,ball,1,0,0,256\n"
         " SL anim,1,0,0,8,8,1,3,0,0,0,256\n"
         " SH noshape,1,0,0,8,8,0,none,0,0,0,256\n"
         " SH lost,1,0,0,8,8,3,red ,0,0,0,256\n"
         " SH empty,1,0,0,8,8,4,red ,0,0,0,256\n"
         "END\n");
    RandomSource = nullptr;
    EXPECT_EQ(Draws, 1);
    ASSERT_EQ(FeFiles.imagecount, 3);   // parts, frames, nowhere
    EXPECT_EQ(strncmp(FeFiles.images[0].name, "parts", 16), 0);
    EXPECT_EQ(strncmp(FeFiles.images[2].name, "nowhere", 16), 0);
    EXPECT_EQ(FeFiles.images[2].file, nullptr);

    struct Case {
        const char *name;
        int32_t image;       // after the rewrite, marks cleared
        bool shape;
        int32_t width;
    } cases[] = {
        {"first", 0, true, 20}, {"again", 0, true, 10}, {"anim", 1, true, 8},
        {"noshape", 0, false, 0}, {"lost", 2, false, 0}, {"empty", 4, false, 0},
    };
    for (const Case &c : cases) {
        FeElement *e = named(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->image, c.image) << c.name;
        EXPECT_EQ(e->shape != nullptr, c.shape) << c.name;
        if (e->shape) {
            EXPECT_EQ(static_cast<const ShapeHeader *>(e->shape)->width, c.width) << c.name;
        }
    }
    EXPECT_STREQ(named("again")->area.image.file, "parts");
    // The animated image's frame is its value: frame 2 is the third shape.
    FeElement *anim = named("anim");
    FE_SetFrameElem(anim, 2);
    EXPECT_EQ(anim->shape, locateshapenum(FeFiles.images[1].file, 2));
    FE_SetFrameElem(anim, 3);
    EXPECT_EQ(anim->shape, nullptr);
}

// Overlays number their lines from 0: image 0 inside an overlay is the
// overlay's first line, whether the overlay hangs under the screen or beside
// it; the screen's own images are not touched by an overlay's lines.
TEST_F(PageImages, OverlaysNumberTheirOwnLines) {
    load("SC root,1,0,0,640,480\n"
         " LS parts\n"
         " SH screenimg,1,0,0,20,10,0,red ,0,0,0,256\n"
         " OV inner,1,0,0,100,100\n"
         "  LS frames\n"
         "  SL innerimg,1,0,0,8,8,0,3,0,0,0,256\n"
         "OV beside,1,0,0,100,100\n"
         " LS frames\n"
         " LS parts\n"
         " SH besideimg,1,0,0,10,6,1,ball,0,0,0,256\n"
         "END\n");
    EXPECT_EQ(FeFiles.imagecount, 2);
    EXPECT_EQ(named("screenimg")->image, 0);
    EXPECT_EQ(named("innerimg")->image, 1);
    EXPECT_EQ(named("besideimg")->image, 0);
    ASSERT_NE(named("besideimg")->shape, nullptr);
    EXPECT_EQ(static_cast<const ShapeHeader *>(named("besideimg")->shape)->width, 10);
}

// Font lines: a repeated file shares its entry and the texts and grids of
// the later line are rewritten; marks are cleared.
TEST_F(PageImages, FontLinesRewriteTextsAndGrids) {
    load("SC root,1,0,0,640,480\n"
         " LF mono.ffn\n"
         " LF missing.ffn\n"
         " LF mono.ffn\n"
         " TX a,1,0,0,50,10,0,0,2,Hello\n"
         " TX b,1,0,0,50,10,0,0,1,Hello\n"
         " DG g,1,0,0,100,40,2,1,0,0,0 0 0,1,2,2,10\n"
         "END\n");
    EXPECT_EQ(FeFiles.fontcount, 2);
    EXPECT_EQ(named("a")->font, 0);
    EXPECT_EQ(named("b")->font, 1);
    EXPECT_EQ(named("g")->area.grid.headerfont, 0);
    EXPECT_EQ(named("g")->area.grid.cellfont, 1);
    EXPECT_NE(FE_PageFont(0), nullptr);
    EXPECT_EQ(FE_PageFont(1), nullptr);
    EXPECT_EQ(FE_PageFont(2), nullptr);
    EXPECT_EQ(FE_PageFont(-1), nullptr);
}

// Look-up order: the common archive, then the page's, then the placeholder
// from the Art\Frontend folder (loaded once and cached); names longer than
// 15 characters and malformed entries find nothing.
TEST_F(PageImages, LookUpOrderAndPlaceholder) {
    TempFolder art{'F'};
    ToolBytes placeholder = TOOL_ShapeFile({{"ph  ", shapeof(solidimage(4, 4, 0xFF808080), SHAPE_16)}});
    art.write("placeholder.fsh", placeholder);
    std::strcpy(FrontendFolder, "F:");
    FeFiles.page = heldarchive({{"own.fsh", placeholder}, {"parts.fsh", placeholder},
                                {"broken.fsh", ToolBytes{1, 2, 3, 4, 5, 6, 7, 8}}});
    const void *common = FE_FindPageImage("parts", ".fsh");
    ASSERT_NE(common, nullptr);
    EXPECT_NE(findshape(common, "red "), nullptr);   // the common archive's wins
    const void *own = FE_FindPageImage("own", ".fsh");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(findshape(own, "ph  "), nullptr);
    EXPECT_EQ(FE_FindPageImage("broken", ".fsh"), nullptr);
    EXPECT_EQ(FE_FindPageImage("absent", ".fsh"), nullptr);
    EXPECT_EQ(FE_FindPageImage("abcdefghijkl", ".fsh"), nullptr);   // 16 characters
    const void *first = FE_FindPageImage("placeholder", ".fsh");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FE_FindPageImage("placeholder", ".fsh"), first);   // cached
    EXPECT_EQ(FE_LoadPlaceholder("other.fsh"), nullptr);
    FE_FreePlaceholder();
    EXPECT_EQ(FeFiles.placeholder, nullptr);
    purgememadr(FeFiles.page.data);
    FeFiles.page = {};
}

// The slot allocator reuses entries without a file and stops at 38.
TEST_F(PageImages, SlotsReuseEmptyEntriesAndStopAtTheLimit) {
    for (int32_t i = 0; i < FE_MAXIMAGES; ++i) {
        int32_t slot = FE_AllocImageSlot();
        ASSERT_EQ(slot, i);
        FeFiles.images[slot].file = this;
    }
    EXPECT_EQ(FE_AllocImageSlot(), -1);
    FeFiles.images[5].file = nullptr;
    EXPECT_EQ(FE_AllocImageSlot(), 5);
    EXPECT_EQ(FeFiles.imagecount, FE_MAXIMAGES);
}

// A page naming more files than the tables hold, or an image file whose
// name leaves no room for ".fsh", is refused with the layout named.
TEST_F(PageImages, PagesOverTheTablesAreRefused) {
    auto page = [](const char *keyword, int32_t files, const char *prefix) {
        std::string text = "SC root,1,0,0,640,480\n";
        for (int32_t i = 0; i < files; ++i)
            text += std::string(" ") + keyword + " " + prefix + std::to_string(i) + "\n";
        return crlf(text + "END\n");
    };
    struct Case {
        std::string text;
        const char *why;   // empty when accepted
    } cases[] = {
        {page("LS", 38, "img"), ""},
        {page("LS", 39, "img"), "layout \"big.fel\": more than 38 image files"},
        {page("LF", 16, "f"), ""},
        {page("LF", 17, "f"), "layout \"big.fel\": more than 16 font files"},
        {page("LS", 1, "elevenchar"), ""},
        {page("LS", 1, "twelvechars"), "layout \"big.fel\": image file \"twelvechars0\" is longer than 11 characters"},
    };
    for (const Case &c : cases) {
        FeElement *tree = nullptr;
        ASSERT_TRUE(FEL_Parse(c.text.data(), uint32_t(c.text.size()), "big.fel", &tree));
        char why[256] = {};
        EXPECT_EQ(FEL_CheckFiles(tree, "big.fel", why, sizeof why), c.why[0] ? 0 : 1) << c.text;
        EXPECT_STREQ(why, c.why);
        FEL_FreeTree();
    }
}

// The common archives come from the Data folder and the page state is
// cleared on both load and free.
TEST_F(PageImages, CommonArchivesLoadAndFreeClearThePage) {
    TempFolder data{'D'};
    data.write("zcommon.big", TOOL_WriteAlignedArchive(fixturefiles(), 2, 4));
    data.write("zlayout.big", TOOL_WriteArchive({{"x.qfe", ToolBytes{1}}}, 2));
    std::strcpy(DataFolder, "D:");
    load("SC root,1,0,0,640,480\n LS parts\n SH a,1,0,0,20,10,0,red ,0,0,0,256\nEND\n");
    purgememadr(FeFiles.common.data);
    FeFiles.common = {};
    FeFocus.focus = root;
    FE_LoadCommonArchives();
    EXPECT_EQ(FePage.root, nullptr);
    EXPECT_EQ(FePage.block, nullptr);
    EXPECT_EQ(FeFocus.focus, nullptr);
    EXPECT_EQ(FeFiles.imagecount, 0);
    ASSERT_NE(FeFiles.common.data, nullptr);
    ASSERT_NE(FeFiles.layouts.data, nullptr);
    EXPECT_NE(FE_FindPageImage("parts", ".fsh"), nullptr);
    FE_FreeCommonArchives();
    EXPECT_EQ(FeFiles.common.data, nullptr);
    EXPECT_EQ(FeFiles.layouts.data, nullptr);
    EXPECT_EQ(FE_FindPageImage("parts", ".fsh"), nullptr);
    EXPECT_EQ(validatememory(), 1);
}

// Lines in a child chain go on from the count their parent chain reached,
// and the parent's count does not advance through them: the line after the
// group is number 1 again.
TEST_F(PageImages, ChildChainsContinueTheirParentsNumbering) {
    load("SC root,1,0,0,640,480\n"
         " LS parts\n"
         " GR g,1,0,0,10,10\n"
         "  LS frames\n"
         "  SL inner,1,0,0,8,8,1,3,0,0,0,256\n"
         " LS nowhere\n"
         " SH after,1,0,0,8,8,1,red ,0,0,0,256\n"
         "END\n");
    EXPECT_EQ(named("inner")->image, 1);
    EXPECT_NE(named("inner")->shape, nullptr);
    EXPECT_EQ(FeFiles.imagecount, 3);
    EXPECT_EQ(named("after")->image, 2);   // "nowhere", moved to its own entry
    EXPECT_EQ(named("after")->shape, nullptr);
}

// The default install's shared art holds what the pages and screens count
// on: four looks for every button size, the slider parts, nine backgrounds,
// 33 team logos, 10 rating bars, at least 65 controller icons and the four
// page fonts, every entry sound where it lies.
TEST_F(PageImages, CommonArtHoldsWhatThePagesUse) {
    purgememadr(FeFiles.common.data);
    void *block = reservememadr("zcommon", int32_t(commonart().size()), 0);
    memcpy(block, commonart().data(), commonart().size());
    FeFiles.common = {block, uint32_t(commonart().size())};
    struct Case {
        const char *file;
        int32_t atleast;
        std::vector<const char *> names;
    } cases[] = {
        {"buttons", 12, {"SBN ", "SBP ", "SBH ", "SBD ", "MBN ", "MBD ", "LBN ", "LBH "}},
        {"sliders", 7, {"ARUP", "ARDN", "ARLF", "ARRT", "TRKH", "TRKV", "THMB"}},
        {"hilite", 2, {"HLSM", "HLLG"}},
        {"backgrnd", 9, {"0000", "0008"}},
        {"teamlogo", 33, {"0000", "0032"}},
        {"ratebar", 10, {"0009"}},
        {"controls", 65, {"0030", "0031", "0064"}},
    };
    for (const Case &c : cases) {
        const void *file = FE_FindPageImage(c.file, ".fsh");
        ASSERT_NE(file, nullptr) << c.file;
        EXPECT_GE(shapefilecount(file), c.atleast) << c.file;
        for (const char *name : c.names)
            EXPECT_NE(findshape(file, name), nullptr) << c.file << " " << name;
    }
    const ShapeHeader *bg = locateshapenum(FE_FindPageImage("backgrnd", ".fsh"), 0);
    EXPECT_EQ(bg->width, 640);
    EXPECT_EQ(bg->height, 480);
    // Frames 30 to 32 carry team 10's logo.
    const void *logos = FE_FindPageImage("teamlogo", ".fsh");
    const ShapeHeader *ten = locateshapenum(logos, 10), *thirty = locateshapenum(logos, 30);
    EXPECT_EQ(memcmp(ten + 1, thirty + 1, size_t(ten->width) * ten->height * 4), 0);
    for (const char *symbol : FrontFontSymbols) {
        std::string file = style().words(symbol)[0];
        const void *font = FE_FindPageImage(file.c_str(), "");
        ASSERT_NE(font, nullptr) << file;
        setfont(font);
        EXPECT_GT(FE_TextWidth("Velmora"), 30) << file;
    }
}
