// fuzz-deps: cmn
// unpack and unpacksize by the block's code, with destinations of the size
// the header announces up to 4 MiB: the answer never exceeds it, a smaller
// destination is refused, and the decoder writes only inside it.
#include <cstdlib>
#include <vector>

#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size > 0xFFFFFFFFu) return 0;
    uint32_t announced = unpacksize(data, uint32_t(size));
    if (announced == 0 || announced > (4u << 20)) return 0;
    std::vector<uint8_t> out(announced);
    uint32_t n = unpack(data, uint32_t(size), out.data(), announced);
    if (n > announced) abort();
    if (announced > 1 && unpack(data, uint32_t(size), out.data(), announced - 1) != 0) abort();
    return 0;
}
