// fuzz-deps: win
// An archive read from disk: the header loader, a scattered load of entries
// and an entry opened for reading, on a file of any bytes. Whatever the
// header says, nothing is read or handed out past the file.
#include <cstring>

#include "cmn/memory.h"
#include "fuzz.h"
#include "fuzzdisk.h"
#include "win/archive.h"
#include "win/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!memisinitialised()) initdefaultmem();
    static bool table = initfiletable(0) != 0;
    (void)table;
    std::string path = fuzzdiskwrite("arc.big", data, size);
    // The entries' own names, so lookups reach the entries.
    char names[3][64] = {"a.bin", "FRONT.FSH", "b.bin"};
    if (void *header = loadbigfileheader(path.c_str(), 0)) {
        uint32_t bytes = uint32_t(memblocksize(header));
        for (int32_t i = 0; i < 3; ++i) {
            char name[64];
            bigentryname(header, bytes, i, name, sizeof name);
            if (name[0]) memcpy(names[i], name, sizeof name);
        }
        purgememadr(header);
    }
    setbig(path.c_str());
    const char *list[3] = {names[0], names[1], names[2]};
    void *results[3] = {};
    scatterloadfileadrquiet(3, list, results, 0);
    for (void *r : results)
        if (r) purgememadr(r);
    for (uint32_t flags : {FILE_OPENREAD, FILE_OPENREAD | FILE_MAPPED}) {
        int32_t handle;
        uint32_t base, length;
        if (openbigentry(names[0], flags, &handle, &base, &length)) {
            uint8_t buffer[64];
            readhandle(handle, buffer, length < sizeof buffer ? length : sizeof buffer);
            libclosehandle(handle);
        }
    }
    setbig(nullptr);
    return 0;
}
