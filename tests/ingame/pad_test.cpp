// The controller queries: the numbered conditions of every test kind over
// both scheme tables, the direction folds, bases, pitch choice and the
// side-wide questions.
#include <gtest/gtest.h>

#include <cstring>

#include "ballgame/loop.h"
#include "data/nvram.h"
#include "ingame/pad.h"

namespace {

// Feeds hand-built controller records to the pad queries and compares the answers, mostly through
// tables of literal rows. The tests share the global GameArea, so SetUp blanks the records, sides,
// actor links and ball-handling state first, and one test calls it again for each row. A query
// about a record needs only rec(), while a query that starts from an actor or depends on one also
// needs link(), which joins the two. Nothing here polls a device: pressed and held are whatever
// the row says, including combinations a real poll might not produce.
struct Pads : testing::Test {
    void SetUp() override {
        std::memset(GameArea.controllers, 0, sizeof GameArea.controllers);
        // Side 2 belongs to neither team, so until a test gives a controller side 0 or 1, the
        // side-wide questions find no person on either team.
        std::memset(GameArea.status.controllersides, 2, 8);
        for (FieldActor &a : GameArea.actors) a.controller = 0;
        GameArea.roles.holder = 0;
        GameArea.field.throwby = 0;
        GameLoop.network = 0;
        // A heading of zero leaves view directions unturned. The hook is global, so setting it
        // here also undoes the replacement made by the view direction test.
        INPUT_PadHeading = [] { return 0; };
    }
    // Overwrites the input fields of one record but not its actor, so a link made earlier survives
    // and the tests can refill a linked controller row after row.
    ControllerRecord &rec(int32_t i, uint16_t kind, uint32_t pressed, uint32_t held, int32_t dir) {
        ControllerRecord &c = GameArea.controllers[i];
        c.kind = kind;
        c.pressed = pressed;
        c.held = held;
        c.direction = uint16_t(dir);
        c.index = uint16_t(i);
        return c;
    }
    // Writes both ends of the link. The actor stores the controller number plus one because 0
    // means no controller, so controller 0 is stored as 1; the record stores the actor's offset.
    FieldActor *link(int32_t actor, int32_t controller) {
        FieldActor *a = &GameArea.actors[actor];
        a->controller = uint32_t(controller + 1);
        GameArea.controllers[controller].actor = GAME_ActorOffset(a);
        return a;
    }
};

constexpr int32_t N = PAD_NODIR;

// Each row gives one record and one question. In the first rows scheme 0 has its switch button at
// 0x20: pressed 0x24 still passes because 0x4 is a direction bit, while held 0x30 fails because
// 0x10 is another button. Scheme 3 moves the switch button to 0x40, so the same 0x20 is refused
// there. Condition numbers are only meaningful together with a kind, as 49 and 50 show by
// answering differently for kinds 3 and 5.
TEST_F(Pads, ConditionsOfEveryKindOverBothSchemes) {
    struct Case {
        uint16_t scheme;
        int32_t kind, condition;
        uint32_t pressed, held;
        int32_t dir;
        bool want;
    } cases[] = {
        // general: the switch button alone, the direction bits ignored
        {0, 1, 1, 0x20, 0x20, N, true},
        {0, 1, 1, 0x24, 0x24, 0x100, true},
        {0, 1, 1, 0x20, 0x30, N, false},
        {3, 1, 1, 0x40, 0x40, N, true},
        {3, 1, 1, 0x20, 0x20, N, false},
        {0, 1, 2, 0, 0xA0, N, true},
        // the alignment shortcuts: one modifier alone and a button pressed
        {0, 1, 3, 0, 0x1000, N, true},
        {0, 1, 3, 0, 0x1200, N, false},
        {0, 1, 4, 0x10, 0x1010, N, true},
        {0, 1, 4, 0x10, 0x2010, N, false},
        {0, 1, 7, 0, 0x2000, N, true},
        {0, 1, 7, 0, 0x3000, N, false},
        {0, 1, 11, 0x4, 0x1004, N, true},
        {0, 1, 12, 0x800, 0x1800, N, true},
        {0, 1, 18, 0x20, 0x2020, N, true},
        {0, 1, 20, 0x10, 0x1010, N, false},
        // crowd buttons, pause, view, skip
        {0, 1, 21, 0x10, 0x10, N, true},
        {0, 1, 21, 0x30, 0x30, N, false},
        {0, 1, 25, 0x80, 0x80, N, true},
        {0, 1, 25, 0x81, 0x81, N, false},
        {0, 1, 26, 0x100, 0x100, N, true},
        {0, 1, 27, 0x40, 0x40, N, true},
        {0, 1, 27, 0x80, 0x80, N, false},
        {0, 1, 28, 0xFFFF, 0xFFFF, N, false},
        // running; condition 49 is H against M[12] here, the first-base rule in batting
        {0, 3, 33, 0, 0x40, N, true},
        {3, 3, 33, 0, 0x20, N, true},
        {3, 3, 33, 0, 0x40, N, false},
        {0, 3, 48, 0, 0x200, N, true},
        {0, 3, 49, 0, 0x400, N, true},
        {0, 5, 49, 0, 0x400, 0x100, false},
        {0, 5, 49, 0, 0x4, 0x100, true},
        {0, 3, 50, 0, 0, 0x100, true},
        {0, 3, 50, 0, 0, N, false},
        {0, 3, 51, 0, 0x20, 0x200, false},
        {0, 3, 51, 0, 0x20, 0x300, true},
        // pitching
        {0, 4, 35, 0x40, 0x40, N, true},
        {0, 4, 35, 0, 0x40, N, false},
        {3, 4, 35, 0, 0x11, N, true},
        {3, 4, 35, 0, 0x10, N, false},
        {0, 4, 36, 0, 0x41, N, true},
        {0, 4, 36, 0, 0x240, N, true},   // 0x200 and 0x400 lie outside the compared bits
        {0, 4, 36, 0, 0x50, N, false},
        {0, 4, 38, 0, 0x10, 0x100, true},
        {0, 4, 38, 0, 0x10, N, false},
        {0, 4, 39, 0, 0x200, N, true},
        {0, 4, 41, 0, 0x21, N, true},
        // batting
        {0, 5, 42, 0, 0x800, N, true},
        {0, 5, 42, 0, 0x1800, N, false},
        {3, 5, 42, 0, 0x800, N, false},
        {0, 5, 44, 0, 0x10, N, true},
        {0, 5, 45, 0, 0x2040, N, true},
        {0, 5, 45, 0, 0x2010, N, false},
        {0, 5, 46, 0, 0x201, N, true},
        {3, 5, 47, 0, 0x4, N, false},
        {0, 5, 50, 0, 0x10, 0x300, true},
        {0, 5, 50, 0, 0, 0x100, false},
        {0, 5, 54, 0, 0x20, 0x200, true},
        {0, 5, 54, 0, 0x20, N, false},
        // kinds without conditions
        {0, 0, 1, 0x20, 0x20, N, false},
        {0, 6, 1, 0x20, 0x20, N, false},
        {0, -1, 1, 0x20, 0x20, N, false},
    };
    for (const Case &c : cases) {
        // Record 0 is reused for the whole table; rec() replaces every input the row names, so no
        // buttons carry over from the row before.
        ControllerRecord &r = rec(0, c.scheme, c.pressed, c.held, c.dir);
        // The query is compared with zero first, so a condition may answer with any nonzero value
        // and still count as met.
        EXPECT_EQ(INPUT_TestKind(&r, c.kind, c.condition) != 0, c.want)
            << "scheme " << c.scheme << " kind " << c.kind << " condition " << c.condition << " P " << std::hex
            << c.pressed << " H " << c.held << " dir " << c.dir;
    }
    // A null record must answer 0 for every pairing, including the kinds -1, 0 and 6 that have no
    // conditions and condition numbers beyond those in the table.
    for (int32_t kind = -1; kind <= 6; ++kind)
        for (int32_t condition = 0; condition <= 60; ++condition)
            EXPECT_EQ(INPUT_TestKind(nullptr, kind, condition), 0) << kind << " " << condition;
}

// The same buttons mean different things with and without the ball. Condition 30 accepts 0x10 only
// from a fielder who is not holding it, and condition 32 accepts a bare direction from the holder
// but refuses it once 0x10 is held, unless his throw has already started.
TEST_F(Pads, FieldingConditionsFollowTheBallHolder) {
    struct Case {
        bool holds;
        int32_t condition;
        uint32_t held;
        int32_t dir;
        bool throwstarted, want;
    } cases[] = {
        {true, 28, 0x800, N, false, true},   {false, 28, 0x800, N, false, false},
        {true, 30, 0x10, N, false, false},   {false, 30, 0x10, N, false, true},
        {true, 31, 0x40, N, false, true},    {false, 31, 0x40, N, false, true},
        {true, 32, 0, 0x100, false, true},   {true, 32, 0x40, 0x100, false, false},
        {true, 32, 0x10, 0x100, false, false}, {true, 32, 0x10, 0x100, true, true},
        {true, 32, 0, N, false, false},      {false, 32, 0x800, 0x100, false, true},
    };
    for (const Case &c : cases) {
        // Clears the holder and throwby left by the previous row; otherwise one started throw
        // would affect the rows after it.
        SetUp();
        FieldActor *a = link(3, 0);
        rec(0, 0, 0, c.held, c.dir);
        // In the other case actor 4 gets the ball, so these rows test a ball held by somebody else
        // rather than a ball nobody holds.
        if (c.holds) GameArea.roles.holder = GAME_ActorOffset(a);
        else GameArea.roles.holder = GAME_ActorOffset(&GameArea.actors[4]);
        // throwby is one-based like the controller links: actor 3 throwing is stored as 4, and 0
        // means no throw.
        if (c.throwstarted) GameArea.field.throwby = uint8_t(1 + (c.holds ? 3 : 4));
        EXPECT_EQ(INPUT_TestKind(&GameArea.controllers[0], TEST_FIELDING, c.condition) != 0, c.want)
            << "holds " << c.holds << " condition " << c.condition << " held " << std::hex << c.held;
    }
}

// Direction 0x000 names second base and 0x100 names first. For a runner on base 1, second lies
// ahead, so 52 is met, and first is the base to return to, so 53 is met.
TEST_F(Pads, RunnersAdvanceAndGoBackByTheBaseTheStickNames) {
    FieldActor *runner = link(12, 1);
    runner->base = 1;
    struct Case { int32_t dir, condition; bool want; } cases[] = {
        {0x000, 52, true},   // second from first
        {0x100, 52, false},
        {0x100, 53, true},   // back to first
        {0x000, 53, false},
    };
    for (const Case &c : cases) {
        // The go-back rows also hold 0x20 and the advance rows hold nothing. Both rows for 53 have
        // the button down, so their different answers come from the direction alone.
        rec(1, 0, 0, c.condition == 53 ? 0x20 : 0, c.dir);
        EXPECT_EQ(INPUT_TestKind(&GameArea.controllers[1], TEST_RUNNING, c.condition) != 0, c.want)
            << c.condition << " dir " << c.dir;
    }
    // The direction table below numbers home as 0, so a plain comparison with base 3 would put it
    // behind this runner.
    runner->base = 3;
    rec(1, 0, 0, 0, 0x200);   // home from third: home counts as base 4
    EXPECT_TRUE(INPUT_TestKind(&GameArea.controllers[1], TEST_RUNNING, 52));
}

// A full turn is 0x400 and halves round up. For 0x40, eight ways gives 0x80 but four ways gives 0;
// for 0x80, four ways gives 0x100. 0x3F0 rounds past the top and wraps to 0, whereas 0x400 itself
// means no direction and must come through unfolded, as sector 8.
TEST_F(Pads, DirectionsFoldAndWrap) {
    struct Case { int32_t d, dir8, sector, dir4, base; } cases[] = {
        {0x3F0, 0, 0, 0, 2},       {0x40, 0x80, 1, 0, 2},        {0x80, 0x80, 1, 0x100, 1},
        {0x200, 0x200, 4, 0x200, 0}, {0x2C0, 0x300, 6, 0x300, 3}, {0x400, 0x400, 8, 0x400, 0x13},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(INPUT_Dir8(c.d), c.dir8) << std::hex << c.d;
        EXPECT_EQ(INPUT_DirSector(c.d), c.sector) << std::hex << c.d;
        EXPECT_EQ(INPUT_Dir4(c.d), c.dir4) << std::hex << c.d;
        EXPECT_EQ(INPUT_BaseHeld(&rec(0, 0, 0, 0, c.d)), c.base) << std::hex << c.d;
    }
    EXPECT_EQ(INPUT_BaseHeld(nullptr), PAD_NOBASE);
}

TEST_F(Pads, ViewDirectionTurnsByTheHeadingOnlyWhenThereIsADirection) {
    static int32_t asked;
    // The counter is static so that the captureless lambda can reach it, and it is cleared here
    // because a static keeps its value if the test is repeated.
    asked = 0;
    INPUT_PadHeading = [] { return ++asked, 0x100; };
    // The heading is subtracted and the result wrapped: 0x80 - 0x100 is -0x80, which becomes 0x380
    // within a turn of 0x400.
    EXPECT_EQ(INPUT_CtrlViewDir(&rec(0, 0, 0, 0, 0x80)), 0x380);
    EXPECT_EQ(asked, 1);
    // Without a direction the none value must pass through unturned. The count staying at 1 shows
    // that the heading was not even asked for.
    EXPECT_EQ(INPUT_CtrlViewDir(&rec(0, 0, 0, 0, N)), N);
    EXPECT_EQ(asked, 1);
}

TEST_F(Pads, ActorFormsAnswerTheNoneValueWithoutController) {
    FieldActor *free = &GameArea.actors[5];
    EXPECT_EQ(INPUT_ActorDir(free), N);
    EXPECT_EQ(INPUT_ActorDir8(free), N);
    EXPECT_EQ(INPUT_BaseChoice(free), PAD_NOBASE);
    EXPECT_EQ(INPUT_ButtonClass(free), 0);
    EXPECT_EQ(INPUT_PitchChoice(free), PAD_NOPITCH);
    // Asking an actor without a controller whether he chose no base is answered yes, so callers
    // can test for the none value like any other base.
    EXPECT_EQ(INPUT_IsBaseChoice(free, PAD_NOBASE), 1);
    EXPECT_EQ(INPUT_IsBaseChoice(free, 1), 0);
    EXPECT_EQ(INPUT_IsBaseChoice(nullptr, PAD_NOBASE), 1);
    FieldActor *held = link(6, 2);
    // Filling the record after linking is fine because rec() keeps the actor. Direction 0x100
    // names first base, hence the yes for base 1 only.
    rec(2, 0, 0, 0, 0x100);
    EXPECT_EQ(INPUT_ActorDir(held), 0x100);
    EXPECT_EQ(INPUT_IsBaseChoice(held, 1), 1);
    EXPECT_EQ(INPUT_IsBaseChoice(held, 2), 0);
    EXPECT_EQ(INPUT_IsBaseChoice(held, PAD_NOBASE), 0);
}

TEST_F(Pads, PitchChoiceTakesTheLowestSlotOfTheRepertoire) {
    // The types differ from their slot numbers, so returning the slot instead of the pitch would
    // show: slot 2 must answer 5.
    const int32_t types[4] = {1, 3, 5, 7};
    struct Case { uint16_t kind; uint32_t held; int32_t n, want; } cases[] = {
        {0, 0x840, 4, 1},    // two buttons: the lower slot
        {0, 0x20, 4, 7},
        {0, 0x20, 3, PAD_NOPITCH},   // a three-pitch pitcher ignores the fourth
        {0, 0x10, 3, 5},
        {0, 0x0, 4, PAD_NOPITCH},
        {0, 0x840, 0, PAD_NOPITCH},
        {3, 0x8, 4, 3},      // kind 3 by the direction bits
        {3, 0x6, 4, 5},
        {3, 0x10, 4, PAD_NOPITCH},
    };
    // The count limits which slots are looked at. 0x20 selects slot 3, which gives 7 with four
    // pitches and no pitch with three; with a count of 0 no button can choose anything.
    for (const Case &c : cases)
        EXPECT_EQ(INPUT_PitchChoiceFrom(&rec(0, c.kind, 0, c.held, N), types, c.n), c.want)
            << "kind " << c.kind << " held " << std::hex << c.held << " n " << c.n;
    EXPECT_EQ(INPUT_PitchChoiceFrom(nullptr, types, 4), PAD_NOPITCH);
}

// Class 0 is kept for a missing record; an existing record gives 1 or 2 even with nothing pressed.
// Which presses give 2 depends on the scheme: 0x800 does in scheme 0 but not in scheme 3.
TEST_F(Pads, ButtonClassSkillAndSideQuestions) {
    struct Case { uint16_t kind; uint32_t pressed; int32_t want; } classes[] = {
        {0, 0x1, 2}, {0, 0x800, 2}, {0, 0x10, 1}, {0, 0, 1}, {3, 0x20, 2}, {3, 0x800, 1},
    };
    for (const Case &c : classes)
        EXPECT_EQ(INPUT_ButtonClassOf(&rec(0, c.kind, c.pressed, 0, N)), c.want) << c.kind << " " << c.pressed;
    EXPECT_EQ(INPUT_ButtonClassOf(nullptr), 0);

    // SetUp does not touch the setup options, so the test saves them and puts them back itself.
    uint32_t options = GameSetupBlock.options;
    // Packs difficulty 2 at bit 9 and computer skill 1 at bit 11. The visitor, played by a person,
    // gets 2, and the home actor gets 2 - 1 = 1.
    GameSetupBlock.options = 2u << 9 | 1u << 11;
    // Controller 4 is the only one with a team, which makes side 1 human and side 0 the computer's
    // for the questions below.
    GameArea.status.controllersides[4] = 1;
    FieldActor *visitor = &GameArea.actors[GAME_FIELDSLOTS];
    ACTOR_SetSideSlot(visitor, 1, 0);
    FieldActor *home = &GameArea.actors[0];
    ACTOR_SetSideSlot(home, 0, 0);
    EXPECT_EQ(INPUT_SkillLevel(nullptr), 1);
    EXPECT_EQ(INPUT_SkillLevel(visitor), 2);   // a person: the difficulty
    EXPECT_EQ(INPUT_SkillLevel(home), 1);      // the computer: 2 minus its skill
    GameSetupBlock.options = options;
    EXPECT_EQ(INPUT_SideHuman(1), 1);
    EXPECT_EQ(INPUT_SideHuman(0), 0);
    EXPECT_EQ(INPUT_ActorIsHuman(visitor), 1);
    EXPECT_EQ(INPUT_ActorIsHuman(nullptr), 0);

    // A record of side 2 counts for side -1 only.
    rec(5, 0, 0x40, 0x40, N);
    EXPECT_EQ(INPUT_AnySide(-1, TEST_GENERAL, 27), 1);
    EXPECT_EQ(INPUT_AnySide(1, TEST_GENERAL, 27), 0);
    rec(4, 0, 0x10, 0x10, N);
    // 0x10 meets condition 27 just as 0x40 did, but this record belongs to side 1, so the side now
    // answers yes.
    EXPECT_EQ(INPUT_AnySide(1, TEST_GENERAL, 27), 1);

    EXPECT_EQ(INPUT_HeldMask(0x10, 4), 0x10u);
    EXPECT_EQ(INPUT_HeldMask(0x40, 4), 0u);
    EXPECT_EQ(INPUT_HeldMask(0x40, 8), 0u);    // only the side-2 record holds it
    // The last argument also decides the form of the answer: with 4 the same button gives 0x10,
    // with -1 it gives a plain 1.
    EXPECT_EQ(INPUT_HeldMask(0x10, -1), 1u);
}

// Only the value 1 for what removes anything, and then only the switch button: 0x70 loses 0x20 in
// scheme 0 and becomes 0x50, or loses 0x40 in scheme 3 and becomes 0x30.
TEST_F(Pads, ClearEdgesTakesTheSwitchButtonOfTheScheme) {
    struct Case { uint16_t kind; int32_t what; uint32_t want; } cases[] = {
        {0, 1, 0x50}, {0, 0, 0x70}, {0, 2, 0x70}, {3, 1, 0x30},
    };
    for (const Case &c : cases) {
        ControllerRecord &r = rec(0, c.kind, 0x70, 0x70, N);
        INPUT_ClearEdges(&r, c.what);
        EXPECT_EQ(r.pressed, c.want) << c.kind << " " << c.what;
        // Only the edge is used up. The button still counts as held, so the next poll does not
        // mistake it for a new press.
        EXPECT_EQ(r.held, 0x70u);
    }
    INPUT_ClearEdges(nullptr, 1);
}

}  // namespace
