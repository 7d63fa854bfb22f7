// The library lock, the 100 Hz server with its clients, and the platform
// side of each channel: the pan, azimuth and surround laws and the pitch step.
#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/fixmath.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "win/threads.h"

// Keeps sounds moving after they have started and turns their settings into what the mixer or the
// driver takes. Each server tick calls the clients, then steps the pitch LFO, volume LFO, volume
// ramp and envelope of the voices that own a handle, sending on what changed. Volume leaves as one
// number and becomes left and right gains by the pan, azimuth or surround law. These channel
// records hold each voice's method, angle and rate, and the method decides on every call between
// mixer and driver.
SndChannel SndChannels[SND_VOICES]{};

namespace {

void report(const char *function, const char *message) {
    seterrorsite("mix\\sserver", function, __LINE__);
    MAIN_FatalExit("%s", message);
}

// The table sine of an angle of 65536 a turn, without interpolation.
int32_t tablesine(int32_t angle) {
    // The low six bits are dropped. The second and fourth quarters read the table backwards from
    // entry 256, so it needs 257 entries: angle 0x4000 gives quarter 1, step 0, and so entry 256.
    int32_t a = (angle >> 6) & 1023;   // 256 table steps a quarter
    int32_t q = a >> 8, i = a & 255;
    switch (q) {
    case 0: return SineTable[size_t(i)];
    case 1: return SineTable[size_t(256 - i)];
    case 2: return -SineTable[size_t(i)];
    default: return -SineTable[size_t(256 - i)];
    }
}

int32_t cap127(int32_t v) { return v > 127 ? 127 : v; }

}  // namespace

void iSNDenteraudio() {
    // Library calls made from within the server's own tick are exempt, which is what inserver
    // records.
    if (issurfacelocked() && !SndLib.inserver) {
        ERROR_SITE("mix\\sserver", "iSNDenteraudio");
        MAIN_FatalExit("SND... - DO NOT MAKE CALLS TO THE AUDIO LIBRARY WHILE DIRECTDRAW SURFACES ARE LOCKED.\n");
    }
    if (SndLib.lock)
        enterlock(SndLib.lock);
    // The depth is changed only between taking and releasing the lock, here and in iSNDleaveaudio,
    // because threads share it.
    SndLib.lockdepth++;
}

void iSNDleaveaudio() {
    SndLib.lockdepth--;
    if (SndLib.lock)
        leavelock(SndLib.lock);
}

int32_t iSNDserveradd100hzclient(SndClient routine) {
    SndLockHold hold;
    if (SndLib.clientcount >= SND_CLIENTS) {
        report("iSNDserveradd100hzclient", "iSNDserveradd100hzclient - OUT OF LIST SPACE.\n");
        return SND_NOSLOT;
    }
    SndLib.clients[SndLib.clientcount++] = routine;
    return 0;
}

int32_t iSNDserverremove100hzclient(SndClient routine) {
    SndLockHold hold;
    for (int32_t i = 0; i < SndLib.clientcount; ++i) {
        if (SndLib.clients[i] != routine)
            continue;
        // Closing the gap keeps the clients in the order they were added. Only the first match
        // goes, so a routine added twice must be removed twice.
        for (int32_t j = i; j + 1 < SndLib.clientcount; ++j)
            SndLib.clients[j] = SndLib.clients[j + 1];
        SndLib.clients[--SndLib.clientcount] = nullptr;
        return 0;
    }
    report("iSNDserverremove100hzclient", "iSNDserverremove100hzclient - COULDN'T FIND SERVER.\n");
    return SND_INVALID;
}

void iSNDserver() {
    SndLib.inserver++;
    SndLib.serverticks++;
    for (int32_t i = 0; i < SndLib.clientcount; ++i)
        if (SndLib.clients[i])
            SndLib.clients[i]();
    for (int32_t n = 0; n < SND_VOICES; ++n) {
        SndVoice *v = &SndVoices[n];
        // Members have handle -1 and are passed over; ramps, LFOs and envelope are stepped on the
        // leading voice.
        if (v->state != 1 || v->handle < 0)
            continue;
        bool changed = false;
        if (v->pitchlfo && v->plfolength) {
            v->plfopos = uint16_t((v->plfopos + 1) % v->plfolength);
            // Without this the multiplier from the previous LFO position would still count as
            // valid.
            v->cachedpitch = 0;
            iSNDsendpitch(n);
        }
        if (v->volumelfo && v->vlfolength) {
            v->vlfopos = uint16_t((v->vlfopos + 1) % v->vlfolength);
            changed = true;
        }
        if (v->rampdelta) {
            v->rampcurrent += v->rampdelta;
            // The direction is tested along with the level, so a step that overshoots is pulled
            // back to the target and the ramp ends.
            if ((v->rampdelta > 0 && v->rampcurrent >= v->ramptarget) ||
                (v->rampdelta < 0 && v->rampcurrent <= v->ramptarget)) {
                v->rampcurrent = v->ramptarget;
                v->rampdelta = 0;
            }
            changed = true;
            if (v->rampcurrent < 0) {   // a fade to -1 ends the sound
                SNDstop(v->handle);
                continue;
            }
        }
        // A segment's delta runs for its ticks and no further, so the level
        // lands on the segment's level rather than a step past it.
        if (v->envdelta && v->envticks > 0) {
            v->envlevel += v->envdelta;
            changed = true;
        }
        // A spent segment gives way to the next, and after the last one the sound ends. The
        // continue matters: once stopped, the voice must not be stepped or sent a volume.
        if (v->envticks == 0) {
            v->envindex++;
            if (!v->envelope || v->envindex >= v->envcount) {
                SNDstop(v->handle);
                continue;
            }
            iSNDenvsegment(v, v->envelope + size_t(v->envindex) * SND_ENVSEGMENT);
        }
        v->envticks--;
        // Sent once a tick, after LFO, ramp and envelope have all moved.
        if (changed) {
            v->finalvolume = uint8_t(iSNDfinalvolume(v));
            iSNDvol(n, v->finalvolume);
        }
    }
    SndLib.inserver--;
}

void iSNDenvsegment(SndVoice *v, const uint8_t *segment) {
    int32_t ticks = int32_t(get_le32(segment)), level = int32_t(get_le32(segment + 4));
    // A level outside 0..127 would carry the envelope's sum out of 32 bits.
    level = level < 0 ? 0 : level > 127 ? 127 : level;
    // A negative count holds the segment practically for ever. A count of 0 becomes 1, which also
    // keeps the division below from dividing by zero.
    v->envticks = ticks < 0 ? 0x7FFFFFFF : ticks == 0 ? 1 : ticks;
    // From level 0 to 64 in 32 ticks the step is 131072, two levels a tick. For an endless segment
    // the quotient is 0, so the level stays where it was.
    v->envdelta = int32_t((int64_t(level) * 65536 - v->envlevel) / v->envticks);
}

void iSNDpanlaw(int32_t p, int32_t v, int32_t *left, int32_t *right) {
    *left = *right = v;
    // One side stays at full volume while the other falls: p = 32 with v = 100 gives left 100 and
    // right 50. At 0 the right is silent, at 127 the left, and 64 leaves both full.
    if (p < 64)
        *right = p * v >> 6;
    else if (p > 64)
        *left = (127 - p) * v >> 6;
}

void iSNDazimuthlaw(int32_t azimuth, int32_t v, int32_t *left, int32_t *right) {
    // One side gets v times one minus the sine, the other v times one plus it. Straight ahead both
    // get v; towards a side one gain can double, hence the cap at 127.
    int32_t s = tablesine(azimuth);
    *left = cap127(int32_t((int64_t(65536 - s) * v) >> 16));
    *right = cap127(int32_t((int64_t(65536 + s) * v) >> 16));
}

// Surround encoding: a sound behind the listener gets one side's phase
// inverted, which a surround decoder steers to the rear. The signs carry
// from the channel's last gains, so a sound moving round keeps its image.
void iSNDsurround(SndChannel *c, int32_t angle, int32_t v, int32_t *left, int32_t *right) {
    int32_t l, r;
    iSNDazimuthlaw(angle, v, &l, &r);
    int32_t ll = c->lastleft, lr = c->lastright;
    // The new gains first take over the old signs; a last gain of 0 counts as positive.
    if (ll < 0)
        l = -l;
    if (lr < 0)
        r = -r;
    int32_t al = ll < 0 ? -ll : ll, ar = lr < 0 ? -lr : lr;
    bool samesign = (ll < 0) == (lr < 0);
    // Classes 1 and 2 are equal signs with the left or the right louder; 3 and 4 are opposite
    // signs with the right or the left louder.
    int32_t cls = samesign ? (al >= ar ? 1 : 2) : (al > ar ? 4 : 3);
    uint32_t a = uint32_t(angle) & 0xFFFF;
    bool rear = a >= 0x4000 && a <= 0xBFFF;
    int32_t nl = l < 0 ? -l : l, nr = r < 0 ? -r : r;
    // A sign flips only when the sound has crossed between front and rear since the last call. The
    // left flips only if the right was the louder side and still is; otherwise the right flips.
    // Last gains of 60 and 40 are class 1, so moving to the rear inverts the right.
    if (rear && (cls == 1 || cls == 2)) {
        if (nl >= nr || cls == 1)
            r = -r;
        else
            l = -l;
    } else if (!rear && (cls == 3 || cls == 4)) {
        if (nl >= nr || cls == 4)
            r = -r;
        else
            l = -l;
    }
    c->lastleft = int8_t(l);
    c->lastright = int8_t(r);
    *left = l;
    *right = r;
}

int32_t iSNDstop(int32_t channel) {
    if (channel < 0 || channel >= SND_VOICES)
        return SND_INVALID;
    switch (SndChannels[channel].method) {
    case SND_MIXPAN:
    case SND_MIXSURROUND:
    case SND_MIXNO3D:
        iSNDmixstop(channel);
        return 0;
    case SND_HW3D:
        iSNDdriverstopbuf(channel);
        return 0;
    }
    report("iSNDstop", "iSNDstop - UNSUPPORTED 3D PLAYBACK METHOD.\n");
    return SND_BADMETHOD;
}

// Gains of a channel for a volume, by its method and pan mode.
static void gains(int32_t channel, int32_t v, int32_t *l, int32_t *r) {
    SndChannel *c = &SndChannels[channel];
    if (c->method == SND_MIXSURROUND) {
        // Pan 0 to 127 becomes an angle from -16384 to 16128, which stays in the front half, so a
        // panned sound is never treated as rear.
        int32_t angle = c->panmode ? (SndVoices[channel].pan - 64) << 8 : c->azimuth;
        iSNDsurround(c, angle, v, l, r);
    } else if (c->panmode) {
        iSNDpanlaw(SndVoices[channel].pan, v, l, r);
    } else {
        iSNDazimuthlaw(c->azimuth, v, l, r);
    }
}

int32_t iSNDvol(int32_t channel, int32_t volume) {
    if (channel < 0 || channel >= SND_VOICES)
        return SND_INVALID;
    int32_t method = SndChannels[channel].method;
    if (method == SND_HW3D) {
        iSNDdrivervol(channel, volume);
        return 0;
    }
    if (method > SND_HW3D) {
        report("iSNDvol", "iSNDvol - UNSUPPORTED 3D PLAYBACK METHOD.\n");
        return SND_BADMETHOD;
    }
    int32_t l, r;
    gains(channel, volume, &l, &r);
    // A negative gain (surround encoding) mixes that side inverted.
    iSNDmixvol(channel, l, r);
    return 0;
}

int32_t iSNDplatform3dpos(int32_t channel, int32_t azimuth, int32_t elevation) {
    if (channel < 0 || channel >= SND_VOICES)
        return SND_INVALID;
    SndChannel *c = &SndChannels[channel];
    c->azimuth = uint16_t(azimuth);
    // From here on volume changes go by the azimuth, and the voice's pan is no longer used.
    c->panmode = 0;
    if (c->method == SND_HW3D) {
        iSNDdriverpos3d(channel, azimuth, elevation);   // elevation matters to the driver only
        return 0;
    }
    if (c->method > SND_HW3D) {
        report("iSNDplatform3dpos", "iSNDplatform3dpos - UNSUPPORTED 3D PLAYBACK METHOD.\n");
        return SND_BADMETHOD;
    }
    // The angle only takes effect through the gains, so the present volume is sent again to have
    // them worked out anew.
    return iSNDvol(channel, SndVoices[channel].finalvolume);
}

uint32_t iSNDpitchstep(int32_t m, int32_t samplerate, int32_t outputrate) {
    if (outputrate <= 0 || m <= 0 || samplerate <= 0)
        return 0;
    // The step has 16 fraction bits: m = 4096 with equal rates gives 65536, one source frame for
    // each output frame, and a 22050 Hz sample at 44100 Hz gives 32768. The product needs 64 bits
    // before it is divided.
    uint64_t step = (uint64_t(uint32_t(m)) * uint32_t(samplerate) * 16) / uint32_t(outputrate);
    return step > MIX_MAXSTEP ? MIX_MAXSTEP : uint32_t(step);
}

int32_t iSNDplatformpitch(int32_t channel, int32_t m) {
    if (channel < 0 || channel >= SND_VOICES)
        return SND_INVALID;
    SndChannel *c = &SndChannels[channel];
    if (c->method == SND_HW3D) {
        // The driver takes a rate, not a step: m = 8192 on a 22050 Hz sample asks for 44100.
        iSNDdriverrate(channel, int32_t(int64_t(m) * c->rate / 4096));
        return 0;
    }
    if (c->method > SND_HW3D) {
        report("iSNDplatformpitch", "iSNDpitchbend - UNSUPPORTED 3D PLAYBACK METHOD.\n");
        return SND_BADMETHOD;
    }
    if (iSNDoutputrate() > 0)   // no output rate while no driver runs: nothing to tune against
        iSNDmixsetstep(channel, iSNDpitchstep(m, c->rate, iSNDoutputrate()));
    return 0;
}
