// fuzz-deps: saves
// A replay file from any bytes: the stream is unpacked within its announced
// size, the block is refused unless its version, ring count and in-progress
// block are sound, and a taken one is shown without leaving its block.
// First byte 0: the packed file itself; 1 and 2: patches on a sound
// unpacked block, which goes to the checks behind the unpacking as the
// load hands them a block (packing every input again would cost more than
// the checks).
#include <cstring>

#include "data/btree.h"
#include "saves/gamesave.h"
#include "savefuzz.h"

namespace {
constexpr uint32_t RING = 64;
std::vector<uint8_t> base() {
    memset(&GameArea, 0, sizeof GameArea);
    static ReplayRecord record = {};
    record.head.ring = uint32_t(offsetof(ReplayRecord, ring));
    record.head.capacity = REPLAY_RINGBYTES;
    record.head.fill = record.head.write = RING;
    memset(record.head.live.controllers, REPLAY_NOACTOR, 8);
    memset(record.head.work.controllers, REPLAY_NOACTOR, 8);
    REPLAY_SetRecord(&record.head);
    uint32_t size = 0;
    ReplaySaveBlock *block = SAVEGAME_BuildReplayBlock("fuzz", &size);
    REPLAY_SetRecord(nullptr);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t *>(block), reinterpret_cast<uint8_t *>(block) + size);
    purgememadr(block);
    put_le32(bytes.data(), REPLAYSAVE_VERSION);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsaves();
    static FuzzSaveFile sound(base());
    uint32_t length = 0;
    const uint8_t *file = sound.begin(data, size, false, &length);
    if (!file) return 0;
    bool taken = false;
    if (data[0] == 0) {
        taken = SAVE_LoadReplayImage(file, length) == SAVE_OK;
    } else if (get_le32(file) == REPLAYSAVE_VERSION &&
               SAVEGAME_CheckReplayBlock(reinterpret_cast<const ReplaySaveBlock *>(file), length)) {
        // The load's own steps after the unpacking, on a block of its own.
        auto *block = static_cast<uint8_t *>(SAVE_Reserve("replayrestore", length));
        if (block) {
            memcpy(block, file, length);
            SAVE_SetReplay(reinterpret_cast<ReplaySaveBlock *>(block), length);
            taken = true;
        }
    }
    if (taken) {
        SAVEGAME_RestoreReplay(SAVE_GetReplay(), SAVE_GetReplaySize());
        const uint8_t *ring = REPLAY_Ring();
        uint32_t sum = 0;
        for (uint32_t i = 0; ring && i < REPLAY_RingBytesHeld(); ++i) sum += ring[i];
        __asm__ volatile("" : : "r"(sum));   // the reads are the test
        // The loaded ring walked as playback walks it: back to its oldest
        // packet and forward again, within the fill whatever the cursor says.
        for (int32_t n = 0; n < 4000 && REPLAY_StepBack(); ++n) {}
        for (int32_t n = 0; n < 4000 && REPLAY_StepForward(); ++n) {}
        SAVE_FreeReplay();
    }
    sound.end();
    return 0;
}
