// fuzz-deps: data
// "topten.bin" from any bytes: only a file of exactly ten entries is taken,
// and whatever its entries hold, the readers hand out terminated texts and
// a contest result goes in without leaving the table.
#include <cstdlib>
#include <cstring>

#include "data/topten.h"
#include "fuzz.h"

namespace {
void playername(int32_t, int32_t, char *buffer, uint32_t size) { snprintf(buffer, size, "Player"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    memset(Nvram->topten, 0, sizeof Nvram->topten);
    if (NVRAM_ApplyTopTenFile(data, uint32_t(size)) != (size == TOPTEN_FILESIZE)) abort();
    // Any input also as a file of the right size, the rest of it as a
    // contest's result, set-up and names.
    static uint8_t file[TOPTEN_FILESIZE + 24 + 16 + 64];
    memset(file, 0, sizeof file);
    memcpy(file, data, size < sizeof file ? size : sizeof file);
    if (!NVRAM_ApplyTopTenFile(file, TOPTEN_FILESIZE)) abort();
    const uint8_t *result = file + TOPTEN_FILESIZE, *setup = result + 24, *names = setup + 16;
    for (int32_t round = 0; round < 2; ++round) {
        for (int32_t standing = -1; standing <= TOPTEN_ENTRIES; ++standing) {
            TopTenEntry e;
            TOPTEN_Get(standing, &e);
            if (!memchr(e.name, 0, sizeof e.name) || !memchr(e.tag, 0, sizeof e.tag)) abort();
        }
        TOPTEN_HasEntries();
        TOPTEN_InsertTable(Nvram->topten, result, setup, round ? nullptr : names, playername);
    }
    return 0;
}
