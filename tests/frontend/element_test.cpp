#include <gtest/gtest.h>

#include <string>

#include "cmn/memory.h"
#include "frontend/elemdirty.h"
#include "frontend/layout/fel.h"
#include "frontend/layouttext.h"
#include "win/videowin.h"

namespace {

struct ElementTree : ::testing::Test {
    FeElement *root = nullptr;
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
    }
    void load(const std::string &text) {
        std::string bytes = crlf(text);
        char why[256] = {};
        ASSERT_TRUE(FEL_Parse(bytes.data(), uint32_t(bytes.size()), "tree.fel", &root, why, sizeof why)) << why;
    }
    FeElement *named(const char *name) { return FE_FindByName(root, name); }
    void TearDown() override {
        FEL_FreeTree();
        FeNames = nullptr;
        FeFocus = {};
    }
};

// A page of two overlays holding buttons of the same names, a hidden group
// with a shown, selectable child, and a file line.
const char *const Page = "SC root,1,0,0,640,480\n"
                         " OV popup1,1,100,100,200,100\n"
                         "  BU YESBUTT,1,110,150,40,20,1\n"
                         "  BU NOBUTT,1,160,150,40,20,1\n"
                         " OV popup2,1,300,300,200,100\n"
                         "  BU YESBUTT,1,310,350,40,20,1\n"
                         "  BU NOBUTT,1,360,350,40,20,1\n"
                         " GR hidden,0,0,0,10,10\n"
                         "  BU inside,1,1,1,5,5,1\n"
                         " TX title,1,20,20,100,10,0,0,0,Title\n"
                         " LS files.fsh\n"
                         "END\n";

}  // namespace

// Lookups walk depth first: the element, its children, then its siblings;
// the counted forms count down at each match.
TEST_F(ElementTree, LookupsWalkDepthFirst) {
    load(Page);
    FeElement *first = named("YESBUTT");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 110);
    int32_t n = 1;
    FeElement *second = FE_FindNthByName(root, "YESBUTT", &n);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 310);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(FE_FindNthByNamePtr(root, "YESBUTT", 2), nullptr);
    // An empty name counts every element: the fourth is popup1's NOBUTT.
    EXPECT_EQ(FE_FindNthByNamePtr(root, "", 3), named("NOBUTT"));
    EXPECT_EQ(FE_ElemAtOrdinalValue(root, 3), named("NOBUTT"));
    EXPECT_EQ(FE_ElemAtOrdinalValue(root, 10), named("")) << "the file line is the last";
    EXPECT_EQ(FE_ElemAtOrdinalValue(root, 11), nullptr);
    EXPECT_EQ(FE_FindNthOfTypeValue(root, FE_OVERLAY, 1), named("popup2"));
    EXPECT_EQ(FE_FindNthOfTypeValue(root, FE_BUTTON, 4), named("inside"));
    EXPECT_EQ(FE_FindNthOfTypeValue(root, FE_GRID, 0), nullptr);
    EXPECT_EQ(FE_FindNthOfTypeValue(root, -1, 0), root);
    // From an element: its subtree and then its next siblings.
    EXPECT_EQ(FE_FindByName(named("popup2"), "NOBUTT")->x, 360);
    EXPECT_EQ(FE_FindByName(named("popup2"), "popup1"), nullptr);
    EXPECT_EQ(FE_FindByName(nullptr, "root"), nullptr);
    // By a row of the current name table.
    FeNameEntry rows[] = {{"title", nullptr}, {"NOBUTT", nullptr}, {nullptr, nullptr}};
    FeNames = rows;
    EXPECT_EQ(FE_FindByIndex(root, 0), named("title"));
    EXPECT_EQ(FE_FindNthByIndex(root, 1, 1)->x, 360);
    EXPECT_EQ(FE_FindByIndex(root, 2), nullptr);
    EXPECT_EQ(FE_FindByIndex(root, -1), nullptr);
}

// Rows after an overlay or group row are looked for inside it first, so
// each overlay's buttons bind to its own; a missing name binds to null.
TEST_F(ElementTree, NameBindingSearchesTheLastOverlayFirst) {
    load(Page);
    FeNameEntry rows[] = {{"popup2", nullptr}, {"YESBUTT", nullptr}, {"NOBUTT", nullptr},
                          {"popup1", nullptr}, {"YESBUTT", nullptr}, {"NOBUTT", nullptr},
                          {"title", nullptr},  {"missing", nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(FEL_BindNames(root, rows), 7);
    EXPECT_EQ(FeNames, rows);
    EXPECT_EQ(rows[1].element->x, 310);
    EXPECT_EQ(rows[2].element->x, 360);
    EXPECT_EQ(rows[4].element->x, 110);
    EXPECT_EQ(rows[5].element->x, 160);
    EXPECT_EQ(rows[6].element, named("title"));
    EXPECT_EQ(rows[7].element, nullptr);
}

// The draw list and the first focus see only shown elements; a hidden
// group's shown children are left out with it.
TEST_F(ElementTree, HiddenSubtreesAreNotDrawnOrFocused) {
    load(Page);
    EXPECT_EQ(FE_BuildDrawList(root), 1);
    // File lines have no shown flag: they are never drawn.
    ASSERT_EQ(FePage.drawcount, 8);
    for (int32_t i = 0; i < FePage.drawcount; ++i) {
        EXPECT_NE(FePage.drawlist[i], named("hidden"));
        EXPECT_NE(FePage.drawlist[i], named("inside"));
    }
    EXPECT_EQ(FePage.drawlist[0], root);
    EXPECT_EQ(FePage.drawlist[7], named("title"));
    // Focus: the first shown, selectable one, never one inside the hidden group.
    FeFocus.focus = root;
    EXPECT_EQ(FE_FocusFirst(root), named("YESBUTT"));
    EXPECT_EQ(FeFocus.focus, named("YESBUTT"));
    EXPECT_EQ(FeFocus.subfocus, named("YESBUTT"));
    EXPECT_EQ(FeFocus.prevfocus, root);
    EXPECT_EQ(FE_FocusFirst(named("hidden")), nullptr);
    EXPECT_EQ(FE_FocusFirst(named("hidden")->child), named("inside")) << "shown itself, it can take the focus";
}

// A page with more shown elements than the draw list holds is refused at
// page start, and the list stays within its room.
TEST_F(ElementTree, DrawListRefusesAnOverfullPage) {
    std::string text = "SC root,1\n";
    for (int32_t i = 0; i < FE_MAXDRAW; ++i)
        text += " BU b,1\n";
    load(text + "END\n");
    EXPECT_EQ(FE_BuildDrawList(root), 0);
    EXPECT_EQ(FePage.drawcount, FE_MAXDRAW);
    FE_FindNthOfTypeValue(root, FE_BUTTON, 0)->flags &= ~FEF_SHOWN;
    EXPECT_EQ(FE_BuildDrawList(root), 1);
    EXPECT_EQ(FePage.drawcount, FE_MAXDRAW);
}

// The box grows to cover the chain and every descendant; file lines are
// left out, and moving an edge never gives up what the box covered.
TEST_F(ElementTree, BoundingBoxCoversTheChain) {
    load("SC root,1,100,100,50,50\n"
         " BU a,1,90,120,20,10\n"
         "  BU b,1,120,95,100,5\n"
         " LS far.fsh\n"
         "BU c,1,140,160,5,5\n"
         "END\n");
    FeElement *far = FE_FindNthOfTypeValue(root, FE_IMAGELINE, 0);
    far->x = -500, far->w = 2000;
    struct Case {
        FeElement *first;
        int32_t x, y, w, h;   // the box given
        int32_t ex, ey, ew, eh;
    } cases[] = {
        // a sticks out to the left of the box: its right edge stays at 110.
        {root->child, 100, 100, 10, 10, 90, 95, 130, 35},
        // The whole chain from the root: c lies below and inside.
        {root, 100, 100, 1, 1, 90, 95, 130, 70},
        // Only the file line: nothing grows.
        {far, 0, 0, 1, 1, 0, 0, 1, 1},
    };
    for (const Case &c : cases) {
        int32_t x = c.x, y = c.y, w = c.w, h = c.h;
        FE_BoundingBox(c.first, &x, &y, &w, &h);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
}

// Changed elements add their areas as zones, one pixel wider and higher
// and grown by their children, then FE_ZoneAdd's own pixel; images only
// with an image; every changed flag is cleared.
TEST_F(ElementTree, FlushDirtyAddsTheChangedAreas) {
    zoneinit(nullptr, 16);
    load("SC root,1,0,0,640,480\n"
         " BU box,1,5,5,10,10\n"
         " SH noimage,1,50,50,8,8,-1\n"
         " SH image,1,60,60,8,8,0\n"
         " GR group,1,100,100,10,10\n"
         "  BU wide,1,100,100,30,2\n"
         "END\n");
    ASSERT_EQ(FE_BuildDrawList(root), 1);
    for (int32_t i = 0; i < FePage.drawcount; ++i)
        FePage.drawlist[i]->flags &= ~FEF_CHANGED;
    zonenew();
    int32_t before = zonecount(0);
    FE_InvalidateElem(named("box"));
    ASSERT_EQ(zonecount(0), before + 1);
    ZoneRect z = zonelist(0)[before];
    EXPECT_EQ(z.minx, 5);
    EXPECT_EQ(z.miny, 5);
    EXPECT_EQ(z.maxx, 5 + 12 - 1);
    EXPECT_EQ(z.maxy, 5 + 12 - 1);
    FE_InvalidateElem(nullptr);
    EXPECT_EQ(zonecount(0), before + 1);

    // Only what changed is added: the root (type 0) adds nothing, the image
    // without an image number nothing; the group covers its wide child.
    FE_DirtyAll();
    before = zonecount(0);
    FE_FlushDirty();
    ASSERT_EQ(zonecount(0), before + 4);
    const ZoneRect *added = zonelist(0) + before;
    EXPECT_EQ(added[0].minx, 5);
    EXPECT_EQ(added[1].minx, 60);
    EXPECT_EQ(added[2].minx, 100);
    EXPECT_EQ(added[2].maxx, 100 + 30 + 1 - 1);
    EXPECT_EQ(added[3].maxx, 100 + 32 - 1);
    for (int32_t i = 0; i < FePage.drawcount; ++i)
        EXPECT_FALSE(FePage.drawlist[i]->flags & FEF_CHANGED) << FePage.drawlist[i]->name;
    before = zonecount(0);
    FE_FlushDirty();
    EXPECT_EQ(zonecount(0), before);

    FeNameEntry rows[] = {{"image", nullptr}, {nullptr, nullptr}};
    FEL_BindNames(root, rows);
    FE_Invalidate(0);
    EXPECT_EQ(zonecount(0), before + 1);
    zonefree();
}
