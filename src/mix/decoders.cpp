// The sample decoders: PCM, the 4-bit block ADPCM (compression 7) and the
// predictive speech codec (compression 9), each one-shot, looped and as
// packets, in the working form of either stage set. Every read of sample
// data is bounded by the bytes the voice was given or the packet holds.
#include <cmath>
#include <cstring>
#include <new>

#include "mix/mixer.h"
#include "mix/speech.h"

MixPacketHooksRecord MixPacketHooks{};

const float XaK0[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
const float XaK1[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};
const int32_t XaK0i[4] = {0, 240, 460, 392};
const int32_t XaK1i[4] = {0, 0, -208, -220};

namespace {

// q(n, s) = (n x 4096) >> s for the 13 shifts and 16 nibbles.
struct QTable {
    int32_t q[13][16];
    QTable() {
        for (int s = 0; s < 13; ++s)
            for (int n = 0; n < 16; ++n)
                q[s][n] = ((n ^ 8) - 8) * 4096 >> s;
    }
};
const QTable Q;


// 8-bit samples become v x 256.0 in the floating-point set.
struct ByteTable {
    float v[256];
    ByteTable() {
        for (int i = 0; i < 256; ++i)
            v[i] = float(int8_t(uint8_t(i))) * 256.0f;
    }
};
const ByteTable Bytes;

template <typename T, bool F>
using Work = std::conditional_t<F, float, T>;

// Copies n frames of stored samples into the working form.
template <typename T, int C, bool F>
void copyframes(Work<T, F> *dst, const uint8_t *src, int32_t n) {
    if constexpr (!F) {
        memcpy(dst, src, size_t(n) * C * sizeof(T));
    } else if constexpr (sizeof(T) == 1) {
        for (int32_t i = 0; i < n * C; ++i)
            dst[i] = Bytes.v[src[i]];
    } else {
        for (int32_t i = 0; i < n * C; ++i)
            dst[i] = float(int16_t(uint16_t(src[2 * i] | src[2 * i + 1] << 8)));
    }
}

template <typename W>
void silence(W *dst, int32_t samples) {
    for (int32_t i = 0; i < samples; ++i)
        dst[i] = W(0);
}

// ---- the packet layer's side

struct PacketSource {
    int32_t slot;
    const uint8_t *data;
    uint32_t bytes;
    int32_t left;       // frames not yet taken from the current packet
    int32_t taken;      // frames taken from it
    bool have;
};

void packetinit(PacketSource *p, int32_t channel) {
    *p = {};
    p->slot = MixPacketHooks.slotforchannel ? MixPacketHooks.slotforchannel(channel) : -1;
}

// Reports the packet used up and takes the next; maxframes bounds its frame
// count by what its payload can hold.
template <typename Bound>
bool packetnext(PacketSource *p, Bound maxframes) {
    if (p->slot < 0 || !MixPacketHooks.nextpacket)
        return false;
    if (p->have && MixPacketHooks.framesdone)
        MixPacketHooks.framesdone(p->slot, p->taken);
    p->have = false;
    const uint8_t *d = nullptr;
    uint32_t bytes = 0;
    int32_t frames = 0;
    if (!MixPacketHooks.nextpacket(p->slot, &d, &bytes, &frames) || !d)
        return false;
    p->data = d;
    p->bytes = bytes;
    int32_t most = maxframes(bytes);
    p->left = frames < 0 ? 0 : frames > most ? most : frames;
    p->taken = 0;
    p->have = true;
    return true;
}

// ---- PCM

struct PcmContext {
    const uint8_t *data;
    int32_t frames, pos, loopstart, loopend;
    PacketSource packet;
};

template <typename T, int C, bool F>
int32_t pcmoneshot(void *context, int32_t wanted, void *destination) {
    auto *c = static_cast<PcmContext *>(context);
    auto *d = static_cast<Work<T, F> *>(destination);
    if (c->pos >= c->frames)
        return -1;
    int32_t n = c->frames - c->pos < wanted ? c->frames - c->pos : wanted;
    copyframes<T, C, F>(d, c->data + size_t(c->pos) * C * sizeof(T), n);
    silence(d + n * C, (wanted - n) * C);
    c->pos += wanted;
    return 1;
}

template <typename T, int C, bool F>
int32_t pcmlooped(void *context, int32_t wanted, void *destination) {
    auto *c = static_cast<PcmContext *>(context);
    auto *d = static_cast<Work<T, F> *>(destination);
    while (wanted > 0) {
        int32_t n = c->loopend + 1 - c->pos;
        if (n > wanted)
            n = wanted;
        copyframes<T, C, F>(d, c->data + size_t(c->pos) * C * sizeof(T), n);
        d += n * C;
        wanted -= n;
        c->pos += n;
        if (c->pos > c->loopend)
            c->pos = c->loopstart;
    }
    return 1;
}

template <typename T, int C, bool F>
int32_t pcmpacket(void *context, int32_t wanted, void *destination) {
    auto *c = static_cast<PcmContext *>(context);
    auto *d = static_cast<Work<T, F> *>(destination);
    int32_t delivered = 0;
    while (delivered < wanted) {
        if (!c->packet.have || c->packet.left == 0) {
            if (!packetnext(&c->packet, [](uint32_t b) { return int32_t(b / (C * sizeof(T))); }))
                break;
            continue;
        }
        int32_t n = c->packet.left < wanted - delivered ? c->packet.left : wanted - delivered;
        copyframes<T, C, F>(d + delivered * C, c->packet.data + size_t(c->packet.taken) * C * sizeof(T), n);
        c->packet.left -= n;
        c->packet.taken += n;
        delivered += n;
    }
    if (delivered > 0)
        silence(d + delivered * C, (wanted - delivered) * C);
    return delivered;
}

template <typename T, int C, bool F, int Kind>
int32_t pcmconstruct(const MixDecoderArgs *a, MixFetch *fetch) {
    auto *c = new (a->context) PcmContext{};
    int32_t most = int32_t(a->databytes / (C * sizeof(T)));
    c->data = static_cast<const uint8_t *>(a->data);
    c->frames = a->frames < 0 ? 0 : a->frames > most ? most : a->frames;
    if (Kind == 0) {
        *fetch = pcmoneshot<T, C, F>;
    } else if (Kind == 1) {
        // A loop outside the data is held inside it.
        c->loopend = a->loopend >= c->frames ? c->frames - 1 : a->loopend;
        c->loopstart = a->loopstart < 0 ? 0 : a->loopstart > c->loopend ? c->loopend : a->loopstart;
        *fetch = c->loopend >= 0 ? pcmlooped<T, C, F> : pcmoneshot<T, C, F>;
    } else {
        packetinit(&c->packet, a->channel);
        *fetch = pcmpacket<T, C, F>;
    }
    return int32_t(sizeof(PcmContext));
}

// ---- compression 7: blocks of 28 frames

template <typename W>
struct XaContext {
    const uint8_t *data;
    uint32_t databytes;
    int32_t frames;       // the sample's length (one-shot and looped)
    int32_t pos;          // next frame handed out
    int32_t bufpos, buffill;
    int32_t block;        // next block to decode
    int32_t loopstart, loopend;
    bool looping;         // the loop start's predictors are saved
    W p1[2], p2[2], savedp1[2], savedp2[2];
    W buffer[XA_FRAMES * 2];
    PacketSource packet;
};

template <typename W>
void xadecode(const uint8_t *block, int32_t channels, W *p1, W *p2, W *out) {
    if constexpr (std::is_same_v<W, float>)
        xadecodeblockf(block, channels, p1, p2, out);
    else
        xadecodeblocki(block, channels, p1, p2, out);
}

template <bool F, int C>
using XaWork = std::conditional_t<F, float, int16_t>;

// Decodes block b of the in-memory sample; a block past the data is silence.
template <bool F, int C>
void xamemblock(XaContext<XaWork<F, C>> *c, int32_t b) {
    uint32_t bs = C == 1 ? XA_MONOBLOCK : XA_STEREOBLOCK;
    if (uint64_t(b + 1) * bs <= c->databytes)
        xadecode(c->data + size_t(b) * bs, C, c->p1, c->p2, c->buffer);
    else
        silence(c->buffer, XA_FRAMES * C);
    c->buffill = XA_FRAMES;
    c->bufpos = 0;
    c->block = b + 1;
}

template <bool F, int C>
int32_t xaoneshot(void *context, int32_t wanted, void *destination) {
    using W = XaWork<F, C>;
    auto *c = static_cast<XaContext<W> *>(context);
    auto *d = static_cast<W *>(destination);
    if (c->pos >= c->frames)
        return -1;
    int32_t out = 0;
    while (out < wanted && c->pos < c->frames) {
        if (c->bufpos >= c->buffill)
            xamemblock<F, C>(c, c->block);
        int32_t n = c->buffill - c->bufpos;
        if (n > wanted - out)
            n = wanted - out;
        if (n > c->frames - c->pos)
            n = c->frames - c->pos;
        memcpy(d + out * C, c->buffer + c->bufpos * C, size_t(n) * C * sizeof(W));
        c->bufpos += n;
        c->pos += n;
        out += n;
    }
    silence(d + out * C, (wanted - out) * C);
    c->pos += wanted - out;
    return 1;
}

template <bool F, int C>
int32_t xalooped(void *context, int32_t wanted, void *destination) {
    using W = XaWork<F, C>;
    auto *c = static_cast<XaContext<W> *>(context);
    auto *d = static_cast<W *>(destination);
    int32_t out = 0;
    while (out < wanted) {
        if (c->pos > c->loopend) {
            // Back to the block holding the loop start, with the predictors
            // it started with, dropping its frames before the loop start.
            for (int i = 0; i < C; ++i) {
                c->p1[i] = c->savedp1[i];
                c->p2[i] = c->savedp2[i];
            }
            xamemblock<F, C>(c, c->loopstart / XA_FRAMES);
            c->bufpos = c->loopstart % XA_FRAMES;
            c->pos = c->loopstart;
        }
        if (c->bufpos >= c->buffill) {
            if (!c->looping && c->block == c->loopstart / XA_FRAMES) {
                for (int i = 0; i < C; ++i) {
                    c->savedp1[i] = c->p1[i];
                    c->savedp2[i] = c->p2[i];
                }
                c->looping = true;
            }
            xamemblock<F, C>(c, c->block);
        }
        int32_t n = c->buffill - c->bufpos;
        if (n > wanted - out)
            n = wanted - out;
        if (n > c->loopend + 1 - c->pos)
            n = c->loopend + 1 - c->pos;
        memcpy(d + out * C, c->buffer + c->bufpos * C, size_t(n) * C * sizeof(W));
        c->bufpos += n;
        c->pos += n;
        out += n;
    }
    return 1;
}

template <typename W>
W le16(const uint8_t *p) {
    return W(int16_t(uint16_t(p[0] | p[1] << 8)));
}

template <bool F, int C>
int32_t xapacket(void *context, int32_t wanted, void *destination) {
    using W = XaWork<F, C>;
    auto *c = static_cast<XaContext<W> *>(context);
    auto *d = static_cast<W *>(destination);
    constexpr uint32_t bs = C == 1 ? XA_MONOBLOCK : XA_STEREOBLOCK;
    int32_t delivered = 0;
    while (delivered < wanted) {
        if (c->bufpos >= c->buffill) {
            if (!c->packet.have || c->packet.left == 0) {
                if (!packetnext(&c->packet,
                                [](uint32_t b) { return b < 8 ? 0 : int32_t((b - 8) / bs) * XA_FRAMES; }))
                    break;
                if (c->packet.left == 0)
                    continue;
                const uint8_t *h = c->packet.data;
                if (C == 1) {
                    c->p1[0] = le16<W>(h);
                    c->p2[0] = le16<W>(h + 2);
                } else {
                    c->p1[0] = le16<W>(h);
                    c->p2[0] = le16<W>(h + 2);
                    c->p1[1] = le16<W>(h + 4);
                    c->p2[1] = le16<W>(h + 6);
                }
                c->block = 0;
            }
            xadecode(c->packet.data + 8 + size_t(c->block) * bs, C, c->p1, c->p2, c->buffer);
            c->block++;
            c->bufpos = 0;
            c->buffill = XA_FRAMES < c->packet.left ? XA_FRAMES : c->packet.left;
        }
        int32_t n = c->buffill - c->bufpos;
        if (n > wanted - delivered)
            n = wanted - delivered;
        memcpy(d + delivered * C, c->buffer + c->bufpos * C, size_t(n) * C * sizeof(W));
        c->bufpos += n;
        c->packet.left -= n;
        c->packet.taken += n;
        delivered += n;
    }
    if (delivered > 0)
        silence(d + delivered * C, (wanted - delivered) * C);
    return delivered;
}

template <bool F, int C, int Kind>
int32_t xaconstruct(const MixDecoderArgs *a, MixFetch *fetch) {
    using W = XaWork<F, C>;
    auto *c = new (a->context) XaContext<W>{};
    c->data = static_cast<const uint8_t *>(a->data);
    c->databytes = a->databytes;
    uint32_t bs = C == 1 ? XA_MONOBLOCK : XA_STEREOBLOCK;
    int32_t most = int32_t(a->databytes / bs) * XA_FRAMES;
    c->frames = a->frames < 0 ? 0 : a->frames > most ? most : a->frames;
    if (Kind == 0) {
        *fetch = xaoneshot<F, C>;
    } else if (Kind == 1) {
        c->loopend = a->loopend >= c->frames ? c->frames - 1 : a->loopend;
        c->loopstart = a->loopstart < 0 ? 0 : a->loopstart > c->loopend ? c->loopend : a->loopstart;
        *fetch = c->loopend >= 0 ? xalooped<F, C> : xaoneshot<F, C>;
    } else {
        packetinit(&c->packet, a->channel);
        *fetch = xapacket<F, C>;
    }
    return int32_t(sizeof(XaContext<W>));
}

// ---- compression 9

template <bool F>
int32_t speechoneshot(void *context, int32_t wanted, void *destination) {
    auto *c = static_cast<SpeechDecoder *>(context);
    if (c->pos >= c->frames)
        return -1;
    int32_t out = 0;
    while (out < wanted && c->pos < c->frames) {
        if (c->outpos >= SPEECH_FRAME)
            speechframe(c);
        int32_t n = SPEECH_FRAME - c->outpos;
        if (n > wanted - out)
            n = wanted - out;
        if (n > c->frames - c->pos)
            n = c->frames - c->pos;
        speechoutput(c, n, destination, out, F);
        out += n;
        c->pos += n;
    }
    if constexpr (F)
        silence(static_cast<float *>(destination) + out, wanted - out);
    else
        silence(static_cast<int16_t *>(destination) + out, wanted - out);
    c->pos += wanted - out;
    return 1;
}

template <bool F>
int32_t speechpacket(void *context, int32_t wanted, void *destination) {
    auto *c = static_cast<SpeechDecoder *>(context);
    auto *p = static_cast<PacketSource *>(static_cast<void *>(c->packetarea));
    int32_t delivered = 0;
    while (delivered < wanted) {
        if (!p->have || p->left == 0) {
            // A frame's samples the packet does not count are not played. No
            // frame codes 432 samples in fewer than 25 bytes, so a packet of b
            // bytes holds at most 18 b of them.
            c->outpos = SPEECH_FRAME;
            if (!packetnext(p, [](uint32_t b) { return int32_t(b) * 18; }))
                break;
            if (p->bytes == 0 || p->left == 0) {
                p->left = 0;
                continue;
            }
            if (p->data[0]) {
                speechstart(c, p->data + 1, p->bytes - 1);
                speechheader(c);
            } else {
                speechstart(c, p->data + 1, p->bytes - 1);
            }
        }
        if (c->outpos >= SPEECH_FRAME)
            speechframe(c);
        int32_t n = SPEECH_FRAME - c->outpos;
        if (n > wanted - delivered)
            n = wanted - delivered;
        if (n > p->left)
            n = p->left;
        speechoutput(c, n, destination, delivered, F);
        p->left -= n;
        p->taken += n;
        delivered += n;
    }
    if (delivered > 0) {
        if constexpr (F)
            silence(static_cast<float *>(destination) + delivered, wanted - delivered);
        else
            silence(static_cast<int16_t *>(destination) + delivered, wanted - delivered);
    }
    return delivered;
}

template <bool F, int Kind>
int32_t speechconstruct(const MixDecoderArgs *a, MixFetch *fetch) {
    static_assert(sizeof(PacketSource) <= sizeof(SpeechDecoder::packetarea));
    auto *c = new (a->context) SpeechDecoder{};
    speechreset(c);
    c->frames = a->frames < 0 ? 0 : a->frames;
    if (Kind == 0) {
        speechstart(c, static_cast<const uint8_t *>(a->data), a->databytes);
        speechheader(c);
        *fetch = speechoneshot<F>;
    } else {
        packetinit(new (c->packetarea) PacketSource{}, a->channel);
        *fetch = speechpacket<F>;
    }
    return int32_t(sizeof(SpeechDecoder));
}

static_assert(sizeof(PcmContext) <= MIX_CONTEXTBYTES);
static_assert(sizeof(XaContext<float>) <= MIX_CONTEXTBYTES);
static_assert(sizeof(SpeechDecoder) <= MIX_CONTEXTBYTES);

// Slots by format base (PCM 8 mono 0, 8 stereo 4, 16 mono 8, 16 stereo 12,
// compression 7 mono 16, stereo 20, compression 9 mono 24) plus the play
// type's offset (one-shot 0, looped 1, refill 2, packet 3). Refill streams
// are never asked for and compression 9 does not loop: those slots stay empty.
template <bool F>
void fill(MixDecoderConstructor *t) {
    for (int i = 0; i < MIX_DECODERS; ++i)
        t[i] = nullptr;
    t[0] = pcmconstruct<int8_t, 1, F, 0>;
    t[1] = pcmconstruct<int8_t, 1, F, 1>;
    t[3] = pcmconstruct<int8_t, 1, F, 3>;
    t[4] = pcmconstruct<int8_t, 2, F, 0>;
    t[5] = pcmconstruct<int8_t, 2, F, 1>;
    t[7] = pcmconstruct<int8_t, 2, F, 3>;
    t[8] = pcmconstruct<int16_t, 1, F, 0>;
    t[9] = pcmconstruct<int16_t, 1, F, 1>;
    t[11] = pcmconstruct<int16_t, 1, F, 3>;
    t[12] = pcmconstruct<int16_t, 2, F, 0>;
    t[13] = pcmconstruct<int16_t, 2, F, 1>;
    t[15] = pcmconstruct<int16_t, 2, F, 3>;
    t[16] = xaconstruct<F, 1, 0>;
    t[17] = xaconstruct<F, 1, 1>;
    t[19] = xaconstruct<F, 1, 3>;
    t[20] = xaconstruct<F, 2, 0>;
    t[21] = xaconstruct<F, 2, 1>;
    t[23] = xaconstruct<F, 2, 3>;
    t[24] = speechconstruct<F, 0>;
    t[27] = speechconstruct<F, 3>;
}

}  // namespace

void mixfilldecoders(MixDecoderConstructor *table, bool integer) {
    if (integer)
        fill<false>(table);
    else
        fill<true>(table);
}

namespace {

// One block: mono 15 bytes (predictor and shift, then 28 samples two a
// byte, high nibble first); stereo 30 bytes (the two predictors, the two
// shifts, then 28 frames one a byte, high nibble left).
// The predictor recursion is one long dependency chain per channel, so the
// loop is made once per predictor: the constant coefficients become shifts
// and adds, and predictors 0 and 1 lose their idle terms.
template <int C, int P, typename W, typename Step>
void xachannel(const uint8_t *d, int32_t ch, const int32_t *q, W *p1, W *p2, W *out, Step step) {
    W a = p1[ch], c = p2[ch];
    for (int32_t i = 0; i < XA_FRAMES; ++i) {
        int32_t n;
        if constexpr (C == 1)
            n = (i & 1) ? d[i >> 1] & 15 : d[i >> 1] >> 4;
        else
            n = ch == 0 ? d[i] >> 4 : d[i] & 15;
        W x = step.template operator()<P>(a, c, q[n]);
        c = a;
        a = x;
        out[i * C + ch] = x;
    }
    p1[ch] = a;
    p2[ch] = c;
}

// One block: mono 15 bytes (predictor and shift, then 28 samples two a
// byte, high nibble first); stereo 30 bytes (the two predictors, the two
// shifts, then 28 frames one a byte, high nibble left).
template <int C, typename W, typename Step>
void xablock(const uint8_t *b, W *p1, W *p2, W *out, Step step) {
    for (int32_t ch = 0; ch < C; ++ch) {
        int32_t pred, shift;
        if constexpr (C == 1) {
            pred = b[0] >> 4;
            shift = b[0] & 15;
        } else {
            pred = ch == 0 ? b[0] >> 4 : b[0] & 15;
            shift = ch == 0 ? b[1] >> 4 : b[1] & 15;
        }
        const int32_t *q = Q.q[shift > 12 ? 12 : shift];
        const uint8_t *d = b + (C == 1 ? 1 : 2);
        switch (pred & 3) {
        case 0: xachannel<C, 0>(d, ch, q, p1, p2, out, step); break;
        case 1: xachannel<C, 1>(d, ch, q, p1, p2, out, step); break;
        case 2: xachannel<C, 2>(d, ch, q, p1, p2, out, step); break;
        default: xachannel<C, 3>(d, ch, q, p1, p2, out, step); break;
        }
    }
}

// One predictor step of each set, as types so the block loop inlines them.
struct FloatStep {
    template <int P>
    float operator()(float a, float c, int32_t q) const {
        constexpr float k0[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
        constexpr float k1[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};
        return k0[P] * a + k1[P] * c + float(q);
    }
};
struct IntStep {
    template <int P>
    int16_t operator()(int16_t a, int16_t c, int32_t q) const {
        constexpr int32_t k0[4] = {0, 240, 460, 392};
        constexpr int32_t k1[4] = {0, 0, -208, -220};
        return int16_t(uint16_t(uint32_t(((k0[P] * a + k1[P] * c) >> 8) + q)));
    }
};

}  // namespace

void xadecodeblockf(const uint8_t *b, int32_t channels, float *p1, float *p2, float *out) {
    if (channels == 1)
        xablock<1>(b, p1, p2, out, FloatStep{});
    else
        xablock<2>(b, p1, p2, out, FloatStep{});
}

void xadecodeblocki(const uint8_t *b, int32_t channels, int16_t *p1, int16_t *p2, int16_t *out) {
    if (channels == 1)
        xablock<1>(b, p1, p2, out, IntStep{});
    else
        xablock<2>(b, p1, p2, out, IntStep{});
}
