// The driver's sample conversion callback and its direction callback.
#include <cmath>
#include <cstring>
#include <vector>

#include "cmn/abort.h"
#include "mix/mixer.h"
#include "mix/sound.h"

namespace {

void report(const char *format, int32_t value) {
    ERROR_SITE("mix\\sconvert", "iSNDconvertsample");
    MAIN_FatalExit(format, value);
}

}  // namespace

// Source representation 0 is 16-bit PCM, 2 8-bit PCM, 3 block ADPCM; the
// frames are decoded to floats (mono spread to both sides) and written as
// 16-bit mono PCM, the two sides averaged. Answers the frames written, or a
// negative code for a representation it cannot handle.
int32_t iSNDconvertsample(const void *source, int32_t rep, int32_t channels, int32_t first, int32_t last,
                          int32_t frames, void *destination, int32_t dstrep, int32_t dstchannels) {
    if (rep != 0 && rep != 2 && rep != 3) {
        report("iSNDconvertsample - CAN'T HANDLE srcsamplerep %i\n", rep);
        return SND_BADREP;
    }
    if (rep == 3 && channels > 2) {
        report("iSNDconvertsample - CAN'T CONVERT XA WITH %i CHANNELS.\n", channels);
        return SND_BADREP;
    }
    if (dstrep != 0) {
        report("iSNDconvertsample - CAN'T HANDLE dstsamplerep %i\n", dstrep);
        return SND_BADREP;
    }
    if (dstchannels != 1) {
        report("iSNDconvertsample - CAN'T HANDLE dstnumchan %i\n", dstchannels);
        return SND_BADREP;
    }
    if (!source || !destination || frames <= 0 || channels < 1 || channels > 2)
        return 0;
    // 8 bytes a frame, with room for a block's overrun.
    std::vector<float> work(size_t(frames) * 2 + 20000 / sizeof(float), 0.0f);
    const uint8_t *s = static_cast<const uint8_t *>(source);
    if (rep == 3) {
        float p1[2] = {}, p2[2] = {}, block[XA_FRAMES * 2];
        int32_t bs = channels == 1 ? XA_MONOBLOCK : XA_STEREOBLOCK;
        for (int32_t f = 0; f < frames; f += XA_FRAMES) {
            xadecodeblockf(s + size_t(f / XA_FRAMES) * bs, channels, p1, p2, block);
            for (int32_t i = 0; i < XA_FRAMES && f + i < frames; ++i)
                for (int32_t c = 0; c < 2; ++c)
                    work[size_t(f + i) * 2 + c] = block[i * channels + (channels == 2 ? c : 0)];
        }
    } else {
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t c = 0; c < 2; ++c) {
                int32_t i = f * channels + (channels == 2 ? c : 0);
                work[size_t(f) * 2 + c] =
                    rep == 2 ? float(int8_t(s[i])) * 256.0f : float(int16_t(uint16_t(s[2 * i] | s[2 * i + 1] << 8)));
            }
    }
    int32_t from = 0, to = frames - 1;
    if (last > 0) {
        from = first < 0 ? 0 : first;
        to = last >= frames ? frames - 1 : last;
    }
    uint8_t *d = static_cast<uint8_t *>(destination);
    int32_t n = 0;
    for (int32_t f = from; f <= to; ++f, ++n) {
        float v = std::nearbyint((work[size_t(f) * 2] + work[size_t(f) * 2 + 1]) * 0.5f);
        int32_t x = v < -32768.0f ? -32768 : v > 32767.0f ? 32767 : int32_t(v);
        d[2 * n] = uint8_t(x);
        d[2 * n + 1] = uint8_t(uint32_t(x) >> 8);
    }
    return n;
}

