// Stand-ins for the passes not built yet. Each is weak: the module that
// builds the pass defines it and the linker takes that one.
#include <cstring>

#include "scene/passes.h"
#include "scene/view.h"

#define STANDIN __attribute__((weak))

STANDIN void MODEL_PlayerPass(const CameraRecord &) {}
STANDIN void MODEL_DrawAll(const CameraRecord &) {}
STANDIN void SHADOW_Pass(const CameraRecord &, int32_t) {}
STANDIN void RING_DrawAll(const CameraRecord &) {}
STANDIN void PARTICLE_Init() {}
STANDIN void PARTICLE_Update() {}
STANDIN void PARTICLE_Draw(const CameraRecord &) {}
STANDIN void FIREWORKS_Frame(const CameraRecord &) {}
STANDIN void HEAD_UpdateTextures() {}
STANDIN void HEAD_FreeTextures() {}

