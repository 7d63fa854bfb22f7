// The install's sound content, synthesised: the front-end bank (clicks,
// select, cancel, the announcer preview), the effects banks (bat on ball,
// ball in glove and the other plays), the crowd banks and two short menu
// tunes as sound streams. Everything is 22,050 Hz mono, made from sines,
// envelopes and a fixed noise sequence, so every install is the same.
#include <algorithm>
#include <cmath>

#include "datatool.h"

namespace {

constexpr int32_t RATE = 22050;
constexpr double TAU = 6.283185307179586;

struct Noise {
    uint32_t state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        return double(int32_t(state)) / 2147483648.0;
    }
};

using Wave = std::vector<double>;

Wave silence(double seconds) { return Wave(size_t(seconds * RATE), 0.0); }

// The release every sound ends with: a sound cut off while it is still
// loud splatters, a click across the whole spectrum. The last stretch
// (a quarter of the sound, at most 50 ms) falls to silence along a
// half cosine.
Wave released(Wave w) {
    size_t n = std::min(w.size() / 4, size_t(0.05 * RATE));
    for (size_t i = 0; i < n; ++i)
        w[w.size() - 1 - i] *= 0.5 - 0.5 * std::cos(TAU / 2 * double(i) / double(n));
    return w;
}

// A tone with a few harmonics and an attack-decay-release envelope.
Wave tone(double freq, double seconds, double decay, int32_t harmonics = 1, double attack = 0.004) {
    Wave w = silence(seconds);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / RATE, v = 0;
        for (int32_t h = 1; h <= harmonics; ++h)
            v += std::sin(TAU * freq * h * t) / h;
        double env = (t < attack ? t / attack : 1.0) * std::exp(-t * decay);
        w[i] = v * env;
    }
    return released(w);
}

// Noise with a decay; a looped one has no release, its end runs into its start.
Wave noiseburst(double seconds, double decay, double smooth, uint32_t seed, bool looped = false) {
    Noise n;
    n.state = seed;
    Wave w = silence(seconds);
    double lp = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / RATE;
        lp += (n.next() - lp) * smooth;   // one-pole low-pass: smaller is duller
        w[i] = lp * std::exp(-t * decay);
    }
    return looped ? w : released(w);
}

Wave mixin(Wave a, const Wave &b, size_t at = 0, double gain = 1.0) {
    if (a.size() < at + b.size())
        a.resize(at + b.size(), 0.0);
    for (size_t i = 0; i < b.size(); ++i)
        a[at + i] += b[i] * gain;
    return a;
}

std::vector<int16_t> pcm(const Wave &w, double peak) {
    double most = 1e-9;
    for (double v : w)
        most = std::max(most, std::fabs(v));
    std::vector<int16_t> out;
    for (double v : w)
        out.push_back(int16_t(std::lround(v / most * peak)));
    return out;
}

ToolSampleData sample(const Wave &w, double peak, bool looped = false) {
    std::vector<int16_t> s = pcm(w, peak);
    ToolSampleData d;
    d.frames = int32_t(s.size());
    if (looped)
        d.loopstart = 0, d.loopend = d.frames - 1;
    for (int16_t v : s)
        d.data.push_back(uint8_t(uint16_t(v))), d.data.push_back(uint8_t(uint16_t(v) >> 8));
    return d;
}

// A bank whose patch i plays sample i (empty entries where none is given).
ToolBytes bank(const std::vector<std::pair<int32_t, ToolSampleData>> &sounds, int32_t count) {
    std::vector<ToolPatch> patches(static_cast<size_t>(count));
    std::vector<ToolSampleData> samples;
    for (auto &[patch, s] : sounds) {
        patches[size_t(patch)].sample(int32_t(samples.size()), s);
        samples.push_back(s);
    }
    return TOOL_WriteBank(patches, samples);
}

ToolBytes frontend() {
    Wave tick = tone(2400, 0.03, 180, 3);
    Wave step = tone(3200, 0.025, 220, 2);
    Wave blip = tone(1500, 0.05, 90, 2);
    Wave swoosh = noiseburst(0.25, 14, 0.15, 7);
    Wave select = mixin(tone(880, 0.09, 30, 3), tone(1320, 0.14, 25, 3), size_t(0.07 * RATE));
    Wave thump = tone(110, 0.2, 25, 4);
    Wave cancel = mixin(tone(660, 0.09, 30, 3), tone(440, 0.16, 22, 3), size_t(0.07 * RATE));
    // The announcer preview: a voiced buzz through two formants, rising and falling.
    Wave voice = silence(0.6);
    for (size_t i = 0; i < voice.size(); ++i) {
        double t = double(i) / RATE, f0 = 120 + 40 * std::sin(TAU * 2 * t);
        double v = 0;
        for (int h = 1; h < 30; ++h) {
            double f = f0 * h, g = std::exp(-std::pow((f - 700) / 250, 2)) + 0.6 * std::exp(-std::pow((f - 1200) / 300, 2));
            v += g * std::sin(TAU * f * t);
        }
        voice[i] = v * std::sin(TAU * t / 1.2);
    }
    return bank({{0, sample(tick, 12000)},
                 {1, sample(step, 10000)},
                 {2, sample(blip, 10000)},
                 {3, sample(swoosh, 9000)},
                 {4, sample(select, 14000)},
                 {5, sample(thump, 12000)},
                 {6, sample(cancel, 14000)},
                 {20, sample(voice, 14000)}},
                21);
}

ToolBytes effects() {
    // Bat on ball: a sharp crack, a bright noise burst over a wooden ring.
    Wave crack = mixin(noiseburst(0.25, 40, 0.9, 3), tone(1800, 0.2, 35, 2), 0, 0.6);
    // Ball in glove: a dull leather pop.
    Wave glove = mixin(noiseburst(0.15, 45, 0.08, 5), tone(160, 0.15, 40, 2), 0, 0.8);
    Wave foul = mixin(noiseburst(0.2, 30, 0.5, 9), tone(900, 0.15, 30), 0, 0.4);
    Wave whistle = tone(2100, 0.4, 4, 1, 0.02);
    return bank({{64, sample(crack, 20000)}, {65, sample(glove, 16000)}, {66, sample(foul, 14000)},
                 {67, sample(whistle, 9000)}},
                68);
}

ToolBytes crowd() {
    // A murmur: slow swells of dull noise, looped.
    Wave murmur = noiseburst(2.0, 0, 0.05, 11, true);
    for (size_t i = 0; i < murmur.size(); ++i) {
        double t = double(i) / RATE;
        murmur[i] *= 0.7 + 0.3 * std::sin(TAU * t / 2.0);
    }
    Wave cheer = noiseburst(1.5, 1.5, 0.3, 13);
    return bank({{0, sample(murmur, 9000, true)}, {1, sample(cheer, 14000)}}, 2);
}

// A tune of melody, bass and a soft tick on the beat.
std::vector<int16_t> tune(const std::vector<int32_t> &melody, const std::vector<int32_t> &bass, double beat) {
    size_t step = size_t(beat * RATE);
    Wave w = silence(beat * double(melody.size()) + 1.0);
    for (size_t i = 0; i < melody.size(); ++i) {
        if (melody[i] >= 0)
            w = mixin(w, tone(440.0 * std::pow(2.0, (melody[i] - 69) / 12.0), beat * 1.5, 4, 4), i * step, 0.5);
        if (i % 2 == 0 && bass[(i / 2) % bass.size()] >= 0)
            w = mixin(w, tone(440.0 * std::pow(2.0, (bass[(i / 2) % bass.size()] - 69) / 12.0), beat * 2, 2.5, 3),
                      i * step, 0.45);
        w = mixin(w, noiseburst(0.04, 90, 0.7, uint32_t(i + 1)), i * step, i % 4 == 0 ? 0.35 : 0.15);
    }
    return pcm(w, 16000);
}

// As a sound stream of ADPCM packets.
ToolBytes stream(const std::vector<int16_t> &s) {
    return TOOL_WriteSoundStream(s.data(), int32_t(s.size()), 1, RATE, 7, 28 * 80);
}

}  // namespace

std::vector<int16_t> GEN_MenuTune(int32_t track) {
    // C major, a simple walk; the second tune in A minor, slower.
    if (track == 0)
        return tune({72, 74, 76, 72, 76, 77, 79, -1, 79, 81, 79, 77, 76, 74, 72, -1,
                     72, 74, 76, 77, 79, 77, 76, 74, 76, 74, 72, 71, 72, -1, -1, -1},
                    {48, 53, 55, 48, 45, 53, 55, 48}, 0.24);
    return tune({69, 72, 76, 74, 72, 71, 69, -1, 71, 72, 74, 76, 77, 76, 74, -1,
                 76, 74, 72, 71, 72, 71, 69, 68, 69, -1, -1, -1},
                {45, 50, 52, 45, 41, 43, 45, 45}, 0.3);
}

std::vector<ToolEntry> GEN_SoundFiles() {
    ToolBytes fx = effects(), cr = crowd();
    return {{"ZSNDFRNT.GEN", frontend()}, {"ZSNDBANK.GEN", fx},
            {"ZS3DBANK.GEN", fx},         {"ZSNDCRWD.GEN", cr},
            {"ZS3DCRWD.GEN", cr},         {"ZXMENU.ASF", stream(GEN_MenuTune(0))},
            {"ZXMENU2.ASF", stream(GEN_MenuTune(1))}};
}
