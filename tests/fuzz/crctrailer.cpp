// fuzz-deps: win
// The "CRCF" trailer check of loaded files on any block: a block without a
// trailer passes whole, one with a matching trailer loses exactly the
// trailer, one with a wrong trailer is refused. An odd first byte gets a
// trailer made right, so the matching path is reached.
#include <cstdlib>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/crc.h"
#include "cmn/memory.h"
#include "fuzz.h"
#include "win/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!memisinitialised()) initdefaultmem();
    if (size > (1u << 20)) return 0;
    bool mend = size && (data[0] & 1);
    uint32_t length = uint32_t(size) + (mend ? CRC_TRAILERBYTES : 0);
    auto *block = static_cast<uint8_t *>(reservememadr("crcf", int32_t(length ? length : 1), 0));
    if (!block) return 0;
    if (size) memcpy(block, data, size);
    if (mend) {
        uint8_t *t = block + size;
        memset(t, 0, CRC_TRAILERBYTES);
        memcpy(t, "CRCF", 4);
        put_le32(block + length - 4, crcblock(block, uint32_t(size)));
    }
    if (length == 0) {
        purgememadr(block);
        return 0;
    }
    int32_t had = hascrctrailer(block), good = checkcrctrailer(block);
    if (!had && !good) abort();
    if (mend && (!had || !good)) abort();
    void *kept = kxcloadfilecallback(block, "fuzz.dat", 0);
    if (!good) {
        if (kept) abort();
        purgememadr(block);   // a refused block is the loader's to free
        return 0;
    }
    if (!kept || uint32_t(memblocksize(kept)) != (had ? length - CRC_TRAILERBYTES : length)) abort();
    purgememadr(kept);
    return 0;
}
