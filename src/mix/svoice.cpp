// What the server, the platform calls and the shut-down need of the library
// voices: handles and groups, stopping, the channel-finished rules, and the
// final volume and pitch of a voice.
#include <cmath>

#include "cmn/abort.h"
#include "mix/sound.h"

SndVoice SndVoices[SND_VOICES]{};

namespace {

// T[i] = min(255, floor(256 x 2^((i + 1) / 256)) - 256): a 256th of an octave.
struct OctaveTable {
    int32_t t[256];
    OctaveTable() {
        for (int i = 0; i < 256; ++i) {
            int32_t v = int32_t(std::floor(256.0 * std::pow(2.0, (i + 1) / 256.0))) - 256;
            // At i = 255 the formula gives 512 - 256 = 256, which the limit lowers to 255; at i =
            // 0 it gives 0.
            t[i] = v > 255 ? 255 : v;
        }
    }
};
const OctaveTable Octave;

// Every voice of the sound: its group's voices with handles, or itself,
// each with its member voices.
template <typename F>
void eachvoice(int32_t n, F f) {
    // Group 0 means a voice on its own. The number is copied before the walk, so the set stays the
    // same if f changes voice n.
    uint8_t group = SndVoices[n].group;
    for (int32_t i = 0; i < SND_VOICES; ++i) {
        const SndVoice &v = SndVoices[i];
        bool in = group ? (v.state != 0 && v.handle >= 0 && v.group == group) : i == n;
        if (!in)
            continue;
        f(i);
        // The mask is read after f has run on the owner, so f must leave it in place for the
        // members to be reached.
        for (int32_t m = 0; m < SND_VOICES; ++m)
            if (m != i && (v.members >> m & 1) && SndVoices[m].state != 0)
                f(m);
    }
}

// The handle stays in the record; iSNDvalidhandle refuses it from now on because the state is 0.
void freevoice(int32_t c) {
    SndVoices[c].state = 0;
    SndVoices[c].timestamp = SndLib.serverticks;
}

}  // namespace

int32_t iSNDvalidhandle(int32_t handle) {
    if (handle < 0)
        return SND_INVALID;
    // The low five bits pick the voice and the full comparison refuses a stale handle: 0x45 and
    // 0x65 both lead to voice 5, but only the stored one passes.
    int32_t n = handle & 31;
    if (SndVoices[n].state == 0 || SndVoices[n].handle != handle)
        return SND_INVALID;
    return n;
}

int32_t SNDstop(int32_t handle) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndLockHold hold;
    int32_t n = iSNDvalidhandle(handle);
    if (n < 0)
        return n;
    eachvoice(n, [](int32_t i) { iSNDstop(i); });
    return 0;
}

void SNDstopall() {
    for (int32_t i = 0; i < SND_VOICES; ++i)
        SNDstop(SndVoices[i].handle);
}

void iSNDfreechan(int32_t c) {
    if (c < 0 || c >= SND_VOICES)
        return;
    SndVoice *v = &SndVoices[c];
    if (v->state == 0) {
        ERROR_SITE("mix\\svoice", "iSNDfreechan");
        MAIN_FatalExit("iSNDfreechan - CHANNEL %i ALREADY FREE.\n", c);
        return;
    }
    if (!v->group || v->handle < 0) {
        freevoice(c);
        return;
    }
    // The count includes voice c itself, so 1 below means that no other layer of the group is
    // left.
    int32_t count = 0, master = -1;
    for (int32_t i = 0; i < SND_VOICES; ++i) {
        const SndVoice &o = SndVoices[i];
        if (o.state != 0 && o.handle >= 0 && o.group == v->group) {
            ++count;
            if (o.master)
                master = i;
        }
    }
    if (count == 1) {
        freevoice(c);
    } else if (master >= 0 && SndVoices[master].state == 2 && c != master && count == 2) {
        freevoice(c);
        // The master had already ended and was kept only for its handle; with its last layer gone,
        // both are freed together.
        freevoice(master);
    } else if (master == c && v->state == 1) {
        v->state = 2;   // the handle stays valid until the other layers end
    } else {
        freevoice(c);
    }
}

int32_t iSNDfinalvolume(const SndVoice *v) {
    // 2048383 is 127 cubed, so four factors of 127 give 127.
    int64_t f = int64_t(v->rampcurrent >> 16) * v->volume * (v->envlevel >> 16) * SndLib.mastervolume / 2048383;
    if (v->volumelfo && v->vlfolength)
        f = f * v->volumelfo[v->vlfopos] / 127;
    // The limit also keeps f a valid index for the volume curve.
    f = f < 0 ? 0 : f > 127 ? 127 : f;
    if (v->volumecurve)
        f = v->volumecurve[f] > 127 ? 127 : v->volumecurve[f];
    return int32_t(f);
}

uint16_t iSNDcentstomultiplier(int32_t cents) {
    int64_t m = 4096;
    while (cents >= 1200) {
        m *= 2;
        cents -= 1200;
        if (m > 0xFFFF)
            return 0xFFFF;
    }
    while (cents <= -1200) {
        m /= 2;
        cents += 1200;
    }
    // Scales 1200 cents to 256 table steps. For 100 cents i is 21, the table gives 15 and 4096
    // becomes 4336; for -100 cents i is -22, entry 234 gives 227 and the result is 3864.
    int32_t i = (cents * 13981) >> 16;
    if (i < -255)
        i = -255;
    if (i >= 0)
        m = m * (256 + Octave.t[i]) >> 8;
    else
        m = m * (256 + Octave.t[256 + i]) >> 9;
    return uint16_t(m > 0xFFFF ? 0xFFFF : m);
}

void iSNDsendpitch(int32_t n) {
    SndVoice *v = &SndVoices[n];
    // A cached pitch of 0 means it must be worked out again, so a computed 0 is stored as 1. The
    // base pitch is applied on each call, outside the cache.
    if (v->cachedpitch == 0) {
        int32_t cents = v->pitch;
        if (v->bendrange) {
            int32_t b = v->bendcurve ? v->bendcurve[v->bend & 127] : v->bend;
            // A bend of 64 is the centre: with a range of 200, bend 0 gives -200 cents and 127
            // gives 196.
            cents += ((b - 64) * int32_t(v->bendrange)) >> 6;
        }
        if (v->pitchlfo && v->plfolength)
            cents += ((v->pitchlfo[v->plfopos] - 64) * v->pitchdepth) >> 6;
        v->cachedpitch = iSNDcentstomultiplier(cents);
        if (v->cachedpitch == 0)
            v->cachedpitch = 1;
    }
    uint32_t final = uint32_t(v->cachedpitch) * v->basepitch >> 12;
    v->finalpitch = uint16_t(final > 0xFFFF ? 0xFFFF : final);
    iSNDplatformpitch(n, v->finalpitch);
}
