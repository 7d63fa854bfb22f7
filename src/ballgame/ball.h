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
struct FieldActor;
void BALL_GiveTo(FieldActor *actor);   // the actor holds the ball
