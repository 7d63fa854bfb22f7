// fuzz-deps: gamesound
// The play-by-play from outside: the first two bytes give the offset
// table's length, the table follows, then commands of three bytes: a kind
// (clip, end mark, class, frame, stream busy or idle, hold) and a 16-bit
// value. Every offset the engine hands to the stream must be one the table
// holds or the end mark, and the queue must stay inside its 16 entries.
#include <cstdlib>
#include <vector>

#include "audio/audio.h"
#include "fuzz.h"
#include "gamesound/pbp.h"

namespace {
const uint8_t *Table;
uint32_t TableSize;
int32_t Idle = 1;
uint32_t Clock;

bool known(int32_t offset) {
    if (offset == -1) return true;
    for (uint32_t i = 0; i + 3 <= TableSize; i += 3)
        if (int32_t(uint32_t(Table[i]) << 8 | uint32_t(Table[i + 1]) << 16 | uint32_t(Table[i + 2]) << 24) == offset)
            return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 2) return 0;
    size_t tablebytes = size_t(data[0] | data[1] << 8);
    if (tablebytes > size - 2) tablebytes = size - 2;
    std::vector<uint8_t> table(data + 2, data + 2 + tablebytes);
    Table = table.data(), TableSize = uint32_t(table.size());
    static AudioSettings settings = {65536, 65536, 65536, 65536, 0, 0};
    AudioOptions = &settings;
    CommentaryOn = 1;
    PbpStream = PbpStreamOps{
        [] { return Idle; },
        [](int32_t code, int32_t a) {
            if (code == 6 && !known(a)) abort();
        },
        [](int32_t) {}, [](int32_t, int32_t) {}, [] {}, [] {},
        [](uint32_t *n) -> const uint8_t * {
            *n = TableSize;
            return Table;
        },
        [](const uint8_t *) {}, [] { return Clock; }};
    Clock = 0;
    PBPC_LoadOffsets();
    for (size_t at = 2 + tablebytes; at + 3 <= size; at += 3) {
        int32_t value = int16_t(data[at + 1] | data[at + 2] << 8);
        switch (data[at] % 7) {
        case 0: PBPC_Say(value); break;
        case 1: PBPC_Say(-1); break;
        case 2: PBPC_SetPriority(value); break;
        case 3:
            Clock += uint32_t(value & 0x3FF);
            PBPC_Update(value & 0x3FF);
            break;
        case 4: Idle = value & 1 ? -1 : value & 2; break;
        case 5: value & 1 ? PBPC_SetHold() : PBPC_ClearHold(); break;
        default: PBPC_Reset(); break;
        }
        if (Pbp.queue.used < 0 || Pbp.queue.used > PBP_QUEUESIZE || Pbp.sequence.count >= PBP_QUEUESIZE) abort();
    }
    PBPC_Shutdown();
    PbpStream = PbpStreamDefaults;
    return 0;
}
