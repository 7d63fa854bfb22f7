// fuzz-deps: win
// The archive header parser over an archive held in memory: every walk,
// lookup by name and by number, and the comma-list lookup.
#include <cstring>
#include <vector>

#include "fuzz.h"
#include "win/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    uint32_t n = uint32_t(size), off, len;
    bigheaderlength(data, n);
    bigentrycount(data, n);
    for (int32_t i = 0; i < 8; i++) {
        char name[64];
        bigentryname(data, n, i, name, sizeof(name));
        if (name[0])
            findbigentry(data, n, name, 0, &off, &len);
        locatebignum(data, n, i);
    }
    findbigentry(data, n, "FRONT.FSH", 0, &off, &len);
    locatebigadr(data, n, "a.bin");
    char list[] = "a.bin,B.BIN,front.fsh";
    void *addresses[3];
    locatebigs(data, n, list, addresses);
    return 0;
}
