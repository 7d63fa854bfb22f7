// fuzz-deps: ingame
// The mouse's zone step and its tick over arbitrary zone lists, pointer
// traces and button states. Zones come as 12-byte records (some with
// callbacks that add or empty zones while the step runs), then every 4
// bytes are one tick: pointer x, y, buttons and a choice of step. However
// they come, the list never holds more than 40 zones, every index a setter
// is given is checked, and a step with the pointer away from every zone and
// the buttons up leaves no output set unless a toggled zone holds it.
#include <cstdlib>
#include <cstring>

#include "ballgame/gamestate.h"
#include "fuzz.h"
#include "ingame/mouse.h"
#include "win/mainwin.h"
#include "win/mouse.h"

namespace {

int32_t addmore(MouseZone *z, int32_t event, int32_t) {
    for (int32_t i = 0; i < (z->word & 7); ++i) MOUSE_AddZone(1, 0x400, i * 3, 0, 3, 3, 1, uint32_t(event));
    MOUSE_SetZoneId(z->word, event);
    return z->word & 1;
}
int32_t empty(MouseZone *, int32_t event, int32_t) {
    MOUSE_ClearZones();
    return event;
}

void check() {
    const MouseStateRecord &m = MouseState;
    if (m.zonecount < 0 || m.zonecount > MOUSE_ZONES) std::abort();
    if (m.direction != 0x400 && (m.direction < 0 || m.direction > 0x3FF)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 1) return 0;
    DisplayWidth = 640;
    DisplayHeight = 480;
    std::memset(&GameArea, 0, sizeof GameArea);
    std::memset(GameArea.status.controllersides, 2, sizeof GameArea.status.controllersides);
    GameArea.status.controllersides[1] = data[0] & 1;
    GameArea.status.battingside = 1;
    MOUSE_Init();
    size_t at = 1;
    const int32_t zones = size > 1 ? data[at++] % 48 : 0;
    for (int32_t i = 0; i < zones && at + 12 <= size; ++i, at += 12) {
        const uint8_t *z = data + at;
        const int32_t x = z[0] * 3 - 60, y = z[1] * 2 - 20, w = z[2] & 1 ? 640 : z[2] * 2, h = z[3] & 1 ? 480 : z[3] * 2;
        const uint32_t buttons = z[4] < 16 ? MOUSE_CLOSE : z[4] < 32 ? MOUSE_CANCEL : uint32_t(z[4] << 4 | z[5]);
        const int32_t direction = (z[6] & 0x80) ? 0x400 : (z[6] & 7) << 7;
        const int32_t index = z[7] & 0x40 ? [&] {
            int32_t c[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            return MOUSE_AddQuadZone(buttons, direction, c, z[8] & 3, z[9] & 15);
        }()
                                          : MOUSE_AddZone(buttons, direction, x, y, w, h, z[8] & 3, z[9] & 15);
        MOUSE_SetZoneId(int8_t(z[10]) < 0 ? index + int8_t(z[10]) : index, z[10] & 7);
        MOUSE_SetZoneWord(index, z[11]);
        if (z[11] & 0x10) MOUSE_SetZoneCallback(index, addmore);
        if (z[11] & 0x20) MOUSE_SetZoneCallback(index, empty);
        if (z[11] & 0x40) MOUSE_DisableZone(index);
        check();
    }
    for (; at + 4 <= size; at += 4) {
        MouseState.shown = {data[at] * 3 - 60, data[at + 1] * 2 - 20};
        MouseRecord.buttons = data[at + 2] & 3;
        MouseState.flags = (MouseState.flags & ~MF_OVERLABEL) | ((data[at + 3] & 0x80) ? MF_OVERLABEL : 0);
        if (data[at + 3] & 1) {
            MOUSE_ProcessZones();
        } else {
            MouseState.raw = MouseState.shown;
            MOUSE_SetPointer(MouseState.shown.x, MouseState.shown.y);
            MOUSE_Tick();
        }
        check();
        // Away from every zone, label off, buttons up, no hold-off.
        MouseState.shown = {-1000, -1000};
        MouseState.flags &= ~MF_OVERLABEL;
        MouseRecord.buttons = 0;
        MOUSE_ProcessZones();
        check();
        if (MouseState.selectedzone == -1 && (MouseState.buttons != 0 || MouseState.direction != 0x400)) std::abort();
    }
    return 0;
}
