// The 3D picture of a ball game: its set-up once per game, the per-frame
// draw as a fixed list of passes on the software road (device kind 4) and
// the accelerator road (kinds 1, 2, 3 and 5), the detail settings, the
// driver's render states, line doubling, the model buffers and the end of
// the frame. Drawing reads the game and writes nothing it reads. Main
// thread only.
#pragma once
#include <cstdint>

#include "scene/view.h"

struct Window;
struct ShapeHeader;
struct FieldActor;

enum : int32_t { SCENE_NODEVICE = 0, SCENE_SOFTWARE = 4 };

// What the program level hands the scene: the 3D device, the software
// road's windows and the display-mode list (filled where the driver is
// chosen; a table of zeros is "no 3D device").
struct SceneDeviceRecord {
    int32_t kind;                // 0 none, 4 the software rasteriser, 1, 2, 3, 5 accelerators
    int32_t card;
    int32_t highdetailground;
    Window *frame;               // software road: the window over the driver's page
    Window *background;          // software road: the memory window the still background is kept in
    int32_t (*modecount)();
    int32_t (*modeindex)();
    int32_t (*find640x480)();    // the mode list's index of 640 x 480, -1 none
    int32_t (*setmode)(int32_t index);
};
extern SceneDeviceRecord SceneDevice;

// The scene's windows as the dirty rectangles see them.
struct SceneWindowsRecord {
    int32_t halfheight;          // the frame renders into the upper half (line doubling)
    Window *locked;              // the driver-locked window the zones are copied into
    const Window *copy;          // the window whose image the zones copy
};
extern SceneWindowsRecord SceneWindows;

// The passes' switches, one word each, set per device at game start.
struct SceneFlagsRecord {
    int32_t players, figures, vertexcolour, shadow, ballshadow, sky, stadiumground, ground, stadium, fireworks;
    int32_t overlaytext;         // 0 none, 1 text, above 1 with a shadow copy
    int32_t toggle[2];           // flipped together by the game's command
};
extern SceneFlagsRecord SceneFlags;
void SCENE_SetSceneFlags(int32_t kind);

// The frame's state.
struct SceneFrameRecord {
    int32_t clock;               // TimerTicks at the previous frame, -1 none since SCENE_Init
    float rate;                  // frames per second over the last frame
    float scale;                 // 60 / rate: the frame's length in sixtieths
    int32_t displaychanged;
    int32_t viewwatch;
    int32_t linedouble;          // the Line Double option last applied
    int32_t fullflip;
    int32_t lightprogress;       // 16.16
    int32_t lightstep;
    float sunangles[2];
    float sunangle;
    int32_t horizonrow;
    int32_t elapsed;             // 100 Hz ticks of the last frame
};
extern SceneFrameRecord SceneFrame;

extern int32_t DetailThresholds[3];

// The light block the model lighting reads.
struct PlayerLightRecord {
    float ambient[3];
    float direction[3][3];
    float colour[3][3];
};
extern PlayerLightRecord PlayerLight;

// The in-game presentation's calls the frame makes; that module links above
// the scene and fills them. Null entries answer 0 (take-end-flag 1).
struct SceneHooksRecord {
    void (*overlayloadfonts)();
    void (*overlayinitfonts)();
    void (*overlayfreefonts)();
    void (*overlaydrawall)();
    void (*overlayresetlist)();
    void (*menudraw)();
    int32_t (*menuholdskeys)();
    int32_t (*menuisopen)();
    void (*mousesetcameras)(const CameraRecord *inverse, const CameraRecord *draw);
    void (*mousedrawgroundmarker)();
    void (*mousecheckresize)();
    void (*mouseupdate)();
    int32_t (*mousezonecheck)();
    int32_t (*mousekeyaimvisible)();
    int32_t (*inputactorishuman)(const FieldActor *actor);
    int32_t (*replaydirtakeendflag)();
    int32_t (*battinginterface)();   // the option byte that shows the strike zone
    void (*resolutionmenu)(int32_t choices, int32_t choice);   // the graphics menu's resolution entry
};
extern SceneHooksRecord SceneHooks;

// Called with each pass's name before the frame runs it, when set (tests
// read the frame's order through it).
extern void (*SceneTrace)(const char *pass);

// Render-state ids of the driver the scene sets.
enum : int32_t {
    SCENE_STATE_BALL = 2, SCENE_STATE_CLEARCOLOUR = 3, SCENE_STATE_FILTER = 7, SCENE_STATE_CULL = 8,
    SCENE_STATE_MIPFILTER = 11, SCENE_STATE_SEETHROUGH = 104, SCENE_STATE_LINEDOUBLE = 708,
};

void SCENE_SetupStadium();       // the scene's half: flags, view reset, camera, SCENE_Init
void SCENE_Init();
void SCENE_Shutdown();
void STADIUM_Shutdown();
void SCENE_DrawFrame();
void SCENE_SetDetailLevels();
void SCENE_DefaultRenderStates();
void SCENE_ApplyLineDouble();
void SCENE_ApplyFiltering();
void SCENE_EndFrame();
void SCENE_DrawLocked(Window *window, const char *pass, void (*draw)(void *), void *context);
void SCENE_SelectDriverWindow();
void SCENE_HorizonRow(const CameraRecord &cam);
int32_t SCENE_KeyDown(int32_t key);
void SCENE_AllocModelBuffers();
void SCENE_FreeModelBuffers();
void SCENE_UpdatePoses();
void HEAD_InvalidateAll();
// The scene's head-dirty mark per field player: his head and jersey are drawn again.
extern uint8_t SceneHeadDirty[20];
void SCENE_SyncResolutionOption();
void SCENE_SetBallShadow(int32_t on);
void SCENE_SetFireworks(int32_t on);
void SCENE_ToggleFlags();
// The lens as the ball-game loop switches it: the preset, whatever the flag.
void SCENE_Lens(int32_t wide);
// Merges the scene's entries into the ball game's service table.
void SCENE_InstallServices();

// The model instance pool's two blocks.
constexpr int32_t SCENE_MODELINSTANCES = 74;
extern void *ModelRends;
extern void *ModelBuffers;
