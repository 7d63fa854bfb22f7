/*
 * Connects the mouse code to the rest of the game by putting its functions into the service and
 * hook tables. MOUSE_InstallServices does it all in one call, and the small functions before it
 * adapt calls whose form differs from what a table entry takes.
 */
#include "ballgame/services.h"
#include "ingame/devices.h"
#include "ingame/mouse.h"
#include "ingame/overlay.h"
#include "ingame/poll.h"
#include "scene/scene.h"

namespace {

// The service takes no argument, so the 1 is fixed here.
void resume() { MOUSE_ResumeMode(1); }
void checkresize() { MOUSE_CheckResize(); }
// The frame draws the keys' strike zone unless the mouse bats on its own
// grid; the mouse's batting grid is not drawn yet, so the zone stays.
int32_t zonecheck() { return 1; }

// Turns one event number into the matching handler call; an unknown event does nothing.
void play(int32_t event) {
    switch (event) {
    case MOUSEPLAY_PITCHSELECT: MOUSE_OnPitchSelect(); break;
    case MOUSEPLAY_PICKOFF: MOUSE_OnWindup(); break;
    case MOUSEPLAY_RELEASE: MOUSE_OnRelease(); break;
    case MOUSEPLAY_BALLHIT: MOUSE_OnBallHit(); break;
    case MOUSEPLAY_LIVEBALL: MOUSE_OnLiveBall(); break;
    case MOUSEPLAY_HOLDER: MOUSE_OnBallHolder(); break;
    case MOUSEPLAY_THROWCHOSEN: MOUSE_OnThrowChosen(); break;
    default: break;
    }
}

}  // namespace

void MOUSE_InstallServices() {
    // Zeroed first, so services the mouse does not supply reach the merge as null.
    GameServices s{};
    s.mousereset = MOUSE_Init;
    s.mouseshutdown = MOUSE_Shutdown;
    s.mouseframereset = MOUSE_ClearZones;
    s.mouserefresh = resume;
    s.mouseplay = play;
    s.mouseresetpointer = MOUSE_ResetPointer;
    // The same handler also serves MOUSEPLAY_LIVEBALL in play().
    s.mouselooseballpointer = MOUSE_OnLiveBall;
    GAME_MergeServices(&s);
    INPUT_MouseTick = MOUSE_Tick;
    InputHooks.mousepadbits = MOUSE_PadBits;
    InputHooks.mousepadbuttons = MOUSE_PadButtons;
    InputHooks.mousepaddirection = MOUSE_PadDirection;
    InputHooks.mousetarget = MOUSE_Target;
    OverlayHooks.drawrunpanel = MOUSE_DrawRunPanel;
    SceneHooks.mousesetcameras = MOUSE_SetCameras;
    SceneHooks.mousedrawgroundmarker = MOUSE_DrawGroundMarker;
    SceneHooks.mousecheckresize = checkresize;
    SceneHooks.mouseupdate = MOUSE_Update;
    SceneHooks.mousezonecheck = zonecheck;
    SceneHooks.mousekeyaimvisible = MOUSE_KeyAimVisible;
}
