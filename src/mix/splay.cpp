// The patch player: a patch's tag list walked into timbres (layers chosen
// by key and velocity), each played on voices taken by age and priority,
// and the calls that move, fade, bend and stop a sound by its handle.
#include <cstring>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/random.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"

// The built-in envelope: one segment held for ever at 127.
const uint8_t SndBuiltinEnvelope[SND_ENVSEGMENT] = {0xFF, 0xFF, 0xFF, 0x7F, 127, 0, 0, 0};

namespace {

// Notes the place of the error and raises it. Callers go on to return a code or clamp the value,
// and value is simply unused by a message without a conversion.
void report(const char *function, const char *format, int32_t value = 0) {
    seterrorsite("mix\\splay", function, __LINE__);
    MAIN_FatalExit(format, value);
}

// One past the highest tag number a timbre keeps. SNDplay skips larger ones, apart from the
// markers 0xFD, 0xFE and 0xFF.
constexpr int32_t TAGS = 0x26;
struct Param {
    int32_t value;
    const uint8_t *at;   // the value bytes; tables are offsets from here
};
struct Timbre {
    Param p[TAGS];
};


// With the defaults alone a timbre answers to every velocity and key from 0 to 127 (tags 1 to 4),
// may use any voice (the mask in tag 5 is -1), takes one voice and sits at pan 64. The null
// pointer is how table() recognises a tag that was not given.
void resettimbre(Timbre *t) {
    static const int32_t defaults[TAGS] = {
        1, 0, 127, 0, 127, -1, 0, 60, -1, 1, 0, 1, 64, 0, 127, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 15, 127, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    };
    for (int32_t i = 0; i < TAGS; ++i)
        t->p[i] = Param{defaults[i], nullptr};
}

// A table a tag points at: null when the tag is absent or the table would
// not lie inside the patch's bytes.
const uint8_t *table(const Timbre &t, int32_t tag, uint32_t bytes, const uint8_t *begin, const uint8_t *end) {
    const Param &p = t.p[tag];
    if (!p.at)
        return nullptr;
    // The offset counts from the tag's own value bytes, not from the start of the patch, so the
    // tag must keep its address as well as its value.
    const uint8_t *at = p.at + p.value;
    if (at < begin || at > end || uint64_t(end - at) < bytes)
        return nullptr;
    return at;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// Sums of a bank's tag values take any 32-bit value: they are made in 64
// bits and brought into range there.
int32_t clamp64(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : int32_t(v); }

// Upper part of the next handle. It moves in steps of 32, leaving the low five bits for the voice
// number, so a reused voice gets a different handle until the serial wraps.
uint32_t Serial = 0;
// Group id given to the latest patch, from which SNDplay resumes its search. Id 0 means no group.
uint8_t LastGroup = 0;

}  // namespace

// The allocation's rules: free voices by age, then the lowest priority up
// to 102, stopping what they play. -9 and nothing changed when too few.
int32_t iSNDallocvoices(int32_t n, uint32_t mask, int32_t priority, int32_t *chosen) {
    int32_t max = SndLib.maxvoices ? SndLib.maxvoices : 16;
    if (n < 1)
        n = 1;
    if (n > max)
        return SND_NOSLOT;
    // Bits of the voices picked in this call, so that neither pass picks the same voice twice.
    uint32_t taken = 0;
    int32_t found = 0;
    for (; found < n; ++found) {
        int32_t best = -1;
        // A timestamp dates from the voice's last allocation, so among free voices the one started
        // longest ago is reused first.
        for (int32_t v = 0; v < max; ++v)
            if ((mask >> v & 1) && !(taken >> v & 1) && SndVoices[v].state == 0 &&
                (best < 0 || SndVoices[v].timestamp < SndVoices[best].timestamp))
                best = v;
        if (best < 0)
            break;
        chosen[found] = best;
        taken |= 1u << best;
    }
    for (; found < n; ++found) {
        // Reached only when no permitted voice is left free. The starting bound admits priority
        // 102 and nothing above it, and each better candidate tightens it: among priorities 90, 40
        // and 40 the older 40 is taken. The new sound's own priority plays no part in the choice.
        int32_t best = -1, bound = 102;
        uint32_t stamp = 0xFFFFFFFF;
        for (int32_t v = 0; v < max; ++v) {
            if (!(mask >> v & 1) || (taken >> v & 1))
                continue;
            const SndVoice &x = SndVoices[v];
            if (x.priority < bound || (x.priority == bound && x.timestamp < stamp)) {
                best = v;
                bound = x.priority;
                stamp = x.timestamp;
            }
        }
        // No sound has been stopped up to here, so giving up leaves the voices as they were.
        if (best < 0)
            return SND_NOSLOT;
        chosen[found] = best;
        taken |= 1u << best;
    }
    for (int32_t i = 0; i < n; ++i) {
        SndVoice &v = SndVoices[chosen[i]];
        if (v.state != 0) {
            // A member voice has handle -1, so its leader's handle is used and the whole sound
            // ends. That can free voices chosen further on, whose state is then already 0 when
            // their turn comes.
            int32_t h = v.handle >= 0 ? v.handle : SndVoices[v.leader & 31].handle;
            SNDstop(h);
            if (v.state != 0) {
                // The voice would not stop, so those already claimed by this call are given back.
                for (int32_t j = 0; j < i; ++j)
                    SndVoices[chosen[j]].state = 0;
                return SND_NOSLOT;
            }
        }
        // Clears what the last sound left behind, such as its members, group and ramp, before the
        // voice is marked as in use.
        v = SndVoice{};
        v.state = 1;
        v.timestamp = SndLib.serverticks;
        v.priority = uint8_t(priority);
    }
    Serial += 32;
    // Handles must not be negative, as negative results are error codes, so the serial returns to
    // 0 on reaching the sign bit. With serial 64 and first voice 5 the handle is 69.
    if (int32_t(Serial) < 0)
        Serial = 0;
    SndVoice &leader = SndVoices[chosen[0]];
    leader.handle = int32_t(Serial | uint32_t(chosen[0]));
    for (int32_t i = 1; i < n; ++i) {
        // Only the leader has a handle. It lists the others as bits, and they point back to it,
        // which lets a stop or a volume change reach the whole sound from either end.
        leader.members |= 1u << chosen[i];
        SndVoices[chosen[i]].handle = -1;
        SndVoices[chosen[i]].leader = uint8_t(chosen[0]);
    }
    return chosen[0];
}

namespace {

// Random spread: a value in [-r, r).
int32_t spread(int32_t r) {
    // A negative spread counts as none. The random factor runs from -16384 to 16383, so r = 100
    // gives -100 to 99.
    r = clamp(r, 0, 65536);
    if (!r)
        return 0;
    return int32_t((int64_t(int32_t(getrandom() & 0x7FFF) - 16384) * r) >> 14);
}

// Starts one timbre on one or more voices, all with the same sample, pitch and pan, though each
// may begin its LFOs at a different point. The answer is the leading voice's number, not its
// handle, or a negative error. shared is a detune in cents that SNDplay has already rolled, and
// begin and end bound the tables the tags may point at.
int32_t playtimbre(const Timbre &t, const uint8_t *sample, const uint8_t *begin, const uint8_t *end,
                   int32_t bank, int32_t patch, const SndPlayOpts *o, uint8_t group, int32_t shared) {
    if (o->vol > 127) {
        report("iSNDplaytaggedtimbre", "iSNDplaytaggedtimbre - VOLUME OF %i OUT OF RANGE.\n", o->vol);
        return SND_INVALID;
    }
    if (o->pan > 127) {
        report("iSNDplaytaggedtimbre", "iSNDplaytaggedtimbre - PAN OF %i OUT OF RANGE.\n", o->pan);
        return SND_INVALID;
    }
    if (o->fxlevel0 > 127) {
        report("iSNDplaytaggedtimbre", "iSNDplaytaggedpatch - FXLEVEL0 OF %i OUT OF RANGE.\n", o->fxlevel0);
        return SND_INVALID;
    }
    if (o->bend > 127) {
        report("iSNDplaytaggedtimbre", "iSNDplaytaggedpatch - PITCH BEND OF %i OUT OF RANGE.\n", o->bend);
        return SND_INVALID;
    }
    const Param *p = t.p;
    int32_t q = clamp64(int64_t(p[0x0c].value) + spread(p[0x0d].value), 0, 127);
    int32_t chosen[SND_VOICES];
    int32_t n = clamp(p[0x0b].value, 1, SND_VOICES);
    int32_t v0 = iSNDallocvoices(n, uint32_t(p[5].value), clamp(p[6].value, 0, 255), chosen);
    if (v0 < 0)
        return v0;
    // Tag 7 is the key at which the sample keeps its own pitch, and each key away from it is 100
    // cents. With tag 7 at 60, key 72 gives +1200 before the tuning, the shared detune and the
    // random spread are added.
    int32_t cents = clamp64(int64_t(p[0x10].value) - (int64_t(p[7].value) - o->keynum) * 100 + shared +
                                spread(p[0x11].value),
                            -32768, 32767);
    int64_t scaled = o->pan;
    // Tag 0x25 stretches the caller's pan about the centre: a value of 2 turns pan 80 into 96, 0
    // holds it at 64, and a negative value mirrors it.
    if (p[0x25].value != 1)
        scaled = int64_t(p[0x25].value) * (scaled - 64) + 64;
    // Both pans are centred on 64, so one centre is taken off the sum: a timbre at 40 and a caller
    // at 80 give 56. The clamp also keeps the index into the 128-byte curve within bounds.
    int32_t pan = clamp64(q + scaled - 64, 0, 127);
    const uint8_t *pancurve = table(t, 0x15, 128, begin, end);
    if (pancurve)
        pan = clamp(int8_t(pancurve[pan]), 0, 127);
    int32_t tv = clamp64(int64_t(p[0x0e].value) + spread(p[0x0f].value), -128, 127);
    int32_t segments = clamp(p[9].value, 1, 255);
    const uint8_t *env = table(t, 0x19, uint32_t(segments) * SND_ENVSEGMENT, begin, end);
    // The segment count has to change together with the table, because the built-in envelope holds
    // a single segment.
    if (!env) {
        env = SndBuiltinEnvelope;
        segments = 1;
    }
    // The lengths are stored in 16 bits. A length of 0 leaves the LFO without a table, and the
    // random start below then never divides by zero.
    int32_t vlen = clamp(p[0x1e].value, 0, 65535), plen = clamp(p[0x21].value, 0, 65535);
    const uint8_t *vlfo = vlen ? table(t, 0x1d, uint32_t(vlen), begin, end) : nullptr;
    const uint8_t *plfo = plen ? table(t, 0x20, uint32_t(plen), begin, end) : nullptr;
    SndSample s;
    iSNDreadsample(sample, end, &s);
    int32_t answer = v0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t c = chosen[i];
        SndVoice &v = SndVoices[c];
        v.patch = uint16_t(patch);
        v.bank = uint8_t(bank);
        v.group = group;
        v.playtype = uint8_t(p[0].value);
        v.timbre = uint8_t(p[0x1b].value);
        v.tag8 = uint8_t(p[8].value);
        v.panscale = int8_t(p[0x25].value);
        v.sendscale = uint8_t(p[0x13].value);
        v.fxlevel0 = o->fxlevel0;
        v.pan = uint8_t(pan);
        v.timbrepan = uint8_t(q);
        v.bend = o->bend;
        // Velocity scales the timbre's volume: 100 at velocity 64 gives 6400 / 127 = 50. Volumes
        // that ramp, like the next line's, keep 16 fraction bits so that slow fades can move by
        // less than one level a tick.
        v.volume = int8_t(tv * o->velocity / 127);
        v.rampcurrent = v.ramptarget = int32_t(o->vol) << 16;
        v.envelope = env;
        v.envcount = uint8_t(segments);
        v.envindex = 0;
        v.envlevel = clamp(p[0x1c].value, 0, 127) << 16;
        // Must follow the starting level, since the step per tick is worked out from it.
        iSNDenvsegment(&v, env);
        v.volumecurve = table(t, 0x12, 128, begin, end);
        v.pancurve = reinterpret_cast<const int8_t *>(pancurve);
        v.bendcurve = reinterpret_cast<const int8_t *>(table(t, 0x17, 128, begin, end));
        v.volumelfo = reinterpret_cast<const int8_t *>(vlfo);
        v.vlfolength = uint16_t(vlfo ? vlen : 0);
        // With tag 0x1f set the LFO begins at a random point, so voices started together do not
        // swing in step. Tag 0x23 does the same for the pitch LFO.
        v.vlfopos = uint16_t(vlfo && p[0x1f].value ? getrandom() % uint32_t(vlen) : 0);
        v.pitchlfo = reinterpret_cast<const int8_t *>(plfo);
        v.plfolength = uint16_t(plfo ? plen : 0);
        v.plfopos = uint16_t(plfo && p[0x23].value ? getrandom() % uint32_t(plen) : 0);
        v.pitchdepth = int16_t(p[0x22].value);
        v.bendrange = uint16_t(clamp(p[0x0a].value, 0, 48) * 100);
        v.pitch = int16_t(clamp(cents, -32768, 32767));
        v.basepitch = o->pitch;
        // Zero means the multiplier has to be worked out; the bend and server code use the same
        // mark.
        v.cachedpitch = 0;
        v.panmode = o->use3d == 0;
        v.finalvolume = uint8_t(iSNDfinalvolume(&v));
        if (!v.cachedpitch) {
            int32_t c2 = v.pitch;
            if (v.bendrange) {
                // 64 is no bend, and the range is in cents: bend 96 with a range of 200 adds (32 *
                // 200) >> 6 = 100 cents. A curve, when present, replaces the bend value first. The
                // pitch LFO is centred on 64 in the same way.
                int32_t b = v.bendcurve ? v.bendcurve[v.bend & 127] : v.bend;
                c2 += ((b - 64) * int32_t(v.bendrange)) >> 6;
            }
            if (v.pitchlfo)
                c2 += ((v.pitchlfo[v.plfopos] - 64) * v.pitchdepth) >> 6;
            v.cachedpitch = iSNDcentstomultiplier(c2);
        }
        // The field has 16 bits and 4096 is unchanged pitch, so the result is held just under 16
        // times the sample's own pitch instead of wrapping.
        uint32_t final = uint32_t(v.cachedpitch) * v.basepitch >> 12;
        v.finalpitch = uint16_t(final > 0xFFFF ? 0xFFFF : final);
        // 16129 is 127 squared, so with sendscale and fxlevel0 both at 127 the bus level passes
        // through unchanged.
        int32_t send = v.sendscale * SndFxBusLevel * o->fxlevel0 / 16129;
        int32_t r = iSNDplatformplay(&s, &SndBanks[bank], v.playtype, c, pan, v.finalvolume, v.finalpitch, send,
                                     o->azimuth, o->elevation, v.panmode);
        if (r < 0) {
            // The allocation claimed all n voices at once, so those the loop has not reached are
            // freed too.
            for (int32_t j = 0; j < n; ++j) {
                iSNDmixstop(chosen[j]);
                SndVoices[chosen[j]].state = 0;
            }
            return r;
        }
    }
    return answer;
}

// Each voice of a sound: its group's voices with handles, or itself, with members.
template <typename F>
void eachvoice(int32_t n, F f) {
    // A member has no handle, so it is reached through its leader's bits and f sees it once. The
    // bits are read after f has run on the leader, so f must leave members alone.
    uint8_t group = SndVoices[n].group;
    for (int32_t i = 0; i < SND_VOICES; ++i) {
        const SndVoice &v = SndVoices[i];
        if (!(group ? (v.state != 0 && v.handle >= 0 && v.group == group) : i == n))
            continue;
        f(i);
        for (int32_t m = 0; m < SND_VOICES; ++m)
            if (m != i && (v.members >> m & 1) && SndVoices[m].state != 0)
                f(m);
    }
}

void sendvolume(int32_t i) {
    SndVoice &v = SndVoices[i];
    v.finalvolume = uint8_t(iSNDfinalvolume(&v));
    iSNDvol(i, v.finalvolume);
}

}  // namespace

int32_t SNDplaysetdef(SndPlayOpts *o) {
    if (!o) {
        report("SNDplaysetdef", "SNDplaysetdef - POINTER PASSED WAS NULL.\n");
        return SND_INVALID;
    }
    *o = SndPlayOpts{-1, -1, 60, 127, 64, 127, 64, 127, 0, 0x1000, 0, 0};
    return 0;
}

int32_t SNDplay(const SndPlayOpts *o) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (!o) {
        report("SNDplay", "SNDplaysetdef - POINTER PASSED WAS NULL.\n");
        return SND_INVALID;
    }
    uint32_t left = 0;
    // left is the number of bytes from the header to the end of the readable data; it bounds the
    // tag walk and the table checks that follow.
    const uint8_t *h = iSNDpatchheader(o->bank, o->patch, &left);
    if (!h)
        return SND_INVALID;
    if (o->velocity > 127) {
        report("iSNDplaytaggedpatch", "iSNDplaytaggedpatch - VELOCITY OF %i OUT OF RANGE.\n", o->velocity);
        return SND_INVALID;
    }
    if (o->keynum > 127) {
        report("iSNDplaytaggedpatch", "iSNDplaytaggedpatch - KEYNUM OF %i OUT OF RANGE.\n", o->keynum);
        return SND_INVALID;
    }
    SndLockHold hold;
    const uint8_t *end = h + left;
    // A group id no playing voice carries.
    uint8_t group = LastGroup;
    // Ids run from 1 to 255, since 0 marks a sound without a group. Voices fit in a 32-bit mask,
    // far fewer than the ids, so a free id turns up long before the tries run out.
    for (int32_t tries = 0; tries < 256; ++tries) {
        group = uint8_t(group + 1);
        if (!group)
            group = 1;
        bool inuse = false;
        for (const SndVoice &v : SndVoices)
            inuse = inuse || (v.state != 0 && v.group == group);
        if (!inuse)
            break;
    }
    LastGroup = group;
    Timbre t;
    resettimbre(&t);
    int32_t playtype = 1, shared = 0;
    const uint8_t *p = h + ((h[3] & 2) ? 8 : 4), *sample = nullptr;
    int32_t played[SND_VOICES], count = 0, answer = SND_NOSLOT;
    bool open = false;
    // Finishes the timbre gathered so far: plays it if velocity and key fall in its ranges, then
    // resets the tags for the next. Without a sample it leaves everything alone, so tags given
    // before the sample are kept. False means a layer could not start and answer holds the error;
    // a layer that merely does not match still gives true.
    auto close = [&]() -> bool {
        if (!open || !sample)
            return true;
        open = false;
        const Param *q = t.p;
        bool hit = o->velocity >= q[1].value && o->velocity <= q[2].value && o->keynum >= q[3].value &&
                   o->keynum <= q[4].value;
        if (hit) {
            Timbre u = t;
            // Tag 0 holds from where it appears to the end of the patch, although the reset puts
            // it back to its default, so the running value is put into the copy.
            u.p[0].value = playtype;
            int32_t r = playtimbre(u, sample, h, end, o->bank, o->patch, o, group, shared);
            if (r < 0) {
                // The layers already sounding are stopped, so a patch is not left half played.
                for (int32_t i = 0; i < count; ++i)
                    SNDstop(SndVoices[played[i]].handle);
                answer = r;
                return false;
            }
            if (count < SND_VOICES)
                played[count++] = r;
        }
        // These two tags carry over into the timbres that follow; the rest start from their
        // defaults again.
        Param keep1b = t.p[0x1b], keep24 = t.p[0x24];
        resettimbre(&t);
        t.p[0x1b] = keep1b;
        t.p[0x24] = keep24;
        sample = nullptr;
        return true;
    };
    SndTag tag;
    for (;;) {
        int32_t k = iSNDnexttag(&p, end, &tag);
        if (k == 0xFF)
            break;
        if (k == 0xFD) {
            // The marker has been passed, so p now stands where iSNDreadsample will start. The
            // tags after it are also walked by this loop, and those below TAGS go into the timbre.
            sample = p;
            open = true;
        } else if (k == 0xFE) {
            if (!close())
                return answer;
        } else if (k < TAGS) {
            t.p[k] = Param{tag.value, tag.at};
            open = open || sample;
            if (k == 0)
                playtype = tag.value;
            // Rolled once where the tag stands, not once a timbre, so the layers after it share
            // one detune and stay in tune with each other.
            if (k == 0x24)
                shared = spread(tag.value);
        }
    }
    // The end of the list also closes a timbre, so the last one needs no 0xFE.
    if (!close())
        return answer;
    if (count == 0)
        return SND_NOSLOT;
    // A lone timbre leaves its group, and eachvoice then goes by its voice and members. With
    // several, the last one started is the master and its handle stands for the whole patch.
    if (count == 1) {
        SndVoices[played[0]].group = 0;
        SndVoices[played[0]].master = 0;
    } else {
        SndVoices[played[count - 1]].master = 1;
    }
    return SndVoices[played[count - 1]].handle;
}

int32_t SNDvol(int32_t handle, int32_t vol) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    // A value out of range is reported and then brought into range, and the call carries on.
    if (vol < 0 || vol > 127)
        report("SNDvol", "SNDvol - vol OF %i IS OUT OR RANGE.\n", vol);
    vol = clamp(vol, 0, 127);
    SndLockHold hold;
    int32_t n = iSNDvalidhandle(handle);
    if (n < 0)
        return n;
    eachvoice(n, [&](int32_t i) {
        SndVoice &v = SndVoices[i];
        // Comes before the early return so that a fade which happens to be passing through this
        // very level is halted as well.
        v.rampdelta = 0;
        if (v.rampcurrent == vol << 16)
            return;
        v.rampcurrent = v.ramptarget = vol << 16;
        sendvolume(i);
    });
    return 0;
}

int32_t SNDautovol(int32_t handle, int32_t ticks, int32_t target) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (target < -1 || target > 127)
        report("SNDautovol", "SNDautovol - targetvol OF %i OUT OF RANGE.\n", target);
    // -1 lies below silence: the server ends a sound whose level falls under zero, whereas a fade
    // to 0 leaves it playing unheard.
    target = clamp(target, -1, 127);
    if (ticks < 1)
        ticks = 1;
    SndLockHold hold;
    int32_t n = iSNDvalidhandle(handle);
    if (n < 0)
        return n;
    eachvoice(n, [&](int32_t i) {
        SndVoice &v = SndVoices[i];
        v.ramptarget = target * 65536;
        // The change for each server tick. From 127 to 0 in 100 ticks it is -83230, which leaves
        // 72 over; the server's limit takes that up on the next tick and lands on the target
        // exactly.
        v.rampdelta = (v.ramptarget - v.rampcurrent) / ticks;
        // A small change over many ticks divides to 0 and would never arrive, so it moves by the
        // smallest step instead.
        if (v.rampdelta == 0 && v.ramptarget != v.rampcurrent)
            v.rampdelta = v.ramptarget > v.rampcurrent ? 1 : -1;
    });
    return 0;
}

int32_t SNDpitchbend(int32_t handle, int32_t bend) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (bend < 0 || bend > 127) {
        report("SNDpitchbend", "SNDpitchbend - BEND OF %i OUT OR RANGE. VALID RANGE IS 0..127.\n", bend);
        bend = clamp(bend, 0, 127);
    }
    SndLockHold hold;
    int32_t n = iSNDvalidhandle(handle);
    if (n < 0)
        return n;
    eachvoice(n, [&](int32_t i) {
        SndVoice &v = SndVoices[i];
        // A voice with no bend range keeps its pitch whatever the bend, so nothing is stored or
        // sent for it.
        if (v.bend == bend || v.bendrange == 0)
            return;
        v.bend = uint8_t(bend);
        v.cachedpitch = 0;
        iSNDsendpitch(i);
    });
    return 0;
}

int32_t SND3dpos(int32_t handle, int32_t azimuth, int32_t elevation) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    // Azimuth is an angle of 65536 a turn and wraps, while elevation stops at a quarter turn down
    // or up.
    azimuth &= 0xFFFF;
    elevation = clamp(elevation, -16384, 16383);
    SndLockHold hold;
    int32_t n = iSNDvalidhandle(handle);
    if (n < 0)
        return n;
    eachvoice(n, [&](int32_t i) { iSNDplatform3dpos(i, azimuth, elevation); });
    return 0;
}

int32_t SNDdone(int32_t handle) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndLockHold hold;
    // The handle alone decides: one that is no longer valid counts as done, whether its sound
    // ended by itself or was stopped.
    return iSNDvalidhandle(handle) < 0 ? 1 : 0;
}

uint32_t SNDplayingmask() {
    uint32_t mask = 0;
    for (int32_t i = 0; i < SND_VOICES; ++i)
        if (SndVoices[i].state != 0)
            mask |= 1u << i;
    return mask;
}

int32_t SNDmastervol(int32_t vol) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (vol < 0 || vol > 127)
        report("SNDmastervol", "SNDmastervol - VOLUME OF %i OUT OR RANGE.\n", vol);
    SndLockHold hold;
    // Stored before the loop, so the volumes sent there are worked out after the change.
    SndLib.mastervolume = uint8_t(clamp(vol, 0, 127));
    for (int32_t i = 0; i < SND_VOICES; ++i)
        if (SndVoices[i].state == 1)
            sendvolume(i);
    return 0;
}

int32_t iSNDcheckplayopts(const SndPlayOpts *o) {
    struct Check {
        uint8_t value;
        const char *message;
    } checks[] = {
        {o->keynum, "iSNDcheckplayopts - KEYNUM OF %i OUT OF RANGE 0..127.\n"},
        {o->velocity, "iSNDcheckplayopts - VELOCITY OF %i OUT OF RANGE 0..127.\n"},
        {o->vol, "iSNDcheckplayopts - VOL OF %i OUT OF RANGE 0..127.\n"},
        {o->bend, "iSNDcheckplayopts - BEND OF %i OUT OF RANGE 0..127.\n"},
        {o->fxlevel0, "iSNDcheckplayopts - FXLEVEL0 OF %i OUT OF RANGE 0..127.\n"},
        {o->pan, "iSNDcheckplayopts - PAN OF %i OUT OF RANGE 0..127.\n"},
    };
    // The fields are bytes, so 128 to 255 turn negative when read as signed and one test serves
    // them all. The signed value is also what the message shows: 200 appears as -56. The first bad
    // field ends the check.
    for (const Check &c : checks)
        if (int8_t(c.value) < 0) {
            report("iSNDcheckplayopts", c.message, int8_t(c.value));
            return SND_INVALID;
        }
    // Elevation is looked at only for a sound placed in 3D; otherwise its value does not matter.
    if (o->use3d && (o->elevation < -16384 || o->elevation > 16383)) {
        report("iSNDcheckplayopts", "iSNDcheckplayopts - ELEVATION OF %i OUT OF RANGE -16384..16383.\n", o->elevation);
        return SND_INVALID;
    }
    return 0;
}
