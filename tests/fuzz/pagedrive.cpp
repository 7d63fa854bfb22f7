// fuzz-deps: frontend datatool
// A page holding every widget, a list menu and a modal popup, driven by any
// sequence of pointer moves, left-button presses and releases, typed
// characters, ticks, list-menu moves, text entry and modal dialogs (the
// dialog's page callback takes the events that follow and ends the dialog
// when they run out). After every frame: the focus is none or a shown
// element under the input root, the slider and spinner values stay in
// range, the edited text within its limit, and the memory intact.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "datatool.h"
#include "font/font.h"
#include "frontend/buttons.h"
#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/images.h"
#include "frontend/input.h"
#include "frontend/layout/fel.h"
#include "frontend/page.h"
#include "frontend/pointer.h"
#include "frontend/textentry.h"
#include "frontend/zones.h"
#include "fuzz.h"
#include "scene/scene.h"
#include "win/display.h"
#include "win/keyboard.h"
#include "win/mouse.h"
#include "win/pixels.h"
#include "win/threads.h"
#include "win/window.h"

namespace {

// FE_FindByName and Rows refer to these elements by name: VOL, UPDOWN and NAME in check, POP, YES,
// NO and NAME in step, the spinner and radio rows and the list items. Rename one here and its
// users must follow. "red " keeps its trailing space because the shape in setup has the same
// four-character name.
const char *const Layout = R"(SC FUZZ,1,0,0,640,480,0,-1
 LF b.ffn
 LS a
 BU PLAY,1,10,10,60,20,1,0,-1
  SH BN,1,10,10,60,20,0,red ,0,0,0,256
  SH BP,0,10,10,60,20,0,ball,1,0,0,256
  SH BH,0,10,10,60,20,0,red ,0,0,0,128
  SH BD,0,10,10,60,20,0,ball,1,0,0,64
 TB DONE,1,80,10,60,20,0,0,0,Done,0,255 255 255,255 0 0,0 255 0,9 9 9,1,0,0,-1,0,0
 HS VOL,1,10,40,200,20,5,1,0,-1
  BU SL,1,10,40,20,20,1,0,-1
   SH BN,1,10,40,20,20,0,red ,0,0,0,256
   SH BP,0,10,40,20,20,0,ball,0,0,0,256
  SH SB,1,30,44,160,12,0,red ,0,1,0,256,,0,0,1,-1
  SH SS,1,30,40,20,20,0,ball,1,0,0,256
  BU SR,1,190,40,20,20,1,0,-1
   SH BN,1,190,40,20,20,0,red ,0,0,0,256
   SH BP,0,190,40,20,20,0,ball,0,0,0,256
 VS UPDOWN,1,220,40,20,200,7,1,0,-1
  BU SU,1,220,40,20,20,1,0,-1
   SH BN,1,220,40,20,20,0,red ,0,0,0,256
  SH SB,1,224,60,12,160,0,red ,0,1,0,256,,0,0,1,-1
  SH SS,1,220,60,20,20,0,ball,1,0,0,256
  BU SD,1,220,220,20,20,1,0,-1
   SH BN,1,220,220,20,20,0,red ,0,0,0,256
 BU SPINL,1,260,40,20,20,1,0,-1
  SH BN,1,260,40,20,20,0,red ,0,0,0,256
 TX SPINTEXT,1,280,40,80,20,0,0,0,-,0,255 255 255,0,0,0,-1,0,0
 BU SPINR,1,360,40,20,20,1,0,-1
  SH BN,1,360,40,20,20,0,red ,0,0,0,256
 BU R1,1,10,80,40,20,1,0,-1
  SH BN,1,10,80,40,20,0,red ,0,0,0,256
  SH BP,0,10,80,40,20,0,ball,0,0,0,256
  SH BH,0,10,80,40,20,0,red ,0,0,0,128
  SH BD,0,10,80,40,20,0,ball,0,0,0,64
 BU R2,1,60,80,40,20,1,0,-1
  SH BN,1,60,80,40,20,0,red ,0,0,0,256
  SH BP,0,60,80,40,20,0,ball,0,0,0,256
  SH BH,0,60,80,40,20,0,red ,0,0,0,128
  SH BD,0,60,80,40,20,0,ball,0,0,0,64
 TX NAME,1,10,120,120,12,0,0,0,Name,0,255 255 255,1,0,1,-1,0,0
 SH HIGH,1,300,100,104,18,0,red ,0,0,0,128,,0,0,1,-1
 TX I0,1,310,100,60,10,0,0,0,a,0,255 255 255,0,0,0,-1,0,0
 TX I1,1,310,114,60,10,0,0,0,b,0,255 255 255,0,0,0,-1,0,0
 TX I2,1,310,128,60,10,0,0,0,c,0,255 255 255,0,0,0,-1,0,0
 TX I3,0,310,142,60,10,0,0,0,d,0,255 255 255,0,0,0,-1,0,0
 TX I4,0,310,156,60,10,0,0,0,e,0,255 255 255,0,0,0,-1,0,0
 SH MARK,1,420,100,9,7,0,ball,1,0,0,256
 BU UP,1,440,100,20,20,1,0,-1
  SH BN,1,440,100,20,20,0,red ,0,0,0,256
 BU DOWN,1,440,130,20,20,1,0,-1
  SH BN,1,440,130,20,20,0,red ,0,0,0,256
 OV POP,0,200,300,200,100,0,0,-1
  TB YES,1,210,340,60,20,0,0,0,Yes,0,255 255 255,255 0 0,0 255 0,9 9 9,1,0,0,-1,0,0
  TB NO,1,300,340,60,20,0,0,0,No,0,255 255 255,255 0 0,0 255 0,9 9 9,1,0,0,-1,0,0
END
)";

ToolBytes solid(int32_t w, int32_t h, uint32_t argb, uint32_t type) {
    std::string error;
    return TOOL_ImageToShape(ToolImage{w, h, std::vector<uint32_t>(size_t(w) * h, argb)}, type, error);
}

// The block is not released in this code. Setup makes both archives before the first free-memory
// reading, so they do not count against an input.
FeArchive hold(const std::vector<ToolEntry> &entries) {
    ToolBytes bytes = TOOL_WriteAlignedArchive(entries, 2, 4);
    void *block = reservememadr("fuzz archive", int32_t(bytes.size()), 0);
    memcpy(block, bytes.data(), bytes.size());
    return {block, uint32_t(bytes.size())};
}

Window *Page = nullptr, *Shown = nullptr;
// Spinner and Radio point into this table by index: 0 to 2 are the spinner's buttons and text, 3
// and 4 the radio buttons. Reordering it means changing those numbers too; the null name ends it.
FeNameEntry Rows[] = {{"SPINL", nullptr}, {"SPINR", nullptr}, {"SPINTEXT", nullptr},
                      {"R1", nullptr},    {"R2", nullptr},    {nullptr, nullptr}};
FeSpinner Spinner;
FeRadioGroup Radio;
FeListMenu Menu;

// Data and Left are shared by the main loop and a running dialog, so when the dialog ends the
// outer loop goes on from the first byte it did not use.
const uint8_t *Data;
size_t Left;

// Returns 0 once the input is used up, so an event cut off before its operands still completes: a
// lone final op of 0 moves the pointer towards 0, 0.
uint8_t next() {
    if (!Left)
        return 0;
    --Left;
    return *Data++;
}

// Clamps to the device's range, since the pointer event can ask for up to 765 by 510 on a 640 by
// 480 page.
void setmouse(int32_t x, int32_t y, int32_t buttons) {
    int32_t xmin = MouseDevice.xmin, xmax = MouseDevice.xmax, ymin = MouseDevice.ymin, ymax = MouseDevice.ymax;
    x = x < xmin ? xmin : x > xmax ? xmax : x;
    y = y < ymin ? ymin : y > ymax ? ymax : y;
    MouseDevice.x = x;
    MouseDevice.y = y;
    int32_t was = MouseDevice.buttons;
    MouseDevice.buttons = buttons;
    // Only the change from up to down calls the press handler; a press event while the button is
    // already held changes nothing, and a release only updates the device state.
    if ((buttons & 1) && !(was & 1))
        InputHandlerTable[INPUT_BUTTONPRESS](buttons);
}

// Depth-first search for e. With siblings false only root and its descendants are searched; each
// recursive call passes true, to cover all the children of a level.
bool under(const FeElement *root, const FeElement *e, bool siblings) {
    for (const FeElement *p = root; p; p = siblings ? p->next : nullptr) {
        // Skipping a hidden element skips its children as well, so a shown button inside the
        // hidden POP does not count as shown.
        if (!(p->flags & FEF_SHOWN))
            continue;
        if (p == e || under(p->child, e, true))
            return true;
    }
    return false;
}

void check() {
    FeElement *f = FeFocus.focus;
    if (f && !under(FeFocus.inputroot, f, false) && !under(FeFocus.inputroot, f, true)) {
        fprintf(stderr, "pagedrive: the focus %s is not a shown element under %s\n", f->name, FE_InputRootName());
        abort();
    }
    for (const char *name : {"VOL", "UPDOWN"}) {
        FeElement *s = FE_FindByName(FePage.root, name);
        // A count of 0 leaves the upper end unchecked; with a count of 5, values 0 to 4 pass and 5
        // aborts.
        if (s->value < 0 || (s->count && s->value >= s->count)) {
            fprintf(stderr, "pagedrive: %s at %d of %d\n", name, s->value, s->count);
            abort();
        }
    }
    if (Spinner.value < Spinner.minimum || Spinner.value > Spinner.maximum)
        abort();
    if (Menu.current < 0 || Menu.current > Menu.last || Menu.first < 0 || Menu.first > Menu.last)
        abort();
    FeElement *name = FE_FindByName(FePage.root, "NAME");
    size_t n = strlen(name->text);
    // The text may be one character longer than textlimit: with a limit of 8, nine characters pass
    // and ten abort. FE_TEXTCHARS bounds it in any case.
    if (n > size_t(FE_TEXTCHARS) || int32_t(n) > FeFocus.textlimit + 1)
        abort();
}

// The polled code is dispatched before the page updates, and the clock moves two ticks before the
// check, so every event costs some time even without a tick event.
void frame() {
    int32_t code = FE_PollInput();
    FE_Dispatch(code);
    FE_UpdatePage();
    TimerTicks += 2;
    check();
}

// Declared early because step can open a dialog whose callback calls step again.
int32_t step();

// Turns step's result round: 0 while events remain, 1 when none are left. Without that 1, a dialog
// no event had closed would have nothing left to end it.
int32_t modalcallback(void *) {
    check();
    return step() ? 0 : 1;
}

// One event from the input and the frame after it; 0 when the input ran out.
int32_t step() {
    if (!Left)
        return 0;
    // The low three bits choose the event, and bits 3 and 4 vary some of them: 5 moves the list
    // menu down and 13 (5 + 8) moves it up; 14 starts editing NAME, while 6 and 22 end it with 0
    // and 16.
    uint8_t op = next();
    switch (op % 8) {
    case 0: setmouse(next() * 3, next() * 2, MouseDevice.buttons); break;
    case 1: setmouse(MouseDevice.x, MouseDevice.y, MouseDevice.buttons | 1); break;
    case 2: setmouse(MouseDevice.x, MouseDevice.y, MouseDevice.buttons & ~1); break;
    case 3: putkey(next(), 0, 0); break;
    case 4: TimerTicks += next() % 40; break;
    case 5: (op & 8) ? FE_ListMenuUp(&Menu) : FE_ListMenuDown(&Menu); break;
    case 6:
        if (op & 8)
            FE_StartTextEdit(-1), FE_StartTextEditElem(FE_FindByName(FePage.root, "NAME"));
        else
            FE_EndTextEdit(op & 16);
        break;
    case 7:
        // A dialog inside a dialog is never run: the screens do not nest them.
        if (FeFocus.inputroot == FePage.root)
            FE_ModalByName("POP", "YES", "NO", nullptr);
        break;
    }
    frame();
    return 1;
}

// Runs once per process, and what it makes serves every later input. The memory must come up
// first, as hold reserves from it.
void setup() {
    initdefaultmem();
    initthreads();
    initrow();
    cleartextstate();
    initkeybuffer(64);
    ToolBytes font(builtinfont8(), builtinfont8() + builtinfont8size());
    FeFiles.common = hold({{"a.fsh", TOOL_ShapeFile({{"red ", solid(20, 10, 0xFFFF0000, SHAPE_16)},
                                                     {"ball", solid(9, 7, 0x8000FF00, SHAPE_32)}})},
                           {"b.ffn", font}});
    std::string text;
    // Gives the layout text CR LF line ends, so "END\n" is stored as "END\r\n".
    for (const char *p = Layout; *p; ++p) {
        if (*p == '\n')
            text += '\r';
        text += *p;
    }
    FeFiles.layouts = hold({{"fuzz.qfe", ToolBytes(text.begin(), text.end())}});
    // Memory windows stand for the display's back page and its shown page.
    Page = createwindow(640, 480, 16, 0);
    Shown = createwindow(640, 480, 16, 0);
    DisplayWindowRecord = *Shown;
    LibDisplay.backwindow = Page;
    SceneDevice = {};
    FE_InitInput();
    // The text drawing's own block comes with the first text drawn and stays.
    setcurrentwindow(Page);
    setfont(builtinfont8());
    // Drawn here so that the block is already taken when the first input measures free memory;
    // otherwise that input would seem to leak it.
    fortextxy("warm", 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!Page)
        setup();
    // Bounds the work of one input, as each event runs a whole frame.
    if (size > 4096)
        return 0;
    Data = data;
    Left = size;
    // Clock, sound log, keys and pointer outlive an input, so they are reset to make a run depend
    // on its own bytes alone. The pointer starts at 600, 470, clear of every widget, with no
    // button down.
    TimerTicks = 1000;
    FeSoundLog = {};
    flushkeys();
    setmouse(600, 470, 0);
    FE_ReleasePointer();
    // Taken before the page loads, to compare with the figure after it closes.
    int32_t before = getlargestfree();
    if (!FE_LoadPage(Rows, nullptr, "fuzz.fel"))
        abort();
    setcurrentwindow(Page);
    setfont(builtinfont8());
    Spinner = {};
    Spinner.left = 0, Spinner.right = 1, Spinner.textrow = 2;
    // Three values, 2 to 4, with one text for each.
    Spinner.minimum = 2, Spinner.maximum = 4, Spinner.value = 3;
    Spinner.texts[0] = "two", Spinner.texts[1] = "three", Spinner.texts[2] = "four";
    FE_InitSpinners(&Spinner, 1);
    Radio = {};
    Radio.count = 2, Radio.current = 1, Radio.values[0] = 1, Radio.values[1] = 2;
    Radio.rows[0] = 3, Radio.rows[1] = 4, Radio.disabled[1] = 1;
    FE_InitRadioGroup(&Radio);
    Menu = {};
    // last is an index, so 4 means five items. The spacing agrees with the layout: items 10 high
    // plus 4 put I0, I1 and I2 at 100, 114 and 128.
    Menu.last = 4, Menu.span = 2, Menu.spacing = 4;
    const char *items[] = {"I0", "I1", "I2", "I3", "I4"};
    for (int32_t i = 0; i < 5; ++i)
        Menu.items[i] = FE_FindByName(FePage.root, items[i]);
    Menu.highlight = FE_FindByName(FePage.root, "HIGH");
    Menu.marker = FE_FindByName(FePage.root, "MARK");
    Menu.up = FE_FindByName(FePage.root, "UP");
    Menu.down = FE_FindByName(FePage.root, "DOWN");
    // The first byte also serves as the first event: 7 disables I2 (7 % 5) and then opens the
    // dialog. An empty input leaves every item enabled.
    if (size)
        Menu.items[data[0] % 5]->value = FE_DISABLED;
    FE_SetPageCallback(modalcallback, nullptr);
    FE_StartPage();
    check();
    while (step()) {
    }
    FE_EndPage();
    FE_ClosePage();
    // The largest free block must be exactly what it was before loading, so the page has to give
    // back what it took from it.
    if (!validatememory() || getlargestfree() != before) {
        fprintf(stderr, "pagedrive: memory valid %d, largest free %d (was %d)\n", validatememory(), getlargestfree(),
                before);
        abort();
    }
    return 0;
}
