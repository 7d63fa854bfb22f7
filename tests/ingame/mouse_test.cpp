// The in-game mouse over the headless window: pointer motion read from
// scripted moves and clicks, roles, the tick's order, modes and hooks, the
// pause menu's hand-over, display changes, and the zone rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/ticks.h"
#include "data/nvram.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/mouse.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "scene/teamtex.h"
#include "ingame/poll.h"
#include "ingame/pad.h"
#include "support/wait.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/window.h"

namespace {

constexpr uint32_t WM_SYNC = 0x7F00;
std::atomic<uint32_t> SyncSeen{0};
uint32_t synchandler(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t lparam, uint32_t *) {
    SyncSeen = lparam;
    return 1;
}

int32_t MenuOpen = 0;
int32_t menuopen() { return MenuOpen; }

struct MouseGame : testing::Test {
    uint32_t sequence = 0;
    void SetUp() override { start(640, 480); }
    void start(int32_t w, int32_t h) {
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        plat_headlessreset();
        DisplayWidth = w;
        DisplayHeight = h;
        ASSERT_NE(openmainwindow(w, h, 0), 0u);
        setwinhandler(WM_SYNC, synchandler);
        initmouse();
        std::memset(&GameArea, 0, sizeof GameArea);
        std::memset(GameArea.status.controllersides, 2, sizeof GameArea.status.controllersides);
        GameArea.status.controllersides[1] = 0;   // the mouse's controller on the home side
        GameArea.status.battingside = 1;          // home fields
        INPUT_ResetHooks();
        MenuOpen = 0;
        InputHooks.menupageopen = menuopen;
        MouseHooks = {};
        MouseDirectPointer = 0;
        MOUSE_Init();
    }
    void TearDown() override {
        closemainwindow();
        DisplayWidth = 640;
        DisplayHeight = 480;
        INPUT_ResetHooks();
    }
    void restart(int32_t w, int32_t h) {
        closemainwindow();
        start(w, h);
    }
    // Script lines, then a marker the test waits for: the window thread has
    // handled everything before it.
    void feed(const char *script) {
        int32_t bad = 0;
        ASSERT_TRUE(plat_headlessscript(script, &bad)) << "line " << bad;
        char marker[64];
        std::snprintf(marker, sizeof marker, "msg 0x%x 0 %u", WM_SYNC, ++sequence);
        ASSERT_TRUE(plat_headlessscript(marker, nullptr));
        const uint32_t want = sequence;
        ASSERT_TRUE(waitfor([&] { return SyncSeen == want; }));
    }
    // Moves the raw pointer to (x, y) with one motion from the centre and a tick.
    void pointat(int32_t x, int32_t y, const char *buttons = "") {
        MOUSE_SetPointer(x, y);
        char line[96];
        std::snprintf(line, sizeof line, "move 320 240%s", buttons);
        feed(line);
        MOUSE_Tick();
    }
    void press(const char *which) {
        char line[64];
        std::snprintf(line, sizeof line, "down %s 320 240", which);
        feed(line);
    }
    void release(const char *which) {
        char line[64];
        std::snprintf(line, sizeof line, "up %s 320 240", which);
        feed(line);
    }
    static MouseStateRecord &m() { return MouseState; }
};

TEST_F(MouseGame, InitStartsLowerLeftWithLimitsAndNothingHeld) {
    EXPECT_EQ(MOUSE_RawX(), 32);
    EXPECT_EQ(MOUSE_RawY(), 470);
    EXPECT_EQ(m().direction, 0x400);
    EXPECT_EQ(m().panelbutton, 4);
    EXPECT_EQ(m().heldzone, -1);
    EXPECT_EQ(m().selectedzone, -1);
    EXPECT_EQ(m().panelfirstzone, -1);
    EXPECT_EQ(MouseRecord.x, 320);   // the system pointer sits on the centre
    EXPECT_EQ(MouseRecord.y, 240);
    EXPECT_EQ(m().xmax, 640);
    EXPECT_EQ(m().ymax, 480);
}

TEST_F(MouseGame, MotionScalesWithTheDisplayAndStopsAtTheLastPixel) {
    struct Case {
        int32_t w, h, cx, cy, dx, dy;
    };
    const Case cases[] = {{800, 600, 320, 240, 12, 12}, {512, 384, 256, 192, 8, 8}, {640, 480, 320, 240, 10, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        restart(c.w, c.h);
        MOUSE_SetPointer(100, 100);
        EXPECT_EQ(m().centre.x, c.cx);
        EXPECT_EQ(m().centre.y, c.cy);
        char line[64];
        std::snprintf(line, sizeof line, "move %d %d", c.cx + 10, c.cy + 10);
        feed(line);
        MOUSE_ReadMotion();
        EXPECT_EQ(MOUSE_RawX(), 100 + c.dx);
        EXPECT_EQ(MOUSE_RawY(), 100 + c.dy);
        EXPECT_EQ(MouseRecord.x, c.cx);   // put back on the centre after the reading
    }
    restart(640, 480);
    for (int32_t i = 0; i < 3; ++i) {
        feed("move 639 479");
        MOUSE_ReadMotion();
    }
    EXPECT_EQ(MOUSE_RawX(), 639);
    EXPECT_EQ(MOUSE_RawY(), 479);
    MOUSE_SetPointer(-50, 9999);
    EXPECT_EQ(MOUSE_RawX(), 0);
    EXPECT_EQ(MOUSE_RawY(), 479);
    MOUSE_SetLimits(10, 10, 10, 20);   // empty: ignored
    EXPECT_EQ(m().xmin, 0);
}

TEST_F(MouseGame, PadAnswersFollowTheRole) {
    const int32_t exact[8][2] = {{0, 0x1},     {0x80, 0x5},  {0x100, 0x4}, {0x180, 0x6},
                                 {0x200, 0x2}, {0x280, 0xA}, {0x300, 0x8}, {0x380, 0x9}};
    for (const auto &e : exact) EXPECT_EQ(MOUSE_DirToPadBits(e[0]), uint32_t(e[1])) << e[0];
    for (int32_t d : {0x40, 0x7F, 0x400, -1, 0x3FF}) EXPECT_EQ(MOUSE_DirToPadBits(d), 0u) << d;

    m().buttons = 0x0800;
    m().direction = 0x100;
    m().target = 3;
    MOUSE_UpdateRole();
    EXPECT_EQ(MOUSE_PadBits(), 0x0804u);
    EXPECT_EQ(MOUSE_PadDirection(), 0x100);
    EXPECT_EQ(MOUSE_Target(), 3);
    // Off its side the mouse gives nothing; during a replay only its buttons.
    GameArea.status.controllersides[1] = 2;
    MOUSE_UpdateRole();
    EXPECT_EQ(MOUSE_PadButtons(), 0u);
    EXPECT_EQ(MOUSE_Target(), -1);
    GameArea.status.replayviewing = 1;
    EXPECT_EQ(MOUSE_PadButtons(), 0x0800u);
    EXPECT_EQ(MOUSE_PadDirection(), 0x400);
}

TEST_F(MouseGame, RoleOfflineNetworkedAndInTheContest) {
    struct Case {
        const char *name;
        uint8_t network, contest, side1;
        int32_t mousecontroller;   // network: the local pointing device's record, -1 none
        uint8_t sideofmouse;
        bool batterisone;
        uint32_t want;
    };
    const Case cases[] = {
        {"offline fields", 0, 0, 0, -1, 0, false, MF_PLAYS | MF_FIELDS},
        {"offline bats", 0, 0, 1, -1, 0, false, MF_PLAYS | MF_BATS},
        {"offline unassigned", 0, 0, 2, -1, 0, false, 0},
        {"network device 3 bats", 1, 0, 2, 3, 1, false, MF_PLAYS | MF_BATS},
        {"network device unassigned", 1, 0, 0, 3, 2, false, 0},
        {"network no pointing device", 1, 0, 0, -1, 0, false, 0},
        {"contest own batter", 0, 1, 0, -1, 0, true, MF_PLAYS | MF_BATS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameArea.status.network = c.network;
        GameArea.status.contest = c.contest;
        GameArea.status.controllersides[1] = c.side1;
        for (ControllerRecord &r : GameArea.controllers) r.kind = 0;
        if (c.mousecontroller >= 0) {
            GameArea.controllers[c.mousecontroller].kind = 4;
            GameArea.status.controllersides[c.mousecontroller] = c.sideofmouse;
        }
        GameArea.roles.batter = GAME_ActorOffset(&GameArea.actors[3]);
        GameArea.controllers[1].actor = c.batterisone ? GameArea.roles.batter : 0;
        MOUSE_UpdateRole();
        EXPECT_EQ(m().flags & (MF_PLAYS | MF_FIELDS | MF_BATS), c.want);
        GameArea.status.controllersides[3] = 2;
    }
    // In the contest without a batter the mouse has no part.
    GameArea.status.contest = 1;
    GameArea.roles.batter = 0;
    MOUSE_UpdateRole();
    EXPECT_EQ(MOUSE_IsActive(), 0);
    // An open menu page always has the mouse.
    GameArea.status.contest = 0;
    GameArea.status.controllersides[1] = 2;
    MenuOpen = 1;
    MOUSE_UpdateRole();
    EXPECT_EQ(MOUSE_IsActive(), 1);
    EXPECT_EQ(MOUSE_Fields() | MOUSE_Bats(), 0);
}

TEST_F(MouseGame, HoldOffKeepsAnActionAndTheReleaseMaskWaits) {
    pointat(100, 100);
    const int32_t z = MOUSE_AddZone(0x0800, 0x200, 90, 90, 20, 20, 1, MZ_PRESS);
    ASSERT_EQ(z, 0);
    press("left");
    MOUSE_Tick();
    EXPECT_EQ(MOUSE_PadBits(), 0x0802u);
    EXPECT_EQ(NetRing.mousepending.load(), 1);
    MOUSE_ClearZones();
    MOUSE_Tick();   // the hold-off tick: the action stays
    EXPECT_EQ(MOUSE_PadButtons(), 0x0800u);
    MOUSE_Tick();   // pointed at nothing: cleared
    EXPECT_EQ(MOUSE_PadButtons(), 0u);
    EXPECT_EQ(MOUSE_PadDirection(), 0x400);
    release("left");
    NetRing.mousepending = 0;
}

TEST_F(MouseGame, PauseMenuWithBothButtonsHeldActsOnlyAfterBothRise) {
    pointat(200, 200);
    press("left");
    press("right");
    MOUSE_MenuOpened();
    EXPECT_EQ(MOUSE_RawX(), 320);   // the pointer goes to the page's middle
    EXPECT_EQ(m().releasemask, 3u);
    MOUSE_MenuClosed();
    MenuOpen = 0;
    MOUSE_AddZone(0x0800, 0x400, 0, 0, 640, 480, 1, MZ_PRESS);
    MOUSE_Tick();
    EXPECT_EQ(MOUSE_PadButtons(), 0u);
    EXPECT_EQ(MOUSE_RawX(), 200);   // back where it was before the menu
    release("right");
    MOUSE_Tick();
    EXPECT_EQ(MOUSE_PadButtons(), 0u);   // left still down
    release("left");
    MOUSE_Tick();
    EXPECT_EQ(m().releasemask, 0u);
    EXPECT_EQ(MOUSE_PadButtons(), 0u);
    press("left");
    MOUSE_Tick();
    EXPECT_EQ(MOUSE_PadButtons(), 0x0800u);
    release("left");
}

TEST_F(MouseGame, SettleCountSwallowsTheTickAfterThePauseMenu) {
    MOUSE_MenuOpened();   // nothing held
    EXPECT_EQ((m().mode & MW_SETTLE) >> MW_SETTLESHIFT, 1u);
    m().buttons = 0x10;
    MOUSE_Tick();
    EXPECT_EQ(m().buttons, 0u);
    EXPECT_EQ(m().mode & MW_SETTLE, 0u);
}

TEST_F(MouseGame, ModesResumeFromThePhase) {
    struct Case {
        const char *name;
        uint8_t side1, phase;
        int32_t before, want;
        bool holder;
    };
    const Case cases[] = {
        {"bats in the wind-up", 1, 6, 0, 51, false},
        {"bats with the pitch in flight", 1, 8, 0, 55, false},
        {"bats in another phase", 1, 2, 0, 0, false},
        {"bats keeps its mode", 1, 6, 56, 56, false},
        {"fields in the wind-up without the overlay", 0, 6, 0, 17, false},
        {"fields with a holder", 0, 0x13, 0, 8, true},
        {"fields with the ball loose", 0, 0x13, 0, 7, false},
        {"fields keeps its mode", 0, 6, 21, 21, false},
        {"no side", 2, 6, 51, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameArea.status.controllersides[1] = c.side1;
        GameArea.status.phase = c.phase;
        GameArea.roles.holder = c.holder ? GAME_ActorOffset(&GameArea.actors[2]) : 0;
        m().mode = uint32_t(c.before);
        MOUSE_ResumeMode(1);
        EXPECT_EQ(MOUSE_Mode(), c.want);
    }
}

TEST_F(MouseGame, PlayHooksActOnlyForTheirRoleInTheLiveGame) {
    struct Case {
        const char *name;
        void (*hook)();
        uint8_t side1;
        int32_t before, want;
    };
    const Case cases[] = {
        {"pitch select bats", MOUSE_OnPitchSelect, 1, 0, 51},
        {"pitch select fields", MOUSE_OnPitchSelect, 0, 0, 16},
        {"wind-up bats", MOUSE_OnWindup, 1, 51, 0},
        {"wind-up fields", MOUSE_OnWindup, 0, 18, 25},
        {"release bats", MOUSE_OnRelease, 1, 51, 52},
        {"release fields", MOUSE_OnRelease, 0, 21, 21},
        {"hit bats", MOUSE_OnBallHit, 1, 53, 54},
        {"live ball fields", MOUSE_OnLiveBall, 0, 21, 7},
        {"live ball bats", MOUSE_OnLiveBall, 1, 54, 54},
        {"reset pointer fields", MOUSE_ResetPointer, 0, 7, 8},
        {"throw chosen on the pick-off panel", MOUSE_OnThrowChosen, 0, 22, 26},
        {"throw chosen on the left panel", MOUSE_OnThrowChosen, 0, 9, 11},
        {"throw chosen on the right panel", MOUSE_OnThrowChosen, 0, 10, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameArea.status.controllersides[1] = c.side1;
        MOUSE_UpdateRole();
        for (uint8_t replay : {1, 0}) {
            GameArea.status.replayviewing = replay;
            m().mode = uint32_t(c.before);
            c.hook();
            EXPECT_EQ(MOUSE_Mode(), replay ? c.before : c.want);
        }
    }
    // The pitch selection sends the pointer up to the panel, unlocked.
    GameArea.status.controllersides[1] = 0;
    MOUSE_UpdateRole();
    MOUSE_Lock();
    m().mode = (m().mode & ~0xFFu) | 0;
    MOUSE_OnPitchSelect();
    EXPECT_EQ(m().mode & MW_LOCKED, 0u);
    EXPECT_EQ(MOUSE_RawX(), 320);
}

TEST_F(MouseGame, SteeringButtonsMustRiseBeforeTheHolderActs) {
    m().mode = 7;
    m().buttons = 0x0010;   // steering with the right button down
    MouseRecord.buttons = 2;
    MOUSE_SetMode(8);
    EXPECT_EQ(m().releasemask, 2u);
    EXPECT_EQ(m().buttons, 0u);
    MouseRecord.buttons = 0;
    m().flags |= MF_IDLEPULSE;
    MOUSE_SetMode(7);
    EXPECT_EQ(m().flags & MF_IDLEPULSE, 0u);
}

TEST_F(MouseGame, LockKeepsTheShownPointerAndUnlockGoesOnFromIt) {
    MOUSE_SetPointer(100, 150);
    MOUSE_Lock();
    EXPECT_EQ(MOUSE_PointerX(), 100);
    EXPECT_EQ(MOUSE_RawX(), 320);
    EXPECT_EQ(m().lockcentre.y, 240);
    m().shown = {400, 300};
    MOUSE_Unlock();
    EXPECT_EQ(MOUSE_RawX(), 400);
    EXPECT_EQ(MOUSE_RawY(), 300);
    MOUSE_Unlock();   // not locked: nothing
    EXPECT_EQ(MOUSE_RawX(), 400);
}

TEST_F(MouseGame, DisplayChangeKeepsTheRelativePlaceAndEmptiesTheZones) {
    MOUSE_SetPointer(160, 120);
    MOUSE_AddZone(1, 0x400, 0, 0, 10, 10, 1, 0);
    m().heldzone = 5;
    EXPECT_EQ(MOUSE_CheckResize(), 0);
    DisplayWidth = 800;
    DisplayHeight = 600;
    initmouse();
    EXPECT_EQ(MOUSE_CheckResize(), 1);
    EXPECT_EQ(MOUSE_RawX(), 200);
    EXPECT_EQ(MOUSE_RawY(), 150);
    EXPECT_EQ(m().zonecount, 0);
    EXPECT_EQ(m().heldzone, -1);
    EXPECT_EQ(m().xmax, 795);
    EXPECT_EQ(MOUSE_CheckResize(), 0);
}

TEST_F(MouseGame, KeysAimThePitchUnlessTheMouseDoes) {
    for (int32_t mode : {17, 18}) {
        m().mode = uint32_t(mode);
        EXPECT_EQ(MOUSE_KeyAimVisible(), 0);
    }
    m().mode = 21;
    EXPECT_EQ(MOUSE_KeyAimVisible(), 1);
    m().mode = 18;
    GameArea.status.controllersides[1] = 2;
    EXPECT_EQ(MOUSE_KeyAimVisible(), 1);
}

// Zones: every case starts with the shown pointer at (100, 100).
struct Zones : MouseGame {
    void SetUp() override {
        MouseGame::SetUp();
        m().shown = {100, 100};
        MouseRecord.buttons = 0;
    }
    static int32_t step(uint32_t buttons) {
        MouseRecord.buttons = int32_t(buttons);
        return MOUSE_ProcessZones();
    }
};

TEST_F(Zones, SmallZonesGoInFrontOfFullScreenOnes) {
    EXPECT_EQ(MOUSE_AddZone(0x0800, 0x400, 0, 0, 640, 480, 1, MZ_PRESS), 0);
    EXPECT_EQ(MOUSE_AddZone(0x0010, 0x100, 90, 90, 20, 20, 1, MZ_PRESS), 0);
    EXPECT_EQ(MOUSE_AddZone(0x0100, 0x400, 0, 0, 640, 480, 2, MZ_PRESS), 2);
    EXPECT_EQ(MOUSE_AddZone(0x0020, 0x400, 0, 0, 5, 5, 1, MZ_PRESS), 1);
    EXPECT_EQ(m().zones[3].buttons, 0x0100u);
    EXPECT_EQ(step(1), 2);
    EXPECT_EQ(m().buttons, 0x0010u);   // the small zone, not the click zone under it
    EXPECT_EQ(m().direction, 0x100);
    int32_t x, y;
    MOUSE_ZoneCentre(0, &x, &y);
    EXPECT_EQ(x, 100);
    MOUSE_ZoneCentre(9, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(MOUSE_InZone(0), 1);
    EXPECT_EQ(MOUSE_InZone(4), 0);
    EXPECT_EQ(MOUSE_InZone(-1), 0);
}

TEST_F(Zones, TheListRefusesTheFortyFirstAndSettersCheckTheIndex) {
    for (int32_t i = 0; i < MOUSE_ZONES; ++i) ASSERT_EQ(MOUSE_AddZone(1, 0x400, i, 0, 1, 1, 1, 0), i);
    EXPECT_EQ(MOUSE_AddZone(2, 0x400, 0, 0, 640, 480, 1, 0), -1);
    int32_t corners[4][2] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    EXPECT_EQ(MOUSE_AddQuadZone(2, 0x400, corners, 1, 0), -1);
    EXPECT_EQ(m().zonecount, MOUSE_ZONES);
    for (int32_t bad : {-1, MOUSE_ZONES, 1000}) {
        MOUSE_SetZoneId(bad, 7);
        MOUSE_SetZoneWord(bad, 7);
        MOUSE_SetZoneCallback(bad, [](MouseZone *, int32_t, int32_t) { return 1; });
        MOUSE_DisableZone(bad);
    }
    for (const MouseZone &z : m().zones) EXPECT_EQ(z.id, -1);
}

TEST_F(Zones, PressAndReleaseZones) {
    // A release zone acts in the first tick its button is up, also when the
    // pointer arrives with it already up.
    MOUSE_AddZone(0x0040, 0x300, 90, 90, 20, 20, 1, 0);
    EXPECT_EQ(step(1), 1);
    EXPECT_EQ(m().buttons, 0u);
    EXPECT_EQ(step(0), 2);
    EXPECT_EQ(m().buttons, 0x0040u);
    EXPECT_EQ((m().mode & MW_HOLDOFF) >> MW_HOLDOFFSHIFT, 2u);
    // Both buttons for a mask-3 press zone; then the release mask holds.
    MOUSE_ClearZones();
    MOUSE_AddZone(0x0400, 0x400, 90, 90, 20, 20, 3, MZ_PRESS);
    MOUSE_SetZoneId(0, 12);
    EXPECT_EQ(step(1), 1);
    EXPECT_EQ(step(3), 2);
    EXPECT_EQ(m().releasemask, 3u);
    EXPECT_EQ(m().heldzone, 12);
    // The right button alone does not act on a left zone.
    MOUSE_ClearZones();
    m().heldzone = -1;
    m().releasemask = 0;
    MOUSE_AddZone(0x0800, 0x400, 90, 90, 20, 20, 1, MZ_PRESS);
    EXPECT_EQ(step(2), 1);
    EXPECT_EQ(m().buttons, 0u);
}

TEST_F(Zones, HoldZonesRepeatAndToggleTheSelection) {
    auto frame = [] {
        MOUSE_ClearZones();
        MOUSE_AddZone(0x0200, 0x400, 90, 90, 20, 20, 1, MZ_PRESS | MZ_HOLD);
        MOUSE_SetZoneId(0, 4);
    };
    frame();
    EXPECT_EQ(step(1), 2);
    EXPECT_EQ(m().selectedzone, 4);
    for (int32_t t = 0; t < 3; ++t) {
        frame();
        EXPECT_EQ(step(1), 2) << t;   // every tick while held and pointed at
        EXPECT_EQ(m().buttons, 0x0200u);
    }
    frame();
    EXPECT_EQ(step(0), 1);   // released: the selection keeps the output
    EXPECT_EQ(m().heldzone, -1);
    EXPECT_EQ(m().buttons, 0x0200u);
    frame();
    EXPECT_EQ(step(0), 1);   // a tick with the buttons up ends the release mask
    EXPECT_EQ(m().releasemask, 0u);
    frame();
    EXPECT_EQ(step(1), 2);   // a new press toggles it off
    EXPECT_EQ(m().selectedzone, -1);
    frame();
    m().shown = {300, 300};   // moving out ends it
    EXPECT_EQ(step(1), 0);
    EXPECT_EQ(m().heldzone, -1);
    EXPECT_EQ(m().buttons, 0u);
}

TEST_F(Zones, CloseAndCancelCommands) {
    m().mode = 9 | 8u << 8;   // a throw panel that returns to 8
    MOUSE_AddZone(MOUSE_CLOSE, 0x400, 90, 90, 20, 20, 1, 0);
    EXPECT_EQ(step(0), 2);
    EXPECT_EQ(MOUSE_Mode(), 8);
    EXPECT_EQ(m().zonecount, 0);
    m().mode = 22;
    MOUSE_AddZone(MOUSE_CANCEL, 0x400, 90, 90, 20, 20, 2, MZ_PRESS);
    MOUSE_SetZoneId(0, 9);
    m().selectedzone = 3;
    EXPECT_EQ(step(2), 2);
    EXPECT_EQ(MOUSE_Mode(), 22);
    EXPECT_EQ(m().zonecount, 0);
    EXPECT_EQ(m().releasemask, 2u);
    EXPECT_EQ(m().heldzone, 9);
    EXPECT_EQ(m().selectedzone, -1);
}

TEST_F(Zones, TheMenuLabelWinsOverAZoneUnderIt) {
    MOUSE_AddZone(0x0800, 0x400, 90, 90, 20, 20, 1, MZ_PRESS);
    m().flags |= MF_OVERLABEL;
    EXPECT_EQ(step(1), 0);
    EXPECT_EQ(m().buttons, 0x0080u);
    EXPECT_EQ(m().releasemask, 1u);
    m().releasemask = 0;
    EXPECT_EQ(step(0), 0);
    EXPECT_EQ(m().buttons, 0u);
}

TEST_F(Zones, HoverCallbacksKeepTheirOutputAndOthersAreCleared) {
    static int32_t answer;
    answer = 1;
    MOUSE_AddZone(0, 0x400, 90, 90, 20, 20, 1, MZ_PRESS);
    MOUSE_SetZoneWord(0, 0x33);
    MOUSE_SetZoneCallback(0, [](MouseZone *z, int32_t event, int32_t count) {
        if (event == 0) MouseState.direction = z->word;
        else MouseState.buttons = uint32_t(0x1000 + count);
        return answer;
    });
    m().buttons = 0x0800;
    EXPECT_EQ(step(0), 1);
    EXPECT_EQ(m().direction, 0x33);
    EXPECT_EQ(m().buttons, 0x0800u);
    answer = 0;
    EXPECT_EQ(step(0), 1);
    EXPECT_EQ(m().buttons, 0u);   // step 8: nothing sticks
    EXPECT_EQ(m().direction, 0x400);
    EXPECT_EQ(step(1), 2);
    EXPECT_EQ(m().buttons, 0x1001u);
}

TEST_F(Zones, AReleaseZoneOnAThrowPanelIsTheSavedThrow) {
    m().mode = 10;
    MOUSE_AddZone(0x0010, 0x180, 90, 90, 20, 20, 2, 0);
    EXPECT_EQ(step(0), 2);
    EXPECT_EQ(m().savedbuttons, 0x0010u);
    EXPECT_EQ(m().saveddirection, 0x180);
}

TEST_F(Zones, ClampingIntoTheDisplay) {
    int32_t p[4][2] = {{-5, -5}, {700, -1}, {700, 500}, {-3, 500}};
    EXPECT_EQ(MOUSE_ClampPoints(p, 4), 1);
    EXPECT_EQ(p[1][0], 639);
    EXPECT_EQ(p[2][1], 479);
    EXPECT_EQ(p[0][0], 0);
    int32_t same[2][2] = {{-5, 900}, {-9, 800}};
    EXPECT_EQ(MOUSE_ClampPoints(same, 2), 0);
}

// A menu page of five items in a box at (200, 150), 240 wide, rows 30 high:
// item 2 is disabled, item 3 a slider, the others actions.
struct MenuMouse : MouseGame {
    static inline int32_t Selected = 0;
    static inline int32_t Kinds[5] = {1, 1, 1, 2, 0};
    static inline int32_t Enabled[5] = {1, 1, 0, 1, 1};
    OverlayTextStateRecord keptText;
    void SetUp() override {
        MouseGame::SetUp();
        keptText = OverlayText;
        OverlayText.lineheight = 20;
        OverlayText.toppad = 5;
        Selected = 0;
        MenuOpen = 1;
        InputHooks.menuowner = [] { return 0; };
        MouseHooks.menupage = []() -> const void * { return MenuOpen ? &Selected : nullptr; };
        MouseHooks.menuselected = [] { return Selected; };
        MouseHooks.menucount = [] { return 5; };
        MouseHooks.menuitemkind = [](int32_t i) { return Kinds[i]; };
        MouseHooks.menuitemenabled = [](int32_t i) { return Enabled[i]; };
        MouseHooks.menuitemselectable = [](int32_t i) { return Enabled[i]; };
        MouseHooks.menulayout = [](int32_t *x, int32_t *y, int32_t *w, int32_t *h) {
            *x = 200;
            *y = 150;
            *w = 240;
            *h = 4 * 30;
        };
    }
    void TearDown() override {
        OverlayText = keptText;
        MouseGame::TearDown();
    }
    // Row r of the box (enabled items only).
    void torow(int32_t r) {
        MOUSE_SetPointer(300, 150 + 30 * r + 10);
        MOUSE_Tick();
    }
};

TEST_F(MenuMouse, OpeningThePauseMenuPutsThePointerOnTheSelection) {
    Selected = 3;   // the slider, third row (item 2 takes none)
    MOUSE_MenuOpened();
    EXPECT_EQ(MOUSE_RawX(), 320);
    EXPECT_EQ(MOUSE_RawY(), 150 + 3 * 30 - 15);
    EXPECT_EQ(m().menuitem, 3);
}

TEST_F(MenuMouse, PointingPicksOnceAndAClickActsOnTheSelectedItem) {
    torow(0);   // the first tick meets the page and settles on the selection
    torow(1);
    EXPECT_EQ(MOUSE_Target(), 1);
    torow(1);   // the menu has not taken it: kept, nothing else
    EXPECT_EQ(MOUSE_Target(), 1);
    Selected = 1;
    torow(1);
    EXPECT_EQ(MOUSE_Target(), -1);
    press("left");
    torow(1);
    EXPECT_EQ(MOUSE_PadButtons(), 0x0800u);
    EXPECT_EQ(m().releasemask, 1u);
    torow(1);   // held: the release mask keeps it from acting again
    EXPECT_EQ(MOUSE_PadButtons(), 0u);
    release("left");
    // The keyboard moves the selection: the pointer follows it.
    torow(1);
    Selected = 4;
    MOUSE_Tick();
    EXPECT_EQ(MOUSE_RawY(), 150 + 4 * 30 - 15);
}

TEST_F(MenuMouse, DisabledItemsTakeNoRowAndSlidersRepeat) {
    torow(0);
    torow(2);   // the third row is item 3, the slider
    EXPECT_EQ(MOUSE_Target(), 3);
    Selected = 3;
    torow(2);
    press("left");
    for (int32_t t = 0; t < 3; ++t) {
        torow(2);
        EXPECT_EQ(MOUSE_PadDirection(), 0x300) << t;   // every tick while held
    }
    release("left");
    press("right");
    torow(2);
    EXPECT_EQ(MOUSE_PadDirection(), 0x100);
    release("right");
}

TEST_F(MenuMouse, ARightClickOutsideTheBoxGoesBack) {
    torow(0);
    MOUSE_SetPointer(50, 50);
    press("left");
    MOUSE_Tick();
    EXPECT_EQ(MOUSE_PadButtons(), 0u);
    release("left");
    MOUSE_Tick();
    press("right");
    MOUSE_Tick();
    EXPECT_EQ(MOUSE_PadButtons(), 0x0100u);
    EXPECT_EQ(m().releasemask, 2u);
    release("right");
}

TEST_F(MenuMouse, ATargetThePageCannotHoldIsDropped) {
    m().target = 9;
    torow(0);
    EXPECT_EQ(m().target, -1);
    // A peer's pick arrives as a controller's mouse target: the menu takes
    // it only below the page's count (its own check); here the mouse's own
    // pick of a page that closed is dropped.
    m().target = 1;
    MenuOpen = 0;
    MOUSE_MenuTick();
    EXPECT_EQ(m().target, -1);
}

// Pitching, with a camera that looks at the plate square on: a lateral
// field unit is about four pixels, the strike zone's top near y 164.
struct Pitching : Zones {
    void SetUp() override {
        Zones::SetUp();
        const int16_t zone[6] = {69, 32, -16, 16, 48, -16};
        std::memcpy(GameArea.status.zone, zone, sizeof zone);
        CameraRecord cam{};
        const float r = 0.70710678f;
        const float rot[9] = {r, 0, r, 0, -1, 0, -r, 0, r};
        std::memcpy(cam.rot, rot, sizeof rot);
        cam.trans[1] = 50;
        cam.trans[2] = 200;
        cam.scalex = cam.scaley = 4 * 216;
        cam.centrex = 320;
        cam.centrey = 240;
        MOUSE_SetCameras(&cam, &cam);
        MOUSE_UpdateRole();   // the mouse fields
        GameArea.status.phase = 6;   // the wind-up
    }
    void drawgrid() {
        MOUSE_ClearZones();
        MOUSE_DrawPitchGrid();
    }
    static void clickat(int32_t x, int32_t y) {
        m().shown = {x, y};
        m().heldzone = m().selectedzone = -1;
        m().releasemask = 0;
        step(1);
    }
};

TEST_F(Pitching, CellsAimAndTheInnerStrikeCellWinsOverItsRing) {
    drawgrid();
    ASSERT_EQ(m().zonecount, 17);
    EXPECT_TRUE(m().flags & MF_PITCHGRID);
    const MouseBox s = m().strike, g = m().grid;
    EXPECT_LT(g.xmin, s.xmin);
    EXPECT_GT(g.xmax, s.xmax);
    EXPECT_LT(g.ymin, s.ymin);
    EXPECT_GT(g.ymax, s.ymax);
    EXPECT_NEAR(s.xmin, 320 - 64, 2);
    EXPECT_NEAR(s.xmax, 320 + 64, 2);
    // The inner columns are spaced evenly on the screen.
    EXPECT_EQ(m().zones[0].width, (s.xmax - s.xmin) / 3);
    EXPECT_EQ(m().zones[2].width, (s.xmax - s.xmin) / 3);
    struct Case {
        const char *name;
        int32_t x, y;
        uint32_t button;
        int32_t direction;
    };
    const Case cases[] = {
        {"top left strike cell under the ring's arm", s.xmin + 1, s.ymin + 1, 0x0800, 0x380},
        {"uncovered arm of the top left ring", g.xmin + 1, g.ymin + 1, 0x0040, 0x380},
        {"bottom right strike cell", s.xmax - 2, s.ymax - 2, 0x0800, 0x180},
        {"bottom right ring outside it", g.xmax - 1, g.ymax - 1, 0x0040, 0x180},
        {"right ring", g.xmax - 2, (s.ymin + s.ymax) / 2, 0x0040, 0x100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drawgrid();
        clickat(c.x, c.y);
        EXPECT_EQ(m().buttons, c.button);
        EXPECT_EQ(m().direction, c.direction);
    }
    // The centre cell aims like the top middle one.
    int32_t cx, cy, tx, ty;
    drawgrid();
    MOUSE_ZoneCentre(16, &cx, &cy);
    MOUSE_ZoneCentre(1, &tx, &ty);
    clickat(cx, cy);
    const int32_t centre = m().direction;
    drawgrid();
    clickat(tx, ty);
    EXPECT_EQ(m().direction, centre);
    EXPECT_EQ(centre, 0x000);
    EXPECT_EQ(m().buttons, 0x0800u);
}

TEST_F(Pitching, ThePointerGoesToTheStrikeZoneOnceTheGridIsThere) {
    MOUSE_SetMode(17);
    MOUSE_PitchTick(0);
    EXPECT_EQ(MOUSE_Mode(), 17);   // no grid yet
    drawgrid();
    MouseRecord.buttons = 1;
    MOUSE_PitchTick(0);
    EXPECT_EQ(MOUSE_Mode(), 17);   // not while the left button is down
    MouseRecord.buttons = 0;
    MOUSE_PitchTick(0);
    EXPECT_EQ(MOUSE_Mode(), 18);
    EXPECT_EQ(MOUSE_RawX(), (m().strike.xmin + m().strike.xmax) / 2);
    EXPECT_EQ(MOUSE_RawY(), (m().strike.ymin + m().strike.ymax) / 2);
}

TEST_F(Pitching, DraggingThePitchInFlight) {
    GameArea.status.phase = 8;
    m().mode = 18;
    m().raw = {300, 300};
    MOUSE_FieldTick();   // the pitch flies: steering starts where the pointer is
    EXPECT_EQ(MOUSE_Mode(), 21);
    EXPECT_EQ(m().steerstart.x, 300);
    struct Case {
        int32_t dx, dy, direction;
    };
    const Case cases[] = {{2, -2, 0x400}, {-1, 2, 0x400}, {10, 0, 0x100}, {0, 10, 0x200}, {-10, 10, 0x280},
                          {0, -10, 0x000}, {-10, 0, 0x300}};
    for (const Case &c : cases) {
        m().raw = {300 + c.dx, 300 + c.dy};
        MouseRecord.buttons = 1;
        MOUSE_FieldTick();
        EXPECT_EQ(m().direction, c.direction) << c.dx << "," << c.dy;
    }
    MouseRecord.buttons = 0;
    MOUSE_FieldTick();
    EXPECT_EQ(m().direction, 0x400);
}

TEST_F(Pitching, PickoffEndingsAndTheThrowThatReplacesThePitch) {
    m().mode = 23;
    MOUSE_PitchTick(0);
    EXPECT_EQ(m().buttons, 0x0040u);
    MOUSE_PitchTick(0);
    EXPECT_EQ(m().buttons, 0u);   // exactly one tick
    EXPECT_EQ(MOUSE_Mode(), 16);
    m().mode = 25;
    MOUSE_PitchTick(0);
    EXPECT_EQ(MOUSE_Mode(), 0);
    m().mode = 26;
    m().savedbuttons = 0x0010;
    m().saveddirection = 0x300;
    GameArea.roles.holder = GAME_ActorOffset(&GameArea.actors[1]);
    MOUSE_PitchTick(0);
    EXPECT_EQ(m().buttons, 0x0010u);
    EXPECT_EQ(m().direction, 0x300);
    GameArea.roles.holder = 0;
    MOUSE_PitchTick(0);
    EXPECT_EQ(MOUSE_Mode(), 0);
}

// Scripted pointer traces through the headless window and the poll: what
// controller 1 reads and the pointer modes, frame by frame (the frame's
// drawing makes the zones the next ticks test).
struct Traces : Pitching {
    std::vector<int32_t> modes;
    void SetUp() override {
        Pitching::SetUp();
        MOUSE_InstallServices();
        InputHooks.menupageopen = menuopen;
        INPUT_ResetControllers();
    }
    void TearDown() override {
        INPUT_MouseTick = [] {};
        Pitching::TearDown();
    }
    void frame() {
        MOUSE_ClearZones();
        MOUSE_Update();
        MOUSE_DrawRunPanel();
    }
    void tick() {
        INPUT_PollAll();
        modes.push_back(MOUSE_Mode());
    }
    // Motions (a tick each, none longer than the system pointer can go
    // from the centre) that bring the raw pointer to (x, y).
    void moveto(int32_t x, int32_t y, const char *button = nullptr) {
        char line[96];
        do {
            const int32_t dx = std::clamp(x - MOUSE_RawX(), -200, 200), dy = std::clamp(y - MOUSE_RawY(), -200, 200);
            std::snprintf(line, sizeof line, "move %d %d", 320 + dx, 240 + dy);
            feed(line);
            tick();
        } while (MOUSE_RawX() != x || MOUSE_RawY() != y);
        if (button) {
            std::snprintf(line, sizeof line, "down %s 320 240", button);
            feed(line);
        }
    }
    static ControllerRecord &one() { return GameArea.controllers[1]; }
};

TEST_F(Traces, AimingAPitchAndSteeringIt) {
    MOUSE_SetMode(17);
    frame();
    tick();   // the grid is there: the pointer goes to the strike zone
    EXPECT_EQ(MOUSE_RawX(), (m().strike.xmin + m().strike.xmax) / 2);
    frame();
    int32_t x, y;
    MOUSE_ZoneCentre(0, &x, &y);   // the top left strike cell
    moveto(x, y, "left");
    EXPECT_EQ(one().held, 0u);
    frame();
    tick();
    EXPECT_EQ(one().held & 0x0800u, 0x0800u);
    EXPECT_EQ(one().direction, 0x380);
    tick();   // the hold-off tick keeps it
    EXPECT_EQ(one().held & 0x0800u, 0x0800u);
    feed("up left 320 240");
    frame();
    tick();
    EXPECT_EQ(one().held, 0u);
    // The release: the pitch flies and a drag to the right steers it.
    GameArea.status.phase = 8;
    frame();
    tick();
    feed("down left 320 240");
    frame();
    moveto(MOUSE_RawX() + 12, MOUSE_RawY());
    EXPECT_EQ(one().direction, 0x100);
    feed("up left 320 240");
    tick();
    EXPECT_EQ(one().direction, 0x400);
    const std::vector<int32_t> want = {18, 18, 18, 18, 18, 21, 21, 21};
    EXPECT_EQ(modes, want);
}

TEST_F(Traces, ARunnerSentHome) {
    // The diagram is 64 x 64: the panel's centre is (580, 66) and home below it.
    GameTexture kept = GameTextureTable[OVPART_RADAR];
    ShapeHeader diagram{};
    diagram.width = diagram.height = 64;
    GameTextureTable[OVPART_RADAR].shape = &diagram;
    const float r[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::memcpy(GameTextureTable[OVPART_RADAR].rect, r, sizeof r);
    OverlayText.xscale = OverlayText.yscale = 1;
    GameArea.status.controllersides[1] = 1;   // the mouse bats
    MOUSE_UpdateRole();
    GameArea.status.phase = 0x13;
    GameArea.status.runnersphase = 3;
    MOUSE_SetMode(55);
    m().batdeadline = TimerTicks.load() - 1;
    tick();
    EXPECT_EQ(MOUSE_Mode(), 56);
    frame();
    moveto(580, 97, "left");   // home on the panel
    frame();
    tick();
    EXPECT_EQ(one().direction, 0x200);
    EXPECT_EQ(one().held & 0x0FF0u, 0u);
    feed("up left 320 240");
    GameTextureTable[OVPART_RADAR] = kept;
}

// Throw panels: the panel picture is 64 x 64 on a 640 x 480 display.
struct Throwing : Zones {
    GameTexture kept;
    ShapeHeader picture{};
    void SetUp() override {
        Zones::SetUp();
        kept = GameTextureTable[145];
        picture.width = picture.height = 64;
        GameTextureTable[145].shape = &picture;
        const float r[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        std::memcpy(GameTextureTable[145].rect, r, sizeof r);
        OverlayText.xscale = OverlayText.yscale = 1;
        GameArea.status.phase = 0x13;
        MOUSE_UpdateRole();   // the mouse fields
        GameArea.roles.pitcher = GAME_ActorOffset(&GameArea.actors[0]);
        GameArea.roles.holder = GAME_ActorOffset(&GameArea.actors[4]);   // a fielder, not the pitcher
        GameArea.controllers[1].actor = GameArea.roles.holder;
    }
    void TearDown() override {
        GameTextureTable[145] = kept;
        Zones::TearDown();
    }
    void frame() {
        MOUSE_ClearZones();
        MOUSE_DrawThrowPanel();
    }
};

TEST_F(Throwing, PanelsStandAQuarterOfTheirSizeFromAnEdge) {
    struct Case {
        int32_t x, y, panelx, panely, pointerx, pointery;
    };
    const Case cases[] = {
        {300, 200, 268, 168, 300, 200},   // centred on the pointer
        {10, 200, 16, 168, 48, 200},      // the left edge: in by a quarter, pointer to the centre
        {630, 470, 559, 399, 592, 432},   // the lower right corner
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        m().shown = {c.x, c.y};
        MOUSE_OpenThrowPanel(0);
        EXPECT_EQ(m().panel[0], c.panelx);
        EXPECT_EQ(m().panel[1], c.panely);
        EXPECT_EQ(MOUSE_RawX(), c.pointerx);
        EXPECT_EQ(MOUSE_RawY(), c.pointery);
        EXPECT_EQ(m().panelanchor.x, c.pointerx);
    }
}

TEST_F(Throwing, LeftAndRightPanelsThrowWhereTheButtonIsLetGo) {
    struct Case {
        int32_t right;
        uint32_t trigger, want;
    };
    for (const Case &c : {Case{0, 1, 0x0800}, Case{1, 2, 0x0010}}) {
        SCOPED_TRACE(c.right);
        m().mode = c.right ? 10 : 9;
        m().shown = {300, 200};
        MOUSE_OpenThrowPanel(c.right);
        frame();
        ASSERT_EQ(m().zonecount, 6);   // four bases, the centre, the close zone
        int32_t x, y;
        MOUSE_ZoneCentre(1, &x, &y);   // third base
        m().shown = {x, y};
        EXPECT_EQ(step(c.trigger), 1);   // still held: nothing
        EXPECT_EQ(step(0), 2);
        EXPECT_EQ(m().buttons, c.want);
        EXPECT_EQ(m().direction, 0x300);
        EXPECT_EQ(m().savedbuttons, c.want);   // kept as the throw to repeat
        MOUSE_OnThrowChosen();
        EXPECT_EQ(MOUSE_Mode(), c.right ? 12 : 11);
    }
}

TEST_F(Throwing, HoppingBetweenButtonsAndThePitchersPanelWithoutACentre) {
    GameArea.roles.holder = GameArea.roles.pitcher;
    GameArea.controllers[1].actor = GameArea.roles.pitcher;
    GameSetupBlock.options = 0;
    m().mode = 9;
    m().shown = {300, 200};
    MOUSE_OpenThrowPanel(0);
    frame();
    ASSERT_EQ(m().zonecount, 5);   // no centre button
    m().panelbutton = 0;           // on second base
    MouseRecord.buttons = 1;   // the panel stays open while the button is down
    m().raw = {m().panelanchor.x, m().panelanchor.y + 20};   // a move down
    MOUSE_FieldTick();
    EXPECT_EQ(m().panelbutton, 4);
    EXPECT_EQ(MOUSE_RawX(), 300);   // the close zone's centre: the panel's middle
    EXPECT_EQ(MOUSE_RawY(), 200);
    m().raw = {m().panelanchor.x - 20, m().panelanchor.y + 3};   // left
    MOUSE_FieldTick();
    EXPECT_EQ(m().panelbutton, 1);
    MouseRecord.buttons = 0;
}

TEST_F(Throwing, TheBallArrivingLocksThePointerAndHeldButtonsMustRise) {
    m().mode = 7;
    m().buttons = 0x0010;   // steering with the left button down
    m().raw = {200, 150};
    MOUSE_OnBallHolder();
    MouseRecord.buttons = 1;
    MOUSE_FieldTick();
    EXPECT_EQ(MOUSE_Mode(), 8);
    EXPECT_TRUE(m().mode & MW_LOCKED);
    EXPECT_EQ(m().releasemask, 1u);
    EXPECT_EQ(m().buttons, 0u);
    MOUSE_FieldTick();   // still held: no panel
    EXPECT_EQ(MOUSE_Mode(), 8);
    MouseRecord.buttons = 0;
    m().releasemask = 0;   // the tick's release step, once the button rose
    MouseRecord.buttons = 1;
    MOUSE_FieldTick();
    EXPECT_EQ(MOUSE_Mode(), 9);   // pressed again: the panel opens
    // Nobody holds the ball after a chosen throw: the throw ends.
    m().mode = 11;
    GameArea.roles.holder = 0;
    MOUSE_FieldTick();
    EXPECT_EQ(MOUSE_Mode(), 0);
    MouseRecord.buttons = 0;
}

// Steering over a ground camera that looks straight down: the ground point
// under screen (sx, sy) is (10 (sx - 320), 0, -10 (sy - 240)).
struct Steering : Throwing {
    void SetUp() override {
        Throwing::SetUp();
        CameraRecord down{};
        const float rot[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
        std::memcpy(down.rot, rot, sizeof rot);
        down.trans[2] = -1000;
        down.scalex = down.scaley = 100;
        down.centrex = 320;
        down.centrey = 240;
        MOUSE_SetCameras(&down, &down);
        m().padheading = 0;
        GameArea.roles.holder = 0;   // the ball is loose
        for (int32_t &c : GameArea.actors[4].anim.pos) c = 0;
        GameSetupBlock.options = 0;
    }
    // The base target is taken from the pointer shown by the tick before:
    // settle the pointer with a second tick.
    void at(int32_t sx, int32_t sy, int32_t ticks = 1) {
        m().raw = {sx, sy};
        for (int32_t i = 0; i < ticks; ++i) MOUSE_FieldTick();
    }
};

TEST_F(Steering, TheFielderRunsToThePointersGroundPoint) {
    struct Case {
        const char *name;
        int32_t sx;
        int32_t direction;
        bool near, arrived;
    };
    const Case cases[] = {
        {"far: steered", 330, 0x180, false, false},
        {"near: still steered", 327, 0x180, true, false},
        {"arrived: locked, no direction", 324, 0x400, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MOUSE_SetMode(7);
        at(c.sx, 240);
        EXPECT_EQ(m().direction, c.direction);
        EXPECT_EQ((m().flags & MF_NEAR) != 0, c.near);
        EXPECT_EQ((m().flags & MF_ARRIVED) != 0, c.arrived);
    }
    EXPECT_TRUE(m().mode & MW_LOCKED);
    // With the options' third fielding value and the ball loose the mouse
    // gives no direction.
    MOUSE_Unlock();
    m().flags &= ~(MF_NEAR | MF_ARRIVED);
    GameSetupBlock.options = 2;
    at(330, 240);
    EXPECT_EQ(m().direction, 0x400);
    GameSetupBlock.options = 0;
}

TEST_F(Steering, BaseTargetsTakeHomeFirstAndWaitAfterADrop) {
    GameArea.roles.holder = GameArea.controllers[1].actor;
    const int32_t away[3] = {1000, 0, 1000};   // the holder stands far from the bases
    std::memcpy(GameArea.actors[4].anim.pos, away, sizeof away);
    MOUSE_SetMode(8);
    const int32_t spots[4][3] = {{0, 0, 0}, {300, 0, 0}, {0, 0, -300}, {-300, 0, 0}};
    std::memcpy(GameArea.basespots, spots, sizeof spots);
    TimerTicks = 1000;
    at(323, 240, 2);   // 30 from home: d² 900 is not below 0x300
    EXPECT_FALSE(m().flags & MF_BASETARGET);
    at(321, 240, 2);   // 10 from home
    EXPECT_TRUE(m().flags & MF_BASETARGET);
    EXPECT_EQ((m().flags >> MF_TARGETSHIFT) & 3u, 0u);
    MOUSE_ClearBaseTarget();
    m().basedeadline = TimerTicks.load() + 25;
    at(354, 240, 2);   // 40 from first: d² 1600 is below 0x800, but too soon
    EXPECT_FALSE(m().flags & MF_BASETARGET);
    TimerTicks = 1000 + 26;
    at(354, 240);
    EXPECT_TRUE(m().flags & MF_BASETARGET);
    EXPECT_EQ((m().flags >> MF_TARGETSHIFT) & 3u, 1u);
    EXPECT_TRUE(m().mode & MW_LOCKED);
}

}  // namespace
