/*
 * Brings the program up step by step and enters the mode loop, or stops with a message at the
 * first step that fails. MAIN_GameMain sets the order: single copy, install folders, memory,
 * texts, machine checks, driver and display, saves, sound, opening screens, player data,
 * persistent settings. Later steps lean on earlier ones, so the order matters. The machine checks
 * ask through the AppMachine table, and the window handlers and quit request installed with the
 * display work for the rest of the run, the quit taking the parts down again.
 */
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/devgame.h"
#include "app/dispmode.h"
#include "app/modeloop.h"
#include "app/sceneapp.h"
#include "audio/audio.h"
#include "audio/movie.h"
#include "ballgame/gamestate.h"
#include "cmn/abort.h"
#include "cmn/cpu.h"
#include "cmn/fixmath.h"
#include "cmn/memory.h"
#include "cmn/random.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "comms/localaddr.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "drivers/sounddriver.h"
#include "font/font.h"
#include "frontend/femain.h"
#include "frontend/fesetup.h"
#include "grodx/grodex.h"
#include "ingame/controls.h"
#include "mix/sound.h"
#include "plat/display.h"
#include "plat/files.h"
#include "plat/instance.h"
#include "plat/machine.h"
#include "plat/messagebox.h"
#include "saves/slots.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "win/display.h"
#include "win/filedev.h"
#include "win/files.h"
#include "win/joystick.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/palette.h"
#include "win/pixels.h"
#include "win/threads.h"
#include "win/timer.h"
#include "gamesound/clips.h"
#include "gamesound/events.h"

int32_t FullScreenFlag = 0;
int32_t HighDetailFlag = 0;
int32_t DeactivatedFlag = 0;
AppMachineRecord AppMachine;

namespace {

WinHandler PreviousActivate = nullptr;
bool TextStarted = false;

// The display layer converts the game's 16-bit pages for the desktop, so the
// depth that matters is the one it presents at.
int32_t machinedepth() { return plat_dddesktopbits(); }
// The display layer stands in for the system's display library, whatever its
// version would have been.
int32_t machinedirectx(int32_t *major, int32_t *minor) {
    *major = 6;
    *minor = 1;
    return 1;
}
// Free space is measured where the current directory lies; if that cannot be read the answer is 0,
// which the disk check refuses.
uint64_t machinediskfree() {
    char here[PLAT_MAXPATH];
    if (!plat_getcurrentdirectory(here, sizeof here))
        return 0;
    return plat_diskfree(here);
}
// What the system lets the program commit: physical memory and swap (the
// other system's page file counts both).
uint64_t machinepagefile() { return plat_physicalmemory() + plat_pagefilesize(); }

// A number outside the table gives an empty text, so a message box may lack a line but nothing is
// read out of bounds.
const char *fetext(int32_t n) { return n >= 0 && n < LANG_FECOUNT ? FeTextTable[n] : ""; }

// The format must take exactly two strings; a result longer than 1023 characters is cut.
int32_t twotexts(const char *format, int32_t a, int32_t b, int32_t buttons) {
    char text[1024];
    snprintf(text, sizeof text, format, fetext(a), fetext(b));
    return APP_Message(text, buttons);
}

// What is up is taken down in the reverse order of start-up before the exit
// list runs: sound before the main window, the display before the static
// objects the window layer keeps.
void shutdown() {
    FE_Close();
    AUDIO_Event(2);
    AUDIO_Event(4);
    SNDrestore();
    endtextdraw();
    restoregraphics();
    GRODEX_closedll();
}

// Runs as a system task queued by APP_QueueQuit, so the take-down does not happen inside the quit
// request itself. It takes itself off the task list first, so that tasks run during the take-down
// cannot start it a second time.
uint32_t quittask(uint32_t, uint32_t) {
    removesystemtask(quittask);
    printf("velmora: quit requested; ending through the exit list\n");
    fflush(stdout);
    shutdown();
    exitprogram();
}

// Sound as the front end needs it: the driver library from the install
// folder. A missing driver or sound device leaves the game silent, having
// said why: the sound library's reports are warnings here. The user's
// volumes come from the persistent area, which is set up after sound
// starts: until then nothing plays, and the volumes are read once it is.
AudioSettings SoundSettings = {0, 0, 0, 0, 0, 1};
void soundwarning(const char *message) { fprintf(stderr, "velmora: warning: %s", message); }
// AudioOptions points at SoundSettings from startsound on, so writing the fields here is enough to
// hand the volumes over. The last field keeps its starting value.
void readsoundsettings() {
    SoundSettings.music = GameSetupBlock.musicvolume;
    SoundSettings.crowd = GameSetupBlock.crowdvolume;
    SoundSettings.effects = GameSetupBlock.sfxvolume;
    SoundSettings.commentary = GameSetupBlock.commentaryvolume;
    SoundSettings.sound3d = GameSetupBlock.sound3d;
}
// Which output the sound went to, so that a silent machine is not taken
// for a silent game: the capture backend keeps its frames and plays nothing.
void saysoundoutput() {
    if (!AudioState.soundon || !SndLib.initialised) {
        printf("velmora: no sound\n");
        return;
    }
    int32_t mode = iSNDacceptedmode();
    const char *output = SNDoutputname();
    char format[64];
    snprintf(format, sizeof format, "%d Hz %d-bit %s", iSNDoutputrate(),
             (mode & (SNDCAP_16MONO | SNDCAP_16STEREO)) ? 16 : 8,
             (mode & (SNDCAP_8STEREO | SNDCAP_16STEREO)) ? "stereo" : "mono");
    // Only the first seven letters are compared, so a name with more text after "capture" counts
    // too. The variable then tells a capture that was asked for from one fallen back on.
    if (strncmp(output, "capture", 7) == 0) {
        const char *asked = getenv("VELMORA_AUDIO");
        printf("velmora: no sound is heard: %s, output %s%s\n", format, output,
               asked && strcmp(asked, "capture") == 0 ? ", as VELMORA_AUDIO asks" : "; no sound device opened");
    } else {
        printf("velmora: sound started: %s, output %s\n", format, output[0] ? output : "of the driver");
    }
}
void startsound() {
    char native[PLAT_MAXPATH];
    if (plat_translatepath(InstallFolder, native, sizeof native))
        SNDsetdriverfolder(native);
    AudioOptions = &SoundSettings;
    AUDIO_SetFolders(SfxFolder, MusicFolder, SpeechFolder);
    CLIPS_SetFolders(SfxFolder, PaFolder);
    GAMESOUND_Install();
    MOVIE_SetFolder(IntroFolder);
    // AUDIO_Init runs with the warning handler in place of the fatal one; otherwise a report from
    // the sound library would go to MAIN_FatalExitHandler and end the program. The earlier handler
    // must go back straight afterwards, or later fatal errors would only be printed as warnings.
    FatalExitHandler previous = setfatalexithandler(soundwarning);
    AUDIO_Init();
    setfatalexithandler(previous);
    saysoundoutput();
}

// Returns how many of the two tables failed to load. A failed table is reported with 0 texts and
// the other is still tried.
int32_t loadtexts(int32_t language) {
    int32_t warnings = 0;
    struct {
        const char *name;
        int32_t (*load)(int32_t);
        const TextEntry *table;
        int32_t count;
    } tables[] = {{"front-end", LANG_LoadFrontEnd, FeTextTable, LANG_FECOUNT},
                  {"help", LANG_LoadHelp, HelpTextTable, LANG_HELPCOUNT}};
    int32_t present[2] = {0, 0};
    for (int32_t i = 0; i < 2; ++i) {
        auto &t = tables[i];
        if (!t.load(language)) {
            fprintf(stderr, "velmora: warning: %s; its %d %s texts are missing\n", LANG_Error, t.count, t.name);
            ++warnings;
            continue;
        }
        int32_t missing = 0;
        // An entry that reads just "E" counts as missing: a table of 100 entries with 3 of them is
        // reported as 97 texts.
        for (int32_t n = 0; n < t.count; ++n) missing += strcmp(t.table[n], "E") == 0;
        present[i] = t.count - missing;
    }
    printf("velmora: language %s: %d front-end and %d help texts\n",
           language == LANG_SPANISH ? "Spanish" : "English", present[0], present[1]);
    return warnings;
}

}  // namespace

void APP_DefaultMachine() {
    AppMachine = {machinedepth, machinedirectx, machinediskfree, plat_physicalmemory, machinepagefile};
}

int32_t APP_Message(const char *text, int32_t buttons) { return plat_messagebox(APP_TITLE, text, buttons); }

// An empty value counts as no driver name, so 1 means that the buffer holds a usable name.
int32_t APP_RegDriverName(char *buffer, uint32_t size) {
    return APP_RegRead("Grodex Driver", buffer, size) && buffer[0] ? 1 : 0;
}
// On a failed read the buffer is left as an empty string, unless its size is 0 and there is no
// room for even that.
int32_t APP_Reg3DCard(char *buffer, uint32_t size) {
    if (APP_RegRead("3D Card", buffer, size))
        return 1;
    if (size) buffer[0] = 0;
    return 0;
}

// Returns 0 to go on and 1 to stop the start. The first title given is kept for later calls, so
// the lock is always asked for under one name.
int32_t APP_CheckSingleInstance(const char *title) {
    if (!WinModule.title)
        WinModule.title = title;
    int32_t found = plat_singleinstance(WinModule.title);
    if (found == PLAT_INSTANCE_RUNNING) {
        // The running copy has been asked to come to the front.
        exitprogram();
    }
    if (found == PLAT_INSTANCE_UNANSWERED) {
        // Ending quietly here would leave the user with nothing on the
        // screen and no word why.
        int32_t holder = plat_instanceholder();
        fprintf(stderr,
                "velmora: another copy of %s (process %d) holds the single-copy lock %s but does not answer; it may "
                "be stuck: end it (kill %d) and start again\n",
                WinModule.title, int(holder), plat_instancelockpath(), int(holder));
        return 1;
    }
    return 0;
}

// The words are built in, not taken from FeTextTable, because this is shown before the language
// texts are loaded.
int32_t APP_ShowNotInstalled() {
    char text[512];
    snprintf(text, sizeof text,
             "%s has not been properly installed.\nPlease read the installation instructions that came with the "
             "game.",
             APP_TITLE);
    return APP_Message(text, PLAT_MB_OK);
}

// Returns 1 to go on. An unknown depth (0) passes, 1 to 7 bits are refused, and 24 or 32 bits
// leave the choice to the user, where Cancel stops the start. Other depths, such as 8 or 16, pass
// without a word.
int32_t APP_CheckDesktopDepth() {
    int32_t depth = AppMachine.desktopdepth ? AppMachine.desktopdepth() : 0;
    if (depth == 0)
        return 1;
    if (depth < 8) {
        twotexts("\n%s\n%s", 6, 7, PLAT_MB_OK);
        return 0;
    }
    if (depth == 24 || depth == 32) {
        char text[512];
        snprintf(text, sizeof text,
                 "\n%s has detected that you have a %d bit desktop.\nIt is recommended that you change your "
                 "desktop to 16 bit\nbefore running the game.  Click on OK to start the game.",
                 APP_TITLE, depth);
        return APP_Message(text, PLAT_MB_OKCANCEL) == PLAT_IDOK ? 1 : 0;
    }
    return 1;
}

// At least version 4.6 is needed: 4.5 is refused, 4.6 and 5.0 pass, and so does the 6.1 that the
// default entry reports. A missing entry or a failed query counts as too old.
int32_t APP_CheckDirectX() {
    int32_t major = 0, minor = 0;
    bool known = AppMachine.directxversion && AppMachine.directxversion(&major, &minor);
    if (known && (major > 4 || (major == 4 && minor >= 6)))
        return 1;
    // The set-up program on the disc is never started: the message says
    // what is missing, and this start ends either way.
    twotexts("\n%s\n%s", 1021, 1022, PLAT_MB_OKCANCEL);
    return 0;
}

// Exactly the minimum is enough. A missing entry counts as no space at all.
int32_t APP_CheckDiskSpace(uint64_t minimum) {
    uint64_t free = AppMachine.diskfree ? AppMachine.diskfree() : 0;
    if (free < minimum) {
        twotexts("\n%s\n%s", 0, 1, PLAT_MB_OK);
        return 0;
    }
    return 1;
}

uint64_t APP_TotalPageFile() { return AppMachine.pagefile ? AppMachine.pagefile() : 0; }

// Both limits are in bytes. The first is a round decimal number, so a machine reporting a little
// under 16 x 1048576 = 16777216 still passes. The second is 32 x 1048576; the default page-file
// figure includes physical memory, so 16777216 bytes of memory with as much swap just reaches it.
int32_t APP_CheckMemory() {
    uint64_t memory = AppMachine.physicalmemory ? AppMachine.physicalmemory() : 0;
    if (memory < 16000000) {
        twotexts("\n%s\n%s\n", 3, 4, PLAT_MB_OK);
        return 0;
    }
    if (APP_TotalPageFile() < 33554432) {
        twotexts("\n%s\n%s\n", 2, 4, PLAT_MB_OK);
        return 0;
    }
    return 1;
}

// The limit is 20 x 1048576 bytes. Without a memory entry the flag is 0.
void APP_SetHighDetail() {
    HighDetailFlag = AppMachine.physicalmemory && AppMachine.physicalmemory() >= 20971520 ? 1 : 0;
}

int32_t MAIN_SwallowSystemKey(int32_t, int32_t) { return 1; }
void MAIN_ReinstallKeyHook() { setkeyhook(1, MAIN_SwallowSystemKey); }

void MAIN_ResetGameFlags() {
    GameSetupBlock.gametype = 0;
    GameArea.status.demo = 0;
    GameSetupBlock.contest = 0;
    GameSetupBlock.b64 = 0;
    GameSetupBlock.resolution = -1;
}

// Returns 0 when no display could be set. The steps after the display block run even then, so the
// caller must test the result before it draws.
int32_t MAIN_InitDisplay() {
    DisplayFlags = FullScreenFlag ? 21 : 20;
    DisplayWidth = 640;
    DisplayHeight = 480;
    DisplayDepth = 16;
    int32_t up = initgraphics(640, 480, 16);
    if (!up && DISPLAY_DriverShowsPages()) {
        // The driver started but cannot show its pages here: the library's
        // own display takes over, without the driver's 3D.
        fprintf(stderr, "velmora: warning: the 3D driver %s cannot run the display; the display is the library's own\n",
                DriverFileName[0] ? DriverFileName : "");
        DISPLAY_GiveBackDisplay();
        // The size and depth are set afresh, so the second try asks for the same mode as the
        // first.
        DisplayWidth = 640;
        DisplayHeight = 480;
        DisplayDepth = 16;
        up = initgraphics(640, 480, 16);
    }
    if (up) {
        setpalette(0, 256, DefaultPalette);
        // A rate of 0 falls back to 100. The call further down sets 100 in any case, so the tick
        // counts used later are hundredths of a second.
        inittimer(TIMERHZ.load() ? TIMERHZ.load() : 100);
        identifycpu();
        getcpuspeed();
        // The text system is started once, even if the display is set up again.
        if (!TextStarted) {
            TextStarted = true;
            inittext();
        }
        setfont(builtinfont8());
        textcolour(argbtopixel(0xFFFFFFFF), argbtopixel(0xFF000000));
        initmouse();
        numlockoff();
        clearkeys();
        checkkeyboardtype();
        setkeyreader(readkey);
        setloadfilecallback();
        setviewportdeg(30, 20, DisplayWidth.load(), DisplayHeight.load());
        setvieworigin(0, 0);
    }
    // From here on the library's run-time failures return their failure
    // values unreported.
    AbortOnError = 0;
    buildinversetable();
    inittimer(100);
    seedrandom(TimerTicks.load());
    APP_InstallHooks();
    return up;
}

void APP_InstallHooks() {
    applicationquitfunc = APP_QueueQuit;
    PreviousActivate = getwinhandler(WM_ACTIVATEAPP);
    // If this handler is already installed it must not become its own predecessor:
    // APP_OnActivateApp would then call itself without end.
    if (PreviousActivate == APP_OnActivateApp)
        PreviousActivate = nullptr;
    setwinhandler(WM_ACTIVATEAPP, APP_OnActivateApp);
    setwinhandler(WM_SETCURSOR, APP_OnSetCursor);
    APP_InstallSceneHooks();
    FeStandInGame = APP_DevGameHandOver;
}

// Hides the pointer over the main window only, but answers 1 for every window. For WM_SETCURSOR a
// true result means that the cursor has been dealt with.
uint32_t APP_OnSetCursor(WinDisplayRecord *display, PlatWindow window, uint32_t, uint32_t, uint32_t,
                         uint32_t *result) {
    if (display && window && window == getmainwindow())
        plat_showcursor(false);
    if (result) *result = 1;
    return 1;
}

// Messages for other windows are left alone with 0. A wparam of 0 means that the program is losing
// activation. The handler found at install time still gets the message, and its answer is passed
// on.
uint32_t APP_OnActivateApp(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                           uint32_t lparam, uint32_t *result) {
    if (!display || !window || window != getmainwindow())
        return 0;
    if (wparam == 0)
        DeactivatedFlag = 1;
    return PreviousActivate ? PreviousActivate(display, window, message, wparam, lparam, result) : 0;
}

int32_t APP_IsActive() { return DeactivatedFlag ? 0 : 1; }

void APP_QueueQuit() { addsystemtask(quittask, 1, 10); }

// Losing focus loses nothing here (the display layer keeps its pages), so
// the game goes on; the flag only records that it happened.
void APP_CheckLostFocus() {}

void APP_HideCursor() { plat_showcursor(false); }

// Polled through FeFrameHook. The request comes from a second copy that found this one running;
// without a main window there is nothing to raise, and only the line is printed.
void APP_ServiceRaise() {
    if (!plat_raiserequested())
        return;
    printf("velmora: another copy was started; this window comes to the front\n");
    if (PlatWindow w = getmainwindow())
        plat_raisewindow(w);
}

void SHELL_DoNothing() {}
void SHELL_DoNothingArg(...) {}
int32_t SHELL_ReturnOne() { return 1; }

// Returns only when the start has stopped, and then 0, since the mode loop at the end does not
// come back. A new step that can fail should say why before it returns.
int32_t MAIN_GameMain() {
    // Installed ahead of every other step, so that a fatal error during the start already reaches
    // it.
    setfatalexithandler(MAIN_FatalExitHandler);
    // A table filled beforehand is kept whole. Only desktopdepth is tested, so whoever supplies
    // their own entries must set that one, or all of them are overwritten.
    if (!AppMachine.desktopdepth)
        APP_DefaultMachine();
    FullScreenFlag = 1;
    if (APP_CheckSingleInstance(APP_TITLE) != 0)
        return 0;
    if (!PATH_ReadInstall(0)) {
        fprintf(stderr,
                "velmora: Velmora is not installed: %s.\n"
                "velmora: `make run` builds a default install in build/release/install with its own registry store "
                "build/release/install.registry and starts the program on it; to start the program on an install "
                "directly, point VELMORA_REGISTRY at that install's store (or make one with "
                "`velmora-data install FOLDER tools/text`).\n",
                PATH_Error);
        APP_ShowNotInstalled();
        return 0;
    }
    // The game's own spelling of a path (drive letters) is no help to the
    // user: messages name the folders as they are on disk.
    printf("velmora: install folder %s, ", plat_shownpath(InstallFolder));
    printf("data in %s\n", plat_shownpath(DataFolder));
    if (!PATH_UserFolders(PATH_USERDRIVE))
        fprintf(stderr, "velmora: warning: %s; saves go to %s\n", PATH_Error, plat_shownpath(SaveFolder));
    setdirectory(DataFolder);

    initthreads();
    // Memory that is already set up is kept; a second set-up is not tried.
    if (!memisinitialised() && initdefaultmem() == 0) {
        fprintf(stderr, "velmora: could not reserve the 16 MB memory class\n");
        return 0;
    }
    FILE_init(0, 0);

    // The texts must be loaded before the machine checks, whose messages take their lines from
    // FeTextTable. Missing texts only bring a warning and do not stop the start.
    int32_t language = LANG_Choose();
    loadtexts(language);

    // The checks run left to right and stop at the first refusal, so the user sees one reason and
    // not several. The disk limit is 32 x 1048576 bytes.
    if (!APP_CheckDesktopDepth() || !APP_CheckDirectX() || !APP_CheckDiskSpace(33554432) || !APP_CheckMemory())
        return 0;
    printf("velmora: machine accepted\n");

    // The last argument decides who wins: 0 keeps a value the user has already set, 1 replaces it.
    // All of these are set before the driver is chosen, so that it finds them when it starts.
    setenv("SST_VIDEO_24BPP", "", 0);
    setenv("FX_GLIDE_SHAMELESS_PLUG", "", 0);
    setenv("FX_GLIDE_NO_SPLASH", "1", 1);
    for (const char *gamma : {"SST_RGAMMA", "SST_GGAMMA", "SST_BGAMMA", "SST_GAMMA"}) setenv(gamma, "0.9", 1);

    WinModule.title = APP_TITLE;
    int32_t kind = DISPLAY_ChooseDriver(FullScreenFlag);
    DISPLAY_InitResolutionList();
    printf("velmora: 3D driver %s (kind %d), %d game modes\n", DriverFileName, kind, DisplayModeList.count);
    if (!MAIN_InitDisplay()) {
        fprintf(stderr, "velmora: no display could be set: %s\n",
                plat_displayerror()[0]  ? plat_displayerror()
                : plat_windowerror()[0] ? plat_windowerror()
                                        : "the display layer refused 640x480x16");
        return 0;
    }
    MAIN_ResetGameFlags();
    printf("velmora: display %dx%dx%d (%s)%s\n", DisplayWidth.load(), DisplayHeight.load(), DisplayDepth,
           plat_displaybackendname(), DISPLAY_DriverShowsPages() ? ", through the 3D driver's page flip" : "");
    APP_SetHighDetail();

    BreakKeyEnabled = 0;
    // This is MODE_START, so the first pass of the loop sends no audio event 1015.
    GameModeCode = 0;
    MAIN_ReinstallKeyHook();

    INPUT_InitJoysticks();
    SAVE_Init();
    // Each kind of save is looked at in turn. A directory that cannot be put right gives a
    // warning, and the others are still handled.
    for (int32_t mode = SAVE_EXHIBITION; mode <= SAVE_REPLAY; ++mode) {
        char note[3 * SAVE_PATHSIZE];
        if (SAVE_RecoverDirectory(mode, note, sizeof note) != 0)
            fprintf(stderr, "velmora: warning: %s\n",
                    note[0] ? note : "a damaged save directory could not be moved aside");
    }
    initjoystick();
    memset(ControllerSides, INPUT_NOSIDE, sizeof ControllerSides);

    COMMS_CheckLocalAddress();
    startsound();

    FE_ShowLegal();
    // At 100 ticks a second the legal screen stays for four seconds, and the title further down
    // for one. Each count starts after its picture is shown.
    settimeout(400);
    waittimeout();
    MOVIE_PlayIntro();
    FE_ShowTitle();
    settimeout(100);
    waittimeout();

    AUDIO_Event(1, 200000, -1, -1);
    AUDIO_Event(3, 1, -1, -1);

    FE_LoadCommonArchives();
    if (!PLAYERDB_Load()) {
        fprintf(stderr, "velmora: the player file \"zplayers.att\" cannot be used: %s\n", PLAYERDB_Error);
        return 0;
    }
    printf("velmora: \"zplayers.att\": %d players\n", PLAYERDB_PLAYERS);
    FE_ConnectSetup();
    NVRAM_Init();
    // Must follow NVRAM_Init, which sets up the persistent area that the volumes are read from.
    readsoundsettings();
    for (const char *warning : NVRAM_LineupWarning)
        if (warning[0]) fprintf(stderr, "velmora: warning: %s\n", warning);
    FE_InitInput();
    FeFrameHook = [] {
        APP_CheckLostFocus();
        APP_ServiceRaise();
    };
    // Filled again just before the loop, so that play starts with no controller on a side,
    // whatever the set-up since the first fill has left there.
    memset(ControllerSides, INPUT_NOSIDE, sizeof ControllerSides);
    printf("velmora: started; entering the mode loop\n");
    fflush(stdout);
    MAIN_ModeLoop();
}
