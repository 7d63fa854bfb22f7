// The ball drawn as its own spinning model, a light screen rectangle when it
// is too small to show as one, and the tapered ribbon a fast ball leaves
// behind it, coloured from violet to red by its speed. Also the small 3 x 3
// matrix operations the bat and ball share (row-major, column vectors: the
// first row gives x). Drawing only: nothing here writes game state.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

struct CameraRecord;

struct BallDrawRecord {
    float rot[9], trans[3];      // rotation x 0.25, translation = position x 4
    float spin[3];               // accumulated spin angles
    int32_t wobble[3];
    int32_t firstframe;          // negative until the first frame after the scene start
    int32_t streakwidth;         // 16.16, 0.25 from the scene start
};
extern BallDrawRecord BallDraw;

constexpr int32_t STREAK_POINTS = 6;
struct StreakRingRecord {
    float centre[STREAK_POINTS][3];
    int32_t newest;              // 5 after a reset, down one per drawn frame
    int32_t filled;              // 0..6
    uint8_t suppress;
};
extern StreakRingRecord StreakRing;

// Angles 8192 a turn: Ry(c) Rx(-b) Rz(-a), the first row negated when mirror is 0.
void MODEL_RotationFromAngles(float out[9], int32_t a, int32_t b, int32_t c, int32_t mirror);
void MODEL_ScaleColumns(float m[9], float sx, float sy, float sz);
void MODEL_ScaleRows(float m[9], float s0, float s1, float s2);

// The scene start's reset of the wobble and the first-frame flag.
void BALL_ResetDraw();
void BALL_PrepareDraw();

// Where the streak's quads go; the default is the clipper. Tests record
// through their own.
struct StreakSubmitTable {
    void (*drawquad)(const int16_t *indices, const MeshVertex *vertices, const uint32_t *codes,
                     const CameraRecord &cam);
};
extern StreakSubmitTable StreakSubmit;

// ARGB of the streak at a speed in miles per hour.
uint32_t BALL_StreakColour(int32_t mph);
// Adds the centre (world, model units) to the ring and draws the ribbon;
// width is the scene's 16.16 streak width, mph the ball's speed.
void BALL_DrawStreak(const float centre[3], const CameraRecord &cam, int32_t width, int32_t mph);
void BALL_StreakSuppress();
void BALL_StreakAllow();
void BALL_StreakReset();
struct ClipModel;
struct DynTexture;
struct ModelView;
// Where the ball itself goes: the clipper's model drawer and the screen
// rectangle fill. Tests record through their own.
struct BallSubmitTable {
    void (*model)(const ClipModel &model, const float *matrix, const CameraRecord &cam, DynTexture *texture,
                  uint32_t colour, float uoffset, float voffset, int32_t dirty);
    void (*rect)(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
};
extern BallSubmitTable BallSubmit;

constexpr int32_t BALL_TEXTURE = 211;
constexpr uint32_t BALL_DOTRGB = 0xE7EFE7u;
// Draws the ball's model record (at most 50 vertices) by the draw matrix with
// the camera of world units: as the model when it is more than 2.5 scaled
// pixels across, else as a small light rectangle; then the streak. Hidden
// when over the wall (or with a menu up) the stadium stands in the way.
void BALL_DrawModel(const ModelView &ball, const CameraRecord &cam, uint32_t colour);
void BALL_Draw(const CameraRecord &cam, uint32_t colour);

// The replay director's names for the same calls.
inline void SCENE_SetReplayDraw() { BALL_StreakSuppress(); }
inline void SCENE_ClearReplayDraw() { BALL_StreakAllow(); }
inline void SCENE_ResetPositionTrail() { BALL_StreakReset(); }
