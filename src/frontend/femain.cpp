#include "frontend/femain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "ballgame/gamestate.h"
#include "data/nvram.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "font/font.h"
#include "frontend/elemops.h"
#include "frontend/images.h"
#include "frontend/pageview.h"
#include "frontend/screen.h"
#include "ingame/controlsvc.h"
#include "frontend/standin3d.h"
#include "lineup/setup.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "plat/window.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "win/display.h"
#include "win/draw2d.h"
#include "win/fill.h"
#include "win/keyboard.h"
#include "win/mouse.h"
#include "win/pixels.h"
#include "win/shape.h"
#include "win/threads.h"
#include "win/window.h"

static uint32_t StandInKey;   // the last key the stand-in picture logged
uint32_t FeStandInTicks = 300;
void (*FeFrameHook)() = nullptr;
int32_t FeVisits = 0;

namespace {

struct StandIn {
    void *file = nullptr;
    void *smooth = nullptr;
    ShapeHeader *ball = nullptr, *bars = nullptr, *grass = nullptr, *panel = nullptr;
    bool loaded = false, started3d = false, page = false;
    int32_t frames = 0;
    int32_t demoteam = 0;
    int32_t entry = 0;
};
StandIn S;

bool headless() { return strcmp(plat_windowbackendname(), "headless") == 0; }

void loadpictures() {
    if (S.loaded)
        return;
    S.loaded = true;
    S.file = loadshapefile(PATH_Data("gfxtest.fsh"), 0);
    if (S.file) {
        S.ball = locateshape(S.file, "ball");
        S.bars = locateshape(S.file, "bars");
        S.grass = locateshape(S.file, "grss");
        S.panel = locateshape(S.file, "panl");
        if (!S.ball || !S.bars || !S.grass || !S.panel) {
            purgememadr(S.file);
            S.file = nullptr;
        }
    }
    if (!S.file)
        fprintf(stderr, "velmora: warning: the stand-in shapes \"gfxtest.fsh\" are missing\n");
    S.smooth = loadfontfile(PATH_Data("smooth.ffn"), 0);
    // The stand-in page, drawn by the front end's page drawing when the
    // common archives hold it.
    char why[256];
    S.page = FeFiles.layouts.data && FeFiles.common.data && FE_OpenLayoutView("stub.fel", why, sizeof why);
    if (!S.page && FeFiles.layouts.data)
        fprintf(stderr, "velmora: warning: %s\n", why);
    if (S.page)
        FE_NextBackground();   // as every page start does
}

// The stand-in page with the main menu's caption: the whole page each frame.
bool drawstandinpage(int32_t mode) {
    if (!S.page || !FePage.root)
        return false;
    char line[96];
    snprintf(line, sizeof line, "Main menu (not built yet) - mode %d, visit %d - demo game next", mode, FeVisits);
    FE_CopyTextElem(FE_FindByName(FePage.root, "TITLE"), "Main Menu");
    FE_CopyTextElem(FE_FindByName(FePage.root, "NOTE"), line);
    selectlibrarywindow();
    FE_DrawPageView();
    return true;
}

// One full-screen picture with a caption in the built-in font.
void showcaption(const char *caption) {
    selectlibrarywindow();
    fillclip(argbtopixel(0xFF000000));
    setfont(builtinfont8());
    textcolour(argbtopixel(0xFFFFFFFF), argbtopixel(0xFF000000));
    int32_t width = textpixels(caption);
    fortextxy(caption, (DisplayWidth.load() - width) / 2, DisplayHeight.load() / 2 - 4);
    pageflip();
    // Sound and files refuse to run while a surface is locked.
    clearcurrentwindow();
}

void drawstandin(int32_t mode, int32_t frame) {
    if (drawstandinpage(mode))
        return;
    selectlibrarywindow();
    fillclip(argbtopixel(0xFF183050));
    if (S.file) {
        for (int32_t y = 0; y < 480; y += 32)
            for (int32_t x = 0; x < 640; x += 48)
                if ((x / 48 + y / 32) % 3 == 0)
                    drawshapekey(S.grass, x, y + 16);
        for (int32_t i = 0; i < 6; ++i)
            drawshape(S.panel, 20 + i * 100, 20);
        drawshape(S.bars, 288, 224);
        drawshapescaled(S.bars, 20, 360, 200 + (frame % 120), 80);
        int32_t x = (frame * 5) % 1216, y = (frame * 3) % 832;
        x = x < 608 ? x : 1216 - x;
        y = y < 416 ? y : 832 - y;
        drawshapefaded(S.ball, 600 - x, 400 - y, 96);
        drawshapealpha(S.ball, x, y + 32);
    }
    setclip(0, 0, 640, 470);
    PolyPoint diamond[] = {{560, 380}, {640, 440}, {560, 500}, {480, 440}};
    fillpoly(argbtopixel(0xFFE0C020), 4, diamond, 0, POLY_FILL);
    PolyPoint shade[] = {{300, 80}, {460, 120}, {420, 200}};
    fillpoly(0, 3, shade, 0, POLY_HALVE);
    resetclip();
    setfont(builtinfont8());
    textcolour(argbtopixel(0xFFFFFFFF), argbtopixel(0xFF000000));
    char line[96];
    snprintf(line, sizeof line, "Main menu (not built yet) - mode %d, visit %d - demo game next", mode, FeVisits);
    fortextboxxy(line, 20, 460);
    if (S.smooth) {
        setfont(S.smooth);
        textcolour(argbtopixel(0xFFFFE080), 0);
        fortextxy("Velmora", 300, 410);
    }
}

void logkeys() {
    while (uint32_t key = getkey()) {
        AUDIO_Event(1007);
        uint32_t code = key & 0xFFFF;
        StandInKey = code;
        if (code > 0x20 && code < 0x7F)
            printf("velmora: key scan 0x%02x code 0x%04x '%c'\n", key >> 16, code, char(code));
        else
            printf("velmora: key scan 0x%02x code 0x%04x\n", key >> 16, code);
    }
    static int32_t lastx = -1, lasty = -1, lastbuttons = -1;
    int32_t buttons = readmouse();
    if (MouseRecord.x != lastx || MouseRecord.y != lasty || buttons != lastbuttons) {
        lastx = MouseRecord.x, lasty = MouseRecord.y, lastbuttons = buttons;
        printf("velmora: mouse %d,%d buttons %d\n", lastx, lasty, buttons);
    }
}

}  // namespace

void FE_RunStandInPicture() {
    uint32_t start = TimerTicks.load();
    uint32_t showfor = plat_windowunseen() ? std::min<uint32_t>(FeStandInTicks, 100) : FeStandInTicks;
    for (;;) {
        drawstandin(S.entry, S.frames);
        DEMO3D_Draw(S.frames, 420, 300);
        pageflip();
        clearcurrentwindow();
        ++S.frames;
        if (headless())
            threadsleep(10);
        AUDIO_Service();
        logkeys();
        fflush(stdout);
        if (FeFrameHook)
            FeFrameHook();
        runsystemtasks(0);
        if (StandInKey == 0x1B || TimerTicks.load() - start >= showfor)
            break;
    }
    StandInKey = 0;
}

namespace {

void standinvisit(int32_t entry) {
    ++FeVisits;
    S.entry = entry;
    loadpictures();
    if (!S.started3d) {
        S.started3d = true;
        DEMO3D_Start();
    }
    const char *unseen = plat_windowunseen();
    bool closing = false;
    if (headless()) {
        // A short script stands in for the user; from the second visit on
        // (one attract sequence seen) the window is closed, which quits.
        if (FeVisits == 1)
            plat_headlessscript("focus 1\nkey h\nkey i\nkey up\nkeydown lshift\nkey a\nkeyup lshift\n"
                                "move 320 240\ndown left 320 240\nup left 320 240\nmove 700 10\n",
                                nullptr);
        if (FeVisits >= 2)
            plat_headlessclosewhendone(true), closing = true;
    } else if (unseen) {
        // No one can see this window or close it: it closes itself after
        // one attract sequence, as the headless one does.
        if (FeVisits == 1)
            printf("velmora: %s; the program ends by itself after one attract sequence\n", unseen);
        if (FeVisits >= 2)
            plat_postmessage(plat_currentwindow(), WM_CLOSE, 0, 0), closing = true;
    }
    printf("velmora: front end entered in mode %d (visit %d)\n", entry, FeVisits);
    fflush(stdout);
    // The window's messages are served while the front end comes up, so a
    // close asked for above is acted on before any screen runs.
    for (int32_t frame = 0; frame < (closing ? 100 : 1); ++frame) {
        if (FeFrameHook)
            FeFrameHook();
        runsystemtasks(0);
        if (closing)
            threadsleep(10);
    }
}

}  // namespace

void (*FeVisitHook)(int32_t entry) = standinvisit;

int32_t FE_Main(int32_t entry) {
    if (FeVisitHook)
        FeVisitHook(entry);
    FE_CheckStateOrReset();
    if (entry == 0) {
        GameSetupBlock.mode = 0;
        GameSetupBlock.gametype = 0;
    }
    // A result handed back to the mode loop is not posted again.
    if (entry == 1 && FePostedMark) {
        FePostedMark = 0;
        entry = 5;
    }
    int32_t result = 0;
    while (!result) {
        switch (entry) {
        case 0:
            SCREEN_PickSequence(1);
            AUDIO_Event(1015, -1, -1, -1);
            result = SCREEN_RunLoop();
            break;
        case 1:
            result = FE_AfterGame();
            entry = 5;
            if (result) {
                FePostedMark = 1;
                return result;
            }
            break;
        case 3:
            result = FeFlow.demogame();
            break;
        case 5:
            SCREEN_PickSequence(0);
            result = SCREEN_RunLoop();
            break;
        default:   // 2: back from a game left early or an interrupted attract sequence
            SCREEN_PickSequence(1);
            result = SCREEN_RunLoop();
            break;
        }
    }
    return result;
}

void FE_ShowLegal() { showcaption("Velmora - an invented league; every name in it is made up."); }
void FE_ShowTitle() { showcaption("V E L M O R A"); }
void FE_ShowLoading() { showcaption("Loading..."); }
namespace {
// The stand-in's pictures come and go with the common archives.
void standinarchives(int32_t loaded) {
    if (loaded) {
        loadpictures();
        return;
    }
    if (S.file) purgememadr(S.file);
    if (S.smooth) purgememadr(S.smooth);
    if (S.page) FE_ClosePageView();
    S = StandIn{0, 0, 0, 0, 0, 0, false, S.started3d, false, S.frames, S.demoteam, S.entry};
}
}  // namespace
void (*FeArchiveHook)(int32_t loaded) = standinarchives;
void FE_LoadPointerImage() {}
void FE_FreePointerImage() { setfont(builtinfont8()); }
void FE_Close() {
    DEMO3D_Stop();
    FE_FreeCommonArchives();
}

int32_t GAMESETUP_DemoGame() {
    // Two different teams in turn, so successive demos differ.
    int32_t home = S.demoteam % 30, visitors = (S.demoteam + 7) % 30;
    ++S.demoteam;
    SETUP_StartCpuExhibition(home, visitors);
    // The controls read the devices: a held key or button ends the demo.
    INPUT_InstallServices();
    GameArea.status.demo = 1;
    return FE_ATTRACT;
}

