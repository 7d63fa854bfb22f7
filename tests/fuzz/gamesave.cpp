// fuzz-deps: saves
// A game save from any bytes: a file is taken only when every check passes,
// and whatever it holds then is loaded without reading or writing outside
// the records, including a restore of the interrupted game inside it.
#include <cstring>

#include "saves/gamesave.h"
#include "savefuzz.h"

namespace {
std::vector<uint8_t> base() {
    std::vector<uint8_t> file(GAMESAVE_SIZE, 0);
    memset(Nvram, 0, sizeof(NVRAM));
    memset(Nvram->createdlist, 0xFF, sizeof Nvram->createdlist);
    memcpy(&file[GAMESAVE_NVRAM], Nvram, sizeof(NVRAM));
    memset(&GameArea, 0, sizeof GameArea);
    memcpy(file.data(), "VELMOR GAME", 11);
    put_le32(&file[16], GAMESAVE_VERSION);
    put_le32(&file[GAMESAVE_MODE], 1);
    put_le32(&file[GAMESAVE_MARKERAT], GAMESAVE_MARKER);
    SaveGameBlock *block = SAVEGAME_Write("etk", nullptr);
    memcpy(&file[GAMESAVE_SNAPSHOT], block, sizeof *block);
    purgememadr(block);
    fuzzfixsum(file);
    return file;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsaves();
    static const std::vector<uint8_t> sound = base();
    std::vector<uint8_t> file;
    if (!fuzzsaveinput(data, size, sound, true, &file)) return 0;
    // Copied into an aligned block, as a load reads it.
    auto *image = static_cast<uint8_t *>(SAVE_Reserve("fesavegame", uint32_t(file.size() ? file.size() : 1)));
    if (!image) return 0;
    if (!file.empty()) memcpy(image, file.data(), file.size());
    for (int32_t mode = 0; mode < 3; ++mode) {
        if (SAVE_CheckGameImage(image, uint32_t(file.size()), mode) != SAVE_OK) {
            ROSTERSAVE_LoadImage(image, uint32_t(file.size()), mode);
            continue;
        }
        auto *snapshot = static_cast<SaveGameBlock *>(SAVE_Reserve("savegame", sizeof(SaveGameBlock)));
        SAVE_ApplyGameImage(image, mode, snapshot);
        SAVEGAME_Read(SAVE_GetSnapshot());
        SAVE_FreeSnapshot();
        SAVE_ClearResume();
    }
    purgememadr(image);
    return 0;
}
