/*
 * Runs a set of firework bursts and brightens the palette as they go off. FIREWORKS_RequestRestart
 * only raises a flag; the next FIREWORKS_Frame with no menu open takes a palette snapshot, builds
 * the colours and arms the bursts. From then on each frame counts the timers down, steps and draws
 * the bursts whose time has come, and restarts those whose particles have died. Fireworks holds
 * the modes, timers and flash, while a FireworkBurst keeps its particles and a ring of past
 * positions from which the trail is drawn.
 */
#include "scene/fireworks.h"

#include <algorithm>
#include <cmath>

#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "cmn/random.h"
#include "scene/hud.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "scene/zone3d.h"
#include "grodx/scenecalls.h"
#include "win/palette.h"

FireworkBurst FireworkBursts[FIREWORK_BURSTS];
FireworksState Fireworks;

namespace {

constexpr int32_t SOUND_FIREWORKBANG = 137;

float unit() { return float(getrandom() & 0x7FFF) / 32768.0f; }

// A mode other than the next burst's, so two neighbours never restart alike.
int32_t freshmode(int32_t b) {
    const int32_t other = Fireworks.mode[(b + 1) % FIREWORK_BURSTS];
    int32_t m;
    do m = int32_t(getrandom() % 5); while (m == other);
    return m;
}

}  // namespace

void FIREWORKS_RequestRestart() { Fireworks.restart = 1; }

void FIREWORKS_BuildColours() {
    // Each older trail step is darker. Step 0 has p = 240 and q = 20, step 4 has 144 and 12; n for
    // step 1 is 229.5 cut to 229. The terms reach 0 at k = 10, so a trail longer than 11 steps
    // would wrap the unsigned values.
    for (int32_t k = 0; k < FIREWORK_TRAIL; k++) {
        const uint32_t p = uint32_t(240 - 24 * k), q = uint32_t(20 - 2 * k), m = uint32_t(100 - 10 * k);
        const uint32_t n = uint32_t(double(2550 - 255 * k) * 0.1);
        auto argb = [](uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; };
        Fireworks.colours[k][0] = argb(p, q, q);
        Fireworks.colours[k][1] = argb(q, p, q);
        Fireworks.colours[k][2] = argb(m, m, n);
        Fireworks.colours[k][3] = argb(p, p, q);
    }
}

void FIREWORKS_StartBurst(FireworkBurst *b) {
    SOUND_OnBurstEffect();
    float centre[3];
    centre[0] = float(-1200 - int32_t(getrandom() & 1023));
    centre[1] = float(900 + int32_t(getrandom() & 255));
    centre[2] = float(1200 + int32_t(getrandom() & 1023));
    const float base = 14.0f + 15.0f * unit();
    const float spread = float(int32_t(4.0f + 13.0f * unit()));
    // An odd count from 33 to 97, used below without a clamp, so FIREWORK_PARTICLES must be at
    // least 97. Larger bursts get smaller squares: 400 / 33 = 12, but 400 / 97 = 4.
    const int32_t n = 33 + 2 * int32_t(getrandom() % 33);
    b->size = 400 / n + int32_t(getrandom() & 7);
    b->gravity = 0.07f + 0.06f * unit();
    b->drag = 0.005f + 0.012f * unit();
    b->changechance = (getrandom() & 3) == 0 ? 0.1f * unit() : 0.0f;
    b->traillength = std::min(5, 2 + int32_t(getrandom() % 5));
    b->count = n;
    b->slot = 0;
    b->reserved = 0;
    for (int32_t i = 0; i < n; i++) {
        for (auto &slot : b->trail) std::copy(centre, centre + 3, slot[i]);
        const float a = 6.2831853f * unit();
        // The acos of a value spread evenly over -1 to 1 spreads the directions evenly over the
        // sphere; a plain random angle would crowd them at the poles.
        const float e = std::acos(2.0f * unit() - 1.0f);
        const float s = unit() * spread + base;
        b->velocity[i][0] = s * std::cos(e);
        b->velocity[i][1] = s * std::sin(e) * std::sin(a);
        b->velocity[i][2] = s * std::sin(e) * std::cos(a);
        b->life[i] = 64 + int32_t(getrandom() & 63);
    }
}

int32_t FIREWORKS_Step(FireworkBurst *b, int32_t ticks) {
    const int32_t next = (b->slot + 1) % FIREWORK_TRAIL;
    const int32_t n = std::clamp(b->count, 0, FIREWORK_PARTICLES);
    bool alive = false;
    for (int32_t i = 0; i < n; i++) {
        float *v = b->velocity[i];
        // Each sub-step starts again from the current point: the particle
        // moves one velocity a call, only its velocity and life feel the ticks.
        for (int32_t t = 0; t < ticks && b->life[i] > 0; t++) {
            for (int c = 0; c < 3; c++) b->trail[next][i][c] = b->trail[b->slot][i][c] + v[c];
            v[0] -= b->drag * v[0];
            v[2] -= b->drag * v[2];
            v[1] = v[1] - b->drag * v[1] - b->gravity;
            b->life[i]--;
        }
        if (b->life[i] > 0) alive = true;
    }
    b->slot = next;
    return alive ? 0 : 1;
}

void FIREWORKS_Draw(const CameraRecord &cam, const FireworkBurst &b, int32_t mode) {
    const bool software = SceneDevice.kind == SCENE_SOFTWARE;
    if (software) ZONE3D_NewRect();
    const DisplaySizeRecord d = DisplaySize();
    const int32_t n = std::clamp(b.count, 0, FIREWORK_PARTICLES);
    const int32_t steps = std::clamp(b.traillength, 0, FIREWORK_TRAIL);
    const int32_t colourmode = std::clamp(mode, 0, 4);
    int32_t screen[FIREWORK_PARTICLES * 2];
    float depth[FIREWORK_PARTICLES];
    for (int32_t t = 0; t < steps; t++) {
        const int32_t slot = (b.slot - t + FIREWORK_TRAIL) % FIREWORK_TRAIL;
        VIEW_ProjectPoints(n, &b.trail[slot][0][0], cam, screen, depth);
        const float edge = float(b.size - 2 * t);
        for (int32_t i = 0; i < n; i++) {
            // Life also cuts the trail: a particle with 2 ticks left shows steps 0 and 1 only, and
            // a dead one shows none. The negated test drops a NaN depth too.
            if (b.life[i] <= t || !(depth[i] > 3.0f)) continue;
            const uint32_t colour = Fireworks.colours[t][colourmode == 4 ? i % 4 : colourmode];
            const int32_t w = int32_t(std::max(2.0f, edge * cam.scalex / depth[i]));
            const int32_t h = int32_t(std::max(2.0f, edge * cam.scaley / depth[i]));
            const int32_t x = screen[i * 2], y = screen[i * 2 + 1];
            // Dropped whole, not clipped: a cut square would read as a
            // different size at the edge.
            if (x < 0 || y < 0 || int64_t(x) + w >= d.width || int64_t(y) + h >= d.height) continue;
            if (software) {
                ZONE3D_ExtendRect(x, y);
                ZONE3D_ExtendRect(x + w, y + h);
            }
            HUD_FillRect(x, y, w, h, colour);
        }
    }
}

void FIREWORKS_Frame(const CameraRecord &cam) {
    if (GameArea.status.menuopen) return;
    if (Fireworks.restart) {
        // The snapshot is the base for every later flash; adding to the live palette instead would
        // let the brightness pile up.
        getpalette(0, 256, Fireworks.palette);
        FIREWORKS_BuildColours();
        for (int32_t b = 0; b < FIREWORK_BURSTS; b++) {
            Fireworks.mode[b] = freshmode(b);
            FIREWORKS_StartBurst(&FireworkBursts[b]);
        }
        Fireworks.timer[0] = 0;
        Fireworks.timer[1] = 30 + int32_t(getrandom() & 31);
        Fireworks.timer[2] = 90 + int32_t(getrandom() & 31);
        Fireworks.timer[3] = 30 + int32_t(getrandom() & 31);
        Fireworks.timer[4] = 90 + int32_t(getrandom() & 31);
        Fireworks.restart = 0;
    }
    const int32_t ticks = int32_t(std::min<uint32_t>(GameArea.timing.frameTicks, 1000));
    for (int32_t b = 0; b < FIREWORK_BURSTS; b++) {
        FireworkBurst &burst = FireworkBursts[b];
        int32_t &timer = Fireworks.timer[b];
        timer -= ticks;
        if (timer <= 0) {
            // The bang sounds once, when the timer falls to -6 or lower; setting -100 closes the
            // window. With 4 ticks a frame, 3 goes to -1, -5, -9, bangs, then continues at -104. A
            // frame that lands at -100 or below directly makes no bang.
            if (timer > -100 && timer <= -6) {
                timer = -100;
                const int32_t m = Fireworks.mode[b];
                const float add = float(burst.size);
                if (m == 0 || m == 3 || m == 4) Fireworks.flash[0] += add;
                if (m == 1 || m == 3 || m == 4) Fireworks.flash[1] += add;
                if (m == 2 || m == 4) Fireworks.flash[2] += add;
                AUDIO_Event(SOUND_FIREWORKBANG, -1, -1, -1);
            }
            if (FIREWORKS_Step(&burst, ticks) == 0) {
                FIREWORKS_Draw(cam, burst, Fireworks.mode[b]);
            } else {
                Fireworks.mode[b] = freshmode(b);
                FIREWORKS_StartBurst(&burst);
                timer = int32_t(getrandom() & 31);
            }
        }
        // One draw for each tick, so the chance of a colour change follows time, not frame rate.
        // The new mode may match a neighbour's.
        for (int32_t t = 0; t < ticks; t++)
            if (unit() < burst.changechance) Fireworks.mode[b] = int32_t(getrandom() % 5);
    }
    uint32_t entries[256];
    for (int32_t i = 0; i < 256; i++) {
        uint32_t out = 0;
        for (int c = 0; c < 3; c++) {
            const int shift = 16 - 8 * c;
            const float v = float(Fireworks.palette[i] >> shift & 0xFF) + Fireworks.flash[c];
            out |= uint32_t(std::min(v, 255.0f)) << shift;
        }
        entries[i] = out;
    }
    setpaletteargb(0, 256, entries);
    // The fade comes after the upload, so a new flash is shown once at full strength. A flash of
    // 12 is gone after 24 ticks.
    for (float &f : Fireworks.flash) f = std::max(0.0f, f - 0.5f * float(ticks));
}
