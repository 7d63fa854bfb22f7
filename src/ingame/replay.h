// What the rest of the game uses of the in-game presentation and controls:
// the replay record that replay saves carry, the controllers' sides and
// devices, and the overlay manager's state that the in-progress save keeps.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- the replay record ----

// The head of a replay record. The ring is found by an offset from the head's
// own start, not by an address, so a head read from a file names no memory
// of its own choosing; every use checks the offset and the byte count
// against the extent the record was given with.
struct ReplayHead {
    uint32_t ring;           // offset of the ring data from the head's start
    uint32_t used;           // ring bytes in use
    uint8_t rest[1380 - 8];
};
static_assert(sizeof(ReplayHead) == 1380);

constexpr uint32_t REPLAY_RECORDSIZE = 102400;
constexpr uint32_t REPLAY_RINGBYTES = REPLAY_RECORDSIZE - sizeof(ReplayHead);   // 101,020

struct ReplayRecord {
    ReplayHead head;
    uint8_t ring[REPLAY_RINGBYTES];
};
static_assert(sizeof(ReplayRecord) == REPLAY_RECORDSIZE);
static_assert(offsetof(ReplayRecord, ring) == sizeof(ReplayHead));

// Makes the head the ball game's current replay record. extent is the number
// of bytes that may be addressed from the head's start (the record's size,
// or what is left of the block it lies in). The game area keeps only a flag
// that a replay is set; the address stays here, in memory.
void REPLAY_SetCurrent(ReplayHead *head, uint32_t extent = REPLAY_RECORDSIZE);
ReplayHead *REPLAY_Current();
uint32_t REPLAY_CurrentExtent();
// The current record's ring bytes in use, or null when there is no current
// record or its offset and count do not lie inside its extent.
const uint8_t *REPLAY_Ring();

// ---- controllers ----

constexpr int32_t INPUT_CONTROLLERS = 8;
constexpr uint8_t INPUT_NOSIDE = 2;
extern uint8_t ControllerSides[INPUT_CONTROLLERS];    // 0, 1, or 2 = unassigned
extern uint8_t ControllerDevices[INPUT_CONTROLLERS];  // 0 keyboard, 1 mouse, 2.. joystick d - 2
extern uint8_t ControllerSchemes[INPUT_CONTROLLERS];  // the button scheme in use
// 1 for the keyboard and the mouse, and for a usable joystick device
// (ingame/devices.h); in a running network game devices 3 and up give 0.
int32_t INPUT_DeviceAvailable(int32_t device);
// Gives each controller the device kind and scheme of its device
// (ingame/poll.h).
void INPUT_ApplySchemes();
// 1 when a controller plays for the side in the live game (ingame/pad.h).
int32_t INPUT_SideHasController(int32_t side);

// ---- overlays ----

constexpr uint32_t OVERLAY_STATEBYTES = 264;
// The overlay manager's state block, as 16-bit words.
extern uint16_t OverlayList[OVERLAY_STATEBYTES / 2];
