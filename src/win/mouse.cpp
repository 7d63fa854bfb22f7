#include "win/mouse.h"

#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/threads.h"

namespace {

int32_t nothing(int32_t) { return 0; }
int32_t hideslot(int32_t) {
    hidemouse();
    return 0;
}
int32_t showslot(int32_t) {
    showmouse();
    return 0;
}
int32_t readslot(int32_t) { return readmouse(); }

int32_t clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

uint32_t buttonsof(uint32_t wparam) {
    return ((wparam & MK_LBUTTON) ? 1u : 0u) | ((wparam & MK_RBUTTON) ? 2u : 0u) | ((wparam & MK_MBUTTON) ? 4u : 0u);
}

}  // namespace

InputRoutine InputHandlerTable[INPUT_SLOTS] = {nothing, nothing, nothing, nothing, nothing,
                                               nothing, nothing, nothing, nothing, defaultkeyslot};
MouseStateRecord MouseState;
MouseWords MouseRecord{0, 0, 0};

void setinputhandler(int32_t slot, InputRoutine routine) {
    if (slot >= 0 && slot < INPUT_SLOTS)
        InputHandlerTable[slot] = routine ? routine : nothing;
}

int32_t initmouse() {
    InputHandlerTable[INPUT_HIDEMOUSE] = hideslot;
    InputHandlerTable[INPUT_HIDEMOUSE2] = hideslot;
    InputHandlerTable[INPUT_SHOWMOUSE] = showslot;
    InputHandlerTable[INPUT_READMOUSE] = readslot;
    MouseState.xmin = 0;
    MouseState.ymin = 0;
    MouseState.xmax = DisplayWidth.load();
    MouseState.ymax = DisplayHeight.load();
    MouseState.showcount = 0;
    MouseState.installed = 1;
    return 1;
}

void setmouselimits(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    MouseState.xmin = xmin;
    MouseState.ymin = ymin;
    MouseState.xmax = xmax;
    MouseState.ymax = ymax;
    mouseupdate(uint32_t(MouseState.x.load()), uint32_t(MouseState.y.load()), MouseState.buttons, 0);
}

void getmouselimits(int32_t *xmin, int32_t *ymin, int32_t *xmax, int32_t *ymax) {
    *xmin = MouseState.xmin;
    *ymin = MouseState.ymin;
    *xmax = MouseState.xmax;
    *ymax = MouseState.ymax;
}

void setmousepos(int32_t x, int32_t y) {
    x = clamp(x, MouseState.xmin, MouseState.xmax);
    y = clamp(y, MouseState.ymin, MouseState.ymax);
    MouseState.x = x;
    MouseState.y = y;
    MouseRecord.x = x;
    MouseRecord.y = y;
    // Moving the cursor may need the display: never while this thread holds
    // a locked surface.
    if (isthread(THREAD_MAIN)) {
        void *saved = ReleaseCurrentWindowHook ? ReleaseCurrentWindowHook() : nullptr;
        movecursorto(&WinDisplay, x, y);
        if (RestoreCurrentWindowHook)
            RestoreCurrentWindowHook(saved);
    } else {
        initthreads();
        enterlock(SurfaceLock);
        movecursorto(&WinDisplay, x, y);
        leavelock(SurfaceLock);
    }
}

int32_t readmouse() {
    MouseRecord.x = MouseState.x;
    MouseRecord.y = MouseState.y;
    MouseRecord.buttons = MouseState.buttons;
    return MouseRecord.buttons;
}

void showmouse() { MouseState.showcount++; }
void hidemouse() { MouseState.showcount--; }

void mouseupdate(uint32_t x, uint32_t y, int32_t buttons, int32_t press) {
    LockRecord *lock = WinLock.load();
    if (!MouseState.installed || !lock)
        return;
    int32_t cx = clamp(int32_t(x), MouseState.xmin, MouseState.xmax);
    int32_t cy = clamp(int32_t(y), MouseState.ymin, MouseState.ymax);
    enterlock(lock);
    MouseState.buttons = buttons;
    if (uint32_t(cx) != x || uint32_t(cy) != y)
        movecursorto(&WinDisplay, cx, cy);
    MouseState.x = cx;
    MouseState.y = cy;
    leavelock(lock);
    if (press)
        InputHandlerTable[INPUT_BUTTONPRESS](buttons);
}

namespace {
uint32_t mousemessage(WinDisplayRecord *display, PlatWindow window, uint32_t wparam, uint32_t lparam, int32_t press) {
    if (winismain(display, window))
        mouseupdate(lparam & 0xFFFF, lparam >> 16, int32_t(buttonsof(wparam)), press);
    return 0;
}
}  // namespace

uint32_t lib_mbutton(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                     uint32_t lparam, uint32_t *result) {
    (void)message;
    (void)result;
    return mousemessage(display, window, wparam, lparam, 1);
}

uint32_t lib_mouse(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                   uint32_t lparam, uint32_t *result) {
    (void)message;
    (void)result;
    return mousemessage(display, window, wparam, lparam, 0);
}
