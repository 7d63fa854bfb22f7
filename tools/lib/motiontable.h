// The tuning table of the generated motion set. Motion is a simulation
// input: a sequence's frame count sets how long the action takes (frames are
// logic ticks at rate 600), its event frames set when the pitch leaves the
// hand and when a swing, catch, throw or tag can happen, and its ground
// travel sets how far a slide, dive or walk carries the player. Every one of
// those numbers comes from MotionTable (motiontable.cpp) and nowhere else.
#pragma once
#include <cstdint>

enum MotionPose : uint8_t {
    POSE_STAND,      // weight shifting, arms hanging
    POSE_RUN,        // arms and legs swinging in opposition
    POSE_SWING,      // arms and bat sweep round the body
    POSE_THROW,      // the throwing arm winds back and comes over
    POSE_CATCH,      // both arms reach forward
    POSE_DELIVERY,   // wind-up, stride and release
    POSE_DIVE,       // body tips forward and down
    POSE_WAVE,       // one arm raised and waved
};

struct MotionEvent {
    int16_t frame = -1;         // -1: unused entry
    uint16_t id = 0;            // the animation event (see the ball game's event table)
};

constexpr int32_t MOTIONTABLE_EVENTS = 6;

// One row: the sequences first..last (ids with the bank in the top four bits).
struct MotionSpec {
    uint16_t first, last;
    const char *what;
    uint16_t frames;            // frame total; at rate 600 this many logic ticks
    uint16_t rate;              // frames advanced per 600 ticks at speed 1.0
    uint8_t flags;              // 1 loop, 2 ground travel, 8 root held in place
    int16_t travelx, travelz;   // whole-sequence travel, quarter field units (64 a foot), facing 0
    MotionPose pose;
    MotionEvent events[MOTIONTABLE_EVENTS];
};

// Rows in id order; an id no row covers gets MotionDefault.
extern const MotionSpec MotionTable[];
extern const int32_t MotionTableRows;
extern const MotionSpec MotionDefault;
// The row for an id.
const MotionSpec &MOTIONTABLE_Row(uint16_t id);
