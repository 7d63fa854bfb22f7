// Until ball flight is built the ball lies where it is: held balls follow
// their holder (the loop does that), nothing else moves.
#include "ballgame/ball.h"

#include <cstring>

#include "ballgame/gamestate.h"

void BALL_Reset() {
    memset(&GameArea.ball, 0, sizeof GameArea.ball);
    GameArea.ball.free = 1;
}
void BALL_Update() {}
void BALL_InPlay() {}
void BAT_TossClear() { memset(GameArea.tossedbat, 0, sizeof GameArea.tossedbat); }
void BAT_TossUpdate() {}
// No walls are built yet.
int32_t WALL_SegmentCrosses(const int32_t[3], const int32_t[3]) { return 0; }
void BALL_GiveTo(FieldActor *actor) { GameArea.roles.holder = GAME_ActorOffset(actor); }
