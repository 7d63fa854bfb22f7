// fuzz-deps: data
#include <vector>

#include "data/btree.h"
#include "fuzz.h"

// Decodes arbitrary bytes into a buffer of the announced size, capped at FUZZ_MAXOUT to bound the
// allocation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    uint32_t n = BTREE_UnpackedSize(data, uint32_t(size));
    std::vector<uint8_t> out(n < FUZZ_MAXOUT ? n : FUZZ_MAXOUT);
    BTREE_Decode(data, uint32_t(size), out.data(), uint32_t(out.size()));
    return 0;
}
