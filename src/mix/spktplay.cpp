// Packet playback: 32 players, each a ring of packets that one voice in
// packet mode plays through the mixer's packet decoders. The mixer takes
// packets and reports frames played through the hooks installed here.
#include <climits>
#include <cstring>
#include <new>

#include "cmn/abort.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"

// Moves queued packets from a caller to mixer voices. A caller creates a player in its own memory,
// starts it on a voice and submits packets into a ring; the mixer pulls them out through
// nextpacket and tells framesdone what it has played. A packet's frames count as queued until the
// mixer takes the packet and as handed from then until played, and the two counts together are
// what is outstanding. This table's slot number names a player to both sides, so stop a player
// before its slot is cleared.
SndPacketPlayer *SndPacketPlayers[SND_PACKETPLAYERS]{};

namespace {

void report(const char *function, const char *format, int32_t value = 0) {
    seterrorsite("mix\\spktplay", function, __LINE__);
    MAIN_FatalExit(format, value);
}

SndPacketPlayer *player(int32_t slot) {
    return slot >= 0 && slot < SND_PACKETPLAYERS ? SndPacketPlayers[slot] : nullptr;
}

// The mixer's side, inside the library lock.
int32_t slotforchannel(int32_t channel) {
    // The low five bits of a handle are its voice number, so a player holding handle 0x43 answers
    // for channel 3. A player without a voice holds -1, and testing the sign first keeps it from
    // matching channel 31.
    for (int32_t s = 0; s < SND_PACKETPLAYERS; ++s) {
        SndPacketPlayer *p = SndPacketPlayers[s];
        if (p && p->voice >= 0 && (p->voice & 31) == channel)
            return s;
    }
    return -1;
}

// The id doubles as the mark of ownership: set to -1, it makes a second call do nothing, so a
// payload is not released twice.
void releasecurrent(SndPacketPlayer *p) {
    if (p->current.id >= 0 && p->release)
        p->release(p->current.packet.data);
    p->current.id = -1;
}

int32_t nextpacket(int32_t slot, const uint8_t **data, uint32_t *bytes, int32_t *frames) {
    SndPacketPlayer *p = player(slot);
    if (!p)
        return 0;
    // A request for the next packet is taken to mean the decoder has finished with the last one,
    // so that goes back to its owner even when nothing is queued behind it.
    releasecurrent(p);
    if (p->queued == 0)
        return 0;
    // Copied out before read moves on, because submit may reuse the ring place while the mixer
    // still works on this payload.
    p->current = p->ring[p->read];
    p->read = (p->read + 1) % p->capacity;
    p->queued--;
    // The frames pass from one count to the other, so the handover leaves the outstanding total
    // unchanged.
    p->framesqueued -= p->current.packet.frames;
    p->frameshanded += p->current.packet.frames;
    *data = p->current.packet.data;
    *bytes = p->current.packet.bytes;
    *frames = p->current.packet.frames;
    return 1;
}

void framesdone(int32_t slot, int32_t frames) {
    SndPacketPlayer *p = player(slot);
    if (!p)
        return;
    // A report that comes after stop has cleared the count would take it below zero, hence the
    // floor.
    p->frameshanded -= frames;
    if (p->frameshanded < 0)
        p->frameshanded = 0;
    if (p->played)
        p->played(slot, frames);
}

// Frames a payload of the format can hold (the decoders' own bounds).
int32_t maxframes(const SndStreamFormat &f, uint32_t bytes) {
    // The low two bits hold the channel count and the rest the coding. A count of 0 is taken as 1
    // so the divisions below stay defined. Representation 2 is 16-bit stereo: 400 bytes hold 400 /
    // (2 * 2) = 100 frames.
    int32_t channels = f.representation & 3 ? f.representation & 3 : 1, code = f.representation >> 2;
    uint64_t n;
    // XA sets 8 bytes aside before its blocks, and a partial block at the end adds nothing. The
    // other packed coding allows 18 frames a byte, which is 432 samples in 24 bytes.
    if (code == 0x0C)
        n = bytes < 8 ? 0 : uint64_t((bytes - 8) / uint32_t(channels == 2 ? XA_STEREOBLOCK : XA_MONOBLOCK)) * XA_FRAMES;
    else if (code == 0x10)
        n = uint64_t(bytes) * 18;
    else
        n = bytes / uint32_t(channels * (code == 8 ? 1 : 2));
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(n);
}

// Create and stop both leave voice at -1, so this turns away calls made before a start and calls
// made after a stop.
bool started(SndPacketPlayer *p, const char *function, const char *message) {
    if (p && p->voice >= 0)
        return true;
    report(function, message);
    return false;
}

}  // namespace

int32_t SNDPKTPLAY_create(void *memory, uint32_t size, SndPacketRelease release, SndPacketPlayed played) {
    // The block holds the player with its ring directly behind it, and must stay valid until the
    // slot is destroyed. Two entries are the least that work, because one ring place is kept
    // empty: a capacity of 2 queues one packet at a time.
    if (!memory || size < sizeof(SndPacketPlayer) + 2 * sizeof(SndPacketEntry))
        return SND_INVALID;
    SndLockHold hold;
    for (int32_t s = 0; s < SND_PACKETPLAYERS; ++s) {
        if (SndPacketPlayers[s])
            continue;
        auto *p = new (memory) SndPacketPlayer{};
        p->voice = -1;
        p->capacity = int32_t((size - sizeof(SndPacketPlayer)) / sizeof(SndPacketEntry));
        p->ring = reinterpret_cast<SndPacketEntry *>(p + 1);
        p->current.id = -1;
        p->release = release;
        p->played = played;
        SndPacketPlayers[s] = p;
        MixPacketHooks = {slotforchannel, framesdone, nextpacket};
        return s;
    }
    return SND_NOSLOT;
}

int32_t iSNDplatformpacketplay(int32_t channel, const SndStreamFormat *f, int32_t pan, int32_t volume, int32_t pitch,
                               int32_t quality) {
    SndChannel *c = &SndChannels[channel];
    // Packet voices begin in pan mode; a later iSNDplatform3dpos switches them to an azimuth.
    c->panmode = 1;
    c->azimuth = 0;
    c->rate = uint16_t(f->rate);
    c->channels = uint8_t(f->representation & 3);
    int32_t code = f->representation >> 2, bits, compression;
    switch (code) {
    case 0x0C: bits = 16, compression = MIX_XA; break;
    case 0x10: bits = 16, compression = MIX_SPEECH; break;
    case 8: bits = 8, compression = MIX_PCM; break;
    case 0: bits = 16, compression = MIX_PCM; break;
    default:
        report("iSNDplatformpacketplay", "iSNDplatformpacketplay - UNSUPPORTED SAMPLE REPRESENTATION.\n");
        return SND_BADREP;
    }
    c->bits = uint8_t(bits);
    c->compression = uint8_t(compression);
    // A channel count other than 1 or 2 gives format 0 and is refused. Representation 0x31, for
    // instance, is code 0x0C with one channel, so XA in 16-bit mono.
    int32_t format = bits == 16 ? (c->channels == 2 ? MIX_16STEREO : c->channels == 1 ? MIX_16MONO : 0)
                                : (c->channels == 2 ? MIX_8STEREO : c->channels == 1 ? MIX_8MONO : 0);
    if (!format) {
        report("iSNDplatformpacketplay", "iSNDplatformpacketplay - UNSUPPORTED SAMPLE FORMAT.\n");
        return SND_BADMETHOD;
    }
    int32_t l, r;
    SndVoices[channel].pan = uint8_t(pan);
    iSNDpanlaw(pan, volume, &l, &r);
    c->method = SND_MIXPAN;
    MixStartArgs a{};
    a.channel = channel;
    a.format = format;
    a.compression = compression;
    a.playtype = MIX_PACKET;
    a.left = l;
    a.right = r;
    a.step = iSNDpitchstep(pitch, f->rate, iSNDoutputrate());
    a.quality = quality < 0 ? 0 : quality > 100 ? 100 : quality;
    iSNDmixstart(&a);
    // Whether the start worked is read from the mixer voice itself; the caller gives the voice
    // back when it did not.
    return MixVoices[channel].active ? 0 : SND_BADMETHOD;
}

int32_t SNDPKTPLAY_start(int32_t slot, const SndStreamFormat *f, const SndStreamDefaults *d, const SndPlayOpts *o) {
    SndPacketPlayer *p = player(slot);
    if (!p)
        return SND_INVALID;
    if (iSNDcheckplayopts(o) < 0)
        return SND_INVALID;
    SndLockHold hold;
    int32_t chosen[1];
    // The allocator stores priority in eight bits, so a negative one is raised to 0 here instead
    // of wrapping round to a high value.
    int32_t n = iSNDallocvoices(1, uint32_t(d->voicemask), d->priority < 0 ? 0 : d->priority, chosen);
    if (n < 0)
        return n;
    SndVoice &v = SndVoices[n];
    v.bank = 0xFF;
    v.pan = o->pan;
    v.pitch = int16_t(d->pitch);
    v.basepitch = o->pitch;
    v.envelope = SndBuiltinEnvelope;
    v.envcount = 1;
    // The largest tick count stands for endless: at 100 ticks a second it lasts about 248 days
    // before the server would end the sound.
    v.envticks = 0x7FFFFFFF;
    v.envlevel = 127 << 16;
    v.rampcurrent = v.ramptarget = int32_t(o->vol) << 16;
    v.volume = int8_t(d->volume < 0 ? 0 : d->volume > 127 ? 127 : d->volume);
    v.timbrepan = uint8_t(d->pan);
    v.bend = o->bend;
    v.sendscale = uint8_t(d->sendscale);
    v.fxlevel0 = o->fxlevel0;
    v.bendrange = uint16_t(uint32_t(d->bendrange) * 100u);   // semitones to cents; a stream's wild value wraps, as the field does
    v.finalvolume = uint8_t(iSNDfinalvolume(&v));
    v.cachedpitch = iSNDcentstomultiplier(v.pitch);
    // The shift by 12 makes a basepitch of 4096 leave the multiplier as it is.
    v.finalpitch = uint16_t(uint32_t(v.cachedpitch) * v.basepitch >> 12);
    p->voice = v.handle;   // the mixer's decoder finds its player by this
    p->format = *f;
    int32_t r = iSNDplatformpacketplay(n, f, v.pan, v.finalvolume, v.finalpitch, d->quality);
    // Both claims are undone on failure, so the player does not look started and the voice is free
    // again.
    if (r < 0) {
        p->voice = -1;
        v.state = 0;
        return r;
    }
    return v.handle;
}

int32_t SNDPKTPLAY_submit(int32_t slot, const SndPacket *packet) {
    SndLockHold hold;
    SndPacketPlayer *p = player(slot);
    if (!started(p, "SNDPKTPLAY_submit", "SNDPKTPLAY_submit - DO NOT SUBMIT PACKETS BEFORE STARTING.\n"))
        return SND_ORDER;
    // Must agree with SNDPKTPLAY_submitspace, which subtracts the same unused place.
    if (p->queued >= p->capacity - 1)
        return SND_FULL;
    int32_t id = p->nextid++;
    if (p->nextid < 0)
        p->nextid = 0;
    // A packet counts the frames its payload can hold, no more, so what is
    // queued and handed is what the mixer will report played.
    SndPacket k = *packet;
    int32_t most = maxframes(p->format, k.bytes);
    k.frames = k.frames < 0 ? 0 : k.frames > most ? most : k.frames;
    // The place to write follows from read and queued: with capacity 8, read 6 and queued 3, the
    // entry goes to place 1.
    p->ring[(p->read + p->queued) % p->capacity] = SndPacketEntry{id, k};
    p->queued++;
    p->framesqueued += k.frames;
    return id;
}

int32_t SNDPKTPLAY_submitspace(int32_t slot) {
    SndLockHold hold;
    SndPacketPlayer *p = player(slot);
    if (!started(p, "SNDPKTPLAY_submitspace", "SNDPKTPLAY_submitspace - DO NOT CALL BEFORE SNDPKTPLAY_start.\n"))
        return 0;
    return p->capacity - p->queued - 1;
}

// Takes no lock, so the caller should hold it: a handover between the two reads could count a
// packet twice or not at all.
int32_t SNDPKTPLAY_unsafeframesoutstanding(int32_t slot) {
    SndPacketPlayer *p = player(slot);
    if (!started(p, "SNDPKTPLAY_unsafeframesoutstanding",
                 "SNDPKTPLAY_framesoutstanding - DO NOT CALL BEFORE SNDPKTPLAY_start.\n"))
        return 0;
    return p->framesqueued + p->frameshanded;
}

int32_t SNDPKTPLAY_framesoutstanding(int32_t slot) {
    SndLockHold hold;
    return SNDPKTPLAY_unsafeframesoutstanding(slot);
}

int32_t SNDPKTPLAY_hardwareframesoutstanding(int32_t slot) {
    SndLockHold hold;
    SndPacketPlayer *p = player(slot);
    if (!started(p, "SNDPKTPLAY_hardwareframesoutstanding",
                 "SNDPKTPLAY_hardwareframesoutstanding - DO NOT CALL BEFORE SNDPKTPLAY_start.\n"))
        return 0;
    return p->frameshanded;
}

int32_t SNDPKTPLAY_purge(int32_t slot, int32_t first, int32_t last) {
    SndLockHold hold;
    SndPacketPlayer *p = player(slot);
    if (!started(p, "SNDPKTPLAY_purge", "SNDPKTPLAY_purge - DO NOT CALL BEFORE SNDPKTPLAY_start.\n"))
        return SND_ORDER;
    // Survivors are packed towards read in their old order. Since kept never passes i, only
    // entries already copied are overwritten. The packet the mixer holds is not in the ring and
    // stays.
    int32_t kept = 0;
    for (int32_t i = 0; i < p->queued; ++i) {
        SndPacketEntry e = p->ring[(p->read + i) % p->capacity];
        if (e.id >= first && e.id <= last) {
            p->framesqueued -= e.packet.frames;
            if (p->release)
                p->release(e.packet.data);
        } else {
            p->ring[(p->read + kept++) % p->capacity] = e;
        }
    }
    p->queued = kept;
    return 0;
}

int32_t SNDPKTPLAY_stop(int32_t slot) {
    SndLockHold hold;
    SndPacketPlayer *p = player(slot);
    if (!started(p, "SNDPKTPLAY_stop", "SNDPKTPLAY_stop - DO NOT CALL BEFORE SNDPKTPLAY_start.\n"))
        return SND_ORDER;
    // The voice stops before any payload is released, so the mixer is no longer reading them. The
    // handle is cleared last because the purge refuses a player without a voice. The purge takes
    // the lock again, so nested holds must work.
    SNDstop(p->voice);
    SNDPKTPLAY_purge(slot, INT32_MIN, INT32_MAX);
    releasecurrent(p);
    p->frameshanded = 0;
    p->voice = -1;
    return 0;
}

int32_t SNDPKTPLAY_destroy(int32_t slot) {
    SndLockHold hold;
    if (!player(slot))
        return SND_INVALID;
    // Only the slot is emptied. The memory stays the caller's, and queued packets are not released
    // here, which is why a stop should come first.
    SndPacketPlayers[slot] = nullptr;
    return 0;
}
