// The game's entry. Until the shell is built it starts the library's first
// rungs and says what it did.
#include <cstdio>

#include "cmn/memory.h"
#include "win/threads.h"

#include <atomic>
#include <cstring>

#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/timer.h"

// Starts the library's 100 Hz timer and counts its ticks against the
// millisecond clock for about a second. The timer then runs on until the
// exit list stops it.
static void timerdemo() {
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
namespace {
std::atomic<bool> WindowDemoClosed{false};
void windowdemoclosed() { WindowDemoClosed = true; }
int32_t windowdemopress(int32_t buttons) {
    printf("velmora: mouse press, buttons %d at %d,%d\n", buttons, MouseState.x.load(), MouseState.y.load());
    return 0;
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
    int32_t lastx = -1, lasty = -1, lastbuttons = -1;
    for (bool last = false; !last; threadsleep(10)) {
        last = WindowDemoClosed;
        while (uint32_t key = getkey()) {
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
    closemainwindow();
    applicationquitfunc = nullptr;
}
}  // namespace

int main() {
    initthreads();
    printf("velmora: threads started\n");
    uint32_t free = initdefaultmem();
    if (free == 0) {
        fprintf(stderr, "velmora: could not reserve the 16 MB memory class\n");
        return 1;
    }
    printf("velmora: memory class 0 \"RAM\" ready, %u bytes free\n", free);
    void *block = reservememadr("hello", 1000, 0);
    printf("velmora: reserved a named block of %d bytes, %s\n", memblocksize(block),
           validatememory() ? "guards intact" : "guard broken");
    purgememadr(block);
    timerdemo();
    windowdemo();
    printf("velmora: nothing more to do yet; exiting\n");
    return 0;
}
