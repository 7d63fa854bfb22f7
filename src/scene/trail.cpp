/*
 * Keeps a ring of twelve knob and tip samples and, from the second sample on, draws a quad between
 * neighbouring samples. TrailState holds the write position and how many older samples count;
 * switching on from off clears both, so a trail started after a stop is not joined to the old one.
 * TRAIL_Draw does not look at the on flag, so its caller has to test it.
 */
#include "scene/trail.h"

#include <cstring>

#include "grodx/grodex.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "grodx/scenecalls.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "scene/zone3d.h"

TrailStateRecord TrailState;
TrailSample TrailSamples[TRAIL_SAMPLES];

const float TrailFade[TRAIL_SAMPLES] = {0.0f,   0.083f, 0.167f, 0.25f,  0.333f, 0.416f,
                                        0.499f, 0.583f, 0.666f, 0.749f, 0.833f, 0.916f};

const TrailColourRow TrailColours[3] = {
    {0, 0.15f, 0.14f, 0.14f, 0.14f},
    {1, 1.0f, 0.462f, 0.36f, 0.14f},
    {1, 1.0f, 0.4675f, 0.1955f, 0.0f},
};

namespace {

void meshquad(const MeshVertex *v, const uint8_t *codes) {
    static const uint32_t quad[4] = {0, 1, 2, 3};
    rdrawquadmesh(1, v, 4, quad, codes);
}
int32_t driverstate(int32_t id) { return int32_t(rgetstate(id)); }
void driversetstate(int32_t id, int32_t value) { GRODEX_setstatecached(id, value); }

// C++ remainders keep the sign of the dividend, so a negative kind is moved up into 0..2: -1 gives
// row 2.
int32_t kindrow(int32_t batkind) {
    const int32_t k = batkind % 3;
    return k < 0 ? k + 3 : k;
}

uint32_t channel(float v) {
    const int32_t c = VIEW_Truncate(255.0f * v);
    return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
}

}  // namespace

TrailSubmitTable TrailSubmit = {rtransformpoints, meshquad, driverstate, driversetstate};

void TRAIL_Reset() {
    TrailState.slot = 0;
    TrailState.earlier = 0;
}

void TRAIL_Start() {
    if (!TrailState.on) TRAIL_Reset();
    TrailState.on = 1;
}

void TRAIL_Stop() { TrailState.on = 0; }

uint32_t TRAIL_IsOn() { return TrailState.on; }

// Only the change from off to on clears the ring; asking for on again leaves a running trail
// whole.
void TRAIL_SetOn(uint32_t on) {
    if (on && !TrailState.on) TRAIL_Reset();
    TrailState.on = on ? 1 : 0;
}

// The fade darkens the colour channels and leaves alpha alone. Kind 1 at fade 0.916 gives red 107,
// green 84, blue 32 and alpha 255.
uint32_t TRAIL_TipColour(int32_t batkind, float fade) {
    const TrailColourRow &r = TrailColours[kindrow(batkind)];
    return channel(r.alpha) << 24 | channel(fade * r.red) << 16 | channel(fade * r.green) << 8 | channel(fade * r.blue);
}

void TRAIL_Draw(const float points[2][3], int32_t batkind) {
    if (SceneDevice.kind == SCENE_SOFTWARE) return;
    TrailStateRecord &s = TrailState;
    // The state is open to other code, so an index out of range goes back to 0 before it reaches
    // the arrays.
    if (s.slot < 0 || s.slot >= TRAIL_SAMPLES) s.slot = 0;
    if (s.earlier < 0 || s.earlier >= TRAIL_SAMPLES) s.earlier = 0;
    std::memcpy(TrailSamples[s.slot].knob, points[0], sizeof TrailSamples[s.slot].knob);
    std::memcpy(TrailSamples[s.slot].tip, points[1], sizeof TrailSamples[s.slot].tip);
    // A first sample has no neighbour to join, so it is stored and nothing is drawn.
    if (s.earlier == 0) {
        s.earlier = 1;
        s.slot = (s.slot + 1) % TRAIL_SAMPLES;
        return;
    }
    MeshVertex projected[TRAIL_SAMPLES * 2];
    uint8_t codes[TRAIL_SAMPLES * 2];
    // Relies on TrailSample being six packed floats: sample k projects to entries 2k (knob) and 2k
    // + 1 (tip). Slots not yet filled are projected too, but the loop below does not read them.
    TrailSubmit.project(TRAIL_SAMPLES * 2, &TrailSamples[0].knob[0], projected, codes);
    const int32_t entry = TrailSubmit.getstate(104);
    const TrailColourRow &row = TrailColours[kindrow(batkind)];
    const int32_t n = s.earlier;
    // Sample j steps back from the newest fades by TrailFade[n - j].
    for (int32_t j = 0; j < n; ++j) {
        // Adding the ring size keeps the remainder from going negative: slot 1 with j = 3 gives
        // now 10 and before 9.
        const int32_t now = (s.slot - j + TRAIL_SAMPLES) % TRAIL_SAMPLES;
        const int32_t before = (now + TRAIL_SAMPLES - 1) % TRAIL_SAMPLES;
        // The corners run round the outline, knob, tip, older tip, older knob, so the quad does
        // not cross itself. The codes must keep the same order.
        MeshVertex v[4] = {projected[2 * now], projected[2 * now + 1], projected[2 * before + 1], projected[2 * before]};
        const uint8_t c[4] = {codes[2 * now], codes[2 * now + 1], codes[2 * before + 1], codes[2 * before]};
        for (MeshVertex &x : v) x.colour = 0, x.spare = 0, x.u = x.v = 0;
        // Neighbouring quads use the same fade on their shared edge. With n = 3 the tips go 0.25,
        // 0.167, 0.083, 0 from newest to oldest. Knob vertices keep colour 0.
        v[1].colour = TRAIL_TipColour(batkind, TrailFade[n - j]);
        v[2].colour = TRAIL_TipColour(batkind, TrailFade[n - j - 1]);
        TrailSubmit.setstate(104, row.state104);
        TrailSubmit.drawquad(v, c);
        if (CAMERA_StaticCount() != 0) {
            ZONE3D_NewRect();
            for (const MeshVertex &x : v) ZONE3D_ExtendRect(VIEW_Truncate(x.x), VIEW_Truncate(x.y));
        }
    }
    // Stops at 11, the last index of TrailFade; from then on the newest sample overwrites the
    // oldest.
    if (s.earlier < TRAIL_SAMPLES - 1) ++s.earlier;
    s.slot = (s.slot + 1) % TRAIL_SAMPLES;
    TrailSubmit.setstate(104, entry);
}
