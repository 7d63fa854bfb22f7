// fuzz-deps: scene
// Camera definitions from any bytes run for a few hundred camera steps over
// fuzzed subjects, ball positions and step lengths, with blends between them
// and a keyed transition: no crash, no hang, no undefined behaviour, and
// every view written keeps its angles in 16 bits.
#include <cstdlib>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "fuzz.h"
#include "scene/camera.h"

namespace {

struct Bytes {
    const uint8_t *p;
    size_t n, at = 0;
    int32_t word() {
        uint32_t v = 0;
        for (int32_t i = 0; i < 4; ++i) v = v << 8 | (at < n ? p[at++] : 0);
        return int32_t(v);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 16) return 0;
    // The first bytes steer the run; the rest is the definition file.
    Bytes steer{data, 16};
    static CameraDef defs[CAMERA_MAXDEFS];
    int32_t total = 0;
    int32_t count = CAMERA_ReadDefs(data + 16, uint32_t(size - 16), defs, 8, &total);
    if (!count) return 0;
    memset(&GameArea, 0, sizeof GameArea);
    memset(&CameraDefs, 0, sizeof CameraDefs);
    CameraDefs.currentnumber = -1;
    for (int32_t i = 0; i < count; ++i) CameraDefs.slots[i] = &defs[i];
    Camera = CameraState{};
    CAMERA_ResetEvaluation();
    for (int32_t i = 0; i < 6; ++i) {
        FieldActor &a = GameArea.actors[i];
        a.flagsA |= ACTOR_ACTIVE;
        for (int32_t k = 0; k < 3; ++k) a.anim.pos[k] = steer.word() >> (8 + i);
    }
    GameArea.roles.holder = GAME_ActorOffset(&GameArea.actors[0]);
    GameArea.roles.pitcher = GAME_ActorOffset(&GameArea.actors[1]);
    GameArea.roles.batter = GAME_ActorOffset(&GameArea.actors[2]);
    GameArea.roles.catcher = GAME_ActorOffset(&GameArea.actors[3]);
    GameArea.throwtarget = GAME_ActorOffset(&GameArea.actors[4]);
    GameArea.thrower = GAME_ActorOffset(&GameArea.actors[5]);
    uint32_t seed = uint32_t(steer.word());
    auto next = [&] { return seed = seed * 1103515245u + 12345u, int32_t(seed >> 8); };
    CAMERA_Transition(0, 0, 0, nullptr);
    for (int32_t step = 0; step < 300; ++step) {
        if (step % 37 == 0) Camera.changed = 1;
        if (step == 100) {
            CAMERA_Transition(1, 1 + next() % CAMERA_NAMED, next() % 40, nullptr);
            CAMERA_Transition(1, 1 + next() % CAMERA_NAMED, next() % 40, nullptr);
        }
        for (int32_t k = 0; k < 3; ++k) GameArea.ball.pos[k] = next() % 20000 - 10000;
        GameArea.actors[next() % 6].anim.pos[next() % 3] += next() % 200 - 100;
        CAMERA_Run(next() % (count + 1), 1 + next() % 20);
        if ((CurrentView.yaw & ~0xFFFF) || (CurrentView.pitch & ~0xFFFF)) abort();
    }
    CAMERA_Transition(0, 0, 0, nullptr);
    memset(&CameraDefs, 0, sizeof CameraDefs);
    CameraDefs.currentnumber = -1;
    return 0;
}
