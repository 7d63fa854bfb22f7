// fuzz-deps: shell
// The text table parser on any bytes: every entry ends up a NUL-terminated
// text inside its buffer, whether the file was used or refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz.h"
#include "shell/lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size > LANG_MAXFILE) return 0;
    LANG_ParseTable(data, uint32_t(size), GameTextTable, LANG_GAMECOUNT);
    for (auto &entry : GameTextTable)
        if (!memchr(entry, 0, sizeof entry)) abort();
    return 0;
}
