// The ball: its state block, its flight and the tossed bat, as the loop
// steps them. The loop and the game start call only these entries.
#pragma once
#include <cstdint>

void BALL_Reset();          // the ball block at game start
void BALL_Update();         // one tick of a flying ball (the physics flag is set)
void BALL_InPlay();         // one tick of a ball in play (the physics flag is clear)
void BAT_TossClear();       // no tossed bat
void BAT_TossUpdate();      // one tick of the tossed bat
// 1 when the segment from a to b (field units) crosses a wall of the park;
// motions with ground travel stop short of walls.
int32_t WALL_SegmentCrosses(const int32_t a[3], const int32_t b[3]);

// What the actors ask of the ball until the ball's own code answers: the
// tossed bat leaving the batter's hands, handing the ball over, a throw or a
// toss launched, the flat-ground range of a throw and the ticks a flying
// ball has left (0 while held or lying).
struct FieldActor;
void BAT_TossStart(FieldActor *batter);
void BALL_GiveTo(FieldActor *fielder);
void BALL_Launch(const int32_t from[3], const int32_t to[3], int32_t speed);
void BALL_TossRandom(const int32_t from[3], int32_t angle, int32_t speed);
int32_t BALL_ThrowRange(int32_t speed);
int32_t BALL_FlightTicks();
// Where the batted ball will come down (field units).
void BALL_CatchPoint(int32_t out[3]);
