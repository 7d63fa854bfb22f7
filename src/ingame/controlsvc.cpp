#include "ingame/controlsvc.h"

#include "ballgame/services.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/pad.h"
#include "ingame/poll.h"

namespace {

// The loop asks for the controllers once after each reset (the half-inning
// start: every controller to its actor) and then every tick (switching
// fielders).
bool AssignDue;

void reset() {
    INPUT_ResetControllers();
    AssignDue = true;
}

void assign() {
    if (AssignDue) {
        AssignDue = false;
        INPUT_AssignAll();
        return;
    }
    INPUT_SwitchFielders();
}

void netframe(int32_t on) {
    if (on) INPUT_NetStart();
    else INPUT_NetStop();
}
int32_t barrier(int32_t seconds) { return INPUT_NetBarrier(seconds <= 5 ? 1 : 0); }
int32_t anyside(int32_t condition) { return INPUT_AnySide(-1, TEST_GENERAL, condition); }
void attachfielding(FieldActor *actor) { INPUT_AttachToFieldingSide(actor); }
void attach(FieldActor *actor, uint32_t controller) {
    if (controller >= 1 && controller <= 8) INPUT_Attach(actor, &GameArea.controllers[controller - 1]);
}
int32_t pressed(int32_t controller, int32_t condition) {
    if (controller < 0 || controller > 7) return 0;
    return INPUT_TestKind(&GameArea.controllers[controller], TEST_GENERAL, condition) ? 1 : 0;
}

// The host applies its own presence flags; the joining machine first moves
// its player to controller 3 and the host's to the host's number.
void deal(int32_t hostslot, const uint32_t flags[8]) {
    int32_t present[8];
    for (int32_t i = 0; i < 8; ++i) present[i] = flags[i] ? 1 : 0;
    if (!INPUT_NetIsHost() && !INPUT_NetDealJoin(&hostslot)) return;
    INPUT_NetApplyPresence(present);
}

GameServices make() {
    GameServices s{};
    s.pollall = INPUT_PollAll;
    s.resetcontrollers = reset;
    s.assigncontrollers = assign;
    s.applyschemes = INPUT_ApplySchemes;
    s.localsides = INPUT_NetRestoreSides;
    s.nettick = INPUT_NetTimerTick;
    s.netbarrier = barrier;
    s.nethost = INPUT_NetIsHost;
    s.netplayerslot = INPUT_NetPlayerSlot;
    s.netframeflag = netframe;
    s.netpending = INPUT_NetPending;
    s.inputanyside = anyside;
    s.inputsidehuman = INPUT_SideHuman;
    s.inputattachfielding = attachfielding;
    s.inputattach = attach;
    s.inputsidehascontroller = INPUT_SideHasController;
    s.inputpressed = pressed;
    s.releasecontroller = INPUT_Release;
    s.netdeal = deal;
    return s;
}

}  // namespace

const GameServices &INPUT_Services() {
    static const GameServices table = make();
    return table;
}

void INPUT_InstallServices() {
    GAME_MergeServices(&INPUT_Services());
    AssignDue = false;
    INPUT_TakeSides();
    INPUT_ResetSharing();
    INPUT_ApplySchemes();
}
