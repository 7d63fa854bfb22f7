// The check every loaded data file passes through: a file that ends with a
// "CRCF" trailer loads only when the CRC matches, and loads without it.
#include <cstring>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/crc.h"
#include "cmn/memory.h"
#include "win/files.h"

int32_t hascrctrailer(const void *block) {
    if (!block)
        return 0;
    int32_t size = memblocksize(block);
    if (size < int32_t(CRC_TRAILERBYTES))
        return 0;
    const uint8_t *t = static_cast<const uint8_t *>(block) + size - CRC_TRAILERBYTES;
    return std::memcmp(t, "CRCF", 4) == 0 ? 1 : 0;
}

namespace {
uint32_t storedcrc(const void *block, uint32_t size) {
    return get_le32(static_cast<const uint8_t *>(block) + size - 4);
}
}  // namespace

int32_t checkcrctrailer(const void *block) {
    if (!hascrctrailer(block))
        return 1;
    uint32_t size = static_cast<uint32_t>(memblocksize(block));
    // The whole stored word is compared, so a trailer whose high half is not
    // 0 never matches.
    return storedcrc(block, size) == crcblock(block, size - CRC_TRAILERBYTES) ? 1 : 0;
}

void *kxcloadfilecallback(void *block, const char *name, uint32_t type) {
    (void)type;
    if (!block)
        return nullptr;
    if (!hascrctrailer(block))
        return block;
    if (checkcrctrailer(block)) {
        int32_t size = memblocksize(block);
        void *kept = resizememadr(block, size - int32_t(CRC_TRAILERBYTES));
        return kept ? kept : block;
    }
    if (AbortOnError.load()) {
        uint32_t size = static_cast<uint32_t>(memblocksize(block));
        ERROR_SITE("win\\loadcheck", "kxcloadfilecallback");
        MAIN_FatalExit("loadfile - CRC FOR FILE '%s' DOES NOT MATCH CALCULATION.\nfilelen %ld, crcfile %lx,crccalc %lx\n",
                       name ? name : "", long(size), static_cast<unsigned long>(storedcrc(block, size)),
                       static_cast<unsigned long>(crcblock(block, size - CRC_TRAILERBYTES)));
    }
    return nullptr;
}

void setloadfilecallback() { LoadFileCallback = kxcloadfilecallback; }
