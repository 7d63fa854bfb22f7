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

void BAT_TossStart(FieldActor *) {}
void BALL_GiveTo(FieldActor *fielder) {
    GameArea.roles.holder = GAME_ActorOffset(fielder);
    GameArea.ball.free = fielder ? 0 : 1;
}
void BALL_Launch(const int32_t[3], const int32_t[3], int32_t) {
    GameArea.roles.holder = 0;
    GameArea.ball.free = 1;
}
void BALL_TossRandom(const int32_t[3], int32_t, int32_t) {
    GameArea.roles.holder = 0;
    GameArea.ball.free = 1;
}
int32_t BALL_ThrowRange(int32_t) { return 0x7FFFFFFF; }
int32_t BALL_FlightTicks() { return 0; }
void BALL_CatchPoint(int32_t out[3]) {
    out[0] = GameArea.ball.x >> 16;
    out[1] = 0;
    out[2] = GameArea.ball.z >> 16;
}
