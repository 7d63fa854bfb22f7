// What the menus draw: the box's place, the highlight, sliders and their
// value formats, the help box and the hint bar's cases.
#include <gtest/gtest.h>

#include <cstring>

#include "menufixture.h"
#include "shell/lang.h"

namespace {

// Draws menu pages into a recorder and checks the calls made: where the box sits, which rectangles
// and colours appear and which strings are written. The shared three-item page has two sliders
// that both read Value and a choice that reads Choice. A test sets those variables or the menu
// state, calls frame() and searches that one frame. A page needs a tick after opening before its
// highlight is drawn.
int32_t Value, Choice;
const char *const Texts[3] = {"zero", "one", "two"};
MenuSlider Bar = {0, 200, 1, 10, SLIDER_BAR, &Value};
MenuSlider Number = {-0x100000, 0x100000, 1, 1, SLIDER_PLAIN, &Value};
MenuChoice Pick = {3, 0, &Choice, nullptr, Texts};
MenuPage Page = {3, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                 {{"bar", MENU_SLIDER, &Bar, nullptr},
                  {"number", MENU_SLIDER, &Number, nullptr},
                  {"pick", MENU_CHOICE, &Pick, nullptr}}};

// The base SetUp puts the default painter back, so the recorder is installed after it. Page,
// Number and the two variables are globals that outlive a test, hence the reset of the format, the
// values and the disabled items.
struct Drawing : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        PaintRecorder::install();
        std::strcpy(GameTextTable[1], "RESUME");
        std::strcpy(GameTextTable[233], "HELP");
        std::strcpy(GameTextTable[320], "CHOOSE");
        std::strcpy(GameTextTable[321], "BACK");
        Value = Choice = 0;
        Number.format = SLIDER_PLAIN;
        MENU_EnableItem(&Page, -1);
    }
    // Clears the recorder first, because text() returns the first match and count() adds up the
    // whole list, so calls left from an earlier frame would falsify the checks.
    static void frame() {
        PaintRecorder::calls().clear();
        MENU_Draw();
    }
};

TEST_F(Drawing, ThePausePageLeavesRoomAboveItsBox) {
    PaintRecorder::pitch() = 30;
    open(&PausePage);
    int32_t x, y, w, h;
    MENU_Layout(&x, &y, &w, &h);
    const int32_t n = MENU_CountEnabled(nullptr);
    EXPECT_EQ(h, 30 * n);
    // With 30-pixel lines the second term is 175. Centring gives 178 for four items and 163 for
    // five, so from five enabled items on the lower limit decides.
    EXPECT_EQ(y, std::max((480 - h) / 2 - 2, 3 * 30 + 31 + 54));
    EXPECT_EQ(x, (640 - 320) / 2 - 2);
    EXPECT_EQ(w, 320 + 1 + 4);   // no slider or choice: a little wider
    open(&Page);
    MENU_Layout(&x, &y, &w, &h);
    EXPECT_EQ(y, (480 - 90) / 2 - 2);   // other pages are centred
    EXPECT_EQ(w, 320 + 4);
}

TEST_F(Drawing, TheHighlightWaitsForThePagesFirstTick) {
    open(&Page);
    frame();
    EXPECT_EQ(PaintRecorder::text("bar")->colour, 0xFFFFFFFFu);
    MENU_Tick();
    frame();
    EXPECT_EQ(PaintRecorder::text("bar")->colour, 0xFFFFFF50u);
    EXPECT_EQ(PaintRecorder::text("pick")->colour, 0xFFFFFFFFu);
    bool bar = false;
    // The highlight is a black strip one line pitch (12) high and as wide as the box, 320 + 4.
    for (const PaintCall &c : PaintRecorder::calls())
        if (c.op == 'f' && c.colour == 0xFF000000u && c.h == 12 && c.w == 324) bar = true;
    EXPECT_TRUE(bar);
}

TEST_F(Drawing, APageOfOnlyDisabledItemsDrawsNoBoxButItsHintBar) {
    static const MenuLegend legend = {1, {{"x", "x", "k", "help"}}};
    // A copy, so that disabling every item leaves the shared Page as it was.
    MenuPage page = Page;
    page.legend = &legend;
    MENU_DisableItem(&page, -1);
    open(&page);
    MENU_Tick();
    frame();
    for (const PaintCall &c : PaintRecorder::calls()) EXPECT_NE(c.op == 't' ? c.text : "", "bar");
    EXPECT_NE(PaintRecorder::text("ESC - "), nullptr);
    EXPECT_EQ(PaintRecorder::count('r'), 1);   // the hint bar's frame only
}

TEST_F(Drawing, TheSliderBarFillsInProportion) {
    // 50 in 0..200 is a quarter, so 25 of the track's 100 pixels. Each part is drawn in rows one
    // pixel high using two shades, so the widths are summed over the rows: 200 filled, 600 left.
    Value = 50;
    open(&Page);
    MENU_Tick();
    frame();
    int32_t filled = 0, rest = 0;
    for (const PaintCall &c : PaintRecorder::calls()) {
        if (c.op != 'f' || c.h != 1) continue;
        if (c.colour == 0xFFB52001u || c.colour == 0xFFDA4F18u) filled += c.w;
        if (c.colour == 0xFFBD9018u || c.colour == 0xFFE5BC4Eu) rest += c.w;
    }
    EXPECT_EQ(filled, 8 * 25);   // a quarter of a 100-pixel track, eight lines
    EXPECT_EQ(rest, 8 * 75);
}

TEST_F(Drawing, TheFourValueFormats) {
    // The fixed formats divide by 65536 or 16: 0x18000 is 1.5, and -0x19 is -25 / 16 = -1.5625,
    // shown with two places. A positive fixed value keeps a space where the sign would stand;
    // plain values are padded to six characters.
    struct Case { uint32_t format; int32_t value; const char *shown; } cases[] = {
        {SLIDER_FIXED16, 0x18000, " 1.50000"}, {SLIDER_FIXED16, -0x8000, "-0.50000"},
        {SLIDER_FIXED4, 0x28, " 2.50"},         {SLIDER_FIXED4, -0x19, "-1.56"},
        {SLIDER_PERCENT, 0x8000, " 50.00000%"}, {SLIDER_PLAIN, 42, "    42"},
        {SLIDER_PLAIN, -7, "    -7"},
    };
    open(&Page);
    MENU_Tick();
    for (const Case &c : cases) {
        Number.format = c.format;
        Value = c.value;
        frame();
        EXPECT_NE(PaintRecorder::text(c.shown), nullptr) << c.shown;
    }
}

TEST_F(Drawing, AChoiceChangedElsewhereShowsOnTheNextFrame) {
    open(&Page);
    MENU_Tick();
    frame();
    EXPECT_NE(PaintRecorder::text("zero"), nullptr);
    // No tick runs between this change and the next frame, so the drawing itself must look the
    // variable up again.
    Choice = 2;
    frame();
    EXPECT_NE(PaintRecorder::text("two"), nullptr);
}

TEST_F(Drawing, TheHintBarsFourCasesAndTheHelpBox) {
    open(&PausePage);
    MENU_Tick();
    frame();
    for (const char *t : {"ESC - ", "RESUME", "DEL - ", "BACK", "ENTER - ", "CHOOSE", "TAB - ", "HELP"})
        EXPECT_NE(PaintRecorder::text(t), nullptr) << t;
    MenuState.editing = 1;
    frame();
    EXPECT_NE(PaintRecorder::text("ESC - CANCEL    ENTER - SAVE"), nullptr);
    EXPECT_EQ(PaintRecorder::text("DEL - "), nullptr);
    MenuState.editing = 0;
    CHAT_SetTyping(1);
    frame();
    EXPECT_NE(PaintRecorder::text("RESUME"), nullptr);
    EXPECT_EQ(PaintRecorder::text("TAB - "), nullptr);
    CHAT_SetTyping(0);
    GameArea.status.replayviewing = 1;
    frame();
    EXPECT_NE(PaintRecorder::text("TAB - "), nullptr);
    EXPECT_EQ(PaintRecorder::text("ESC - "), nullptr);
    bool blue = false;
    for (const PaintCall &c : PaintRecorder::calls()) blue |= c.op == 'f' && c.colour == 0xFF0C1E7Eu;
    EXPECT_TRUE(blue);
    // A remote owner in a network game gets no bar in cases 1 and 4.
    GameLoop.network = 1;
    MenuState.owner = 0;
    frame();
    EXPECT_EQ(PaintRecorder::text("TAB - "), nullptr);
    // With the replay over the bar is back in case 1, still under the remote owner.
    GameArea.status.replayviewing = 0;
    frame();
    EXPECT_EQ(PaintRecorder::text("ESC - "), nullptr);
    GameLoop.network = 0;
    // The help box: a grey panel with each entry's first label and description.
    MenuState.helpShown = 1;
    frame();
    EXPECT_EQ(PaintRecorder::count('g'), 1);
    EXPECT_NE(PaintRecorder::text("\x84"), nullptr);
    EXPECT_EQ(PaintRecorder::text("ESC - "), nullptr);
}

}  // namespace
