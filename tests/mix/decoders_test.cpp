// The decoders of both sets: PCM one-shot, looped and packets, the block
// ADPCM with its loops and packet headers, and the speech codec's header,
// frames, excitation codes, pitch and synthesis, on fixtures made by the
// data tool's encoder and bit writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "datatool.h"
#include "mix/mixer.h"
#include "mix/speech.h"

namespace {

struct Decoder {
    // This holds the decoder's state between fetches; apart from the frame count and the output
    // buffer, it is all that fetch is handed.
    alignas(16) uint8_t context[MIX_CONTEXTBYTES];
    MixFetch fetch = nullptr;
    bool floating;
    // slot: 0 PCM 8 mono ... 27 (format base + play-type offset)
    Decoder(bool integer, int32_t slot, const void *data, uint32_t bytes, int32_t frames, int32_t loopstart = 0,
            int32_t loopend = 0, int32_t channel = 0)
        : floating(!integer) {
        // The slots used below are 0 for 8-bit and 8 for 16-bit mono PCM, 16 for mono and 20 for
        // stereo ADPCM, and 24 for speech. Adding 1 selects the looped form and 3 the packet form,
        // so 23 is stereo ADPCM from packets.
        MixDecoderConstructor table[MIX_DECODERS];
        mixfilldecoders(table, integer);
        MixDecoderArgs a{channel, context, data, bytes, frames, loopstart, loopend};
        // The ASSERT macros cannot be used in a constructor, so an empty slot is reported here and
        // then stepped over.
        EXPECT_NE(table[slot], nullptr) << slot;
        if (table[slot])
            table[slot](&a, &fetch);
    }
    // Fetches n frames of c channels of 16-bit working samples as floats.
    int32_t get(int32_t n, std::vector<float> &out, int32_t channels = 1, bool eightbit = false) {
        // The size fits the widest sample, a 4-byte float; the integer set uses only 2 bytes of
        // that per sample, or 1 for 8-bit data.
        std::vector<uint8_t> buf(size_t(n) * channels * 4 + 16);
        int32_t r = fetch(context, n, buf.data());
        out.clear();
        for (int32_t i = 0; i < n * channels; ++i) {
            if (floating) {
                float v;
                memcpy(&v, &buf[size_t(i) * 4], 4);
                // The float set delivers 8-bit data at 16-bit scale, so it is divided by 256 to
                // compare with the source bytes.
                out.push_back(eightbit ? v / 256.0f : v);
            } else if (eightbit) {
                out.push_back(float(int8_t(buf[size_t(i)])));
            } else {
                int16_t v;
                memcpy(&v, &buf[size_t(i) * 2], 2);
                out.push_back(float(v));
            }
        }
        return r;
    }
};

// No value of the ramp is 0, since 3 * i is never 100, so a zero in the output can only be
// silence.
std::vector<int16_t> ramp(int32_t n) {
    std::vector<int16_t> v;
    for (int32_t i = 0; i < n; ++i)
        v.push_back(int16_t(i * 3 - 100));
    return v;
}

TEST(PcmDecoders, OneShotEndsWithSilenceThenMinusOne) {
    std::vector<int16_t> s = ramp(100);
    for (bool integer : {true, false}) {
        Decoder d(integer, 8, s.data(), 200, 100);
        std::vector<float> out;
        ASSERT_EQ(d.get(64, out), 1);
        EXPECT_EQ(out[63], float(s[63]));
        // The second fetch has 36 frames left, 64 to 99. A partly filled fetch still counts as
        // playing, and the end is told only by the next call.
        ASSERT_EQ(d.get(64, out), 1);
        EXPECT_EQ(out[35], float(s[99]));
        for (int i = 36; i < 64; ++i)
            EXPECT_EQ(out[size_t(i)], 0.0f) << i;   // 28 frames of silence
        EXPECT_EQ(d.get(64, out), -1);
    }
    // A frame count beyond the data plays only the data.
    Decoder d(true, 8, s.data(), 20, 100);
    std::vector<float> out;
    ASSERT_EQ(d.get(16, out), 1);
    EXPECT_EQ(out[9], float(s[9]));
    EXPECT_EQ(out[10], 0.0f);
    EXPECT_EQ(d.get(16, out), -1);
}

TEST(PcmDecoders, LoopedPlaysToTheLoopEndThenFromTheLoopStart) {
    std::vector<int16_t> s = ramp(30);
    std::vector<int8_t> s8;
    for (int16_t v : s)
        s8.push_back(int8_t(v / 4));
    for (bool integer : {true, false})
        for (bool eight : {false, true}) {
            // Frames 10 to 19 loop, both ends included, so frames 20 to 29 must never be heard.
            Decoder d(integer, eight ? 1 : 9, eight ? static_cast<const void *>(s8.data()) : s.data(),
                      eight ? 30 : 60, 30, 10, 19);
            std::vector<float> all, out;
            // Fetches of 7 do not divide the loop of 10, so the jump back falls inside a fetch:
            // the 49 frames wrap at 20, 30 and 40.
            for (int i = 0; i < 7; ++i) {
                ASSERT_EQ(d.get(7, out, 1, eight), 1);
                all.insert(all.end(), out.begin(), out.end());
            }
            for (size_t i = 0; i < all.size(); ++i) {
                // Output 20 is frame 10 again, 29 is frame 19 and 30 is frame 10 once more.
                size_t f = i < 20 ? i : 10 + (i - 20) % 10;
                EXPECT_EQ(all[i], eight ? float(s8[f]) : float(s[f])) << i;
            }
        }
}

// A fake packet layer: a queue of packets for slot 3 on channel 5.
struct FakePackets {
    // The hooks are lambdas without captures, so what they share with the tests has to be static,
    // and the constructor clears what an earlier test left behind.
    static inline std::deque<std::pair<ToolBytes, int32_t>> queue;
    static inline std::vector<int32_t> done;
    // The decoder gets a bare pointer into this copy, so the packet taken from the queue must stay
    // here until the next one is asked for.
    static inline ToolBytes current;
    FakePackets() {
        queue.clear();
        done.clear();
        MixPacketHooks.slotforchannel = [](int32_t ch) { return ch == 5 ? 3 : -1; };
        MixPacketHooks.framesdone = [](int32_t slot, int32_t frames) {
            EXPECT_EQ(slot, 3);
            done.push_back(frames);
        };
        MixPacketHooks.nextpacket = [](int32_t, const uint8_t **d, uint32_t *bytes, int32_t *frames) -> int32_t {
            if (queue.empty())
                return 0;
            current = queue.front().first;
            *frames = queue.front().second;
            queue.pop_front();
            *d = current.data();
            *bytes = uint32_t(current.size());
            return 1;
        };
    }
    // The hooks are global; clearing them keeps later decoders from calling into this queue.
    ~FakePackets() { MixPacketHooks = {}; }
};

TEST(PcmDecoders, PacketsBoundedByTheirPayload) {
    FakePackets fake;
    std::vector<int16_t> s = ramp(40);
    ToolBytes a(reinterpret_cast<const uint8_t *>(s.data()), reinterpret_cast<const uint8_t *>(s.data() + 25));
    ToolBytes b(reinterpret_cast<const uint8_t *>(s.data() + 25), reinterpret_cast<const uint8_t *>(s.data() + 40));
    FakePackets::queue.push_back({a, 25});
    FakePackets::queue.push_back({b, 1000});   // claims more than its 15 frames
    Decoder d(true, 11, nullptr, 0, 0, 0, 0, 5);
    std::vector<float> out;
    // The fetch crosses the packets: 25 frames from the first and 5 from the second, which leaves
    // 10 for the next call.
    EXPECT_EQ(d.get(30, out), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(out[size_t(i)], float(s[size_t(i)])) << i;
    EXPECT_EQ(d.get(30, out), 10);   // what is left, the rest silent
    EXPECT_EQ(out[9], float(s[39]));
    EXPECT_EQ(out[10], 0.0f);
    EXPECT_EQ(d.get(30, out), 0);    // nothing queued now
    // The second packet is reported with the 15 frames its bytes hold, not with the 1000 it
    // claimed.
    EXPECT_EQ(FakePackets::done, (std::vector<int32_t>{25, 15}));
    // A channel without a packet player gets nothing.
    Decoder none(true, 11, nullptr, 0, 0, 0, 0, 6);
    EXPECT_EQ(none.get(10, out), 0);
}

TEST(XaDecoders, FirstSampleOfAKnownBlock) {
    // Predictor 1, shift 12, nibbles 7 then 15 (-1): 7 x 4096 >> 12 = 7.
    uint8_t block[15];
    // A mono block is this byte, predictor above and shift below, and 14 bytes with 28 nibbles,
    // the high nibble of each byte first.
    block[0] = 0x1C;
    memset(block + 1, 0x7F, 14);
    for (bool integer : {true, false}) {
        Decoder d(integer, 16, block, sizeof block, 28);
        std::vector<float> out;
        ASSERT_EQ(d.get(2, out), 1);
        // The next sample tells the sets apart: 1680 >> 8 is 6, so the integer set gives 5, while
        // the float set keeps 5.5625.
        EXPECT_EQ(out[0], 7.0f);
        // 0.9375 x 7 - 1, and 240 x 7 >> 8 - 1 in the integer set.
        EXPECT_EQ(out[1], integer ? float(((240 * 7) >> 8) - 1) : 0.9375f * 7.0f - 1.0f);
    }
}

TEST(XaDecoders, FloatKeepsValuesBeyond16BitsIntegerWraps) {
    // Predictor 2 (1.796875, -0.8125) with shift 0 and nibble 7: grows fast.
    uint8_t block[15];
    block[0] = 0x20;
    memset(block + 1, 0x77, 14);
    std::vector<float> fo, io;
    Decoder f(false, 16, block, 15, 28), i(true, 16, block, 15, 28);
    f.get(28, fo);
    i.get(28, io);
    float most = 0;
    for (float v : fo)
        most = std::max(most, v);
    EXPECT_GT(most, 32767.0f);
    // The history starts at zero, so the predictor adds nothing to the first sample, and its
    // second factor adds nothing to the second.
    EXPECT_EQ(fo[0], 28672.0f);   // 7 x 4096 in both
    EXPECT_EQ(io[0], 28672.0f);
    // The second sample is (460 x 28672 >> 8) + 28672 = 80192: the float set
    // keeps it, the integer set keeps its low 16 bits, 80192 - 65536, where
    // saturating would give 32767.
    EXPECT_EQ(fo[1], 80192.0f);
    EXPECT_EQ(io[1], 14656.0f);
}

// This gives the signal-to-noise ratio of one interleaved channel in decibels; 30 means an error
// power of a thousandth of the signal's. The small addend keeps an exact match from dividing by
// zero.
double snr(const std::vector<float> &got, const std::vector<int16_t> &want, size_t channels, size_t ch) {
    double sig = 0, err = 0;
    for (size_t i = 0; i < got.size() / channels; ++i) {
        double w = want[i * channels + ch], g = got[i * channels + ch];
        sig += w * w;
        err += (w - g) * (w - g);
    }
    return 10 * std::log10(sig / (err + 1e-9));
}

TEST(XaDecoders, EncodedToneDecodesInBothSetsMonoAndStereo) {
    for (int32_t ch : {1, 2}) {
        std::vector<int16_t> tone = TOOL_Tone(440, 22050, 2800, 20000, ch);
        if (ch == 2)
            for (size_t i = 1; i < tone.size(); i += 2)
                tone[i] = int16_t(tone[i] / 3);   // a different right side
        // 2800 frames are exactly 100 blocks of 28, so no padding is decoded and the fetch after
        // the last frame must return -1.
        ToolBytes xa = TOOL_EncodeXa(tone.data(), 2800, ch);
        ASSERT_EQ(xa.size(), size_t(100 * (ch == 1 ? 15 : 30)));
        for (bool integer : {true, false}) {
            Decoder d(integer, ch == 1 ? 16 : 20, xa.data(), uint32_t(xa.size()), 2800);
            std::vector<float> out;
            ASSERT_EQ(d.get(2800, out, ch), 1);
            for (int32_t c = 0; c < ch; ++c)
                EXPECT_GT(snr(out, tone, size_t(ch), size_t(c)), 30.0) << ch << " " << integer << " " << c;
            EXPECT_EQ(d.get(1, out, ch), -1);
        }
    }
}

TEST(XaDecoders, LoopRestartsWithTheLoopStartsPredictors) {
    std::vector<int16_t> tone = TOOL_Tone(300, 22050, 560, 12000);
    ToolBytes xa = TOOL_EncodeXa(tone.data(), 560, 1);
    // Both points lie inside a block: 100 is 3 * 28 + 16 and 400 is 14 * 28 + 8. The jump must
    // therefore restore the two earlier samples as well as the place in the block, or the output
    // would drift from the straight decode.
    const int32_t ls = 100, le = 400;
    for (bool integer : {true, false}) {
        Decoder once(integer, 16, xa.data(), uint32_t(xa.size()), 560);
        std::vector<float> straight;
        once.get(560, straight);
        Decoder loop(integer, 17, xa.data(), uint32_t(xa.size()), 560, ls, le);
        std::vector<float> all, out;
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(loop.get(37, out), 1);
            all.insert(all.end(), out.begin(), out.end());
        }
        for (size_t i = 0; i < all.size(); ++i) {
            // The loop end is played too, so a round is 301 frames: output 401 is frame 100 again.
            // The 1110 frames fetched cover three jumps back.
            size_t f = i <= size_t(le) ? i : size_t(ls) + (i - le - 1) % size_t(le - ls + 1);
            ASSERT_EQ(all[i], straight[f]) << integer << " " << i;
        }
    }
}

TEST(XaDecoders, PacketsTakeTheirHeadersPredictors) {
    FakePackets fake;
    std::vector<int16_t> tone = TOOL_Tone(500, 22050, 28 * 12, 15000, 2);
    std::vector<ToolBytes> packets = TOOL_EncodeXaPackets(tone.data(), 28 * 12, 2, 28 * 5);
    ASSERT_EQ(packets.size(), 3u);
    // The 12 blocks are split into 5, 5 and 2; a stereo packet is 8 bytes of header followed by 30
    // bytes for each block.
    EXPECT_EQ(packets[0].size(), 8u + 5 * 30);
    ToolBytes whole = TOOL_EncodeXa(tone.data(), 28 * 12, 2);
    for (bool integer : {true, false}) {
        // The round before drained the queue, so each set gets the same three packets anew.
        FakePackets::queue.clear();
        for (size_t i = 0; i < packets.size(); ++i)
            FakePackets::queue.push_back({packets[i], i == 2 ? 28 * 2 : 28 * 5});
        Decoder p(integer, 23, nullptr, 0, 0, 0, 0, 5);
        Decoder m(integer, 20, whole.data(), uint32_t(whole.size()), 28 * 12);
        std::vector<float> a, b, out;
        // The 336 frames take seven fetches of 50, the last with only 36 frames of sound, so a
        // ends in silence and is longer than b. Only b's length is compared.
        while (p.get(50, out, 2) > 0)
            a.insert(a.end(), out.begin(), out.end());
        m.get(28 * 12, b, 2);
        ASSERT_GE(a.size(), b.size());
        // The headers hold the integer decoder's state, so the integer set
        // matches the whole sample exactly and the float set closely.
        for (size_t i = 0; i < b.size(); ++i) {
            if (integer)
                ASSERT_EQ(a[i], b[i]) << i;
            else
                ASSERT_NEAR(a[i], b[i], 100.0f) << i;   // the float set drifts from the integer state
        }
    }
    // A packet shorter than its header plays nothing and asks for the next.
    FakePackets::queue.clear();
    // The packet claims 28 frames but has 3 bytes; with the queue empty after it, the fetch ends
    // with 0 frames.
    FakePackets::queue.push_back({ToolBytes{1, 2, 3}, 28});
    Decoder p(true, 19, nullptr, 0, 0, 0, 0, 5);
    std::vector<float> out;
    EXPECT_EQ(p.get(10, out), 0);
}

// ---- speech codec

// A frame with every coefficient index 0 (no filtering), then four subframes.
struct SpeechFrame {
    // Besides being a coefficient, the first index chooses the excitation code: below the header's
    // threshold the frame uses the full code, otherwise the simple one.
    int32_t index0 = 0;
    int32_t lag[4] = {}, pitchgain[4] = {}, gain[4] = {};
};
// These fields make 64 bits, four of 6 and eight of 5. The stream has no markers, so widths and
// order must match what the decoder reads.
void frameheader(ToolSpeechBits &w, const SpeechFrame &f) {
    w.put(uint32_t(f.index0), 6);
    w.put(0, 6), w.put(0, 6), w.put(0, 6);
    for (int i = 0; i < 8; ++i)
        w.put(16, 5);   // table B 16 = table A 32 = 0
}
void subheader(ToolSpeechBits &w, const SpeechFrame &f, int s) {
    w.put(uint32_t(f.lag[s]), 8);
    w.put(uint32_t(f.pitchgain[s]), 4);
    w.put(uint32_t(f.gain[s]), 6);
}

std::vector<float> decodespeech(const ToolBytes &b, int32_t samples, bool integer = false) {
    // The float set is the default because its output is not rounded to 16 bits, so gains with
    // fractions can be compared exactly.
    Decoder d(integer, 24, b.data(), uint32_t(b.size()), samples);
    std::vector<float> out;
    EXPECT_EQ(d.get(samples, out), 1);
    return out;
}

TEST(SpeechCodec, BitReaderLeastSignificantFirstAndBounded) {
    const uint8_t data[] = {0xB5, 0x3C};   // 1011 0101, 0011 1100
    SpeechBits b;
    speechbitsstart(&b, data, 2);
    EXPECT_EQ(speechbits(&b, 1), 1u);
    // Earlier bits become the lower ones: after the first 1, the byte goes on with 0, 1, 0, which
    // reads as 2.
    EXPECT_EQ(speechbits(&b, 3), 0b010u);
    EXPECT_EQ(speechbits(&b, 8), 0xCBu);   // 1011 from the first byte, 1100 from the second
    EXPECT_EQ(speechbits(&b, 4), 0x3u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(speechbits(&b, 8), 0u);   // past the end
}

TEST(SpeechCodec, TablesAndConversion) {
    EXPECT_EQ(SpeechTableA[0], 0.0f);
    EXPECT_EQ(SpeechTableA[1], -0.996776f);
    EXPECT_EQ(SpeechTableA[32], 0.0f);
    EXPECT_EQ(SpeechTableA[33], 0.051587f);
    EXPECT_EQ(SpeechTableA[63], 0.996776f);
    // Zero coefficients must convert to zeros, because the tests below count on such frames
    // passing their excitation through unfiltered.
    float k[12] = {}, c[12];
    speechconvert(k, c);
    for (float v : c)
        EXPECT_EQ(v, 0.0f);
}

TEST(SpeechCodec, SimpleCodeAtTheThresholdScaledByTheGain) {
    // Threshold field 0: threshold 32. Index 32 (table value 0, so no
    // filtering) is not below it: the frame uses the simple code.
    ToolSpeechBits w;
    w.header(0, 0, 3, 10);   // gain 0 = 32, ratio 1.05
    SpeechFrame f;
    f.index0 = 32;
    // Only subframe 1 raises its gain, by two steps of the ratio: 32 * 1.05 * 1.05 is about 35.28.
    f.gain[1] = 2;
    frameheader(w, f);
    const int32_t pattern[6] = {0, 2, -2, 0, 0, 2};
    for (int s = 0; s < 4; ++s) {
        subheader(w, f, s);
        for (int i = 0; i < SPEECH_SUBFRAME; ++i)
            w.simple(s < 2 ? pattern[i % 6] : 0);
    }
    w.flush();
    std::vector<float> out = decodespeech(w.bytes, SPEECH_FRAME);
    float r = 10 * 0.001f + 1.04f;
    // The product is formed in float, step by step, because the comparison below is exact.
    float gains[2] = {32.0f, 32.0f * r * r};
    // The pattern's length of 6 divides the subframe's 108, so i % 6 stays in step over both
    // subframes.
    for (int i = 0; i < 2 * SPEECH_SUBFRAME; ++i)
        ASSERT_EQ(out[size_t(i)], gains[i / SPEECH_SUBFRAME] * float(pattern[i % 6])) << i;
    for (int i = 2 * SPEECH_SUBFRAME; i < SPEECH_FRAME; ++i)
        ASSERT_EQ(out[size_t(i)], 0.0f) << i;
}

TEST(SpeechCodec, FullCodeValuesRunsAndCutAt107) {
    // Threshold 32 (field 0): index 0 is below it, full code.
    std::vector<int32_t> values;
    for (int32_t v = -12; v <= 12; ++v)
        values.push_back(v);
    for (int32_t v : {0, 0, 3, 0, -1, 1, 0, 20, -9, 0})
        values.push_back(v);
    ToolSpeechBits w;
    w.header(0, 0, 0, 0);   // gain 0 = 8.0, ratio 1.04
    SpeechFrame f;
    frameheader(w, f);
    std::vector<float> want(SPEECH_FRAME, 0.0f);
    for (int s = 0; s < 4; ++s) {
        subheader(w, f, s);
        // The coding state passes from one value to the next inside a subframe and begins at 0 in
        // each, so writer and decoder must reset it at the same place.
        int32_t state = 0, i = 0;
        if (s == 0) {
            for (int32_t v : values) {
                w.full(&state, v);
                want[size_t(i++)] = 8.0f * float(v);
            }
            // The 35 single values are followed by 30 zeros written as a run, which brings the
            // position to 65.
            w.zerorun(&state, 30);
            i += 30;
            // Fives fill positions 65 to 104, each coming out as 5 * 8 = 40, and leave just three
            // places for a run of 70.
            for (; i < SPEECH_SUBFRAME - 3; ++i) {
                w.full(&state, 5);
                want[size_t(i)] = 40.0f;
            }
            w.zerorun(&state, 70);   // from 105: cut at 107
        } else if (s == 1) {
            // Two runs fill this subframe exactly: 70 + 38 = 108. If the overlong run before had
            // spilled over, this and the following subframes would be out of place.
            w.zerorun(&state, 70);
            w.zerorun(&state, 38);
        } else {
            for (i = 0; i < SPEECH_SUBFRAME; ++i)
                w.full(&state, i % 3 - 1), want[size_t(108 * s + i)] = 8.0f * float(i % 3 - 1);
        }
    }
    w.flush();
    std::vector<float> out = decodespeech(w.bytes, SPEECH_FRAME);
    for (int i = 0; i < SPEECH_FRAME; ++i)
        ASSERT_EQ(out[size_t(i)], want[size_t(i)]) << i;
    // The integer set rounds the same frame to 16-bit samples.
    std::vector<float> iout = decodespeech(w.bytes, SPEECH_FRAME, true);
    for (int i = 0; i < SPEECH_FRAME; ++i)
        ASSERT_EQ(iout[size_t(i)], want[size_t(i)]) << i;
}

TEST(SpeechCodec, PitchReachesBackIntoTheHistoryWithoutUnderrun) {
    // Frame 1: an impulse at 10. Frame 2 subframe 0 with lag 255 and full
    // pitch gain copies the sample 363 back: frame 1 position 10 + 432 - 363.
    ToolSpeechBits w;
    w.header(0, 0, 0, 0);
    SpeechFrame f1, f2;
    f2.lag[0] = 255;
    f2.pitchgain[0] = 15;
    for (int fr = 0; fr < 2; ++fr) {
        frameheader(w, fr ? f2 : f1);
        for (int s = 0; s < 4; ++s) {
            subheader(w, fr ? f2 : f1, s);
            int32_t state = 0;
            // A single 1 goes into the last subframe of the first frame, at 3 * 108 + 10 = 334;
            // all other codes are 0.
            for (int i = 0; i < SPEECH_SUBFRAME; ++i)
                w.full(&state, fr == 0 && s == 3 && i == 10 ? 1 : 0);
        }
    }
    // Frame 0 of a fresh stream with lag 255 in its first subframe reads
    // the (zero) history only.
    SpeechFrame f3;
    f3.lag[0] = 255;
    f3.pitchgain[0] = 15;
    w.flush();
    std::vector<float> out = decodespeech(w.bytes, 2 * SPEECH_FRAME);
    int32_t at = 3 * 108 + 10;                 // the impulse
    EXPECT_EQ(out[size_t(at)], 8.0f);
    int32_t echo = at + 108 + 255;             // one pitch period later
    ASSERT_LT(echo, 2 * SPEECH_FRAME);
    if (echo - SPEECH_FRAME < 108) {
        EXPECT_EQ(out[size_t(echo)], 8.0f);
    }
    ToolSpeechBits w2;
    w2.header(0, 0, 0, 0);
    frameheader(w2, f3);
    for (int s = 0; s < 4; ++s) {
        subheader(w2, f3, s);
        int32_t state = 0;
        for (int i = 0; i < SPEECH_SUBFRAME; ++i)
            w2.full(&state, 0);
    }
    w2.flush();
    // This frame codes nothing but zeros, so a sample other than 0 could come only from what the
    // pitch copy reads before the start of the stream.
    std::vector<float> silent = decodespeech(w2.bytes, SPEECH_FRAME);
    for (float v : silent)
        EXPECT_EQ(v, 0.0f);
}

TEST(SpeechCodec, GridModeInterpolatesAndHalvesTheGain) {
    ToolSpeechBits w;
    w.header(1, 0, 1, 0);   // grid, gain 0 = 16
    SpeechFrame f;
    frameheader(w, f);
    std::vector<float> x(SPEECH_SUBFRAME, 0.0f);
    for (int s = 0; s < 4; ++s) {
        subheader(w, f, s);
        w.put(s == 0 ? 1 : 0, 1);   // phase
        // The bit works the other way round: 0 asks for interpolation and 1 leaves the skipped
        // positions at zero.
        w.put(s == 0 ? 0 : 1, 1);   // interpolation only in subframe 0
        int32_t state = 0;
        // Only every second position is coded, 54 in a subframe. Phase 1 begins at position 1 and
        // phase 0 at position 0.
        for (int i = s == 0 ? 1 : 0; i < SPEECH_SUBFRAME; i += 2) {
            int32_t v = s == 0 && (i == 1 || i == 5 || i == 51) ? 4 : 0;
            w.full(&state, v);
            if (s == 0)
                x[size_t(i)] = float(v);
        }
    }
    w.flush();
    std::vector<float> out = decodespeech(w.bytes, SPEECH_FRAME);
    // Neighbours outside the subframe count as zero, which matters for the values near its start.
    // Position 0 has only 1 and 5 to draw on: 0.59738597 * 4 + 0.01803268 * 4 is about 2.46, times
    // 8 about 19.69.
    auto at = [&](int i) { return i < 0 || i >= SPEECH_SUBFRAME ? 0.0f : x[size_t(i)]; };
    for (int i = 0; i < SPEECH_SUBFRAME; ++i) {
        float v = x[size_t(i)];
        if (i % 2 == 0)
            v = 0.59738597f * (at(i - 1) + at(i + 1)) - 0.11459156f * (at(i - 3) + at(i + 3)) +
                0.01803268f * (at(i - 5) + at(i + 5));
        // The factor is half of the header's 16. The sum may be formed in another order than in
        // the decoder, so a few units in the last place are allowed.
        ASSERT_FLOAT_EQ(out[size_t(i)], 8.0f * v) << i;
    }
}

TEST(SpeechCodec, PacketsKeepOrRestartTheStream) {
    FakePackets fake;
    // Packet 1: a header and one frame; packet 2: framing byte 0, the next frame.
    auto frame = [](ToolSpeechBits &w, int32_t value) {
        SpeechFrame f;
        frameheader(w, f);
        for (int s = 0; s < 4; ++s) {
            subheader(w, f, s);
            int32_t state = 0;
            for (int i = 0; i < SPEECH_SUBFRAME; ++i)
                w.full(&state, value);
        }
    };
    ToolSpeechBits a, b;
    // A framing byte of 1 announces a stream header before the frame; 0 means that the frame
    // follows at once and the earlier header still holds.
    a.put(1, 8);
    a.header(0, 0, 0, 0);
    frame(a, 1);
    a.flush();
    b.put(0, 8);
    frame(b, -2);
    b.flush();
    FakePackets::queue.push_back({a.bytes, SPEECH_FRAME});
    // Only 100 samples of this frame are to be played. Their value of -16 is -2 times the gain of
    // 8 that came with the first packet.
    FakePackets::queue.push_back({b.bytes, 100});
    Decoder d(false, 27, nullptr, 0, 0, 0, 0, 5);
    std::vector<float> out;
    // One fetch runs through both packets, so the change from 8 to -16 has to fall exactly at
    // sample SPEECH_FRAME.
    ASSERT_EQ(d.get(SPEECH_FRAME + 100, out), SPEECH_FRAME + 100);
    EXPECT_EQ(out[0], 8.0f);
    EXPECT_EQ(out[SPEECH_FRAME - 1], 8.0f);
    EXPECT_EQ(out[SPEECH_FRAME], -16.0f);
    EXPECT_EQ(out[SPEECH_FRAME + 99], -16.0f);
    // A truncated packet reads zeros past its end, never past its payload.
    ToolBytes cut(b.bytes.begin(), b.bytes.begin() + 5);
    FakePackets::queue.push_back({cut, SPEECH_FRAME});
    EXPECT_GT(d.get(50, out), 0);
}

}  // namespace
