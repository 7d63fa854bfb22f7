// What the player sees and the maths every 3D pass shares: the current view
// (eye, look, field of view), the lens, the 92-byte camera record built from
// the view each frame, and the float transform, projection, outcode and
// picking operations over it. World units are 1/16 foot, home plate at the
// origin, y up, first base along +z, third base along -x. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct MeshVertex;

// The view the camera controller writes and the frame, the overlays, the
// mouse and positional sound read: twelve signed words, angles 65536 a turn.
struct ViewBlock {
    int32_t yaw;                 // looks along (-sin yaw, 0, cos yaw) at pitch 0; 0..65535
    int32_t pitch;               // positive looks up; 0..65535
    int32_t eyex, eyey, eyez;    // field units
    int32_t halfh, halfv;        // horizontal and vertical half field of view
    int32_t yawvel, pitchvel;    // the camera motion's angular velocity
    int32_t velx, vely, velz;    // the camera motion's eye velocity
};
static_assert(sizeof(ViewBlock) == 48);
static_assert(offsetof(ViewBlock, yaw) == 0 && offsetof(ViewBlock, pitch) == 4 && offsetof(ViewBlock, eyex) == 8 &&
              offsetof(ViewBlock, eyez) == 16 && offsetof(ViewBlock, halfh) == 20 && offsetof(ViewBlock, halfv) == 24 &&
              offsetof(ViewBlock, yawvel) == 28 && offsetof(ViewBlock, velx) == 36 && offsetof(ViewBlock, velz) == 44);

extern ViewBlock CurrentView;
extern ViewBlock StagedView;     // the last view set; VIEW_Set(nullptr) applies it again

// The lens: half angles (65536 a turn) and their ratio vertical / horizontal
// in 16.16. The wide flag is GameLoop.widelens, which lasts across games.
struct LensRecord {
    int32_t halfh, halfv;
    int32_t aspect;
};
extern LensRecord Lens;

constexpr int32_t LENS_NORMALH = 0x1555;   // 30 degrees
constexpr int32_t LENS_WIDEH = 0x1ABA;     // 37.6 degrees
constexpr int32_t LENS_HALFV = 0x105B;     // 23 degrees, both presets

// An angle of 65536 units a turn in radians, as the camera records take it.
inline float VIEW_AngleRadians(int32_t units) { return float(units) * (6.2831853071795864f / 65536.0f); }

// Copies the block (when given) into the staging copy, then the staging copy
// into CurrentView, keeping only the low 16 bits of yaw and pitch.
void VIEW_Set(const ViewBlock *view);
// At game start: CurrentView all 0 but the lens's half angles, the staging
// copy the same; the preset of the wide flag applied first.
void VIEW_Reset();
// The yaw in 1024 units a turn less an eighth of a turn, as the pad and the
// mouse code aim with it.
int32_t VIEW_HeadingFromYaw(int32_t yaw);

void LENS_Normal();
void LENS_Wide();
// The other preset, only when the wide flag differs from the request.
void LENS_Set(int32_t wide);

// 23 floats every 3D pass takes.
struct CameraRecord {
    float rot[9];                // rows: camera x axis, camera y axis (down the screen), view direction
    float trans[3];              // minus each row dotted with the eye
    float scalex, scaley;        // width / (2 tan h), height / (2 tan v)
    float centrex, centrey;
    float depthscale;            // DEPTHSCALE / far
    float clipminx, clipminy;
    float nearlimit;             // near x depth scale
    float clipmaxx, clipmaxy;
    float farlimit;              // far x depth scale
};
static_assert(sizeof(CameraRecord) == 92);
static_assert(offsetof(CameraRecord, trans) == 36 && offsetof(CameraRecord, scalex) == 48 &&
              offsetof(CameraRecord, centrex) == 56 && offsetof(CameraRecord, depthscale) == 64 &&
              offsetof(CameraRecord, clipminx) == 68 && offsetof(CameraRecord, nearlimit) == 76 &&
              offsetof(CameraRecord, clipmaxx) == 80 && offsetof(CameraRecord, farlimit) == 88);

constexpr float VIEW_NEAR = 16.0f;
constexpr float VIEW_FAR = 80000.0f;
// Scaled depth stays below 1 at the far limit, so the driver's depth range
// is never reached.
constexpr double VIEW_DEPTHSCALE = 0.9899848935683224;
// The reciprocal written into projected vertices: 1 / 65535 over the scaled depth.
constexpr float VIEW_RECIPSCALE = 1.52590219e-05f;

// What a camera record is built from; angles in radians.
struct CameraParams {
    float pitch, yaw, roll;
    float eye[3];
    int32_t width, height;
    float originx, originy;
    float halfh, halfv;          // half fields of view
};

// Outcode bits.
enum : uint32_t {
    VIEW_OUTLEFT = 1, VIEW_OUTRIGHT = 2, VIEW_OUTTOP = 4, VIEW_OUTBOTTOM = 8, VIEW_OUTNEAR = 16, VIEW_OUTFAR = 32,
};

void VIEW_SetCamera(CameraRecord *out, const CameraParams &params);
// The picking record: the source's rotation inverted, its translation negated,
// scales and centre from the parameters; the clip and depth words are left alone.
void VIEW_SetInverseCamera(const CameraRecord &source, CameraRecord *out, const CameraParams &params);
// For points given in units s times smaller: translation x s, depth scale / s.
void VIEW_ScaleCamera(CameraRecord *record, float s);
// The ground point under a screen position: 1, or -1 above the horizon or
// when the view runs along the ground.
int32_t VIEW_ScreenToGround(const CameraRecord &inverse, int16_t sx, int16_t sy, float out[3]);

// Points are three floats. Screen integers are truncated toward zero and
// saturate at the int32 range (a point at depth 0 or non-finite gives
// INT32_MIN), so a point the caller forgot to test is never undefined.
// Depth is not guarded: callers test it.
void VIEW_ProjectPoints(int32_t n, const float *points, const CameraRecord &cam, int32_t *screen, float *depth);
void VIEW_ClipCodes(int32_t n, const float *points, const CameraRecord &cam, int32_t *screen, float *depth,
                    uint32_t *codes);
// x, y, z (scaled depth) and q of each vertex; the other words are the caller's.
void VIEW_ProjectVertices(int32_t n, const float *points, const CameraRecord &cam, MeshVertex *out,
                          uint32_t *codes);
// Rows 0 and 1 with the translation, truncated, two integers a point.
void VIEW_TransformToInts(int32_t n, const float *points, const CameraRecord &cam, int32_t *out);
void VIEW_TransformPoints(int32_t n, const float *points, const CameraRecord &cam, float *out);
void VIEW_InverseTransformPoints(int32_t n, const float *points, const CameraRecord &inverse, float *out);
// Vertices of four int16 words (x, y, z and one not read).
void VIEW_TransformShortVerts(int32_t n, const int16_t *verts, const CameraRecord &cam, float *out);

// The outcode of a screen point at a camera-space depth and its scaled depth.
uint32_t VIEW_OutCode(const CameraRecord &cam, float x, float y, float depth);
// Float to int32 truncated toward zero, saturating; non-finite gives INT32_MIN.
int32_t VIEW_Truncate(float value);
