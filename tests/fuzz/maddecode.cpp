// fuzz-deps: mix
// A movie video chunk's coded picture from outside, exactly the input's
// bytes after a first byte that picks the frame's kind and quantiser: every
// macroblock of a 64 x 48 frame decoded against a reference, both in
// buffers with one macroblock of border, sized exactly so that any read or
// write outside them is caught.
#include <vector>

#include "fuzz.h"
#include "mix/mad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 1)
        return 0;
    constexpr int32_t WIDTH = 64, HEIGHT = 48, PADDED = WIDTH + 32, ROWS = HEIGHT + 32;
    std::vector<uint32_t> reference(PADDED / 2 * ROWS, 0x40404040u), frame(PADDED / 2 * ROWS, 0x40404040u);
    for (size_t i = 0; i < reference.size(); ++i) reference[i] = uint32_t(i * 0x01030507u) & 0x7F7F7F7Fu;
    std::vector<uint8_t> coded(data + 1, data + size);
    MAD_StartFrame(coded.data(), uint32_t(coded.size()), data[0] & 1, data[0] >> 1);
    for (int32_t y = 0; y < HEIGHT; y += 16)
        for (int32_t x = 0; x < WIDTH; x += 16) {
            int32_t at = ((y + 16) * PADDED + x + 16) / 2;
            if (MAD_DecodeMacroblock(reference.data() + at, frame.data() + at, PADDED) < 0)
                return 0;
        }
    for (uint32_t u : frame)
        if (u & 0x80808080u)
            __builtin_trap();   // every stored value is 7 bits
    return 0;
}
