// fuzz-deps: ingame
// Name fitting and the game line on any 32-byte name, width, buffer size,
// counts and limits: the output always ends inside its buffer and nothing
// past it is written.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz.h"
#include "ingame/overlayname.h"

namespace {
int32_t widthof(const char *t) {
    int32_t w = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(t); *p; ++p) w += 1 + *p % 7;
    return w;
}
void check(const char *buffer, size_t size, size_t room) {
    if (!memchr(buffer, 0, size)) abort();
    for (size_t i = size; i < room; ++i)
        if (buffer[i] != '\x5a') abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    uint8_t in[32 + 40] = {};
    memcpy(in, data, size < sizeof in ? size : sizeof in);
    char name[32];
    memcpy(name, in, 32);   // not always terminated
    const uint8_t *p = in + 32;
    const size_t outsize = 1 + p[0] % 40;
    const int32_t limit = int16_t(p[1] | p[2] << 8), force = p[3] & 1;
    char out[64];
    memset(out, 0x5a, sizeof out);
    NAME_Abbreviate(out, outsize, name, limit, widthof, force);
    check(out, outsize, sizeof out);
    int32_t counts[STATLINE_ITEMS];
    for (int32_t i = 0; i < STATLINE_ITEMS; ++i) counts[i] = int8_t(p[4 + i]);
    const int32_t charlimit = int16_t(p[14] | p[15] << 8), pixels = int16_t(p[16] | p[17] << 8);
    memset(out, 0x5a, sizeof out);
    STATLINE_BuildFromCounts(counts, out, outsize, charlimit, pixels, p[18] & 1, widthof);
    check(out, outsize, sizeof out);
    memset(out, 0x5a, sizeof out);
    // A line already holding text (up to its end), and a label from the name.
    const size_t held = outsize - 1 < 32 ? outsize - 1 : 32;
    memcpy(out, name, held);
    out[held] = 0;
    char label[17];
    memcpy(label, name + 16, 16);
    label[16] = 0;
    STATLINE_AddGameItem(out, outsize, counts[0], label, p[19] & 1, charlimit, pixels, widthof);
    check(out, outsize, sizeof out);
    return 0;
}
