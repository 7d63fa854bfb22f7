// Packed data files: loaded whole, then unpacked into a block that takes the
// room the packed bytes had.
#include <cstring>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "cmn/pack.h"
#include "win/files.h"
#include "win/quiet.h"

void *loadpackadr(const char *name, uint32_t type) {
    void *packed = loadfileadr(name, type);
    if (!packed)
        return nullptr;
    uint32_t packedsize = static_cast<uint32_t>(memblocksize(packed));
    uint32_t n = unpacksize(packed, packedsize);
    if (n == 0)
        return packed;   // not packed: answered as loaded
    // Moving the packed bytes to the other end of the class first lets the
    // unpacked block take the room the packed file had.
    ERROR_SITE("win\\loadpack", "loadpackadr");
    void *scratch = reservememadr(name, static_cast<int32_t>(packedsize), type ^ MEM_HIGH);
    if (!scratch) {
        purgememadr(packed);
        return nullptr;
    }
    std::memcpy(scratch, packed, packedsize);
    purgememadr(packed);
    void *result = reservememadr(name, static_cast<int32_t>(n), type);
    if (result && unpack(scratch, packedsize, result, n) != n) {
        purgememadr(result);
        result = nullptr;
    }
    purgememadr(scratch);
    return result;
}

void *loadpackadrquiet(const char *name, uint32_t type) {
    return withabortonerror(0, [&] { return loadpackadr(name, type); });
}
