// fuzz-deps: mix
// A bank image from outside: it is added (or refused), every patch is
// played with a few keys and velocities and mixed for a block, and the bank
// is removed. Nothing may read outside the image.
#include <vector>

#include "fuzz.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    SndLib.initialised = 1;
    SndLib.maxvoices = 32;
    SndLib.mastervolume = 127;
    iSNDmixinit(MIX_16STEREO, iSNDfreechan);
    std::vector<uint8_t> image(data, data + size);   // exactly the input's bytes
    int8_t bank = -1;
    if (SNDbankadd(&bank, image.data(), uint32_t(image.size())) >= 0) {
        int16_t out[256 * 2];
        for (int32_t patch = 0; patch < SndBanks[bank].count && patch < 64; ++patch)
            for (uint8_t key : {0, 60, 127}) {
                SndPlayOpts o;
                SNDplaysetdef(&o);
                o.bank = bank;
                o.patch = patch;
                o.keynum = key;
                o.velocity = uint8_t(127 - key);
                SNDplay(&o);
                iSNDserver();
                iSNDmixfill(out, 256);
            }
        cSNDbankremove(bank);
    }
    for (SndVoice &v : SndVoices)
        v = SndVoice{};
    for (MixVoice &v : MixVoices)
        v.active = 0;
    SndLib = SndLibState{};
    return 0;
}
