// Sound fixtures: tones, the block ADPCM encoder and the speech bit writer.
#include <cmath>
#include <cstdlib>

#include "datatool.h"
#include "mix/mixer.h"

// Builds sound data in memory: sine tones, ADPCM blocks, packed speech codes, patch banks and
// chunked streams. For ADPCM, each block is searched for its best coding, and the decoder state it
// leaves feeds the next, so blocks must be encoded in playing order. Patches gather tag bytes
// along with notes of offsets not yet known; the bank writer lays everything out and then fills
// those offsets in. The stream writer reuses the same tags for its header and the packet encoder
// for its data.
std::vector<int16_t> TOOL_Tone(double frequency, int32_t rate, int32_t frames, int32_t amplitude, int32_t channels) {
    std::vector<int16_t> out(size_t(frames) * channels);
    for (int32_t i = 0; i < frames; ++i) {
        // The product with frequency is already a double when divided by rate, so no integer
        // division truncates the phase.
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
    // Tries all 52 pairs of 4 predictors and 13 shifts, decoding each as it goes, and keeps the
    // one with the smallest squared error.
    XaChoice best{};
    // -1 means no candidate yet. Later ones must be strictly better, so ties keep the earliest:
    // silence from a zero state gets predictor 0, shift 0.
    int64_t besterr = -1;
    for (int32_t pred = 0; pred < 4; ++pred)
        for (int32_t shift = 0; shift <= 12; ++shift) {
            XaChoice c{pred, shift, {}, p1, p2};
            int64_t err = 0;
            int32_t a = p1, b = p2;
            for (int32_t i = 0; i < XA_FRAMES; ++i) {
                // Predicts from the decoded values a and b, not from the input, so the encoder's
                // history stays equal to what a decoder will have.
                int32_t predicted = (XaK0i[pred] * a + XaK1i[pred] * b) >> 8;
                // Inverts the decoder's step of 4096 >> shift. A residual of 1000 at shift 2 gives
                // 0.98, rounds to 1 and decodes as 1024.
                double want = double(x[i] - predicted) * double(1 << shift) / 4096.0;
                int32_t n = int32_t(std::lround(want));
                n = n < -8 ? -8 : n > 7 ? 7 : n;
                // The sum wraps to 16 bits instead of saturating: 36096 becomes -29440. The huge
                // error this adds counts against the candidate.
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

// Encodes the block starting at frame `at` for one or two channels, padding with silence past
// `frames`. p1 and p2 hold one entry per channel and are updated in place for the next block. Mono
// takes 15 bytes, stereo 30.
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
        // Stereo pairs the channels within each byte, the first in the high nibble, whereas mono
        // pairs successive samples.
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

// One continuous run from a zero state, which is not stored. The last block is filled up: 30 mono
// frames become two blocks, 30 bytes.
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
    // Rounded up to whole blocks, so 100 becomes 112 and only the last packet can need padding.
    // framesperpacket must be at least 1, or start would not advance.
    int32_t per = (framesperpacket + XA_FRAMES - 1) / XA_FRAMES * XA_FRAMES;
    for (int32_t start = 0; start < frames; start += per) {
        ToolBytes p;
        // The state before the packet's first block goes in front, so a packet can be decoded
        // without the one before it. Mono fills the second pair with zeros to keep the 8-byte
        // size.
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

// Takes the low n bits of value, lowest first, and fills each byte from its lowest bit. Between
// calls count stays within 0 to 7.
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

// Pads a partly filled byte with zero high bits. With nothing pending it adds no byte, so a
// repeated call is harmless.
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

// Keeps only the sign: 0 is one bit, positive values are 11 and negative ones 10.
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

// A variable-length code with two tables. State 0 is short for magnitudes 0 and 1; anything larger
// moves to state 1, and a 0 or 1 there moves back. The caller must keep the state between calls.
// For example, 3 is 11101 in state 0 but 1101 in state 1.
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
        // Seven ones, one more than magnitude 6 uses, mark a large value. The rest follows below:
        // 9 adds 1101, two ones for the excess over 7, a zero and the sign.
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

// One more leading one than the large-value escape tells a run apart. Six bits hold count - 7, so
// count must be 7 to 70.
void ToolSpeechBits::zerorun(int32_t *state, int32_t count) {
    code(this, *state == 0 ? "11111111" : "1111111");
    put(uint32_t(count - 7), 6);
    *state = 0;
}

// Writes type, length and value, highest byte first. With bytes 0 the smallest signed width is
// chosen: 127 takes one byte, 200 takes two.
void ToolPatch::tag(int32_t t, int32_t value, int32_t bytes) {
    if (bytes == 0)
        bytes = value >= -128 && value <= 127 ? 1 : value >= -32768 && value <= 32767 ? 2 : 4;
    tags.push_back(uint8_t(t));
    tags.push_back(uint8_t(bytes));
    for (int32_t i = bytes - 1; i >= 0; --i)
        tags.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

void ToolPatch::table(int32_t t, const ToolBytes &bytes) {
    tags.push_back(uint8_t(t));
    tags.push_back(4);
    // Recorded once type and length are in, so the position is that of the value itself. Tables
    // are stored as -1, -2 and so on, leaving 0 and up for sample indexes.
    fixes.push_back({tags.size(), -1 - int32_t(tables.size())});
    tags.insert(tags.end(), 4, 0);
    tables.push_back(bytes);
}

void ToolPatch::sample(int32_t index, const ToolSampleData &s) {
    tags.push_back(0xFD);
    tag(0x81, s.bits);
    tag(0x82, s.channels);
    tag(0x83, s.compression);
    tag(0x84, s.rate, 4);
    tag(0x85, s.frames, 4);
    tag(0x86, s.loopstart, 4);
    tag(0x87, s.loopend, 4);
    tags.push_back(0x88);
    tags.push_back(4);
    // The index refers to the sample list later given to TOOL_WriteBank, which fills in the four
    // bytes reserved here.
    fixes.push_back({tags.size(), index});
    tags.insert(tags.end(), 4, 0);
    tag(0x8A, 0, 4);
    tag(0x91, s.quality);
    tag(0x92, s.method);
    tag(0x93, 0, 4);
}

ToolBytes TOOL_Envelope(const std::vector<std::pair<int32_t, int32_t>> &segments) {
    ToolBytes b;
    for (auto [ticks, level] : segments)
        for (uint32_t v : {uint32_t(ticks), uint32_t(level)})
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

ToolBytes TOOL_WriteBank(const std::vector<ToolPatch> &patches, const std::vector<ToolSampleData> &samples,
                         int32_t version) {
    uint32_t entries = version == 4 ? 20 : 12;
    ToolBytes out(entries + 4 * patches.size(), 0);
    out[0] = 'B', out[1] = 'N', out[2] = 'K', out[3] = 'l';
    out[4] = uint8_t(version);
    out[6] = uint8_t(patches.size());
    out[7] = uint8_t(patches.size() >> 8);
    struct Pending {
        size_t at;
        int32_t sample;
    };
    // Sample positions are known only after every patch has been written, so these fixes wait
    // until the end.
    std::vector<Pending> pending;
    for (size_t i = 0; i < patches.size(); ++i) {
        const ToolPatch &p = patches[i];
        // An empty patch keeps a zero entry in the offset table.
        if (p.tags.empty())
            continue;
        size_t header = out.size();
        // Counted from the table entry itself, not from the file's start: a header at 100 with its
        // entry at 16 stores 84.
        uint32_t rel = uint32_t(header - (entries + 4 * i));
        for (int b = 0; b < 4; ++b)
            out[entries + 4 * i + size_t(b)] = uint8_t(rel >> (8 * b));
        out.insert(out.end(), {'P', 'T', 0, 0});
        size_t list = out.size();
        out.insert(out.end(), p.tags.begin(), p.tags.end());
        out.push_back(0xFF);
        std::vector<size_t> tableat;
        for (const ToolBytes &t : p.tables) {
            tableat.push_back(out.size());
            out.insert(out.end(), t.begin(), t.end());
        }
        for (const ToolPatch::Fix &f : p.fixes) {
            size_t at = list + f.at;
            if (f.sample >= 0) {
                pending.push_back({at, f.sample});
            } else {
                // Table offsets count from the field that holds them and go highest byte first,
                // unlike the entries in the offset table.
                uint32_t off = uint32_t(tableat[size_t(-1 - f.sample)] - at);
                for (int b = 0; b < 4; ++b)
                    out[at + size_t(b)] = uint8_t(off >> (24 - 8 * b));
            }
        }
    }
    // Taken before any alignment padding or sample data, so it covers just the header, offset
    // table and patches.
    uint32_t headersize = uint32_t(out.size());
    for (int b = 0; b < 4; ++b)
        out[8 + size_t(b)] = uint8_t(headersize >> (8 * b));
    std::vector<uint32_t> dataat;
    for (const ToolSampleData &s : samples) {
        while (out.size() % 4)
            out.push_back(0);
        // Noted after the padding, so each sample starts on a multiple of four. These offsets
        // count from the start of the bank.
        dataat.push_back(uint32_t(out.size()));
        out.insert(out.end(), s.data.begin(), s.data.end());
    }
    for (const Pending &p : pending)
        for (int b = 0; b < 4; ++b)
            out[p.at + size_t(b)] = uint8_t(dataat[size_t(p.sample)] >> (24 - 8 * b));
    return out;
}

namespace {
void streamchunk(ToolBytes &out, const char *tag, const ToolBytes &payload) {
    size_t at = out.size();
    out.insert(out.end(), tag, tag + 4);
    // The size includes the tag and the size field, so an empty payload gives 8.
    uint32_t size = uint32_t(8 + payload.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    (void)at;
}
}  // namespace

ToolBytes TOOL_WriteSoundStream(const int16_t *samples, int32_t frames, int32_t channels, int32_t rate,
                                int32_t compression, int32_t framesperpacket) {
    ToolBytes out;
    ToolPatch h;
    h.tag(0x84, rate, 4);
    h.tag(0x81, 16);
    h.tag(0x82, channels);
    h.tag(0x83, compression);
    h.tag(0x85, frames, 4);
    h.tags.push_back(0xFF);
    ToolBytes header = {'P', 'T', 0, 0};
    header.insert(header.end(), h.tags.begin(), h.tags.end());
    streamchunk(out, "SCHl", header);
    auto packet = [&](int32_t n, const ToolBytes &data) {
        ToolBytes p;
        for (int i = 0; i < 4; ++i)
            p.push_back(uint8_t(uint32_t(n) >> (8 * i)));
        p.insert(p.end(), data.begin(), data.end());
        streamchunk(out, "SCDl", p);
    };
    if (compression == 7) {
        std::vector<ToolBytes> packets = TOOL_EncodeXaPackets(samples, frames, channels, framesperpacket);
        // Must round as TOOL_EncodeXaPackets does, or the frame counts would not match the
        // packets. With 2240 per packet, 5000 frames are announced as 2240, 2240 and 520, leaving
        // out the padding.
        int32_t per = (framesperpacket + 27) / 28 * 28;
        for (size_t i = 0; i < packets.size(); ++i) {
            int32_t n = int32_t(i + 1) * per <= frames ? per : frames - int32_t(i) * per;
            packet(n, packets[i]);
        }
    } else {
        for (int32_t at = 0; at < frames; at += framesperpacket) {
            int32_t n = frames - at < framesperpacket ? frames - at : framesperpacket;
            const uint8_t *b = reinterpret_cast<const uint8_t *>(samples + size_t(at) * channels);
            packet(n, ToolBytes(b, b + size_t(n) * channels * 2));
        }
    }
    streamchunk(out, "SCEl", {});
    return out;
}
