// fuzz-deps: data
// The BTree codec's round trip on any bytes: what the encoder writes fits
// the room it asks for, announces the input's length and decodes to the
// input exactly, with or without the control-byte option.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmn/memory.h"
#include "data/btree.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!memisinitialised()) initdefaultmem();
    if (size == 0 || size > (1u << 16)) return 0;
    uint32_t length = uint32_t(size);
    std::vector<uint8_t> packed(BTREE_MaxEncodedSize(length)), back(length);
    const uint32_t keep = 1;
    uint32_t n = BTREE_Encode(data, length, packed.data(), uint32_t(packed.size()), data[0] & 1 ? &keep : nullptr);
    if (n == 0) return 0;   // no work memory
    if (n > packed.size() || BTREE_UnpackedSize(packed.data(), n) != length) abort();
    if (BTREE_Decode(packed.data(), n, back.data(), length) != length || memcmp(back.data(), data, length) != 0)
        abort();
    return 0;
}
