// fuzz-deps: saves
// A game save from any bytes: a file is taken only when every check passes,
// and whatever it holds then is loaded without reading or writing outside
// the records, including a restore of the interrupted game inside it.
#include <cstring>

#include "saves/gamesave.h"
#include "savefuzz.h"
#include "soundseason.h"

namespace {
std::vector<uint8_t> base() {
    std::vector<uint8_t> file(GAMESAVE_SIZE, 0);
    memset(Nvram, 0, sizeof(NVRAM));
    memset(Nvram->createdlist, 0xFF, sizeof Nvram->createdlist);
    soundnewseason(*reinterpret_cast<SeasonState *>(Nvram->season));   // a season save's block is checked too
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
    static FuzzSaveFile sound(base());
    uint32_t length = 0;
    const uint8_t *file = sound.begin(data, size, true, &length);
    if (!file) return 0;
    // A load reads the file from a block of its own.
    uint8_t *image = const_cast<uint8_t *>(file);
    if (file != sound.work) {
        image = static_cast<uint8_t *>(SAVE_Reserve("fesavegame", length ? length : 1));
        if (!image) return 0;
        if (length) memcpy(image, file, length);
    }
    for (int32_t mode = 0; mode < 3; ++mode) {
        if (SAVE_CheckGameImage(image, length, mode) != SAVE_OK) {
            ROSTERSAVE_LoadImage(image, length, mode);
            continue;
        }
        auto *snapshot = static_cast<SaveGameBlock *>(SAVE_Reserve("savegame", sizeof(SaveGameBlock)));
        SAVE_ApplyGameImage(image, mode, snapshot);
        SAVEGAME_Read(SAVE_GetSnapshot());
        SAVE_FreeSnapshot();
        SAVE_ClearResume();
    }
    if (image != sound.work) purgememadr(image);
    sound.end();
    return 0;
}
