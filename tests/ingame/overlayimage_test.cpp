// Overlay screens rendered by the software driver, the in-game fonts' pages
// and the pictures dynamic textures, against their pictures: the score bug
// with runners, the count, a call word, the inning line, a substitution
// notice, the batter card with control help and the wind, at 640 x 480 and
// 800 x 600.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../grodx/driver_support.h"
#include "ballgame/gamestate.h"
#include "data/nvram.h"
#include "datatool.h"
#include "font/font3d.h"
#include "grodx/dyntexture.h"
#include "grodx/fontdtex.h"
#include "grodx/hal.h"
#include "ingame/overlay.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "support/golden.h"
#include "support/tempfolder.h"
#include "cmn/ticks.h"
#include "win/window.h"

namespace {

// A picture of n x n texels: a ring for the radar, a disc for the dots,
// stripes for the logos.
DynTexture *picture(int32_t n, int32_t kind, std::vector<uint16_t> &texels) {
    texels.assign(size_t(n) * n, 0);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            // Distances are doubled so that the centre between texels needs no fractions: for n =
            // 4, x runs over -3, -1, 1, 3. The test r < n * n is then a circle touching the edges;
            // a corner gives 9 + 9 = 18, not below 16, so the small dot loses just its four
            // corners.
            const int32_t dx = 2 * x - n + 1, dy = 2 * y - n + 1, r = dx * dx + dy * dy;
            uint16_t c = 0;
            // For n = 64 the limits are 4096 and 2048: r up to 2048 is the dark inside, above that
            // and below 4096 the green ring, and the rest stays 0.
            if (kind == 0) c = r < n * n && r > n * n / 2 ? 0x07E0 : r <= n * n / 2 ? 0x2945 : 0;
            if (kind == 1) c = r < n * n ? 0xFFE0 : 0;
            // Bands of four rows: rows 0 to 3 are blue, rows 4 to 7 red, and so on.
            if (kind == 2) c = (y / 4) & 1 ? 0xF800 : 0x001F;
            texels[size_t(y) * n + x] = c;
        }
    DynTexture *t = DTEX_create(n, n, TEXTURE_RGB_565, 0, "ovpic");
    DTEX_update(t, texels.data(), nullptr);
    return t;
}

}  // namespace

// Sets up a whole game by hand, then for each display mode draws the overlays through the loaded
// driver, reads the screen back and compares it as a 16-bit picture. The setup order matters: font
// files, memory, driver and scene device come before the text setup, and the clean-up at the end
// runs after both modes.
TEST(OverlayImage, ScreensBySoftwareDriver) {
    TempFolder data{'C'};
    // The font files must lie in the data folder before OVERLAY_InitText looks for them.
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

    // The game the overlays show.
    std::memset(&GameArea, 0, sizeof GameArea);
    GameState &g = GameArea;
    GameStatus &s = g.status;
    std::memset(s.controllersides, 2, sizeof s.controllersides);
    s.controllersides[0] = 1;   // a person bats for the visitors
    s.runstate = 1;
    s.teams[0] = 3;
    s.teams[1] = 11;
    s.runs[0] = 4;
    s.runs[1] = 2;
    s.inning = 6;
    s.battingside = 1;
    s.balls = 3;
    s.strikes = 2;
    s.outs = 1;
    s.atbatview = 1;
    s.phase = 5;
    s.nextpitch = 12;
    GameSetupBlock.options = 0x100;
    // Each game text first gets a dash, so an entry that is not named below still draws something
    // fixed.
    for (int32_t i = 0; i < LANG_GAMECOUNT; ++i) std::snprintf(GameTextTable[i], LANG_ENTRYSIZE, "-");
    // The team names sit at 161 plus the team number, matching teams 3 and 11 set above.
    std::snprintf(GameTextTable[161 + 3], LANG_ENTRYSIZE, "Harbor");
    std::snprintf(GameTextTable[161 + 11], LANG_ENTRYSIZE, "Mesa");
    std::snprintf(GameTextTable[48], LANG_ENTRYSIZE, "Substitution");
    std::snprintf(GameTextTable[411], LANG_ENTRYSIZE, "Wind");
    static const char *const names[4] = {"Tomas Varga", "Eli Brandt JR", "Owen Kessler", "Rafe Oduya"};
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < 25; ++slot) {
            // The names shift by one between the sides: the batter, side 1 slot 4, gets (1 + 4) %
            // 4 = 1, the name with the JR suffix.
            std::snprintf(g.names[side][slot], 32, "%s", names[(side + slot) % 4]);
            PLAYERDB_SetCardField(&g.cards[side][slot], 6, uint32_t(10 + slot));
            // Slot 1 holds the pitcher, so its card gets 1; the others get 2 to 8, slot 4 for
            // example 2 + 4 = 6.
            PLAYERDB_SetCardField(&g.cards[side][slot], 9, slot == 1 ? 1u : uint32_t(2 + slot % 7));
        }
    for (int32_t k = 0; k < 20; ++k) {
        ACTOR_SetSideSlot(&g.actors[k], k / 10, k % 10);
        g.actors[k].position = uint8_t(k % 10);
    }
    g.actors[14].controller = 1;
    g.controllers[0].kind = 2;
    // Actor 14 is side 1's slot 4, which fits battingside 1; the pitcher is actor 1 of side 0.
    g.roles.batter = GAME_ActorOffset(&g.actors[14]);
    g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    // Three corners of a square with its fourth at the origin, for the runners on first, second
    // and third. Actors 16 to 18 are used so that none of them is the batter, actor 14.
    const int32_t spots[3][3] = {{0, 0, 1440}, {-1440, 0, 1440}, {-1440, 0, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t c = 0; c < 3; ++c) g.actors[16 + i].anim.pos[c] = spots[i][c];
        g.runners[1 + i] = GAME_ActorOffset(&g.actors[16 + i]);
    }
    g.timing.windSpeed = 30 << 16;
    g.timing.windDirection = 0x2000;
    TimerTicks = 40;

    // The pictures.
    std::vector<uint16_t> texels[5];
    ShapeHeader shapes[5]{};
    const int32_t parts[5] = {OVPART_LOGO0, OVPART_LOGO1, OVPART_RADAR, OVPART_RUNBIG, OVPART_RUNSMALL};
    const int32_t sizes[5] = {64, 64, 64, 8, 4}, kinds[5] = {2, 2, 0, 1, 1};
    GameTexture kept[5];
    for (int32_t i = 0; i < 5; ++i) {
        GameTexture &p = GameTextureTable[parts[i]];
        // The entry is saved before it is overwritten and put back at the end.
        kept[i] = p;
        shapes[i].width = shapes[i].height = uint16_t(sizes[i]);
        p.shape = &shapes[i];
        // Four corner pairs that span the whole texture.
        const float r[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        std::memcpy(p.rect, r, sizeof r);
        p.texture = picture(sizes[i], kinds[i], texels[i]);
    }

    SceneDevice = {};
    // Chosen before the fonts are set up, because the software rasteriser gets separately prepared
    // grey and yellow fonts instead of one tinted font.
    SceneDevice.kind = SCENE_SOFTWARE;
    // Level 2 draws the shadow copies too, so the pictures cover them.
    SceneFlags.overlaytext = 2;
    OverlayFontOps = &FontDtexOps;
    OVERLAY_InitText();
    for (int32_t mode : {1, 2}) {
        const int32_t w = mode == 1 ? 640 : 800, h = mode == 1 ? 480 : 600;
        t.setvideomode(mode, 2, 1);
        DisplayWidth = w;
        DisplayHeight = h;
        // Font set and scale follow the display size, so they are fitted again in each mode.
        OVERLAY_InitFonts(w, h);
        OVERLAY_ResetList();
        OverlayInfoFlag = 1;
        OVERLAY_Show(OVL_CALL, CALL_STRIKE);
        OVERLAY_Show(OVL_INNING, 0);
        OVERLAY_QueueSubstitution(0, 14, 4, 1);
        OVERLAY_Show(OVL_BATTERCARD, 0);
        t.window(2);
        t.clearwindow();
        OVERLAY_DrawAll();
        OVERLAY_DrawWind();
        // The substitution notice hides the score bug: drawn again without it.
        OVERLAY_ResetList();
        OVERLAY_DrawScoreBug();
        std::vector<uint16_t> pixels(size_t(w) * h);
        t.readrect(0, 0, w, h, pixels.data());
        t.window(0);
        Window *image = createwindow(w, h, 16, 0);
        ASSERT_NE(image, nullptr);
        // Two bytes a pixel, which matches the 16-bit window made above.
        std::memcpy(image->shape, pixels.data(), pixels.size() * 2);
        // The comparison is given just a name, so the picture reaches it as the current window.
        // That is cleared again before the window is removed.
        setcurrentwindow(image);
        EXPECT_TRUE(matchesgolden("overlay-screen-" + std::to_string(w)));
        clearcurrentwindow();
        removewindow(image);
    }
    // The fonts go first, while their texture operations are still set. The picture entries are
    // then restored before the textures are freed, so the table keeps no pointer to a freed
    // picture, and the memory manager goes last.
    OVERLAY_FreeFonts();
    FONT_setops(nullptr);
    for (int32_t i = 0; i < 5; ++i) GameTextureTable[parts[i]] = kept[i];
    DTEX_freeall();
    SceneDevice = {};
    std::memset(&GameArea, 0, sizeof GameArea);
    GameSetupBlock.options = 0;
    stophal(1);
    GRODEX_closedll();
    deinitmem();
}
