// fuzz-deps: frontend
// The front end's state block from any 124 bytes: whatever the check
// accepts, the screen loop can start from, whether the screens step along
// their list or the block names no screen to run (the flow's exit path is
// taken, never a wild index).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/femain.h"
#include "frontend/screen.h"
#include "fuzz.h"

namespace {

int32_t Runs;

int32_t stepper() {
    if (++Runs > 64)
        abort();   // a list this long does not exist: the flow went astray
    SCREEN_Next();
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < sizeof(FeStateBlock))
        return 0;
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (ScreenEntry &e : ScreenTable)
            if (e.id > 0 && e.layout)
                e.run = stepper;
        FeFlowExit = [] {};
        FeFlow.demogame = [] { return int32_t(FE_ATTRACT); };
        FeVisitHook = nullptr;
    }
    char why[128];
    if (!FE_CheckState(data, why, sizeof why)) {
        if (!why[0])
            abort();
        return 0;
    }
    memcpy(&FeState, data, sizeof FeState);
    Runs = 0;
    if (SCREEN_RunLoop() != 1)
        abort();
    // Stepping on from wherever it ended stays inside the lists.
    for (int32_t i = 0; i < 8; ++i) {
        SCREEN_Next();
        SCREEN_Back();
    }
    if (FeState.index < 0 || FeState.index > SCREEN_SequenceLength(FeState.sequence))
        abort();
    return 0;
}
