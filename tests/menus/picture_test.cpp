// The pages as a player sees them: the pause page and the game options page
// with its help box, drawn through a paint table over the library's window
// drawing with the built-in font, against golden pictures.
#include <gtest/gtest.h>

#include "cmn/memory.h"
#include "font/font.h"
#include "grodx/grodex.h"
#include "menufixture.h"
#include "shell/lang.h"
#include "support/golden.h"
#include "win/fill.h"
#include "win/mainwin.h"
#include "win/pixels.h"
#include "win/window.h"

namespace {

// One size serves both the window and the screen size reported to the menus, so the layout and the
// golden pictures depend on it together.
constexpr int32_t W = 640, H = 480;

void windowpaint() {
    MenuPaint.width = [](const char *t) {
        // The current font is shared state. Measuring and drawing both select it, so that widths
        // used for the layout match the text drawn.
        setfont(builtinfont8());
        return textpixels(t);
    };
    MenuPaint.text = [](int32_t x, int32_t y, const char *t, uint32_t colour, int32_t shadow) {
        setfont(builtinfont8());
        // The shadow goes first, one pixel right and one down from the text, which then covers it
        // where they overlap.
        if (shadow) {
            textcolour(argbtopixel(0xFF000000u), 0);
            fortextxy(t, x + 1, y + 3);
        }
        textcolour(argbtopixel(colour), 0);
        fortextxy(t, x, y + 2);
    };
    MenuPaint.fill = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        fillrect(x, y, w, h, argbtopixel(colour));
    };
    MenuPaint.frame = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t thickness) {
        // Nested one-pixel frames grow inwards. framerect takes corners where fillrect takes a
        // size: x 10, w 100 and thickness 2 give frames from 10 to 109 and from 11 to 108.
        for (int32_t t = 0; t < thickness; ++t) framerect(x + t, y + t, x + w - 1 - t, y + h - 1 - t, argbtopixel(colour));
    };
    MenuPaint.greypanel = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        fillrect(x, y, w, h, argbtopixel(0xFF404040u));
        framerect(x, y, x + w - 1, y + h - 1, argbtopixel(0xFFC0C0C0u));
    };
    MenuPaint.mark = [](int32_t, int32_t, int32_t, int32_t) {};
    MenuPaint.screenwidth = [] { return W; };
    MenuPaint.screenheight = [] { return H; };
    MenuPaint.linepitch = [] { return 12; };
}

struct Pictures : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        // The memory set up here is not released in TearDown, so a later test in the same program
        // finds it ready and must not set it up again.
        if (!memisinitialised()) initdefaultmem();
        initrow();
        cleartextstate();
        setcurrentwindow(createwindow(W, H, 32, 0));
        clearclip();
        windowpaint();
        std::vector<std::string> texts;
        std::string error;
        // A failed read leaves SetUp at this point, before the loop below indexes texts that were
        // not loaded.
        ASSERT_TRUE(GEN_ReadTextSource(testsourcedir() + "/tools/text/zigtext.txt", 0, texts, error)) << error;
        for (int32_t i = 0; i < LANG_GAMECOUNT; ++i) std::snprintf(GameTextTable[i], LANG_ENTRYSIZE, "%s", texts[size_t(i)].c_str());
    }
    void TearDown() override {
        // The table is shared by the whole program; emptying each string keeps these texts out of
        // other tests.
        for (TextEntry &t : GameTextTable) t[0] = 0;
        endtextdraw();
        cleartextstate();
        clearcurrentwindow();
        freerow();
        MenuFixture::TearDown();
    }
    static void frame() {
        // The whole window is repainted for each frame, so the help picture holds nothing left
        // from the frame before it.
        fillclip(argbtopixel(0xFF2E6B2E));   // the ballpark's grass behind the page
        MENU_Draw();
    }
};

TEST_F(Pictures, ThePausePage) {
    GameArea.status.phase = 6;
    MENU_Pause(0);
    MENU_Tick();
    press(MB_DOWN);
    frame();
    EXPECT_TRUE(matchesgolden("menu-pause"));
}

TEST_F(Pictures, TheGameOptionsPageAndItsHelpBox) {
    // Three different levels put the sliders at different places: the second is half of the first
    // and the third an eighth.
    GameSetupBlock.sfxvolume = 0x10000;
    GameSetupBlock.commentaryvolume = 0x8000;
    GameSetupBlock.crowdvolume = 0x2000;
    OPTION_ContestOption() = 1;
    OPTION_PitchBox() = 0;
    OPTION_BattingInterface() = 0;
    MENU_Pause(0);
    PausePage.selected = 7;
    press(MB_SELECT);
    ASSERT_EQ(MENU_CurrentPage(), &GameOptionsPage);
    GameOptionsPage.selected = 6;
    frame();
    EXPECT_TRUE(matchesgolden("menu-options"));
    press(MB_HELP);
    frame();
    EXPECT_TRUE(matchesgolden("menu-options-help"));
}

// The default table draws through the 3D driver: its flat quads, laid
// into the window here, make the same page out of the built-in font.
TEST_F(Pictures, ThePausePageThroughTheDriver) {
    // The driver table and the display size are global and put back by hand at the end. The
    // picture check is an EXPECT for that reason too: an ASSERT that failed would return before
    // the restore.
    const auto keep = GrodexDriverTable;
    const int32_t keepw = DisplayWidth.load(), keeph = DisplayHeight.load();
    DisplayWidth = W;
    DisplayHeight = H;
    GrodexDriverTable = {};
    GrodexDriverTable.drawquad = [](const MeshVertex *a, const MeshVertex *, const MeshVertex *c, const MeshVertex *) {
        // Vertices a and c are taken as opposite corners and the colour comes from a alone, which
        // is enough for flat upright quads. Corners (10, 20) and (110, 32) fill 100 by 12 pixels.
        fillrect(int32_t(a->x), int32_t(a->y), int32_t(c->x - a->x), int32_t(c->y - a->y), argbtopixel(a->colour));
    };
    // Replaces the hooks which SetUp installed through windowpaint.
    MenuPaint = MenuPaintDefault;
    GameArea.status.phase = 6;
    MENU_Pause(0);
    MENU_Tick();
    press(MB_DOWN);
    frame();
    EXPECT_TRUE(matchesgolden("menu-pause-driver"));
    GrodexDriverTable = keep;
    DisplayWidth = keepw;
    DisplayHeight = keeph;
}

}  // namespace
