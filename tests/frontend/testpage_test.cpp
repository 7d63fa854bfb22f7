// The test page (every element type, in the front end's style and with the
// default install's art) against its golden image, drawn on the 2D path into
// a memory window and on the 3D-device path through the software
// rasteriser; after a few changes only their boxes are redrawn, and the
// picture equals a full redraw.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/elemdirty.h"
#include "frontend/pagefixture.h"
#include "frontend/pageview.h"
#include "grodx/driver_support.h"
#include "support/golden.h"
#include "support/testpaths.h"
#include "win/display.h"

namespace {

FeArchive holdbytes(const ToolBytes &bytes) {
    void *block = reservememadr("test zcommon", int32_t(bytes.size()), 0);
    memcpy(block, bytes.data(), bytes.size());
    return {block, uint32_t(bytes.size())};
}

// The page opened over the default art, with what a screen would fill in:
// the grid's texts and colours, the rating bar's frame and the background's.
void openpage() {
    if (FeFiles.common.data)
        purgememadr(FeFiles.common.data);
    FeFiles.common = holdbytes(commonart());
    std::string text, error;
    ASSERT_TRUE(GEN_ExpandLayout(testsourcedir() + "/tests/frontend/pages/testpage.fel", text, error)) << error;
    char why[256] = {};
    ASSERT_TRUE(FE_OpenPageView(text.data(), uint32_t(text.size()), "testpage.fel", why, sizeof why)) << why;
    FE_SetFrameElem(FE_FindByName(FePage.root, "BACKGROUND"), 7);
    FE_SetFrameElem(FE_FindByName(FePage.root, "RATING"), 6);
    FeElement *g = FE_FindByName(FePage.root, "STATS");
    ASSERT_NE(g, nullptr);
    g->area.grid.celltextcolour = style().colour("TEXT");
    g->area.grid.headertextcolour = style().colour("WHITE");
    g->area.grid.shadowcolour = style().colour("SHADOW");
    FE_GridResetElem(g);
    const char *cells[6][4] = {{"Player", "AVG", "HR", "RBI"},     {"T. Albright", ".312", "24", "88"},
                               {"K. Marsh", ".298", "31", "102"},   {"D. Okafor", ".287", "12", "64"},
                               {"L. Brennan", ".276", "18", "71"}, {"S. Ivers", ".254", "9", "40"}};
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 4; ++c)
            FE_GridSetCellTextElem(g, r, c, cells[r][c]);
    for (int32_t c = 1; c < 4; ++c)
        FE_GridSetColumnAlignElem(g, c, 2);
    FE_GridSetColumnTextColoursElem(g, 2, style().colour("LABEL"), style().colour("SHADOW"));   // the sort column
    FE_GridSetRowTextColoursElem(g, 2, style().colour("CHOSEN"), style().colour("SHADOW"));     // the chosen row
    FE_GridFitColumnsElem(g);
    FE_GridLayoutColumns(g);
}

// A few changes a screen makes in one frame.
void changepage() {
    FeElement *root = FePage.root;
    FE_CopyTextElem(FE_FindByName(root, "TITLE"), "Changed Title");
    FE_SetFrameElem(FE_FindByName(root, "RATING"), 2);
    FE_HideElem(FE_FindByName(root, "PLAYN"));
    FE_ShowElem(FE_FindByName(root, "PLAYH"));
    FE_HideElem(FE_FindByName(root, "THUMB"));
    FE_BuildDrawList(root);   // as the page update does before it draws
}

struct TestPage2D : FrontPage {};

}  // namespace

TEST_F(TestPage2D, MatchesItsGoldenAndRedrawsOnlyWhatChanged) {
    openpage();
    FE_DrawPageView();
    EXPECT_TRUE(matchesgolden("testpage", "tests/frontend/golden"));

    // The zone list starts empty after the page's first two full redraws.
    zoneinit(FE_DrawAll, FE_PAGEZONES);
    ZoneManager.counts[0] = 0;
    ZoneManager.clearsdue = 0;
    changepage();
    FE_FlushDirty();
    // Each changed element's box once: the two hidden ones at once, the
    // title, the rating bar and the shown look at the flush.
    ASSERT_EQ(zonecount(0), 5);
    for (int32_t i = 0; i < zonecount(0); ++i) {
        const ZoneRect &z = zonelist(0)[i];
        EXPECT_LE(z.maxx - z.minx, 602) << i;   // no zone is the whole page
    }
    for (int32_t i = 0; i < zonecount(0); ++i) {
        const ZoneRect &z = zonelist(0)[i];
        setclip(z.minx, z.miny, z.maxx + 1, z.maxy + 1);
        FE_DrawAll();
    }
    resetclip();
    ToolImage zoned = windowimage();
    FE_DrawPageView();
    ToolImage full = windowimage();
    size_t differ = 0;
    for (size_t i = 0; i < full.argb.size(); ++i)
        differ += zoned.argb[i] != full.argb[i];
    EXPECT_EQ(differ, 0u);
    EXPECT_TRUE(matchesgolden("testpage-changed", "tests/frontend/golden"));
    FE_ClosePageView();
}

namespace {

// The 3D-device path: the page drawn into the work window, zones copied to
// the driver's page and flipped.
struct TestPage3D : ::testing::Test {
    Window *work = nullptr;
    void SetUp() override {
        startrasteriser("softtri");
        ASSERT_EQ(initgraphics(640, 480, 16), 1);
        FeArchiveHook = nullptr;
        FE_ClearPageState();
        cleartextstate();
        SceneDevice = {};
        SceneDevice.kind = SCENE_SOFTWARE;
        work = createwindow(640, 480, 16, 0);
        FeDisplay.work = work;
        setcurrentwindow(work);
        fillclip(0);
    }
    void TearDown() override {
        FE_ClosePageView();
        FE_FreeCommonArchives();
        zonefree();
        clearcurrentwindow();
        removewindow(work);
        FeDisplay = {};
        SceneDevice = {};
        endtextdraw();
        cleartextstate();
        stoprasteriser();
    }
    void shown() {
        clearcurrentwindow();
        ASSERT_EQ(setcurrentwindow(&DisplayWindowRecord), 1);
    }
};

}  // namespace

TEST_F(TestPage3D, MatchesTheSameGoldenAndCopiesOnlyWhatChanged) {
    openpage();
    FE_BuildDrawList(FePage.root);
    for (int32_t i = 0; i < FePage.drawcount; ++i)
        FePage.drawlist[i]->flags &= ~FEF_CHANGED;
    FE_ZoneInit(FE_DrawAll, FE_PAGEZONES);
    // Two full redraws, then both pages hold the picture.
    for (int32_t frame = 0; frame < 3; ++frame)
        FE_Present();
    shown();
    EXPECT_TRUE(matchesgolden("testpage", "tests/frontend/golden"));
    setcurrentwindow(work);
    changepage();
    FE_FlushDirty();
    EXPECT_EQ(zonecount(0), 5);
    for (int32_t frame = 0; frame < 3; ++frame)
        FE_Present();
    shown();
    EXPECT_TRUE(matchesgolden("testpage-changed", "tests/frontend/golden"));
}
