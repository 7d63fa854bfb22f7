// fuzz-deps: mix
// A sound stream's chunks from outside, exactly the input's bytes: cut into
// chunks by the chunk stream engine, parsed by the sound stream (header,
// data, value and end chunks) and played through a packet player and the
// mixer's packet decoders.
#include <vector>

#include "fuzz.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "mix/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    SndLib = SndLibState{};
    SndLib.initialised = 1;
    SndLib.maxvoices = 24;
    SndLib.mastervolume = 127;
    iSNDmixinit(MIX_16STEREO, iSNDfreechan);
    std::vector<uint8_t> input(data, data + size);
    static std::vector<uint8_t> chunks(STREAM_controlsize(3, 1, 1) + STREAM_MINBUFFER + 4096);
    static std::vector<uint8_t> memory(32 * 1024);
    StreamHandle h = STREAM_create(3, 1, 1, chunks.data(), uint32_t(chunks.size()));
    if (!h)
        return 0;
    SndPlayOpts o;
    SNDplaysetdef(&o);
    int32_t s = iSNDstreamcreate(&o, 2, 16, memory.data(), uint32_t(memory.size()), h, 1);
    if (s >= 0 && size) {
        uint32_t id = STREAM_queuemem(h, input.data(), uint32_t(input.size()), 0x6C454353);
        if (id)
            SNDSTRM_queue(s, 0, nullptr, id, 2);
        int16_t out[256 * 2];
        for (int i = 0; i < 40; ++i) {
            iSNDstreamservice();
            iSNDserver();
            iSNDmixfill(out, 256);
        }
        SNDSTRM_destroy(s);
    }
    STREAM_destroy(h);
    for (SndVoice &v : SndVoices)
        v = SndVoice{};
    for (MixVoice &v : MixVoices)
        v.active = 0;
    SndLib = SndLibState{};
    return 0;
}
