/*
 * Carries the program from one front-end visit to the next. GameModeCode holds the outcome of a
 * pass and is the mode the next pass hands to the front end; the answer leads to a ball game, to a
 * clip followed by a ball game, or to nothing. Both kinds of game go through MAIN_PlayGame, which
 * gives up the front end's data, switches the display, plays and then loads everything back. The
 * front end, clips and ball game are reached through the MainLoop table.
 */
#include "app/modeloop.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/dispmode.h"
#include "app/replaywire.h"
#include "app/sceneapp.h"
#include "app/startup.h"
#include "audio/audio.h"
#include "audio/soundbanks.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "cmn/random.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "win/files.h"
#include "audio/movie.h"
#include "frontend/femain.h"
#include "mix/soundplay.h"
#include "plat/messagebox.h"
#include "plat/window.h"
#include "shell/lang.h"
#include "win/display.h"
#include "win/fill.h"
#include "win/joystick.h"
#include "win/mouse.h"
#include "win/window.h"
#include "gamesound/events.h"
#include "gamesound/soundlib.h"
#include "ingame/mouse.h"
#include "ingame/overlay.h"
#include "menus/pause.h"

void APP_FillMenuWorld();
void APP_ListenFromView(SoundListener *listener);

int32_t GameModeCode = 0;
int32_t AttractClipIndex = 0;
int32_t FatalExitEntered = 0;
void (*MainExit)(int32_t status) = exit;

namespace {

// The fade is asked for only when a music stream is open, but the wait follows in either case. A
// MainFadeTicks of 0 skips the wait.
void fademusic() {
    if (AudioState.stream > 0)
        SNDSTRM_autovol(AudioState.stream, 300, 0);
    if (MainFadeTicks)
        waitticks(MainFadeTicks);
}

// A game is drawn through the 3D driver that runs the display. Without one
// a demo game has no one to watch it: it plays headless, as fast as the
// logic ticks run. A demo game on a display no one sees (the headless
// window) is drawn frame after frame as fast as the frames are drawn.
void playgame(int32_t contest) {
    const bool drawn = DISPLAY_DriverShowsPages() && DriverKind != 0;
    // Without the 3D driver, a game that is not a demo still gets its menus, mouse and replay
    // hooks, and GAME_Play runs it.
    if (!drawn && !GameArea.status.demo) {
        GAMESOUND_MergeServices();
        OVERLAY_InstallServices();
        MOUSE_InstallServices();
        APP_FillMenuWorld();
        MENU_InstallServices();
        APP_WireReplay();
        GAME_Play(contest);
        return;
    }
    if (!drawn) {
        uint32_t ticks = GAME_RunHeadless(contest, 100u * GAME_DEMOTICKS);
        printf("velmora: demo game played %u logic ticks, inning %d, %d-%d\n", ticks, GameArea.status.inning,
               GameArea.status.runs[0], GameArea.status.runs[1]);
        fflush(stdout);
        return;
    }
    const bool demo = GameArea.status.demo != 0;
    SOUND_ListenerHook = APP_ListenFromView;
    OVERLAY_InstallServices();
    if (!demo) {
        MOUSE_InstallServices();
        APP_FillMenuWorld();
        MENU_InstallServices();
        APP_WireReplay();   // the director stages the plays of a game someone watches
    }
    const bool unseen = strcmp(plat_windowbackendname(), "headless") == 0;
    // Only a demo on the headless window runs fast; a demo on a real window keeps to the timer
    // like a user's game.
    uint32_t ticks = APP_PlayDrawnGame(contest, demo && unseen ? 1 : 0);
    if (demo) {
        printf("velmora: demo game played %u logic ticks, inning %d, %d-%d, drawn through the 3D driver\n", ticks,
               GameArea.status.inning, GameArea.status.runs[0], GameArea.status.runs[1]);
        fflush(stdout);
    }
}

}  // namespace

MainLoopServices MainLoop = {FE_Main, MOVIE_PlayClip, playgame};
uint32_t MainFadeTicks = 300;

// Each of the six seeds takes its own random draw, mixed with its own key: a draw of 0 would leave
// seeds[0] at 0xDEADF00D.
void MAIN_SeedGameRandom() {
    for (int32_t i = 0; i < 6; ++i) GameSetupBlock.seeds[i] = getrandom() ^ MAIN_SEEDKEYS[i];
}

int32_t MAIN_RunFrontEnd(int32_t mode) {
    readjoypad(0);
    return MainLoop.frontend(mode);
}

int32_t MAIN_PlayGame() {
    FE_ShowLoading();
    // The player records and common archives are gone while the game runs and are loaded again
    // before the return, so nothing called in between may rely on them.
    PLAYERDB_Free();
    FE_FreeCommonArchives();
    fademusic();
    AUDIO_Event(4, -1, -1, -1);
    AUDIO_Event(2, -1, -1, -1);
    DISPLAY_EnterGameMode();
    AUDIO_Event(1, 200000, -1, -1);
    AUDIO_Event(3, 0, -1, -1);
    SOUND_LoadBanks();
    LANG_LoadInGame(LANG_Current());
    // Taken once before play, so the steps after the game still go by the type it was started
    // with.
    bool contest = GameSetupBlock.gametype == 5;
    if (contest) {
        MainLoop.playgame(1);
        GameSetupBlock.contest = 1;
    } else {
        MainLoop.playgame(0);
    }
    DISPLAY_SetFrontEndMode();
    // Read again after the switch to the front-end mode, so that the mouse limits, the clearing
    // and the clip use the new size.
    int32_t w = DisplayWidth.load(), h = DisplayHeight.load();
    setmouselimits(0, 0, w, h);
    selectlibrarywindow();
    fillrect(0, 0, w, h, 0);
    setclip(0, 0, w, h);
    clearcurrentwindow();   // sound and files refuse to run while a surface is locked
    AUDIO_Event(1, 200000, -1, -1);
    AUDIO_Event(3, 1, -1, -1);
    int32_t result = GameArea.status.runstate == 4 ? 1 : 0;
    // The contest mark set after play is taken back when the user left the game, so it stays only
    // for a run that ended otherwise.
    if (contest && result == 1)
        GameSetupBlock.contest = 0;
    FE_LoadCommonArchives();
    PLAYERDB_Load();
    LANG_LoadFrontEnd(LANG_Current());
    LANG_LoadHelp(LANG_Current());
    // Steps through 0 to 4 and round again: 3 becomes 4, and 4 or anything above it becomes 0.
    GameSetupBlock.musiccounter = GameSetupBlock.musiccounter < 4 ? uint8_t(GameSetupBlock.musiccounter + 1) : 0;
    return result;
}

// A call from the front end starts at clip 0; the others step on, 0, 1, 2, 3 and back to 0. A clip
// that fails gives 1 with no game played; otherwise the result is that of MAIN_PlayGame.
int32_t MAIN_RunAttract(int32_t fromfrontend) {
    AttractClipIndex = fromfrontend ? 0 : (AttractClipIndex + 1) % 4;
    fademusic();
    AUDIO_Event(1016, -1, -1, -1);
    int32_t r = MainLoop.playclip(AttractClipIndex);
    printf("velmora: attract clip %d %s\n", AttractClipIndex, r ? "missing" : "played");
    fflush(stdout);
    if (r)
        return 1;
    return MAIN_PlayGame();
}

void MAIN_ModePass() {
    // Settled before the pointer set-up below, which a pass after a demo skips.
    if (GameModeCode == MODE_AFTERGAME && GameArea.status.demo)
        GameModeCode = MODE_AFTERDEMO;
    if (GameModeCode != MODE_AFTERDEMO) {
        FE_LoadPointerImage();
        setmousepos(DisplayWidth.load() / 2, DisplayHeight.load() / 2);
        if (GameModeCode != MODE_START)
            AUDIO_Event(1015, -1, -1, -1);
    }
    // An answer other than these two leaves GameModeCode alone, so the next pass enters the front
    // end in the same mode.
    int32_t r = MAIN_RunFrontEnd(GameModeCode);
    if (r == FE_PLAYGAME || r == FE_ATTRACT)
        FE_FreePointerImage();
    if (r == FE_PLAYGAME) {
        MAIN_SeedGameRandom();
        LEADERS_BuildGameLeaders(1);
        GameModeCode = MAIN_PlayGame() ? MODE_BACK : MODE_AFTERGAME;
    } else if (r == FE_ATTRACT) {
        MAIN_SeedGameRandom();
        // The old mode is read before the new one is stored: attract from MODE_START plays clip 0
        // and leaves MODE_AFTERDEMO, and the next attract then plays clip 1.
        GameModeCode = MAIN_RunAttract(GameModeCode == MODE_AFTERDEMO ? 0 : 1) ? MODE_BACK : MODE_AFTERDEMO;
    }
}

void MAIN_ModeLoop() {
    for (;;) MAIN_ModePass();
}

void MAIN_FatalExitHandler(const char *message) {
    if (FatalExitEntered) {
        // An error while shutting down: the exit list is not run twice.
        fprintf(stderr, "velmora: fatal error while ending: %s", message ? message : "");
        _exit(1);
    }
    // Set before the message box and the exit, so that an error raised by either takes the short
    // way out above.
    FatalExitEntered = 1;
    fprintf(stderr, "velmora: fatal error: %s", message ? message : "");
    fflush(stderr);
    if (GraphicsState.load() == 7)   // a display is up
        plat_messagebox(APP_TITLE, message ? message : "", PLAT_MB_OK);
    clearcurrentwindow();
    // If a replaced MainExit returns, so does this handler, with FatalExitEntered still 1: the
    // next call would end the process unless the flag is cleared.
    MainExit(1);
}
