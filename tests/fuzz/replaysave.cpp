// fuzz-deps: saves
// A replay file from any bytes: the stream is unpacked within its announced
// size, the block is refused unless its version, ring count and in-progress
// block are sound, and a taken one is shown without leaving its block.
// First byte 0: the packed file itself; 1 and 2: patches on a sound
// unpacked block, packed by the target.
#include <cstring>

#include "data/btree.h"
#include "saves/gamesave.h"
#include "savefuzz.h"

namespace {
constexpr uint32_t RING = 64;
std::vector<uint8_t> base() {
    memset(&GameArea, 0, sizeof GameArea);
    static ReplayRecord record = {};
    record.head.ring = sizeof(ReplayHead);
    record.head.used = RING;
    REPLAY_SetCurrent(&record.head);
    uint32_t size = 0;
    ReplaySaveBlock *block = SAVEGAME_BuildReplayBlock("fuzz", &size);
    REPLAY_SetCurrent(nullptr);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t *>(block), reinterpret_cast<uint8_t *>(block) + size);
    purgememadr(block);
    put_le32(bytes.data(), REPLAYSAVE_VERSION);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsaves();
    static const std::vector<uint8_t> sound = base();
    std::vector<uint8_t> file;
    if (!fuzzsaveinput(data, size, sound, false, &file)) return 0;
    if (data[0] != 0) {
        std::vector<uint8_t> packed(BTREE_MaxEncodedSize(uint32_t(file.size())));
        packed.resize(BTREE_Encode(file.data(), uint32_t(file.size()), packed.data(), uint32_t(packed.size()), nullptr));
        file.swap(packed);
    }
    if (SAVE_LoadReplayImage(file.data(), uint32_t(file.size())) == SAVE_OK) {
        SAVEGAME_RestoreReplay(SAVE_GetReplay(), SAVE_GetReplaySize());
        const uint8_t *ring = REPLAY_Ring();
        uint32_t sum = 0;
        for (uint32_t i = 0; ring && i < REPLAY_Current()->used; ++i) sum += ring[i];
        __asm__ volatile("" : : "r"(sum));   // the reads are the test
        SAVE_FreeReplay();
    }
    return 0;
}
