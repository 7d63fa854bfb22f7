// fuzz-deps: cmn
#include "fuzz.h"

// Runs any bytes through unpackhuff by way of fuzzdecoder, under three block codes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzdecoder(data, size, unpackhuff, PACK_HUFF, PACK_HUFFSUM1, PACK_HUFFSUM2);
}
