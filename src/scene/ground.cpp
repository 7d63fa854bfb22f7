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

constexpr Marking box(float v0, float v1, float v2, float v3) { return {1, 4, {1, 1, 0, 0}, {v0, v1, v2, v3}}; }
constexpr Marking lane(float v0, float v1, float v2, float v3) { return {1, 4, {0, 1, 1, 0}, {v0, v1, v2, v3}}; }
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
    const int32_t p8 = fixmul(p, 0xCCCC), p9 = fixmul(p, 0xE666);
    const uint32_t grey = 0xC8C8C8, b8 = GROUND_BlendColour(grey, tint, p8), b9 = GROUND_BlendColour(grey, tint, p9);
    uint32_t outer = grey, inner = grey;   // corners 0 and 3, corners 1 and 2
    switch (k) {
    case 0: case 1: outer = inner = 0xF0F0F0; break;
    case 2: case 9: outer = b8, inner = b9; break;
    case 3: case 10: outer = b9, inner = b8; break;
    case 4: case 11: outer = b8; break;
    case 8: case 15: inner = b8; break;
    default: break;
    }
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
            if (q == 0) p[0] += -14, p[9] += 10;   // the home end cut slanted
        } else {           // along +z, x -26..0
            const float z0 = float(397 + 320 * q), z1 = z0 + 320;
            const float c[4][2] = {{-26, z0}, {-26, z1}, {0, z1}, {0, z0}};
            for (int i = 0; i < 4; i++) p[i * 3] = c[i][0], p[i * 3 + 1] = 0, p[i * 3 + 2] = c[i][1];
            if (q == 0) p[2] += -10, p[11] += 14;
        }
    }
}

void GROUND_DrawStrip(int32_t n, const float *points, const CameraRecord &cam, uint32_t colour) {
    static MeshVertex v[GROUND_FOULQUADS * 4];
    static uint32_t codes[GROUND_FOULQUADS * 4];
    if (n <= 0 || n > GROUND_FOULQUADS * 4) return;
    VIEW_ProjectVertices(n, points, cam, v, codes);
    for (int32_t i = 0; i < n; i++) {
        v[i].colour = colour | 0xFF000000u;
        v[i].spare = 0;
        v[i].u = (i & 3) == 1 || (i & 3) == 2 ? 1.0f : 0.0f;
        v[i].v = (i & 3) >= 2 ? 4.0f : 0.0f;
    }
    for (int32_t i = 0; i + 4 <= n; i += 4) CLIP_DrawIndexedPoly(4, QuadIndex, v + i, codes + i, cam);
}

void GROUND_DrawBase(const CameraRecord &cam, int32_t x, int32_t z) {
    if (!GroundArt.basemodel) return;
    const float matrix[12] = {0.5f, 0, 0, 4.0f * float(x), 0, 0.5f, 0, 0, 0, 0, 0.5f, 4.0f * float(z)};
    CLIP_DrawModel(*GroundArt.basemodel, matrix, cam, GroundArt.base, 0xFFFFFFFF, 0, 0, 0);
}

void GROUND_DrawMarkings(const CameraRecord &drawcam) {
    CameraRecord cam = drawcam;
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
    if (!textured) SceneSetTexture(GroundArt.chalk);
    float line[GROUND_FOULQUADS * 12];
    for (int32_t l = 0; l < 2; l++) {
        GROUND_FoulLine(l, line);
        GROUND_DrawStrip(GROUND_FOULQUADS * 4, line, cam, 0xC8C8C8);
    }
    setstate(SCENE_STATE_SEETHROUGH, 0);
    setstate(SCENE_STATE_BALL, 1);
    GROUND_DrawBase(cam, -20, 1420);
    GROUND_DrawBase(cam, -1440, 1440);
    GROUND_DrawBase(cam, -1420, 20);
    setstate(SCENE_STATE_BALL, 0);
}
