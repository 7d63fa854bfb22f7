// fuzz-deps: stadium
// A ballpark light bank from any bytes: refused with a reason, or every
// group lies inside the copied data and every byte names a palette entry.
#include <cstdlib>

#include "fuzz.h"
#include "stadium/stadiumfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    LightBank bank;
    char why[160] = "";
    if (!STADIUM_ReadLightBank(data, uint32_t(size), &bank, why, sizeof why)) {
        if (!why[0]) abort();
        return 0;
    }
    size_t total = 0;
    for (const LightGroup &g : bank.groups) {
        if (g.data < bank.data.data() || g.data + g.bytes > bank.data.data() + bank.data.size()) abort();
        total += g.bytes;
        for (uint32_t i = 0; i < g.bytes; ++i) {
            if (size_t(g.data[i]) * 4 >= bank.palette.size()) abort();
            (void)STADIUM_PaletteColour(bank, g.data[i]);
        }
        if (STADIUM_LightGroup(bank, g.kind, 0) == nullptr) abort();
    }
    if (total != bank.data.size()) abort();
    return 0;
}
