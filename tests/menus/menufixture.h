// A ball game's area with no game in it, the eight controllers idle, the
// keyboard's controller on side 0, and the menus freshly started; keys go
// through the library's key buffer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "comms/chat.h"
#include "ingame/replay.h"
#include "menus/menupaint.h"
#include "menus/pause.h"
#include "win/keyboard.h"

struct MenuFixture : ::testing::Test {
    void SetUp() override {
        std::memset(&GameArea, 0, sizeof GameArea);
        GameArea.status.runstate = 1;
        for (ControllerRecord &c : GameArea.controllers) {
            c.direction = 0x400;
            c.mousetarget = -1;
        }
        std::memset(ControllerSides, INPUT_NOSIDE, sizeof ControllerSides);
        ControllerSides[0] = 0;
        GameLoop.network = 0;
        std::memset(&GameSetupBlock, 0, sizeof GameSetupBlock);
        MenuWorld = {};
        MenuPaint = MenuPaintDefault;
        MenuState = {};
        MENU_Init();
        CHAT_SetTyping(0);
        initkeybuffer(64);
        setkeyreader(nullptr);
    }
    void TearDown() override {
        MenuWorld = {};
        MenuPaint = MenuPaintDefault;
        GameArea.status.menuopen = 0;
        MenuState.currentPage = nullptr;
    }
    static void hold(int32_t c, uint32_t bits) { GameArea.controllers[c].held = bits; }
    // One tick with the buttons down, then one with them up.
    static void press(uint32_t bits, int32_t c = 0) {
        hold(c, bits);
        MENU_Tick();
        hold(c, 0);
        MENU_Tick();
    }
    static void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) MENU_Tick();
    }
    static void type(const char *text) {
        for (const char *p = text; *p; ++p) putkey(uint8_t(*p), 0, 0);
    }
    static void key(uint32_t code) { putkey(code, 0, 0); }
    // Opens a page as the pause path does, with no button taken over.
    static void open(MenuPage *page) {
        GameArea.status.menuopen = 1;
        MENU_OpenPage(page);
        MenuState.firstTick = 1;
    }
};

// Records what the menus draw, in order, on a 640 x 480 screen whose font
// is 8 pixels a character.
struct PaintCall {
    char op;   // 't' text, 'f' fill, 'r' frame, 'g' grey panel
    int32_t x, y, w, h;
    uint32_t colour;
    std::string text;
};
struct PaintRecorder {
    static std::vector<PaintCall> &calls() {
        static std::vector<PaintCall> c;
        return c;
    }
    static int32_t &width() {
        static int32_t w = 640;
        return w;
    }
    static int32_t &charwidth() {
        static int32_t w = 8;
        return w;
    }
    static int32_t &pitch() {
        static int32_t l = 12;
        return l;
    }
    static void install() {
        pitch() = 12;
        width() = 640;
        charwidth() = 8;
        calls().clear();
        MenuPaint.width = [](const char *t) { return int32_t(std::strlen(t)) * charwidth(); };
        MenuPaint.text = [](int32_t x, int32_t y, const char *t, uint32_t colour, int32_t) {
            calls().push_back({'t', x, y, 0, 0, colour, t});
        };
        MenuPaint.fill = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
            calls().push_back({'f', x, y, w, h, colour, {}});
        };
        MenuPaint.frame = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t) {
            calls().push_back({'r', x, y, w, h, colour, {}});
        };
        MenuPaint.greypanel = [](int32_t x, int32_t y, int32_t w, int32_t h) {
            calls().push_back({'g', x, y, w, h, 0, {}});
        };
        MenuPaint.mark = [](int32_t, int32_t, int32_t, int32_t) {};
        MenuPaint.screenwidth = [] { return width(); };
        MenuPaint.screenheight = [] { return width() * 3 / 4; };
        MenuPaint.linepitch = [] { return pitch(); };
    }
    static const PaintCall *text(const std::string &t) {
        for (const PaintCall &c : calls())
            if (c.op == 't' && c.text == t) return &c;
        return nullptr;
    }
    static int32_t count(char op) {
        int32_t n = 0;
        for (const PaintCall &c : calls()) n += c.op == op;
        return n;
    }
};
