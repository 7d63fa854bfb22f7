/*
 * Refreshes eight controller records from their input source and keeps them tied to the field
 * actors they move. INPUT_PollAll walks the records; INPUT_PollOne reads each through
 * INPUT_ReadDevice, from the local device or the network ring, and works out which buttons are
 * new. The assigning, switching and offering functions choose an actor and a record and leave the
 * link itself to INPUT_Link. A link's number on the actor is the record's index plus 1, so 0 means
 * no controller.
 */
#include "ingame/poll.h"

#include <cstring>

#include "ballgame/atbat.h"
#include "ballgame/fielding.h"
#include "ballgame/loop.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/pad.h"
#include "ingame/replay.h"

uint16_t InputAnyHeld, InputAnyPressed;
int32_t InputPaused;

namespace {

const uint8_t Markers[8] = {0, 1, 4, 3, 4, 4, 4, 4};

void togglepause(int32_t) { InputPaused = !InputPaused; }
void nomousetick() {}

// The record must be an element of GameArea.controllers, since the index is its distance from the
// start of that array.
uint32_t indexof(const ControllerRecord *c) { return uint32_t(c - GameArea.controllers); }

FieldActor *pitcher() { return GAME_Actor(GameArea.roles.pitcher); }

}  // namespace

void (*INPUT_OpenPause)(int32_t controller) = togglepause;
void (*INPUT_MouseTick)() = nomousetick;

int32_t INPUT_MouseTarget(int32_t i) {
    if (i < 0 || i > 7) return -1;
    if (GameArea.controllers[i].kind == 4 || INPUT_NetRunning()) return InputHooks.mousetarget();
    return -1;
}

// Hands the target over once: the field goes back to -1, so a second call before the next poll
// gets -1.
int32_t INPUT_TakeMouseTarget(int32_t i) {
    if (i < 0 || i > 7) return -1;
    int32_t t = GameArea.controllers[i].mousetarget;
    GameArea.controllers[i].mousetarget = -1;
    return t;
}

uint32_t INPUT_ReadDevice(ControllerRecord *c) {
    int32_t i = int32_t(indexof(c));
    if (!INPUT_NetRunning()) {
        uint32_t held = INPUT_ReadButtons(i, 1);
        c->direction = uint16_t(INPUT_ReadDirection(i));
        c->mousetarget = INPUT_MouseTarget(i);
        return held;
    }
    c->direction = 0x400;
    NetSample s = INPUT_NetReadOf(&NetRing, i, c->mousetarget);
    c->direction = s.direction;
    c->mousetarget = s.mouse;
    return s.held;
}

uint32_t INPUT_PollOne(ControllerRecord *c) {
    uint32_t now = INPUT_ReadDevice(c) & 0xFFFF;
    // Keeps only the buttons that went down since the last poll: held 0x0011 and now 0x0030 differ
    // in 0x0021, and masking with now leaves 0x0020. This must come before held is overwritten.
    c->pressed = (c->held ^ now) & now;
    c->held = now;
    uint8_t phase = GameArea.status.phase;
    // A network game returns here in these two phases, ahead of the pause test. Bit 0x80 is
    // dropped from the result but stays in the record's held word.
    if (INPUT_NetRunning() && (phase == 8 || phase == 0x24)) return now & ~0x80u;
    if (INPUT_TestKind(c, TEST_GENERAL, 25)) INPUT_OpenPause(int32_t(indexof(c)));
    return now;
}

void INPUT_PollAll() {
    if (!(INPUT_NetRunning() && NetRing.mousepending)) INPUT_MouseTick();
    InputAnyHeld = InputAnyPressed = 0;
    for (ControllerRecord &c : GameArea.controllers) {
        INPUT_PollOne(&c);
        InputAnyHeld |= uint16_t(c.held);
        InputAnyPressed |= uint16_t(c.pressed);
    }
    if (InputAnyHeld && GameArea.status.demo) GameArea.status.runstate = 4;
    INPUT_NetCountTick();
}

void INPUT_SetDeviceKind(int32_t i, int32_t kind) {
    if (i < 0 || i > 7) return;
    ControllerRecord &c = GameArea.controllers[i];
    c.kind = uint16_t(kind);
    // Only bits 4 to 7 change: index 0x05 with marker 4 becomes 0x45. The slot number in the low
    // bits survives.
    c.index = uint16_t((c.index & ~0xF0u) | uint32_t(Markers[i]) << 4);
}

void INPUT_ApplySchemes() {
    for (int32_t i = 0; i < 8; ++i) INPUT_SetDeviceKind(i, INPUT_DeviceClass(i));
    // The front end's scheme numbers: the keyboard and mouse 0, a joystick 1.
    for (int32_t c = 0; c < INPUT_CONTROLLERS; ++c) ControllerSchemes[c] = ControllerDevices[c] >= 2 ? 1 : 0;
}

void INPUT_ResetControllers() {
    for (int32_t i = 0; i < 8; ++i) {
        ControllerRecord &c = GameArea.controllers[i];
        c.actor = 0;
        c.direction = 0x400;
        c.held = c.pressed = 0;
        // Keeps the marker in bits 4 to 7, because INPUT_SetDeviceKind is not called below to
        // write it again once a network game is set up.
        c.index = uint16_t((c.index & 0xF0u) | uint32_t(i));
        c.mousetarget = -1;
        if (!INPUT_NetSetUp()) INPUT_SetDeviceKind(i, INPUT_DeviceClass(i));
    }
    for (FieldActor &a : GameArea.actors) a.controller = 0;
}

// Linking a pair that already agrees changes nothing. Another record that named the new actor is
// left alone, so several records can name one batter while his controller field names the latest.
void INPUT_Link(FieldActor *actor, ControllerRecord *c) {
    if (!actor || !c) return;
    uint32_t mine = 1 + indexof(c);
    if (actor->controller == mine && GAME_Actor(c->actor) == actor) return;
    // The controller's previous actor loses his link, unless another
    // controller has taken him meanwhile.
    if (FieldActor *previous = GAME_Actor(c->actor); previous && previous->controller == mine)
        previous->controller = 0;
    actor->controller = mine;
    c->actor = GAME_ActorOffset(actor);
}

int32_t INPUT_Attach(FieldActor *actor, ControllerRecord *c) {
    if (!actor || !c) return 0;
    INPUT_Link(actor, c);
    return 1;
}

void INPUT_Release(FieldActor *actor) {
    if (!actor) return;
    if (actor == pitcher()) ATBAT_SetPitchDelay(1);
    ControllerRecord *c = INPUT_RecordOf(actor);
    // The link is cut only if the record found for the actor still points back at him; a record
    // that has moved on keeps its new actor.
    if (c && GAME_Actor(c->actor) == actor) {
        c->actor = 0;
        actor->controller = 0;
    }
}

void INPUT_ReleaseController(int32_t i) {
    if (i >= 0 && i < 8) INPUT_Release(GAME_Actor(GameArea.controllers[i].actor));
}

// The ball's holder comes first, then the pitcher while the ball is not active, then the first of
// two reach-order entries that this controller does not already move. The pitcher is the fallback.
FieldActor *INPUT_PickFielder(int32_t i) {
    if (FieldActor *holder = GAME_Actor(GameArea.roles.holder)) return holder;
    if (!GameArea.ball.active) return pitcher();
    const FieldActor *mine = i >= 0 && i < 8 ? GAME_Actor(GameArea.controllers[i].actor) : nullptr;
    for (int32_t k = 0; k < 2; ++k) {
        // Entries count from 1, so entry 5 is actors[4]. An entry of 0 or past the last actor ends
        // the search.
        int32_t n = BallReachOrder[k];
        if (n < 1 || n > GAME_SIDES * GAME_FIELDSLOTS) break;
        FieldActor *a = &GameArea.actors[n - 1];
        if (a != mine) return a;
    }
    return pitcher();
}

void INPUT_AssignAll() {
    for (int32_t i = 0; i < 8; ++i) {
        uint8_t side = GameArea.status.controllersides[i];
        if (side == 2) continue;
        // Controllers sharing the batting side all link to the one batter, and the last in slot
        // order ends up in his controller field.
        if (side == GameArea.status.battingside)
            INPUT_Link(GAME_Actor(GameArea.roles.batter), &GameArea.controllers[i]);
        else
            INPUT_Attach(INPUT_PickFielder(i), &GameArea.controllers[i]);
    }
}

namespace {
void offer(FieldActor *actor, bool batting) {
    for (int32_t i = 0; i < 8; ++i) {
        uint8_t side = GameArea.status.controllersides[i];
        if (side == 2 || (side == GameArea.status.battingside) != batting) continue;
        // The first controller on the wanted side takes the actor. A null actor is refused each
        // time, so nothing changes.
        if (INPUT_Attach(actor, &GameArea.controllers[i])) return;
    }
}
}  // namespace

void INPUT_AttachToFieldingSide(FieldActor *actor) { offer(actor, false); }
void INPUT_AttachToBattingSide(FieldActor *actor) { offer(actor, true); }

void INPUT_SwitchFielders() {
    for (int32_t i = 0; i < 8; ++i) {
        ControllerRecord &c = GameArea.controllers[i];
        FieldActor *old = GAME_Actor(c.actor);
        if (GameArea.status.controllersides[i] == 2 || !old) continue;
        // The nine fielders of the fielding side can be switched from.
        if (ACTOR_Side(old) == GameArea.status.battingside || old->position > 8) continue;
        if (!INPUT_TestKind(&c, TEST_GENERAL, 1)) continue;
        FieldActor *now = INPUT_PickFielder(i);
        INPUT_Attach(now, &c);
        // Moving onto the pitcher and moving off him both set the delay.
        if (now == pitcher() || old == pitcher()) ATBAT_SetPitchDelay(1);
    }
}

void INPUT_TakeSides() { std::memcpy(GameArea.status.controllersides, ControllerSides, 8); }
