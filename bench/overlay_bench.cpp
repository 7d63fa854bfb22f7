// One frame's overlays at 640 x 480 x 16 through the software driver: the
// score bug with three runners and the count, a call word, a substitution
// notice and the batter card with control help, in the in-game fonts of the
// default install (their pages dynamic textures), against a memset of the
// page's 614,400 bytes. Budget: a tenth of a 60 Hz frame, 1,667 us.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "data/nvram.h"
#include "datatool.h"
#include "font/font3d.h"
#include "grodx/fontdtex.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "ingame/intro.h"
#include "ingame/overlay.h"
#include "ingame/overlaytext.h"
#include "plat/files.h"
#include "plat/window.h"
#include "ratios.h"
#include "scene/scene.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "win/display.h"
#include "win/mainwin.h"
#include "win/threads.h"

namespace {

bool start() {
    static int ok = -1;
    if (ok >= 0) return ok;
    char folder[] = "/tmp/velmora-bench-XXXXXX";
    if (!mkdtemp(folder)) return ok = 0;
    for (const ToolEntry &f : GEN_InGameFonts()) TOOL_WriteFile((std::string(folder) + "/" + f.name).c_str(), f.data);
    plat_setdriveroot('C', folder);
    std::strcpy(DataFolder, "C:");
    initthreads();
    initdefaultmem();
    plat_selectwindowbackend("headless");
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    ok = GRODEX_setdriver("!softtri") && starthal(1);
    if (!ok) return ok;
    GrodexDriverTable.setvideomode(1, 2, 1);
    DisplayWidth = 640;
    DisplayHeight = 480;
    memset(&GameArea, 0, sizeof GameArea);
    GameState &g = GameArea;
    GameStatus &s = g.status;
    memset(s.controllersides, 2, sizeof s.controllersides);
    s.controllersides[0] = 1;
    s.runstate = 1;
    s.inning = 6;
    s.battingside = 1;
    s.balls = 2;
    s.strikes = 1;
    s.outs = 1;
    s.atbatview = 1;
    s.phase = 5;
    s.nextpitch = 12;
    GameSetupBlock.options = 0x100;
    for (int32_t i = 0; i < LANG_GAMECOUNT; ++i) snprintf(GameTextTable[i], LANG_ENTRYSIZE, "Club %d", i);
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < 25; ++slot) snprintf(g.names[side][slot], 32, "Player Number%d", slot);
    for (int32_t k = 0; k < 20; ++k) {
        g.actors[k].status = uint32_t(k / 10) << 15 | uint32_t(k % 10) << 16;
        g.actors[k].position = uint8_t(k % 10);
    }
    g.actors[14].controller = 1;
    g.controllers[0].kind = 2;
    g.roles.batter = GAME_ActorOffset(&g.actors[14]);
    g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    for (int32_t i = 1; i <= 3; ++i) g.runners[i] = GAME_ActorOffset(&g.actors[15 + i]);
    SceneDevice.kind = SCENE_SOFTWARE;
    SceneFlags.overlaytext = 2;
    OverlayFontOps = &FontDtexOps;
    OVERLAY_InitText();
    OVERLAY_InitFonts(640, 480);
    OVERLAY_ResetList();
    OverlayInfoFlag = 1;
    OVERLAY_Show(OVL_CALL, CALL_STRIKE);
    OVERLAY_Show(OVL_BATTERCARD, 0);
    // The notice's queue filled, its slot gone: the notice is drawn beside
    // the score bug, which its slot would hide.
    OVERLAY_QueueSubstitution(0, 14, 4, 1);
    OVERLAY_Hide(OVL_SUBSTITUTION);
    OVERLAY_Update();
    GrodexDriverTable.window(2);
    return ok;
}

BENCHMARK(BENCH_MemsetPage)->Name("BM_Memset");

void BM_OverlayFrame(benchmark::State &state) {
    if (!start()) return state.SkipWithError("softtri not loaded");
    if (OverlayFontError[0]) return state.SkipWithError("an in-game font did not load");
    for (auto _ : state) {
        OVERLAY_DrawAll();
        OVERLAY_DrawSubstitutions(5);
    }
}
BENCHMARK(BM_OverlayFrame);

// The same frame with the introduction panel up (two lines, a tab column)
// and the inning banner with its due-up cards.
void BM_OverlayFrameIntroDueUp(benchmark::State &state) {
    if (!start()) return state.SkipWithError("softtri not loaded");
    if (OverlayFontError[0]) return state.SkipWithError("an in-game font did not load");
    GameSetupBlock.options = 0;   // the panel stands aside for the control help
    IntroPanel.player = GameArea.roles.batter;
    OVERLAY_SetIntroPanelText("Today  2 - 4\n2B, 1B, RBI, SB\tSeason: .301");
    OVERLAY_Show(OVL_INNING, 0);
    for (auto _ : state) {
        OVERLAY_StartIntroPanel();
        OVERLAY_DrawAll();
        OVERLAY_DrawSubstitutions(5);
    }
    OVERLAY_Hide(OVL_INNING);
    OVERLAY_CloseIntroPanel();
    GameSetupBlock.options = 0x100;
}
BENCHMARK(BM_OverlayFrameIntroDueUp);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        std::vector<RatioPair>{{"BM_OverlayFrame", "BM_Memset"}, {"BM_OverlayFrameIntroDueUp", "BM_Memset"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
