/*
 * Draws the field on two separate paths. The markings, foul lines and bases are projected with a
 * camera scaled to quarter field units and go through the clipper as polygons and models. The
 * ground rows are written straight into the current window from a pack: GROUND_Load fetches it,
 * GROUND_UsePack derives the texel frame kept in GroundPack, and GROUND_DrawSpans reads that frame
 * together with CurrentView and the wall segments. Until a pack has been accepted the spans draw
 * nothing and GroundRows stays empty.
 */
#include "scene/ground.h"

#include <cmath>

#include "ballgame/park.h"
#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "scene/clip.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/stadiumpass.h"
#include "scene/view.h"
#include "stadium/stadium.h"

GroundArtRecord GroundArt;

namespace {

struct Marking {
    uint32_t textured, corners;
    float u[4], v[4];
};

// Quarter field units, four points a polygon.
const float MarkingPoints[GROUND_MARKINGS * 4][2] = {
    {-140, 47}, {-46, 141}, {0, 94}, {-93, 0}, {-93, 0}, {0, 94}, {0, 0}, {0, 0},
    {-278, 140}, {-116, -22}, {-135, -40}, {-278, 102}, {-116, -22}, {46, -185}, {8, -185}, {-135, -40},
    {46, -185}, {-126, -358}, {-145, -339}, {8, -185}, {-126, -358}, {-170, -401}, {-170, -364}, {-145, -339},
    {-170, -401}, {-495, -76}, {-458, -76}, {-170, -364}, {-495, -76}, {-452, -33}, {-433, -51}, {-458, -76},
    {-452, -33}, {-278, 140}, {-278, 102}, {-433, -51}, {-139, 279}, {23, 117}, {41, 136}, {-101, 279},
    {23, 117}, {186, -45}, {186, -7}, {41, 136}, {186, -45}, {359, 127}, {340, 146}, {186, -7},
    {359, 127}, {402, 171}, {365, 171}, {340, 146}, {402, 171}, {77, 496}, {77, 459}, {365, 171},
    {77, 496}, {34, 453}, {52, 434}, {77, 459}, {34, 453}, {-139, 279}, {-101, 279}, {52, 434},
    {0, 2866}, {0, 2893}, {178, 2893}, {205, 2866}, {205, 2866}, {205, 3840}, {178, 3840}, {178, 2893},
    {205, 3840}, {205, 4800}, {178, 4800}, {178, 3840}, {205, 4800}, {205, 5952}, {178, 5952}, {178, 4800},
    {1600, 5773}, {1600, 5746}, {973, 5746}, {946, 5773}, {946, 5773}, {946, 4466}, {973, 4493}, {973, 5746},
    {1600, 4493}, {1600, 4466}, {946, 4466}, {973, 4493}, {-5773, -1600}, {-5746, -1600}, {-5746, -973},
    {-5773, -946}, {-5773, -946}, {-4466, -946}, {-4493, -973}, {-5746, -973}, {-4466, -1600}, {-4493, -1600},
    {-4493, -973}, {-4466, -946},
};

// Corners 0 and 1 take u = 1 and corners 2 and 3 take u = 0; lane instead puts u = 1 on corners 1
// and 2. The arguments are the v of corners 0 to 3 in order.
constexpr Marking box(float v0, float v1, float v2, float v3) { return {1, 4, {1, 1, 0, 0}, {v0, v1, v2, v3}}; }
constexpr Marking lane(float v0, float v1, float v2, float v3) { return {1, 4, {0, 1, 1, 0}, {v0, v1, v2, v3}}; }
// Entry k goes with points 4k to 4k + 3 of MarkingPoints, so the two tables must keep the same
// order. Entries 0 and 1 make up home plate, a quad and the triangle on its edge; the triangle's
// fourth point only repeats its third and is left out by the corner count. Entries 2 to 8 and 9 to
// 15 are the two batter's boxes, seven pieces apiece.
const Marking Markings[GROUND_MARKINGS] = {
    {0, 4, {}, {}}, {0, 3, {}, {}},
    box(0, 4, 4, 0.4f), box(0, 4, 3.6f, 0), box(0, 3, 3, 0.3f), box(0, 2, 1.5f, 0), box(0, 8, 7.6f, 0.4f),
    box(0, 2, 2, 0.5f), box(0, 3, 2.7f, 0),
    box(0, 4, 4, 0.4f), box(0, 4, 3.6f, 0), box(0, 3, 3, 0.3f), box(0, 2, 1.5f, 0), box(0, 8, 7.6f, 0.4f),
    box(0, 2, 2, 0.5f), box(0, 3, 2.7f, 0),
    lane(0, 0, 2.2f, 2.5f), box(0, 8, 8, 0), box(0, 8, 8, 0), box(0, 8, 8, 0),
    lane(0, 0, 10, 10), box(0, 10, 10, 0), lane(0, 0, 10, 10), lane(0, 0, 10, 10), box(0, 10, 10, 0),
    lane(0, 0, 10, 10),
};

const int16_t QuadIndex[4] = {0, 1, 2, 3};

// 16.16 product, widened to 64 bits so that the multiplication cannot overflow before the shift.
int32_t fixmul(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 16); }

void setstate(int32_t id, GrodexValue v) {
    if (GrodexDriverTable.setstate) GrodexDriverTable.setstate(id, v);
}

}  // namespace

void GROUND_Setup() {
    for (StadiumRecord &r : StadiumRecords) {
        r.backdrop = GROUND_BACKDROP;
        r.groundtint = GROUND_TINT;
    }
}

// With k in 16.16, 0 keeps c and 0x10000 gives t. For a channel of 200 against 64 at k = 0x8000, d
// is 68 and the result 132. A k outside that range can carry a channel past 0..255, where the mask
// wraps it.
uint32_t GROUND_BlendColour(uint32_t c, uint32_t t, int32_t k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t cc = int32_t(c >> shift & 0xFF), tt = int32_t(t >> shift & 0xFF);
        const int32_t d = int32_t(std::lround(double(cc - tt) * double(k) / 65536.0));
        out |= uint32_t((cc - d) & 0xFF) << shift;
    }
    return out;
}

void GROUND_MarkingColours(int32_t k, int32_t p, uint32_t out[4]) {
    const uint32_t tint = PARK_Current().groundtint;
    // 0xCCCC and 0xE666 are 0.8 and 0.9 in 16.16, so even at full progress the grey goes at most
    // nine tenths of the way to the park's ground tint.
    const int32_t p8 = fixmul(p, 0xCCCC), p9 = fixmul(p, 0xE666);
    const uint32_t grey = 0xC8C8C8, b8 = GROUND_BlendColour(grey, tint, p8), b9 = GROUND_BlendColour(grey, tint, p9);
    uint32_t outer = grey, inner = grey;   // corners 0 and 3, corners 1 and 2
    // The paired cases lie seven apart because the second batter's box repeats the first one's
    // pieces in the same order.
    switch (k) {
    case 0: case 1: outer = inner = 0xF0F0F0; break;
    case 2: case 9: outer = b8, inner = b9; break;
    case 3: case 10: outer = b9, inner = b8; break;
    case 4: case 11: outer = b8; break;
    case 8: case 15: inner = b8; break;
    default: break;
    }
    // The markings fade as well as change colour: alpha is 255 at progress 0 and 51 at 0x10000,
    // where p8 is 0xCCCC. GROUND_BlendColour leaves the top byte zero, so it can simply be ORed
    // in.
    const uint32_t alpha = uint32_t(255 - std::lround(255.0 * double(p8) / 65536.0)) << 24;
    out[0] = out[3] = outer | alpha;
    out[1] = out[2] = inner | alpha;
}

void GROUND_FoulLine(int32_t line, float out[GROUND_FOULQUADS * 12]) {
    for (int32_t q = 0; q < GROUND_FOULQUADS; q++) {
        float *p = out + q * 12;
        if (line == 0) {   // along -x, z 0..26
            const float x0 = float(396 + 320 * q), x1 = x0 + 320;
            const float c[4][2] = {{-x0, 0}, {-x1, 0}, {-x1, 26}, {-x0, 26}};
            for (int i = 0; i < 4; i++) p[i * 3] = c[i][0], p[i * 3 + 1] = 0, p[i * 3 + 2] = c[i][1];
            // p[0] and p[9] are the x of corners 0 and 3, which move to -410 and -386: a slant of
            // 24 across the line's width of 26. The other line does the same with z, giving 387
            // and 411.
            if (q == 0) p[0] += -14, p[9] += 10;   // the home end cut slanted
        } else {           // along +z, x -26..0
            const float z0 = float(397 + 320 * q), z1 = z0 + 320;
            const float c[4][2] = {{-26, z0}, {-26, z1}, {0, z1}, {0, z0}};
            for (int i = 0; i < 4; i++) p[i * 3] = c[i][0], p[i * 3 + 1] = 0, p[i * 3 + 2] = c[i][1];
            if (q == 0) p[2] += -10, p[11] += 14;
        }
    }
}

// The points must come in groups of four and in the units cam was scaled for; a count of zero or
// one above the buffers' 276 draws nothing. The buffers are static, so calls must not overlap.
void GROUND_DrawStrip(int32_t n, const float *points, const CameraRecord &cam, uint32_t colour) {
    static MeshVertex v[GROUND_FOULQUADS * 4];
    static uint32_t codes[GROUND_FOULQUADS * 4];
    if (n <= 0 || n > GROUND_FOULQUADS * 4) return;
    VIEW_ProjectVertices(n, points, cam, v, codes);
    for (int32_t i = 0; i < n; i++) {
        // Alpha is forced opaque here, so the foul lines do not fade with the light progress as
        // the other markings do.
        v[i].colour = colour | 0xFF000000u;
        v[i].spare = 0;
        v[i].u = (i & 3) == 1 || (i & 3) == 2 ? 1.0f : 0.0f;
        v[i].v = (i & 3) >= 2 ? 4.0f : 0.0f;
    }
    for (int32_t i = 0; i + 4 <= n; i += 4) CLIP_DrawIndexedPoly(4, QuadIndex, v + i, codes + i, cam);
}

void GROUND_DrawBase(const CameraRecord &cam, int32_t x, int32_t z) {
    if (!GroundArt.basemodel) return;
    // Three rows of four, with the position in the last column. x and z arrive in field units
    // while cam works in quarter units, hence the factor 4: -1440 becomes -5760. The model itself
    // is halved in size.
    const float matrix[12] = {0.5f, 0, 0, 4.0f * float(x), 0, 0.5f, 0, 0, 0, 0, 0.5f, 4.0f * float(z)};
    CLIP_DrawModel(*GroundArt.basemodel, matrix, cam, GroundArt.base, 0xFFFFFFFF, 0, 0, 0);
}

void GROUND_DrawMarkings(const CameraRecord &drawcam) {
    CameraRecord cam = drawcam;
    // Scales a copy, so the caller's camera keeps its own units. The marking points, the foul
    // lines and the bases below all rely on this scaled camera.
    VIEW_ScaleCamera(&cam, 4.0f);
    float points[GROUND_MARKINGS * 4 * 3];
    for (int32_t i = 0; i < GROUND_MARKINGS * 4; i++) {
        points[i * 3] = MarkingPoints[i][0];
        points[i * 3 + 1] = 0;
        points[i * 3 + 2] = MarkingPoints[i][1];
    }
    MeshVertex v[GROUND_MARKINGS * 4];
    uint32_t codes[GROUND_MARKINGS * 4];
    VIEW_ProjectVertices(GROUND_MARKINGS * 4, points, cam, v, codes);
    SceneSetTexture(nullptr);
    setstate(SCENE_STATE_SEETHROUGH, 1);
    // Mirrors what is bound, starting at 0 to match the null texture set above, so that the
    // texture changes only where the table's flag does. Drawing a textured marking without this
    // step would leave it plain.
    uint32_t textured = 0;
    for (int32_t k = 0; k < GROUND_MARKINGS; k++) {
        const Marking &m = Markings[k];
        uint32_t colours[4];
        GROUND_MarkingColours(k, SceneFrame.lightprogress, colours);
        if (m.textured != textured) {
            textured = m.textured;
            SceneSetTexture(textured ? GroundArt.chalk : nullptr);
        }
        MeshVertex *q = v + 4 * k;
        for (int j = 0; j < 4; j++) {
            q[j].colour = colours[j];
            q[j].spare = 0;
            q[j].u = m.u[j];
            q[j].v = m.v[j];
        }
        CLIP_DrawIndexedPoly(int32_t(m.corners), QuadIndex, q, codes + 4 * k, cam);
    }
    // The foul lines need the chalk bound. The loop leaves it so when the table ends on a textured
    // marking; this covers a table that does not.
    if (!textured) SceneSetTexture(GroundArt.chalk);
    float line[GROUND_FOULQUADS * 12];
    for (int32_t l = 0; l < 2; l++) {
        GROUND_FoulLine(l, line);
        GROUND_DrawStrip(GROUND_FOULQUADS * 4, line, cam, 0xC8C8C8);
    }
    // The see-through state is for the flat markings and must be off again before the base models,
    // which are drawn under a state of their own that is cleared afterwards.
    setstate(SCENE_STATE_SEETHROUGH, 0);
    setstate(SCENE_STATE_BALL, 1);
    GROUND_DrawBase(cam, -20, 1420);
    GROUND_DrawBase(cam, -1440, 1440);
    GROUND_DrawBase(cam, -1420, 20);
    setstate(SCENE_STATE_BALL, 0);
}

// ---- the software road's ground spans ----

#include <cstdio>
#include <cstring>

#include "ballgame/walls.h"
#include "cmn/memory.h"
#include "grodx/scenecalls.h"
#include "shell/paths.h"
#include "win/files.h"
#include "win/shape.h"
#include "win/window.h"

GroundPackRecord GroundPack;
int32_t GroundRows[2];

namespace {

constexpr float ROOT_HALF = 0.70710678118654752f;

// Adjustment of one ground set: a and b shift home plate's texel, counted in low-detail texels,
// and f multiplies the texel size.
struct GroundSet {
    int32_t a, b;
    float f;
};
GroundSet groundset(int32_t set) {
    switch (set) {
    case 1: case 5: case 6: return {0, 15, 0.9f};
    case 7: return {0, -7, 1.0f};
    default: return {0, 0, 1.0f};
    }
}

// Turns a field point by 135 degrees about the vertical axis into the infield image's frame. The
// diagonal between the foul lines, (-1, 0, 1), lands on -z, so the outfield lies towards the
// image's row 0.
void toground(const float p[3], float out[3]) {
    out[0] = -(p[0] + p[2]) * ROOT_HALF;
    out[1] = p[1];
    out[2] = (p[0] - p[2]) * ROOT_HALF;
}

// The row range of projected points by the outline rule.
void rowrange(const int32_t *screen, const float *depth, int32_t n, int32_t closed, int32_t rows, int32_t *top,
              int32_t *bottom) {
    // A closed outline is walked edge by edge back to its first point; an open list is taken as
    // separate pairs. top and bottom are widened, not set, so the caller seeds them with rows and
    // 0, and edges wholly behind the eye leave the range empty.
    for (int32_t i = 0; i + 1 < n + closed; i += closed ? 1 : 2) {
        const int32_t a = i, b = (i + 1) % n;
        const bool fa = depth[a] > 0, fb = depth[b] > 0;
        if (fa && fb) {
            for (int32_t e : {a, b}) {
                *top = std::min(*top, screen[e * 2 + 1]);
                *bottom = std::max(*bottom, screen[e * 2 + 1]);
            }
        } else if (fa || fb) {
            const int32_t front = fa ? a : b;
            *top = std::min(*top, screen[front * 2 + 1]);
            *bottom = std::max(*bottom, screen[front * 2 + 1]);
            // An edge that passes behind the eye runs off the screen, so one side of the range is
            // opened fully. With depths 100 and -100 at rows 50 and 80 the product is 200 x -30,
            // below zero, and top becomes 0; otherwise bottom becomes rows.
            if (int64_t(depth[a] - depth[b]) * (int64_t(screen[a * 2 + 1]) - screen[b * 2 + 1]) < 0) *top = 0;
            else *bottom = rows;
        }
    }
}

}  // namespace

// Depth 16, high detail and set 3 give "fld565_3.qfs"; depth 15, low detail and the same set give
// "sld555_3.qfs".
void GROUND_PackName(int32_t depth, int32_t highdetail, int32_t set, char *out, uint32_t size) {
    snprintf(out, size, depth == 16 ? "%sld565_%d.qfs" : "%sld555_%d.qfs", highdetail ? "f" : "s", set);
}

int32_t GROUND_CheckPack(const void *file, uint32_t bytes, int32_t size, int32_t tile, const uint16_t **infield,
                         const uint16_t **outfield) {
    if (!file || !checkshapefile(file, bytes)) return 0;
    const ShapeHeader *in = findshape(file, "infl"), *out = findshape(file, "outf");
    auto fits = [&](const ShapeHeader *s, int32_t n) {
        if (!s || (s->type & 0x80) || shapedepth(s->type) < 15 || shapedepth(s->type) > 16) return false;
        if (s->width != n || s->height != n) return false;
        // The pixels start right behind the shape's header, two bytes each, and may end exactly at
        // the end of the file.
        const uint8_t *p = reinterpret_cast<const uint8_t *>(s + 1), *end = static_cast<const uint8_t *>(file) + bytes;
        return p + size_t(n) * n * 2 <= end;
    };
    // The output pointers are written only once both images fit, so a refusal leaves the caller's
    // values alone.
    if (!fits(in, size) || !fits(out, tile)) return 0;
    *infield = reinterpret_cast<const uint16_t *>(in + 1);
    *outfield = reinterpret_cast<const uint16_t *>(out + 1);
    return 1;
}

// Takes over the block whatever the result: a refused file is purged here. The old pack is freed
// first, so file must not be the block GroundPack already holds.
int32_t GROUND_UsePack(void *file, uint32_t bytes, int32_t highdetail, int32_t set) {
    GROUND_Free();
    GroundPackRecord &g = GroundPack;
    const int32_t size = highdetail ? 1024 : 512, tile = highdetail ? 128 : 64;
    if (!GROUND_CheckPack(file, bytes, size, tile, &g.infield, &g.outfield)) {
        if (file) purgememadr(file);
        return 0;
    }
    const GroundSet s = groundset(set);
    g.file = file;
    g.size = size;
    g.tile = tile;
    // Home plate sits at texel (256, 448) of 512 or (512, 896) of 1024 before the set's shift,
    // which doubles with the detail: set 1 gives b = 463 or 926. The scale halves in turn, so both
    // sizes cover the same 3276.8 units when f is 1.
    g.a = highdetail ? 2 * s.a + 512 : s.a + 256;
    g.b = highdetail ? 2 * s.b + 896 : s.b + 448;
    g.scale = s.f * (highdetail ? 3.2f : 6.4f);
    // Tests a 16.16 coordinate in one step: for size 512 the mask is 0xFE000000, and any bit under
    // it means the texel is below 0 or past 511. This needs a size that is a power of two.
    g.wrapmask = ~(uint32_t(size) * 65536u - 1u);
    const float as = float(g.a) * g.scale, bs = float(g.b) * g.scale, ss = float(size) * g.scale;
    const float c[12] = {-as, 0, -bs, -as, 0, ss - bs, ss - as, 0, ss - bs, ss - as, 0, -bs};
    std::memcpy(g.corners, c, sizeof c);
    // The outline is built once per pack by GROUND_DrawSpans, so the walls must be in place before
    // the first spans after this call.
    g.outlinebuilt = 0;
    return 1;
}

void GROUND_Load() {
    if (SceneDevice.kind != SCENE_SOFTWARE) return;
    char name[32];
    GROUND_PackName(DisplaySize().depth, SceneDevice.highdetailground, PARK_Current().groundset, name, sizeof name);
    void *file = loadpackadrquiet(PATH_StadiumArt1(name), 0);
    const uint32_t bytes = file ? uint32_t(memblocksize(file)) : 0;
    // Only an absent file is reported; one that was loaded but refused has already been purged by
    // GROUND_UsePack.
    if (!GROUND_UsePack(file, bytes, SceneDevice.highdetailground, PARK_Current().groundset) && file == nullptr)
        fprintf(stderr, "park %s: the ground pack %s is missing; the ground is not drawn\n", PARK_Current().code, name);
}

void GROUND_Free() {
    if (GroundPack.file) purgememadr(GroundPack.file);
    GroundPack.file = nullptr;
    GroundPack.infield = GroundPack.outfield = nullptr;
}

// Turns the hit from world units into texels by dividing by the pack's scale, so a pack must have
// been accepted first. Any result other than 1 is passed on with the point unscaled.
int32_t GROUND_ScreenToGround(int32_t x, int32_t y, const CameraRecord &inverse, float out[3]) {
    const int32_t hit = VIEW_ScreenToGround(inverse, int16_t(x), int16_t(y), out);
    if (hit != 1) return hit;
    out[0] /= GroundPack.scale;
    out[2] /= GroundPack.scale;
    return 1;
}

void GROUND_DrawSpans(const CameraRecord &draw) {
    // Cleared before any early return, so that a frame without ground reports an empty range.
    GroundRows[0] = GroundRows[1] = 0;
    GroundPackRecord &g = GroundPack;
    if (!g.file || CurrentWindow.bpp < 15 || CurrentWindow.bpp > 16) return;
    const DisplaySizeRecord d = DisplaySize();
    const int32_t width = std::min(d.width, CurrentWindow.width);
    const bool half = SceneWindows.halfheight != 0;
    const int32_t rows = half ? d.height / 2 : d.height;
    float eye[3];
    const float worldeye[3] = {float(CurrentView.eyex), float(CurrentView.eyey), float(CurrentView.eyez)};
    toground(worldeye, eye);
    // The view turned into the infield image's frame, and its picking record.
    const CameraParams params{VIEW_AngleRadians(CurrentView.pitch), VIEW_AngleRadians(CurrentView.yaw + 0x6000), 0,
                          {eye[0], eye[1], eye[2]}, width, rows, 0, 0,
                          VIEW_AngleRadians(CurrentView.halfh), VIEW_AngleRadians(CurrentView.halfv)};
    CameraRecord ground, inverse;
    // The eye was turned by toground and the yaw gets the matching 0x6000; change one and the
    // other must follow. The inverse record is made from the finished ground camera, so this order
    // matters.
    VIEW_SetCamera(&ground, params);
    VIEW_SetInverseCamera(ground, &inverse, params);
    if (!g.outlinebuilt) {
        g.outlinecount = 0;
        for (int32_t i = 0; i < Wall.count && i < WALL_MAXPOINTS; i++)
            for (const WallPoint &p : {Wall.segments[i].a, Wall.segments[i].b}) {
                const float len = std::sqrt(float(p.x) * p.x + float(p.z) * p.z);
                // Pushes a wall point 1120 units further from home along its own direction: at
                // distance 4000, k is 1.28. A point at home has no direction and stays put, which
                // also avoids dividing by zero.
                const float k = len > 0 ? (len + 1120.0f) / len : 1.0f;
                float *o = g.outline + g.outlinecount++ * 3;
                o[0] = float(p.x) * k, o[1] = 0, o[2] = float(p.z) * k;
            }
        g.outlinebuilt = 1;
    }
    static int32_t screen[2 * 2 * WALL_MAXPOINTS];
    static float depth[2 * WALL_MAXPOINTS];
    int32_t top = rows, bottom = 0;
    VIEW_ProjectPoints(g.outlinecount, g.outline, draw, screen, depth);
    rowrange(screen, depth, g.outlinecount, 0, rows, &top, &bottom);
    top = std::max(top, 0);
    bottom = std::min(bottom, rows);
    int32_t cs[8];
    float cd[4];
    // The image's corners are already in the turned frame, so they go through the ground camera,
    // while the wall outline above is in field coordinates and uses the frame's own.
    VIEW_ProjectPoints(4, g.corners, ground, cs, cd);
    int32_t t2 = rows, b2 = 0;
    rowrange(cs, cd, 4, 1, rows, &t2, &b2);
    GroundRows[0] = top;
    GroundRows[1] = bottom;
    static uint16_t buffer[WIN_MAXWIDTH];
    const int32_t S = g.size, T = g.tile;
    for (int32_t y = top; y < bottom; y++) {
        float l[3], r[3];
        // Both ends of the row must hit the ground, or the row is left as it was. The right end is
        // taken at width, one past the last pixel, so that dividing by width gives the exact step
        // per pixel.
        if (GROUND_ScreenToGround(0, y, inverse, l) != 1 || GROUND_ScreenToGround(width, y, inverse, r) != 1) continue;
        const int32_t u = VIEW_Truncate((l[0] + float(g.a)) * 65536.0f), v = VIEW_Truncate((l[2] + float(g.b)) * 65536.0f);
        const int32_t du = VIEW_Truncate((r[0] - l[0]) * 65536.0f / float(width));
        const int32_t dv = VIEW_Truncate((r[2] - l[2]) * 65536.0f / float(width));
        const int32_t ru = VIEW_Truncate((r[0] + float(g.a)) * 65536.0f), rv = VIEW_Truncate((r[2] + float(g.b)) * 65536.0f);
        const bool inside = !(uint32_t(u) & g.wrapmask) && !(uint32_t(v) & g.wrapmask) && !(uint32_t(ru) & g.wrapmask) &&
                            !(uint32_t(rv) & g.wrapmask);
        // Rows outside the image's range use the tile alone. When both ends lie in the image, so
        // does everything between, and no pixel needs a test; the remaining rows may cross its
        // border and are tested pixel by pixel.
        const int kind = y < t2 || y >= b2 ? 0 : inside ? 1 : 2;
        // Unsigned, so stepping past either end wraps without overflow. The tile's mask then
        // repeats it in both directions: for T = 64, texel 600 reads 24 and texel -1 reads 63.
        uint32_t uu = uint32_t(u), vv = uint32_t(v);
        for (int32_t x = 0; x < width; x++, uu += uint32_t(du), vv += uint32_t(dv)) {
            const bool in = kind == 1 || (kind == 2 && !(uu & g.wrapmask) && !(vv & g.wrapmask));
            buffer[x] = in ? g.infield[size_t((vv >> 16) & uint32_t(S - 1)) * size_t(S) + ((uu >> 16) & uint32_t(S - 1))]
                           : g.outfield[size_t((vv >> 16) & uint32_t(T - 1)) * size_t(T) + ((uu >> 16) & uint32_t(T - 1))];
        }
        const int32_t row = half ? 2 * y : y;
        if (row < CurrentWindow.height) std::memcpy(windowpixel(CurrentWindow, 0, row), buffer, size_t(width) * 2);
    }
}
