// What an input-device backend provides to the joystick layer. Only the plat
// layer includes this.
#pragma once
#include "plat/input.h"

// Filled with designated initializers; chosen by plat_choosebackend. The
// layer holds its lock around every call.
struct PlatInputBackend {
    const char *name;
    bool (*available)();
    const char *(*whynot)();   // why it is not available here; may be null
    bool (*open)();            // once, before the first count
    const char *(*error)();    // why open failed
    int32_t (*count)();
    bool (*caps)(int32_t device, PlatJoyCaps *caps);      // device >= 0
    bool (*read)(int32_t device, PlatJoyState *state);    // device >= 0
};
#ifdef VELMORA_HAVE_SDL2
extern const PlatInputBackend SdlInputBackend;
#endif
