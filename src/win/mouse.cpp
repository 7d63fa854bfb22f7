/*
 * Keeps one shared mouse state between the thread that receives window messages and the code that
 * polls it. The message routines unpack coordinates and buttons and hand them to mouseupdate,
 * which stores them under WinLock and calls the button-press slot after releasing it. readmouse
 * later copies that state into MouseRecord. initmouse has to run first: until it sets the
 * installed flag, mouseupdate ignores what it is given.
 */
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

// Packs the button flags of a mouse message into three bits. MK_MBUTTON is 0x10, so left plus
// middle, 0x11, becomes 5.
uint32_t buttonsof(uint32_t wparam) {
    return ((wparam & MK_LBUTTON) ? 1u : 0u) | ((wparam & MK_RBUTTON) ? 2u : 0u) | ((wparam & MK_MBUTTON) ? 4u : 0u);
}

}  // namespace

InputRoutine InputHandlerTable[INPUT_SLOTS] = {nothing, nothing, nothing, nothing, nothing,
                                               nothing, nothing, nothing, nothing, defaultkeyslot};
MouseDeviceRecord MouseDevice;
MouseWords MouseRecord{0, 0, 0};

// A null routine is replaced by nothing, so a slot can be called without a null test, as
// mouseupdate does. A slot number outside the table is ignored.
void setinputhandler(int32_t slot, InputRoutine routine) {
    if (slot >= 0 && slot < INPUT_SLOTS)
        InputHandlerTable[slot] = routine ? routine : nothing;
}

int32_t initmouse() {
    InputHandlerTable[INPUT_HIDEMOUSE] = hideslot;
    InputHandlerTable[INPUT_HIDEMOUSE2] = hideslot;
    InputHandlerTable[INPUT_SHOWMOUSE] = showslot;
    InputHandlerTable[INPUT_READMOUSE] = readslot;
    MouseDevice.xmin = 0;
    MouseDevice.ymin = 0;
    MouseDevice.xmax = DisplayWidth.load();
    MouseDevice.ymax = DisplayHeight.load();
    MouseDevice.showcount = 0;
    MouseDevice.installed = 1;
    return 1;
}

void setmouselimits(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    MouseDevice.xmin = xmin;
    MouseDevice.ymin = ymin;
    MouseDevice.xmax = xmax;
    MouseDevice.ymax = ymax;
    // Feeds the stored position back through mouseupdate, so a pointer outside the new limits is
    // pulled in at once; press 0 keeps the button handler from being called.
    mouseupdate(uint32_t(MouseDevice.x.load()), uint32_t(MouseDevice.y.load()), MouseDevice.buttons, 0);
}

void getmouselimits(int32_t *xmin, int32_t *ymin, int32_t *xmax, int32_t *ymax) {
    *xmin = MouseDevice.xmin;
    *ymin = MouseDevice.ymin;
    *xmax = MouseDevice.xmax;
    *ymax = MouseDevice.ymax;
}

void setmousepos(int32_t x, int32_t y) {
    x = clamp(x, MouseDevice.xmin, MouseDevice.xmax);
    y = clamp(y, MouseDevice.ymin, MouseDevice.ymax);
    MouseDevice.x = x;
    MouseDevice.y = y;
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
        // Other threads take SurfaceLock for the move, so it waits while another thread holds that
        // lock.
        initthreads();
        enterlock(SurfaceLock);
        movecursorto(&WinDisplay, x, y);
        leavelock(SurfaceLock);
    }
}

int32_t readmouse() {
    MouseRecord.x = MouseDevice.x;
    MouseRecord.y = MouseDevice.y;
    MouseRecord.buttons = MouseDevice.buttons;
    return MouseRecord.buttons;
}

void showmouse() { MouseDevice.showcount++; }
void hidemouse() { MouseDevice.showcount--; }

void mouseupdate(uint32_t x, uint32_t y, int32_t buttons, int32_t press) {
    LockRecord *lock = WinLock.load();
    if (!MouseDevice.installed || !lock)
        return;
    int32_t cx = clamp(int32_t(x), MouseDevice.xmin, MouseDevice.xmax);
    int32_t cy = clamp(int32_t(y), MouseDevice.ymin, MouseDevice.ymax);
    enterlock(lock);
    MouseDevice.buttons = buttons;
    // The cursor is moved only when clamping changed the position: with xmax 639, a reported 700
    // becomes 639 and the cursor is put back there.
    if (uint32_t(cx) != x || uint32_t(cy) != y)
        movecursorto(&WinDisplay, cx, cy);
    MouseDevice.x = cx;
    MouseDevice.y = cy;
    leavelock(lock);
    // Runs after leavelock, so the handler is not called with this function's hold on WinLock.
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
    // Press 1 makes mouseupdate call the button slot with the new button mask, whatever the
    // message number.
    return mousemessage(display, window, wparam, lparam, 1);
}

uint32_t lib_mouse(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                   uint32_t lparam, uint32_t *result) {
    (void)message;
    (void)result;
    return mousemessage(display, window, wparam, lparam, 0);
}
