/*
 * Ends an armed at-bat view once an actor holds the ball, or on the second tick (counter 1, 0,
 * -1).
 */
#include "ballgame/cameradelay.h"

#include "ballgame/gamestate.h"

void CAMERA_ArmDelay() {
    GameArea.cameraarmed = 1;
    GameArea.cameracounter = 1;
}

void CAMERA_DelayTick() {
    GameState &g = GameArea;
    if (!g.cameraarmed || g.status.atbatview != 1) return;
    if (!GAME_Actor(g.roles.holder) && --g.cameracounter >= 0) return;
    g.cameraarmed = 0;
    g.status.atbatview = 0;
}
