// The install's sound content, synthesised: the front-end bank (clicks,
// select, cancel, the announcer preview), the effects banks (bat on ball,
// ball in glove and the other plays), the crowd banks and two short menu
// tunes as sound streams. Everything is 22,050 Hz mono, made from sines,
// envelopes and a fixed noise sequence, so every install is the same.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// Generated files kept by a hash of what made them (the sources' text and the
// generator's version): a second build, and every test after the first,
// reads them back instead of synthesising again.
constexpr const char *GENERATOR = "ballpark sound 2";
uint64_t hashof(const std::string &s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}
std::string cachepath(const std::string &key) {
    std::string folder;
    if (const char *v = getenv("VELMORA_SOUNDCACHE")) folder = v;
    else if (const char *x = getenv("XDG_CACHE_HOME"); x && *x) folder = std::string(x) + "/velmora-speech";
    else if (const char *h = getenv("HOME"); h && *h) folder = std::string(h) + "/.cache/velmora-speech";
    if (folder.empty()) return "";
    for (size_t at = 1; (at = folder.find('/', at)) != std::string::npos; ++at) mkdir(folder.substr(0, at).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    char name[40];
    snprintf(name, sizeof name, "/files-%016llx.bin", static_cast<unsigned long long>(hashof(key)));
    return folder + name;
}
std::string textof(const std::vector<std::string> &l) {
    std::string all;
    for (const std::string &x : l) all += x + "\n";
    return all;
}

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

// How much of each bank's sound goes to the park's reverb (0..127, the
// patches' send scale): the ball game's effects and its crowd are heard in
// the ballpark; the front end's sounds stay dry.
struct BankSends {
    int32_t effects, crowd, frontend;
};
constexpr BankSends ParkSends = {56, 40, 0};

// A bank whose patch i plays sample i (empty entries where none is given),
// each with the bank's send scale.
ToolBytes bank(const std::vector<std::pair<int32_t, ToolSampleData>> &sounds, int32_t count, int32_t send = 0) {
    std::vector<ToolPatch> patches(static_cast<size_t>(count));
    std::vector<ToolSampleData> samples;
    for (auto &[patch, s] : sounds) {
        if (send)
            patches[size_t(patch)].tag(0x13, send);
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
                21, ParkSends.frontend);
}

// A noise burst through a resonance: a crowd's vowel ("yeah", "ooh") or a
// thud, depending on its centre and width. The one-pole pair keeps it cheap.
Wave band(double seconds, double centre, double width, uint32_t seed, double attack, double decay) {
    Noise n;
    n.state = seed;
    Wave w = silence(seconds);
    double r = std::exp(-TAU * width / RATE), y1 = 0, y2 = 0, c = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / RATE;
        if (i % 32 == 0)   // the resonance wanders slowly; its coefficient need not follow every sample
            c = 2 * r * std::cos(TAU * centre * (1 + 0.1 * std::sin(TAU * 0.7 * t)) / RATE);
        double y = n.next() + c * y1 - r * r * y2;
        y2 = y1, y1 = y;
        double env = (t < attack ? t / attack : 1.0) * std::exp(-std::max(0.0, t - attack) * decay);
        w[i] = y * env;
    }
    return released(w);
}

// Many voices at once: bands of noise at the vowel's two formants, each
// voice a little off in pitch and time.
Wave crowdvoice(double seconds, double f1, double f2, uint32_t seed, double attack, double decay, double glide = 0) {
    Wave w = silence(seconds);
    for (int32_t v = 0; v < 4; ++v) {
        double shift = 1 + 0.05 * (v - 1.5) + glide;
        Wave a = band(seconds, f1 * shift, 90, seed + uint32_t(v) * 17, attack * (1 + 0.2 * v), decay);
        Wave b = band(seconds, f2 * shift, 140, seed + uint32_t(v) * 29 + 5, attack * (1 + 0.2 * v), decay);
        w = mixin(w, a, 0, 0.6);
        w = mixin(w, b, 0, 0.4);
    }
    if (glide != 0) {   // a falling "aww": fade the brightness away
        for (size_t i = 0; i < w.size(); ++i) w[i] *= 1.0 - 0.5 * double(i) / double(w.size());
    }
    return w;
}

// One hand clap: a short bright burst with a body.
Wave clap(uint32_t seed, double at = 0) {
    Wave c = mixin(noiseburst(0.06, 70, 0.7, seed), band(0.06, 1100, 400, seed + 1, 0.001, 60), 0, 0.7);
    return mixin(silence(at), c, size_t(at * RATE));
}

// Applause: claps scattered over the stretch, thinning out at the end.
Wave applause(double seconds, int32_t claps, uint32_t seed, bool whistles) {
    Noise n;
    n.state = seed;
    Wave w = silence(seconds + 0.1);
    for (int32_t i = 0; i < claps; ++i) {
        double t = (n.next() * 0.5 + 0.5) * seconds * (0.4 + 0.6 * (n.next() * 0.5 + 0.5));
        w = mixin(w, clap(seed + uint32_t(i) * 7), size_t(t * RATE), 0.3 + 0.3 * (n.next() * 0.5 + 0.5));
    }
    if (whistles)
        w = mixin(w, tone(2600, 0.6, 3, 1, 0.05), size_t(0.2 * RATE), 0.25);
    return released(w);
}

Wave whoosh(double seconds, double centre, uint32_t seed) {
    Wave w = band(seconds, centre, centre / 2, seed, seconds * 0.6, 12);
    return w;
}

Wave crack(double bright, double ring, uint32_t seed) {
    return mixin(noiseburst(0.25, 40, bright, seed), tone(ring, 0.2, 35, 2), 0, 0.6);
}

// A spoken word at the effects rate, echoing a little as it would across a park.
Wave spoken(const std::string &voice, int32_t speed, int32_t pitch, const std::string &text, double echo) {
    std::vector<int16_t> s = GEN_Speak(voice, speed, pitch, text);
    Wave w(s.size());
    for (size_t i = 0; i < s.size(); ++i) w[i] = s[i] / 32768.0;
    if (w.empty()) w = silence(0.1);
    Wave out = mixin(w, w, size_t(0.11 * RATE), echo);
    out = mixin(out, w, size_t(0.23 * RATE), echo * 0.5);
    return released(out);
}

// The umpire's words from the text list, patches 32 on; built in words when the list is missing.
std::vector<std::string> lines(const std::string &path);   // a text list's lines, comments left out
std::vector<std::string> umpirewords(const std::string &sources) {
    std::vector<std::string> words = lines(sources + "/sound/umpire.txt");
    if (words.size() < 10)
        words = {"Play ball!", "Time!", "Safe!", "Strike!", "Ball!", "Steeerike!", "Foul ball!", "Fair ball!", "Hup!", "Yer out!"};
    return words;
}


ToolBytes effects(const std::string &sources) {
    std::vector<std::pair<int32_t, ToolSampleData>> p;
    // The crowd's voices.
    p.push_back({5, sample(crowdvoice(1.6, 700, 1200, 101, 0.15, 1.6), 15000)});    // "yeah!"
    p.push_back({6, sample(crowdvoice(1.8, 650, 1100, 131, 0.2, 1.3), 15000)});
    p.push_back({7, sample(crowdvoice(1.5, 500, 900, 151, 0.1, 1.8, -0.1), 13000)});   // "aww"
    p.push_back({8, sample(crowdvoice(1.5, 480, 850, 171, 0.1, 1.8, -0.15), 13000)});
    Wave chant = silence(2.0);   // "let's go!" in rhythm, with claps
    for (int32_t b = 0; b < 4; ++b) {
        chant = mixin(chant, crowdvoice(0.22, 650, 1150, 200 + uint32_t(b), 0.03, 8), size_t(b * 0.5 * RATE), 0.8);
        chant = mixin(chant, clap(210 + uint32_t(b)), size_t((b * 0.5 + 0.25) * RATE), 0.6);
    }
    p.push_back({9, sample(chant, 14000, true)});
    p.push_back({10, sample(mixin(silence(2.0), chant, size_t(0.25 * RATE), 0.9), 14000, true)});
    p.push_back({11, sample(crowdvoice(2.0, 420, 800, 251, 0.6, 1.0), 14000)});     // "oooh"
    p.push_back({12, sample(crowdvoice(2.0, 450, 820, 271, 0.6, 1.0), 14000)});
    p.push_back({13, sample(crowdvoice(1.2, 600, 1300, 291, 0.3, 2.0), 11000)});    // a murmur rising
    Wave loop = noiseburst(3.0, 0, 0.12, 301, true);                                 // the bed of an excited park
    for (size_t i = 0; i < loop.size(); ++i) loop[i] *= 0.75 + 0.25 * std::sin(TAU * double(i) / double(loop.size()));
    p.push_back({14, sample(loop, 9000, true)});
    p.push_back({15, sample(crowdvoice(1.4, 520, 950, 311, 0.05, 2.2), 15000)});    // "ohh!"
    p.push_back({16, sample(crowdvoice(1.4, 560, 1000, 331, 0.05, 2.2), 15000)});
    p.push_back({17, sample(crowdvoice(0.9, 800, 1500, 351, 0.02, 3.5), 13000)});   // a gasp
    p.push_back({18, sample(crowdvoice(0.9, 760, 1400, 371, 0.02, 3.5), 13000)});
    p.push_back({23, sample(mixin(crowdvoice(3.0, 680, 1150, 401, 0.8, 0.6), applause(2.8, 40, 411, true)), 16000)});
    p.push_back({26, sample(clap(501), 12000)});
    p.push_back({27, sample(applause(1.8, 30, 511, false), 13000)});
    p.push_back({28, sample(applause(2.0, 34, 521, true), 13000)});
    // The ball and the players.
    p.push_back({30, sample(whoosh(0.6, 700, 601), 9000)});     // the pitch through the air
    std::vector<std::string> words = umpirewords(sources);
    for (int32_t i = 0; i < 10; ++i)
        p.push_back({32 + i, sample(spoken("en-us+m3", 150, 35, words[size_t(i)], 0.3), 20000)});
    p.push_back({45, sample(band(0.35, 300, 250, 701, 0.01, 10), 12000)});   // a slide into dirt
    p.push_back({46, sample(mixin(noiseburst(0.15, 45, 0.08, 5), tone(160, 0.15, 40, 2), 0, 0.8), 16000)});   // glove
    p.push_back({47, sample(mixin(band(0.3, 120, 80, 711, 0.002, 18), noiseburst(0.1, 60, 0.3, 713)), 18000)});  // wall
    p.push_back({48, sample(mixin(tone(420, 0.12, 45, 3), noiseburst(0.06, 80, 0.3, 721), 0, 0.5), 14000)});  // bunt
    p.push_back({49, sample(crack(0.5, 900, 731), 15000)});
    p.push_back({50, sample(crack(0.7, 1300, 741), 17000)});
    p.push_back({51, sample(crack(0.9, 1800, 3), 20000)});
    p.push_back({52, sample(mixin(noiseburst(0.12, 60, 0.8, 751), tone(2400, 0.08, 60), 0, 0.4), 12000)});   // foul tip
    p.push_back({53, sample(whoosh(0.35, 500, 761), 12000)});   // the swing
    p.push_back({54, sample(mixin(noiseburst(0.12, 50, 0.1, 771), tone(190, 0.12, 45, 2), 0, 0.8), 16000)});
    p.push_back({55, sample(mixin(whoosh(0.25, 900, 781), noiseburst(0.05, 90, 0.2, 783), 0, 0.5), 12000)});  // a throw
    p.push_back({57, sample(crowdvoice(1.5, 600, 1000, 791, 0.3, 1.5, 0.1), 14000)});   // "whoa"
    p.push_back({58, sample(band(0.2, 90, 70, 801, 0.002, 25), 15000)});                 // a bounce on grass
    p.push_back({59, sample(band(0.25, 400, 350, 811, 0.005, 14), 10000)});              // dirt kicked
    p.push_back({60, sample(tone(520, 0.1, 50, 4), 12000)});                             // bat tapped on the plate
    p.push_back({61, sample(mixin(tone(350, 0.12, 45, 4), tone(700, 0.08, 60, 2), 0, 0.4), 14000)});
    p.push_back({62, sample(band(0.12, 250, 200, 821, 0.003, 30), 9000)});               // a step
    Wave clatter = silence(0.6);
    for (int32_t k = 0; k < 4; ++k) clatter = mixin(clatter, tone(600 + 90 * k, 0.12, 40, 5), size_t(k * 0.11 * RATE), 1.0 - 0.2 * k);
    p.push_back({63, sample(clatter, 13000)});
    p.push_back({64, sample(crack(0.9, 1800, 3), 20000)});
    p.push_back({65, sample(mixin(noiseburst(0.15, 45, 0.08, 5), tone(160, 0.15, 40, 2), 0, 0.8), 16000)});
    p.push_back({66, sample(mixin(noiseburst(0.2, 30, 0.5, 9), tone(900, 0.15, 30), 0, 0.4), 14000)});
    p.push_back({67, sample(tone(2100, 0.4, 4, 1, 0.02), 9000)});
    for (int32_t k = 0; k < 6; ++k)   // fireworks: a thump and a crackle
        p.push_back({71 + k, sample(mixin(band(0.8, 80 + 10 * k, 60, 901 + uint32_t(k), 0.005, 5),
                                          noiseburst(0.6, 6, 0.8, 911 + uint32_t(k)), size_t(0.1 * RATE), 0.4), 18000)});
    p.push_back({90, sample(mixin(crack(1.0, 2000, 931), band(0.4, 160, 100, 933, 0.001, 12), 0, 0.7), 24000)});
    p.push_back({94, sample(whoosh(0.4, 1100, 941), 9000)});
    p.push_back({96, sample(band(0.8, 3000, 1500, 951, 0.2, 2), 8000)});   // the ball's hiss
    return bank(p, 97, ParkSends.effects);
}

ToolBytes crowd() {
    // The crowd engine's loops: a murmur, the chatter of a busy park, a roar;
    // and its one-shots, a cheer and a groan.
    Wave murmur = noiseburst(3.0, 0, 0.05, 11, true);
    for (size_t i = 0; i < murmur.size(); ++i) murmur[i] *= 0.7 + 0.3 * std::sin(TAU * double(i) / double(murmur.size()) * 2);
    Wave chatter = silence(3.0);
    for (int32_t v = 0; v < 10; ++v)
        chatter = mixin(chatter, band(3.0, 400 + 90 * v, 200, 21 + uint32_t(v), 0.0, 0), 0, 0.2);
    Wave roar = noiseburst(3.0, 0, 0.25, 31, true);
    roar = mixin(roar, crowdvoice(3.0, 680, 1150, 41, 0.0, 0), 0, 0.5);
    return bank({{0, sample(murmur, 9000, true)},
                 {1, sample(chatter, 9000, true)},
                 {2, sample(roar, 12000, true)},
                 {3, sample(crowdvoice(1.8, 700, 1200, 51, 0.1, 1.2), 15000)},
                 {4, sample(crowdvoice(1.4, 500, 900, 61, 0.1, 1.8, -0.1), 13000)}},
                5, ParkSends.crowd);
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

std::vector<ToolEntry> GEN_SoundFiles(const std::string &sources) {
    std::vector<ToolEntry> banks;
    std::string path = cachepath(std::string(GENERATOR) + "|banks|" + std::to_string(ParkSends.effects) + "," +
                                     std::to_string(ParkSends.crowd) + "|" + textof(umpirewords(sources)));
    if (!TOOL_ReadEntryCache(path, banks) || banks.size() != 2) {
        banks = {{"fx", effects(sources)}, {"crowd", crowd()}};
        TOOL_WriteEntryCache(path, banks);
    }
    ToolBytes fx = banks[0].data, cr = banks[1].data;
    return {{"ZSNDFRNT.GEN", frontend()}, {"ZSNDBANK.GEN", fx},
            {"ZS3DBANK.GEN", fx},         {"ZSNDCRWD.GEN", cr},
            {"ZS3DCRWD.GEN", cr},         {"ZXMENU.ASF", stream(GEN_MenuTune(0))},
            {"ZXMENU2.ASF", stream(GEN_MenuTune(1))}};
}

namespace {

constexpr int32_t CLIPRATE = 11025;


// A clip's samples at the clip rate: every second sample of the effects rate, averaged.
ToolSampleData clipsample(const std::vector<int16_t> &s22) {
    ToolSampleData d;
    d.rate = CLIPRATE;
    for (size_t i = 0; i + 1 < s22.size(); i += 2) {
        int16_t v = int16_t((int32_t(s22[i]) + s22[i + 1]) / 2);
        d.data.push_back(uint8_t(uint16_t(v))), d.data.push_back(uint8_t(uint16_t(v) >> 8));
    }
    d.frames = int32_t(d.data.size() / 2);
    return d;
}

// A clip bank of its patches in order.
ToolBytes clipbank(const std::vector<ToolSampleData> &samples) {
    std::vector<ToolPatch> patches(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) patches[i].sample(int32_t(i), samples[i]);
    return TOOL_WriteBank(patches, samples);
}

std::vector<std::string> lines(const std::string &path) {
    std::vector<std::string> out;
    if (FILE *f = fopen(path.c_str(), "r")) {
        char line[1024];
        while (fgets(line, sizeof line, f)) {
            std::string l = line;
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            if (!l.empty() && l[0] != '#') out.push_back(l);
        }
        fclose(f);
    }
    return out;
}

std::vector<std::string> split(const std::string &l) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t k; (k = l.find(" / ", at)) != std::string::npos; at = k + 3) parts.push_back(l.substr(at, k - at));
    parts.push_back(l.substr(at));
    return parts;
}

// A family of spoken clips: line i is clip i, its parts its patches (each at
// least `patches`, the last part repeating); each family has a voice of its own.
struct Speaker {
    const char *voice;
    int32_t speed, pitch;
    double echo;
};
std::vector<ToolBytes> spokenclips(const std::vector<std::string> &text, size_t count, int32_t patches, Speaker v) {
    std::vector<ToolBytes> clips;
    for (size_t i = 0; i < count; ++i) {
        std::vector<std::string> parts = split(i < text.size() ? text[i] : "Play ball!");
        std::vector<ToolSampleData> samples;
        for (int32_t k = 0; k < std::max<int32_t>(patches, int32_t(parts.size())); ++k) {
            const std::string &t = parts[std::min(size_t(k), parts.size() - 1)];
            samples.push_back(clipsample(pcm(spoken(v.voice, v.speed, v.pitch, t, v.echo), 20000)));
        }
        clips.push_back(clipbank(samples));
    }
    return clips;
}

// The organ: drawbar harmonics with a slow vibrato, one note a beat.
Wave organnote(double freq, double seconds) {
    static std::vector<double> table;   // one cycle of the drawbars' mix
    if (table.empty()) {
        static const double bars[] = {1.0, 0.8, 0.5, 0.6, 0.3, 0.25};
        static const double mult[] = {1, 2, 3, 4, 6, 8};
        table.resize(4096);
        for (size_t k = 0; k < table.size(); ++k)
            for (int32_t h = 0; h < 6; ++h) table[k] += bars[h] * std::sin(TAU * mult[h] * double(k) / 4096.0);
    }
    Wave w = silence(seconds);
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / RATE, vib = 1 + 0.004 * std::sin(TAU * 6 * t);
        phase += freq * vib / RATE;
        phase -= std::floor(phase);
        double env = std::min(1.0, t / 0.01) * (t > seconds - 0.03 ? (seconds - t) / 0.03 : 1.0);
        w[i] = table[size_t(phase * 4096.0) & 4095] * env;
    }
    return w;
}
double midi(int32_t n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }
Wave organtune(const std::vector<int32_t> &notes, double beat, int32_t transpose) {
    Wave w = silence(beat * double(notes.size()) + 0.3);
    for (size_t i = 0; i < notes.size(); ++i) {
        if (notes[i] < 0) continue;
        w = mixin(w, organnote(midi(notes[i] + transpose), beat * 0.95), size_t(double(i) * beat * RATE), 0.5);
        if (i % 4 == 0) w = mixin(w, organnote(midi(notes[i] + transpose - 12), beat * 1.9), size_t(double(i) * beat * RATE), 0.3);
    }
    return released(w);
}

// The organ's phrases (note numbers, -1 a rest), varied by key and pace over the 63 tunes.
const std::vector<std::vector<int32_t>> OrganPhrases = {
    {67, 72, 76, 79, -1, 76, 79, -1},                       // the charge
    {60, 62, 64, 65, 67, 69, 71, 72},                       // up the scale
    {72, 67, 64, 67, 72, 76, 79, 76, 72, -1},               // a march
    {64, 64, 65, 67, 67, 65, 64, 62, 60, 60, 62, 64, 64, 62, 62, -1},
    {60, 60, 67, 67, 69, 69, 67, -1, 65, 65, 64, 64, 62, 62, 60, -1},
    {67, 64, 60, 64, 67, 72, -1, 76, 74, 72, 67, 69, 71, 72, -1},
    {72, 71, 69, 67, 65, 64, 62, 60},                       // down the scale
    {60, 64, 67, 64, 60, 64, 67, 72, 67, 64, 60, -1},
};

ToolBytes organclip(int32_t i) {
    const std::vector<int32_t> &phrase = OrganPhrases[size_t(i) % OrganPhrases.size()];
    int32_t transpose = (i * 5) % 12 - 5;
    double beat = 0.16 + 0.03 * double(i % 5);
    Wave w = organtune(phrase, beat, transpose);
    return clipbank({clipsample(pcm(w, 18000))});
}

// A rally: the organ's charge or a clap rhythm under a chanting crowd.
ToolBytes rallyclip(int32_t i) {
    Wave w = silence(3.2);
    if (i % 3 == 0) {
        w = mixin(w, organtune(OrganPhrases[0], 0.15 + 0.01 * double(i % 4), (i * 7) % 12 - 6));
        w = mixin(w, crowdvoice(0.6, 700, 1200, 1000 + uint32_t(i), 0.05, 3), size_t(1.3 * RATE), 0.9);   // "charge!"
    } else {
        for (int32_t b = 0; b < 6; ++b) {   // clap clap, clap clap clap, "let's go"
            static const double at[] = {0.0, 0.3, 0.75, 0.95, 1.15, 1.6};
            w = mixin(w, clap(1100 + uint32_t(i * 8 + b)), size_t(at[b] * RATE), 0.7);
        }
        w = mixin(w, crowdvoice(0.5, 650, 1150, 1200 + uint32_t(i), 0.03, 5), size_t(1.7 * RATE), 1.0);
        w = mixin(w, crowdvoice(0.5, 600, 1100, 1300 + uint32_t(i), 0.03, 5), size_t(2.2 * RATE), 1.0);
    }
    return clipbank({clipsample(pcm(w, 18000))});
}

// An archive of the clips laid end to end and its offset table.
void family(std::vector<ToolEntry> &out, const std::string &archive, const std::string &table,
            const std::vector<ToolBytes> &clips) {
    ToolBytes big, off;
    for (const ToolBytes &c : clips) {
        uint32_t entry[2] = {uint32_t(big.size()), uint32_t(c.size())};
        for (uint32_t v : entry)
            for (int32_t b = 0; b < 4; ++b) off.push_back(uint8_t(v >> (8 * b)));
        big.insert(big.end(), c.begin(), c.end());
    }
    out.push_back({archive, big});
    out.push_back({table, off});
}

}  // namespace

std::vector<ToolEntry> GEN_ClipFiles(const std::string &sources) {
    std::string d = sources + "/sound/";
    std::vector<ToolEntry> out;
    std::string key = std::string(GENERATOR) + "|clips|";
    for (const char *list : {"paa", "hck", "ush", "ven", "bal"}) key += textof(lines(d + list + ".txt")) + "|";
    std::string cached = cachepath(key);
    if (TOOL_ReadEntryCache(cached, out)) return out;
    family(out, "Audio/Pa/ZZZ2PAA.BIG", "Audio/Pa/YYY2PAA.OFF",
           spokenclips(lines(d + "paa.txt"), 114, 1, {"en-us+m1", 140, 30, 0.45}));
    family(out, "Audio/Sfx/ZZZ2HCK.BIG", "Audio/Sfx/YYY2HCK.OFF",
           spokenclips(lines(d + "hck.txt"), 35, 3, {"en-gb-x-gbclan+m3", 175, 60, 0.1}));
    family(out, "Audio/Sfx/ZZZ2USH.BIG", "Audio/Sfx/YYY2USH.OFF",
           spokenclips(lines(d + "ush.txt"), 8, 1, {"en-gb-scotland+m2", 150, 45, 0.05}));
    family(out, "Audio/Sfx/ZZZ2VEN.BIG", "Audio/Sfx/YYY2VEN.OFF",
           spokenclips(lines(d + "ven.txt"), 38, 3, {"en-029+m4", 165, 75, 0.15}));
    family(out, "Audio/Pa/ZZZ2BAL.BIG", "Audio/Sfx/YYY2BAL.OFF",
           spokenclips(lines(d + "bal.txt"), 7, 1, {"en-us+f2", 145, 50, 0.45}));
    std::vector<ToolBytes> rallies, organ;
    for (int32_t i = 0; i < 45; ++i) rallies.push_back(rallyclip(i));
    for (int32_t i = 0; i < 63; ++i) organ.push_back(organclip(i));
    family(out, "Audio/Sfx/ZZZ2RAL.BIG", "Audio/Sfx/YYY2RAL.OFF", rallies);
    family(out, "Audio/Sfx/ZZZ2MUS.BIG", "Audio/Sfx/YYY2MUS.OFF", organ);
    out.push_back({"Audio/Sfx/zcrowd.orc", GEN_CrowdFile()});
    TOOL_WriteEntryCache(cached, out);
    return out;
}

ToolBytes GEN_CrowdFile() {
    ToolCrowd c;
    c.startevent = 1;
    c.share = 70;
    c.lowbase = 40, c.lowspread = 60, c.highbase = 140, c.highspread = 120;
    c.fallbase = 300, c.fallspread = 300, c.risebase = 400, c.risespread = 400;
    c.patch[0] = 0, c.patch[1] = 1, c.patch[2] = 2;
    for (int32_t k = 0; k < 512; ++k) {
        double x = k / 511.0;
        c.volume[0].push_back(int8_t(100 - 70 * x));                                    // the murmur thins
        c.volume[1].push_back(int8_t(30 + 80 * std::sin(std::min(1.0, x * 1.4) * 1.5707963)));   // the chatter swells
        c.volume[2].push_back(int8_t(x < 0.2 ? 0 : 127 * std::pow(std::min(1.0, (x - 0.2) / 0.5), 1.2)));   // the roar
        c.bend[0].push_back(64);
        c.bend[1].push_back(int8_t(60 + 8 * x));
        c.bend[2].push_back(int8_t(58 + 14 * x));                                       // a roar rises in pitch
    }
    // Event 0 a cheer, 7 the prompt's "charge", 8 an "ooh"; the rest smaller lifts.
    for (int32_t n = 0; n < 16; ++n) c.events[n] = {1, -1, int16_t(40 + 10 * n), int16_t(200 + 15 * n), 0x20000, 150};
    c.events[0] = {1, 3, 220, 480, 0x60000, 250};
    c.events[1] = {1, -1, 60, 160, 0x10000, 200};
    c.events[7] = {1, -1, 160, 420, 0x40000, 200};
    c.events[8] = {1, 4, 120, 360, 0x50000, 120};
    return TOOL_WriteCrowdFile(c);
}
