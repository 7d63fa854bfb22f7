#include "ingame/replay.h"

#include "ballgame/gamestate.h"

namespace {
ReplayHead *CurrentReplay;
uint32_t CurrentExtent;
}  // namespace

uint8_t ControllerSides[INPUT_CONTROLLERS] = {2, 2, 2, 2, 2, 2, 2, 2};
uint8_t ControllerDevices[INPUT_CONTROLLERS];
uint8_t ControllerSchemes[INPUT_CONTROLLERS];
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
