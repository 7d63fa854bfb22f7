// fuzz-deps: cmn
#include <vector>

#include "cmn/pack.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    PackHeader h;
    if (!packheader(data, uint32_t(size), &h) || h.code != PACK_LZ)
        return 0;
    // The announced size comes from the input, so the cap bounds the allocation; a block
    // announcing more gets a destination shorter than its header says.
    std::vector<uint8_t> out(h.size < FUZZ_MAXOUT ? h.size : FUZZ_MAXOUT);
    unpacklz(data, uint32_t(size), out.data(), uint32_t(out.size()));
    return 0;
}
