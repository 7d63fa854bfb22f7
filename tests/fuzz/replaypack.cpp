// fuzz-deps: ingame
// Any bytes as a packed frame: the unpacking writes exactly the count asked
// for and reads nothing past the stream's end; what it made packs again into
// a stream that unpacks to the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ingame/replaypack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    int32_t count = int32_t(data[0]) * 3 + 1;
    std::vector<uint8_t> stream(data + 1, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(count));
    const uint8_t *s = stream.data();
    int32_t made = REPLAYPACK_Unpack(&s, stream.data() + stream.size(), out.data(), count);
    if (made < 0 || made > count || s > stream.data() + stream.size()) __builtin_trap();
    std::vector<uint8_t> again(size_t(REPLAYPACK_Bound(count)));
    uint8_t *at = again.data();
    int32_t n = 0;
    REPLAYPACK_Pack(out.data(), count, &at, &n, 1);
    std::vector<uint8_t> back(static_cast<size_t>(count));
    const uint8_t *t = again.data();
    if (REPLAYPACK_Unpack(&t, again.data() + n, back.data(), count) != count) __builtin_trap();
    if (memcmp(back.data(), out.data(), size_t(count)) != 0) __builtin_trap();
    return 0;
}
