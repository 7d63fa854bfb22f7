// The camera controller: which camera shows the game each frame and how it
// moves. Every camera is a definition (scene/cameradef.h) evaluated into the
// current view; modes choose the definition from the play situation, game
// code asks for named cameras, and two free cameras are steered by hand.
// Everything here is presentation: it reads the game and writes only
// CameraState, CurrentView and the camera's own memory, so every call is
// safe before the files are loaded and without a display.
#pragma once
#include <cstdint>

#include "scene/cameradef.h"
#include "scene/view.h"

struct FieldActor;

enum : int32_t {
    CAMMODE_DIRECTOR = 0, CAMMODE_ATBAT = 1, CAMMODE_PITCHED = 2, CAMMODE_LIVE = 3, CAMMODE_LATER = 4,
    CAMMODE_WALL = 5, CAMMODE_FLY = 9, CAMMODE_PAGES = 10, CAMMODE_IDLE = 12, CAMMODE_COUNT = 13,
};
constexpr int32_t CAMERA_CHOICES = 12;       // view choices 0..11
constexpr int32_t CAMERA_SOURCE_REQUEST = 3;
constexpr int32_t CAMERA_TRANSITIONKEYS = 9;

struct CameraState {
    int32_t staticcount = 0;        // frames in a row the view stood still
    int32_t changed = 0;            // a cut is pending
    int32_t freecamera = 0;         // the fly camera's switch
    int32_t walkattached = 0;       // 1 + field actor the walkabout follows, 0 none
    int32_t walkfocus[3]{};
    int32_t walkdistance = 0;
    int32_t walkzoom = 0;           // 16.16
    int32_t mode = CAMMODE_IDLE;
    int32_t view[3]{};            // slot 0 at bat, 1 fielding (3 special, 4 zones), 2 the first replay page
    int32_t specialview = 0;
    int32_t page = -1;               // replay page -1..5
    int8_t zone = -1;                // 0..6, -1 none
    int8_t situation = 0;           // 1 at-bat camera, 0 ball cameras
    int8_t previoussituation = -1;   // -1 forces a new choice
    int8_t ballstage = 0;           // 1..4
    int32_t blendactive = 0;
    int32_t blendweight = 0;        // 16.16, the weight of the new camera
    int32_t currentdef = -1;         // -1 none
    int32_t blendtarget = -1;        // -1 none
    int32_t source = 0;             // 0 the mode decides, 3 a requested camera, 4 and up set by the actors
    int32_t currentnamed = 0;       // 0..89
    int32_t requestednamed = 0;
    int32_t requestdelay = 0;       // logic ticks
    int8_t transitionactive = 0;
};
extern CameraState Camera;

// The view choice each side took, as the settings give it (kept for the
// front end's set-up, which writes them through CAMERA_SetView).
void CAMERA_SetView(int32_t view, int32_t slot);
void CAMERA_SetViewReset(int32_t view, int32_t slot);
void CAMERA_SetSpecialView(int32_t view);
int32_t CAMERA_GetView(int32_t slot);        // slot 1 holding 3 answers the special view
int32_t CAMERA_GetViewChoice(int32_t slot);
int32_t CAMERA_ViewSlot();

// ---- one game ----
void CAMERA_InitGame();
void CAMERA_Start();
void CAMERA_Shutdown();
// Per frame: the situation choice (1 at-bat camera), then n sixtieths of camera steps.
int32_t CAMERA_ChooseMode();
void CAMERA_Select(int32_t n);
void CAMERA_SetMode(int32_t mode);
int32_t CAMERA_WatchView(int32_t enabled);   // 1 when the view stood still
int32_t &CAMERA_StaticCount();               // frames in a row the view stood still
void CAMERA_SetSource(int32_t n);
void CAMERA_TickHook();
int32_t CAMERA_PadHeading();
int32_t CAMERA_Heading();
void CAMERA_Notify(int32_t event, int32_t value);
void CAMERA_ContestNotify(int32_t event, int32_t value);
// The zone of a point (x, z) seen from the current zone (hysteresis).
int32_t CAMERA_ZoneOf(int32_t x, int32_t z, int32_t current);
// The behind-plate rule: "BehindPlate" for a ball behind the plate, else the phase entry.
int32_t CAMERA_BehindPlate(int32_t mode, int32_t choice);

// ---- replays ----
int32_t CAMERA_StatsPage();
int32_t CAMERA_StatsReset();
void CAMERA_StatsNext(int32_t direction);
void CAMERA_EndStatsMode();
void CAMERA_SaveRestore(int32_t restore);

// ---- named cameras ----
void CAMERA_Request(int32_t camera, int32_t delay);
void CAMERA_RequestAgain(int32_t camera, int32_t delay);
int32_t CAMERA_RequestStep(int32_t n);       // 1 when a requested camera ran
int32_t CAMERA_IsRequested();
int32_t CAMERA_Current();
void CAMERA_ForThrow(FieldActor *thrower, FieldActor *target);
void CAMERA_LoadVariant(int32_t n);
void CAMERA_SetParams(int32_t a, int32_t b);

// ---- evaluation and motion (cameraeval.cpp) ----
// A subject's point into out: out, or null when it is missing.
int32_t *CAMERA_SubjectPoint(int32_t subject, int32_t out[3]);
void CAMERA_EyeTarget(const CameraDef *def, int32_t out[3]);
void CAMERA_LookTarget(const CameraDef *def, ViewBlock *view, int32_t out[2]);
void CAMERA_FieldOfView(CameraDef *def, const ViewBlock *view, int32_t out[2]);
void CAMERA_EvaluateDef(CameraDef *def, ViewBlock *view, int32_t n);
void CAMERA_MoveEye(const CameraDef *def, ViewBlock *view, const int32_t target[3], int32_t n);
void CAMERA_MoveAngles(const CameraDef *def, ViewBlock *view, const int32_t target[2], int32_t n);
void CAMERA_LimitEye(const CameraDef *def, ViewBlock *view);
// Motion of one value toward target by its type, with its rates.
struct CameraMotion {
    int32_t type;
    int32_t accmin, accmax, velmin, velmax;   // 16.16
};
void CAMERA_MoveValue(const CameraMotion &m, int32_t *value, int32_t *velocity, int32_t target, int32_t n);
// Angles in 16 bits by the shorter arc, every other word weighted; t 16.16 is the weight of a.
ViewBlock *CAMERA_Blend(const ViewBlock *a, const ViewBlock *b, ViewBlock *out, int32_t t);
void CAMERA_Run(int32_t number, int32_t n);
// 0 reset, 1 add a key (named camera, ticks), 2 step n ticks, 3 the angles, 4 the eye.
void CAMERA_Transition(int32_t op, int32_t camera, int32_t duration, int32_t *out);
void CAMERA_ResetEvaluation();
extern ViewBlock CameraPrevious;   // the view as it stood when the camera last changed definition
// The replay hold applied to the actor subjects (1 while one is held).
extern int32_t CameraHeld;

// ---- free cameras (camerafree.cpp) ----
void CAMERA_FlyCamera(int32_t n);
void CAMERA_Walkabout();
extern ViewBlock CameraFlyView, CameraWalkView;
extern int32_t CameraFlyZoom;
// The held buttons the walkabout steps by (the in-game menu's controllers).
constexpr uint32_t WALK_FORWARD = 1, WALK_BACK = 2, WALK_RIGHT = 4, WALK_LEFT = 8, WALK_SLOW = 0x200,
                   WALK_TURN = 0x400, WALK_DISTANCE = 0x2000;

// ---- what the camera reads beyond the game area ----
// The joint that actor subjects follow, as the scene's skeleton build gives
// it, with the pose's yaw and pitch words (8192 a turn). Until the scene
// sets it the joint stands at chest height over the actor's position.
using CameraJointReader = void (*)(const FieldActor *actor, int32_t out[3], int32_t *poseyaw, int32_t *posepitch);
extern CameraJointReader CameraJoint;
// The replay state word the dispatcher tests for 7 (the replay code sets it); 0 without a replay.
extern int32_t (*CameraReplayState)();
// Replay flag bits the camera reads beside running (bit 0).
constexpr uint8_t REPLAYF_CAMREQUEST = 4, REPLAYF_HOLD = 8;
// The free cameras' input: the key state by key code and the walkabout's buttons.
extern int32_t (*CameraKey)(int32_t code);
extern uint32_t (*CameraButtons)();
// Logic ticks since the last frame step, and the camera steps they make.
int32_t CAMERA_FrameSteps(uint32_t elapsed100);

// Fills the ball game's camera entries of the service table.
void CAMERA_InstallServices();
// The per-frame step the frame draw makes: watch, choose, select.
void CAMERA_FrameStep(int32_t n);
