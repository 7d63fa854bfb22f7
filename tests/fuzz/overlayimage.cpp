// fuzz-deps: ingame
// The overlay block of an in-progress save from any bytes: loading takes the
// score-bug variant word alone (always 0 or 1) and leaves the list as it
// was; the list then updates and writes its image as usual.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ballgame/gamestate.h"
#include "fuzz.h"
#include "ingame/overlay.h"
#include "ingame/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    uint8_t image[OVERLAY_SAVEDBYTES] = {};
    memcpy(image, data, size < sizeof image ? size : sizeof image);
    memset(&GameArea.status, 0, sizeof GameArea.status);
    GameArea.status.runstate = 1;
    OVERLAY_ResetList();
    OVERLAY_ReadImage(image);
    if (Overlays.count != 0 || OVERLAY_ScoreVariant() > 1) abort();
    for (size_t i = 0; i + 1 < size && i < 40; i += 2) OVERLAY_Show(int8_t(data[i]), data[i + 1]);
    for (int32_t t = 0; t < 3; ++t) OVERLAY_Update();
    uint8_t out[OVERLAY_SAVEDBYTES];
    OVERLAY_WriteImage(out);
    if (memcmp(out, OverlayList, sizeof out) != 0 || out[2] > 1 || out[3] != 0) abort();
    return 0;
}
