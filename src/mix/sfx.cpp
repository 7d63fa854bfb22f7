/*
 * Gives the mixer one shared reverb bus and keeps the effect levels of the voices. While an effect
 * is on, three functions sit in MixHooks: one resets the bus, one mixes each voice's send into a
 * buffer, and one folds that buffer to mono, runs the reverb and adds the result to both sides of
 * the mixer's accumulator. Levels take a separate path: a voice's own level and the master level
 * are multiplied into a send, which goes to the mixer or the driver. An effect requested before
 * the library starts is remembered and built by iSNDfxlibrarystarted.
 */
#include "mix/effects.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "cmn/abort.h"
#include "cmn/fixmath.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"

SndFxBus SndFxBuses[1] = {};

namespace {
void report(const char *function, const char *format, int32_t value) {
    seterrorsite("mix\\sfx", function, __LINE__);
    MAIN_FatalExit(format, value);
}

// The reverb's state. The line buffer is sized for the rate in force.
struct Line {
    // Indices into the shared R.buffer, not into a buffer of the line's own; last is the index of
    // the line's final element.
    uint32_t first, last, read, write;
    // s carries the scaled delayed sample over to the next call, g is the gain.
    float s, g;
};
struct Reverb {
    // Holds the four lines end to end.
    std::vector<float> buffer;
    Line lines[4];
    uint32_t lengths[4];
    float p = 0, q = 0;   // kept across set-ups
};
Reverb R;

struct Bus {
    int32_t softwareoff = 0;
    // Blocks since a voice last fed the bus. At SND_FXIDLEBLOCKS the reverb is no longer run.
    int32_t idle = SND_FXIDLEBLOCKS;
    int32_t pendingtype = -1;   // an effect start waiting for the library
    // Sized for float stereo, 8 bytes a frame; the integer stages use only half of it.
    alignas(16) uint8_t send[MIX_BLOCK * 8];
    float mono[MIX_BLOCK];
};
Bus B;

int32_t framebytes() { return MixStageTable.floating ? 8 : 4; }

void busstart() {
    B.idle = SND_FXIDLEBLOCKS;
    // The count is in samples, as in busblock: 512 covers both sides of 256 frames.
    if (MixStageTable.clear)
        MixStageTable.clear(B.send, 512);
}

void busvoice(MixVoice *v, int32_t frames, const void *samples, int32_t at) {
    // A voice with no send volume does not wake the bus. Once all sends are silent, idle starts to
    // climb and the reverb rings out before it is switched off.
    if (B.softwareoff || v->sendvolume == 0 || !v->sendmix)
        return;
    v->sendmix(&v->sendstage, frames, samples, B.send + at * framebytes());
    B.idle = 0;
}

int16_t saturate(float v) {
    // Rounded half to even; no wrap for values past the 16-bit range.
    float r = std::nearbyint(v);
    // Limited while still a float, since converting an out-of-range float to an integer is
    // undefined. 40000 becomes 32767.
    return int16_t(r < -32768.0f ? -32768 : r > 32767.0f ? 32767 : int32_t(r));
}

void busblock(int32_t frames, void *accumulator) {
    if (++B.idle >= SND_FXIDLEBLOCKS) {
        B.idle = SND_FXIDLEBLOCKS;
        return;
    }
    if (frames > MIX_BLOCK)
        frames = MIX_BLOCK;
    if (MixStageTable.floating) {
        iSNDmixmono(frames, reinterpret_cast<const float *>(B.send), B.mono);
        // The next block's voices add to this buffer, so it is emptied as soon as its content has
        // been summed.
        MixStageTable.clear(B.send, 2 * frames);
        iSNDreverb(frames, B.mono);
        float *acc = static_cast<float *>(accumulator);
        for (int32_t i = 0; i < frames; ++i) {
            acc[2 * i] += B.mono[i];
            acc[2 * i + 1] += B.mono[i];
        }
        return;
    }
    const int16_t *s = reinterpret_cast<const int16_t *>(B.send);
    for (int32_t i = 0; i < frames; ++i) B.mono[i] = float(s[2 * i]) + float(s[2 * i + 1]);
    MixStageTable.clear(B.send, 2 * frames);
    iSNDreverb(frames, B.mono);
    int16_t *acc = static_cast<int16_t *>(accumulator);
    // i / 2 gives both samples of a frame the same mono value: acc[0] and acc[1] take mono[0].
    for (int32_t i = 0; i < 2 * frames; ++i) acc[i] = saturate(float(acc[i]) + B.mono[i / 2]);
}

bool isprime(uint32_t n) {
    // Trial division up to the square root. It would answer true for 0 and 1, which iSNDnextprime
    // returns before asking.
    for (uint32_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

// A position that reaches the line's last element wraps to its first: the
// line cycles through length - 1 entries.
float allpass(Line &l, float input) {
    if (++l.read >= l.last)
        l.read = l.first;
    if (++l.write >= l.last)
        l.write = l.first;
    // The read position runs one place ahead of the write position. With a length of 5 the line
    // cycles through 4 entries, and a value written now is read three calls later.
    float d = R.buffer[l.read];
    float v = input + l.s;
    l.s = l.g * d;
    R.buffer[l.write] = v;
    return d - l.g * v;
}
}  // namespace

uint32_t iSNDnextprime(int32_t rate, float factor) {
    // Truncated, then raised to the first prime not below it: 22050 at 0.1 gives 2205, and the
    // answer is 2207.
    int64_t product = int64_t(double(rate) * double(factor));
    uint32_t n = product < 0 ? 0 : uint32_t(product);
    if (n < 2)
        return n;
    while (!isprime(n)) ++n;
    return n;
}

void iSNDreverbinit(int32_t rate) {
    float f = 0.1f;
    uint32_t total = 0;
    for (uint32_t &length : R.lengths) {
        length = iSNDnextprime(rate, f);
        // A line uses length - 1 entries, so 2 is the smallest length that leaves one.
        if (length < 2)
            length = 2;
        total += length;
        f = f * 0.7f;
    }
    // Zeroing the lines cuts off any reverb still sounding.
    R.buffer.assign(total, 0.0f);
    const float gains[4] = {0.5f, 0.5f, 0.6f, 0.6f};
    uint32_t at = 0;
    for (int32_t k = 0; k < 4; ++k) {
        Line &l = R.lines[k];
        l.first = at;
        l.last = at + R.lengths[k] - 1;
        // allpass advances before it accesses, so the first write wraps to the line's first entry
        // while the first read takes the one after it.
        l.write = l.last;
        l.read = l.first;
        l.s = 0;
        l.g = gains[k];
        at += R.lengths[k];
    }
}

const uint32_t *iSNDreverblines() { return R.lengths; }

float iSNDallpass(int32_t line, float input) { return R.buffer.empty() ? 0 : allpass(R.lines[line & 3], input); }

void iSNDreverb(int32_t frames, float *buffer) {
    if (R.buffer.empty())
        return;
    for (int32_t i = 0; i < frames; ++i) {
        float x = allpass(R.lines[1], allpass(R.lines[0], buffer[i]));
        // The weights add up to 1, so a steady level passes unchanged in the end. From rest, an
        // input of 1 gives 0.25 and then 0.4375.
        R.p = 0.25f * x + 0.75f * R.p;
        x = allpass(R.lines[3], allpass(R.lines[2], R.p));
        R.q = 0.25f * x + 0.75f * R.q;
        buffer[i] = R.q;
    }
}

void iSNDmixmono(int32_t frames, const float *stereo, float *mono) {
    // The sides are added, not averaged: 0.5 and 0.5 give 1.0.
    for (int32_t i = 0; i < frames; ++i) mono[i] = stereo[2 * i] + stereo[2 * i + 1];
}

int32_t iSNDfxidle() { return B.idle; }

void iSNDplatformfxinit(int32_t type) {
    const SndFxBus &bus = SndFxBuses[0];
    iSNDdriverfxinit(type, bus.value1, bus.value2);
    if (type == 0) {
        // Empty hooks make the mixer skip the bus altogether.
        MixHooks = MixHooksRecord{};
        return;
    }
    iSNDreverbinit(iSNDoutputrate() ? iSNDoutputrate() : 22050);
    busstart();
    // Installed last, when the lines and the send buffer are ready for the mixer to use.
    MixHooks = MixHooksRecord{busstart, busvoice, busblock};
}

int32_t iSNDplatformfxinitbus(int32_t, int32_t type) {
    // Kept even while the library runs, so that the next SNDinit builds the effect again.
    B.pendingtype = type;
    if (SndLib.initialised)
        iSNDplatformfxinit(type);
    return 0;
}

void iSNDfxlibrarystarted() {
    // -1 means no effect was ever requested, whereas 0 is a real request for none and is passed
    // on.
    if (B.pendingtype >= 0)
        iSNDplatformfxinit(B.pendingtype);
}

void iSNDplatformfxlevel(int32_t channel, int32_t, int32_t send) {
    if (channel < 0 || channel >= SND_VOICES)
        return;
    if (SndVoices[channel].playtype == 3)
        iSNDdriverfxlevel(channel, send);
    else
        iSNDmixsetsend(channel, send);
}

int32_t SNDfxinitbus(int32_t bus, int32_t level, int32_t type, int32_t value1, int32_t value2) {
    if (bus != 0) {
        report("SNDfxinitbus", "SNDfxinitbus - %i IS AN INVALID FX BUS.\n", bus);
        return SND_INVALID;
    }
    // Stored first, because iSNDplatformfxinit reads both values from the bus.
    SndFxBuses[0].type = type;
    SndFxBuses[0].value1 = value1;
    SndFxBuses[0].value2 = value2;
    if (iSNDplatformfxinitbus(bus, type) < 0) {
        report("SNDfxinitbus",
               SndLib.initialised ? "SNDfxinitbus - FX BUS MUST BE INITED BEFORE SNDINIT ON THIS PLATFORM.\n"
                                  : "SNDfxinitbus - FX BUS MUST BE INITED AFTER SNDINIT ON THIS PLATFORM.\n",
               0);
    }
    return SNDfxmasterlevel(bus, type == 0 ? 0 : level);
}

int32_t SNDfxmasterlevel(int32_t bus, int32_t level) {
    if (bus != 0) {
        report("SNDfxmasterlevel", "SNDfxmasterlevel - %i IS AN INVALID FX BUS.\n", bus);
        bus = 0;
    }
    if (level < 0 || level > 127)
        report("SNDfxmasterlevel", "SNDfxmasterlevel - %i IS AN INVALID LEVEL.\n", level);
    level = level < 0 ? 0 : level > 127 ? 127 : level;
    SndFxBuses[0].level = level;
    SndFxBusLevel = level;
    if (!SndLib.initialised)
        return 0;
    // The master level is a factor in every send, so each playing voice has its own level applied
    // again.
    for (int32_t i = 0; i < SND_VOICES; ++i) {
        const SndVoice &v = SndVoices[i];
        if (v.state == 1 && v.handle >= 0)
            SNDfxlevel(v.handle, 0, v.fxlevel0);
    }
    return 0;
}

int32_t SNDfxlevel(int32_t handle, int32_t bus, int32_t level) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (bus != 0)
        report("SNDfxlevel", "SNDfxlevel - BUS OF %i OUT OF RANGE.\n", bus);
    if (level < 0 || level > 127)
        report("SNDfxlevel", "SNDfxlevel - LEVEL OF %i OUT OF RANGE.\n", level);
    level = level < 0 ? 0 : level > 127 ? 127 : level;
    SndLockHold hold;
    int32_t n = iSNDvalidhandle(handle);
    if (n < 0)
        return n;
    uint8_t group = SndVoices[n].group;
    for (int32_t i = 0; i < SND_VOICES; ++i) {
        SndVoice &v = SndVoices[i];
        // A voice in a group changes all playing voices of that group; group 0 changes only the
        // voice itself.
        if (group ? !(v.group == group && v.state == 1 && v.handle >= 0) : i != n)
            continue;
        v.fxlevel0 = uint8_t(level);
        // 16129 is 127 x 127. With a scale of 127, a level of 64 and a master of 127 the send is
        // 64.
        int32_t send = v.sendscale * level * SndFxBuses[0].level / 16129;
        iSNDplatformfxlevel(i, 0, send);
    }
    return 0;
}

void SNDfxsoftwaresend(int32_t on) { B.softwareoff = on ? 0 : 1; }
int32_t SNDfxsoftwaresendon() { return B.softwareoff ? 0 : 1; }

int32_t iSNDvoicevol(int32_t handle) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndLockHold hold;
    int32_t n = iSNDvalidhandle(handle);
    // The volume is held with 16 fraction bits, so 0x7F0000 reads as 127.
    return n < 0 ? n : SndVoices[n].rampcurrent >> 16;
}

void iSNDdirvector(int32_t azimuth, int32_t elevation, float *v) {
    int32_t as, ac, es, ec;
    angsincos(azimuth & 0xFFFF, &as, &ac);
    // Reduces the 16-bit angle to 10 bits: 0x4000 becomes 256.
    dirsincos((elevation & 0xFFFF) >> 6, &es, &ec);
    // The product is formed in 64 bits, since two factors near 65536 would overflow 32. Dividing
    // by 65536 brings it back to the scale of the sines.
    v[0] = float(int64_t(ec) * as / 65536);
    v[1] = float(es);
    v[2] = float(int64_t(ec) * ac / 65536);
}
