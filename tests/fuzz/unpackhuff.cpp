// fuzz-deps: cmn
#include <vector>

#include "cmn/pack.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    PackHeader h;
    if (!packheader(data, uint32_t(size), &h))
        return 0;
    if (h.code != PACK_HUFF && h.code != PACK_HUFFSUM1 && h.code != PACK_HUFFSUM2)
        return 0;
    std::vector<uint8_t> out(h.size < FUZZ_MAXOUT ? h.size : FUZZ_MAXOUT);
    unpackhuff(data, uint32_t(size), out.data(), uint32_t(out.size()));
    return 0;
}
