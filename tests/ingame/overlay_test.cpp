#include "ingame/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ballgame/services.h"
#include "cmn/bytes.h"
#include "ingame/intro.h"
#include "ingame/pad.h"
#include "ingame/replay.h"
#include "overlayscreen.h"

namespace {

std::string ids() {
    std::string s;
    for (int32_t i = 0; i < Overlays.count; ++i)
        s += (s.empty() ? "" : " ") + std::to_string(Overlays.slots[i].id) + ":" +
             std::to_string(Overlays.slots[i].state);
    return s;
}

struct OverlayList_ : OverlayScreen {
    // Each drawer's first text names it in the draw list.
    void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) OVERLAY_Update();
    }
};

}  // namespace

TEST_F(OverlayList_, ShowHideAndReshow) {
    OVERLAY_Show(OVL_PITCHSPEED, 91);
    OVERLAY_Show(OVL_PITCHSPEED, 77);   // re-shown: flag set, parameter kept
    ASSERT_EQ(Overlays.count, 1);
    EXPECT_EQ(Overlays.slots[0].reshown, 1);
    EXPECT_EQ(Overlays.slots[0].parameter, 91);
    OVERLAY_Hide(OVL_PITCHSPEED);
    EXPECT_EQ(Overlays.slots[0].reshown, 0);
    EXPECT_EQ(OVERLAY_IsShown(OVL_PITCHSPEED), 0);
    OVERLAY_Show(OVL_PITCHSPEED, 60);   // hide then show in one tick: a closing slot and a new one
    EXPECT_EQ(ids(), "12:-2 12:0");
    ticks(1);
    EXPECT_EQ(ids(), "12:1");
    EXPECT_EQ(Overlays.slots[0].parameter, 60);
    OVERLAY_Hide(OVL_CALL);             // not listed: nothing
    EXPECT_EQ(ids(), "12:1");
}

TEST_F(OverlayList_, RemovalMovesTheLastSlotIntoTheHole) {
    OVERLAY_Show(OVL_CALL, CALL_STRIKE);
    OVERLAY_Show(OVL_BATTERCARD, 0);
    OVERLAY_Show(OVL_INNING, 0);
    ticks(61);
    EXPECT_EQ(ids(), "14:101 8:0");     // 13 gone after 60 ticks, the last slot in its place
}

TEST_F(OverlayList_, FullListAndIgnoredShows) {
    for (int32_t id = 0; id < 10; ++id) OVERLAY_Show(id == 3 ? 19 : id, 0);
    OVERLAY_Show(OVL_CALL, 0);          // the eleventh
    EXPECT_EQ(Overlays.count, 10);
    EXPECT_EQ(OVERLAY_IsShown(OVL_CALL), 0);
    OVERLAY_ResetList();
    GameArea.status.runstate = 0;       // no game running
    OVERLAY_Show(OVL_CALL, 0);
    GameArea.status.runstate = 1;
    GameArea.status.replayviewing = 1;  // a replay playing
    OVERLAY_Show(OVL_CALL, 0);
    EXPECT_EQ(Overlays.count, 0);
}

TEST_F(OverlayList_, HideAllButCallAndTheUpdateRules) {
    OVERLAY_Show(OVL_CALL, CALL_OUT);
    OVERLAY_Show(OVL_CONTESTBATTER, 5);
    OVERLAY_Show(OVL_PITCHPANEL, 0);
    OVERLAY_Show(OVL_CONTESTSTATS, 0);
    OVERLAY_Show(OVL_BATTERCARD, 0);
    ticks(1);
    EXPECT_EQ(ids(), "13:1 8:0 5:1 20:0");   // 2 closed at once, 5 went to 1, above 19 untouched
    OVERLAY_HideAllButCall();
    ticks(1);
    EXPECT_EQ(ids(), "13:2");
    ticks(58);
    EXPECT_EQ(ids(), "13:60");
    ticks(1);
    EXPECT_EQ(ids(), "");
}

TEST_F(OverlayList_, CallWordReplacedByTheNextCall) {
    GameServices none{};
    (void)none;
    OVERLAY_InstallServices();
    Services.overlaytext(OVL_CALL, "Foul");
    ticks(30);
    Services.overlaytext(OVL_CALL, "Ground Rule Double");
    ticks(1);
    ASSERT_EQ(ids(), "13:1");
    EXPECT_EQ(Overlays.slots[0].parameter, CALL_GROUNDRULEDOUBLE);
    EXPECT_EQ(OVERLAY_CallIndex("Out - Infield Fly Rule"), CALL_INFIELDFLY);
    EXPECT_EQ(OVERLAY_CallIndex("Homer"), -1);
    EXPECT_EQ(OVERLAY_CallWord(CALL_WORDS), nullptr);
    GAME_SetServices(nullptr);
}

TEST_F(OverlayList_, FilterLetsOnlyChosenOverlaysThrough) {
    GameArea.status.atbatview = 1;
    OVERLAY_Show(OVL_CALL, CALL_SAFE);
    OVERLAY_Show(OVL_DISTANCE, 0);
    OVERLAY_FilterBegin();
    OVERLAY_FilterAdd(OVL_CALL);
    OVERLAY_FilterAdd(OVL_SUBSTITUTION);
    for (int32_t id : {1, 2, 3}) OVERLAY_FilterAdd(id);   // the fifth finds no room
    EXPECT_EQ(OverlayFilter.ids[3], 2);
    take();
    OVERLAY_DrawAll();
    const std::string drawn = take();
    EXPECT_NE(drawn.find("'Safe'"), std::string::npos);
    EXPECT_EQ(drawn.find("distance"), std::string::npos);
    EXPECT_NE(drawn.find("'0 - 0'"), std::string::npos);   // the score bug's count still drawn
    OVERLAY_FilterEnd();
    OVERLAY_DrawAll();
    EXPECT_NE(take().find("distance"), std::string::npos);
}

TEST_F(OverlayList_, DrawOrderBlinkingBannerAndContestBoxEnd) {
    GameArea.status.opening = 1;   // no score bug: the list alone
    int32_t calls = 0;
    static std::vector<std::string> *order;
    std::vector<std::string> seen;
    order = &seen;
    // The hooks write into the draw list, so the introduction panel's text
    // shows where it comes in the pass.
    OverlayHooks.drawcontestbox = [] {
        order->push_back("box");
        overlayscreen::note("box");
    };
    OverlayHooks.drawconteststats = [] {
        order->push_back("stats");
        overlayscreen::note("stats");
    };
    (void)calls;
    OVERLAY_Show(OVL_CONTESTBOX, 0);
    OVERLAY_Show(OVL_CONTESTSTATS, 0);
    GameArea.roles.batter = GAME_ActorOffset(&GameArea.actors[12]);
    OVERLAY_SetIntroPanelText("intro");
    GameArea.status.demo = 1;
    for (uint32_t clock : {0x1fu, 0x20u}) {
        GameArea.timing.clock = clock;
        IntroPanel.player = GameArea.roles.batter;
        OVERLAY_StartIntroPanel();
        seen.clear();
        take();
        OVERLAY_DrawAll();
        EXPECT_EQ(seen, (std::vector<std::string>{"box", "stats"}));
        const std::string drawn = take();
        EXPECT_LT(drawn.find("stats"), drawn.find("'intro'"));
        EXPECT_NE(drawn.find("'intro'"), std::string::npos);
        EXPECT_EQ(drawn.find("Demo Mode - Press Esc") != std::string::npos, clock == 0x20u);
    }
    GameSetupBlock.options = 0x100;   // control help: the pass ends at the contest box
    seen.clear();
    take();
    OVERLAY_DrawAll();
    EXPECT_EQ(seen, std::vector<std::string>{"box"});
    EXPECT_EQ(take().find("Demo Mode"), std::string::npos);
}

TEST_F(OverlayList_, SavedImageLayoutAndLoad) {
    OVERLAY_QueueSubstitution(1, 12, 3, 7);
    OVERLAY_QueueSubstitution(1, 13, 4, 1);
    OVERLAY_Show(OVL_CALL, CALL_WALK);
    OVERLAY_Hide(OVL_SUBSTITUTION);
    GameArea.status.atbatview = 1;
    OVERLAY_Show(OVL_PITCHSELECT, 0);
    ticks(1);
    ASSERT_EQ(OVERLAY_ScoreVariant(), 1);   // set in the tick, beside the update
    // The block the in-progress save copies is the list's image.
    const uint8_t *b = reinterpret_cast<const uint8_t *>(OverlayList);
    EXPECT_EQ(get_le16(b + 0), 2u);
    EXPECT_EQ(get_le16(b + 2), 1u);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[5] + 10 * b[6], 20);
    EXPECT_EQ(b[7 + 10] + 256 * b[7 + 11], 12 + 256 * 13);
    EXPECT_EQ(b[0x1b + 10], 3);
    EXPECT_EQ(b[0x2f + 11], 1);
    // The hidden notice's slot was removed and the last slot took its place.
    EXPECT_EQ(get_le16(b + 0x5c), uint32_t(OVL_PITCHSELECT));
    EXPECT_EQ(get_le16(b + 0x5c + 16), uint32_t(OVL_CALL));
    EXPECT_EQ(get_le16(b + 0x5c + 16 + 4), 1u);
    EXPECT_EQ(b[0x5c + 16 + 10], 0);
    EXPECT_EQ(get_le32(b + 0x5c + 16 + 12), 0u);   // the parameter is not saved
    for (uint32_t i = 0x43; i < 0x5c; ++i) EXPECT_EQ(b[i], 0) << i;
    // Saved, then loaded into the next game: only the variant comes back.
    uint8_t image[OVERLAY_SAVEDBYTES];
    std::memcpy(image, OverlayList, sizeof image);
    OVERLAY_ResetList();
    OverlayList[1] = uint16_t(get_le16(image + 2));   // what the save's read restores
    EXPECT_EQ(Overlays.count, 0);
    EXPECT_EQ(OVERLAY_ScoreVariant(), 1);
    put_le16(image + 2, 7);
    OVERLAY_ReadImage(image);   // a word outside 0..1 reads 0
    EXPECT_EQ(OVERLAY_ScoreVariant(), 0);
}

// ---- notices and their timers ----

TEST_F(OverlayList_, DistanceAndPitchSpeedTimers) {
    OVERLAY_Show(OVL_DISTANCE, 0);
    OVERLAY_Show(OVL_PITCHSPEED, 90);
    ticks(91);
    EXPECT_EQ(ids(), "0:91 12:91");
    ticks(1);
    EXPECT_EQ(ids(), "0:92");   // above 90: closed at the first update that finds it so
    ticks(267);
    EXPECT_EQ(ids(), "0:359");
    ticks(1);
    EXPECT_EQ(ids(), "");
    EXPECT_EQ(OVERLAY_UpdateDistance(59), 60);
    // The skip button (an action button of a side's controller) after the
    // first 60 ticks leaves 60 more.
    struct Case {
        int32_t state, skip, next;
    } cases[] = {{59, 1, 60}, {60, 1, 300}, {298, 1, 300}, {299, 1, 300}, {300, 1, 301}, {200, 0, 201}, {359, 0, -1}};
    for (const Case &c : cases) {
        GameArea.status.controllersides[3] = uint8_t(c.skip ? 1 : 2);
        GameArea.controllers[3].pressed = c.skip ? PAD_A1 : 0;
        ASSERT_EQ(OVERLAY_SkipPressed(), c.skip);
        EXPECT_EQ(OVERLAY_UpdateDistance(c.state), c.next) << c.state;
    }
    GameArea.status.controllersides[3] = 2;
    GameArea.controllers[3].pressed = 0;
}

TEST_F(OverlayList_, ServiceEntriesReachTheList) {
    OVERLAY_InstallServices();
    Services.overlaysubstitution(1, 12, 3, 7);
    EXPECT_EQ(Overlays.subcount[1], 1);
    EXPECT_TRUE(OVERLAY_IsShown(OVL_SUBSTITUTION));
    Services.overlayinfo(1);
    EXPECT_EQ(OverlayInfoFlag, 1);
    GameArea.timing.pitchMph = 94;
    Services.overlayshow(OVL_PITCHSPEED);
    EXPECT_EQ(Overlays.slots[1].parameter, 94);   // the speed goes in as the parameter
    Services.overlayhide(OVL_PITCHSPEED);
    Services.overlayhideallbutcall();
    Services.overlaytick();
    EXPECT_EQ(Overlays.count, 0);
    // The game's own question keeps its headless answer.
    OVERLAY_Show(OVL_INNING, 0);
    EXPECT_EQ(Services.overlayshown(OVL_INNING), 0);
    EXPECT_EQ(SceneHooks.overlaydrawall, &OVERLAY_DrawAll);
    GAME_SetServices(nullptr);
    SceneHooks = {};
}
