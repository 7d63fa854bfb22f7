// The screen table. Screens not built yet are stand-ins: each says so and
// goes back to the screen that opened it (the main menu when none did). The
// main menu's stand-in shows the stand-in picture and then does what the
// main menu does when no one uses it: it asks for the demo game and
// finishes the sequence. Each screen's own code replaces its entry.
#include <cstdio>

#include "data/nvram.h"
#include "frontend/femain.h"
#include "frontend/layout/element.h"
#include "frontend/input.h"
#include "frontend/page.h"
#include "frontend/elemops.h"
#include "frontend/images.h"
#include "frontend/screen.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "plat/window.h"
#include "win/threads.h"

bool (*FeStandInGame)() = nullptr;

namespace {

// The stand-in page "stub.fel": its title, BACK and FORWARD.
FeNameEntry StubNames[] = {{"TITLE", nullptr}, {"BACK", nullptr}, {"FORWARD", nullptr}, {nullptr, nullptr}};
const uint8_t StubTypes[] = {FE_TEXT, FE_TEXTBUTTON, FE_TEXTBUTTON};
#define STUB "stub.fel", StubNames, StubTypes

int32_t emptyscreen() { return 0; }
int32_t answerone() { return 1; }

// Ticks a stand-in page stays up when no one can see it (a headless run).
constexpr uint32_t UNSEENTICKS = 20;

// The stand-in page until its BACK or FORWARD is chosen: both go back, so a
// stand-in never moves a sequence on.
void standinpage(const char *name) {
    if (!FeFiles.layouts.data || !FE_LoadPage(StubNames, nullptr, "stub.fel"))
        return;
    FE_CopyText(0, name);
    FE_StartPage();
    uint32_t start = TimerTicks.load();
    bool unseen = plat_windowunseen();
    for (;;) {
        int32_t code = FE_PollInput();
        FE_Dispatch(code);
        if (FE_WasActivated(1) || FE_WasActivated(2) || code == FE_EVBACK || code == FE_EVFORWARD)
            break;
        if (unseen && TimerTicks.load() - start >= UNSEENTICKS)
            break;
        FE_UpdatePage();
        if (unseen)
            threadsleep(10);
        runsystemtasks(0);
    }
    FE_EndPage();
    FE_ClosePage();
}

int32_t standin() {
    int32_t id = FeState.runningid, back = SCREEN_GetReturn();
    if (back < 1 || back > FE_SCREENS)
        back = 1;
    const char *name = id >= 1 && id <= FE_SCREENS ? ScreenTable[id - 1].name : "?";
    printf("velmora: screen %d (%s) is a stand-in; back to screen %d\n", id, name, back);
    fflush(stdout);
    standinpage(name);
    SCREEN_Select(back);
    return 0;
}

int32_t mainmenu() {
    FE_RunStandInPicture();
    FeState.finished = 1;
    if (FeStandInGame && FeStandInGame()) {
        FeState.demo = 0;
        printf("velmora: main menu (stand-in): the exhibition game\n");
    } else {
        GameSetupBlock.mode = 0;
        GameSetupBlock.gametype = 0;
        FeState.demo = 1;
        printf("velmora: main menu (stand-in): idle, the demo game next\n");
    }
    fflush(stdout);
    return 0;
}

}  // namespace

ScreenEntry ScreenTable[FE_SCREENS + 2] = {
    {1, mainmenu, "main menu", "modeset.fel", STUB},
    {2, standin, "team selection", "picktm.fel", STUB},
    {3, standin, "stadium choice", "stadpick.fel", STUB},
    {4, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {5, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {6, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {7, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {8, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {9, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {10, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {11, standin, "network set-up", "netsetup.fel", STUB},
    {12, standin, "network pre-game", "netpregm.fel", STUB},
    {13, standin, "chat lobby", "kxspchat.fel", STUB},
    {14, standin, "network home-run contest", "biglgnet.fel", STUB},
    {15, answerone, "none", nullptr, nullptr, nullptr, nullptr},
    {16, standin, "playoff team choice", "playteam.fel", STUB},
    {17, standin, "roster and line-up", "roster", STUB},
    {18, standin, "home-run contest set-up", "bigleeeg", STUB},
    {19, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {20, standin, "team information", "seateams.fel", STUB},
    {21, standin, "season hub", "schedule.fel", STUB},
    {22, standin, "playoff hub", "playgame.fel", STUB},
    {23, standin, "standings", "seastand.fel", STUB},
    {24, standin, "contest results", "HRDreslt", STUB},
    {25, standin, "contest top ten", "HRDtop10", STUB},
    {26, standin, "league leaders", "leaders.fel", STUB},
    {27, standin, "trades", "trades", STUB},
    {28, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {29, standin, "team statistics", "stats.fel", STUB},
    {30, standin, "player draft", "draft.fel", STUB},
    {31, standin, "season awards", "awards.fel", STUB},
    {32, standin, "draft order", "draftord.fel", STUB},
    {33, standin, "create player", "create.fel", STUB},
    {34, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {35, standin, "credits", "credits", STUB},
    {36, standin, "box score", "boxscore", STUB},
    {37, emptyscreen, "none", nullptr, nullptr, nullptr, nullptr},
    {38, standin, "pre-game set-up", "playpre.fel", STUB},
    {39, standin, "playoff tree", "tree.fel", STUB},
    {40, standin, "free agents", "trades", STUB},
    {41, standin, "league news", "lgetoday.fel", STUB},
    {42, standin, "season calendar", "cal2.fel", STUB},
    {-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
