// The mixer's voices, tables and block loop.
#include <cstring>

#include "cmn/abort.h"
#include "cmn/cpu.h"
#include "mix/mixer.h"

MixStageTableRecord MixStageTable{};
// Laid out in groups of four, one group for each format and compression; iSNDmixstart explains the
// index.
MixDecoderConstructor MixDecoderTable[MIX_DECODERS]{};
MixVoice MixVoices[MIX_VOICES]{};
MixHooksRecord MixHooks{};

namespace {

// Work buffers. The decoders write 16 bytes past the source buffer's start,
// so a resampler can put up to two kept frames in front; a block at step
// 8.0 needs 256 x 8 + 2 source frames.
alignas(16) uint8_t Accumulator[MIX_BLOCK * 8];
alignas(16) uint8_t SourceArea[16 + (MIX_BLOCK * 8 + 2) * 8];
alignas(16) uint8_t Resampled[MIX_BLOCK * 8];
uint8_t *const Source = SourceArea + 16;

// Null until iSNDmixreinit accepts a format; iSNDmixblock does nothing before that.
MixConvert Convert = nullptr;
int32_t BytesPer256 = 0;
MixVoiceEnded Ended = nullptr;

// Volumes are 0..127; a negative one (the surround encoder's) mixes the side inverted.
int32_t clampvolume(int32_t v) { return v < -127 ? -127 : v > 127 ? 127 : v; }

int32_t accframebytes() { return MixStageTable.floating ? 8 : 4; }

void fatal(const char *function, const char *message) {
    ERROR_SITE("mix\\smixer", function);
    MAIN_FatalExit("%s", message);
}

// The send volume follows the targets: half their sum scaled by the level.
void derivesend(MixVoice *v) {
    // Targets of 100 and 60 with a send of 64 give 80 * 64 >> 7 = 40. Targets of opposite sign
    // cancel each other out.
    if (v->send == 0)
        v->sendvolume = 0;
    else
        v->sendvolume = int8_t(((v->targetleft + v->targetright) >> 1) * v->send >> 7);
    // Null on a channel that was never started, which iSNDmixsetsend and iSNDmixvol can still
    // reach.
    if (v->sendsetvolume)
        v->sendsetvolume(&v->sendstage, v->sendvolume, v->sendvolume);
}

// The ramp phase: one frame at a time while a volume moves towards its
// target; answers the frames made (at most limit), mixed from accumulator
// frame 0.
int32_t ramp(MixVoice *v, int32_t limit) {
    int32_t k = 0;
    // Each side moves by one a frame and stops on its own. The longest way, -127 to 127, takes 254
    // frames and so fits in one block.
    while ((v->left != v->targetleft || v->right != v->targetright) && k < limit) {
        if (v->left != v->targetleft)
            v->left = int8_t(v->left + v->leftstep);
        if (v->right != v->targetright)
            v->right = int8_t(v->right + v->rightstep);
        v->setvolume(&v->stage, v->left, v->right);
        int32_t need = v->count(&v->resampler, 1);
        // A source with nothing more to give ends the ramp early, and k counts only the frames
        // really mixed.
        if (v->fetch(v->context, need, Source) <= 0)
            break;
        void *out = Resampled;
        v->run(&v->resampler, 1, Source, &out);
        v->mix(&v->stage, 1, out, Accumulator + k * accframebytes());
        if (MixHooks.voice)
            MixHooks.voice(v, 1, out, k);
        ++k;
    }
    return k;
}

// A start that cannot go on leaves the voice inactive and says so.
int32_t refuse(int32_t channel, const char *message) {
    // The callback given to iSNDmixinit is told as well, so the channel's owner learns that
    // nothing is playing.
    fatal("iSNDmixstart", message);
    MixVoices[channel].active = 0;
    if (Ended)
        Ended(channel);
    return 0;
}

}  // namespace

// The index numbers the formats so that bit 0 means stereo and bit 1 means 16-bit. The same order
// is used by the stage, resampler and convert tables.
int32_t mixformatindex(int32_t format) {
    if (format & MIX_8STEREO)
        return 1;
    if (format & MIX_16MONO)
        return 2;
    if (format & MIX_8MONO)
        return 0;
    if (format & MIX_16STEREO)
        return 3;
    return -1;
}

void iSNDmixsetstages() { mixfillstages(&MixStageTable, CpuFlags.mmx != 0); }

int32_t iSNDmixreinit(int32_t format) {
    int32_t index;
    // BytesPer256 is the output size of 256 frames: 16-bit stereo takes 4 bytes a frame, hence
    // 1024.
    if (format & MIX_16STEREO)
        index = 3, BytesPer256 = 1024;
    else if (format & MIX_8STEREO)
        index = 1, BytesPer256 = 512;
    else if (format & MIX_16MONO)
        index = 2, BytesPer256 = 512;
    else if (format & MIX_8MONO)
        index = 0, BytesPer256 = 256;
    else {
        ERROR_SITE("mix\\smixer", "iSNDmixreinit");
        MAIN_FatalExit("iSNDmixreinit - INVALID OUTPUT FORMAT.\n");
        return 0;
    }
    Convert = MixStageTable.convert[index];
    return 0;
}

int32_t iSNDmixinit(int32_t format, MixVoiceEnded ended) {
    mixfilldecoders(MixDecoderTable, CpuFlags.mmx != 0);
    // The stage table must be filled before iSNDmixreinit, which copies its converter from there.
    iSNDmixsetstages();
    Ended = ended;
    // Cleared first so that a refused format leaves the mixer without a converter instead of with
    // the previous one.
    Convert = nullptr;
    iSNDmixreinit(format);
    // Voices are dropped without a fade and without calling Ended.
    for (MixVoice &v : MixVoices)
        v.active = 0;
    MixStageTable.clear(Accumulator, 512);
    if (MixHooks.start)
        MixHooks.start();
    return 0;
}

int32_t iSNDmixbytesper256() { return BytesPer256; }

void iSNDmixsetsend(int32_t channel, int32_t send) {
    if (channel < 0 || channel >= MIX_VOICES)
        return;
    MixVoice *v = &MixVoices[channel];
    v->send = uint8_t(send < 0 ? 0 : send > 127 ? 127 : send);
    derivesend(v);
}

int32_t iSNDmixstart(const MixStartArgs *a) {
    if (!a || a->channel < 0 || a->channel >= MIX_VOICES) {
        fatal("iSNDmixstart", "iSNDmixstart - INVALID CHANNEL.\n");
        return 0;
    }
    int32_t ch = a->channel;
    MixVoice *v = &MixVoices[ch];
    // The voice stays inactive until the last step, so that iSNDmixblock passes over it while its
    // functions are being replaced.
    v->active = 0;
    int32_t format;
    if (a->format & MIX_8STEREO)
        format = 1;
    else if (a->format & MIX_16MONO)
        format = 2;
    else if (a->format & MIX_8MONO)
        format = 0;
    else if (a->format & MIX_16STEREO)
        format = 3;
    else
        return refuse(ch, "iSNDmixstart - UNSUPPORTED SAMPLE FORMAT.\n");
    // Four decoders per format, chosen by the play type below. Looped 16-bit mono PCM in memory is
    // 2 * 4 + 1 = 9.
    int32_t base = format * 4;
    if (a->compression == MIX_XA) {
        // Compressed sources have their own groups after the sixteen PCM entries: 16 and 20 for XA
        // in 16-bit mono and stereo, 24 for speech in 16-bit mono.
        if (format == 2)
            base = 16;
        else if (format == 3)
            base = 20;
        else
            return refuse(ch, "iSNDmixstart - MALFORMED SAMPLE.\n");
    } else if (a->compression == MIX_SPEECH) {
        if (format != 2)
            return refuse(ch, "iSNDmixstart - MALFORMED SAMPLE.\n");
        base = 24;
    } else if (a->compression != MIX_PCM) {
        return refuse(ch, "iSNDmixstart - UNSUPPORTED COMPRESSION TYPE.\n");
    }
    int32_t offset;
    if (a->playtype == MIX_MEMORY)
        offset = a->loopend > 0 ? 1 : 0;
    else if (a->playtype == MIX_REFILL)
        offset = 2;
    else if (a->playtype == MIX_PACKET)
        offset = 3;
    else
        return refuse(ch, "iSNDmixstart - UNSUPPORTED PLAY TYPE.\n");

    MixDecoderConstructor decoder = MixDecoderTable[base + offset];
    if (!decoder)
        return refuse(ch, "iSNDmixstart - CODEC NOT INITED.\n");
    MixStageConstructor stage = MixStageTable.stage[format];
    MixResamplerConstructor resampler = a->quality > 25 ? MixStageTable.quality[format] : MixStageTable.plain[format];
    if (!stage)
        return refuse(ch, "iSNDmixstart - MIXING FUNCTION NOT INITED.\n");
    if (!resampler)
        return refuse(ch, "iSNDmixstart - RESAMPLING FUNCTION NOT INITED.\n");

    // Without data the byte count is forced to 0, whatever the caller gave.
    MixDecoderArgs d{ch, v->context, a->data, a->data ? a->databytes : 0, a->frames, a->loopstart, a->loopend};
    // Each constructor fills in the voice's function pointers as well as its state, so setstep and
    // setvolume can be called only after these lines. The send has a stage of its own, which lets
    // it run at a different volume from the main mix.
    decoder(&d, &v->fetch);
    stage(&v->stage, &v->mix, &v->setvolume);
    stage(&v->sendstage, &v->sendmix, &v->sendsetvolume);
    resampler(&v->resampler, &v->setstep, &v->count, &v->run);
    v->setstep(&v->resampler, a->step > MIX_MAXSTEP ? MIX_MAXSTEP : a->step);

    int32_t l = clampvolume(a->left), r = clampvolume(a->right);
    // Current and target volumes start out equal, so a new voice begins at its full volume without
    // a ramp.
    v->left = v->targetleft = int8_t(l);
    v->right = v->targetright = int8_t(r);
    v->leftstep = v->rightstep = 1;
    v->send = uint8_t(a->send < 0 ? 0 : a->send > 127 ? 127 : a->send);
    // Needs the targets and the send stage set above.
    derivesend(v);
    v->setvolume(&v->stage, l, r);
    v->active = 1;
    return 0;
}

int32_t iSNDmixvol(int32_t channel, int32_t left, int32_t right) {
    if (channel < 0 || channel >= MIX_VOICES)
        return 0;
    MixVoice *v = &MixVoices[channel];
    // Only the targets change here; ramp() moves the audible volume towards them during the next
    // blocks.
    v->targetleft = int8_t(clampvolume(left));
    v->targetright = int8_t(clampvolume(right));
    // With equal volumes the step is -1, but ramp() never applies it because it tests for a
    // difference first.
    v->leftstep = v->left < v->targetleft ? 1 : -1;
    v->rightstep = v->right < v->targetright ? 1 : -1;
    derivesend(v);
    return 0;
}

void iSNDmixsetstep(int32_t channel, uint32_t step) {
    // setstep is null until the channel's first start.
    if (channel < 0 || channel >= MIX_VOICES || !MixVoices[channel].setstep)
        return;
    MixVoices[channel].setstep(&MixVoices[channel].resampler, step > MIX_MAXSTEP ? MIX_MAXSTEP : step);
}

int32_t iSNDmixstop(int32_t channel) {
    if (channel < 0 || channel >= MIX_VOICES)
        return 0;
    MixVoice *v = &MixVoices[channel];
    if (!v->active)
        return 0;
    v->targetleft = v->targetright = 0;
    // A negative volume has to rise to reach 0. At one step a frame the fade lasts at most 127
    // frames, well within the limit passed to ramp().
    v->leftstep = v->left < 0 ? 1 : -1;
    v->rightstep = v->right < 0 ? 1 : -1;
    // With both targets at 0 the send becomes 0 too, so the fade does not reach the effect bus.
    derivesend(v);
    // The fade goes to the front of the accumulator, which the block in
    // progress has already passed or the next block starts from.
    ramp(v, MIX_BLOCK);
    if (MixStageTable.endblock)
        MixStageTable.endblock();
    v->active = 0;
    if (Ended)
        Ended(channel);
    return 0;
}

void iSNDmixblock(void *output, int32_t n) {
    if (n <= 0 || !Convert)
        return;
    // The work buffers hold one block; iSNDmixfill splits longer requests.
    if (n > MIX_BLOCK)
        n = MIX_BLOCK;
    int32_t fb = accframebytes();
    for (int32_t i = 0; i < MIX_VOICES; ++i) {
        MixVoice *v = &MixVoices[i];
        if (!v->active)
            continue;
        // The ramp covers the front of the block and one longer run the rest. If a volume has 10
        // steps to go in a block of 256, the remaining 246 frames are mixed from frame 10 on.
        int32_t done = ramp(v, n);
        int32_t r = n - done;
        if (r <= 0)
            continue;
        int32_t need = v->count(&v->resampler, r);
        int32_t got = v->fetch(v->context, need, Source);
        // A negative count ends the voice, while 0 only means nothing is ready: the voice stays
        // active and is silent for the rest of this block.
        if (got < 0) {
            iSNDmixstop(i);
            continue;
        }
        if (got == 0)
            continue;
        void *out = Resampled;
        v->run(&v->resampler, r, Source, &out);
        v->mix(&v->stage, r, out, Accumulator + done * fb);
        if (MixHooks.voice)
            MixHooks.voice(v, r, out, done);
    }
    // The effect bus adds to the accumulator, so it has to run before the conversion.
    if (MixHooks.block)
        MixHooks.block(n, Accumulator);
    Convert(n, Accumulator, output);
    // Voices add to the accumulator, so it must be empty for the next block. Clearing at the end
    // and not at the start preserves a fade that iSNDmixstop writes between two blocks.
    MixStageTable.clear(Accumulator, 2 * n);
    if (MixStageTable.endblock)
        MixStageTable.endblock();
}

void iSNDmixfill(void *output, int32_t frames) {
    uint8_t *out = static_cast<uint8_t *>(output);
    while (frames > 0) {
        // 600 frames are made as 256, 256 and 88.
        int32_t n = frames < MIX_BLOCK ? frames : MIX_BLOCK;
        iSNDmixblock(out, n);
        // For 100 frames of 16-bit stereo this advances 1024 * 100 / 256 = 400 bytes.
        out += BytesPer256 * n / MIX_BLOCK;
        frames -= n;
    }
}
