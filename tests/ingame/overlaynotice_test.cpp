#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame/overlay.h"
#include "ingame/pad.h"
#include "overlayscreen.h"

namespace {

// At namespace scope because the hook lambdas capture nothing and could not reach a fixture
// member.
std::vector<std::string> Said;

struct Notices : OverlayScreen {
    void SetUp() override {
        // The base comes first: it clears the game state and the hooks, so anything set before it
        // would be lost.
        OverlayScreen::SetUp();
        Said.clear();
        OverlayHooks.setpriority = [](int32_t p) { Said.push_back("priority " + std::to_string(p)); };
        OverlayHooks.saystatoverlay = [](int32_t code, int32_t id, int32_t team, int32_t batting) {
            Said.push_back("say " + std::to_string(code) + " " + std::to_string(id) + " " + std::to_string(team) +
                           " " + std::to_string(batting));
        };
        OverlayHooks.saystatoverlayteam = [](int32_t code, int32_t id, int32_t team, int32_t batting) {
            Said.push_back("team " + std::to_string(code) + " " + std::to_string(id) + " " + std::to_string(team) +
                           " " + std::to_string(batting));
        };
        // Side k's ten actors stand at positions 0..9 holding roster slots 0..9.
        for (int32_t k = 0; k < 20; ++k) {
            ACTOR_SetSideSlot(&GameArea.actors[k], k / 10, k % 10);
            GameArea.actors[k].position = uint8_t(k % 10);
        }
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t i = 0; i < 25; ++i) GameArea.rosterids[s][i] = uint16_t(100 * s + i);
        GameArea.status.teams[0] = 4;
        GameArea.status.teams[1] = 9;
        // Side 1 bats, so announcements for side 0 end in 0 and those for side 1 in 1.
        GameArea.status.battingside = 1;
        GameArea.status.inning = 3;
    }
    // Updates of the notice until it closes or the tick count runs out; the
    // states at which pages began.
    std::vector<int32_t> run(int32_t limit) {
        std::vector<int32_t> pages;
        int32_t previous = -5;
        for (int32_t t = 0; t < limit && OVERLAY_IsShown(OVL_SUBSTITUTION); ++t) {
            const int32_t s = Overlays.slots[0].state;
            // The state rises while a page runs, so a drop marks a new page. The first page has
            // nothing before it to drop from and is not listed: three pages give two entries.
            if (s < previous) pages.push_back(s);
            previous = s;
            OVERLAY_Update();
        }
        return pages;
    }
};

}  // namespace

TEST_F(Notices, OnePageOfTwoAnnouncedAtStateTwo) {
    EXPECT_EQ(OVERLAY_QueueSubstitution(0, 12, 3, 3), 0);   // the fielding side, second base
    EXPECT_EQ(OVERLAY_QueueSubstitution(0, 13, 7, 7), 0);   // centre field
    ASSERT_EQ(OVERLAY_IsShown(OVL_SUBSTITUTION), 1);
    for (int32_t t = 0; t < 3; ++t) OVERLAY_Update();
    // One "say" for the first player opens the notice, then one "team" for each player on the
    // page, with the priority set before each call. Positions 3 and 7 give codes 4 and 8.
    EXPECT_EQ(Said, (std::vector<std::string>{"priority 20", "say 4 12 4 0", "priority 20", "team 4 12 4 0",
                                              "priority 20", "team 8 13 4 0"}));
    // Starts at 3 for the updates already made. State 301 is the first above 300 and is handled by
    // update 302, as the states count from 0.
    int32_t closed = 3;
    while (OVERLAY_IsShown(OVL_SUBSTITUTION)) {
        OVERLAY_Update();
        ++closed;
    }
    EXPECT_EQ(closed, 302);   // the page ends above 300
    EXPECT_EQ(Said.size(), 6u);
    EXPECT_EQ(Overlays.subcount[0], 0);
}

TEST_F(Notices, PagesOfThreeThenTheOtherSide) {
    // Four entries for side 1 fill one page of three and leave one for a second page. Side 1 was
    // queued first, so it is also shown first.
    for (int32_t i = 0; i < 4; ++i) OVERLAY_QueueSubstitution(1, 10 + i, i, 2 + i);
    OVERLAY_QueueSubstitution(0, 20, 0, 9);
    EXPECT_EQ(Overlays.subside, 1);
    const std::vector<int32_t> pages = run(2000);
    EXPECT_EQ(pages, (std::vector<int32_t>{3, 0}));   // the fourth pair at state 3, then side 0 from 0
    EXPECT_FALSE(OVERLAY_IsShown(OVL_SUBSTITUTION));
    int32_t says = 0;
    // With start position 0, rfind can match at the front alone, so this counts the lines that
    // begin with "say ".
    for (const std::string &s : Said) says += s.rfind("say ", 0) == 0;
    EXPECT_EQ(says, 2);   // once per side, not again for the second page
    EXPECT_EQ(Said.back(), "team 12 20 4 0");
}

TEST_F(Notices, QueueLimitAndBadEntries) {
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(OVERLAY_QueueSubstitution(0, i, i, 2), 0);
    EXPECT_EQ(OVERLAY_QueueSubstitution(0, 11, 1, 2), 1);   // the eleventh is dropped
    EXPECT_EQ(OVERLAY_QueueSubstitution(1, 11, 1, 2), 0);   // the other side has room
    // Sides run from 0 to 1 and slots from 0 to 24, so side 2 and slot 25 are refused with 1, and
    // the count stays at 10.
    EXPECT_EQ(OVERLAY_QueueSubstitution(2, 1, 1, 2), 1);
    EXPECT_EQ(OVERLAY_QueueSubstitution(0, 25, 1, 2), 1);
    EXPECT_EQ(Overlays.subcount[0], 10);
}

// A batting side's player is first matched against the runners and the batter; otherwise the
// position decides the code. For the pitcher the parts add up: 6 more in innings 6 and 7 than in 2
// and 3, and 50 more for a left-hander, so a left-hander in the seventh gives 56.
TEST_F(Notices, AnnouncementCodes) {
    GameState &g = GameArea;
    g.runners[2] = GAME_ActorOffset(&g.actors[10 + 6]);   // side 1's man at left field is on second
    g.roles.batter = GAME_ActorOffset(&g.actors[10 + 8]);
    g.cards[0][1].w[1] = 0;
    struct Case {
        int32_t side, position, inning, lefty, excluded;
        int32_t code;
    } cases[] = {
        {1, 6, 3, 0, 0, 10},   // pinch runner
        {1, 8, 3, 0, 0, 11},   // pinch hitter
        {1, 6, 3, 0, 1, 9},    // an excluded runner is announced by position
        {0, 0, 3, 0, 0, 1},  {0, 1, 3, 0, 0, 0},  {0, 1, 6, 0, 0, 6},  {0, 1, 7, 1, 0, 56}, {0, 1, 2, 1, 0, 50},
        {0, 2, 3, 0, 0, 3},  {0, 3, 3, 0, 0, 4},  {0, 4, 3, 0, 0, 2},  {0, 5, 3, 0, 0, 5},  {0, 6, 3, 0, 0, 9},
        {0, 7, 3, 0, 0, 8},  {0, 8, 3, 0, 0, 7},  {0, 9, 3, 0, 0, 12}, {0, 10, 3, 0, 0, -1},
    };
    for (const Case &c : cases) {
        g.status.inning = uint8_t(c.inning);
        PlayerCard &pitcher = g.cards[0][1];
        pitcher = {};
        PLAYERDB_SetCardField(&pitcher, 11, uint32_t(c.lefty));
        // Position 10 belongs to no actor and would index into the next side's ten, so actor 0 of
        // the side stands in.
        FieldActor &a = g.actors[c.side * 10 + (c.position < 10 ? c.position : 0)];
        // Bit 30 of the status marks an excluded runner. It is cleared again after each case so
        // that the next one starts without it.
        a.status = c.excluded ? a.status | (1u << 30) : a.status & ~(1u << 30);
        EXPECT_EQ(OVERLAY_SubstitutionCode(c.side, SubstitutionEntry{20, 1, uint8_t(c.position)}), c.code)
            << c.side << " " << c.position << " " << c.inning;
        a.status &= ~(1u << 30);
    }
    // The batter at the pitcher's spot.
    g.actors[10 + 1].position = 1;
    g.roles.batter = GAME_ActorOffset(&g.actors[10 + 1]);
    // The batter standing at position 1 gives 13, where the batter at position 8 gave 11.
    EXPECT_EQ(OVERLAY_SubstitutionCode(1, SubstitutionEntry{20, 1, 1}), 13);
}

TEST_F(Notices, StandInKeepsTheAnnouncements) {
    OverlayHooks = OverlayStandInHooks;
    const int32_t before = OverlayAnnouncementCount;
    OVERLAY_QueueSubstitution(1, 12, 3, 0);   // the batting side's catcher
    for (int32_t t = 0; t < 3; ++t) OVERLAY_Update();
    ASSERT_EQ(OverlayAnnouncementCount, before + 2);
    // The count keeps rising while the entries wrap round, so an index is taken modulo the ring
    // size and read relative to the count before the test.
    const OverlayAnnouncement &say = OverlayAnnouncements[before % OVERLAY_ANNOUNCEMENTS];
    const OverlayAnnouncement &team = OverlayAnnouncements[(before + 1) % OVERLAY_ANNOUNCEMENTS];
    EXPECT_EQ(say.kind, 0);
    EXPECT_EQ(team.kind, 1);
    EXPECT_EQ(say.code, 1);
    EXPECT_EQ(say.player, 112);
    EXPECT_EQ(say.team, 9);
    EXPECT_EQ(say.batting, 1);
}

TEST_F(Notices, SkipEndsAPageAfter180) {
    OVERLAY_QueueSubstitution(0, 12, 3, 3);
    // Gives pad 2 to a side; the base setup leaves each controller with 2, on neither side.
    GameArea.status.controllersides[2] = 0;
    GameArea.controllers[2].pressed = PAD_A2;   // held down all along
    int32_t ticks = 0;
    // The limit of 400 ends the loop even if the notice never closes.
    while (OVERLAY_IsShown(OVL_SUBSTITUTION) && ticks < 400) {
        OVERLAY_Update();
        ++ticks;
    }
    EXPECT_EQ(ticks, 182);   // state 181 is the first above 180
    EXPECT_EQ(OVERLAY_UpdateSubstitutions(181), -1);
}
