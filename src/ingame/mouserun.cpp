// The base-running panel: while the mouse bats, the score bug's infield
// diagram becomes buttons for the runners, and two words beside it give
// the advance and return modifiers. Everything is a zone; the running
// conditions read what the zones put into the controller.
#include "ballgame/gamestate.h"
#include "ballgame/runners.h"
#include "grodx/scenecalls.h"
#include "ingame/mouse.h"
#include "ingame/overlay.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"

namespace {

constexpr int32_t PART_BASE = 146, PART_HOME = 148;   // "rdbs", "rdhm"

// Slot -2..3 to the layout's row.
int32_t row(int32_t slot) { return slot + 2; }

// Offsets from the panel's centre and sizes, in units of a 640 by 480 display; MOUSE_PlaceRunPanel
// scales them.
struct Slot {
    int32_t slot, dx, dy, w, h;
};
// The entries need not be in row order, as each is stored by its own slot. Slots 0 to 3 are the
// bases, with 0 as home, and the negative slots are the words.
constexpr Slot Layout[6] = {
    {1, 9, -18, 34, 30}, {2, -18, -45, 34, 30}, {3, -46, -18, 34, 30},
    {0, -14, 16, 28, 30}, {-1, -42, -44, 34, 30}, {-2, 20, -44, 34, 30},
};

// A trigger of 1 is the left button, 2 the right and 3 both together; an id of -1 means none.
struct Button {
    int32_t slot;
    uint32_t trigger, buttons;
    int32_t direction, id;
};
// During the play a base gives the direction of the base its runner runs
// to (left) or the order to go back to it (right); before the play the
// next base's direction sends the runner standing there.
constexpr Button InPlay[10] = {
    {2, 1, 0, 0x000, -1},      {3, 1, 0, 0x300, -1},      {1, 1, 0, 0x000, -1},      {0, 1, 0, 0x200, -1},
    {3, 2, 0x0020, 0x300, -1}, {0, 2, 0, 0x400, -1},      {2, 2, 0x0020, 0x000, -1}, {1, 2, 0x0020, 0x100, -1},
    {-1, 1, 0x0200, 0x400, -1}, {-2, 1, 0x0400, 0x400, -1},
};
// The both-button entries must come first: the first matching zone wins, and with both buttons
// held a trigger of 1 or 2 matches too. Their ids let MOUSE_ProcessZones find the held zone again
// after the list is rebuilt.
constexpr Button Before[12] = {
    {2, 3, 0x0020, 0x300, 3}, {3, 3, 0x0020, 0x200, 4}, {1, 3, 0x0020, 0x000, 5}, {0, 3, 0x0020, 0x200, 6},
    {2, 1, 0, 0x300, -1},     {3, 1, 0, 0x200, -1},     {1, 1, 0, 0x000, -1},     {0, 1, 0, 0x200, -1},
    {2, 2, 0, 0x100, -1},     {3, 2, 0, 0x100, -1},     {1, 2, 0, 0x100, -1},     {0, 2, 0, 0x100, -1},
};

// Indexed by -slot - 1, so slot -1 is ADV and slot -2 is RET.
const char *const Words[2] = {"ADV", "RET"};

bool shows() {
    const GameStatus &s = GameArea.status;
    return MOUSE_IsActive() && !s.replayviewing && !s.contest;
}

// A refused zone has index -1, which MOUSE_InZone answers with 0, so nothing is drawn for it.
void highlight(int32_t zone, int32_t slot) {
    if (!MOUSE_InZone(zone)) return;
    const MousePanelLayout &l = MouseState.runlayout;
    OVERLAY_DrawPart(slot == 0 ? PART_HOME : PART_BASE, l.x[row(slot)], l.y[row(slot)]);
}

void word(int32_t zone, int32_t slot) {
    const MousePanelLayout &l = MouseState.runlayout;
    const uint32_t colour = MOUSE_InZone(zone) ? 0xFFFFFF50u : 0xFFFFFFFFu;
    OVERLAY_SetTextColour(OVERLAY_ApplyTranslucency(OVERLAY_ApplyTranslucency(colour)));
    OVTEXT_DrawLeft(Words[-slot - 1], l.x[row(slot)], l.y[row(slot)]);
    OVERLAY_SetTextColour(0xFFFFFFFFu);
}

}  // namespace

int32_t MOUSE_CanBatRun() { return MOUSE_Bats() && !OVERLAY_IsShown(7) ? 1 : 0; }

int32_t MOUSE_RunPanelBefore() {
    return MOUSE_Bats() && GameArea.status.runnersphase == RUNPHASE_LEADS ? 1 : 0;
}

// Must run before the buttons are added, since they read runlayout. It is repeated on each draw,
// so a change of display size or batting hand is followed.
void MOUSE_PlaceRunPanel() {
    MouseStateRecord &m = MouseState;
    const DisplaySizeRecord d = DisplaySize();
    const float sx = OverlayText.xscale, sy = OverlayText.yscale;
    int32_t w, h;
    OVERLAY_PartSize(OVPART_RADAR, &w, &h);
    w = int32_t(float(w) * sx);
    h = int32_t(float(h) * sy);
    // A nonzero battinghand puts the panel at the left edge, otherwise at the right: with a width
    // of 640, sx 1 and w 100, x is 640 - 28 - 100 = 512.
    const int32_t x = GameArea.status.battinghand ? int32_t(28.0f * sx) : d.width - int32_t(28.0f * sx) - w;
    const int32_t y = int32_t(34.0f * sy);
    m.panel[0] = x;
    m.panel[1] = y;
    m.panel[2] = w;
    m.panel[3] = h;
    const int32_t cx = x + w / 2, cy = y + h / 2;
    for (const Slot &s : Layout) {
        const int32_t r = row(s.slot);
        // Multiplying before dividing keeps the fraction until the end: dx -18 on a width of 800
        // gives -14400 / 640, cut towards zero to -22.
        m.runlayout.x[r] = cx + s.dx * d.width / 640;
        m.runlayout.y[r] = cy + s.dy * d.height / 480;
        m.runlayout.w[r] = s.w * d.width / 640;
        m.runlayout.h[r] = s.h * d.height / 480;
    }
}

int32_t MOUSE_AddRunButton(uint32_t buttons, int32_t direction, uint32_t trigger, uint32_t flags, int32_t slot) {
    if (slot < -2 || slot > 3) return 0;
    const MousePanelLayout &l = MouseState.runlayout;
    const int32_t r = row(slot);
    // Each side is drawn in by two pixels, so a 34 by 30 slot becomes a 30 by 26 button.
    return MOUSE_AddZone(buttons, direction, l.x[r] + 2, l.y[r] + 2, l.w[r] - 4, l.h[r] - 4, trigger, flags);
}

void MOUSE_DrawRunPanel() {
    if (!shows()) return;
    constexpr uint32_t flags = MZ_PRESS | MZ_NOHIGHLIGHT;
    if (MOUSE_CanBatRun() && MOUSE_Mode() == 56) {
        MOUSE_PlaceRunPanel();
        for (const Button &b : InPlay) {
            const int32_t z = MOUSE_AddRunButton(b.buttons, b.direction, b.trigger, flags, b.slot);
            // Left and right entries share a base's rectangle, so only the left one draws the
            // highlight, once for each base.
            if (b.slot < 0) word(z, b.slot);
            else if (b.trigger == 1) highlight(z, b.slot);
        }
        // Clicks that no panel button takes fall through to these two. MOUSE_AddZone keeps
        // full-screen zones at the end of the list, so the buttons are tested first.
        const DisplaySizeRecord d = DisplaySize();
        MOUSE_AddZone(0x0810, 0x400, 0, 0, d.width, d.height, 1, MZ_PRESS);
        MOUSE_AddZone(0x0840, 0x400, 0, 0, d.width, d.height, 2, MZ_PRESS);
        return;
    }
    if (!MOUSE_RunPanelBefore()) return;
    MOUSE_PlaceRunPanel();
    for (const Button &b : Before) {
        const int32_t z = MOUSE_AddRunButton(b.buttons, b.direction, b.trigger, flags, b.slot);
        if (b.id >= 0 && z >= 0) MOUSE_SetZoneId(z, b.id);
        if (b.trigger == 2) highlight(z, b.slot);
    }
}
