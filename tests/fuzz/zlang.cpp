// fuzz-deps: shell
// "zlang.dat" from any bytes, as bytes and as the file the start-up reads:
// the choice is always one of the two languages.
#include <cstdio>
#include <cstdlib>

#include "cmn/memory.h"
#include "fuzz.h"
#include "fuzzdisk.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "win/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!memisinitialised()) initdefaultmem();
    static bool table = initfiletable(0) != 0;
    (void)table;
    int32_t parsed = LANG_ParseChoice(data, uint32_t(size));
    if (parsed != LANG_ENGLISH && parsed != LANG_SPANISH) abort();
    fuzzdiskwrite("zlang.dat", data, size);
    snprintf(DataFolder, sizeof DataFolder, "F:");
    if (LANG_Choose() != parsed) abort();
    return 0;
}
