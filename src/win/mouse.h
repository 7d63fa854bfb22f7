// The pointer: positions and buttons arrive as window messages on the window
// thread, are kept inside inclusive limits in the mouse state, and game code
// reads them through the read-mouse slot of the input handler table, which
// copies them into MouseRecord.
#pragma once
#include <atomic>
#include <cstdint>

#include "plat/window.h"

struct WinDisplayRecord;

// Ten routine slots; each answers 0 and does nothing until installed, except
// the key reader's.
using InputRoutine = int32_t (*)(int32_t argument);
enum : int32_t {
    INPUT_HIDEMOUSE = 0, INPUT_HIDEMOUSE2 = 1, INPUT_SHOWMOUSE = 2, INPUT_READMOUSE = 3, INPUT_BUTTONPRESS = 4,
    INPUT_READKEY = 9, INPUT_SLOTS = 10,
};
extern InputRoutine InputHandlerTable[INPUT_SLOTS];
void setinputhandler(int32_t slot, InputRoutine routine);   // null: the do-nothing routine

struct MouseDeviceRecord {
    std::atomic<int32_t> x{0}, y{0};
    std::atomic<int32_t> buttons{0};    // bit 0 left, 1 right, 2 middle
    std::atomic<int32_t> xmin{0}, ymin{0}, xmax{0}, ymax{0};   // inclusive
    std::atomic<int32_t> showcount{0};
    std::atomic<int32_t> installed{0};
};
extern MouseDeviceRecord MouseDevice;

struct MouseWords {
    int32_t x, y, buttons;
};
extern MouseWords MouseRecord;   // what game code reads after the read-mouse slot

int32_t initmouse();
void setmouselimits(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
void getmouselimits(int32_t *xmin, int32_t *ymin, int32_t *xmax, int32_t *ymax);
void setmousepos(int32_t x, int32_t y);
int32_t readmouse();
void showmouse();
void hidemouse();
void mouseupdate(uint32_t x, uint32_t y, int32_t buttons, int32_t press);

uint32_t lib_mbutton(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                     uint32_t lparam, uint32_t *result);
uint32_t lib_mouse(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                   uint32_t lparam, uint32_t *result);
