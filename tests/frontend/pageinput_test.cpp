// The front end's input step driven by scripted input over the authored
// widget page: clicks, holds and keys reach the elements the way a player's
// would, and the buttons, slider, spinner, radio group, text field, list
// menu and modal popup answer as screens rely on.
#include "frontend/pageharness.h"

#include <functional>
#include <thread>

#include "data/nvram.h"
#include "frontend/screen.h"
#include "ballgame/gamestate.h"
#include "ingame/devices.h"
#include "ingame/replay.h"
#include "plat/input.h"
#include "support/catcher.h"

namespace {

FeNameEntry Rows[] = {{"PLAY", nullptr},   {"LOCKED", nullptr}, {"DONE", nullptr},  {"OFF", nullptr},
                      {"VOLUME", nullptr}, {"NAME", nullptr},   {"EASY", nullptr},  {"MEDIUM", nullptr},
                      {"HARD", nullptr},   {"SPINL", nullptr},  {"SPINR", nullptr}, {"SPINTEXT", nullptr},
                      {"POPUP", nullptr},  {"YES", nullptr},    {"NO", nullptr},    {nullptr, nullptr}};
// The enumerators are used as row numbers into Rows, so both lists must keep the same order. POPUP
// is 12 because "POPUP" stands at index 12; an entry added to one list alone shifts every row
// after it.
enum { PLAY, LOCKED, DONE, OFF, VOLUME, NAME, EASY, MEDIUM, HARD, SPINL, SPINR, SPINTEXT, POPUP, YES, NO };

struct WidgetPage : PageHarness {
    void SetUp() override {
        PageHarness::SetUp();
        // The base fixture has to be set up before the page is opened on it. Tests that need
        // another page must first close this one.
        open(Rows);
    }
    // Looks for "SS" below the VOLUME element, so a part of the same name elsewhere on the page is
    // not picked up.
    FeElement *thumb() { return FE_FindByName(named("VOLUME"), "SS"); }
    // Counts the frames that returned an event code. Zero entries are frames without an event, so
    // codes must be cleared before the stretch being measured.
    int32_t clicks() const {
        int32_t n = 0;
        for (int32_t c : codes)
            n += c != 0;
        return n;
    }
};

// Builds a group of three with nothing disabled. current holds a member's value and not its index,
// so 20 chooses MEDIUM, whose row is stored at the same index as its value.
FeRadioGroup difficulty() {
    FeRadioGroup g{};
    g.count = 3;
    g.current = 20;
    const int32_t values[3] = {10, 20, 30};
    const int16_t rows[3] = {EASY, MEDIUM, HARD};
    for (int32_t i = 0; i < 3; ++i) {
        g.values[i] = values[i];
        g.rows[i] = rows[i];
    }
    return g;
}

}  // namespace

TEST_F(WidgetPage, AClickActivatesTheButtonUnderThePointer) {
    EXPECT_EQ(click("PLAY"), FE_EVACTIVATE);
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0], "PLAY");
    EXPECT_EQ(FE_GetValue(PLAY), FE_PRESSED);
    EXPECT_EQ(FE_GetButtonLook(PLAY), FE_PRESSED);
    EXPECT_EQ(sounds(1007), 1);
    EXPECT_FALSE(FE_WasActivated(PLAY));   // the page update forgets it
    EXPECT_TRUE(looks("widgets-pressed"));
}

TEST_F(WidgetPage, WhatAClickGivesByElementState) {
    // Static because the page keeps using the group by its address after the setup lambda has
    // returned.
    static FeRadioGroup group;
    struct Case {
        const char *what;
        const char *element;
        std::function<void()> setup;
        int32_t code;
        bool activates;
        int32_t focus;   // row the focus is on afterwards
    } cases[] = {
        {"a text button", "DONE", [] {}, FE_EVACTIVATE, true, DONE},
        {"a disabled image button takes the focus and raises nothing", "LOCKED",
         [] { FE_SetButtonLook(LOCKED, FE_DISABLED); }, 0, false, LOCKED},
        {"a disabled text button returns its code unpressed", "OFF", [] { FE_SetButtonLook(OFF, FE_DISABLED); },
         FE_EVACTIVATE, false, OFF},
        {"the chosen radio member cannot be hit again", "MEDIUM",
         [] {
             group = difficulty();
             ASSERT_EQ(FE_InitRadioGroup(&group), 1);
         },
         0, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave the focus on their element. Without this reset the last case could
        // not show that its click gave the focus to nothing.
        FE_SetFocusElem(nullptr);
        c.setup();
        activated.clear();
        // The sound log runs on through the cases, so each one compares the count with its own
        // starting point.
        int32_t before = sounds(1007);
        EXPECT_EQ(click(c.element), c.code);
        EXPECT_EQ(activated.size(), c.activates ? 1u : 0u);
        EXPECT_EQ(sounds(1007) - before, c.activates ? 1 : 0);
        if (c.focus >= 0)
            EXPECT_EQ(FE_HasFocus(c.focus), 1);
        else
            EXPECT_EQ(FeFocus.focus, nullptr);
    }
    // Checked after all the clicks: OFF returned its code and stayed disabled, and MEDIUM is still
    // the pressed member.
    EXPECT_EQ(FE_GetValue(OFF), FE_DISABLED);
    EXPECT_EQ(FE_GetValue(MEDIUM), FE_PRESSED);
}

TEST_F(WidgetPage, APressAndReleaseInOneFrameGiveOneClickTheNextFrame) {
    int32_t x = 0, y = 0;
    centre("PLAY", &x, &y);
    move(x, y);
    press(x, y);
    // Both edges are queued before any frame runs, so the button is already up when the press is
    // first looked at. The click must still come through.
    release(x, y);
    EXPECT_EQ(frame(), 0);              // the press is seen
    EXPECT_EQ(frame(), FE_EVACTIVATE);  // and becomes the click
    // Twenty more empty frames show that the click was used up and that no hold repeat was started
    // by a button that is already released.
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(frame(), 0);
}

TEST_F(WidgetPage, HoldingRepeatsOnASliderArrowOnly) {
    struct Case {
        const char *part;
        int32_t clicks;
        int32_t value;
    } cases[] = {{"SR", 3, 3}, {"PLAY", 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        // Puts the slider back to five positions at position 0 without feedback. The final count
        // of three 1004 sounds holds only because this reset is silent; it also explains the value
        // 0 expected for PLAY.
        FE_SetSliderByName("VOLUME", 5, 0);
        FeElement *e = FE_FindByName(FePage.root, c.part);
        int32_t x = e->x + e->w / 2, y = e->y + e->h / 2;
        move(x, y);
        press(x, y);
        // Drops the codes of earlier frames, so an index into codes is the number of the frame
        // since the press.
        codes.clear();
        // 30 frames of 2 ticks: one click, then one every 15 ticks plus two frames.
        for (int32_t i = 0; i < 30; ++i)
            frame();
        // The button goes up and one frame sees it, so the next case starts with a fresh press and
        // not a continued hold.
        release(x, y);
        frame();
        EXPECT_EQ(clicks(), c.clicks);
        std::vector<size_t> at;
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i])
                at.push_back(i);
        // With the first click at index 1, the repeats fall at 11 and 21. A fourth would need
        // index 31, but the loop and the release frame fill only 0 to 30, hence three clicks.
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_EQ(at[i] - at[i - 1], 10u);   // 9 frames pass the deadline, one sees the new press
        EXPECT_EQ(FE_GetValue(VOLUME), c.value);
    }
    EXPECT_EQ(sounds(1004), 3);
}

TEST_F(WidgetPage, ATrackClickJumpsTheThumbAndNoStepAtTheCurrentPosition) {
    // Track 60..260, thumb 20 wide, five positions 45 pixels apart.
    struct Case {
        // The fractions below are (x - 60) / 50, the 200 pixel track over its four steps: 150
        // gives 90 / 50 = 1.8 and goes to 2. The thumb is then drawn at 60 + 45 * position, so
        // position 2 is at 150.
        int32_t x;
        int32_t value, thumbx;
        int32_t code;
    } cases[] = {
        {210, 3, 195, FE_EVSCROLLRIGHT},  // right of the thumb: nearest is 3
        {205, 3, 195, 0},                 // on the thumb at its own position
        {70, 0, 60, FE_EVSCROLLLEFT},     // left end
        {259, 4, 240, FE_EVSCROLLRIGHT},  // right end
        {150, 2, 150, FE_EVSCROLLLEFT},   // nearest of 1.8
        {129, 1, 105, FE_EVSCROLLLEFT},   // nearest of 1.38
    };
    // The cases form a chain, each starting where the last one left the thumb. The click at 205
    // gives no code only because the click at 210 has put the thumb at 195 to 215; reordering the
    // rows changes the expected codes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(clickat(c.x, 110), c.code);
        EXPECT_EQ(FE_GetValue(VOLUME), c.value);
        EXPECT_EQ(thumb()->x, c.thumbx);
    }
}

TEST_F(WidgetPage, SliderPositionsWrapAndThumbPlaces) {
    FeElement *v = named("VOLUME");
    struct Case {
        // The thumb's places follow from the 180 pixels it can travel over count - 1 steps. Four
        // positions are 60 apart, so position 2 is at 60 + 120 = 180; seven are 30 apart, so
        // position 5 is at 210.
        int32_t count, wrap, from, to;
        int32_t value, thumbx;
    } cases[] = {
        {5, 0, 0, -1, 0, 60},   {5, 1, 0, -1, 4, 240}, {5, 1, 4, 5, 0, 60},  {5, 0, 4, 5, 4, 240},
        {4, 0, 0, 1, 1, 120},   {4, 0, 0, 2, 2, 180},  {7, 0, 0, 3, 3, 150}, {7, 0, 0, 5, 5, 210},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " wrap " << c.wrap << " " << c.from << "->" << c.to);
        // With wrap set, a step below 0 goes to the last position and a step past the last goes to
        // 0. Without it, the value is held at the end it ran into.
        v->area.button.wrap = uint8_t(c.wrap);
        FE_SetSliderElem(v, c.from, 0);
        // The count is written straight into the element, so the starting position is set again
        // afterwards. The step to c.to then begins from a state that belongs to the new count.
        v->count = uint8_t(c.count);
        FE_SetSliderElem(v, c.from, 0);
        FE_SetSliderElem(v, c.to, 0);
        EXPECT_EQ(v->value, c.value);
        EXPECT_EQ(thumb()->x, c.thumbx);
    }
    int32_t count = 0, position = 0;
    EXPECT_EQ(FE_GetSlider(VOLUME, &count, &position), v);
    // The 7 is left over from the last row of the table.
    EXPECT_EQ(count, 7);
    // A failed lookup overwrites both results with -1, so the 7 read just before does not survive
    // as a stale answer.
    EXPECT_EQ(FE_GetSliderByName("NOSUCH", &count, &position), nullptr);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(position, -1);
}

TEST_F(WidgetPage, AFeedbackStepPressesItsArrowFor20Ticks) {
    FeElement *v = named("VOLUME"), *right = FE_FindByName(v, "SR");
    // The last argument asks for feedback: the arrow is shown pressed and the sound is played, as
    // if the player had clicked it.
    FE_SetSliderElem(v, 1, 1);
    EXPECT_EQ(right->value, FE_PRESSED);
    EXPECT_EQ(sounds(1004), 1);
    // Five ticks a frame put the fifth poll exactly on tick 20, which still counts as pressed. The
    // sixth, at tick 25, is the first one beyond the limit.
    ticksperframe = 5;
    for (int32_t i = 0; i < 5; ++i)   // polls at 0, 5, .. 20 ticks
        frame();
    EXPECT_EQ(right->value, FE_PRESSED);
    frame();   // the first poll after the 20 ticks puts it back
    EXPECT_EQ(right->value, FE_NORMAL);
}

TEST_F(WidgetPage, KeysGiveOneBitOnceWhenTheyGoDown) {
    struct Case {
        const char *down;
        uint32_t key;
    } cases[] = {
        {"keydown up", 0x1},   {"keydown down", 0x2},  {"keydown right", 0x4}, {"keydown left", 0x8},
        {"keydown return", 0x80}, {"keydown escape", 0x100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.down);
        feed(c.down);
        // Polls the keys directly instead of running a frame, so nothing on the page can use the
        // key before it is read.
        FE_PollKeys(&FeInputState);
        EXPECT_EQ(FE_GetKey(&FeInputState), c.key);
        EXPECT_EQ(FE_KeyController(), 0);
        // Held: reported once only.
        for (int32_t i = 0; i < 40; ++i) {
            // Forty polls of 2 ticks hold the key for 80 ticks, far past the point where a key in
            // the repeat mask would have come again. No mask is set here, so it must stay silent.
            TimerTicks += 2;
            FE_PollKeys(&FeInputState);
            ASSERT_EQ(FE_GetKey(&FeInputState), 0u) << i;
        }
        // Lets go of all six keys at once, whichever was down, and polls so that the release is
        // seen. Otherwise the next key would go down beside a held one.
        feed("keyup up\nkeyup down\nkeyup right\nkeyup left\nkeyup return\nkeyup escape");
        FE_PollKeys(&FeInputState);
    }
}

TEST(FrontEndKeys, SeveralRawBitsGiveNoKey) {
    struct Case {
        // Being a single bit is not enough: 0x2000 passes, while 0x4000 and 0x80000000 give 0
        // although each is one bit. 0x3 and 0x880 fail because they hold two.
        uint32_t raw, one;
    } cases[] = {{0, 0}, {0x1, 0x1}, {0x2000, 0x2000}, {0x4000, 0}, {0x3, 0}, {0x880, 0}, {0x80000000u, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(FE_OneHot(c.raw), c.one) << std::hex << c.raw;
}

TEST_F(WidgetPage, AControllersRepeatMaskRepeatsAfter15AndThen9Ticks) {
    // Repeating is chosen per key bit and per controller. Only bit 0x1, the up key, is set here,
    // and that is the key held below.
    FeInputState.controllers[0].repeatmask = 0x1;
    feed("keydown up");
    std::vector<uint32_t> at;
    // The poll comes before the tick is added, so t is the number of ticks passed since the key
    // went down. After 16 the repeats come every 9, at 25 and 34; the next, at 43, lies past the
    // loop.
    for (uint32_t t = 0; t < 40; ++t) {
        FE_PollKeys(&FeInputState);
        if (FeInputState.controllers[0].newkey)
            at.push_back(t);
        TimerTicks += 1;
    }
    feed("keyup up");
    // The countdown takes the ticks of the frame before, so the first repeat
    // comes one poll after 15 ticks have passed.
    EXPECT_EQ(at, (std::vector<uint32_t>{0, 16, 25, 34}));
}

TEST_F(WidgetPage, TextEntryTypesEditsAndEnds) {
    EXPECT_EQ(click("NAME"), FE_EVACTIVATE);
    ASSERT_EQ(FE_GetEditElem(), named("NAME"));
    // The underscore is the entry's cursor. It stands in the element's text while editing goes on
    // and is gone once the entry ends.
    EXPECT_STREQ(FE_Text(NAME), "Slugger_");
    type("s");
    frame();
    EXPECT_STREQ(FE_Text(NAME), "Sluggers_");
    EXPECT_TRUE(looks("widgets-editing"));
    // One key a frame: a frame's key flushes what else waits.
    key("backspace");
    frame();
    // The first backspace took the typed s and this one takes the r of the original text, so the
    // escape below has a real loss to undo.
    key("backspace");
    frame();
    EXPECT_STREQ(FE_Text(NAME), "Slugge_");
    key("escape");
    EXPECT_EQ(frame(), FE_EVTEXTESCAPE);
    EXPECT_STREQ(FE_Text(NAME), "Slugger");   // exactly what stood before
    EXPECT_EQ(FE_GetEditElem(), nullptr);
    EXPECT_EQ(sounds(1008), 1);

    // The escape above restored "Slugger", so this entry begins from that word and not from the
    // shortened one.
    click("NAME");
    type("!");
    frame();
    key("return");
    EXPECT_EQ(frame(), FE_EVTEXTENTER);
    EXPECT_STREQ(FE_Text(NAME), "Slugger!");

    // Tab also ends the entry, with its own code, and leaves "Slugger!" in place. The last entry
    // builds on that text and ends as "Slugger!x".
    click("NAME");
    key("tab");
    EXPECT_EQ(frame(), FE_EVTEXTTAB);

    // A click elsewhere ends the entry keeping the text.
    click("NAME");
    type("x");
    frame();
    click("DONE");
    EXPECT_EQ(FE_GetEditElem(), nullptr);
    EXPECT_STREQ(FE_Text(NAME), "Slugger!x");
}

TEST_F(WidgetPage, InsertedCharactersPassTheFilterTheWidthAndTheLimit) {
    FeElement *e = named("NAME");
    struct Case {
        // Filter 3 lets digits through, 1 digits and the point, 2 digits, hyphen, comma and space
        // but not the point, and 0 puts no such limit on the samples here. A refused character is
        // dropped and the ones after it are still tried.
        int32_t filter, limit;
        const char *before, *typed, *after;
    } cases[] = {
        {3, 39, "", "a1b2", "12"},        {1, 39, "", "1.5x", "1.5"},     {2, 39, "", "1-2, 3.", "1-2, 3"},
        {0, 39, "", "Ab 9!", "Ab 9!"},    {0, 5, "", "abcdefgh", "abcde"},
        // A box 200 pixels wide refuses what would overflow it, far below the limit.
        {0, 78, "", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        FE_SetEditFilter(c.filter);
        FE_SetMaxTextLength(c.limit);
        FE_CopyTextElem(e, c.before);
        // The filter, the limit and the starting text are all in place before the entry starts, so
        // no case inherits them from the one before.
        FE_StartTextEditElem(e);
        for (const char *p = c.typed; *p; ++p)
            FE_EditInsertChar(e, *p);
        // Ending with 0 keeps what was typed and takes the cursor off, so the limit of 5 leaves
        // exactly "abcde".
        FE_EndTextEdit(0);
        if (c.after) {
            EXPECT_STREQ(e->text, c.after);
        } else {
            // How many letters fit depends on the font, so the test only asks for more than five
            // and fewer than were typed.
            size_t n = strlen(e->text);
            EXPECT_GT(n, 5u);
            EXPECT_LT(n, strlen(c.typed));
            // FE_TextWidth measures in the font currently selected, so the element's own font has
            // to be chosen first. The underscore is added because the cursor had to fit in the box
            // as well.
            FE_SelectFontElem(e);
            std::string with = std::string(e->text) + "_";
            EXPECT_LT(FE_TextWidth(with.c_str()), e->w);
        }
    }
    FE_SetMaxTextLength(100);
    // The setter holds larger limits at 78; asking for 79, just one too many, is cut back in the
    // same way.
    EXPECT_EQ(FE_GetMaxTextLength(), 78);
    FE_SetMaxTextLength(79);
    EXPECT_EQ(FE_GetMaxTextLength(), 78);
}

TEST_F(WidgetPage, EditingNeverWritesACallersBuffer) {
    // The buffer has room for one more letter, so a write into it would show up as changed text
    // and not run past its end.
    static char caller[16] = "Caller";
    FeElement *e = named("NAME");
    e->text = caller;
    FE_StartTextEditElem(e);
    FE_EditInsertChar(e, 'Z');
    FE_EndTextEdit(0);
    EXPECT_STREQ(caller, "Caller");
    EXPECT_STREQ(e->text, "CallerZ");
    // Starting the entry moved the text into the element's own storage, and from then on e->text
    // points there and no longer at the caller's array.
    EXPECT_EQ(e->text, FE_OwnText(e));
}

TEST_F(WidgetPage, LetterSteppingPassesThroughABlank) {
    FeElement *e = named("NAME");
    struct Case {
        int32_t blank;
        const char *before;
        int32_t delta;
        // Only the last letter changes. With the blank allowed, the ring runs Z, blank, A, so "AZ"
        // steps to "A " and then to "AA"; without it, Z is followed directly by A. An empty text
        // has no letter to step and stays empty.
        const char *after;
    } cases[] = {{1, "AZ", 1, "A "}, {0, "AZ", 1, "AA"}, {1, "AA", -1, "A "}, {0, "AA", -1, "AZ"},
                 {1, "A ", 1, "AA"}, {1, "A ", -1, "AZ"}, {1, "AC", 2, "AE"}, {1, "", 1, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.delta);
        FeLetterStepBlank = c.blank;
        FE_CopyTextElem(e, c.before);
        FE_StartTextEditElem(e);
        FE_EditStepLetter(e, c.delta);
        FE_EndTextEdit(0);
        EXPECT_STREQ(e->text, c.after);
    }
}

TEST_F(WidgetPage, TypingWhileNothingIsEditedDiscardsTheClick) {
    int32_t x = 0, y = 0;
    centre("PLAY", &x, &y);
    move(x, y);
    press(x, y);
    release(x, y);
    // This frame sees the press, and the next one would normally return the click. The typed
    // letter arrives in between and must cancel it.
    frame();
    type("q");
    EXPECT_EQ(frame(), 0);
    EXPECT_TRUE(activated.empty());
}

TEST_F(WidgetPage, SpinnersStepWrapAndKeepTheirValueInRange) {
    // Static because the page goes on using the spinner by address: the clicks below change
    // s.value without s being passed again.
    static FeSpinner s{};
    s.left = SPINL;
    s.right = SPINR;
    s.textrow = SPINTEXT;
    s.minimum = 1;
    s.maximum = 3;
    s.value = 9;   // out of range: held to the maximum before it picks a text
    s.texts[0] = "Low";
    s.texts[1] = "Mid";
    s.texts[2] = "High";
    ASSERT_EQ(FE_InitSpinners(&s, 1), 1);
    EXPECT_EQ(s.value, 3);
    EXPECT_STREQ(FE_Text(SPINTEXT), "High");
    // The value stands at the maximum of 3, so a step to the right wraps to the minimum, 1. The
    // left arrow then wraps it back to 3.
    click("SPINR");
    EXPECT_EQ(s.value, 1);
    EXPECT_STREQ(FE_Text(SPINTEXT), "Low");
    EXPECT_EQ(sounds(1006), 1);
    click("SPINL");
    EXPECT_EQ(s.value, 3);
    // Both 0 and 4 lie outside 1 to 3, and after the two calls the spinner must still stand at 3.
    FE_SpinnerSet(&s, 0);
    FE_SpinnerSet(&s, 4);
    EXPECT_EQ(s.value, 3);
    FE_SpinnerSet(&s, 2);
    EXPECT_STREQ(FE_Text(SPINTEXT), "Mid");
    EXPECT_TRUE(looks("widgets-spinner"));

    FeSpinner wide = s;
    // The range includes both ends, so a minimum of 1 and a maximum of 26 need one text more than
    // the table holds, and the spinner is refused with 0.
    wide.maximum = wide.minimum + FE_SPINNERTEXTS;   // 26 values for 25 texts
    EXPECT_EQ(FE_InitSpinners(&wide, 1), 0);
}

TEST_F(WidgetPage, RadioGroupsChooseOneAndShowDisabledMembers) {
    static FeRadioGroup g;
    g = difficulty();
    // The disabled flags use the same index as rows, so entry 2 is HARD.
    g.disabled[2] = 1;
    ASSERT_EQ(FE_InitRadioGroup(&g), 1);
    EXPECT_EQ(FE_GetButtonLook(MEDIUM), FE_PRESSED);
    EXPECT_EQ(FE_GetButtonLook(HARD), FE_DISABLED);
    EXPECT_EQ(click("EASY"), FE_EVACTIVATE);
    // The click writes the member's value into the caller's group, 10 for EASY, so a screen can
    // read the choice from there.
    EXPECT_EQ(g.current, 10);
    EXPECT_EQ(FE_GetButtonLook(EASY), FE_PRESSED);
    EXPECT_EQ(FE_GetButtonLook(MEDIUM), FE_NORMAL);
    EXPECT_EQ(FE_GetButtonLook(HARD), FE_DISABLED);
    // A chosen member keeps its look against state changes.
    FE_SetButtonState(EASY, FE_NORMAL, 0);
    EXPECT_EQ(FE_GetValue(EASY), FE_PRESSED);
    frame();
    EXPECT_EQ(FE_GetButtonLook(EASY), FE_PRESSED);

    FeRadioGroup big{};
    // One member over the limit makes the whole group be refused with 0; it is not cut down to the
    // allowed number.
    big.count = FE_RADIOBUTTONS + 1;
    EXPECT_EQ(FE_InitRadioGroup(&big), 0);
}

TEST_F(WidgetPage, ButtonStatesFollowTheDisabledAndTimedRules) {
    FeElement *play = named("PLAY");
    // A disabled button ignores the request to highlight, so hovering cannot bring it back to
    // life. It has to be set to normal first.
    FE_SetButtonStateElem(play, FE_DISABLED, 0);
    FE_SetButtonStateElem(play, FE_HIGHLIGHTED, 0);   // only 0 leaves the disabled state
    EXPECT_EQ(FE_GetButtonLook(PLAY), FE_DISABLED);
    FE_SetButtonStateElem(play, FE_NORMAL, 0);
    EXPECT_EQ(FE_GetButtonLook(PLAY), FE_NORMAL);
    FE_SetButtonState(EASY, FE_HIGHLIGHTED, 10);   // not the focus: only its time ends it
    // After exactly 10 ticks the timed look still holds, and a few ticks later it is gone, so the
    // limit itself counts as inside the time.
    wait(10);
    EXPECT_EQ(FE_GetButtonLook(EASY), FE_HIGHLIGHTED);
    wait(4);
    EXPECT_EQ(FE_GetButtonLook(EASY), FE_NORMAL);

    // Disabling the slider reaches its parts: the left arrow takes the disabled look, and a click
    // at x 270, beyond the track's end at 260, gives no code. Enabling puts the parts back to
    // normal.
    FE_Disable(VOLUME);
    EXPECT_EQ(FE_GetButtonLookElem(FE_FindByName(named("VOLUME"), "SL")), FE_DISABLED);
    EXPECT_FALSE(FE_IsSelectableElem(named("VOLUME")));
    EXPECT_EQ(clickat(270, 110), 0);
    FE_Enable(VOLUME);
    EXPECT_EQ(FE_GetButtonLookElem(FE_FindByName(named("VOLUME"), "SR")), FE_NORMAL);
    // A look of -1 means not shown at all, and reading the look back gives the same -1.
    FE_SetButtonLook(LOCKED, -1);
    EXPECT_EQ(FE_GetButtonLook(LOCKED), -1);
    EXPECT_FALSE(FE_IsShown(LOCKED));
}

TEST_F(WidgetPage, HoveringHighlightsAndLeavingReleases) {
    moveto("PLAY");
    frame();
    EXPECT_EQ(FE_GetButtonLook(PLAY), FE_HIGHLIGHTED);
    EXPECT_TRUE(FE_IsHovered(PLAY));
    FE_SetButtonLook(OFF, FE_DISABLED);
    FE_SetSlider(VOLUME, -1, 3);
    EXPECT_TRUE(looks("widgets-states"));   // highlighted, disabled, the thumb at 3
    FE_SetButtonLook(OFF, FE_NORMAL);
    moveto("LOCKED");
    frame();
    EXPECT_EQ(FE_GetButtonLook(PLAY), FE_NORMAL);
    EXPECT_EQ(FE_GetButtonLook(LOCKED), FE_HIGHLIGHTED);
    // Here the pointer leaves LOCKED without reaching another button under test, so the highlight
    // must go because the pointer left and not because a new button took it.
    move(600, 300);
    frame();
    EXPECT_EQ(FE_GetButtonLook(LOCKED), FE_NORMAL);
}

TEST_F(WidgetPage, FramesStayWithinTheirCount) {
    // An animated image of three frames from the fixture's own art.
    FeElement *e = named("LISTMARK");
    // LISTMARK is turned into an animated image by hand. With a count of 3 its valid frames are 0
    // to 2.
    e->type = FE_ANIMIMAGE;
    e->count = 3;
    FE_SetFrameByName("LISTMARK", 2);
    EXPECT_EQ(e->value, 2);
    FE_SetFrameByName("LISTMARK", 3);
    EXPECT_EQ(e->value, 2);
    // A plain step stops at the last frame, whereas the next and previous calls wrap: from 2 on to
    // 0, then from 0 back to 2.
    FE_StepFrameElem(e, 1);
    EXPECT_EQ(e->value, 2);
    FE_NextFrameElem(e);
    EXPECT_EQ(e->value, 0);
    FE_PrevFrameElem(e);
    EXPECT_EQ(e->value, 2);
    // A frame of -1 leaves the 2 in place. It is ignored, not held to 0.
    FE_SetFrameByName("LISTMARK", -1);
    EXPECT_EQ(e->value, 2);
}

TEST_F(WidgetPage, TrappingThePointerCentresAndConfinesIt) {
    // The arguments are left, top, width and height, so the centre is 200 + 50 and 100 + 20. The
    // trap moves the pointer there at once.
    FE_TrapPointerRect(200, 100, 100, 40);
    readmouse();
    EXPECT_EQ(MouseRecord.x, 250);
    EXPECT_EQ(MouseRecord.y, 120);
    struct Case {
        // Positions outside are held to the nearest edge, and the far edges at 300 and 140 can
        // themselves be reached. A point inside is left alone.
        int32_t x, y, wantx, wanty;
    } cases[] = {{10, 10, 200, 100}, {600, 400, 300, 140}, {260, 130, 260, 130}};
    for (const Case &c : cases) {
        move(c.x, c.y);
        readmouse();
        EXPECT_EQ(MouseRecord.x, c.wantx);
        EXPECT_EQ(MouseRecord.y, c.wanty);
    }
    FE_ReleasePointer();
    move(10, 10);
    readmouse();
    EXPECT_EQ(MouseRecord.x, 10);
}

namespace {

// The modal tests' page callback: a script of what to do at which of the
// dialog's frames.
struct ModalScript {
    PageHarness *h;
    int32_t frames = 0;
    // Frames are numbered from 0, so -1 never matches and the callback never cancels.
    int32_t answerat = -1;   // frame at which the callback cancels
    std::function<void(int32_t)> at;
};
int32_t modalstep(void *arg) {
    ModalScript *m = static_cast<ModalScript *>(arg);
    // The frame number is taken before the counter goes up, so the first update is frame 0 and
    // frames ends as the number of updates made.
    int32_t f = m->frames++;
    if (m->at)
        m->at(f);
    // The dialog runs its frames inside a single call, so the test cannot step the clock from
    // outside. The callback adds the two ticks of each update itself.
    TimerTicks += 2;
    return f == m->answerat;
}

}  // namespace

TEST_F(WidgetPage, AModalPopupTrapsThePointerAndAnswersItsButton) {
    // Puts the pointer at a known place before it is saved, so that the comparison at the end
    // shows whether the dialog gave it back.
    move(100, 450);
    FePointerSave before;
    FE_SavePointer(&before);
    ModalScript m{this};
    int32_t x = 0, y = 0;
    centre("YES", &x, &y);
    bool confined = true;
    // Runs at each update of the dialog. It checks that the pointer is within the popup's box,
    // tries to pull it out at frame 2, and queues a full click on YES at frame 3, which the dialog
    // turns into its answer on a later frame.
    m.at = [&](int32_t f) {
        readmouse();
        FeElement *o = named("POPUP");
        if (MouseRecord.x < o->x || MouseRecord.x > o->x + o->w || MouseRecord.y < o->y || MouseRecord.y > o->y + o->h)
            confined = false;
        if (f == 2) {
            move(10, 10);   // stays inside
            EXPECT_TRUE(looks("widgets-modal"));
        }
        if (f == 3) {
            move(x, y);
            press(x, y);
            release(x, y);
        }
    };
    FE_SetPageCallback(modalstep, &m);
    // The answer is the position of the chosen button in the argument list, so YES gives 1.
    EXPECT_EQ(FE_ModalByName("POPUP", "YES", "NO", nullptr), 1);
    EXPECT_TRUE(confined);
    EXPECT_EQ(sounds(1008), 1);
    EXPECT_FALSE(FE_IsShown(POPUP));
    EXPECT_EQ(FE_GetInputRoot(), FePage.root);
    FePointerSave after;
    // By now the popup is hidden and input goes to the page's root again. The byte comparison
    // extends this to the whole saved pointer state, not only its position.
    FE_SavePointer(&after);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(FeQuitPopupEnabled, 1);
}

TEST_F(WidgetPage, AModalEndsByCallbackOrNotAtAll) {
    ModalScript m{this};
    m.answerat = 0;
    FE_SetPageCallback(modalstep, &m);
    uint32_t repaints = 0;
    // The callback returns nonzero on the first update, which ends the dialog with -1, an answer
    // that no button gives.
    EXPECT_EQ(FE_ModalByName("POPUP", "YES", "NO", nullptr), -1);
    EXPECT_EQ(m.frames, 1);   // one update
    (void)repaints;

    move(123, 234);
    FePointerSave before, after;
    FE_SavePointer(&before);
    // A popup that cannot be found gives 0 before any frame is run. The callback is still set, so
    // an unchanged m.frames proves that no loop started, and the pointer is not moved either.
    EXPECT_EQ(FE_ModalByName("NOSUCH", "YES", "NO", nullptr), 0);
    EXPECT_EQ(FE_ModalRun(nullptr, nullptr, nullptr, nullptr), 0);
    FE_SavePointer(&after);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(m.frames, 1);
}

TEST_F(WidgetPage, TheToolbarQuitsThroughItsPopupOrChangesScreen) {
    FeState.sequence = SEQ_NEWSEASON;
    FeState.index = 2;
    GameSetupBlock.mode = 1;
    // The second field is the screen to go to, so DONE sets nextid to 5. The 0 beside SETUP asks
    // for the quit popup, and the null name ends the table.
    const FeToolbarEntry table[] = {{"SETUP", 0}, {"DONE", 5}, {"ASK", FE_NEXTSCREEN}, {nullptr, 0}};
    ModalScript m{this};
    int32_t x = 0, y = 0;
    centre("QUITMODEYES", &x, &y);
    m.at = [&](int32_t f) {
        // Answers the popup's yes button from inside its own loop, since FE_HandleToolbar does not
        // return until the dialog is over.
        if (f == 1) {
            move(x, y);
            press(x, y);
            release(x, y);
        }
    };
    FE_SetPageCallback(modalstep, &m);
    click("SETUP");
    EXPECT_EQ(FE_HandleToolbar(table), FE_EVQUIT);
    // Quitting drops the season setup made at the top of the test: the sequence goes back to
    // exhibition, the next screen is 1 and the mode is cleared.
    EXPECT_EQ(FeState.sequence, SEQ_EXHIBITION);
    EXPECT_EQ(FeState.nextid, 1);
    EXPECT_EQ(GameSetupBlock.mode, 0);

    // Takes the script out once the dialog is done; the entries below change the screen without
    // asking.
    FE_SetPageCallback(nullptr, nullptr);
    click("DONE");
    EXPECT_EQ(FE_HandleToolbar(table), 1);
    EXPECT_EQ(FeState.nextid, 5);
    click("PLAY");   // a button the table does not name
    EXPECT_EQ(FE_HandleToolbar(table), 0);
    // The toolbar acts on the element that has the focus, which the clicks above had set. With no
    // focus there is nothing to look up, and the answer is 0.
    FE_SetFocusElem(nullptr);
    EXPECT_EQ(FE_HandleToolbar(table), 0);
}

TEST_F(WidgetPage, AnInactiveWindowPausesThePage) {
    feed("focus 0");
    FeElement *title = named("TITLE");
    // Changing the text marks the element as changed, and drawing clears the mark. That makes the
    // flag a witness of whether a frame was drawn.
    FE_CopyTextElem(title, "Paused");
    EXPECT_EQ(click("PLAY"), 0);
    EXPECT_TRUE(activated.empty());
    EXPECT_TRUE(title->flags & FEF_CHANGED);   // nothing was drawn
    feed("focus 1");
    frame();
    EXPECT_FALSE(title->flags & FEF_CHANGED);
    EXPECT_EQ(click("PLAY"), FE_EVACTIVATE);
}

TEST_F(WidgetPage, ADraggedElementFollowsThePointerUntilReleased) {
    // The drag callback is a lambda without captures, so its counters have to be static. They are
    // cleared by hand because statics keep their values if the test is run again.
    static int32_t moves, releases;
    moves = releases = 0;
    FeElement *e = named("LISTMARK");
    move(445, 195);
    feed("down left 445 195");
    FE_StartDrag(e, -1, 0, 0, 0, [](FeElement *, int32_t released) { (released ? releases : moves)++; });
    EXPECT_EQ(FE_GetDragElem(), e);
    move(100, 300);
    EXPECT_EQ(frame(), 0);
    // The pointer took hold 5 pixels in from the element's corner on each axis, and that distance
    // is kept: 100 - 5 and 300 - 5.
    EXPECT_EQ(e->x, 95);
    EXPECT_EQ(e->y, 295);
    release(100, 300);
    frame();
    EXPECT_EQ(FE_GetDragElem(), nullptr);
    // The release came at the place already reached, so it is reported once as a release and not
    // as a second move.
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(releases, 1);
}

TEST_F(WidgetPage, ListMenusSkipDisabledItemsAndScroll) {
    static FeListMenu menu{};
    menu = {};
    // last is the index of the final item, not a count. With span at 2, the items from first to
    // first + 2 are visible, three at a time.
    menu.last = 4;
    menu.span = 2;
    menu.spacing = 6;
    const char *items[] = {"ITEM0", "ITEM1", "ITEM2", "ITEM3", "ITEM4"};
    for (int32_t i = 0; i < 5; ++i)
        menu.items[i] = named(items[i]);
    menu.highlight = named("LISTHIGH");
    menu.marker = named("LISTMARK");
    menu.up = named("LISTUP");
    menu.down = named("LISTDOWN");
    menu.smallshape = menu.highlight->shape;
    menu.largeshape = menu.highlight->shape;
    FE_ListMenuPlace(&menu);
    // The highlight is 10 pixels wider than the item on either side: 120 + 20 wide, starting at
    // 340 - 10. The marker begins where it ends, at 330 + 140 = 470.
    EXPECT_EQ(menu.highlight->w, 140);   // the item is 120 wide
    EXPECT_EQ(menu.highlight->x, 330);
    EXPECT_EQ(menu.marker->x, 470);
    menu.items[2]->value = FE_DISABLED;
    FE_ListMenuDown(&menu);
    EXPECT_EQ(menu.current, 1);
    FE_ListMenuDown(&menu);   // past the disabled item, scrolling one
    EXPECT_EQ(menu.current, 3);
    // Showing item 3 needs the window to move from 0..2 to 1..3, so it scrolls by one although the
    // choice moved by two, and item 0 is hidden.
    EXPECT_EQ(menu.first, 1);
    EXPECT_FALSE(FE_IsShownElem(menu.items[0]));
    EXPECT_TRUE(FE_IsShownElem(menu.items[3]));
    EXPECT_EQ(menu.items[3]->y, 236);
    EXPECT_EQ(FE_GetButtonLookElem(menu.down), FE_HIGHLIGHTED);
    EXPECT_TRUE(looks("widgets-listmenu"));
    FE_ListMenuUp(&menu);
    EXPECT_EQ(menu.current, 1);
    menu.items[4]->value = FE_DISABLED;
    // Sets the choice directly, so the step down meets the disabled last item and finds nothing
    // enabled after it.
    menu.current = 3;
    FE_ListMenuDown(&menu);   // the last is disabled: back up to an enabled one
    EXPECT_EQ(menu.current, 3);
    // The array has room for more than the five items used, and the unused places are null, so
    // they are skipped.
    for (FeElement *e : menu.items)
        if (e)
            e->value = FE_DISABLED;
    int32_t before = menu.current;
    // With nothing enabled, the search for another item has to end in both directions and leave
    // the choice alone.
    FE_ListMenuDown(&menu);
    FE_ListMenuUp(&menu);
    EXPECT_EQ(menu.current, before);
    // A narrow item still gets a highlight 104 wide, centred on it.
    menu.items[before]->w = 40;
    FE_ListMenuPlace(&menu);
    EXPECT_EQ(menu.highlight->w, 104);
    // 40 + 20 would give 60, which is below the least width of 104. The missing 44 are shared
    // between both sides, so it starts 22 further left, at 308, and its centre, 360, is also the
    // item's.
    EXPECT_EQ(menu.highlight->x, 340 - 10 - 22);
}

TEST_F(WidgetPage, TheHumanSideComesFromThePlayingSlots) {
    struct Case {
        uint8_t sides[5];
        // An answer of 2 means that no side was found. With 1 and 0 in the first two slots the
        // answer is 0, so the first slot alone does not settle it. The fifth slot's 0 in the last
        // case does not count.
        int32_t human;
    } cases[] = {{{2, 2, 2, 2, 2}, 2}, {{2, 1, 2, 2, 2}, 1}, {{1, 0, 2, 2, 2}, 0}, {{2, 2, 2, 2, 0}, 2}};
    uint8_t saved[INPUT_CONTROLLERS];
    // The sides are global and outlive the test, so the whole array is saved here and put back
    // after the loop, though the cases only write five entries.
    memcpy(saved, ControllerSides, sizeof saved);
    for (const Case &c : cases) {
        memcpy(ControllerSides, c.sides, 5);
        EXPECT_EQ(FE_HumanSide(), c.human);
    }
    memcpy(ControllerSides, saved, sizeof saved);
}

TEST_F(WidgetPage, QueriesByRowAnswerZeroForAnAbsentElement) {
    FeNameEntry empty[] = {{"NOSUCH", nullptr}, {nullptr, nullptr}};
    // SetUp has already opened the widget page, so it is ended and closed before another table can
    // be opened.
    FE_EndPage();
    FE_ClosePage();
    open(empty);
    EXPECT_EQ(FE_HasFocus(0), 0);
    EXPECT_EQ(FE_IsPressed(0), 0);
    EXPECT_EQ(FE_IsHovered(0), 0);
    EXPECT_EQ(FE_IsClicked(0), 0);
    EXPECT_EQ(FE_GetValue(0), -1);
    EXPECT_EQ(FE_GetButtonLook(0), -1);
    EXPECT_EQ(FE_PointInRect(10, 10, 10, 10, 5, 5), 0);   // edges are outside
    EXPECT_EQ(FE_PointInRect(11, 11, 10, 10, 5, 5), 1);
    // These setters return nothing to compare. The calls are here because each must cope with a
    // row that has no element.
    FE_SetButtonState(0, 1, 0);
    FE_SetSlider(0, 3, 1);
    FE_TrapPointer(0);
}

TEST_F(WidgetPage, ALayoutTheInstallLacksIsFatalAndStartsNothing) {
    // Must exist before the load, so that it records the fatal report and the test can go on to
    // look at the state left behind.
    FatalCatcher catcher;
    FeNameEntry table[] = {{"PLAY", nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(FE_LoadPage(table, nullptr, "missing.fel"), 0);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_NE(catcher.last().find("missing.fel"), std::string::npos);
    // The widget page from SetUp was open until the failed load, so null here means that neither
    // the old page nor a half-built one is left.
    EXPECT_EQ(FePage.root, nullptr);
    EXPECT_EQ(FeNames, nullptr);
}

TEST_F(WidgetPage, APadAfterAGameIsStillAvailableAndReadsItsButtons) {
    // A game that ended left its phase byte set; no network game runs.
    PlatJoyCaps caps[2] = {};
    PlatJoyState states[2] = {};
    for (PlatJoyCaps &c : caps) {
        std::snprintf(c.product, sizeof c.product, "Pad");
        c.buttons = 10;
        // The axes rest at 0x7FFF, the middle of a range up to 65535, and the hat is centred, so
        // neither adds a direction. This matters because several raw bits at once give no key.
        c.xmax = c.ymax = 65535;
        c.has = 0;
    }
    for (PlatJoyState &s : states)
        s = {0, 0x7FFF, 0x7FFF, 0, 0, 0, 0, PLAT_POVCENTRED};
    states[1].buttons = 1u << 2;   // X: Enter for the front end
    plat_headlessjoysticks(2, caps, states);
    // Makes the input code look at the devices again after they were swapped. The same call at the
    // end of the test drops the scripted pads.
    INPUT_ForgetJoysticks();
    GameArea.status.phase = 3;
    GameArea.status.network = 0;
    EXPECT_EQ(INPUT_DeviceAvailable(3), 1);
    FE_PollKeys(&FeInputState);
    EXPECT_EQ(FE_GetKey(&FeInputState), 0x80u);
    // The pressed button is on the second pad and is reported as controller 3, the same number
    // asked about above.
    EXPECT_EQ(FE_KeyController(), 3);
    GameArea.status.phase = 0;
    plat_headlessjoysticks(0, nullptr, nullptr);
    INPUT_ForgetJoysticks();
}

TEST_F(WidgetPage, ThePointerModeRemembersTheLargerSizeAndDragLimits) {
    FE_ResetPointerMode();
    EXPECT_EQ(FE_GetPointerMode(), FE_POINTERFREE);
    EXPECT_EQ(FePointer.w, 9);    // the pointer image
    EXPECT_EQ(FePointer.h, 14);
    FeElement *mark = named("LISTMARK"), *play = named("PLAY");
    // The pointer's size is the larger of its image and the carried element in each direction, so
    // 9 x 14 becomes 20 x 20.
    FE_PointerDragElem(mark);     // 20 x 20: wider, taller
    EXPECT_EQ(FE_GetPointerMode(), FE_POINTERCARRY);
    EXPECT_EQ(FePointer.w, 20);
    EXPECT_EQ(FePointer.h, 20);
    FE_ResetPointerMode();
    // Works on a copy, so the page's own element keeps its size.
    FeElement small = *mark;
    small.w = 4;
    small.h = 4;
    FE_PointerDragArea(&small);   // smaller: the image's size stays
    EXPECT_EQ(FE_GetPointerMode(), FE_POINTERAREA);
    EXPECT_EQ(FePointer.w, 9);
    EXPECT_EQ(FePointer.h, 14);
    frame();                      // every mode draws within the page
    FE_HidePointer();
    frame();
    FE_ShowPointer();
    EXPECT_EQ(FE_GetPointerMode(), FE_POINTERFREE);

    FePointerSave before, after;
    FE_SavePointer(&before);
    FE_StartDrag(play, -1, 0, 0, 0, nullptr);   // -1: the limits stay
    FE_SavePointer(&after);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    // Drops the drag by hand, with no release event, so that the next one starts from nothing.
    FeDrag = {};
    // Here the first two limits are real: a pointer sent to 0, 0 is held at 100, 100.
    FE_StartDrag(play, 100, 100, 200, 150, nullptr);
    move(0, 0);
    readmouse();
    EXPECT_EQ(MouseRecord.x, 100);
    EXPECT_EQ(MouseRecord.y, 100);
    FeDrag = {};
    // The limits are global, so the saved state is put back and the confinement does not outlast
    // the test.
    FE_RestorePointer(&before);
}

TEST_F(PageHarness, AStandInScreenGoesBackToItsOpenerFromBackOrNext) {
    // The stand-in page's own loop runs inside the screen: the click waits
    // latched for its first frames, and a clock thread ends the loop after
    // its unseen time should the click be lost.
    for (const char *button : {"BACK", "FORWARD"}) {
        SCOPED_TRACE(button);
        // Emptied for each button, so a single 1007 sound belongs to this round.
        FeSoundLog = {};
        FeState.returnid = 20;
        FeState.runningid = 2;
        FeState.nextid = 0;
        // The x depends on the button's first letter: 100 for BACK and 540 for FORWARD. All three
        // events are queued before the screen starts, because its run does not return until it is
        // finished.
        move(button[0] == 'B' ? 100 : 540, 435);
        press(button[0] == 'B' ? 100 : 540, 435);
        release(button[0] == 'B' ? 100 : 540, 435);
        // The thread reads this flag by reference while the test goes on to write it, so it has to
        // be atomic.
        std::atomic<bool> done{false};
        std::thread clock([&] {
            while (!done) {
                TimerTicks += 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        ScreenTable[1].run();
        // The flag is set only after the screen has returned, and the thread is joined before the
        // flag goes out of scope. Until then the clock moves one tick about every 5 milliseconds.
        done = true;
        clock.join();
        // Both buttons lead to returnid, so either round must end at screen 20.
        EXPECT_EQ(FeState.nextid, 20);
        EXPECT_EQ(sounds(1007), 1);   // the button was chosen, the time did not run out
        EXPECT_EQ(FePage.root, nullptr);
    }
}
