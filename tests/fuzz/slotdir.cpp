// fuzz-deps: saves
// A slot directory from any bytes: refused unless it has its exact size and
// file numbers in range; a taken one sorts, names and numbers its slots
// without a number that another slot holds.
#include <cstring>

#include "saves/slots.h"
#include "savefuzz.h"
#include "shell/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsaves();
    // A folder on no drive: nothing the target does reaches the disk.
    snprintf(SaveFolder, sizeof SaveFolder, "?:\\none");
    SlotDirectory dir;
    if (SAVE_ParseDirectory(data, uint32_t(size), &dir) != SAVE_OK) return 0;
    // A directory as read never has two slots naming one file.
    for (int32_t a = 0; a < SAVE_SLOTS; ++a)
        for (int32_t b = 0; b < a; ++b)
            if (dir.slots[a].file && dir.slots[a].file == dir.slots[b].file) __builtin_trap();
    for (int32_t slot = 0; slot < SAVE_SLOTS; ++slot) {
        if (strlen(dir.slots[slot].name) >= sizeof dir.slots[slot].name) __builtin_trap();
        uint32_t n = SAVE_ChooseFileNumber(&dir, slot, SAVE_EXHIBITION);
        for (int32_t other = 0; other < SAVE_SLOTS; ++other)
            if (other != slot && dir.slots[other].file == n) __builtin_trap();
        if (n == 0 || n > SAVE_LASTFILE) __builtin_trap();
        dir.slots[slot].file = n;
        SAVE_SetName(&dir.slots[slot], dir.slots[(slot + 1) % SAVE_SLOTS].name);
    }
    return 0;
}
