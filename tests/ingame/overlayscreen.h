// A 2D overlay screen for tests: the in-game fonts of the default install
// loaded from a data folder, the driver's quads, triangles and lines and the
// overlay text written into one draw list, and the logo, radar and runner
// parts given small pictures. Text goldens live in tests/ingame/golden/.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../grodx/driver_support.h"
#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "data/nvram.h"
#include "datatool.h"
#include "font/font3d.h"
#include "grodx/dyntexture.h"
#include "grodx/fontdtex.h"
#include "grodx/scenecalls.h"
#include "ingame/overlay.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "support/tempfolder.h"
#include "support/testpaths.h"
#include "win/window.h"

namespace overlayscreen {

// Shared by the driver stubs and the text trace, so boxes, sprites and texts stand in the order
// they were drawn. It outlives a single test and is cleared in SetUp.
inline std::string Drawn;
// Whether the last texture call set a texture; the quad stub reads it to tell a sprite from a box.
inline bool Textured;

// Declared apart from its body to carry the attribute, which lets the compiler check the arguments
// against the format.
inline void note(const char *format, ...) __attribute__((format(printf, 1, 2)));
inline void note(const char *format, ...) {
    // A longer line is cut to 255 characters; the line break is added afterwards and so is kept.
    char line[256];
    va_list a;
    va_start(a, format);
    vsnprintf(line, sizeof line, format, a);
    va_end(a);
    Drawn += line;
    Drawn += '\n';
}

// Font pages that are never drawn: the text comes through the trace.
inline void *page(int32_t, int32_t) { return std::malloc(1); }
inline int32_t upload(void *, const uint8_t *, const uint32_t *) { return 1; }
inline void freepage(void *p) { std::free(p); }
inline void select(void *) {}
inline void quads(int32_t, MeshVertex *, const uint32_t *) {}
inline void *alloc(uint32_t n) { return std::malloc(n); }
// Each page is a one-byte allocation, so it has a non-null address of its own, and freepage
// returns it with the matching free.
inline const FontTextureOps Ops = {page, upload, freepage, select, quads, alloc, std::free};

inline ::testing::AssertionResult matchestext(const std::string &name, const std::string &text) {
    const std::string path = testsourcedir() + "/tests/ingame/golden/" + name + ".txt";
    // With the variable set, the text is written as the new golden and nothing is compared.
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        std::ofstream(path) << text;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path);
    if (!in) return ::testing::AssertionFailure() << path << " missing (VELMORA_UPDATE_GOLDEN=1 writes it)";
    std::stringstream golden;
    golden << in.rdbuf();
    if (golden.str() == text) return ::testing::AssertionSuccess();
    // The whole drawn text goes into the message, so a difference can be judged from the test's
    // output.
    return ::testing::AssertionFailure() << name << " differs; drawn:\n" << text;
}

}  // namespace overlayscreen

// Fixture that brings up memory, driver, fonts and a cleared game state, and turns drawing into
// text lines. A test draws, then calls take() and compares the result. A derived SetUp must call
// this one first, since it resets the game state and the hooks.
struct OverlayScreen : RecordingDriver {
    TempFolder data{'C'};
    ShapeHeader shapes[5]{};
    GameTexture kept[5];
    static constexpr int32_t parts[5] = {OVPART_LOGO0, OVPART_LOGO1, OVPART_RADAR, OVPART_RUNBIG, OVPART_RUNSMALL};

    void SetUp() override {
        for (const ToolEntry &f : GEN_InGameFonts()) data.write(f.name, f.data);
        std::strcpy(DataFolder, "C:");
        // Memory comes up before the recording driver and goes down after it in TearDown.
        initdefaultmem();
        RecordingDriver::SetUp();
        using namespace overlayscreen;
        Drawn.clear();
        Textured = false;
        GrodexDriverTable.drawquad = [](const MeshVertex *a, const MeshVertex *, const MeshVertex *c,
                                        const MeshVertex *) {
            // Two opposite corners and the first vertex's colour describe the quad; the other two
            // vertices are not recorded.
            note("%s %g,%g %g,%g #%08x", Textured ? "sprite" : "box", a->x, a->y, c->x, c->y, a->colour);
        };
        GrodexDriverTable.drawtri = [](const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) {
            note("tri %g,%g %g,%g %g,%g #%08x", a->x, a->y, b->x, b->y, c->x, c->y, a->colour);
        };
        GrodexDriverTable.drawline = [](const MeshVertex *a, const MeshVertex *b) {
            note("line %g,%g %g,%g #%08x", a->x, a->y, b->x, b->y, a->colour);
        };
        OverlaySetTexture = [](DynTexture *t) {
            Textured = t != nullptr;
            return 1;
        };
        OverlayTextTrace = [](const char *text, int32_t x, int32_t y) {
            const FontRecord *f = OverlayText.font;
            const OverlayFontEntry &e = OverlayFontSet[OverlayText.set];
            // Named only when the font differs from the normal one. With a single tinted font the
            // word stays empty and the colour alone tells; otherwise it follows the colour without
            // a space.
            const char *which = f == e.grey && f != e.normal ? "grey" : f == e.yellow && f != e.normal ? "yellow" : "";
            std::string shown;   // picture characters as their codes
            for (const char *p = text; *p; ++p) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "<%02x>", uint8_t(*p));
                // Control codes and bytes from 0x80 up are written in hex, so byte 0x84 becomes
                // <84>. The cast is needed because char may be signed.
                shown += uint8_t(*p) >= 0x80 || uint8_t(*p) < 0x20 ? std::string(hex) : std::string(1, *p);
            }
            note("text %d,%d #%08x%s '%s'", x, y, uint32_t(FONT_getattr(const_cast<FontRecord *>(f), 12)), which,
                 shown.c_str());
        };
        OverlayFontOps = &overlayscreen::Ops;
        SceneDevice = {};
        // Not the software kind, so one font is tinted for each text colour.
        SceneDevice.kind = 1;
        // Level 1 draws each text once, without a shadow copy; a test that wants shadows sets 2.
        SceneFlags.overlaytext = 1;
        std::memset(&GameArea, 0, sizeof GameArea);
        GameArea.status.runstate = 1;
        std::memset(GameArea.status.controllersides, 2, sizeof GameArea.status.controllersides);
        GameSetupBlock.options = 0;
        OverlayInfoFlag = 0;
        OverlayHooks = {};
        OverlayFilter = {0, {-1, -1, -1, -1}};
        OVERLAY_ResetList();
        // Each entry holds its own number, so a drawn "T48" shows that entry 48 was used.
        for (int32_t i = 0; i < LANG_GAMECOUNT; ++i) std::snprintf(GameTextTable[i], LANG_ENTRYSIZE, "T%d", i);
        // Pictures: logos 32 x 24, the radar 64 x 64, the dots 8 x 8 and 4 x 4.
        const uint16_t sizes[5][2] = {{32, 24}, {32, 24}, {64, 64}, {8, 8}, {4, 4}};
        for (int32_t i = 0; i < 5; ++i) {
            GameTexture &t = GameTextureTable[parts[i]];
            kept[i] = t;
            shapes[i].width = sizes[i][0];
            shapes[i].height = sizes[i][1];
            t.shape = &shapes[i];
            const float r[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            std::memcpy(t.rect, r, sizeof r);
            // Just a non-null marker: it points at the shape, not at a real texture, and must not
            // reach code that reads one.
            t.texture = reinterpret_cast<DynTexture *>(&shapes[i]);
        }
        // The size is set before the fonts are fitted to it.
        display(640, 480);
        OVERLAY_InitText();
        OVERLAY_InitFonts(640, 480);
    }
    // Changes the size alone; resize also fits the fonts to it.
    void display(int32_t w, int32_t h) {
        DisplayWidth = w;
        DisplayHeight = h;
    }
    void resize(int32_t w, int32_t h) {
        display(w, h);
        OVERLAY_InitFonts(w, h);
    }
    // What was drawn since the last call.
    std::string take() {
        // Emptying the list here lets a test check one step at a time.
        std::string d = overlayscreen::Drawn;
        overlayscreen::Drawn.clear();
        return d;
    }
    void TearDown() override {
        // Must come before the operations are put back: the pages came from the stub operations
        // and have to be released by them.
        OVERLAY_FreeFonts();
        OverlayTextTrace = nullptr;
        OverlaySetTexture = DTEX_settexture;
        OverlayFontOps = &FontDtexOps;
        // Tests switch this flag on, and it would carry over into the next one.
        OverlayText.translucent = 0;
        for (int32_t i = 0; i < 5; ++i) GameTextureTable[parts[i]] = kept[i];
        SceneDevice = {};
        RecordingDriver::TearDown();
        FONT_setops(nullptr);
        // Checked after fonts and driver have let go of their memory, while the manager still
        // exists.
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
};
