// The figures' render buffers: 74 instances in four classes by vertex
// capacity, reserved once per game in two blocks and handed out per frame
// by the player pass.
#pragma once
#include <cstdint>

struct ModelPartEntry {
    const void *record;          // the part's ModelRecord, null for none
    uint32_t polygonbytes;
    int32_t partid;              // -1 none
    int32_t morph;               // -1 not morphed
};

struct ModelInstance {
    uint32_t partcount;
    ModelPartEntry parts[6];
    uint32_t mirror;
    uint32_t capacity;           // vertices
    float *vertices;             // three floats a vertex
    uint32_t *colours;           // one lit colour a normal
    int32_t detail;
    int32_t slots[14];
};

struct ModelPoolClass {
    int32_t instances, vertices, colours;
};
constexpr ModelPoolClass ModelPoolClasses[4] = {{26, 54, 60}, {18, 122, 153}, {16, 398, 259}, {14, 518, 295}};

// The 74 records, then one in-use byte each ("ModelRends"); null before
// SCENE_AllocModelBuffers.
ModelInstance *MODEL_Instances();
uint8_t *MODEL_InUse();
