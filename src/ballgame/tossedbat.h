// The tossed bat: after a hit the batter lets go and the bat is a small
// rigid body of its own (released with the hand's travel of the last
// frames, tumbling, clattering on the ground, at rest, gone after three
// seconds). The record lives in GameArea.tossedbat, so a saved game keeps it.
#pragma once
#include <cstdint>

struct FieldActor;

struct TossedBat {
    int32_t state;              // 0 none, 1 being released, 2 flying or resting
    int32_t pos[3];             // 16.16 once flying; the bat joint's point at the start
    int32_t vel[3];             // 16.16 per tick
    float orient[9];            // rotation, row-major
    float saved[9];             // the orientation while idle
    int32_t batter;             // FieldActor index: slot + 10 x side
    uint16_t release;           // ticks since the start
    uint16_t rest;              // ticks at rest (0 while flying)
    int16_t angles[3];          // the bat joint's angles at the start, 8192 to the turn
    int16_t spare;
    int32_t spin[3];            // angular velocity, 8192ths of a turn a tick
};
static_assert(sizeof(TossedBat) == 128);

TossedBat &BAT_Record();
int32_t BAT_TossFlying();                // 1 in state 2
FieldActor *BAT_TossActor();
void BAT_TossPoint(int32_t out[3]);      // the bat's tip, field units
void BAT_TossPointFine(int32_t out[3]);  // the same point in 16.16, for drawing it smoothly
// The rotation of three angles (8192 to the turn) about x, then y, then z.
void BAT_Rotation(const int32_t angles[3], float out[9]);
