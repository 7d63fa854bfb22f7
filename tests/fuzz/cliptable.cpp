// fuzz-deps: gamesound mix
// A ballpark clip family from outside: the first two bytes give the offset
// table's length, the table follows, the rest is the archive. Every entry
// the pickers may index is checked against both, and each clip that passes
// is added as a sound bank as the clip voice does, then removed.
#include <vector>

#include "fuzz.h"
#include "gamesound/clips.h"
#include "mix/sound.h"
#include "mix/soundplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 2)
        return 0;
    size_t tablebytes = size_t(data[0] | data[1] << 8);
    if (tablebytes > size - 2)
        tablebytes = size - 2;
    std::vector<uint8_t> table(data + 2, data + 2 + tablebytes);
    std::vector<uint8_t> archive(data + 2 + tablebytes, data + size);
    SndLib.initialised = 1;
    for (int32_t i = -1; i <= 115; ++i) {
        uint32_t entry[2];
        if (!CLIPS_Entry(table.data(), uint32_t(table.size()), uint32_t(archive.size()), i, entry))
            continue;
        // The read gives exactly the entry's bytes in a block of their own.
        std::vector<uint8_t> clip(archive.begin() + entry[0], archive.begin() + entry[0] + entry[1]);
        int8_t bank = -1;
        if (SNDbankadd(&bank, clip.data(), uint32_t(clip.size())) >= 0)
            cSNDbankremove(bank);
    }
    CLIPS_FirstBad(table.data(), uint32_t(table.size()), uint32_t(archive.size()), 114);
    SndLib = SndLibState{};
    return 0;
}
