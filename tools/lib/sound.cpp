// Sound fixtures: tones, the block ADPCM encoder and the speech bit writer.
#include <cmath>
#include <cstdlib>

#include "datatool.h"
#include "mix/mixer.h"

std::vector<int16_t> TOOL_Tone(double frequency, int32_t rate, int32_t frames, int32_t amplitude, int32_t channels) {
    std::vector<int16_t> out(size_t(frames) * channels);
    for (int32_t i = 0; i < frames; ++i) {
        double v = std::sin(6.283185307179586 * frequency * i / rate) * amplitude;
        for (int32_t c = 0; c < channels; ++c)
            out[size_t(i) * channels + c] = int16_t(std::lround(v));
    }
    return out;
}

namespace {

struct XaChoice {
    int32_t predictor, shift;
    uint8_t nibbles[XA_FRAMES];
    int16_t p1, p2;   // state after the block
};

// The least-error predictor and shift for 28 samples of one channel, from
// the integer decoder's state.
XaChoice choose(const int32_t *x, int16_t p1, int16_t p2) {
    XaChoice best{};
    int64_t besterr = -1;
    for (int32_t pred = 0; pred < 4; ++pred)
        for (int32_t shift = 0; shift <= 12; ++shift) {
            XaChoice c{pred, shift, {}, p1, p2};
            int64_t err = 0;
            int32_t a = p1, b = p2;
            for (int32_t i = 0; i < XA_FRAMES; ++i) {
                int32_t predicted = (XaK0i[pred] * a + XaK1i[pred] * b) >> 8;
                double want = double(x[i] - predicted) * double(1 << shift) / 4096.0;
                int32_t n = int32_t(std::lround(want));
                n = n < -8 ? -8 : n > 7 ? 7 : n;
                int32_t r = int16_t(uint16_t(uint32_t(predicted + (n * 4096 >> shift))));
                err += int64_t(x[i] - r) * (x[i] - r);
                c.nibbles[i] = uint8_t(n & 15);
                b = a;
                a = r;
            }
            c.p1 = int16_t(a);
            c.p2 = int16_t(b);
            if (besterr < 0 || err < besterr) {
                besterr = err;
                best = c;
            }
        }
    return best;
}

void encodeblock(const int16_t *samples, int32_t frames, int32_t channels, int32_t at, int16_t *p1, int16_t *p2,
                 ToolBytes &out) {
    XaChoice ch[2];
    for (int32_t c = 0; c < channels; ++c) {
        int32_t x[XA_FRAMES];
        for (int32_t i = 0; i < XA_FRAMES; ++i)
            x[i] = at + i < frames ? samples[size_t(at + i) * channels + c] : 0;
        ch[c] = choose(x, p1[c], p2[c]);
        p1[c] = ch[c].p1;
        p2[c] = ch[c].p2;
    }
    if (channels == 1) {
        out.push_back(uint8_t(ch[0].predictor << 4 | ch[0].shift));
        for (int32_t i = 0; i < XA_FRAMES; i += 2)
            out.push_back(uint8_t(ch[0].nibbles[i] << 4 | ch[0].nibbles[i + 1]));
    } else {
        out.push_back(uint8_t(ch[0].predictor << 4 | ch[1].predictor));
        out.push_back(uint8_t(ch[0].shift << 4 | ch[1].shift));
        for (int32_t i = 0; i < XA_FRAMES; ++i)
            out.push_back(uint8_t(ch[0].nibbles[i] << 4 | ch[1].nibbles[i]));
    }
}

void put16(ToolBytes &b, int16_t v) {
    b.push_back(uint8_t(uint16_t(v)));
    b.push_back(uint8_t(uint16_t(v) >> 8));
}

}  // namespace

ToolBytes TOOL_EncodeXa(const int16_t *samples, int32_t frames, int32_t channels) {
    ToolBytes out;
    int16_t p1[2] = {}, p2[2] = {};
    for (int32_t at = 0; at < frames; at += XA_FRAMES)
        encodeblock(samples, frames, channels, at, p1, p2, out);
    return out;
}

std::vector<ToolBytes> TOOL_EncodeXaPackets(const int16_t *samples, int32_t frames, int32_t channels,
                                            int32_t framesperpacket) {
    std::vector<ToolBytes> packets;
    int16_t p1[2] = {}, p2[2] = {};
    int32_t per = (framesperpacket + XA_FRAMES - 1) / XA_FRAMES * XA_FRAMES;
    for (int32_t start = 0; start < frames; start += per) {
        ToolBytes p;
        put16(p, p1[0]);
        put16(p, p2[0]);
        if (channels == 2) {
            put16(p, p1[1]);
            put16(p, p2[1]);
        } else {
            put16(p, 0);
            put16(p, 0);
        }
        int32_t end = start + per < frames ? start + per : frames;
        for (int32_t at = start; at < end; at += XA_FRAMES)
            encodeblock(samples, end, channels, at, p1, p2, p);
        packets.push_back(std::move(p));
    }
    return packets;
}

void ToolSpeechBits::put(uint32_t value, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        acc |= ((value >> i) & 1) << count;
        if (++count == 8) {
            bytes.push_back(uint8_t(acc));
            acc = 0;
            count = 0;
        }
    }
}

void ToolSpeechBits::flush() {
    if (count)
        bytes.push_back(uint8_t(acc));
    acc = 0;
    count = 0;
}

void ToolSpeechBits::header(int32_t grid, int32_t threshold, int32_t basegain, int32_t ratio) {
    put(uint32_t(grid), 1);
    put(uint32_t(threshold), 4);
    put(uint32_t(basegain), 4);
    put(uint32_t(ratio), 6);
}

void ToolSpeechBits::simple(int32_t value) {
    if (value == 0) {
        put(0, 1);
    } else {
        put(1, 1);
        put(value > 0 ? 1 : 0, 1);
    }
}

// Writes a code bit by bit in reading order.
static void code(ToolSpeechBits *w, const char *bits) {
    for (; *bits; ++bits)
        w->put(*bits == '1' ? 1 : 0, 1);
}

void ToolSpeechBits::full(int32_t *state, int32_t value) {
    int32_t m = std::abs(value);
    if (*state == 0) {
        if (m <= 1) {
            code(this, value == 0 ? "00" : value < 0 ? "01" : "10");
            return;
        }
        *state = 1;
        if (m <= 6) {
            for (int32_t i = 0; i < m; ++i)
                put(1, 1);
            put(0, 1);
            put(value > 0 ? 1 : 0, 1);
            return;
        }
        code(this, "11111110");
    } else {
        if (m == 0) {
            code(this, "00");
            *state = 0;
            return;
        }
        if (m == 1) {
            code(this, value < 0 ? "010" : "011");
            *state = 0;
            return;
        }
        if (m <= 6) {
            for (int32_t i = 0; i < m - 1; ++i)
                put(1, 1);
            put(0, 1);
            put(value > 0 ? 1 : 0, 1);
            return;
        }
        code(this, "1111110");
    }
    // large: 7 plus the ones before the first 0, then the sign
    for (int32_t i = 7; i < m; ++i)
        put(1, 1);
    put(0, 1);
    put(value > 0 ? 1 : 0, 1);
}

void ToolSpeechBits::zerorun(int32_t *state, int32_t count) {
    code(this, *state == 0 ? "11111111" : "1111111");
    put(uint32_t(count - 7), 6);
    *state = 0;
}
