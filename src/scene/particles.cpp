/*
 * Runs dust effects from a fixed pool of particles threaded on two lists, used and free.
 * PARTICLE_Init has to chain the free list first; until then allocation fails.
 * PARTICLE_StartEmitter claims a slot and spawns its whole burst at once, after which
 * PARTICLE_Update moves and retires the particles and PARTICLE_Draw puts them on the screen. The
 * emitter only remembers where, which way and how long ago the burst began, so that
 * PARTICLE_Rebuild can throw the particles away and spawn them anew.
 */
#include "scene/particles.h"

#include <algorithm>
#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/fixmath.h"
#include "cmn/ticks.h"
#include "drivers/grodexdriver.h"
#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "grodx/scenecalls.h"
#include "scene/hud.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "scene/view.h"

DustEmitter DustEmitters[DUST_EMITTERS];
ParticlePool Particles;

namespace {

struct SprayRow {
    // radial is the starting distance along the heading, negative for behind, and speed is in
    // field units a tick. A particle gains its starting size once every growthdivisor ticks: 45
    // ticks at 5.556 add about 8.1, so it ends some 9.1 times as large.
    float angle, radial, speed, growthdivisor;
    int32_t life, growthtime;
    uint8_t r, g, b;
};
// The first five rows are the quick dirt thrown ahead; the last three the
// slow cloud left behind.
constexpr SprayRow SprayTable[8] = {
    {0.08f, -16, 0.373f, 5.556f, 100, 45, 64, 46, 34}, {-0.1f, -8, 0.56f, 3.33f, 100, 45, 64, 64, 64},
    {0.1f, -4, 0.747f, 2.22f, 100, 45, 64, 46, 34},    {0, 0, 1.027f, 1.889f, 100, 45, 64, 64, 64},
    {0, 4, 1.4f, 1.222f, 100, 45, 64, 46, 34},         {0, 0, 0.48f, 2.5f, 200, 200, 64, 40, 36},
    {0, -16, 0.34f, 3.4f, 200, 200, 64, 40, 36},       {0, -32, 0.275f, 3.75f, 200, 200, 64, 40, 36},
};

bool off() { return SceneDevice.kind == SCENE_SOFTWARE || SceneDevice.kind == SCENE_NODEVICE; }

int32_t now() { return int32_t(TimerTicks.load()); }

void dress(ParticleNode *n) {
    const GameTexture &t = GameTextureTable[DUST_TEXTURE];
    n->texture = t.texture;
    for (int i = 0; i < 4; i++) {
        n->u[i] = t.rect[i * 2];
        n->v[i] = t.rect[i * 2 + 1];
    }
    n->widthfactor = n->heightfactor = 2.0f;
}

int32_t setstate(int32_t id, GrodexValue value) {
    return GrodexDriverTable.setstate ? GrodexDriverTable.setstate(id, value) : 0;
}

}  // namespace

void PARTICLE_Init() {
    Particles = {};
    for (int32_t i = 0; i < DUST_NODES; i++) Particles.nodes[i].next = i + 1 < DUST_NODES ? &Particles.nodes[i + 1] : nullptr;
    Particles.free = &Particles.nodes[0];
    std::memset(DustEmitters, 0, sizeof DustEmitters);
}

// Moves the head of the free list to the front of the used list, or returns null when none is
// left. Apart from birth and the links the node keeps its old contents, so the spawner must set
// every other field.
ParticleNode *PARTICLE_Alloc() {
    ParticleNode *n = Particles.free;
    if (!n || Particles.count >= DUST_NODES) return nullptr;
    Particles.free = n->next;
    Particles.count++;
    n->previous = nullptr;
    n->next = Particles.used;
    if (Particles.used) Particles.used->previous = n;
    Particles.used = n;
    n->birth = now();
    return n;
}

// The node must be on the used list: freeing it twice would lower the count again and tangle both
// lists.
void PARTICLE_Free(ParticleNode *n) {
    if (!n) return;
    Particles.count--;
    if (n->previous) n->previous->next = n->next;
    else Particles.used = n->next;
    if (n->next) n->next->previous = n->previous;
    n->previous = nullptr;
    n->next = Particles.free;
    Particles.free = n;
}

void PARTICLE_FreeAll() {
    while (Particles.used) PARTICLE_Free(Particles.used);
}

void PARTICLE_SpawnSpray(const int32_t position[3], float heading, int32_t elapsed) {
    for (const SprayRow &row : SprayTable) {
        // Rows that would already have died are left out; at 120 ticks only the three slow ones
        // remain.
        if (row.life <= elapsed) continue;
        ParticleNode *n = PARTICLE_Alloc();
        // A full spray takes 8 nodes, so three of them use up the pool of 24; when it runs dry the
        // rest of the burst is dropped.
        if (!n) return;
        n->kind = DUST_SPRAY;
        n->life = row.life;
        n->growthtime = row.growthtime;
        n->inverselife = 1.0f / float(row.life);
        n->growthrate = 1.0f / row.growthdivisor;
        n->age = elapsed;
        n->last = n->birth;
        n->colour[0] = row.r;
        n->colour[1] = row.g;
        n->colour[2] = row.b;
        n->colour[3] = 0;
        dress(n);
        int32_t s, c;
        angsincos(int32_t(heading + row.angle), &s, &c);
        // The sine and cosine come scaled by 65536. The cosine steers x and the sine z, for the
        // starting offset as well as the velocity.
        const float cf = float(c) / 65536.0f, sf = float(s) / 65536.0f;
        n->position[0] = float(position[0]) + cf * row.radial;
        n->position[1] = 0.0f;
        n->position[2] = float(position[2]) + sf * row.radial;
        n->velocity[0] = cf * row.speed;
        // Tells the five quick rows from the slow ones by address, which works only because the
        // loop takes each row by reference; a copy would lie outside the table.
        n->velocity[1] = &row < &SprayTable[5] ? -0.16f : -0.04f;
        n->velocity[2] = sf * row.speed;
        for (int k = 0; k < 3; k++) n->position[k] += n->velocity[k] * float(elapsed);
    }
}

void PARTICLE_SpawnPuff(const int32_t position[3], int32_t elapsed) {
    if (elapsed >= 50) return;
    ParticleNode *n = PARTICLE_Alloc();
    if (!n) return;
    n->kind = DUST_PUFF;
    n->life = n->growthtime = 50;
    n->inverselife = 0.02f;
    n->growthrate = 1.0f / 6.0f;
    n->age = elapsed;
    n->last = n->birth;
    n->colour[0] = 123;
    n->colour[1] = 86;
    n->colour[2] = 23;
    n->colour[3] = 0;
    dress(n);
    for (int k = 0; k < 3; k++) n->position[k] = float(position[k]);
    n->velocity[0] = n->velocity[2] = 0.0f;
    n->velocity[1] = -0.2f;
    n->position[1] += n->velocity[1] * float(elapsed);
}

int32_t PARTICLE_StartEmitter(int32_t kind, const int32_t position[3], const float *heading) {
    if (off() || GameArea.status.menuopen || (kind != DUST_SPRAY && kind != DUST_PUFF)) return 0;
    // Checked before a slot is claimed, since the heading is read through the pointer below.
    if (kind == DUST_SPRAY && !heading) return 0;
    for (DustEmitter &e : DustEmitters) {
        if (e.active) continue;
        e = {};
        e.active = 1;
        e.kind = uint16_t(kind);
        std::copy(position, position + 3, e.position);
        // This outlasts the longest spray row, which lives 200 ticks.
        e.duration = 255;
        e.start = now();
        e.heading = kind == DUST_SPRAY ? *heading : 0.0f;
        if (kind == DUST_SPRAY) PARTICLE_SpawnSpray(position, e.heading, 0);
        else PARTICLE_SpawnPuff(position, 0);
        return 1;
    }
    return 0;
}

void PARTICLE_StepEmitters() {
    if (off()) return;
    for (DustEmitter &e : DustEmitters) {
        if (!e.active) continue;
        e.age = uint16_t(now() - e.start);
        // Clearing the whole record also drops the active mark, which frees the slot for
        // PARTICLE_StartEmitter.
        if (e.age >= e.duration) e = {};
    }
}

void PARTICLE_Update() {
    if (off() || Particles.count == 0) return;
    const int32_t t = now();
    for (ParticleNode *n = Particles.used; n;) {
        // Taken before the node can be freed, because PARTICLE_Free points its link into the free
        // list.
        ParticleNode *next = n->next;
        n->age = t - n->birth;
        if (n->age >= n->life) {
            PARTICLE_Free(n);
        } else {
            // Movement goes by the ticks since this particle last moved, so its path doesn't
            // depend on how often frames come.
            const float d = float(t - n->last);
            n->last = t;
            if (n->kind == DUST_SPRAY) {
                for (int k = 0; k < 3; k++) n->position[k] += n->velocity[k] * d;
            } else if (n->kind == DUST_PUFF) {
                n->position[1] += n->velocity[1] * d;
            }
        }
        n = next;
    }
}

void PARTICLE_Rebuild() {
    if (off()) return;
    PARTICLE_FreeAll();
    for (DustEmitter &e : DustEmitters) {
        if (!e.active) continue;
        // Timer ticks that passed since the last PARTICLE_StepEmitters are not counted: an emitter
        // stored at age 120 is again 120 ticks old, however far the timer has run on.
        e.start = now() - e.age;
        if (e.kind == DUST_SPRAY) PARTICLE_SpawnSpray(e.position, e.heading, e.age);
        else if (e.kind == DUST_PUFF) PARTICLE_SpawnPuff(e.position, e.age);
    }
}

void PARTICLE_Draw(const CameraRecord &cam) {
    if (off()) return;
    const DisplaySizeRecord d = DisplaySize();
    const float width = float(d.width), height = float(d.height);
    for (ParticleNode *n = Particles.used; n; n = n->next) {
        if (n->kind != DUST_SPRAY && n->kind != DUST_PUFF) continue;
        int32_t screen[2];
        float depth;
        VIEW_ProjectPoints(1, n->position, cam, screen, &depth);
        // Rejects points at or behind the camera before depth is used as a divisor; written this
        // way round, it also rejects a depth that is not a number.
        if (!(depth > 0.0f)) continue;
        const float g = 1.0f + float(std::min(n->age, n->growthtime)) * n->growthrate;
        const float w = n->widthfactor * g * cam.scalex / depth, h = n->heightfactor * g * cam.scaley / depth;
        const float x = float(screen[0]), y = float(screen[1]);
        if (x + w / 2 <= 0 || x - w / 2 >= width || y <= 0 || y - h / 2 >= height) continue;
        // Squeezed to the screen, the texel corners kept: the whole clod
        // shows at the edge rather than a cut piece of it.
        const float left = std::max(0.0f, x - w / 2), top = std::max(0.0f, y - h / 2);
        const float right = x + w / 2 >= width ? width - 1 : x + w / 2;
        const float bottom = y >= height ? height - 1 : y;
        // Runs from 1 at birth to 0 at the end of life and darkens the colour while the top byte
        // stays full: halfway through, 64, 46, 34 becomes 32, 23, 17.
        const float f = float(n->life - n->age) * n->inverselife;
        uint32_t colour = 0xFF000000u;
        for (int c = 0; c < 3; c++) colour |= uint32_t(int32_t(float(n->colour[c]) * std::max(0.0f, f)) & 0xFF) << (16 - 8 * c);
        // Comes before the corner marks so that they go to a new rectangle of this clod's own.
        OVERLAY_End2D();
        const float px[4] = {left, right, right, left}, py[4] = {top, top, bottom, bottom};
        MeshVertex v[4];
        for (int i = 0; i < 4; i++) {
            v[i] = MeshVertex{px[i], py[i], HUD_Z, HUD_RECIP, colour, 0, n->u[i], n->v[i]};
            OVERLAY_Begin2D(int32_t(px[i]), int32_t(py[i]));
        }
        setstate(SCENE_STATE_SEETHROUGH, 1);
        DTEX_settexture(n->texture);
        if (GrodexDriverTable.drawquad) GrodexDriverTable.drawquad(&v[0], &v[1], &v[2], &v[3]);
        DTEX_settexture(nullptr);
        // Put back at once so that whatever is drawn next doesn't inherit the see-through state.
        setstate(SCENE_STATE_SEETHROUGH, 0);
    }
}
