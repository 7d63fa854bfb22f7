/*
 * Sets up a park's scene, draws its frames and shuts it down. SCENE_SetupStadium resets flags,
 * view and camera before SCENE_Init loads textures, polygons and effects. SCENE_DrawFrame then
 * takes the elapsed time, steps the camera, draws background, moving things and overlays in that
 * order, and ends in SCENE_EndFrame. The camera's static-view count ties the passes together: it
 * decides whether the stadium is transformed, the background redrawn, and the software picture
 * flipped whole or only in rectangles.
 */
#include "scene/scene.h"

#include <cmath>
#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/actors.h"
#include "ballgame/park.h"
#include "ballgame/services.h"
#include "ballgame/walls.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "comms/chat.h"
#include "data/nvram.h"
#include "drivers/renderstates.h"
#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "grodx/scenecalls.h"
#include "scene/balldraw.h"
#include "scene/passes.h"
#include "scene/fireworks.h"
#include "scene/polyfx.h"
#include "scene/rings.h"
#include "scene/stadiumpass.h"
#include "scene/teamtex.h"
#include "scene/textures.h"
#include "scene/zone3d.h"
#include "stadium/stadium.h"
#include "win/display.h"
#include "win/keyboard.h"
#include "win/shape.h"
#include "win/window.h"

SceneDeviceRecord SceneDevice;
SceneWindowsRecord SceneWindows;
SceneFlagsRecord SceneFlags;
// The clock of -1 means that no frame has been timed yet, so the first one counts as no elapsed
// time.
SceneFrameRecord SceneFrame = {-1, 100.0f, 0.6f, 0, 0, 0, 0, 0, 0, {0.625f, 0.625f}, 0.625f, 0, 0};
int32_t DetailThresholds[3] = {60, 100, 150};
PlayerLightRecord PlayerLight;
// Each hook may be null and is tested before it is called here; a new call needs the same test.
SceneHooksRecord SceneHooks;
// When set, it receives a pass name just before that pass runs, which gives the order of the
// frame.
void (*SceneTrace)(const char *pass);
void *ModelRends;
void *ModelBuffers;

namespace {

// Each figure's drawn height: the mound lifts a figure in the picture only,
// so the game keeps its own height 0.
int32_t DrawnHeight[GAME_SIDES * GAME_FIELDSLOTS];

void trace(const char *pass) {
    if (SceneTrace) SceneTrace(pass);
}

bool software() { return SceneDevice.kind == SCENE_SOFTWARE; }
// With no device both this and software() are false, so !software() is a wider test than
// accelerator().
bool accelerator() { return SceneDevice.kind != SCENE_NODEVICE && SceneDevice.kind != SCENE_SOFTWARE; }

// A driver without this entry gives 0, the same answer filteringon takes as a refusal.
int32_t setstate(int32_t id, GrodexValue value) {
    return GrodexDriverTable.setstate ? GrodexDriverTable.setstate(id, value) : 0;
}
void driverwindow(int32_t n) {
    if (GrodexDriverTable.window) GrodexDriverTable.window(n);
}
void driverclip(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (GrodexDriverTable.clip) GrodexDriverTable.clip(x, y, w, h);
}
void driverflush() {
    if (GrodexDriverTable.flushwindow) GrodexDriverTable.flushwindow();
}
// Through the library while it runs the display through the driver: the
// driver flips and the library shows the page the driver asks it to.
void driverflip() {
    if (HalHooks.pageflip) pageflip();
    else if (GrodexDriverTable.pageflip) GrodexDriverTable.pageflip();
}

int32_t option(int32_t which) { return int32_t(GameSetupBlock.graphics[which]); }

// The lighting of the time of day: sun angles and the figures' light block.
void setlighting(int32_t timeofday) {
    static const PlayerLightRecord day = {
        {0.46f, 0.46f, 0.46f},
        {{0.66f, 0.74f, 0}, {0.86f, 0, -0.5f}, {-0.5f, 0.86f, 0}},
        {{0.71f, 0.71f, 0.71f}, {0.05f, 0.07f, 0.02f}, {0, 0.08f, 0.08f}},
    };
    static const PlayerLightRecord dusk = {
        {0.64f, 0.56f, 0.4f},
        {{0.86f, 0.49f, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0}},
    };
    float sun = 0.625f;
    switch (timeofday) {
    case 1: PlayerLight = day; break;
    case 2: PlayerLight = dusk; sun = 0.5f; break;
    case 3: PlayerLight = day; sun = 0.5f; break;
    // Another time of day leaves PlayerLight as it was and takes the sun value 0.625.
    default: break;
    }
    // Both ends are equal, so the blend in SCENE_DrawFrame gives this same angle whatever the
    // light step is.
    SceneFrame.sunangles[0] = SceneFrame.sunangles[1] = sun;
}

// The filtering states around the two stadium passes.
void filteringon() {
    switch (SceneDevice.kind) {
    case 1: setstate(SCENE_STATE_MIPFILTER, 1); break;
    case 3:
    case 5:
        if (option(GFX_FILTERING) == 2) {
            // The driver may refuse value 3 by returning 0; then value 1 is set instead.
            if (!setstate(SCENE_STATE_MIPFILTER, 3)) setstate(SCENE_STATE_MIPFILTER, 1);
        } else {
            setstate(SCENE_STATE_MIPFILTER, 1);
        }
        setstate(13, 1);
        setstate(SCENE_STATE_CULL, 0);
        break;
    default: setstate(SCENE_STATE_MIPFILTER, 0); break;
    }
}
// Only the mip filter is put back; state 13 and the cull state keep what filteringon gave them.
void filteringoff() { setstate(SCENE_STATE_MIPFILTER, 0); }

void lowresolutionfallback() {
    if (!SCENE_KeyDown(67) || SCENE_KeyDown(29) || GameArea.status.demo) return;
    const DisplaySizeRecord d = DisplaySize();
    // One matching dimension is enough to stop here, so a 640 by 400 display is left alone.
    if (d.width == 640 || d.height == 480) return;
    if (!SceneDevice.find640x480 || !SceneDevice.setmode) return;
    const int32_t index = SceneDevice.find640x480();
    if (index < 0) return;
    trace("fallback640x480");
    // The dynamic textures are reset before the mode changes; fonts and texture slots are set up
    // again after it, under the new mode.
    DTEX_reset();
    SceneDevice.setmode(index);
    if (SceneHooks.overlayinitfonts) SceneHooks.overlayinitfonts();
    TEX_RequestSlots();
    // SCENE_DrawFrame reads this later in the same frame and clears the static-view count, so the
    // background is drawn again.
    SceneFrame.displaychanged = 1;
    if (SceneHooks.mousecheckresize) SceneHooks.mousecheckresize();
}

}  // namespace

// Driver window 2 locked while the window is current for 2D drawing, then
// window 2 selected again for the 3D passes.
void SCENE_DrawLocked(Window *window, const char *pass, void (*draw)(void *), void *context) {
    auto &d = GrodexDriverTable;
    driverwindow(2);
    GrodexLock *lock = d.lockwindow ? d.lockwindow() : nullptr;
    // The draw callback runs only with both a lock and a window. The lock is released below even
    // when the window is null.
    if (lock && window) {
        setcurrentwindow(window);
        trace(pass);
        draw(context);
        clearcurrentwindow();
    }
    if (lock && d.unlockwindow) d.unlockwindow(lock);
    driverwindow(2);
}

namespace {

template <class F> void drawlocked(Window *window, const char *pass, F f) {
    // A lambda without captures can serve as the plain function pointer, and f travels as the
    // context. Its address stays good because SCENE_DrawLocked calls it before returning.
    SCENE_DrawLocked(window, pass, [](void *c) { (*static_cast<F *>(c))(); }, &f);
}

bool playphasewantszone(uint8_t phase) { return phase == 6 || phase == 8 || phase == 35 || phase == 36; }

}  // namespace

void SCENE_SetSceneFlags(int32_t kind) {
    const int32_t other = kind == SCENE_SOFTWARE ? 0 : 1;
    // Clearing the record also turns off ball shadow and fireworks, so their setters have to be
    // called after this.
    SceneFlags = {};
    SceneFlags.players = SceneFlags.figures = 1;
    // These three start off for software drawing and on otherwise; SCENE_SetDetailLevels later
    // sets the shadow flag from the player's option.
    SceneFlags.vertexcolour = SceneFlags.shadow = SceneFlags.sky = other;
    SceneFlags.stadiumground = SceneFlags.ground = SceneFlags.stadium = 1;
    SceneFlags.overlaytext = 1;
    SceneFlags.toggle[0] = SceneFlags.toggle[1] = 1;
}

void SCENE_SetBallShadow(int32_t on) { SceneFlags.ballshadow = on; }
void SCENE_SetFireworks(int32_t on) { SceneFlags.fireworks = on; }
void SCENE_ToggleFlags() {
    SceneFlags.toggle[0] ^= 1;
    SceneFlags.toggle[1] ^= 1;
}

void SCENE_Lens(int32_t wide) {
    if (wide) LENS_Wide();
    else LENS_Normal();
}

void SCENE_SetupStadium() {
    // The flags come before SCENE_Init, which sets the shadow flag from the options; in the other
    // order this call would overwrite that choice.
    SCENE_SetSceneFlags(SceneDevice.kind);
    VIEW_Reset();
    if (SceneHooks.overlayresetlist) SceneHooks.overlayresetlist();
    CAMERA_InitGame();
    SCENE_Init();
}

void SCENE_SetDetailLevels() {
    static const int32_t thresholds[3][3] = {{10, 25, 80}, {30, 60, 100}, {60, 100, 150}};
    const int32_t detail = option(GFX_PLAYERDETAIL);
    // The option is clamped to the three rows: -1 uses 10, 25, 80 and 5 uses 60, 100, 150.
    std::memcpy(DetailThresholds, thresholds[detail < 0 ? 0 : detail > 2 ? 2 : detail], sizeof DetailThresholds);
    SceneFlags.shadow = option(GFX_SHADOWDETAIL) == 0 ? 0 : 1;
    if (software()) {
        // A new line-doubling mode makes the kept background out of date, so the next frame is
        // treated as a changed view.
        if (option(GFX_LINEDOUBLE) != SceneFrame.linedouble) SceneFrame.displaychanged = 1;
        SceneFrame.linedouble = option(GFX_LINEDOUBLE);
        SCENE_ApplyLineDouble();
    } else if (accelerator()) {
        SCENE_ApplyFiltering();
    }
    SceneFrame.viewwatch = 1;
}

void SCENE_ApplyLineDouble() {
    const DisplaySizeRecord d = DisplaySize();
    const int32_t mode = SceneFrame.linedouble;
    if (mode >= 1 && mode <= 3) {
        // Modes 1 to 3 draw half the rows: on a display 480 high the clip ends at row 240.
        // SCENE_DrawFrame reads halfheight to choose a matching camera.
        SceneWindows.halfheight = 1;
        setstate(SCENE_STATE_LINEDOUBLE, mode);
        driverclip(0, 0, d.width, d.height / 2);
    } else {
        SceneWindows.halfheight = 0;
        setstate(SCENE_STATE_LINEDOUBLE, 0);
        driverclip(0, 0, d.width, d.height);
    }
}

void SCENE_ApplyFiltering() {
    switch (option(GFX_FILTERING)) {
    case 0: setstate(SCENE_STATE_FILTER, 0); break;
    case 1:
    // Options 1 and 2 are the same for this state; they part in filteringon, where 2 asks for the
    // higher mip filter value.
    case 2: setstate(SCENE_STATE_FILTER, 1); break;
    default: break;
    }
}

void SCENE_DefaultRenderStates() {
    struct State {
        int32_t id, value;
    };
    static const State software[] = {{4, 0}, {5, 0}, {6, 0}, {7, 0}, {9, 0}, {11, 0}, {13, 0}, {10, 0}, {2, 0}};
    static const State accelerated[] = {{4, 0}, {5, 0}, {6, 1}, {7, 1}, {9, 0}, {11, 0}, {13, 1}, {10, 2}, {104, 0}};
    if (SceneDevice.kind == SCENE_NODEVICE) return;
    for (const State &s : SceneDevice.kind == SCENE_SOFTWARE ? software : accelerated) setstate(s.id, s.value);
}

void SCENE_SelectDriverWindow() {
    if (accelerator()) driverwindow(2);
}

void SCENE_HorizonRow(const CameraRecord &cam) {
    // Four corners of a ground square 8000 units on a side, as x, y, z with y at 0.
    static const float ground[12] = {1120, 0, -1120, 1120, 0, 6880, -6880, 0, -1120, -6880, 0, 6880};
    int32_t screen[8];
    float depth[4];
    VIEW_ProjectPoints(4, ground, cam, screen, depth);
    // Starting from the display height means that a view with no corner in front of the camera
    // gives the bottom row. With rows 210 and 195 in front and two corners behind, the result is
    // 195; a row above the picture becomes 0.
    int32_t row = DisplaySize().height;
    for (int i = 0; i < 4; i++)
        if (depth[i] > 0 && screen[i * 2 + 1] < row) row = screen[i * 2 + 1];
    SceneFrame.horizonrow = row < 0 ? 0 : row;
}

int32_t SCENE_KeyDown(int32_t key) {
    // Keys read as up while a menu holds them or a chat line is being typed, so that input does
    // not also work the scene.
    if (SceneHooks.menuholdskeys && SceneHooks.menuholdskeys()) return 0;
    if (CHAT_IsTyping()) return 0;
    return keystate(key);
}

void SCENE_SyncResolutionOption() {
    const int32_t count = SceneDevice.modecount ? SceneDevice.modecount() : 0;
    const int32_t index = SceneDevice.modeindex ? SceneDevice.modeindex() : 0;
    // The menu counts from 1 and the setup block from 0: with 4 modes and index 2 the menu gets 5
    // and 3, and 2 is stored.
    if (SceneHooks.resolutionmenu) SceneHooks.resolutionmenu(count + 1, index + 1);
    GameSetupBlock.resolution = index;
}

void SCENE_Init() {
    trace("SCENE_Init");
    SceneFrame.clock = -1;
    // These are cleared before SCENE_SetDetailLevels, which turns the view watch on and may report
    // a display change; clearing them afterwards would lose both.
    SceneFrame.displaychanged = 0;
    SceneFrame.viewwatch = 0;
    BALL_ResetDraw();
    SCENE_SetDetailLevels();
    if (software()) {
        SceneFrame.lightprogress = 0;
        rsetvertexformat(0);
    } else {
        rsetvertexformat(3);
        SceneFrame.linedouble = 0;
        SceneWindows.halfheight = 0;
    }
    setlighting(GameSetupBlock.timeofday);
    if (software()) {
        // Software drawing alone uses the dirty rectangles; STADIUM_Shutdown frees them under the
        // same test, so the device kind must not change in between.
        ZONE3D_Init(500);
        SceneWindows.locked = SceneDevice.frame;
        SceneWindows.copy = SceneDevice.background;
    }
    SCENE_SyncResolutionOption();
    SCENE_SelectDriverWindow();
    DTEX_freeall();
    trace("STADIUM_Load");
    {
        // An empty or rejected shape file becomes a null pointer, so its bytes are not passed on
        // to the texture loader.
        const void *shapes = StadiumShapesSize && checkshapefile(StadiumShapes.data(), StadiumShapesSize)
                                 ? static_cast<const void *>(StadiumShapes.data())
                                 : nullptr;
        STADIUM_LoadTextures(StadiumTextureList.data(), uint32_t(StadiumTextureList.size()), shapes,
                             TextureConditions{SceneDevice.kind, GameSetupBlock.timeofday, GameSetupBlock.gametype,
                                               PARK_Current().code});
    }
    SCENE_RebuildStadiumPolygons(software(), GameSetupBlock.timeofday == 3);
    // This needs both steps above: it stores indexes into the rebuilt polygons and divides by the
    // sizes of the loaded textures.
    POLYFX_Build();
    {
        const GameStatus &s = GameArea.status;
        TEAMTEX_Load(TeamTexGame{s.teams[0], s.teams[1], s.contest, s.weekday, SceneUniformDraw});
    }
    if (SceneHooks.overlayloadfonts) SceneHooks.overlayloadfonts();
    if (SceneHooks.overlayinitfonts) SceneHooks.overlayinitfonts();
    TEX_RequestSlots();
    // A count of 0 makes the first frame work out section visibility and transform the stadium
    // unless the camera has counted a still view.
    CAMERA_StaticCount() = 0;
    rbuildrecips();
    SKY_Setup(GameSetupBlock.lighting, PARK_Current().roof);
    GROUND_Setup();
    GROUND_Load();
    SCENE_DefaultRenderStates();
    PARTICLE_Init();
    RING_ResetSpins();
    FIREWORKS_RequestRestart();
}

void STADIUM_Shutdown() {
    if (SceneHooks.overlayfreefonts) SceneHooks.overlayfreefonts();
    TEX_Free();
    TEAMTEX_Free();
    GROUND_Free();
    HEAD_FreeTextures();
    StadiumTextures.clear();
    POLYFX_Free();
    if (software()) {
        ZONE3D_Free();
        const DisplaySizeRecord d = DisplaySize();
        // Line doubling and the half-height clip are undone, so that whatever draws next has the
        // full display.
        setstate(SCENE_STATE_LINEDOUBLE, 0);
        driverclip(0, 0, d.width, d.height);
        SceneWindows.halfheight = 0;
    }
    DTEX_freeall();
}

void SCENE_Shutdown() { STADIUM_Shutdown(); }

void SCENE_EndFrame() {
    trace("SCENE_EndFrame");
    if (SceneDevice.kind == SCENE_NODEVICE) return;
    if (software()) {
        // SCENE_DrawFrame switches to full height for the overlays, so the chosen line doubling is
        // put back before the picture is shown.
        SCENE_ApplyLineDouble();
        driverflush();
        // A changed view shows the whole page and drops the collected rectangles; a still view
        // sends only those rectangles.
        if (SceneFrame.fullflip) {
            driverflip();
            ZONE3D_Reset();
        } else {
            ZONE3D_Flush();
        }
        if (GrodexDriverTable.sync) GrodexDriverTable.sync(0);
    } else {
        driverflush();
        driverflip();
    }
}

void SCENE_DrawFrame() {
    GameState &g = GameArea;
    const DisplaySizeRecord d = DisplaySize();
    // A reference to the controller's own counter: assigning to still below changes what the next
    // CAMERA_WatchView starts from.
    int32_t &still = CAMERA_StaticCount();

    // 1, 2: the frame clock.
    const int32_t now = int32_t(TimerTicks.load(std::memory_order_relaxed));
    // The subtraction is unsigned so that a wrapping tick counter does not overflow; a negative
    // difference is then treated as 0.
    int32_t elapsed = SceneFrame.clock < 0 ? 0 : int32_t(uint32_t(now) - uint32_t(SceneFrame.clock));
    if (elapsed < 0) elapsed = 0;
    SceneFrame.clock = now;
    SceneFrame.elapsed = elapsed;
    // No elapsed ticks would divide by zero, so they count as one tick. With 5 ticks the rate is
    // 20 and the scale 3.
    SceneFrame.rate = elapsed == 0 ? 100.0f : 100.0f / float(elapsed);
    SceneFrame.scale = 60.0f / SceneFrame.rate;

    // 3: the camera steps with the frame unless the lockstep steps it per tick.
    if (!g.status.network) {
        trace("CAMERA_ChooseMode");
        CAMERA_ChooseMode();
        trace("CAMERA_Select");
        // The camera takes whole steps, 0.6 per tick: 4 ticks give 2.4, cut to 2.
        CAMERA_Select(int32_t(float(elapsed) * 0.6f));
    }
    // 4.
    lowresolutionfallback();
    // 5, 6.
    CAMERA_WatchView(SceneFrame.viewwatch);
    // This follows CAMERA_WatchView so that its count cannot replace the forced 0. The request is
    // used up by one frame.
    if (SceneFrame.displaychanged) {
        still = 0;
        SceneFrame.displaychanged = 0;
    }
    // 7.
    SCENE_SelectDriverWindow();
    trace("HEAD_UpdateTextures");
    HEAD_UpdateTextures();

    // 8: the camera records.
    const DisplaySizeRecord full = DisplaySize();
    CameraParams params = {VIEW_AngleRadians(CurrentView.pitch), VIEW_AngleRadians(CurrentView.yaw), 0.0f,
                       {float(CurrentView.eyex), float(CurrentView.eyey), float(CurrentView.eyez)},
                       full.width, full.height, 0.0f, 0.0f,
                       VIEW_AngleRadians(CurrentView.halfh), VIEW_AngleRadians(CurrentView.halfv)};
    CameraRecord camA, camB, camH;
    VIEW_SetCamera(&camA, params);
    VIEW_SetInverseCamera(camA, &camB, params);
    const CameraRecord *draw = &camA;
    // With line doubling the scene is projected for half the rows at the same view angles. camA
    // stays at full height for the pointer and fireworks.
    if (SceneWindows.halfheight) {
        CameraParams half = params;
        half.height = full.height / 2;
        VIEW_SetCamera(&camH, half);
        draw = &camH;
    }

    // 9: the mesh layer's projection and camera.
    const int32_t viewh = SceneWindows.halfheight ? d.height / 2 : d.height;
    rsetprojection(0, 0, d.width, viewh, 10000.0f, float(CurrentView.halfh) / 65536.0f,
                   float(CurrentView.halfv) / 65536.0f);
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float rot[9], trans[3];
    rrotatex(identity, float(CurrentView.pitch) / 65536.0f, rot);
    rrotatey(rot, float(CurrentView.yaw) / 65536.0f, rot);
    // The eye is negated and then rotated, which makes the translation that brings the eye point
    // to the origin.
    const float eye[3] = {-float(CurrentView.eyex), -float(CurrentView.eyey), -float(CurrentView.eyez)};
    rtransformvectors(1, eye, rot, trans);
    rsetcamera(rot, trans);
    rsetvertexstride(32);

    // 10.
    if (SceneHooks.mousesetcameras) SceneHooks.mousesetcameras(&camB, &camA);

    // 11: the light's progress through the game on the accelerator road.
    if (accelerator()) {
        int32_t p = int32_t(uint32_t(g.timing.clock) * 2u / 3u);
        if (p > 65536) p = 0;
        // Progress moves in steps of 1024: a clock of 3000 gives 2000, rounded down to 1024.
        // Values beyond 65536 have already gone back to 0.
        p &= ~0x3FF;
        SceneFrame.lightprogress = p;
        SceneFrame.lightstep = p / 65536;
    }
    const float step = float(SceneFrame.lightstep);
    SceneFrame.sunangle = (1.0f - step) * SceneFrame.sunangles[0] + step * SceneFrame.sunangles[1];

    // 12, 13, 14: figures lifted for the picture only; the player pass.
    for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; i++) {
        const FieldActor &a = g.actors[i];
        DrawnHeight[i] = ACTOR_Active(&a) ? FIELD_MoundHeight(a.anim.pos[0], a.anim.pos[2]) : 0;
    }
    if (SceneFlags.players) {
        trace("MODEL_PlayerPass");
        MODEL_PlayerPass(*draw);
    }
    // 15, 16.
    SCENE_HorizonRow(*draw);
    // Only a changed view needs this work; otherwise the background passes use the earlier
    // results.
    if (still == 0) {
        trace("SCENE_SectionVisibility");
        SCENE_SectionVisibility();
        trace("SCENE_TransformStadium");
        SCENE_TransformStadium(*draw);
    }
    // 17, 18.
    if (!g.status.menuopen && !g.status.replayviewing) {
        // Particles stand still under an open menu or in replay viewing, though PARTICLE_Draw
        // still shows them.
        trace("PARTICLE_Update");
        PARTICLE_Update();
    }
    driverwindow(2);

    // 19: the background, when the view moved or has just stopped.
    if (still <= 1) {
        // A count of 1 still draws the background, since software drawing copies that picture for
        // the still frames after it. From 2 on, these passes are skipped.
        if (SceneFlags.sky) {
            trace("SKY_Draw");
            SKY_Draw(*draw);
        } else {
            const uint32_t a = SKY_HorizonColour(), b = SKY_TopColour();
            uint32_t mean = 0xFF000000u;
            // Each colour channel is averaged by itself, with the fraction cut off: 0x40 and 0x81
            // give 96.5, stored as 0x60. Alpha stays full.
            for (int shift = 0; shift < 24; shift += 8)
                mean |= uint32_t(float((a >> shift & 0xFF) + (b >> shift & 0xFF)) * 0.5f) << shift;
            setstate(SCENE_STATE_CLEARCOLOUR, GrodexValue(mean));
            if (GrodexDriverTable.clearwindow) GrodexDriverTable.clearwindow();
        }
        if (SceneFlags.stadiumground) {
            if (software()) {
                // Into the page the driver draws the frame in: the ground
                // rows are the frame's first layer on every moving frame.
                drawlocked(SceneDevice.frame, "GROUND_DrawSpans", [&] { GROUND_DrawSpans(*draw); });
                trace("SCENE_DrawStadiumGround");
                SCENE_DrawStadiumGround();
            } else {
                filteringon();
                trace("SCENE_DrawStadiumGround");
                SCENE_DrawStadiumGround();
                filteringoff();
            }
        }
        if (SceneFlags.ground) {
            trace("GROUND_DrawMarkings");
            GROUND_DrawMarkings(*draw);
        }
        if (SceneFlags.stadium) {
            filteringon();
            trace("SCENE_DrawStadiumSections");
            SCENE_DrawStadiumSections();
            filteringoff();
            trace("SCOREBOARD_Frame");
            SCOREBOARD_Frame();
        }
    }
    // 20: the still background kept for the frames that follow: the page
    // as the background passes left it, which the dirty rectangles copy
    // back from under whatever moves over it.
    if (software() && still == 1) {
        // The copy is made before rings, shadows and figures are drawn, so none of them is left in
        // the kept background.
        const Window *frame = SceneDevice.frame;
        if (frame && SceneDevice.background)
            drawlocked(SceneDevice.background, "copybackground",
                       [&] { drawshapepos(reinterpret_cast<const ShapeHeader *>(frame->shape)); });
    }
    // 21, 22.
    trace("RING_DrawAll");
    RING_DrawAll(*draw);
    trace("SHADOW_Pass");
    SHADOW_Pass(*draw, 0);
    // The ground marker is drawn with the scene, so the mouse code gets the camera in use, half
    // height or not; the full-height one is given back afterwards.
    if (SceneHooks.mousesetcameras) SceneHooks.mousesetcameras(&camB, draw);
    if (SceneHooks.mousedrawgroundmarker) {
        trace("MOUSE_DrawGroundMarker");
        SceneHooks.mousedrawgroundmarker();
    }
    if (SceneHooks.mousesetcameras) SceneHooks.mousesetcameras(&camB, &camA);
    // 23.
    const int32_t modes[2] = {ShapeDrawModes[0], ShapeDrawModes[1]};
    ShapeDrawModes[0] = ShapeDrawModes[1] = 0;
    trace("MODEL_DrawAll");
    MODEL_DrawAll(*draw);
    trace("PARTICLE_Draw");
    PARTICLE_Draw(*draw);
    ShapeDrawModes[0] = modes[0];
    ShapeDrawModes[1] = modes[1];
    // 24.
    const FieldActor *batter = GAME_Actor(g.roles.batter);
    const bool menuopen = SceneHooks.menuisopen && SceneHooks.menuisopen();
    // The strike zone needs every one of these conditions, so a single missing hook is enough to
    // leave it out. The batter is tested for null before he is passed to a hook.
    if (SceneHooks.battinginterface && SceneHooks.battinginterface() && batter && SceneHooks.inputactorishuman && SceneHooks.inputactorishuman(batter) &&
        !CAMERA_IsRequested() && !g.status.menuopen && SceneHooks.mousezonecheck && SceneHooks.mousezonecheck() == 1 &&
        !menuopen && playphasewantszone(g.status.phase)) {
        trace("SCENE_DrawStrikeZone");
        SCENE_DrawStrikeZone(*draw);
    }
    // 25: the overlays are drawn at full height.
    if (SceneWindows.halfheight) {
        // The flush comes before the state and clip change, so that what was issued for half
        // height is not caught by the new settings.
        driverflush();
        setstate(SCENE_STATE_LINEDOUBLE, 0);
        SceneWindows.halfheight = 0;
        driverclip(0, 0, d.width, d.height);
    }
    // 26. The overlays, menus and pointer lie over the whole picture: their
    // quads sit at the far end of the depth range, so the depth test is off
    // for them or the nearer stadium (a light tower, the roof) would hide them.
    auto &dt = GrodexDriverTable;
    if (!software() && dt.setstate) dt.setstate(GRODEX_STATE_DEPTH, 0);
    // An open menu hides fireworks and overlays, while the menu itself, chat and pointer are drawn
    // in either case.
    if (!menuopen) {
        if (SceneFlags.fireworks) {
            trace("FIREWORKS_Frame");
            // The full-height camera fits here, because line doubling has been turned off by now.
            FIREWORKS_Frame(camA);
        }
        if (SceneHooks.overlaydrawall) {
            trace("OVERLAY_DrawAll");
            SceneHooks.overlaydrawall();
        }
    }
    if (SceneHooks.menudraw) SceneHooks.menudraw();
    trace("CHAT_Overlay");
    CHAT_Overlay();
    if (SceneHooks.mouseupdate) SceneHooks.mouseupdate();
    if (!software() && dt.setstate) dt.setstate(GRODEX_STATE_DEPTH, 1);
    // 27, 28, 29.
    std::memset(DrawnHeight, 0, sizeof DrawnHeight);
    // In software drawing only a changed view flips the whole page; otherwise SCENE_EndFrame
    // flushes the rectangles.
    SceneFrame.fullflip = still == 0 ? 1 : 0;
    if (accelerator()) {
        SceneFrame.fullflip = 1;
        // Accelerators flip every frame, so the count starts again: a still view brings it from 0
        // to 1, which skips the stadium transform but still draws the background.
        still = 0;
    }
    SCENE_EndFrame();
}
