#include "app/sceneapp.h"

#include "app/dispmode.h"
#include "app/startup.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/services.h"
#include "gamesound/events.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/textures.h"
#include "win/shape.h"

namespace {

// The software driver's page is 16-bit whatever its header says.
Window *windowonshape(const ShapeHeader *header, int32_t) { return TEX_WindowOnShape(header); }
void renewbuffers() {
    SceneDevice.frame = SoftwareDisplayWindow;
    SceneDevice.background = SoftwareWindow;
}

int32_t modecount() { return DisplayModeList.count; }
int32_t modeindex() { return DisplayModeList.index; }
int32_t find640x480() {
    for (int32_t i = 0; i < DisplayModeList.count; ++i)
        if (DisplayModeList.modes[i].width == 640 && DisplayModeList.modes[i].height == 480) return i;
    return -1;
}

// Timer ticks enough for the most logic ticks a frame takes at the slowest
// speed (57 units a timer tick, 100 a logic tick); the excess is not kept.
constexpr int32_t FASTTIMERTICKS = (GAME_MAXFRAMETICKS * int32_t(GAME_TICKUNITS) + 56) / 57;

// A display no one watches is drawn one frame in APP_UNSEENFRAMES: the
// game runs on between them as it does under every frame.
void (*SceneDraw)() = nullptr;
int32_t Unseen = 0;
void drawsome() {
    if (++Unseen % APP_UNSEENFRAMES == 0 && SceneDraw) SceneDraw();
}

}  // namespace

void APP_InstallSceneHooks() { DisplayScene = {windowonshape, renewbuffers, SCENE_SetDetailLevels}; }

void APP_SetSceneDevice() {
    const bool up = DISPLAY_DriverShowsPages() && DriverKind != 0;
    SceneDevice = SceneDeviceRecord{up ? DriverKind : SCENE_NODEVICE,
                                    CardKind,
                                    HighDetailFlag,
                                    up ? SoftwareDisplayWindow : nullptr,
                                    up ? SoftwareWindow : nullptr,
                                    modecount,
                                    modeindex,
                                    find640x480,
                                    DISPLAY_SetMode};
}

uint32_t APP_PlayDrawnGame(int32_t contest, int32_t fast) {
    APP_SetSceneDevice();
    // The camera's entries, then the scene's over them (its lens is the
    // preset the loop asks for), then the sound's.
    CAMERA_InstallServices();
    SCENE_InstallServices();
    GAMESOUND_MergeServices();
    if (fast) {
        SceneDraw = Services.drawframe;
        Unseen = 0;
        Services.drawframe = drawsome;
    }
    GameState &g = GameArea;
    if (!GAME_Begin(contest, fast ? 0 : 1)) return 0;
    uint32_t ticks = 0, before = g.timing.clock;
    while (g.status.runstate == 1) {
        if (fast)
            for (int32_t i = 0; i < FASTTIMERTICKS; ++i) GAME_TimerTick();
        GAME_Frame();
    }
    ticks = g.timing.clock - before;
    GAME_End(fast ? 0 : 1);
    // The mode's windows go with the game mode.
    SceneDevice = {};
    return ticks;
}
