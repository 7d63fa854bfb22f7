// fuzz-deps: ingame
// Any ring, fill, write position and playback cursor: every packet read and
// every step stays inside the ring's fill, a walk back and forth ends, and a
// length outside the packets' bounds is refused.
#include <cstring>

#include "ingame/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 12) return 0;
    static ReplayRecord record;
    memset(&record.head, 0, sizeof record.head);
    uint32_t words[3];
    memcpy(words, data, sizeof words);
    data += 12, size -= 12;
    // Small rings wrap often; the bytes given fill the ring's start.
    uint32_t capacity = 16 + words[0] % 4096;
    ReplayHead &h = record.head;
    h.ring = uint32_t(offsetof(ReplayRecord, ring));
    h.capacity = capacity;
    h.fill = words[1] % (capacity + 1);
    h.write = words[2] % capacity;
    h.position = (words[1] >> 16) % (h.fill + 8);
    h.frames = uint16_t(words[2] >> 16);
    memcpy(record.ring, data, size < capacity ? size : capacity);
    REPLAY_SetRecord(&h);
    for (int32_t n = 0; n < 600 && REPLAY_StepBack(); ++n) {}
    for (int32_t n = 0; n < 600 && REPLAY_StepForward(); ++n) {}
    ReplaySnapshot s{};
    REPLAY_ReadPacket(&s, words[0] >> 12, 1);
    REPLAY_SetRecord(nullptr);
    return 0;
}
