// The software mixer under a full load: 32 voices of 22,050 Hz samples,
// half block ADPCM and half 16-bit PCM, resampled to 44,100 Hz 16-bit
// stereo output. The rate counter is seconds of sound mixed per second of
// one core: a multiple of real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "cmn/cpu.h"
#include "datatool.h"
#include "mix/effects.h"
#include "mix/mixer.h"
#include "mix/sound.h"

namespace {

void mix32(benchmark::State &state) {
    bool integer = state.range(0) != 0;
    int32_t quality = int32_t(state.range(1));
    int32_t rate = int32_t(state.range(2));   // output rate
    bool effects = state.range(3) != 0;       // the effect bus on, every voice sending
    CpuFlags.mmx = integer ? 1 : 0;
    iSNDmixinit(MIX_16STEREO, nullptr);
    if (effects) {
        iSNDreverbinit(rate);
        iSNDplatformfxinit(13);
    }
    const int32_t frames = 22050 * 4;
    static std::vector<int16_t> pcm = TOOL_Tone(523.25, 22050, frames, 9000);
    static ToolBytes xa = TOOL_EncodeXa(pcm.data(), frames, 1);
    for (int32_t ch = 0; ch < MIX_VOICES; ++ch) {
        MixStartArgs a{};
        a.channel = ch;
        a.format = MIX_16MONO;
        a.compression = ch % 2 ? MIX_XA : MIX_PCM;
        a.playtype = MIX_MEMORY;
        a.data = ch % 2 ? static_cast<const void *>(xa.data()) : pcm.data();
        a.databytes = ch % 2 ? uint32_t(xa.size()) : uint32_t(pcm.size() * 2);
        a.frames = frames;
        a.loopstart = 0;
        a.loopend = frames - 1;
        a.left = 20 + ch;
        a.right = 100 - ch;
        a.step = uint32_t(0x10000ull * 22050 / uint32_t(rate)) + uint32_t(ch) * 37;   // each voice a little detuned
        a.quality = quality;
        a.send = effects ? 90 : 0;
        iSNDmixstart(&a);
    }
    std::vector<int16_t> out(size_t(rate) / 100 * 2);
    for (auto _ : state) {
        iSNDmixfill(out.data(), rate / 100);   // one timer tick of output
        benchmark::DoNotOptimize(out.data());
    }
    // Each iteration is a hundredth of a second of sound.
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) / 100.0, benchmark::Counter::kIsRate);
    for (MixVoice &v : MixVoices)
        v.active = 0;
    MixHooks = MixHooksRecord{};
}
// At 44,100 Hz every voice is upsampled; at 22,050 Hz (the rate the library
// prefers) the voices' steps sit just above 1.0, as pitch changes leave them.
BENCHMARK(mix32)
    ->ArgNames({"integer", "quality", "rate", "effects"})
    ->Args({1, 50, 44100, 0})
    ->Args({0, 50, 44100, 0})
    ->Args({0, 10, 44100, 0})
    ->Args({1, 50, 22050, 0})
    ->Args({0, 50, 22050, 0})
    ->Args({0, 10, 22050, 0})
    ->Args({1, 50, 22050, 1})
    ->Args({0, 50, 22050, 1});

}  // namespace
