// Element operations: visibility with its zones and focus, flags, geometry
// of subtrees and image buttons, bounded text copies, help lines, word wrap,
// ordinals and the background animation. The built-in font is 8 pixels a
// character, so widths are easy to count.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/pagefixture.h"
#include "shell/lang.h"
#include "win/videowin.h"

namespace {

FeNameEntry Names[] = {{"title", nullptr}, {"slider", nullptr}, {"button", nullptr}, {"group", nullptr},
                       {"img", nullptr},   {"help1", nullptr},  {"help2", nullptr},  {"help3", nullptr},
                       {"rect", nullptr},  {nullptr, nullptr}};
enum { TITLE, SLIDER, BUTTON, GROUP, IMG, HELP1, HELP2, HELP3, RECT, PASTEND = 40 };

const char *const Page = "SC root,1,0,0,640,480\n"
                         " LS parts\n"
                         " TX title,1,10,10,200,20,0,0,-1,Title\n"
                         " HS slider,1,0,100,100,10,3\n"
                         " BU button,1,50,50,20,10,1\n"
                         "  SH n,1,50,50,20,10,0,red ,0,0,0,256\n"
                         "  SH p,1,50,50,20,10,0,red ,0,0,0,256\n"
                         "  SH h,1,50,50,20,10,0,red ,0,0,0,256\n"
                         "  SH d,1,50,50,20,10,0,red ,0,0,0,256\n"
                         " GR group,0,100,100,50,50\n"
                         "  SH img,1,110,110,20,10,0,red ,0,0,0,256\n"
                         "   SH deep,1,115,115,5,5,0,red ,0,0,0,256\n"
                         "  SH img2,1,120,120,20,10,0,red ,0,0,0,256\n"
                         " RT after,1,300,300,10,10\n"
                         " TX help1,1,0,440,160,10,0,0,-1,0x10\n"
                         " TX help2,1,0,450,160,10,0,0,-1,x\n"
                         " TX help3,1,0,460,160,10,0,0,-1,x\n"
                         " RT rect,1,0,0,10,10\n"
                         "END\n";

struct ElementOps : FrontPage {
    void SetUp() override {
        FrontPage::SetUp();
        FelTextEntry = [](int32_t n) -> const char * { return n >= 0 && n < LANG_FECOUNT ? FeTextTable[n] : nullptr; };
        load(Page);
        FEL_BindNames(root, Names);
        for (int32_t i = 0; i < LANG_FECOUNT; ++i)
            snprintf(FeTextTable[i], sizeof FeTextTable[i], "fe%d", i);
        for (int32_t i = 0; i < LANG_HELPCOUNT; ++i)
            snprintf(HelpTextTable[i], sizeof HelpTextTable[i], "help%d", i);
        zoneinit(nullptr, 50);
        ZoneManager.counts[0] = 0;   // the start's full-screen zone out of the way
        for (int32_t i = 0; i < FePage.drawcount; ++i)
            FePage.drawlist[i]->flags &= ~FEF_CHANGED;
    }
    void TearDown() override {
        FelTextEntry = nullptr;
        FrontPage::TearDown();
    }
};

}  // namespace

// Show marks only a hidden element; hide forgets the previous focus, ends a
// slider's timed state and adds its area at once, and leaves a hidden one
// alone. Empty rows and null elements do nothing.
TEST_F(ElementOps, ShowAndHide) {
    FeElement *slider = FE_Elem(SLIDER), *group = FE_Elem(GROUP);
    FE_Show(SLIDER);
    EXPECT_FALSE(slider->flags & FEF_CHANGED);
    FE_Show(GROUP);
    EXPECT_TRUE(group->flags & FEF_CHANGED);
    EXPECT_EQ(FE_IsShown(GROUP), 1);

    slider->area.button.timedticks = 30;
    FeFocus.prevfocus = slider;
    FeFocus.prevsubfocus = slider;
    int32_t before = zonecount(0);
    FE_Hide(SLIDER);
    EXPECT_EQ(FE_IsShownElem(slider), 0);
    EXPECT_EQ(slider->area.button.timedticks, 0u);
    EXPECT_EQ(FeFocus.prevfocus, nullptr);
    EXPECT_EQ(FeFocus.prevsubfocus, nullptr);
    ASSERT_EQ(zonecount(0), before + 1);
    FE_Hide(SLIDER);
    EXPECT_EQ(zonecount(0), before + 1);

    // The group's zone takes in its subtree.
    FE_HideByName(root, "group");
    ASSERT_EQ(zonecount(0), before + 2);
    const ZoneRect &z = zonelist(0)[before + 1];
    EXPECT_EQ(z.minx, 100);
    EXPECT_EQ(z.maxx, 151);

    FE_Show(PASTEND);
    FE_Hide(-1);
    FE_ShowElem(nullptr);
    FE_HideElem(nullptr);
    EXPECT_EQ(FE_IsShownElem(nullptr), 0);
    EXPECT_EQ(zonecount(0), before + 2);
}

// Each flag operation sets and clears only its own bit.
TEST_F(ElementOps, FlagOperations) {
    struct Case {
        void (*on)(FeElement *);
        void (*off)(FeElement *);
        int32_t (*test)(const FeElement *);
        uint32_t bit;
    } cases[] = {
        {FE_SetActivatedElem, FE_ClearActivatedElem, FE_IsActivatedElem, FEF_ACTIVATED},
        {FE_MakeSelectableElem, FE_MakeUnselectableElem, FE_IsSelectableElem, FEF_SELECTABLE},
        {FE_MakeEditableElem, FE_MakeNotEditableElem, FE_IsEditableElem, FEF_EDITABLE},
    };
    FeElement *e = FE_Elem(RECT);
    for (const Case &c : cases) {
        uint32_t others = e->flags & ~c.bit;
        c.on(e);
        EXPECT_EQ(c.test(e), 1) << c.bit;
        EXPECT_EQ(e->flags & ~c.bit, others);
        c.off(e);
        EXPECT_EQ(c.test(e), 0) << c.bit;
        EXPECT_EQ(e->flags & ~c.bit, others);
        c.on(nullptr);
        EXPECT_EQ(c.test(nullptr), 0);
    }
    FE_SetActivatedElem(e);
    EXPECT_EQ(FE_WasActivated(RECT), 1);
    e->flags |= FEF_FRAMED;
    EXPECT_EQ(FE_IsFramed(RECT), 1);
    EXPECT_EQ(FE_IsFramedElem(e), 1);
    FE_SetDirty(RECT);
    EXPECT_TRUE(e->flags & FEF_CHANGED);
}

// Positions: an image button moves its three looks (not a fourth child);
// MoveBy and MoveTo carry the whole subtree and leave the element's own
// siblings; the image size is the current shape's.
TEST_F(ElementOps, GeometryMovesLooksAndSubtrees) {
    FE_SetPos(BUTTON, 200, 210);
    for (const char *look : {"n", "p", "h"}) {
        EXPECT_EQ(named(look)->x, 200) << look;
        EXPECT_EQ(named(look)->y, 210) << look;
    }
    EXPECT_EQ(named("d")->x, 50);
    EXPECT_EQ(FE_GetX(BUTTON), 200);

    FE_MoveBy(GROUP, 5, -5);
    EXPECT_EQ(FE_GetX(GROUP), 105);
    EXPECT_EQ(named("img")->y, 105);
    EXPECT_EQ(named("deep")->x, 120);
    EXPECT_EQ(named("img2")->x, 125);
    EXPECT_EQ(named("after")->x, 300);
    FE_MoveTo(GROUP, 0, 0);
    EXPECT_EQ(FE_GetY(GROUP), 0);
    EXPECT_EQ(named("deep")->x, 15);
    EXPECT_EQ(named("deep")->y, 15);

    EXPECT_EQ(FE_GetImageWidth(IMG), 20);
    EXPECT_EQ(FE_GetImageHeight(IMG), 10);
    EXPECT_EQ(FE_GetImageWidth(TITLE), 0);
    EXPECT_EQ(FE_GetWidth(TITLE), 200);
    EXPECT_EQ(FE_ElemWidth(TITLE), 200);
    EXPECT_EQ(FE_GetHeight(PASTEND), 0);
}

// Texts: an id takes the text table's entry; a copy goes only into the
// element's own buffer (never into the table entry it showed), at most 80
// characters; reading back is bounded by the caller's buffer and drops the
// edit cursor of the element being edited.
TEST_F(ElementOps, TextsAreCopiedIntoTheElementsOwnBuffer) {
    FE_SetTextId(TITLE, 42);
    EXPECT_STREQ(FE_Text(TITLE), "fe42");
    EXPECT_EQ(FE_Text(TITLE), FeTextTable[42]);
    std::string longer(120, 'z');
    FE_CopyText(TITLE, longer.c_str());
    EXPECT_STREQ(FeTextTable[42], "fe42");
    EXPECT_EQ(strlen(FE_Text(TITLE)), 80u);
    EXPECT_EQ(FE_Text(TITLE), FE_OwnText(FE_Elem(TITLE)));

    // The help line whose layout text was a table reference has its own buffer too.
    EXPECT_STREQ(FE_Text(HELP1), "fe16");
    FE_CopyText(HELP1, "mine");
    EXPECT_STREQ(FE_Text(HELP1), "mine");
    EXPECT_STREQ(FeTextTable[16], "fe16");
    EXPECT_NE(FE_OwnText(FE_Elem(HELP1)), FE_OwnText(FE_Elem(TITLE)));

    static char caller[] = "caller";
    FE_SetTextPtr(TITLE, caller);
    EXPECT_EQ(FE_Text(TITLE), caller);
    FE_CopyText(RECT, "no buffer");   // a rectangle has none
    EXPECT_EQ(FE_Elem(RECT)->text, nullptr);

    char small[4];
    FE_GetText(TITLE, small, sizeof small);
    EXPECT_STREQ(small, "cal");
    char buffer[100];
    FeFocus.editing = FE_Elem(TITLE);
    FE_GetText(TITLE, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "calle");
    FeFocus.editing = nullptr;
    FE_GetText(PASTEND, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");

    FE_Elem(TITLE)->flags &= ~FEF_CHANGED;
    FE_SetNormalColour(BUTTON, 0xFF010203);
    FE_SetHighlightColour(BUTTON, 0xFF040506);
    EXPECT_EQ(FE_Elem(BUTTON)->area.button.textcolours[0], 0xFF010203u);
    EXPECT_EQ(FE_Elem(BUTTON)->area.button.textcolours[2], 0xFF040506u);
    FE_SetColourElem(FE_Elem(TITLE), 0xFF00FF00);
    EXPECT_EQ(FE_Elem(TITLE)->colour, 0xFF00FF00u);
    EXPECT_TRUE(FE_Elem(TITLE)->flags & FEF_CHANGED);
}

// Word wrap with 8-pixel characters: words are added while the width stays
// strictly below the limit; a word wider than the limit stands alone; words
// past the last line are dropped; the text itself is never written.
TEST(WordWrap, SplitsAtBlanksWithinTheWidth) {
    initdefaultmem();
    cleartextstate();
    setfont(builtinfont8());
    struct Case {
        const char *text;
        int32_t n, width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aa bb cc", 1, 41, {"aa bb"}},                  // 16 + 8 + 16 = 40 < 41
        {"aa bb cc", 1, 40, {"aa"}},                     // 40 is not below 40
        {"aa bb cc", 3, 41, {"aa bb", "cc", ""}},
        {"enormousword a", 2, 30, {"enormousword", "a"}},
        {"a  b", 1, 100, {"a  b"}},                      // an empty word between two blanks
        {"", 2, 100, {"", ""}},
    };
    for (const Case &c : cases) {
        char lines[4][256];
        memset(lines, 'x', sizeof lines);
        std::string copy = c.text;
        FE_WordWrap(lines, c.n, c.width, copy.c_str());
        EXPECT_EQ(copy, c.text);
        for (int32_t i = 0; i < c.n; ++i)
            EXPECT_EQ(std::string(lines[i]), c.lines[size_t(i)]) << c.text << " line " << i;
    }
    // At most 128 words and 255 characters a line.
    std::string many;
    for (int32_t i = 0; i < 200; ++i)
        many += "w ";
    char lines[2][256];
    FE_WordWrap(lines, 2, 100000, many.c_str());
    EXPECT_EQ(strlen(lines[0]), 255u);   // 128 words and their blanks, cut at 255
    EXPECT_STREQ(lines[1], "");
    cleartextstate();
    deinitmem();
}

// Ordinals: the suffix by n below 20, else by the last digit.
TEST(Ordinal, SuffixesFromTheTextTable) {
    snprintf(FeTextTable[776], sizeof FeTextTable[776], "th");
    snprintf(FeTextTable[777], sizeof FeTextTable[777], "st");
    snprintf(FeTextTable[778], sizeof FeTextTable[778], "rd");
    snprintf(FeTextTable[779], sizeof FeTextTable[779], "nd");
    struct Case {
        int32_t n;
        const char *text;
    } cases[] = {{0, "0th"},    {1, "1st"},    {2, "2nd"},    {3, "3rd"},     {4, "4th"},   {11, "11th"},
                 {12, "12th"},  {13, "13th"},  {21, "21st"},  {22, "22nd"},   {23, "23rd"}, {111, "111st"},
                 {-3, "-3"}};
    for (const Case &c : cases)
        EXPECT_STREQ(FE_Ordinal(c.n), c.text) << c.n;
}

// Help lines: (-1, b, c) keeps only b; an update empties every line, wraps
// the element's help text over them in the first line's width, and is not
// repeated for the same element.
TEST_F(ElementOps, HelpLinesTakeTheWrappedHelpText) {
    FE_SetHelpLines(-1, HELP2, HELP3);
    EXPECT_EQ(FeHelp.rows[0], HELP2);
    EXPECT_EQ(FeHelp.rows[1], -1);
    FE_SetHelpLines(HELP1, HELP2, HELP3);
    snprintf(HelpTextTable[7], sizeof HelpTextTable[7], "one two three four five six seven");
    FeElement *e = FE_Elem(RECT);
    e->help = 7;
    FE_Elem(HELP1)->font = 0;   // the page's first font: none here, the current one stays
    FE_UpdateHelp(e);
    // 160 pixels hold 19 characters: "one two three four" is 18.
    EXPECT_STREQ(FE_Text(HELP1), "one two three four");
    EXPECT_STREQ(FE_Text(HELP2), "five six seven");
    EXPECT_STREQ(FE_Text(HELP3), "");
    EXPECT_TRUE(FE_Elem(HELP3)->flags & FEF_CHANGED);
    FE_CopyText(HELP1, "changed");
    FE_UpdateHelp(e);
    EXPECT_STREQ(FE_Text(HELP1), "changed");
    FE_UpdateHelp(nullptr);
    EXPECT_STREQ(FE_Text(HELP1), "");
    EXPECT_STREQ(FE_Text(HELP2), "");
}

// The background counter starts at 6, so the first page shows frame 7, and
// wraps after 8; a page without a "BACKGROUND" leaves it.
TEST_F(ElementOps, BackgroundStepsThroughNineFrames) {
    FeBackgroundCounter = 6;
    FE_NextBackground();   // this page has none
    EXPECT_EQ(FeBackgroundCounter, 6);
    load("SC root,1,0,0,640,480\n LS frames\n SL BACKGROUND,1,0,0,8,8,0,9,0,0,0,256\nEND\n");
    FeElement *bg = named("BACKGROUND");
    int32_t frames[] = {7, 8, 0, 1};
    for (int32_t f : frames) {
        FE_NextBackground();
        EXPECT_EQ(bg->value, f);
        EXPECT_TRUE(bg->flags & FEF_CHANGED);
    }
    // The fixture's file has three frames: frame 1 is shown, 7 and 8 are not.
    EXPECT_NE(bg->shape, nullptr);
    FeBackgroundCounter = 6;
}

TEST(EditFilter, ModesOutsideTheFourAreAny) {
    for (int32_t m : {0, 1, 2, 3}) {
        FE_SetEditFilter(m);
        EXPECT_EQ(FeEditFilter, m);
    }
    FE_SetEditFilter(9);
    EXPECT_EQ(FeEditFilter, 0);
}
