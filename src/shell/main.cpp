// The game's entry. Until the shell's mode loop exists it runs the start-up
// steps built so far (memory, install folders, language texts, the player
// file, the persistent area), says what it loaded, and then opens the main window.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "cmn/abort.h"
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
#include "shell/demo3d.h"
#include "shell/lang.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "font/font.h"
#include "win/display.h"
#include "win/draw2d.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/palette.h"
#include "win/shape.h"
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

// Sets a 640 x 480 x 16 display in a window, draws a test picture of the
// install's shapes into its drawing page and flips it at the display's rate,
// logging the key codes and mouse positions it receives, until the window's
// close button is pressed. Without a display a short script stands in for
// the user and the window closes when it runs out.

std::atomic<bool> WindowDemoClosed{false};
void windowdemoclosed() { WindowDemoClosed = true; }
int32_t windowdemopress(int32_t buttons) {
    AUDIO_Event(1007);
    printf("velmora: mouse press, buttons %d at %d,%d\n", buttons, MouseState.x.load(), MouseState.y.load());
    return 0;
}

struct TestPicture {
    void *file = nullptr;
    void *smooth = nullptr;
    ShapeHeader *ball = nullptr, *bars = nullptr, *grass = nullptr, *panel = nullptr;
};

void drawtestpicture(const TestPicture &t, int32_t frame) {
    selectlibrarywindow();
    fillclip(argbtopixel(0xFF183050));
    if (!t.file)
        return;
    for (int32_t y = 0; y < 480; y += 32)
        for (int32_t x = 0; x < 640; x += 48)
            if ((x / 48 + y / 32) % 3 == 0)
                drawshapekey(t.grass, x, y + 16);
    for (int32_t i = 0; i < 6; ++i)
        drawshape(t.panel, 20 + i * 100, 20);
    drawshape(t.bars, 288, 224);
    drawshapescaled(t.bars, 20, 360, 200 + (frame % 120), 80);
    // A ball bouncing across the picture, with a faded copy behind it.
    int32_t x = (frame * 5) % 1216, y = (frame * 3) % 832;
    x = x < 608 ? x : 1216 - x;
    y = y < 416 ? y : 832 - y;
    drawshapefaded(t.ball, 600 - x, 400 - y, 96);
    drawshapealpha(t.ball, x, y + 32);
    int32_t size = 32 + (frame % 64);
    drawshapescaled(t.ball, 480, 300, size, size);
    // Filled, halved and clipped polygons and text in both built-in ways.
    setclip(0, 0, 640, 470);
    PolyPoint diamond[] = {{560, 380}, {640, 440}, {560, 500}, {480, 440}};
    fillpoly(argbtopixel(0xFFE0C020), 4, diamond, 0, POLY_FILL);
    PolyPoint shade[] = {{300, 80}, {460, 120}, {420, 200}};
    fillpoly(0, 3, shade, 0, POLY_HALVE);
    resetclip();
    drawline(0, 479, 639, 330, argbtopixel(0xFFFFFFFF));
    setfont(builtinfont8());
    textcolour(argbtopixel(0xFFFFFFFF), argbtopixel(0xFF000000));
    char line[64];
    snprintf(line, sizeof line, "Velmora test picture - frame %d", frame);
    fortextboxxy(line, 20, 460);
    if (t.smooth) {
        setfont(t.smooth);
        textcolour(argbtopixel(0xFFFFE080), 0);
        fortextxy("Shapes, text and polygons", 300, 410);
    }
}

// Starts sound as the front end will: the driver library from the install
// folder, the front-end bank and the menu music. Without a sound device or
// driver the game goes on silent, having said why.
AudioSettings SoundSettings;
void soundwarning(const char *message) { fprintf(stderr, "velmora: warning: %s", message); }
void sounddemo() {
    char native[PLAT_MAXPATH];
    if (plat_translatepath(InstallFolder, native, sizeof native))
        SNDsetdriverfolder(native);
    SoundSettings = {GameSetupBlock.musicvolume, GameSetupBlock.crowdvolume, GameSetupBlock.sfxvolume,
                     GameSetupBlock.commentaryvolume, GameSetupBlock.sound3d, 1};
    AudioOptions = &SoundSettings;
    AUDIO_SetFolders(SfxFolder, MusicFolder, SpeechFolder);
    // A missing or mismatched driver, or a machine without a sound device,
    // is reported by the sound library and leaves the game silent: its
    // reports are warnings here, and the library goes on with its failure.
    FatalExitHandler previous = setfatalexithandler(soundwarning);
    AUDIO_Init();
    setfatalexithandler(previous);
    if (!AudioState.soundon || !SndLib.initialised) {
        printf("velmora: no sound\n");
        return;
    }
    AUDIO_Event(3, 1);
    AUDIO_Event(1015);
    printf("velmora: sound at %d Hz; menu music playing, keys and clicks sound\n", iSNDoutputrate());
}

bool windowdemo() {
    const char *script =
        "focus 1\nkey h\nkey i\nkey up\nkeydown lshift\nkey a\nkeyup lshift\n"
        "move 320 240\ndown left 320 240\nup left 320 240\nmove 700 10\n";
    WinModule.title = "Velmora";
    initmouse();
    setinputhandler(INPUT_BUTTONPRESS, windowdemopress);
    applicationquitfunc = windowdemoclosed;
    // The backend rule lives in the platform layer: a name asked for must
    // work, otherwise it has already fallen back to what starts here.
    DisplayFlags = 20;
    // The display runs through the software 3D driver when it loads and
    // starts; otherwise it is the library's own, without the cube.
    bool through3d = false;
    {
        char native[PLAT_MAXPATH];
        through3d = DEMO3D_TakeDisplay(plat_translatepath(InstallFolder, native, sizeof native) ? native : ".");
    }
    bool shown = initgraphics(640, 480, 16);
    if (!shown && through3d) {
        fprintf(stderr, "velmora: warning: the 3D driver \"softtri\" could not run the display; using the library's own\n");
        restoregraphics();
        DEMO3D_GiveBack();
        shown = initgraphics(640, 480, 16);
    }
    if (!shown) {
        fprintf(stderr, "velmora: no display could be set: %s\n",
                plat_displayerror()[0]  ? plat_displayerror()
                : plat_windowerror()[0] ? plat_windowerror()
                                        : "the display layer refused 640x480x16");
        restoregraphics();
        DEMO3D_GiveBack();
        applicationquitfunc = nullptr;
        return false;
    }
    bool headless = strcmp(plat_windowbackendname(), "headless") == 0;
    if (headless) {
        plat_headlessscript(script, nullptr);
        plat_headlessclosewhendone(true);
    }
    sounddemo();
    if (DEMO3D_Running())
        printf("velmora: the display runs through the 3D driver softtri\n");
    TestPicture t;
    t.file = loadshapefile(PATH_Data("gfxtest.fsh"), 0);
    if (t.file) {
        t.ball = locateshape(t.file, "ball");
        t.bars = locateshape(t.file, "bars");
        t.grass = locateshape(t.file, "grss");
        t.panel = locateshape(t.file, "panl");
        if (!t.ball || !t.bars || !t.grass || !t.panel) {
            purgememadr(t.file);
            t.file = nullptr;
        }
    }
    t.smooth = loadfontfile(PATH_Data("smooth.ffn"), 0);
    if (!t.file)
        fprintf(stderr, "velmora: warning: the test shapes \"gfxtest.fsh\" are missing\n");
    printf("velmora: display %dx%dx%d (%s, %d pages); keys and mouse are logged until the window is closed\n",
           DisplayWidth.load(), DisplayHeight.load(), DisplayDepth, plat_displaybackendname(), DisplayPages);
    int32_t lastx = -1, lasty = -1, lastbuttons = -1, frames = 0;
    uint32_t started = plat_milliseconds();
    for (bool last = false; !last; ++frames) {
        last = WindowDemoClosed;
        drawtestpicture(t, frames);
        DEMO3D_Draw(frames, 420, 300);
        pageflip();
        if (headless)
            threadsleep(10);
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
    uint32_t ms = plat_milliseconds() - started;
    printf("velmora: close requested after %d frames (%.1f a second); closing the display\n", frames,
           ms ? frames * 1000.0 / double(ms) : 0.0);
    if (t.file)
        purgememadr(t.file);
    if (t.smooth)
        purgememadr(t.smooth);
    AUDIO_Event(2);
    AUDIO_Event(4);
    SNDrestore();
    endtextdraw();
    restoregraphics();
    DEMO3D_GiveBack();
    applicationquitfunc = nullptr;
    return true;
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
        fprintf(stderr,
                "velmora: Velmora is not installed: %s.\n"
                "velmora: `make run` builds a default install in build/release/install with its own registry store "
                "build/release/install.registry and starts the program on it; to start the program on an install "
                "directly, point VELMORA_REGISTRY at that install's store (or make one with "
                "`velmora-data install FOLDER tools/text`).\n",
                PATH_Error);
        return 1;
    }
    printf("velmora: install folder %s, data in %s\n", InstallFolder, DataFolder);
    int32_t warnings = 0;
    if (!PATH_UserFolders(PATH_USERDRIVE)) {
        fprintf(stderr, "velmora: warning: %s; saves go to %s\n", PATH_Error, SaveFolder);
        ++warnings;
    }
    SAVE_Init();
    for (int32_t mode = SAVE_EXHIBITION; mode <= SAVE_REPLAY; ++mode) {
        char note[3 * SAVE_PATHSIZE];
        if (SAVE_RecoverDirectory(mode, note, sizeof note) != 0) {
            fprintf(stderr, "velmora: warning: %s\n", note[0] ? note : "a damaged save directory could not be moved aside");
            ++warnings;
        }
    }

    int32_t language = LANG_Choose();
    struct {
        const char *name;
        int32_t (*load)(int32_t);
        const TextEntry *table;
        int32_t count, present;
    } tables[] = {
        {"front-end", LANG_LoadFrontEnd, FeTextTable, LANG_FECOUNT, 0},
        {"help", LANG_LoadHelp, HelpTextTable, LANG_HELPCOUNT, 0},
        {"in-game", LANG_LoadInGame, GameTextTable, LANG_GAMECOUNT, 0},
    };
    for (auto &t : tables) {
        if (!t.load(language)) {
            fprintf(stderr, "velmora: warning: %s; its %d %s texts are missing\n", LANG_Error, t.count, t.name);
            ++warnings;
            continue;
        }
        int32_t missing = missingtexts(t.table, t.count);
        t.present = t.count - missing;
        if (missing) {
            fprintf(stderr, "velmora: warning: %d of the %d %s texts are missing (the table is shorter)\n", missing,
                    t.count, t.name);
            ++warnings;
        }
    }
    printf("velmora: language %s: %d front-end, %d in-game and %d help texts\n",
           language == LANG_SPANISH ? "Spanish" : "English", tables[0].present, tables[2].present, tables[1].present);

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
    for (const char *warning : NVRAM_LineupWarning)
        if (warning[0]) {
            fprintf(stderr, "velmora: warning: %s\n", warning);
            ++warnings;
        }
    printf("velmora: persistent area of %u bytes set up: %d players on the rosters, %d teams with line-up charts, "
           "top ten %s\n", uint32_t(sizeof(NVRAM)), rosteredplayers(), chartedteams(),
           Nvram->topten[TOPTEN_ENTRIES - 1].name[0] ? "with results" : "empty");
    if (!windowdemo()) return 1;
    printf("velmora: nothing more to do yet; exiting\n");
    return warnings ? 1 : 0;
}
