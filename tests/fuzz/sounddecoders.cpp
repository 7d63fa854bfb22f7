// fuzz-deps: mix
// The sample decoders on untrusted sample data: the first byte picks the
// stage set and a decoder slot, the second how many packets the rest is cut
// into; every decoder must stay inside the bytes it was given.
#include <vector>

#include "fuzz.h"
#include "mix/mixer.h"

namespace {

struct Packets {
    const uint8_t *data;
    size_t size;
    size_t at;
    size_t piece;
};
Packets Feed;
std::vector<uint8_t> Current;

int32_t next(int32_t, const uint8_t **d, uint32_t *bytes, int32_t *frames) {
    if (Feed.at >= Feed.size)
        return 0;
    size_t n = Feed.size - Feed.at < Feed.piece ? Feed.size - Feed.at : Feed.piece;
    // A copy of exactly the packet's bytes, so a read past it is caught.
    Current.assign(Feed.data + Feed.at, Feed.data + Feed.at + n);
    Feed.at += n;
    *d = Current.data();
    *bytes = uint32_t(n);
    *frames = n ? int32_t(Current[0]) * 97 : 0;   // often more than the payload holds
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 2)
        return 0;
    bool integer = data[0] & 0x80;
    int32_t slot = (data[0] & 0x7F) % MIX_DECODERS;
    size_t pieces = size_t(data[1] % 8) + 1;
    data += 2;
    size -= 2;
    MixDecoderConstructor table[MIX_DECODERS];
    mixfilldecoders(table, integer);
    if (!table[slot])
        return 0;
    Feed = {data, size, 0, size / pieces + 1};
    MixPacketHooks.slotforchannel = [](int32_t) { return 0; };
    MixPacketHooks.framesdone = [](int32_t, int32_t) {};
    MixPacketHooks.nextpacket = next;
    // In-memory decoders get an exact copy of the data as their sample.
    std::vector<uint8_t> sample(data, data + size);
    alignas(16) static uint8_t context[MIX_CONTEXTBYTES];
    MixDecoderArgs a{0, context, sample.data(), uint32_t(sample.size()), int32_t(size * 3), int32_t(size / 3),
                     int32_t(size * 2), };
    MixFetch fetch = nullptr;
    table[slot](&a, &fetch);
    alignas(16) static float out[2100 * 2];
    for (int i = 0; i < 64; ++i)
        if (fetch(context, 1 + (i * 37) % 2000, out) < 0)
            break;
    MixPacketHooks = {};
    return 0;
}
