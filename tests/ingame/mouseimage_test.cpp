// The mouse's drawing rendered by the software driver against its picture:
// the pitch grid over the strike zone with a ring cell under the pointer,
// the base-running panel before the play with a base lit, and the pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../grodx/driver_support.h"
#include "ballgame/gamestate.h"
#include "datatool.h"
#include "font/font3d.h"
#include "grodx/dyntexture.h"
#include "grodx/fontdtex.h"
#include "grodx/hal.h"
#include "ingame/devices.h"
#include "ingame/mouse.h"
#include "ingame/overlay.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "support/golden.h"
#include "support/tempfolder.h"
#include "win/mouse.h"
#include "win/window.h"

namespace {

// n x n texels: an arrow (a triangle in the top left half) or a disc.
DynTexture *picture(int32_t n, int32_t kind, std::vector<uint16_t> &texels) {
    texels.assign(size_t(n) * n, 0);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            // Offsets from the centre are doubled to keep them whole: for n = 16 they run from -15
            // to 15 in odd steps, so the disc is symmetric although its centre falls between
            // texels. A limit of n * n then means a radius of n / 2 texels.
            const int32_t dx = 2 * x - n + 1, dy = 2 * y - n + 1;
            uint16_t c = 0;
            // The tip is texel (0, 0). With n = 16, row 4 fills x = 0 to 4, and from row 12 on the
            // second condition trims the right end: row 15 stops at x = 8.
            if (kind == 0) c = x <= y && x + y < n + n / 2 ? 0xFFFF : 0;
            if (kind == 1) c = dx * dx + dy * dy < n * n ? 0xFFE0 : 0;
            // For n = 64 the squared doubled distance must lie between 2048 and 4096, which leaves
            // a band from about 22.6 to 32 texels from the centre.
            if (kind == 2) c = dx * dx + dy * dy < n * n && dx * dx + dy * dy > n * n / 2 ? 0x07E0 : 0;
            texels[size_t(y) * n + x] = c;
        }
    DynTexture *t = DTEX_create(n, n, TEXTURE_RGB_565, 0, "mspic");
    DTEX_update(t, texels.data(), nullptr);
    return t;
}

}  // namespace

TEST(MouseImage, GridPanelAndPointerBySoftwareDriver) {
    TempFolder data{'C'};
    for (const ToolEntry &f : GEN_InGameFonts()) data.write(f.name, f.data);
    std::strcpy(DataFolder, "C:");
    initdefaultmem();
    initrow();
    initthreads();
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    ASSERT_EQ(GRODEX_setdriver("!softtri"), 1);
    ASSERT_EQ(starthal(1), 1);
    auto &t = GrodexDriverTable;
    std::memset(&GameArea, 0, sizeof GameArea);
    GameStatus &s = GameArea.status;
    // Value 2 belongs to neither team. Entry 1 is later set to 0 for the fielding side and to 1
    // for the batting side, in step with battingside = 1.
    std::memset(s.controllersides, 2, sizeof s.controllersides);
    s.battingside = 1;
    s.phase = 6;
    const int16_t zone[6] = {69, 32, -16, 16, 48, -16};
    std::memcpy(s.zone, zone, sizeof zone);
    for (int32_t i = 0; i < LANG_GAMECOUNT; ++i) std::snprintf(GameTextTable[i], LANG_ENTRYSIZE, "-");

    std::vector<uint16_t> texels[4];
    ShapeHeader shapes[4]{};
    const int32_t parts[4] = {156, 146, 148, OVPART_RADAR}, sizes[4] = {16, 16, 16, 64}, kinds[4] = {0, 1, 1, 2};
    GameTexture kept[4];
    for (int32_t i = 0; i < 4; ++i) {
        GameTexture &p = GameTextureTable[parts[i]];
        // The whole entry is saved because its shape pointer is about to refer to a local array.
        // Restoring it at the end keeps the global table from pointing at dead stack memory.
        kept[i] = p;
        shapes[i].width = shapes[i].height = uint16_t(sizes[i]);
        p.shape = &shapes[i];
        // Four corners as u, v pairs, going round from (0, 0), so the part covers its whole
        // texture.
        const float r[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        std::memcpy(p.rect, r, sizeof r);
        p.texture = picture(sizes[i], kinds[i], texels[i]);
    }
    SceneDevice = {};
    SceneDevice.kind = SCENE_SOFTWARE;
    SceneFlags.overlaytext = 2;
    OverlayFontOps = &FontDtexOps;
    OVERLAY_InitText();
    t.setvideomode(1, 2, 1);
    DisplayWidth = 640;
    DisplayHeight = 480;
    OVERLAY_InitFonts(640, 480);
    INPUT_ResetHooks();
    MouseHooks = {};
    MOUSE_Init();

    CameraRecord cam{};
    const float r = 0.70710678f;
    // A turn of 45 degrees about the vertical axis, with y negated by the middle row; r is half
    // the square root of 2, so each row has unit length.
    const float rot[9] = {r, 0, r, 0, -1, 0, -r, 0, r};
    std::memcpy(cam.rot, rot, sizeof rot);
    cam.trans[1] = 50;
    cam.trans[2] = 200;
    cam.scalex = cam.scaley = 4 * 216;
    cam.centrex = 320;
    cam.centrey = 240;
    MOUSE_SetCameras(&cam, &cam);

    t.window(2);
    t.clearwindow();
    // The fielding mouse aims with a ring cell under the pointer.
    s.controllersides[1] = 0;
    MOUSE_UpdateRole();
    MOUSE_SetMode(18);
    MOUSE_ClearZones();
    // This pass comes before the pointer is placed, since the pointer position is taken from
    // MouseState.grid. The second pass draws over the first, without a clear, with the pointer 3
    // pixels inside the grid's minimum corner.
    MOUSE_DrawPitchGrid();
    MouseState.shown = {MouseState.grid.xmin + 3, MouseState.grid.ymin + 3};
    MOUSE_ClearZones();
    MOUSE_DrawPitchGrid();
    MOUSE_DrawPointer();
    // The batting mouse's panel before the play, the pointer on first base.
    s.controllersides[1] = 1;
    MOUSE_UpdateRole();
    MOUSE_SetMode(51);
    MouseState.shown = {606, 63};
    MOUSE_ClearZones();
    MOUSE_DrawRunPanel();
    MOUSE_DrawPointer();

    std::vector<uint16_t> pixels(size_t(640) * 480);
    t.readrect(0, 0, 640, 480, pixels.data());
    t.window(0);
    // The comparison takes just a name, so the pixels reach it through the current window. They
    // are copied into a 16-bit window of the same size, which is deselected before it is removed.
    Window *image = createwindow(640, 480, 16, 0);
    ASSERT_NE(image, nullptr);
    std::memcpy(image->shape, pixels.data(), pixels.size() * 2);
    setcurrentwindow(image);
    EXPECT_TRUE(matchesgolden("mouse-screen-640"));
    clearcurrentwindow();
    removewindow(image);

    OVERLAY_FreeFonts();
    FONT_setops(nullptr);
    for (int32_t i = 0; i < 4; ++i) GameTextureTable[parts[i]] = kept[i];
    DTEX_freeall();
    SceneDevice = {};
    std::memset(&GameArea, 0, sizeof GameArea);
    stophal(1);
    GRODEX_closedll();
    deinitmem();
}
