// fuzz-deps: cmn
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // fuzzdecoder takes three codes; with one to give, PACK_RLE fills every place.
    return fuzzdecoder(data, size, unpackrle, PACK_RLE, PACK_RLE, PACK_RLE);
}
