/*
 * Animates park quads by changing their texture coordinates, for scrolling boards and for
 * scoreboard digits. POLYFX_Build walks the render polygons once to count the scrolling quads and
 * again to fill one block with their records and the digit slots. SCOREBOARD_Frame then advances
 * the boards and compares the game's totals with the cached ones. Results go straight into
 * StadiumRender.polygons by index, so the block has to be built again after those polygons are
 * rebuilt.
 */
#include "scene/polyfx.h"

#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/stadiumpass.h"
#include "stadium/stadium.h"

PolyFxBlock *PolyFx;

namespace {

// A digit quad keeps its slot number in the low four bits, so slots 8 to 10 also set the FX_NONE
// bit. FX_DIGIT therefore has to be tested by itself, as POLYFX_Build does.
constexpr uint16_t FX_DIGIT = 1 << 5, FX_NONE = 1 << 3, FX_HSCROLL = 1 << 9, FX_VSCROLL = 1 << 10,
                   FX_TRIGGERED = 1 << 7;

// The top five bits hold the count less one: flags 0x1800 give 3 + 1 = 4, and the range is 1 to
// 32.
int32_t texels(uint16_t flags) { return (flags >> 11) + 1; }

const StadiumTexture *texture(uint16_t index) {
    return index < StadiumTextures.size() ? &StadiumTextures[index] : nullptr;
}

// Each row list of every class, in class and row order.
template <class F> void eachquad(F f) {
    auto &polygons = StadiumRender.polygons;
    for (int32_t c = 0; c < STADIUM_CLASSES; c++)
        for (int32_t r = 0; r < STADIUM_ROWS; r++)
            for (int32_t i = StadiumRender.rows[c][r]; i >= 0 && size_t(i) < polygons.size();
                 i = polygons[size_t(i)].next)
                if (polygons[size_t(i)].type == 2) f(i, polygons[size_t(i)]);
}

int32_t scrollkind(uint16_t flags) {
    // Digit and none win over both scroll bits, and horizontal wins over vertical when both are
    // set.
    if (flags & (FX_DIGIT | FX_NONE)) return 0;
    if (flags & FX_HSCROLL) return 1;
    if (flags & FX_VSCROLL) return 2;
    return 0;
}

void writecorners(int32_t polygon, const float values[4], int32_t vflag) {
    if (polygon < 0 || size_t(polygon) >= StadiumRender.polygons.size()) return;
    RenderPolygon &p = StadiumRender.polygons[size_t(polygon)];
    for (int i = 0; i < 4; i++) (vflag ? p.corners[i].v : p.corners[i].u) = values[i];
}

}  // namespace

void POLYFX_CopyCornerCoords(float out[4], int32_t polygon, int32_t vflag) {
    // The index must be valid for the current polygons; POLYFX_Build passes one that eachquad has
    // already checked.
    const RenderPolygon &p = StadiumRender.polygons[size_t(polygon)];
    for (int i = 0; i < 4; i++) out[i] = vflag ? p.corners[i].v : p.corners[i].u;
}

void POLYFX_ShiftCoords(float values[4], float delta, float) {
    for (int i = 0; i < 4; i++) values[i] += delta;
}

PolyFxBlock *POLYFX_Build() {
    POLYFX_Free();
    int32_t counts[3] = {0, 0, 0};
    // This pass must classify quads just as the filling pass below does, because the counts fix
    // the room for each list. With 3 horizontal and 2 vertical quads, five records follow the
    // header and vlist starts at hlist + 3.
    eachquad([&](int32_t, const RenderPolygon &p) { counts[scrollkind(p.flags)]++; });
    const int32_t bytes = int32_t(sizeof(PolyFxBlock) + sizeof(ScrollRecord) * size_t(counts[1] + counts[2]));
    PolyFx = static_cast<PolyFxBlock *>(reservememadr("polyFX", bytes, 0));
    if (!PolyFx) return nullptr;
    std::memset(static_cast<void *>(PolyFx), 0, size_t(bytes));
    PolyFxBlock &b = *PolyFx;
    // No total has been shown yet: 0xFF makes the first SCOREBOARD_Update write the digits even
    // for a total of 0.
    std::memset(b.cached, 0xFF, sizeof b.cached);
    // Zeroed memory would point each empty slot at polygon 0, hence the explicit -1.
    for (DigitSlot &s : b.slots) s = {-1, 0, 0.0f};
    b.slots[8].digit = b.slots[9].digit = 0xFF;
    b.countdown = 500;
    b.hlist = reinterpret_cast<ScrollRecord *>(PolyFx + 1);
    b.vlist = b.hlist + counts[1];
    eachquad([&](int32_t index, const RenderPolygon &p) {
        const StadiumTexture *t = texture(p.texture);
        if (p.flags & FX_DIGIT) {
            const int32_t slot = p.flags & 0xF;
            if (slot >= POLYFX_SLOTS) return;
            b.slots[slot].polygon = index;
            // A digit whose texture is missing or has no width keeps no scale.
            if (slot < 10) b.slots[slot].scale = t && t->width > 0 ? float(texels(p.flags)) / float(t->width) : 0.0f;
            return;
        }
        const int32_t kind = scrollkind(p.flags);
        if (!kind) return;
        ScrollRecord &r = kind == 1 ? b.hlist[b.hcount++] : b.vlist[b.vcount++];
        r = {};
        r.polygon = index;
        r.wrap = 0.5f;
        POLYFX_CopyCornerCoords(r.base, index, kind == 2);
        if (p.flags & FX_TRIGGERED) {
            r.triggered = 1;
            r.speed = 0.05f;
        } else {
            const int32_t size = t ? (kind == 1 ? t->width : t->height) : 0;
            // Speed is a fraction of the texture: 4 texels on a width of 128 give 0.03125. Without
            // a texture size the board stands still.
            r.speed = size > 0 ? float(texels(p.flags)) / float(size) : 0.0f;
        }
    });
    return PolyFx;
}

void POLYFX_Free() {
    // Both scroll lists lie inside the block, so this one purge releases them too.
    if (PolyFx) purgememadr(PolyFx);
    PolyFx = nullptr;
}

void POLYFX_Scroll(PolyFxBlock *block, int32_t trigger) {
    const float scale = SceneFrame.scale;
    // Half the speed is the largest step, reached at scale 1; shorter frames move less, and longer
    // ones do not jump further.
    const float f = scale <= 1.0f ? 0.5f * scale : 0.5f;
    auto run = [&](ScrollRecord *list, int32_t count, int32_t vflag) {
        for (int32_t i = 0; i < count; i++) {
            ScrollRecord &r = list[i];
            float d = r.speed * f;
            if (r.triggered) {
                if (trigger) {
                    r.active = 1;
                    r.offset = 0;
                }
                if (!r.active) continue;
                r.offset += d;
                if (r.offset >= r.wrap) {
                    // The last step is cut so that the board stops at wrap: an offset of 0.49 plus
                    // 0.02 gives 0.51, so only 0.01 of the step is applied.
                    d -= r.offset - r.wrap;
                    r.active = 0;
                }
            }
            POLYFX_ShiftCoords(r.base, d, r.wrap);
            writecorners(r.polygon, r.base, vflag);
        }
    };
    run(block->hlist, block->hcount, 0);
    run(block->vlist, block->vcount, 1);
}

void SCOREBOARD_SetDigit(PolyFxBlock *block, int32_t slot) {
    DigitSlot &s = block->slots[slot];
    if (s.polygon < 0 || s.scale == 0.0f) return;
    // Digits lie side by side in the texture, each 16 scale units wide. With a scale of 1/160, w
    // is 0.1 and digit 7 spans 0.7 to 0.8; corners 0 and 1 take the right edge.
    const float w = s.scale * 16.0f, u0 = float(s.digit % 10) * w, u1 = u0 + w;
    const float u[4] = {u1, u1, u0, u0};
    writecorners(s.polygon, u, 0);
}

void SCOREBOARD_Update(PolyFxBlock *block) {
    struct Source {
        int32_t side, what;   // what: 0 runs, 1 hits, 2 errors
        int32_t ones, tens;   // slots; tens -1 for a single digit
        uint8_t *cache;
    };
    PolyFxBlock &b = *block;
    const Source sources[6] = {
        {0, 0, 1, 0, &b.cached[0]}, {0, 1, 5, 4, &b.cached[1]}, {0, 2, 8, -1, &b.slots[8].digit},
        {1, 0, 3, 2, &b.cached[2]}, {1, 1, 7, 6, &b.cached[3]}, {1, 2, 9, -1, &b.slots[9].digit},
    };
    for (const Source &s : sources) {
        const uint8_t value = GameArea.totals[s.side][s.what];
        if (value == *s.cache) continue;
        *s.cache = value;
        if (s.tens < 0) {
            b.slots[s.ones].digit = value;
            SCOREBOARD_SetDigit(block, s.ones);
        } else {
            // A total of 12 gives ones 2 and tens 1; a total of 7 shows a leading 0.
            b.slots[s.ones].digit = uint8_t(value % 10);
            b.slots[s.tens].digit = uint8_t(value / 10);
            SCOREBOARD_SetDigit(block, s.ones);
            SCOREBOARD_SetDigit(block, s.tens);
        }
    }
}

void SCOREBOARD_Frame() {
    if (!PolyFx) return;
    // The trigger interval follows elapsed time, not the number of frames: at scale 2, 500 runs
    // out after 250 frames.
    PolyFx->countdown -= int32_t(SceneFrame.scale);
    int32_t trigger = 0;
    if (PolyFx->countdown <= 0) {
        PolyFx->countdown = 500;
        trigger = 1;
    }
    if (SceneDevice.kind != SCENE_SOFTWARE) POLYFX_Scroll(PolyFx, trigger);
    SCOREBOARD_Update(PolyFx);
}
