#include "ingame/replay.h"

#include "ballgame/gamestate.h"
#include "win/joystick.h"

namespace {
ReplayHead *CurrentReplay;
uint32_t CurrentExtent;
}  // namespace

uint8_t ControllerSides[INPUT_CONTROLLERS] = {2, 2, 2, 2, 2, 2, 2, 2};
uint8_t ControllerDevices[INPUT_CONTROLLERS];
uint8_t ControllerSchemes[INPUT_CONTROLLERS];
uint32_t JoystickPresentMask;
int32_t JoystickLayerUp;
uint16_t OverlayList[OVERLAY_STATEBYTES / 2];

void REPLAY_SetCurrent(ReplayHead *head, uint32_t extent) {
    CurrentReplay = head;
    CurrentExtent = head ? extent : 0;
    GameArea.replay = head ? 1 : 0;
}

ReplayHead *REPLAY_Current() { return CurrentReplay; }
uint32_t REPLAY_CurrentExtent() { return CurrentExtent; }

const uint8_t *REPLAY_Ring() {
    const ReplayHead *h = CurrentReplay;
    if (!h || h->ring < sizeof(ReplayHead) || h->used > REPLAY_RINGBYTES) return nullptr;
    if (uint64_t(h->ring) + h->used > CurrentExtent) return nullptr;
    return reinterpret_cast<const uint8_t *>(h) + h->ring;
}

int32_t INPUT_DeviceAvailable(int32_t device) {
    if (device == 0 || device == 1) return 1;
    if (device < 2 || device >= 34 || !JoystickLayerUp) return 0;
    if (GameArea.status.phase && device >= 3) return 0;
    if (device - 2 >= JoystickCount) return 0;
    return JoystickPresentMask >> (device - 2) & 1;
}

void INPUT_ApplySchemes() {
    // Keyboard and mouse keep scheme 0; every joystick has the pad scheme.
    for (int32_t c = 0; c < INPUT_CONTROLLERS; ++c) ControllerSchemes[c] = ControllerDevices[c] >= 2 ? 1 : 0;
}

int32_t INPUT_SideHasController(int32_t side) {
    for (uint8_t s : ControllerSides)
        if (s == side) return 1;
    return 0;
}
