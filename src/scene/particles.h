// Dust kicked up by slides, dives and hard stops: three emitter slots the
// animation events fill, each releasing textured particles from a pool of
// 24 that drift, sink, grow and fade on the real-time timer. No game code
// reads any of it. Off on the software rasteriser and without a 3D device.
#pragma once
#include <cstdint>

struct CameraRecord;
struct DynTexture;

constexpr int32_t DUST_EMITTERS = 3;
constexpr int32_t DUST_NODES = 24;
constexpr int32_t DUST_TEXTURE = 179;      // the in-game pack's "clod"
enum : uint16_t { DUST_SPRAY = 0, DUST_PUFF = 3 };

struct DustEmitter {
    uint16_t active;
    uint16_t kind;
    uint16_t age;                // timer ticks since the start
    uint16_t duration;           // 255
    int32_t position[3];
    float heading;               // 65536 a turn
    int32_t start;               // TimerTicks at the start
};
static_assert(sizeof(DustEmitter) == 28);

struct ParticleNode {
    int32_t kind;
    DynTexture *texture;
    float u[4], v[4];            // left top, right top, right bottom, left bottom
    float widthfactor, heightfactor;
    uint8_t colour[4];
    float position[3];
    float velocity[3];           // field units a timer tick
    int32_t birth, age, last, life, growthtime;
    float inverselife, growthrate;
    ParticleNode *previous, *next;
};

struct ParticlePool {
    int32_t count;
    ParticleNode *used, *free;
    ParticleNode nodes[DUST_NODES];
};
extern DustEmitter DustEmitters[DUST_EMITTERS];
extern ParticlePool Particles;

// 1 started, 0 refused. heading is read for a spray only.
int32_t PARTICLE_StartEmitter(int32_t kind, const int32_t position[3], const float *heading);
void PARTICLE_StepEmitters();
void PARTICLE_Rebuild();
void PARTICLE_FreeAll();
ParticleNode *PARTICLE_Alloc();
void PARTICLE_Free(ParticleNode *node);
void PARTICLE_SpawnSpray(const int32_t position[3], float heading, int32_t elapsed);
void PARTICLE_SpawnPuff(const int32_t position[3], int32_t elapsed);
