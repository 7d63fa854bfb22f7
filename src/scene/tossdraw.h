// The tossed bat drawn on its own: prepared from the toss's matrix and its
// fine tip point (so it moves smoothly, not a field unit at a time), put in
// the draw list by depth among the figures and the ball, and drawn with the
// tossing batter's bat texture, mirrored for a left-hander, its trail first.
#pragma once
#include <cstdint>

struct CameraRecord;
struct FieldActor;

// Fills the tossed half of the bat's drawing record: the matrix, the trail
// points, the depth key and the stored detail.
struct TossDrawRecord {
    float rot[9], trans[3];      // bat units to model units
    float light[9];
    float trail[2][3];
    int32_t depth;               // the draw list's key: mean view depth of the two points, model units
    int32_t detail;              // the figure formula's detail distance of that depth, >> 2
};
extern TossDrawRecord TossDraw;

void MODEL_PrepareTossedBat(const CameraRecord &cam, int32_t screenheight);
void MODEL_InsertBat();
void MODEL_DrawTossedBat(const FieldActor *actor);
