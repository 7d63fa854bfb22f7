// Stand-ins for the passes not built yet. Each is weak: the module that
// builds the pass defines it and the linker takes that one.
#include <cstring>

#include "scene/passes.h"
#include "scene/view.h"

#define STANDIN __attribute__((weak))

STANDIN void CAMERA_InitGame() { CAMERA_StaticCount() = 0; }
STANDIN int32_t CAMERA_ChooseMode() { return 0; }
STANDIN void CAMERA_Select(int32_t) {}
STANDIN int32_t CAMERA_IsRequested() { return 0; }

STANDIN int32_t &CAMERA_StaticCount() {
    static int32_t count;
    return count;
}

// The seven watched words: yaw, pitch, eye, both half angles.
STANDIN int32_t CAMERA_WatchView(int32_t enabled) {
    static int32_t watched[7];
    const int32_t now[7] = {CurrentView.yaw,  CurrentView.pitch, CurrentView.eyex, CurrentView.eyey,
                            CurrentView.eyez, CurrentView.halfh, CurrentView.halfv};
    if (enabled && std::memcmp(watched, now, sizeof now) == 0) {
        CAMERA_StaticCount()++;
        return 1;
    }
    std::memcpy(watched, now, sizeof now);
    CAMERA_StaticCount() = 0;
    return 0;
}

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

