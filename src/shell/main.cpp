// The game's entry. Until the shell's mode loop exists it runs the start-up
// steps built so far (memory, install folders, language texts, the player
// file, the persistent area), says what it loaded, and then opens the main window.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "cmn/memory.h"
#include "mix/sound.h"
#include "plat/files.h"
#include "win/filedev.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "data/roster.h"
#include "frontend/fesetup.h"
#include "plat/registry.h"
#include "saves/slots.h"
#include "shell/paths.h"
#include "shell/lang.h"
#include "saves/slots.h"
#include "shell/paths.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/files.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {
int32_t missingtexts(const TextEntry *table, int32_t count) {
    int32_t missing = 0;
    for (int32_t i = 0; i < count; ++i) missing += strcmp(table[i], "E") == 0;
    return missing;
}

int32_t rosteredplayers() {
    int32_t players = 0;
    for (int32_t team = 0; team < NVRAM_TEAMS; ++team) players += ROSTER_Count(team);
    return players;
}

int32_t chartedteams() {
    int32_t teams = 0;
    for (const LineupChart &chart : Nvram->charts) teams += chart.entry[0] != 0 || chart.entry[1] != 0;
    return teams;
}

// Starts the library's 100 Hz timer and counts its ticks against the
// millisecond clock for about a second. The timer then runs on until the
// exit list stops it.
void timerdemo() {
    inittimer(100);
    if (TIMERHZ.load() == 0) {
        fprintf(stderr, "velmora: the timer did not start\n");
        return;
    }
    uint32_t ticks = gettimerticks(), start = getmilliseconds();
    waitticks(100);
    ticks = gettimerticks() - ticks;
    uint32_t elapsed = getmilliseconds() - start;
    printf("velmora: timer running at %d Hz; measured %.1f ticks a second (%u ticks in %u ms)\n", TIMERHZ.load(),
           elapsed ? ticks * 1000.0 / elapsed : 0.0, ticks, elapsed);
}

// Opens the main window and logs the key codes and mouse positions it
// receives until its close button is pressed. Without a display a short
// script stands in for the user and the window closes when it runs out.

std::atomic<bool> WindowDemoClosed{false};
void windowdemoclosed() { WindowDemoClosed = true; }
int32_t windowdemopress(int32_t buttons) {
    AUDIO_Event(1007);
    printf("velmora: mouse press, buttons %d at %d,%d\n", buttons, MouseState.x.load(), MouseState.y.load());
    return 0;
}

// Starts sound as the front end will: the driver library from the install
// folder, the front-end bank and the menu music. Without a sound device or
// driver the game goes on silent, having said why.
AudioSettings SoundSettings;
void sounddemo() {
    char native[PLAT_MAXPATH];
    if (plat_translatepath(InstallFolder, native, sizeof native))
        SNDsetdriverfolder(native);
    SoundSettings = {GameSetupBlock.musicvolume, GameSetupBlock.crowdvolume, GameSetupBlock.sfxvolume,
                     GameSetupBlock.commentaryvolume, GameSetupBlock.sound3d, 1};
    AudioOptions = &SoundSettings;
    AUDIO_SetFolders(SfxFolder, MusicFolder, SpeechFolder);
    AUDIO_Init();
    if (!AudioState.soundon || !SndLib.initialised) {
        printf("velmora: no sound\n");
        return;
    }
    AUDIO_Event(3, 1);
    AUDIO_Event(1015);
    printf("velmora: sound at %d Hz; menu music playing, keys and clicks sound\n", iSNDoutputrate());
}

void windowdemo() {
    const char *script =
        "focus 1\nkey h\nkey i\nkey up\nkeydown lshift\nkey a\nkeyup lshift\n"
        "move 320 240\ndown left 320 240\nup left 320 240\nmove 700 10\n";
    WinModule.title = "Velmora";
    initmouse();
    setinputhandler(INPUT_BUTTONPRESS, windowdemopress);
    applicationquitfunc = windowdemoclosed;
    PlatWindow window = openmainwindow(640, 480, 0);
    if (!window && strcmp(plat_windowbackendname(), "headless") != 0 && plat_selectwindowbackend("headless"))
        window = openmainwindow(640, 480, 0);
    if (!window) {
        fprintf(stderr, "velmora: the main window could not be opened\n");
        return;
    }
    bool headless = strcmp(plat_windowbackendname(), "headless") == 0;
    if (headless) {
        plat_headlessscript(script, nullptr);
        plat_headlessclosewhendone(true);
    }
    printf("velmora: main window open (%s); keys and mouse are logged until it is closed\n",
           headless ? "headless, scripted input" : "SDL");
    sounddemo();
    int32_t lastx = -1, lasty = -1, lastbuttons = -1;
    for (bool last = false; !last; threadsleep(10)) {
        last = WindowDemoClosed;
        AUDIO_Service();
        while (uint32_t key = getkey()) {
            AUDIO_Event(1007);
            uint32_t code = key & 0xFFFF;
            if (code > 0x20 && code < 0x7F)
                printf("velmora: key scan 0x%02x code 0x%04x '%c'\n", key >> 16, code, char(code));
            else
                printf("velmora: key scan 0x%02x code 0x%04x\n", key >> 16, code);
        }
        int32_t buttons = readmouse();
        if (MouseRecord.x != lastx || MouseRecord.y != lasty || buttons != lastbuttons) {
            lastx = MouseRecord.x;
            lasty = MouseRecord.y;
            lastbuttons = buttons;
            printf("velmora: mouse %d,%d buttons %d\n", lastx, lasty, buttons);
        }
        fflush(stdout);
    }
    printf("velmora: close requested; closing the main window\n");
    AUDIO_Event(2);
    AUDIO_Event(4);
    SNDrestore();
    closemainwindow();
    applicationquitfunc = nullptr;
}
}  // namespace

int main() {
    initthreads();
    uint32_t free = initdefaultmem();
    if (free == 0) {
        fprintf(stderr, "velmora: could not reserve the 16 MB memory class\n");
        return 1;
    }
    printf("velmora: memory class 0 \"RAM\" ready, %u bytes free\n", free);
    if (!PATH_ReadInstall(0)) {
        char store[FILE_MAXPATH];
        fprintf(stderr, "velmora: Velmora is not installed: the registry store %s lacks a value or holds a "
                        "folder too long to use. Run the data tool (make run) to make a default install.\n",
                plat_regstorepath(store, sizeof store) ? store : "(path too long)");
        return 1;
    }
    printf("velmora: install folder %s, data in %s\n", InstallFolder, DataFolder);
    if (!PATH_UserFolders(PATH_USERDRIVE))
        fprintf(stderr, "velmora: no per-user folder (HOME is not set); saves go to %s\n", SaveFolder);
    SAVE_Init();

    int32_t language = LANG_Choose();
    LANG_LoadFrontEnd(language);
    LANG_LoadHelp(language);
    LANG_LoadInGame(language);
    int32_t warnings = 0;
    struct { const char *name; const TextEntry *table; int32_t count; } tables[] = {
        {"front-end", FeTextTable, LANG_FECOUNT},
        {"in-game", GameTextTable, LANG_GAMECOUNT},
        {"help", HelpTextTable, LANG_HELPCOUNT},
    };
    for (auto &t : tables) {
        int32_t missing = missingtexts(t.table, t.count);
        if (missing) {
            fprintf(stderr, "velmora: warning: %d of the %d %s texts are missing\n", missing, t.count, t.name);
            ++warnings;
        }
    }
    printf("velmora: language %s: %d front-end, %d in-game and %d help texts\n",
           language == LANG_SPANISH ? "Spanish" : "English", LANG_FECOUNT, LANG_GAMECOUNT, LANG_HELPCOUNT);

    if (!PLAYERDB_Load()) {
        fprintf(stderr, "velmora: the player file \"zplayers.att\" cannot be used: %s\n", PLAYERDB_Error);
        return 1;
    }
    printf("velmora: \"zplayers.att\": %d players, %d pitchers with long records, %d built-in rosters\n",
           PLAYERDB_PLAYERS, PLAYERDB_LongCount(), PLAYERDB_ROSTERS);
    for (int32_t team : {0, 1}) {
        char ace[40], first[40];
        PLAYERDB_Name(PLAYERDB_RosterEntry(team, 14), ace, sizeof ace);
        PLAYERDB_Name(PLAYERDB_RosterEntry(team, 0), first, sizeof first);
        printf("velmora: %s: catcher %s, ace %s\n", FeTextTable[8 + team], first, ace);
    }
    printf("velmora: %s\n", warnings ? "loaded with warnings" : "loaded without a warning");
    printf("velmora: memory %s\n", validatememory() ? "guards intact" : "guard broken");

    timerdemo();
    FILE_init(0, 0);   // the file devices, which stream the music
    FE_ConnectSetup();
    NVRAM_Init();
    printf("velmora: persistent area of %u bytes set up: %d players on the rosters, %d teams with line-up charts, "
           "top ten %s\n", uint32_t(sizeof(NVRAM)), rosteredplayers(), chartedteams(),
           Nvram->topten[TOPTEN_ENTRIES - 1].name[0] ? "with results" : "empty");
    windowdemo();
    printf("velmora: nothing more to do yet; exiting\n");
    return warnings ? 1 : 0;
}
