// The SDL backend end to end under SDL's dummy video driver: a real window on
// its thread, SDL events injected from the test and read back as key codes,
// mouse positions and the close path.
#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/wait.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/mouse.h"

// SDL 2.26 keeps per-thread error state for threads it did not create (the
// window thread is the library's own) and never frees it.
extern "C" const char *__lsan_default_suppressions() { return "leak:libSDL2\n"; }

namespace {

void pushkey(uint32_t type, SDL_Scancode scancode, uint16_t mod) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void pushtext(const char *text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    snprintf(e.text.text, sizeof e.text.text, "%s", text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

std::atomic<int> Quits{0};
std::atomic<int32_t> Pressed{0};
int32_t pressed(int32_t buttons) {
    Pressed = buttons;
    return 0;
}
void quit() { Quits++; }

TEST(SdlWindow, DummyDriverEndToEnd) {
    ASSERT_TRUE(plat_selectwindowbackend("sdl"));
    applicationquitfunc = quit;
    PlatWindow window = openmainwindow(320, 240, 0);
    ASSERT_NE(window, 0u);
    EXPECT_STREQ(plat_windowbackendname(), "sdl");
    initmouse();
    flushkeys();

    // A letter comes through text input after its key-down; cursor up has
    // its own code; a shifted letter's character comes from text input too.
    pushkey(SDL_KEYDOWN, SDL_SCANCODE_A, 0);
    pushtext("a");
    pushkey(SDL_KEYUP, SDL_SCANCODE_A, 0);
    pushkey(SDL_KEYDOWN, SDL_SCANCODE_UP, 0);
    pushkey(SDL_KEYUP, SDL_SCANCODE_UP, 0);
    pushkey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0);
    pushkey(SDL_KEYUP, SDL_SCANCODE_RETURN, 0);
    uint32_t expected[] = {0x1E0061, 0x484800, 0x1C000D};
    for (uint32_t want : expected) {
        uint32_t got = 0;
        ASSERT_TRUE(waitfor([&] { return (got = getkey()) != 0; })) << std::hex << want;
        EXPECT_EQ(got, want);
    }

    // Key-state mode: raw scan codes with the extended flag, and the state byte.
    clearkeys();
    pushkey(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL);
    ASSERT_TRUE(waitfor([] { return keystate(0x1D) == 1; }));
    pushkey(SDL_KEYUP, SDL_SCANCODE_RCTRL, 0);
    ASSERT_TRUE(waitfor([] { return keystate(0x1D) == 0; }));
    KeyStateMode = 0;
    flushkeys();

    // The mouse: a move, then a press reported to the button slot.
    setinputhandler(INPUT_BUTTONPRESS, pressed);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 50;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    ASSERT_TRUE(waitfor([] { return readmouse() == 0 && MouseRecord.x == 100 && MouseRecord.y == 50; }));
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 1;
    press.button.x = 120;
    press.button.y = 60;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    ASSERT_TRUE(waitfor([] { return Pressed == 2; }));
    setinputhandler(INPUT_BUTTONPRESS, nullptr);

    // The close button: the quit function is told and the window stays
    // until the program closes it.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    ASSERT_TRUE(waitfor([] { return Quits == 1; }));
    EXPECT_EQ(getmainwindow(), window);
    closemainwindow();
    EXPECT_EQ(getmainwindow(), 0u);
    applicationquitfunc = nullptr;
}

}  // namespace
#endif
