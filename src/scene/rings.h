// The spinning five-pointed ring under each fielder a person steers, its
// inner star filled while he holds the ball. Main thread, inside the frame.
#pragma once
#include <cstdint>

struct CameraRecord;
struct FieldActor;

constexpr int32_t RING_POINTS = 21;
constexpr int32_t RING_TRIANGLES = 20;
constexpr uint32_t RING_BANDCOLOUR = 0xC0C0C000u;
constexpr uint32_t RING_FILLCOLOUR = 0xC02020F0u;

struct RingState {
    int32_t built;
    float mesh[RING_POINTS][3];  // model units, a quarter of a field unit
    int32_t spin[16];            // ticks, one per controller index
};
extern RingState Rings;
extern const int16_t RingBand[RING_TRIANGLES][3];
extern const int16_t RingFill[RING_TRIANGLES][3];

void RING_BuildMesh();
// At each scene set-up: the first eight controllers' rings start square.
void RING_ResetSpins();
// The camera already scaled to model units.
void RING_Draw(const CameraRecord &cam, const FieldActor &actor);
