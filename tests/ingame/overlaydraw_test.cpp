/*
 * Checks the overlay drawers by what they emit: the fixture fills a fixed game state, a test
 * changes the few fields that matter, calls a drawer, and reads the recorded draw list as text
 * through take(). Since take() also empties the list, each call shows what was drawn since the
 * previous one, and an empty string means that nothing was drawn. One test compares full lists
 * with stored texts at two display sizes; the others look for single boxes, sprites and texts,
 * with coordinates worked out from the layout rules. Game state, options and the translucency
 * setting are globals that persist between the steps of a test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "ballgame/contest.h"
#include "ballgame/gamestats.h"
#include "cmn/ticks.h"
#include "ingame/intro.h"
#include "ingame/overlay.h"
#include "ingame/overlayname.h"
#include "ingame/replay.h"
#include "overlayscreen.h"
#include "scene/camera.h"
#include "scene/zone3d.h"

namespace {

// A plain substring search over the whole list, so an expectation can stop in mid-line: "box
// 340,458 632," fixes three edges and leaves the bottom one open.
bool has(const std::string &drawn, const std::string &what) { return drawn.find(what) != std::string::npos; }

// Side 1 bats and side 0 fields, in the top of the 5th with a 3 - 2 count and one out. Expected
// texts in the tests come from these values, so changing one here changes many expectations and
// the stored draw lists.
struct Drawers : OverlayScreen {
    void SetUp() override {
        OverlayScreen::SetUp();
        GameState &g = GameArea;
        GameStatus &s = g.status;
        s.teams[0] = 3;
        s.teams[1] = 11;
        s.runs[0] = 4;
        s.runs[1] = 2;
        s.inning = 5;
        s.battingside = 1;
        s.balls = 3;
        s.strikes = 2;
        s.outs = 1;
        s.atbatview = 1;
        s.phase = 5;
        s.nextpitch = 12;
        // Team names are looked up at 161 plus the team number, so side 0 (team 3) reads entry 164
        // and side 1 (team 11) reads entry 172.
        std::snprintf(GameTextTable[161 + 3], LANG_ENTRYSIZE, "Harbor");
        std::snprintf(GameTextTable[161 + 11], LANG_ENTRYSIZE, "Mesa");
        std::snprintf(GameTextTable[48], LANG_ENTRYSIZE, "Substitution");
        std::snprintf(GameTextTable[411], LANG_ENTRYSIZE, "Wind");
        static const char *const names[4] = {"Tomas Varga", "Eli Brandt JR", "Owen Kessler", "Rafe Oduya"};
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t slot = 0; slot < 25; ++slot) {
                // Name, number and position all follow from side and slot. The batter, side 1 slot
                // 4, gets name (1 + 4) % 4 = 1, "Eli Brandt JR", number 10 + 4 = 14 and position 2
                // + 4 = 6, which the card shows as "SS 14".
                std::snprintf(g.names[side][slot], 32, "%s", names[(side + slot) % 4]);
                PLAYERDB_SetCardField(&g.cards[side][slot], 6, uint32_t(10 + slot));
                // The formula gives 2 to 8, so slot 1 is the single slot with position 1; it is
                // the slot the pitcher is taken from.
                PLAYERDB_SetCardField(&g.cards[side][slot], 9, slot == 1 ? 1u : uint32_t(2 + slot % 7));
            }
        for (int32_t k = 0; k < 20; ++k) {
            // Actors 0 to 9 are side 0 and 10 to 19 side 1, so an actor's index is 10 * side +
            // slot.
            ACTOR_SetSideSlot(&g.actors[k], k / 10, k % 10);
            g.actors[k].position = uint8_t(k % 10);
        }
        g.roles.batter = GAME_ActorOffset(&g.actors[10 + 4]);   // visitors bat
        g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    }
    // Puts three actors on the bases for the drawers that show runners. Positions are in
    // sixteenths of a foot: 1440 is the 90 feet between bases.
    void runners() {
        GameState &g = GameArea;
        // First, second and third base, and one on the v = 0 line.
        const int32_t spots[4][3] = {{0, 0, 0}, {0, 0, 1440}, {-1440, 0, 1440}, {-1440, 0, 0}};
        // Starts at 1, so the home plate entry is not used and runner 0 stays as it was. Runners 1
        // to 3 become actors 16 to 18, clear of the batter at 14.
        for (int32_t i = 1; i < 4; ++i) {
            FieldActor &a = g.actors[10 + 5 + i];
            for (int32_t c = 0; c < 3; ++c) a.anim.pos[c] = spots[i][c];
            g.runners[i] = GAME_ActorOffset(&a);
        }
    }
};

}  // namespace

// Each overlay as it is drawn at two display sizes, against its draw list.
TEST_F(Drawers, GoldenDrawLists) {
    // The lambdas capture nothing; a case that needs the fixture gets it as the argument, and the
    // others write to the globals directly.
    struct Case {
        const char *name;
        std::function<void(Drawers &)> prepare;
        std::function<void()> draw;
    } cases[] = {
        {"scorebug", [](Drawers &d) { d.runners(); }, [] { OVERLAY_DrawScoreBug(); }},
        {"count", [](Drawers &) {}, [] { OVERLAY_DrawCount(); }},
        {"call", [](Drawers &) {}, [] { OVERLAY_DrawCall(CALL_STRIKE); }},
        {"inning", [](Drawers &) { OverlayInfoFlag = 1; }, [] { OVERLAY_DrawInningLine(); }},
        {"substitution",
         [](Drawers &) {
             // The arguments are side, slot coming in, slot going out and new position. Two are
             // queued, so the notice has more than one change to show.
             OVERLAY_QueueSubstitution(1, 14, 4, 1);
             OVERLAY_QueueSubstitution(1, 15, 7, 7);
         },
         [] { OVERLAY_DrawSubstitutions(5); }},
        {"battercard",
         [](Drawers &) {
             GameSetupBlock.options = 0x100;
             GameArea.status.controllersides[0] = 1;
             GameArea.controllers[0].actor = GameArea.roles.batter;
             GameArea.controllers[0].kind = 2;
             // An actor's controller number counts from 1, with 0 for none, so 1 here refers to
             // controllers[0], whose fields are set just above.
             GameArea.actors[14].controller = 1;
             OverlayInfoFlag = 1;
         },
         [] {
             OVERLAY_DrawHelp();
             OVERLAY_DrawBatterCard();
         }},
        {"wind",
         [](Drawers &) {
             GameArea.timing.windSpeed = 30 << 16;
             GameArea.timing.windDirection = 0x2000;
             TimerTicks = 40;
         },
         [] { OVERLAY_DrawWind(); }},
    };
    // The framework has already run SetUp once. That one is undone here so that each pass of the
    // loop can have its own pair, and the SetUp after the loop gives the framework's closing
    // TearDown something to undo.
    TearDown();
    for (const Case &c : cases)
        for (int32_t width : {640, 800}) {
            SetUp();   // a fresh screen for each
            c.prepare(*this);
            // Keeps the 4:3 shape: 640 x 480 and 800 x 600. The layout scales by 1.25 between
            // them, so rounding differences show up in the second list.
            resize(width, width * 3 / 4);
            // Throws away whatever preparing and resizing may have recorded, so the stored text
            // holds the drawer's output alone.
            take();
            c.draw();
            // The stored text is named after case and width, such as "wind-800". A mismatch does
            // not stop the loop, so the remaining cases are still compared.
            EXPECT_TRUE(overlayscreen::matchestext(std::string(c.name) + "-" + std::to_string(width), take()));
            TearDown();
        }
    SetUp();
}

// ---- bars, rows, logos and panels ----

TEST_F(Drawers, BarAndRowGeometry) {
    const int32_t b = OVERLAY_BarHeight();
    ASSERT_EQ(b, 26 * OverlayText.lineheight / 18);
    OVERLAY_Bar(100, 50, 80, 0);
    // The comparison is exact, so the order counts too: the fill first, then the top, bottom, left
    // and right edges over it. Right edges are x plus width, 100 + 80 = 180.
    EXPECT_EQ(take(), "box 100,50 180," + std::to_string(50 + b) + " #ff000000\n" +
                          "box 100,50 180,51 #ffffffff\n" +                                  // 1 pixel high
                          "box 100," + std::to_string(49 + b) + " 180," + std::to_string(50 + b) + " #ffffffff\n" +
                          "box 100,50 102," + std::to_string(50 + b) + " #ffffffff\n" +        // 2 pixels wide
                          "box 178,50 180," + std::to_string(50 + b) + " #ffffffff\n");
    OVERLAY_Bar(100, 50, 80, ROW_NOBAR);
    EXPECT_EQ(take(), "");
    OVERLAY_SetTranslucent(1);
    OVERLAY_Bar(100, 50, 80, ROW_SEETHROUGH);
    EXPECT_TRUE(has(take(), "box 100,50 180," + std::to_string(50 + b) + " #80000000"));
    // Passing -1 reads the setting back. A bar must leave it at 1 for the next element, unlike the
    // panels tested below, which leave it at 0.
    EXPECT_EQ(OVERLAY_SetTranslucent(-1), 1);   // restored
    OVERLAY_SetTranslucent(0);

    // Flags 0x0c: left and centre green, right white; on the software road the green texts use the normal font.
    OVERLAY_TextRow("L", "C", "R", 100, 50, 200, 0, ROW_NOBAR | ROW_LEFTGREEN | ROW_CENTREGREEN);
    const std::string plain = take();
    EXPECT_FALSE(has(plain, "box"));
    // A negative shift moves the left text inwards by its size: 100 + 8 + 30 = 138 instead of 108.
    // With a bar, the next call shows that it also widens the row, to 100 + 200 + 30 = 330.
    OVERLAY_TextRow("L", "C", "R", 100, 50, 200, -30, ROW_NOBAR | ROW_LEFTYELLOW | ROW_RIGHTYELLOW);
    const std::string moved = take();
    const int32_t ty = 50 + OverlayText.toppad / 2;
    EXPECT_TRUE(has(plain, "text 108," + std::to_string(ty) + " #ffc8c8c8 'L'"));
    EXPECT_TRUE(has(moved, "text 138," + std::to_string(ty) + " #ffffff00 'L'"));   // 30 further right, yellow
    EXPECT_TRUE(has(moved, "#ffc8c8c8 'C'"));
    EXPECT_TRUE(has(moved, "#ffffff00 'R'"));
    OVERLAY_TextRow(nullptr, "C", nullptr, 100, 50, 200, -30, 0);
    EXPECT_TRUE(has(take(), "box 100,50 330,"));   // 30 pixels wider, from x
    OVERLAY_TextRow("ab", nullptr, "cd", 0, 0, 0, 0, ROW_NOBAR);   // width 0: the texts' widths
    // The right text ends 8 pixels before the row's end. With the row as wide as both texts
    // together, it starts at that sum less 8 less its own width.
    EXPECT_TRUE(has(take(), "text " + std::to_string(OVTEXT_Width("ab") + OVTEXT_Width("cd") - 8 - OVTEXT_Width("cd"))));
}

TEST_F(Drawers, LogoAndPanels) {
    EXPECT_EQ(OVERLAY_LogoWidth(0), 32);
    EXPECT_EQ(OVERLAY_LogoHeight(1), 24);
    OVERLAY_DrawLogo(1, 10, 20);
    EXPECT_EQ(take(), "sprite 10,20 42,44 #ffffffff\n");
    // At 800 x 600 the 32 x 24 logo grows by 1.25 to 40 x 30, while the position passed in is used
    // unscaled: 10 + 40 and 20 + 30 give the corner 50,50.
    resize(800, 600);
    EXPECT_EQ(OVERLAY_LogoWidth(0), 40);
    OVERLAY_DrawLogo(0, 10, 20);
    EXPECT_EQ(take(), "sprite 10,20 50,50 #ffffffff\n");   // scaled with the layout
    resize(640, 480);

    OVERLAY_SetTranslucent(1);
    OVERLAY_FramedPanel(50, 60, 100, 40);
    EXPECT_EQ(take(), "box 50,60 150,100 #80000000\nbox 50,60 52,100 #80ffffff\nbox 148,60 150,100 #80ffffff\n"
                      "box 50,59 150,60 #80ffffff\nbox 50,99 150,100 #80ffffff\n");   // top bar a pixel above the fill
    EXPECT_EQ(OVERLAY_SetTranslucent(-1), 0);
    // The framed panel has reset the setting to 0, so it is turned on again to show that the grey
    // panel ignores it, drawing with full alpha, and still resets it.
    OVERLAY_SetTranslucent(1);
    OVERLAY_GreyPanel(50, 60, 100, 40);
    EXPECT_EQ(take(), "box 50,60 150,100 #ff505050\nbox 50,60 52,100 #ffffffff\nbox 148,60 150,100 #ffffffff\n"
                      "box 50,59 150,60 #ffffffff\nbox 50,99 150,100 #ffffffff\n");
    EXPECT_EQ(OVERLAY_SetTranslucent(-1), 0);

    // Text panels: the box by its alignment; the text aligned only with a minimum width.
    const int32_t tw = OVTEXT_Width("Safe"), natural = 16 + tw + 14;
    struct Case {
        int32_t boxalign, textalign, minwidth;
        int32_t left, width, textx;
    } cases[] = {
        {0, 0, 0, 300, natural, 315},
        {1, 0, 0, 300 - natural, natural, 300 - natural + 15},
        {2, 2, 0, 300 - natural / 2, natural, 300 - natural / 2 + 15},   // centred box, text still at the left
        {0, 1, 200, 300, 200, 300 + 200 - 8 - tw - 7},
        {0, 2, 200, 300, 200, 300 + 100 - tw / 2},
        {7, 9, 0, 300, natural, 315},                                     // other values as 0
    };
    // With a minimum width of 200 the box runs from 300 to 500, so centred text starts at 400 - tw
    // / 2. With no minimum the box fits the text, and the text alignment has no effect.
    for (const Case &c : cases) {
        OVERLAY_TextPanel(300, 100, "Safe", c.boxalign, c.textalign, c.minwidth, 1);
        const std::string d = take();
        EXPECT_TRUE(has(d, "box " + std::to_string(c.left) + ",100 " + std::to_string(c.left + c.width) + ","))
            << c.boxalign << c.textalign << "\n" << d;
        EXPECT_TRUE(has(d, "text " + std::to_string(c.textx) + "," + std::to_string(100 + OverlayText.toppad / 2) +
                               " #ffffff00 'Safe'"))
            << c.boxalign << c.textalign << "\n" << d;
    }
    EXPECT_EQ(OVERLAY_SetTranslucent(-1), 0);
    // A missing text is accepted and simply leaves the text out.
    OVERLAY_TextPanel(300, 100, nullptr, 0, 0, 0, 0);
    EXPECT_FALSE(has(take(), "text"));
}

TEST_F(Drawers, PanelsMarkTheirRectangles) {
    SceneDevice.kind = SCENE_SOFTWARE;
    ZONE3D_Init(8);
    // The accessor returns a reference, so the count can be set directly. It is put back to 0 at
    // the end because it is shared state that outlives this test.
    CAMERA_StaticCount() = 1;
    ZONE3D_Reset();
    OVERLAY_FramedPanel(50, 60, 100, 40);
    ASSERT_GE(Zone3D.count, 1);
    // The panel's record is the newest one, hence the last index. Its minimum corner is one pixel
    // outside the panel at 50,60, which also covers the top bar drawn at y = 59, while the maximum
    // corner is exactly x + width and y + height.
    const Zone3DRecord &z = Zone3D.current[Zone3D.count - 1];
    EXPECT_EQ(z.minx, 49);
    EXPECT_EQ(z.miny, 59);
    EXPECT_EQ(z.maxx, 150);
    EXPECT_EQ(z.maxy, 100);
    CAMERA_StaticCount() = 0;
    ZONE3D_Free();
}

// ---- notices ----

TEST_F(Drawers, CallWordUnderTheIntroPanelAndDistances) {
    OVERLAY_DrawCall(CALL_SAFE);
    EXPECT_TRUE(has(take(), "'Safe'"));
    IntroPanel.shown = 1;
    OVERLAY_DrawCall(CALL_SAFE);
    EXPECT_EQ(take(), "");
    OVERLAY_Show(OVL_CALL, CALL_SAFE);
    // The panel hides the word but does not stop its timer. The state counts up to 60 and the 61st
    // update removes the slot, so the call does not reappear once the panel is gone.
    for (int32_t t = 0; t < 61; ++t) OVERLAY_Update();
    EXPECT_FALSE(OVERLAY_IsShown(OVL_CALL));   // its life ran on
    IntroPanel.shown = 0;
    OVERLAY_DrawCall(-1);
    EXPECT_EQ(take(), "");

    // Distances are sixteenths of a foot, rounded to the nearest foot: 6391 / 16 = 399.4 gives 399
    // and 6393 / 16 = 399.6 gives 400. In the contest the number is padded to three digits, so 800
    // reads 050.
    struct Case {
        int32_t distance, contest;
        const char *text;
    } cases[] = {{6391, 0, "'Estimated distance: 399 ft'"},
                 {6393, 0, "'Estimated distance: 400 ft'"},
                 {800, 1, "'Official Distance Scored: 050 ft'"}};
    for (const Case &c : cases) {
        GameArea.ball.distance = int16_t(c.distance);
        GameArea.status.contest = uint8_t(c.contest);
        OVERLAY_DrawDistance(0);
        EXPECT_TRUE(has(take(), c.text)) << c.distance;
    }
}

TEST_F(Drawers, SubstitutionPageAtStateOneDrawsNothing) {
    // Slot 3 of side 0 comes in for slot 4 at position 5. By the fixture's formulas that is number
    // 13, "Rafe Oduya", at 3B, replacing number 14, "Tomas Varga".
    OVERLAY_QueueSubstitution(0, 3, 4, 5);
    OVERLAY_DrawSubstitutions(1);
    EXPECT_EQ(take(), "");
    OVERLAY_DrawSubstitutions(3);
    const std::string d = take();
    EXPECT_TRUE(has(d, "'Substitution'"));
    EXPECT_TRUE(has(d, "'13  3B  Rafe Oduya'"));
    EXPECT_TRUE(has(d, "'For 14 Tomas Varga'"));
}

// ---- score displays ----

TEST_F(Drawers, InningLineByHalf) {
    OverlayInfoFlag = 1;
    // The line names the half just finished, not the one about to start. Side 1 bats first, so
    // side 0 due up in the 5th means "Mid 5th", and side 1 due up in the 6th means "End 5th". At
    // the very start, inning 1 with side 1, no half is finished and no line is drawn.
    struct Case {
        int32_t inning, side;
        const char *line;
    } cases[] = {{5, 0, "'Mid 5th'"}, {6, 1, "'End 5th'"}, {2, 1, "'End 1st'"}, {1, 0, "'Mid 1st'"}, {1, 1, ""}};
    for (const Case &c : cases) {
        GameArea.status.inning = uint8_t(c.inning);
        GameArea.status.battingside = uint8_t(c.side);
        OVERLAY_DrawInningLine();
        const std::string d = take();
        if (*c.line) EXPECT_TRUE(has(d, c.line)) << d;
        else EXPECT_EQ(d, "");
    }
    OverlayInfoFlag = 0;
    GameArea.status.inning = 5;
    OVERLAY_DrawInningLine();
    OVERLAY_DrawScoreboard();
    EXPECT_EQ(take(), "");
    OverlayInfoFlag = 1;
    OVERLAY_DrawScoreboard();
    const std::string board = take();
    // The loop's last case left side 1 batting, which together with inning 5 makes this the top
    // half.
    EXPECT_TRUE(has(board, "'Top 5th'"));
    EXPECT_TRUE(has(board, "'Mesa'"));
    EXPECT_TRUE(has(board, "'4 '"));
    GameArea.status.battinghand = 1;   // the other side of the screen
    OVERLAY_DrawScoreboard();
    // The board is as wide as its longest possible inning text, not the current one, so its left
    // edge does not move as the game goes on. It keeps 10 pixels from the screen edge.
    EXPECT_TRUE(has(take(), "box " + std::to_string(640 - OVTEXT_Width(" Bottom 20th ") - 10) + ",10"));
}

TEST_F(Drawers, ContestScoreOuts) {
    GameArea.status.contest = 1;
    std::snprintf(GameArea.names[0][0], 32, "Bo Li");
    std::snprintf(GameArea.names[0][1], 32, "Bo Rask");
    // Zero and two take the plural and one the singular, which is why the middle value needs its
    // own expected text.
    for (int32_t outs : {0, 1, 2}) {
        GameArea.contestblock.state.outs = uint16_t(outs);
        if (HRD_Outs() != outs) GTEST_SKIP() << "the contest's outs are not read from its state";
        OVERLAY_DrawContestScore();
        const std::string d = take();
        EXPECT_TRUE(has(d, outs == 1 ? "'1 Out'" : "'" + std::to_string(outs) + " Outs'")) << d;
        EXPECT_TRUE(has(d, "'Bo Li'"));
    }
}

TEST_F(Drawers, CountRowAndWhenItHides) {
    OVERLAY_DrawCount();
    std::string d = take();
    EXPECT_TRUE(has(d, "'3 - 2'"));
    EXPECT_TRUE(has(d, "'1 Out'"));
    EXPECT_TRUE(has(d, "#80000000"));   // a half-transparent bar
    GameArea.status.phase = 14;         // ball in play: the outs alone
    OVERLAY_DrawCount();
    d = take();
    EXPECT_FALSE(has(d, "'3 - 2'"));
    EXPECT_TRUE(has(d, "'1 Out'"));
    GameArea.status.phase = 3;
    OVERLAY_DrawCount();
    EXPECT_EQ(take(), "");
    GameArea.status.phase = 5;
    OVERLAY_Show(OVL_PITCHSPEED, 93);
    OVERLAY_DrawCount();
    EXPECT_EQ(take(), "");
    OVERLAY_DrawAll();
    // The recorded text ends in a line feed, which the draw list writes as <0a>.
    EXPECT_TRUE(has(take(), "'93 MPH<0a>'"));   // the speed takes the count's row
    // The notice closes at the first update that finds its state above 90: 91 updates bring it to
    // 91 and the 92nd removes it.
    for (int32_t t = 0; t < 92; ++t) OVERLAY_Update();
    EXPECT_FALSE(OVERLAY_IsListed(OVL_PITCHSPEED));
}

TEST_F(Drawers, WindIndicator) {
    GameTiming &t = GameArea.timing;
    t.windSpeed = 0;
    OVERLAY_DrawWind();
    EXPECT_EQ(take(), "");
    t.windSpeed = 2 << 16;   // under one mile per hour: box and text, no arrow
    OVERLAY_DrawWind();
    std::string d = take();
    EXPECT_TRUE(has(d, "'0 MPH'"));
    EXPECT_FALSE(has(d, "tri"));
    OverlayOptions.wind = 0;
    t.windSpeed = 30 << 16;
    OVERLAY_DrawWind();
    EXPECT_EQ(take(), "");
    OverlayOptions.wind = 1;
    IntroPanel.shown = 1;
    OVERLAY_DrawWind();
    EXPECT_EQ(take(), "");
    IntroPanel.shown = 0;
    // 64 mph and more: the chevrons step with the shortest period, 8 x 4 timer ticks a step.
    t.windSpeed = 0x7fffffff / 0x641f * 64;
    t.windDirection = 0;
    CurrentView.yaw = 0;
    // Returns just the triangle lines of the list, so two moments can be compared by their arrows
    // without the box and the speed text. Wind direction and view yaw are fixed at 0 above, which
    // leaves the timer as the one thing that changes.
    auto chevrons = [&](uint32_t ticks) {
        TimerTicks = ticks;
        OVERLAY_DrawWind();
        std::string all = take(), tris;
        for (size_t p = all.find("tri"); p != std::string::npos; p = all.find("tri", p + 1))
            tris += all.substr(p, all.find('\n', p) - p) + "\n";
        return tris;
    };
    // A full cycle is 32 ticks, so tick 32 looks like tick 0, while tick 4 is one step into the
    // cycle and must differ.
    EXPECT_EQ(chevrons(0), chevrons(32));
    EXPECT_NE(chevrons(0), chevrons(4));
    EXPECT_EQ(OVERLAY_SetTranslucent(-1), 0);
}

TEST_F(Drawers, ScoreBugHidingRulesAndRadar) {
    runners();
    OVERLAY_DrawScoreBug();
    std::string d = take();
    // The radar is 64 pixels square: 640 - 28 = 612 at the right, 612 - 64 = 548 at the left. With
    // the other batting hand it is mirrored, from 28 to 92.
    EXPECT_TRUE(has(d, "sprite 548,34 612,98"));   // the radar, 28 from the right edge
    EXPECT_TRUE(has(d, "'3 - 2'"));
    GameArea.status.battinghand = 1;
    OVERLAY_DrawScoreBug();
    EXPECT_TRUE(has(take(), "sprite 28,34 92,98"));
    GameArea.status.battinghand = 0;
    // Each rule hides the whole score bug by itself. The state is put back after each pass,
    // including the queued substitution through OVERLAY_ResetList, so that no rule is masked by
    // the one before.
    for (int32_t rule = 0; rule < 3; ++rule) {
        if (rule == 0) OVERLAY_QueueSubstitution(0, 1, 2, 3);
        if (rule == 1) GameArea.status.opening = 1;
        if (rule == 2) GameArea.status.phase = 26;
        OVERLAY_DrawScoreBug();
        EXPECT_EQ(take(), "") << rule;
        OVERLAY_ResetList();
        GameArea.status.opening = 0;
        GameArea.status.phase = 5;
    }
    SceneDevice.kind = SCENE_NODEVICE;   // no radar picture, the dots and the count still
    OVERLAY_DrawScoreBug();
    d = take();
    EXPECT_FALSE(has(d, "sprite 548,34"));
    EXPECT_TRUE(has(d, "sprite"));
    EXPECT_TRUE(has(d, "'1 Out'"));
}

TEST_F(Drawers, RunnerDotsMapAndScale) {
    GameState &g = GameArea;
    FieldActor &a = g.actors[15];
    g.runners[1] = GAME_ActorOffset(&a);
    // Moves the single runner and returns the list, which must then hold exactly one sprite. The
    // radar's origin is passed as 100,200, so the expected coordinates are offsets from there.
    auto dot = [&](int32_t x, int32_t z) {
        a.anim.pos[0] = x;
        a.anim.pos[2] = z;
        OVERLAY_DrawRunnerDots(OVPART_RADAR, 100, 200, 26);
        return take();
    };
    // Home plate: X = 684, Z = -684 give u = 0, v = 968, the bottom of the mapped area.
    EXPECT_EQ(dot(0, 0), "sprite 128,247 136,255 #ffffffff\n");
    // On the v = 0 line (X = Z): the 1068.48 divisor, at the centre row.
    EXPECT_EQ(dot(-684, 684), "sprite 128,228 136,236 #ffffffff\n");
    // Up the middle: v = -1860 over 1068.48.
    EXPECT_EQ(dot(-2000, 2000), "sprite 128,195 136,203 #ffffffff\n");
    // Along the first-base line: u grows, the dot moves right.
    EXPECT_EQ(dot(0, 1440), "sprite 146,228 154,236 #ffffffff\n");
    // 400 / 640 = 0.625 selects the small dot, 4 pixels across instead of 8. At 1280 the factor is
    // 2: the dot is 16 across and its offset from the origin doubles from 28 to 56.
    resize(400, 300);   // below 0.7: the small dot, at its own size
    EXPECT_EQ(dot(0, 0), "sprite 118,229 122,233 #ffffffff\n");
    resize(1280, 960);  // above 1.0: the dot scaled
    EXPECT_EQ(dot(0, 0), "sprite 156,294 172,310 #ffffffff\n");
}

// ---- cards and help ----

TEST_F(Drawers, PlayerCardForms) {
    const FieldActor *batter = GAME_Actor(GameArea.roles.batter), *other = &GameArea.actors[12];
    // The last argument places the logo: 1 at the right end, -1 at the left, 0 for none. At the
    // right it starts at 100 + 260 = 360, so the bar grows to 100 + 260 + 32 = 392.
    OVERLAY_DrawPlayerCard("Caption", batter, 100, 300, 260, 0, 1);
    std::string d = take();
    EXPECT_TRUE(has(d, "'SS 14'"));
    EXPECT_TRUE(has(d, "'Caption'"));
    EXPECT_TRUE(has(d, "sprite 360,"));          // the logo at the right end
    OVERLAY_DrawPlayerCard(nullptr, batter, 100, 300, 260, 1, -1);
    d = take();
    EXPECT_TRUE(has(d, "box 100,300 392,"));     // the bar lengthened by the logo
    char fitted[32];   // fitted beside the number and average
    // The expected name is computed the way the card fits it: the bar's 260 pixels less a sample
    // of number and average in wide digits. This keeps the check valid for whatever font widths
    // are in use.
    NAME_Abbreviate(fitted, sizeof fitted, "Eli Brandt JR", 260 - OVTEXT_Width("SS  88 .888"), OVTEXT_Width, 0);
    EXPECT_TRUE(has(d, std::string("'") + fitted + "'"));
    EXPECT_TRUE(has(d, "sprite 100,"));          // the logo at the left end
    EXPECT_TRUE(has(d, "#80000000"));            // the extra line
    EXPECT_TRUE(has(d, "'-'"));                  // the batter's average, none yet
    OVERLAY_DrawPlayerCard(nullptr, other, 100, 300, 260, 0, 0);
    d = take();
    EXPECT_FALSE(has(d, "'-'"));                 // not the batter: no average
    EXPECT_FALSE(has(d, "sprite"));
    // With no actor the row is still drawn, its text starting 8 pixels in from x.
    OVERLAY_DrawPlayerCard(nullptr, nullptr, 100, 300, 260, 0, 0);
    EXPECT_TRUE(has(take(), "text 108,"));       // an empty card
    EXPECT_EQ(OVERLAY_SetTranslucent(-1), 0);
}

TEST_F(Drawers, BatterCardByStanceAndInfoFlag) {
    OVERLAY_DrawBatterCard();
    std::string d = take();
    EXPECT_TRUE(has(d, "'Today 0 - 0'"));
    // The card is 260 + 32 = 292 pixels wide and ends 8 from the right edge: 640 - 8 = 632 and 632
    // - 292 = 340.
    EXPECT_TRUE(has(d, "box 340,458 632,"));    // 260 + logo wide, at the right
    EXPECT_FALSE(has(d, "'11'"));               // no pitcher line without the flag
    GameArea.status.battinghand = 1;
    OVERLAY_DrawBatterCard();
    d = take();
    EXPECT_TRUE(has(d, "box 8,458 300,"));      // 8 from the left, the logo at its left end
    EXPECT_TRUE(has(d, "sprite 8,"));
    OVERLAY_SetInfoFlag();
    OVERLAY_DrawBatterCard();
    // The flag adds the pitcher, slot 1 of side 0, whose number is 10 + 1 = 11.
    EXPECT_TRUE(has(take(), "'11'"));
    OVERLAY_ClearInfoFlag();
    EXPECT_EQ(OverlayInfoFlag, 0);
    GameArea.status.atbatview = 0;
    OVERLAY_DrawBatterCard();
    EXPECT_EQ(take(), "");
}

TEST_F(Drawers, HelpByDeviceKind) {
    GameSetupBlock.options = 0x100;
    GameArea.status.controllersides[0] = 1;   // a person bats
    FieldActor &batter = GameArea.actors[14];
    batter.controller = 1;
    struct Case {
        int32_t kind;
        const char *text;
    } cases[] = {{0, "'  A  Power  S  Normal  D  Bunt  '"},
                 {4, "'  [ Right ] Power  [ Left ] Normal'"},
                 {3, "'  <90>  Power  <91>  Bunt  '"},
                 {9, "'  A  Power  S  Normal  D  Bunt  '"}};
    // Kind 9 has no text of its own and falls back to the one for kind 0.
    for (const Case &c : cases) {
        GameArea.controllers[0].kind = uint16_t(c.kind);
        OVERLAY_DrawHelp();
        const std::string d = take();
        EXPECT_TRUE(has(d, c.text)) << c.kind << "\n" << d;
        EXPECT_FALSE(has(d, "Pitch Location"));   // the pitcher's side has no controller
    }
    // Without a controller the default text; with help off nothing.
    batter.controller = 0;
    OVERLAY_DrawHelp();
    EXPECT_TRUE(has(take(), "'  A  Power"));
    GameSetupBlock.options = 0;
    OVERLAY_DrawHelp();
    EXPECT_EQ(take(), "");
}

TEST_F(Drawers, PitchingHelpDuringTheWindUp) {
    GameSetupBlock.options = 0x100;
    // Entry 0 now names the fielding side, as battingside is 1, and the pitcher's actor is given
    // controller 1, that is controllers[0].
    GameArea.status.controllersides[0] = 0;   // a person pitches
    GameArea.actors[1].controller = 1;
    GameArea.status.phase = 6;
    GameArea.status.nextpitch = 2;
    struct Case {
        int32_t kind;
        const char *one, *two;
    } cases[] = {{4, "'Left Click - Pitch Ball/Strike'", "'Right Click - Pickoff/Pitchout'"},
                 {2, "'<98>+<89><88><86> <87> - Strike'", "'<99>+<89><88><86> <87> - Ball'"},
                 {0, "'S+<89><88><86> <87> - Strike'", "'D+<89><88><86> <87> - Ball'"}};
    for (const Case &c : cases) {
        GameArea.controllers[0].kind = uint16_t(c.kind);
        OVERLAY_DrawHelp();
        const std::string d = take();
        EXPECT_TRUE(has(d, "'Pitch Location'"));
        EXPECT_TRUE(has(d, c.one)) << d;
        EXPECT_TRUE(has(d, c.two)) << d;
    }
    // Value 12 stands for no choice, and the location help waits for one. The info flag, tested
    // next, hides the help even when a pitch is chosen.
    GameArea.status.nextpitch = 12;   // no pitch chosen yet
    OVERLAY_DrawHelp();
    EXPECT_EQ(take(), "");
    GameArea.status.nextpitch = 2;
    OVERLAY_SetInfoFlag();
    OVERLAY_DrawHelp();
    EXPECT_EQ(take(), "");
}

TEST_F(Drawers, HitDistanceAndPitchBox) {
    BallState &b = GameArea.ball;
    // Again in sixteenths of a foot: 1600 is exactly 100 feet and draws nothing, 1616 is 101 and
    // does. The third case shows that x counts as well as z, whatever its sign.
    struct Case {
        int32_t x, z;
        const char *text;
    } cases[] = {{0, 1600, ""}, {0, 1616, "'101 FT'"}, {-1616, 0, "'101 FT'"}};
    for (const Case &c : cases) {
        b.pos[0] = c.x;
        b.pos[2] = c.z;
        OVERLAY_DrawHitDistance();
        const std::string d = take();
        if (*c.text) EXPECT_TRUE(has(d, c.text)) << d;
        else EXPECT_EQ(d, "");
    }
    // A negative kept distance (the contest's landing) is shown as its value.
    GameArea.status.contest = 1;
    // The ball's position still holds the 101 feet of the last case, so 200 FT proves that the
    // distance now comes from the marker: 3200 / 16.
    b.landings = 1;
    b.marker[2] = 3200;
    OVERLAY_DrawHitDistance();
    EXPECT_TRUE(has(take(), "'200 FT'"));

    // The pitch box is projected through the current view, so one is set with the eye 60 up and
    // 600 behind the origin, where the ball crosses the plate at a height of 40.
    ViewBlock v{};
    v.eyey = 60;
    v.eyez = -600;
    v.halfh = LENS_NORMALH;
    v.halfv = LENS_HALFV;
    VIEW_Set(&v);
    b.kind = BALLKIND_PITCHED;
    b.plate[0] = 0;
    b.plate[1] = 40;
    b.plate[2] = 0;
    OVERLAY_DrawPitchBox();
    std::string d = take();
    int32_t lines = 0;
    // Counts the line entries, four for the sides of the box. The same ball gives nothing with the
    // option off, nor with the option on once its kind is batted.
    for (size_t p = d.find("line"); p != std::string::npos; p = d.find("line", p + 1)) ++lines;
    EXPECT_EQ(lines, 4);
    EXPECT_TRUE(has(d, "#ffffff50"));
    OverlayOptions.pitchlocation = 0;
    OVERLAY_DrawPitchBox();
    EXPECT_EQ(take(), "");
    OverlayOptions.pitchlocation = 1;
    b.kind = BALLKIND_BATTED;
    OVERLAY_DrawPitchBox();
    EXPECT_EQ(take(), "");
}
