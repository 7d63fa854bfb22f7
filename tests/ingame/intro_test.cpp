#include "ingame/intro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <tuple>
#include <vector>
#include <array>

#include "ballgame/gamestate.h"
#include "cmn/random.h"
#include "data/stats.h"
#include "overlayscreen.h"

namespace {

std::deque<uint32_t> Draws;   // the scripted generator; 0 once empty
uint32_t scripted() {
    if (Draws.empty()) return 0;
    const uint32_t v = Draws.front();
    Draws.pop_front();
    return v;
}
int32_t Priority;
int32_t MouseOn;

struct Intro : OverlayScreen {
    FieldActor *batter = &GameArea.actors[12];    // visitors, slot 2
    FieldActor *pitcher = &GameArea.actors[1];    // home, slot 1
    void SetUp() override {
        OverlayScreen::SetUp();
        GameState &g = GameArea;
        for (int32_t k = 0; k < 20; ++k) {
            ACTOR_SetSideSlot(&g.actors[k], k / 10, k % 10);
            std::memset(g.actors[k].statLine, 0xff, sizeof g.actors[k].statLine);
        }
        g.status.teams[0] = 3;    // league 0
        g.status.teams[1] = 20;   // league 1
        g.rosterids[1][2] = 77;
        std::memset(g.status.pitchermap, 0xff, sizeof g.status.pitchermap);
        g.status.pitchermap[0][1] = 0;
        g.roles.batter = GAME_ActorOffset(batter);
        GameSetupBlock.gametype = GAMETYPE_SEASON;
        GameSetupBlock.seasongames = 162;
        for (auto &league : GameSetupBlock.leaders.value)
            for (auto &c : league) c[0] = c[1] = c[2] = 1000;
        Draws.clear();
        RandomSource = scripted;
        Priority = 0;
        MouseOn = 0;
        OverlayHooks = OverlayStandInHooks;
        OverlayHooks.setpriority = [](int32_t p) { Priority = p; };
        OverlayHooks.mouseactive = [] { return MouseOn; };
        OverlayAnnouncementCount = 0;
        IntroPanel = {};
        OverlayStatCardUp = 0;
    }
    void TearDown() override {
        RandomSource = nullptr;
        OverlayScreen::TearDown();
    }
    static void bat(int32_t sub, int32_t index, uint32_t value, int32_t side = 1, int32_t slot = 2) {
        STATS_SetBattingRow(&GameArea.batting[side][slot].record[sub], index, value, 0);
    }
    static void pitch(int32_t index, uint32_t value, uint32_t row) {
        PitchingRecord &r = GameArea.pitching[0][0].record[GAMEREC_SEASON];
        STATS_SetPitchingRow(&r, index, value, row);
    }
    // A remark as one line: the wrap's line ends read as the blanks they were.
    static std::string flat(std::string s) {
        for (char &c : s)
            if (c == '\n') c = ' ';
        return s;
    }
    // The body as laid out, line ends and tabs shown as \n and \t again.
    static std::string shown() {
        std::string s;
        for (int32_t l = 0; l < IntroPanel.lines; ++l) {
            if (l) s += '\n';
            for (int32_t c = 0; c < INTRO_COLUMNS && IntroPanel.columns[l][c] != INTRO_BODY; ++c) {
                if (c) s += '\t';
                s += IntroPanel.body + IntroPanel.columns[l][c];
            }
        }
        return s;
    }
};

}  // namespace

// A pair's chance is its weight in hundredths, the first pair taking r = 0 as well.
TEST_F(Intro, PickKindRunningSums) {
    struct Case {
        const IntroPick *table;
        uint32_t draw;
        int32_t kind;
    } cases[] = {
        {IntroNextBatterTable, 0, 22},   {IntroNextBatterTable, 35, 22}, {IntroNextBatterTable, 36, 0},
        {IntroNextBatterTable, 50, 0},   {IntroNextBatterTable, 51, 2},  {IntroNextBatterTable, 66, 23},
        {IntroNextBatterTable, 199, 23},   // taken modulo 100
        {IntroBatterTable, 25, 1},       {IntroBatterTable, 26, 0},      {IntroBatterTable, 65, 11},
        {IntroBatterTable, 67, 12},      {IntroBatterTable, 69, 22},     {IntroPitcherTable, 3, 27},
        {IntroPitcherTable, 12, 30},     {IntroPitcherTable, 13, 32},
    };
    for (const Case &c : cases) {
        Draws = {c.draw};
        EXPECT_EQ(STATLINE_PickKind(c.table), c.kind) << c.draw;
    }
}

TEST_F(Intro, OnPace) {
    struct Case {
        int32_t count, games, season, pace;
    } cases[] = {
        {12, 40, 162, -1}, {12, 41, 162, 47}, {12, 142, 162, 13}, {12, 143, 162, -1},
        {0, 81, 162, -1},  {12, 81, 0, -1},   {12, 0, 162, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(STATLINE_OnPace(c.count, c.games, c.season), c.pace) << c.games;
}

// The rules in order against the player's league (1 here) and the other one.
TEST_F(Intro, LeaderRulesAndTheirMemory) {
    struct Case {
        int32_t value;
        int16_t mine[3], theirs[3];
        int32_t answer, scope, standing;
    } cases[] = {
        {30, {30, 20, 10}, {29, 20, 10}, 1, 1, 1},   // leads both leagues
        {30, {30, 20, 10}, {31, 20, 10}, 1, 3, 1},   // leads his own
        {25, {30, 20, 10}, {31, 20, 10}, 1, 3, 2},   // top ten
        {12, {30, 20, 10}, {31, 20, 12}, 1, 1, 3},   // top twenty of both
        {11, {30, 20, 10}, {31, 20, 12}, 1, 3, 3},   // top twenty of his own
        {9, {30, 20, 10}, {31, 20, 1}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::memset(batter->statLine, 0xff, 2);
        bat(GAMEREC_SEASON, 5, uint32_t(c.value));
        std::memcpy(GameSetupBlock.leaders.value[1][0], c.mine, sizeof c.mine);
        std::memcpy(GameSetupBlock.leaders.value[0][0], c.theirs, sizeof c.theirs);
        int32_t scope = 0, standing = 0, category = -1, kind = -1;
        Draws = {0};   // the walk starts at home runs
        EXPECT_EQ(STATLINE_LeaderCheck(batter, &scope, &standing, &category, &kind), c.answer) << c.value;
        EXPECT_EQ(batter->statLine[0], 0);   // used up whether or not a rule held
        if (c.answer)
            EXPECT_EQ(std::make_tuple(scope, standing, category, kind), std::make_tuple(c.scope, c.standing, 0, 11));
        // Never a second time in the game.
        Draws = {0};
        EXPECT_EQ(STATLINE_LeaderCheck(batter, &scope, &standing, &category, &kind), 0);
    }
    // A category with no runs batted in passes on without being used up; both
    // bytes taken answer 0; only game types 0 and 1 have leaders.
    std::memset(batter->statLine, 0xff, 2);
    bat(GAMEREC_SEASON, 10, 0);
    int32_t a, b, c, k;
    Draws = {1};
    EXPECT_EQ(STATLINE_LeaderCheck(batter, &a, &b, &c, &k), 0);
    EXPECT_EQ(batter->statLine[0], 0);
    EXPECT_EQ(batter->statLine[1], 0xff);
    batter->statLine[1] = 7;
    bat(GAMEREC_SEASON, 10, 200);
    Draws = {1};
    EXPECT_EQ(STATLINE_LeaderCheck(batter, &a, &b, &c, &k), 0);
    std::memset(batter->statLine, 0xff, 2);
    GameSetupBlock.gametype = GAMETYPE_PLAYOFF;
    Draws = {1};
    EXPECT_EQ(STATLINE_LeaderCheck(batter, &a, &b, &c, &k), 0);
    EXPECT_EQ(batter->statLine[0], 0xff);
}

TEST_F(Intro, RecentKindsDropTheOldest) {
    EXPECT_FALSE(STATLINE_RecentlyShown(batter, 11));
    for (int32_t kind : {11, 0, 27, 28}) STATLINE_RememberKind(batter, kind);
    EXPECT_TRUE(STATLINE_RecentlyShown(batter, 11));
    STATLINE_RememberKind(batter, 30);
    EXPECT_FALSE(STATLINE_RecentlyShown(batter, 11));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(batter->statLine + 2), 4), std::string("\x00\x1b\x1c\x1e", 4));
    EXPECT_EQ(batter->statLine[0], 0xff);   // the leader bytes untouched
}

// Each kind's body and the conditions that keep it back.
TEST_F(Intro, Bodies) {
    struct Stat {
        int32_t sub, index;
        uint32_t value;
    };
    struct Case {
        int32_t kind, gametype;
        std::vector<Stat> batting;
        std::vector<std::array<uint32_t, 3>> pitching;   // index, value, row
        uint32_t coin;
        const char *body;   // null: no line
    } cases[] = {
        // Today: 2B, 1B, RBI is 11 characters, too short; with SB (15) a line.
        {0, 1, {{1, 3, 1}, {1, 2, 1}, {1, 10, 1}, {1, 1, 4}, {0, 1, 40}}, {}, 0, nullptr},
        {0, 1, {{1, 3, 1}, {1, 2, 1}, {1, 10, 1}, {1, 12, 1}, {1, 1, 4}, {0, 1, 40}}, {}, 0,
         "Today  2 - 4\n2B, 1B, RBI, SB"},
        {0, 1, {{1, 3, 1}, {1, 2, 1}, {1, 10, 1}, {1, 12, 1}, {1, 1, 4}, {0, 1, 3}}, {}, 0, nullptr},
        {0, 2, {{1, 3, 1}, {1, 2, 1}, {1, 10, 1}, {1, 12, 1}, {1, 1, 4}, {0, 1, 40}, {0, 2, 10}, {2, 1, 8}, {2, 2, 2}},
         {}, 0, "Today  2 - 4\nSeason: .250  Playoffs: .250"},
        // Home runs: no projection at 40 of 162 games, 47 at 41.
        {11, 1, {{0, 1, 150}, {0, 0, 40}, {0, 5, 12}}, {}, 0, "Has 12 homeruns in 40 games."},
        {11, 1, {{0, 1, 150}, {0, 0, 41}, {0, 5, 12}}, {}, 1,
         "Has 12 homeruns in 150 at bats.  On pace for 47 homeruns this season."},
        {11, 0, {{0, 1, 150}, {0, 0, 1}, {0, 5, 12}}, {}, 0, "Hit 12 homeruns last season in 1 game."},
        {11, 1, {{0, 1, 150}, {0, 0, 41}, {0, 5, 2}}, {}, 0, nullptr},
        {12, 1, {{0, 1, 150}, {0, 0, 41}, {0, 10, 2}}, {}, 0, "2 RBI in 41 games.  On pace for 7 RBI this season."},
        {12, 0, {{0, 1, 3}, {0, 0, 41}, {0, 10, 20}}, {}, 0, nullptr},
        {12, 0, {{0, 1, 4}, {0, 0, 41}, {0, 10, 20}}, {}, 1, "20 RBI in 4 at bats last season."},
        // Pitchers: 11 outs are 3 innings, too few; 12 make 4.
        {27, 1, {}, {{{48, 11, 9}}, {{49, 2, 9}}}, 0, nullptr},
        {27, 1, {}, {{{48, 12, 9}}, {{49, 2, 9}}}, 0, "Has 4.50 ERA in 4 innings so far this season."},
        {28, 0, {}, {{{48, 12, 9}}, {{14, 5, 15}}}, 0, "5 strikeouts last season in 4 innings pitched."},
        {28, 0, {}, {{{48, 12, 9}}, {{14, 1, 15}}}, 0, nullptr},
        {29, 1, {}, {{{0, 2, 15}}}, 0, "Has 0 wins in 2 games so far this season."},
        {29, 0, {}, {{{0, 3, 15}}, {{41, 1, 9}}}, 0, "Had 1 win in 3 games last season."},
        {29, 1, {}, {{{0, 1, 15}}, {{41, 1, 9}}}, 0, nullptr},
        {30, 1, {}, {{{43, 1, 9}}, {{44, 1, 9}}}, 0, "Has 1 save in 2 opportunities so far this season."},
        {30, 1, {}, {{{43, 1, 9}}}, 0, nullptr},   // one opportunity
        {5, 1, {{0, 1, 150}}, {}, 0, nullptr},   // kinds without text
    };
    for (const Case &c : cases) {
        std::memset(GameArea.batting, 0, sizeof GameArea.batting);
        std::memset(GameArea.pitching, 0, sizeof GameArea.pitching);
        GameSetupBlock.gametype = uint8_t(c.gametype);
        for (const Stat &s : c.batting) bat(s.sub, s.index, s.value);
        for (const auto &p : c.pitching) pitch(int32_t(p[0]), p[1], p[2]);
        IntroPanel = {};
        Draws = {c.coin};
        FieldActor *who = c.kind >= 27 ? pitcher : batter;
        std::memset(who->statLine, 0xff, sizeof who->statLine);
        const int32_t built = STATLINE_BuildIntro(c.kind, who);
        EXPECT_EQ(built, c.body != nullptr) << c.kind << " " << (c.body ? c.body : "-");
        EXPECT_EQ(IntroPanel.player, GAME_ActorOffset(who));   // the panel's player either way
        if (!c.body) {
            EXPECT_EQ(IntroPanel.shown, 0);
            continue;
        }
        if (c.kind == 0) EXPECT_EQ(shown(), c.body);
        else EXPECT_EQ(flat(shown()), c.body);
        EXPECT_EQ(std::make_tuple(IntroPanel.shown, IntroPanel.appear, IntroPanel.hold, IntroPanel.leave),
                  std::make_tuple(1, 7, 100, 0));
        EXPECT_TRUE(STATLINE_RecentlyShown(who, c.kind));
    }
    // No line while the mouse plays.
    MouseOn = 1;
    IntroPanel = {};
    EXPECT_EQ(STATLINE_BuildIntro(29, pitcher), 0);
    EXPECT_EQ(IntroPanel.shown, 0);
}

// A leader remark is spoken at class 16 and remembered; a kind just shown is
// not repeated from a table draw; a leader pick that finds nothing draws again.
TEST_F(Intro, ShowProceduresAndTheSpokenLeaderLine) {
    bat(GAMEREC_SEASON, 1, 300);
    bat(GAMEREC_SEASON, 0, 80);
    bat(GAMEREC_SEASON, 5, 31);
    GameSetupBlock.leaders.value[1][0][0] = 30;
    GameSetupBlock.leaders.value[0][0][0] = 40;
    // Batter table r 0: the leader pick; walk from home runs; the coin.
    Draws = {0, 0, 0};
    STATLINE_ShowIntro(batter);
    EXPECT_EQ(Priority, 16);
    ASSERT_EQ(OverlayAnnouncementCount, 1);
    const OverlayAnnouncement &a = OverlayAnnouncements[0];
    EXPECT_EQ(std::make_tuple(a.kind, a.code, a.player, a.team, a.batting), std::make_tuple(2, 0, 77, 3, 1));
    EXPECT_EQ(flat(shown()), "Has 31 homeruns in 80 games.  On pace for 62 homeruns this season.");
    // Again: the category is used up, the walk goes on to runs batted in
    // (none: passed on), so the table is drawn again: r 65 gives kind 11,
    // just shown, so nothing.
    IntroPanel = {};
    Draws = {0, 0, 65};
    STATLINE_ShowIntro(batter);
    EXPECT_EQ(IntroPanel.shown, 0);
    EXPECT_EQ(OverlayAnnouncementCount, 1);
    // The silent pick of the next-batter table makes no remark; the pitcher
    // never gets a leader remark.
    Draws = {99};
    STATLINE_ShowNextBatterIntro(batter);
    EXPECT_EQ(IntroPanel.shown, 0);
    pitch(0, 2, 15);
    Draws = {8};
    STATLINE_ShowPitcherIntro(pitcher);
    EXPECT_EQ(flat(shown()), "Has 0 wins in 2 games so far this season.");
    // A generator stuck on the leader pick does not hold the game.
    IntroPanel = {};
    Draws.clear();
    STATLINE_ShowNextBatterIntro(batter);
    EXPECT_EQ(IntroPanel.shown, 0);
}

// ---- the panel ----

TEST_F(Intro, PanelLayout) {
    const int32_t d = OVTEXT_Width("222");
    OVERLAY_SetIntroPanelText("1\tA\n22222\tB\tC");
    EXPECT_EQ(IntroPanel.lines, 2);
    EXPECT_EQ(IntroPanel.columnx[1], OVTEXT_Width("22222") + d);
    EXPECT_EQ(IntroPanel.columnx[2], IntroPanel.columnx[1] + std::max(d, OVTEXT_Width("B")) + d);
    EXPECT_EQ(IntroPanel.liney[1], OverlayText.lineheight + OverlayText.toppad);
    EXPECT_EQ(shown(), "1\tA\n22222\tB\tC");

    // A long line wraps at its last blank; a word wider than the line stays whole.
    const int32_t wrap = OVERLAY_IntroWrapWidth();
    std::string words;
    while (OVTEXT_Width((words + "word").c_str()) <= wrap) words += "word ";
    const std::string longword(60, 'W');
    ASSERT_GT(OVTEXT_Width(longword.c_str()), wrap);
    OVERLAY_SetIntroPanelText((words + "last " + longword + " end").c_str());
    EXPECT_EQ(shown(), words.substr(0, words.size() - 1) + "\nlast\n" + longword + "\nend");
    for (int32_t l = 0; l < IntroPanel.lines; ++l)
        if (IntroPanel.body[IntroPanel.columns[l][0]] != 'W')
            EXPECT_LE(OVTEXT_Width(IntroPanel.body + IntroPanel.columns[l][0]), wrap);

    // Five lines and eight columns at most; a tab after them opens the fifth line's next column.
    OVERLAY_SetIntroPanelText("a\nb\nc\nd\ne\nf\tg");
    EXPECT_EQ(shown(), "a\nb\nc\nd\ne\tg");
    OVERLAY_SetIntroPanelText("0\t1\t2\t3\t4\t5\t6\t7\t8\t9");
    EXPECT_EQ(shown(), "0\t1\t2\t3\t4\t5\t6\t7");

    // A body longer than the buffer is cut.
    const std::string big(400, 'x');
    OVERLAY_SetIntroPanelText(big.c_str());
    EXPECT_EQ(shown(), big.substr(0, INTRO_BODY));
    OVERLAY_SetIntroPanelText(nullptr);
    EXPECT_EQ(shown(), "");
}

// 113 drawn frames; frames under the statistics card or the control help do
// not count; it is drawn for the batter or under the batter card only.
TEST_F(Intro, PanelFramesAndWhenItIsDrawn) {
    IntroPanel.player = GAME_ActorOffset(batter);
    OVERLAY_SetIntroPanelText("Has 1 save");
    OVERLAY_StartIntroPanel();
    OverlayStatCardUp = 1;
    for (int32_t i = 0; i < 50; ++i) OVERLAY_DrawIntroPanel();
    EXPECT_EQ(IntroPanel.appear, 7);
    EXPECT_EQ(take(), "");
    OverlayStatCardUp = 0;
    int32_t frames = 0;
    while (OVERLAY_IntroPanelShown() && frames < 500) {
        OVERLAY_DrawIntroPanel();
        ++frames;
        if (frames == 1) EXPECT_NE(take().find("'Has 1 save'"), std::string::npos);
        if (frames == 2) {
            GameArea.roles.batter = 0;   // no longer the batter: not drawn, still counted
            take();
        }
        if (frames == 3) EXPECT_EQ(take().find("'Has 1 save'"), std::string::npos);
    }
    EXPECT_EQ(frames, 113);
    OVERLAY_StartIntroPanel();
    OVERLAY_Show(OVL_BATTERCARD, 0);
    OVERLAY_DrawIntroPanel();
    EXPECT_NE(take().find("'Has 1 save'"), std::string::npos);
    OVERLAY_CloseIntroPanel();
    EXPECT_EQ(OVERLAY_IntroPanelShown(), 0);
}

// The panel at each end of the screen by the batter's stance.
TEST_F(Intro, PanelGolden) {
    for (int32_t hand : {0, 1}) {
        GameArea.status.battinghand = uint8_t(hand);
        IntroPanel.player = GAME_ActorOffset(batter);
        OVERLAY_SetIntroPanelText("Today  2 - 4\n2B, 1B, RBI, SB");
        OVERLAY_StartIntroPanel();
        take();
        OVERLAY_DrawIntroPanel();
        EXPECT_TRUE(overlayscreen::matchestext(hand ? "intropanel-right" : "intropanel-left", take()));
    }
}

// ---- the due-up cards ----

TEST_F(Intro, DueUpRowsAndCards) {
    GameState &g = GameArea;
    // Visitors bat; order row r plays place (r + 2) % 10 skipping the tenth;
    // place k holds roster slot 10 + k.
    for (int32_t k = 0; k < 10; ++k) ACTOR_SetSideSlot(&g.actors[10 + k], 1, 10 + k);
    const uint8_t order[9] = {2, 3, 4, 5, 6, 7, 8, 0, 1};
    std::memcpy(g.battingorder[1], order, sizeof order);
    g.status.battingside = 1;
    struct Case {
        int32_t index, dh, slots[3];
    } cases[] = {
        {0, 0, {12, 13, 14}},
        {8, 0, {11, 12, 13}},   // the ninth due up: rows 9, 1, 2
        {7, 0, {10, 11, 12}},
        {7, 1, {10, 19, 12}},   // the designated hitter in the pitcher's spot
    };
    for (const Case &c : cases) {
        g.status.battingindex[1] = uint8_t(c.index);
        GameSetupBlock.dhflag = uint8_t(c.dh);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(OVERLAY_DueUpSlot(1, i), c.slots[i]) << c.index << " " << i;
    }
    static const char *const names[3] = {"Tomas Varga", "Bartholomew Kesslerington", "Owen Ode"};
    for (int32_t i = 0; i < 3; ++i) std::snprintf(g.names[1][10 + 9 * (i == 1) + (i == 2 ? 2 : 0)], 32, "%s", names[i]);
    bat(GAMEREC_SEASON, 1, 40, 1, 10);
    bat(GAMEREC_SEASON, 2, 10, 1, 10);
    bat(GAMEREC_SEASON, 5, 3, 1, 10);
    bat(GAMEREC_SEASON, 10, 12, 1, 10);
    bat(GAMEREC_GAME, 1, 2, 1, 10);
    bat(GAMEREC_GAME, 2, 1, 1, 10);
    take();
    OVERLAY_DrawDueUp(0);
    const std::string drawn = take();
    EXPECT_NE(drawn.find("'B. Kesslerington'"), std::string::npos) << "a long name is shortened";
    EXPECT_TRUE(overlayscreen::matchestext("dueup", drawn));
}

// ---- the line score ----

TEST_F(Intro, LineScoreColumnsAndCells) {
    GameStatus &s = GameArea.status;
    for (int32_t k = 0; k < LINESCORE_INNINGS; ++k) {
        s.linescore.runs[1][k] = uint8_t(k % 4);
        s.linescore.runs[0][k] = uint8_t(k % 3);
    }
    struct Case {
        int32_t inning, batting;
        int32_t first;
        const char *firstlabel;
        int32_t top[9], bottom[9];
    } cases[] = {
        // Side 1 bats in the 5th: its cell shows, side 0's is blank, 6 to 9 blank.
        {5, 1, 0, "1", {0, 1, 2, 3, 0, -1, -1, -1, -1}, {0, 1, 2, 0, -1, -1, -1, -1, -1}},
        {5, 0, 0, "1", {0, 1, 2, 3, 0, -1, -1, -1, -1}, {0, 1, 2, 0, 1, -1, -1, -1, -1}},
        {12, 0, 3, "4", {3, 0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 2, 0, 1, 2, 0, 1, 2}},
        {25, 1, 16, "17", {0, 1, 2, 3, 0, 1, 2, 3, 0}, {1, 2, 0, 1, 2, 0, 1, 2, -1}},
        {26, 1, 16, "17", {0, 1, 2, 3, 0, 1, 2, 3, 0}, {1, 2, 0, 1, 2, 0, 1, 2, 0}},   // no 26th column
    };
    s.runs[0] = 7;
    s.runs[1] = 9;
    GameArea.totals[1][1] = 11;
    GameArea.totals[1][2] = 1;
    GameArea.totals[0][1] = 8;
    for (const Case &c : cases) {
        s.inning = uint8_t(c.inning);
        s.battingside = uint8_t(c.batting);
        OVERLAY_BuildLineScore();
        const LineScoreView &v = LineScoreShown;
        EXPECT_EQ(v.first, c.first) << c.inning;
        EXPECT_STREQ(v.labels[0], c.firstlabel);
        for (int32_t j = 0; j < 9; ++j) {
            EXPECT_EQ(v.cells[0][j], c.top[j]) << c.inning << " " << j;
            EXPECT_EQ(v.cells[1][j], c.bottom[j]) << c.inning << " " << j;
        }
        EXPECT_STREQ(v.labels[9], "R");
        EXPECT_EQ(std::vector<int32_t>(v.cells[0] + 9, v.cells[0] + 12), (std::vector<int32_t>{9, 11, 1}));
        EXPECT_EQ(std::vector<int32_t>(v.cells[1] + 9, v.cells[1] + 12), (std::vector<int32_t>{7, 8, 0}));
    }
    std::snprintf(GameTextTable[161 + 3], LANG_ENTRYSIZE, "Harbor");
    std::snprintf(GameTextTable[161 + 20], LANG_ENTRYSIZE, "Mesa");
    s.inning = 5;
    OVERLAY_BuildLineScore();
    take();
    OVERLAY_DrawLineScore();
    EXPECT_TRUE(overlayscreen::matchestext("linescore", take()));
    s.contest = 1;
    OVERLAY_DrawLineScore();
    EXPECT_EQ(take(), "");
}

// ---- the matchup panel ----

TEST_F(Intro, MatchupPanel) {
    struct Case {
        int32_t energy, rating;
        uint32_t colour;
    } cases[] = {
        // 24, 25, 39 and 40 percent of 255.
        {62, 99, 0xff754e4eu},  {64, 99, 0xffbd9018u}, {101, 99, 0xffbd9018u},
        {102, 99, 0xff356235u}, {0, 0, 0xff754e4eu},   {1, 0, 0xff356235u},   // a rating of 0 counts as 1
    };
    for (const Case &c : cases) EXPECT_EQ(OVERLAY_EnergyColour(c.energy, c.rating), c.colour) << c.energy;
    char line[96];
    OVERLAY_PitcherCountLine(line, sizeof line, 1, 0, 1);
    EXPECT_STREQ(line, "1 Ball   0 Strikes   1 K");
    OVERLAY_PitcherPitchLine(line, sizeof line, 1, 1);
    EXPECT_STREQ(line, "1 Pitch   1 Hit Allowed");
    OVERLAY_PitcherPitchLine(line, sizeof line, 2, 0);
    EXPECT_STREQ(line, "2 Pitches   0 Hits Allowed");

    GameState &g = GameArea;
    g.status.inning = 3;
    g.roles.pitcher = GAME_ActorOffset(pitcher);
    std::snprintf(g.names[1][2], 32, "Eli Brandt");
    std::snprintf(g.names[0][1], 32, "Owen Kessler");
    g.pitchingcards[0][0].role = 99u << 12;   // the stamina rating, field 53
    g.pitchingcards[0][0].energy = 64;
    STATS_SetPitchingRow(&g.pitching[0][0].record[GAMEREC_GAME], 54, 1, 9);   // one pitch, a ball
    OVERLAY_BuildLineScore();
    take();
    OVERLAY_DrawMatchupPanel();
    const std::string drawn = take();
    EXPECT_NE(drawn.find("'1 Ball   0 Strikes   0 K'"), std::string::npos);
    EXPECT_NE(drawn.find("#ffbd9018"), std::string::npos) << "the orange bar";
    EXPECT_TRUE(overlayscreen::matchestext("matchup", drawn));
    for (int32_t f = 1; f < 28; ++f) OVERLAY_DrawMatchupPanel();
    EXPECT_NE(take().find("'1 Pitch   0 Hits Allowed'"), std::string::npos);
}
