// fuzz-deps: menus
// The in-game menus driven by any buttons: the first byte picks the page a
// run starts on, then every six bytes are one tick of one controller's held
// word, its direction, its mouse pick and a typed key. However they come,
// no walk runs away, the selection stays inside the page and every text
// buffer the pages fill keeps its end.
#include <cstdlib>
#include <cstring>

#include "ballgame/gamestate.h"
#include "comms/chat.h"
#include "fuzz.h"
#include "ingame/replay.h"
#include "menus/menupaint.h"
#include "menus/pause.h"
#include "win/keyboard.h"

namespace {

// The order matters: the first input byte indexes this table, so moving an entry changes the page
// a saved input starts on.
MenuPage *const Pages[] = {&PausePage,      &ViewPageSlot1,   &ViewPageSlot0,       &PlayOptionsPage,
                           &GameOptionsPage, &QuitPage,       &ExitPage,            &DisplayModePage,
                           &ModeWarningPage, &SlotPage,       &SlotEditPage,        &ChatPage,
                           &ControllerPage,  &RosterPage,     &GraphicsOptionsPage, &SituationPage,
                           &PitcherSituationPage};
constexpr size_t PAGES = sizeof Pages / sizeof Pages[0];

// The search is bounded by the buffer's size, so a text that lost its end is reported without
// being read past.
bool ended(const char *buffer, size_t size) { return std::memchr(buffer, 0, size) != nullptr; }

void check() {
    const MenuPage *p = MENU_CurrentPage();
    // No current page, or a page with no rows, has no valid selection to test.
    if (p && p->count > 0 && (p->selected < 0 || p->selected >= p->count)) std::abort();
    for (const char *row : SlotNames)
        if (!ended(row, MENU_SLOTNAME)) std::abort();
    if (!ended(SlotTitle, sizeof SlotTitle) || !ended(ChatInput, CHAT_INPUTCHARS + 1)) std::abort();
    for (const ResolutionName &r : GfxModes)
        if (!ended(r.caption, sizeof r.caption)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 1) return 0;
    std::memset(&GameArea, 0, sizeof GameArea);
    GameArea.status.runstate = 1;
    for (ControllerRecord &c : GameArea.controllers) {
        c.direction = 0x400;
        c.mousetarget = -1;
    }
    MenuWorld = {};
    MenuWorld.exitprogram = [] {};
    MenuWorld.modecount = [] { return 40; };
    // Sizes no display would report: mode 0 is -7 by 0 and mode 39 is 3899993 by -39, which
    // strains the captions that check() tests.
    MenuWorld.modesize = [](int32_t i, int32_t *w, int32_t *h, int32_t *d) {
        *w = 100000 * i - 7;
        *h = -i;
        *d = 16;
    };
    MenuWorld.setmode = [](int32_t) { return 1; };
    MenuPaint.width = [](const char *t) { return int32_t(std::strlen(t)) * 3; };
    MenuPaint.text = [](int32_t, int32_t, const char *, uint32_t, int32_t) {};
    MenuPaint.fill = [](int32_t, int32_t, int32_t, int32_t, uint32_t) {};
    MenuPaint.frame = [](int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) {};
    MenuPaint.greypanel = [](int32_t, int32_t, int32_t, int32_t) {};
    MenuPaint.mark = [](int32_t, int32_t, int32_t, int32_t) {};
    MenuPaint.screenwidth = [] { return 1600; };
    MenuPaint.screenheight = [] { return 1200; };
    MenuPaint.linepitch = [] { return 12; };
    initkeybuffer(64);
    setkeyreader(nullptr);
    MenuState = {};
    MENU_Init();
    GameArea.status.network = data[0] >> 7;
    MENU_Pause(0);
    // The low seven bits wrap round the 17 pages: 0x7F is 127, and 127 % 17 = 8 picks
    // ModeWarningPage. The top bit has already gone to the network flag.
    MenuPage *start = Pages[(data[0] & 0x7F) % PAGES];
    if (start != &PausePage) {
        MENU_OpenPage(start);
        MenuState.firstTick = 1;
    }
    // At most 4000 ticks run, which bounds the time of a long input; a tail shorter than six bytes
    // is dropped.
    for (size_t at = 1; at + 6 <= size && at < 1 + 6 * 4000; at += 6) {
        const uint8_t *t = data + at;
        ControllerRecord &c = GameArea.controllers[t[0] & 7];
        c.held = uint32_t(t[1]) | uint32_t(t[2]) << 8;
        // Eleven bits, so 0 to 0x7FF: bytes 4 and 0 give 0x400, the value each controller starts
        // with. The low byte doubles as the typed key.
        c.direction = uint16_t((t[3] & 0x7) << 8 | t[4]) & 0x7FF;
        // The byte is signed, so 0xFF gives -1 and targets run from -128 to 127.
        c.mousetarget = int8_t(t[5]);
        if (t[0] & 0x80) putkey(t[4], 0, 0);
        GameArea.status.ballphysics = (t[0] >> 3) & 1;
        MENU_Tick();
        // Checked before drawing, so a bad selection or text stops the run before the painter uses
        // it.
        check();
        MENU_Draw();
        // A tick may close the menu; pausing again keeps the remaining records driving an open
        // one.
        if (!MENU_IsOpen()) MENU_Pause(int32_t(t[0] & 7));
    }
    MENU_CloseAll();
    CHAT_SetTyping(0);
    return 0;
}
