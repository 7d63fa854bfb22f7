// Sound streams: a system task takes chunks from each stream's tap, starts
// a packet-mode voice from the header chunk and submits the data chunks to
// the stream's packet player; played packets give their chunks back.
#include <cstring>
#include <new>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/systask.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "mix/stream.h"
#include "win/threads.h"

// Keeps up to SND_STREAMS streams in one slot table, each with a list of requests, a packet player
// and a tap that supplies its chunks. Callers queue requests; the system task then runs
// iSNDstreamservice, which feeds chunks through dispatch, and the player calls back into
// packetdone and framesplayed as it consumes them. A stream's state is 0 with no voice, 1 while
// playing and 2 while old frames drain before a format change. The current index marks the request
// whose chunks are arriving, while entries before it have ended but may still be playing. The slot
// number doubles as the low byte of request ids, so it must fit in eight bits.
SndSoundStream *SndStreams[SND_STREAMS]{};

namespace {

constexpr uint32_t TAG_SCHL = 0x6C484353, TAG_SCCL = 0x6C434353, TAG_SCDL = 0x6C444353, TAG_SCEL = 0x6C454353;

void report(const char *function, const char *format, int32_t value = 0) {
    seterrorsite("mix\\sst", function, __LINE__);
    MAIN_FatalExit(format, value);
}

// An out-of-range number and an empty slot both give null, so callers need one test for either.
SndSoundStream *stream(int32_t n) { return n >= 0 && n < SND_STREAMS ? SndStreams[n] : nullptr; }

// The player's callback knows its own slot and not the stream's, so the stream is found by
// searching for the owner.
int32_t streamofplayer(int32_t slot) {
    for (int32_t i = 0; i < SND_STREAMS; ++i)
        if (SndStreams[i] && SndStreams[i]->player == slot)
            return i;
    return -1;
}

// A played packet's chunk goes back to its stream's chunk stream; its tag
// field holds the owning request's id, whose low byte is the stream slot.
void packetdone(const uint8_t *data) {
    // Steps back over the tag, size and frame count, four bytes each, that precede the payload
    // handed to the player.
    uint8_t *chunk = const_cast<uint8_t *>(data) - 12;
    SndSoundStream *s = stream(int32_t(get_le32(chunk) & 0xFF));
    if (s && s->tap) {
        // dispatch overwrote the tag with the request id, so the tag is restored before the tap
        // sees the chunk again.
        put_le32(chunk, TAG_SCDL);
        STREAM_release(s->tap, chunk);
    }
}

// Closes the gap while keeping the order of the rest. The current index moves down with its
// request when the removed entry lay before it.
void removeentry(SndSoundStream *s, int32_t i) {
    for (int32_t j = i; j + 1 < s->queued; ++j)
        s->requests[j] = s->requests[j + 1];
    s->queued--;
    if (s->current > i)
        s->current--;
}

// Frames played are booked against the oldest requests.
void framesplayed(int32_t slot, int32_t frames) {
    SndSoundStream *s = stream(streamofplayer(slot));
    if (!s)
        return;
    // The index stays put after a booking or a removal and advances when an entry had nothing left
    // to take. With 300 frames played and submitted counts of 200 and 500, the first entry takes
    // 200 and the second 100, leaving 400 outstanding.
    for (int32_t i = 0; i < s->queued && frames > 0;) {
        SndStreamRequest &r = s->requests[i];
        int32_t take = frames < r.submitted ? frames : r.submitted;
        r.submitted -= take;
        r.played += take;
        frames -= take;
        // Having played its full count is not enough: the request must also lie before current,
        // since dispatch still writes to the current entry.
        if (r.count > 0 && r.played >= r.count && i < s->current) {
            removeentry(s, i);
            continue;
        }
        if (take == 0)
            ++i;
    }
}

bool samedefaults(const SndStreamDefaults &a, const SndStreamDefaults &b) { return memcmp(&a, &b, sizeof a) == 0; }

// Sets voice and state together, so a failed start leaves -1 and 0, and a later header can try
// again.
int32_t startplayer(SndSoundStream *s) {
    int32_t h = SNDPKTPLAY_start(s->player, &s->format, &s->defaults, &s->opts);
    s->voice = h >= 0 ? h : -1;
    s->state = h >= 0 ? 1 : 0;
    return h;
}

// One chunk; answers 0 to stop taking chunks this time.
int32_t dispatch(SndSoundStream *s, int32_t slot, uint8_t *c) {
    uint32_t tag = get_le32(c), size = get_le32(c + 4);
    // No current request exists once every queued one has ended; data chunks arriving then are
    // released unplayed.
    SndStreamRequest *r = s->current < s->queued ? &s->requests[s->current] : nullptr;
    if (tag == TAG_SCHL) {
        const uint8_t *h = c + 8, *end = c + size;
        int32_t count = 0;
        // At least 12 bytes are needed before h[3] may be read; its bit 1 decides whether the
        // patch starts 8 or 4 bytes into the payload.
        if (size >= 12 && iSNDpatchtohdr(h + ((h[3] & 2) ? 8 : 4), end, &s->newformat, &s->newdefaults, &count) == 0) {
            if (r) {
                r->count = count;
                int32_t rate = iSNDplatformcalcdatarate(&s->newformat);
                r->datarate = rate > 0 ? rate : 0;
            }
            bool same = s->newformat.rate == s->format.rate && s->newformat.representation == s->format.representation &&
                        samedefaults(s->newdefaults, s->defaults);
            // A matching format carries on with the running voice, so consecutive requests join
            // without a restart. A rate of 0 means no header has been accepted since the stream
            // was stopped.
            if (same || s->format.rate == 0) {
                s->format = s->newformat;
                s->defaults = s->newdefaults;
                if (s->voice < 0 && startplayer(s) < 0)
                    report("iSNDstreamparseheader", "iSNDstreamparseheader - FAILED TO START STREAMER VOICE.\n");
            } else {
                // The old voice still holds frames in the previous format, so the switch is left
                // to iSNDstreamservice, which waits for them to drain.
                s->state = 2;
            }
        }
        STREAM_release(s->tap, c);
        // Ends this pass, because the budget was worked out before the header and a voice may just
        // have started or a drain begun.
        return 0;
    }
    if (tag == TAG_SCDL && size >= 12 && r) {
        int32_t frames = int32_t(get_le32(c + 8));
        // The id takes the tag's place while the player holds the chunk, which is how packetdone
        // finds the stream. The frame count must be read and the tag tested before this.
        put_le32(c, uint32_t(r->id));
        SndPacket p{frames, c + 12, size - 12};
        int32_t id = s->voice >= 0 ? SNDPKTPLAY_submit(s->player, &p) : SND_ORDER;
        r->lastresult = id;
        if (id < 0) {
            report("iSNDstreamparsedata", "iSNDstreamparsedata - ERROR %i SUBMITTING PACKET.\n", id);
            // A refused packet is returned here, with its tag put back first just as packetdone
            // does.
            put_le32(c, TAG_SCDL);
            STREAM_release(s->tap, c);
            return 1;
        }
        // The frames the player counted for it (what its payload holds).
        const SndPacketPlayer *pp = SndPacketPlayers[s->player];
        // The newest ring entry is the one just submitted, with the modulo handling the wrap: read
        // 6, queued 3 and capacity 8 give index 0. These frames are what framesplayed later books
        // off.
        r->submitted += pp->ring[(pp->read + pp->queued - 1) % pp->capacity].packet.frames;
        r->packets++;
        if (r->firstpacket < 0)
            r->firstpacket = id;
        return 1;
    }
    if (tag == TAG_SCCL && size >= 12 && r)
        r->sccl = get_le32(c + 8);
    // Chunks that were not submitted go straight back, so anything needed from them must be read
    // before this point.
    STREAM_release(s->tap, c);
    // The end chunk closes the current request; later chunks belong to the next one, and this one
    // may be removed once its frames have played.
    if (tag == TAG_SCEL && s->current < s->queued)
        s->current++;
    (void)slot;
    return 1;
}

uint32_t task(uint32_t, uint32_t) {
    // Skips this tick while a surface is locked; the chunks stay in the tap until a later one.
    if (issurfacelocked())
        return 0;
    iSNDstreamservice();
    return 0;
}

}  // namespace

void iSNDstreamservice() {
    SndLockHold hold;
    for (int32_t n = 0; n < SND_STREAMS; ++n) {
        SndSoundStream *s = SndStreams[n];
        if (!s || s->queued == 0)
            continue;
        // Both formats must change together with the restart, since startplayer reads them from
        // the stream.
        if (s->state == 2 && SNDPKTPLAY_framesoutstanding(s->player) == 0) {
            s->format = s->newformat;
            s->defaults = s->newdefaults;
            SNDPKTPLAY_stop(s->player);
            if (startplayer(s) < 0)
                report("iSNDstreamsystemtask", "iSNDstreamsystemtask - COULDN'T START PACKET LAYER.\n");
        }
        // Still draining: taking chunks now would submit data of the new format to the old voice.
        if (s->state == 2)
            continue;
        SndStreamRequest *r = s->current < s->queued ? &s->requests[s->current] : nullptr;
        // The data rate comes from the header, so this wait begins after the header has been
        // dispatched.
        if (r && r->prebuffer > 0 && r->datarate > 0) {
            uint32_t bytes = STREAM_gettable(s->tap);
            if (bytes > 4000000)
                bytes = 4000000;
            // Bytes become milliseconds: 88,200 bytes at 176,400 a second give 500, enough for a
            // prebuffer of 500. Clearing the field makes this a one-time gate for each request.
            if (int64_t(bytes) * 1000 / r->datarate >= r->prebuffer || STREAM_state(s->tap) == 2)
                r->prebuffer = 0;
            else
                continue;
        }
        // Without a voice, up to 10 chunks may be looked at to reach a header; with one, the
        // player's free space limits the pass. Chunks of other kinds use up the budget too.
        int32_t budget = s->voice < 0 ? 10 : SNDPKTPLAY_submitspace(s->player);
        while (budget-- > 0) {
            uint8_t *c = STREAM_get(s->tap);
            if (!c || !dispatch(s, n, c))
                break;
        }
    }
}

namespace {
// Rounds up to a multiple of 16, so 20 becomes 32 and 32 stays 32.
uint64_t align16(uint64_t n) { return (n + 15) & ~uint64_t(15); }
uint64_t streamrecordsize(int32_t requests) {
    return align16(sizeof(SndSoundStream)) + align16(sizeof(SndStreamRequest) * uint32_t(requests));
}
// Room for at least two packets is reserved, even when fewer are asked for.
uint64_t streamplayersize(int32_t packets) {
    return align16(sizeof(SndPacketPlayer) + sizeof(SndPacketEntry) * uint32_t(packets < 2 ? 2 : packets));
}
}  // namespace

uint32_t iSNDstreamoverhead(int32_t requests, int32_t queue) {
    if (requests < 1 || requests > 127 || queue < 0 || queue > 4096)
        return 0;
    return uint32_t(streamrecordsize(requests) + streamplayersize(queue));
}

// Adds the smallest tap to the overhead, using the same sizes iSNDstreamcreate checks against. An
// out-of-range argument gives 0.
uint32_t iSNDstreammemory(int32_t requests, int32_t queue) {
    uint32_t overhead = iSNDstreamoverhead(requests, queue);
    return overhead ? overhead + STREAM_controlsize(requests + 1, 1, 1) + STREAM_MINBUFFER : 0;
}

int32_t iSNDstreamcreate(const SndPlayOpts *opts, int32_t maxrequests, int32_t packets, void *memory, uint32_t size,
                         StreamTap *given, int32_t takegiven) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (maxrequests < 1 || maxrequests > 127) {
        report("iSNDstreamcreate", "SNDSTRM_create... - maxrequests OF %i IS OUT OF RANGE. VALID RANGE IS 1..127.\n",
               maxrequests);
        return SND_INVALID;
    }
    if (!memory) {
        report("iSNDstreamcreate", "SNDSTRM_create... - pmem WAS NULL.\n");
        return SND_INVALID;
    }
    // SNDSTRM_stop takes this lock again below, so it has to allow nesting on one thread.
    SndLockHold hold;
    int32_t slot = -1;
    for (int32_t i = 0; i < SND_STREAMS && slot < 0; ++i)
        if (!SndStreams[i])
            slot = i;
    if (slot < 0)
        return SND_NOSLOT;
    uint64_t recordsize = streamrecordsize(maxrequests);
    uint64_t playersize = streamplayersize(packets);
    uint8_t *base = static_cast<uint8_t *>(memory);
    if (size < recordsize + playersize)
        return SND_INVALID;
    // The caller's block holds the record, its requests, the player and then the tap, in that
    // order. It must stay allocated until the stream is destroyed.
    auto *s = new (base) SndSoundStream{};
    s->requests = reinterpret_cast<SndStreamRequest *>(base + align16(sizeof(SndSoundStream)));
    s->maxrequests = maxrequests;
    s->voice = -1;
    s->player = SNDPKTPLAY_create(base + recordsize, uint32_t(playersize), packetdone, framesplayed);
    if (s->player < 0)
        return s->player;
    if (takegiven && given) {
        s->tap = given;
        // Marks the tap as the caller's, so stop and destroy leave it alone.
        s->outside = 1;
    } else {
        uint64_t rest = size - recordsize - playersize;
        uint32_t control = STREAM_controlsize(maxrequests + 1, 1, 1);
        if (rest < uint64_t(control) + STREAM_MINBUFFER) {
            // The player already exists here, so each later failure must destroy it before
            // returning.
            SNDPKTPLAY_destroy(s->player);
            report("iSNDstreamcreate", "SNDSTRM_create... - INSUFFICIENT AMOUNT OF MEMORY FOR STREAMING.\n");
            return SND_INVALID;
        }
        s->tap = STREAM_create(maxrequests + 1, 1, 1, base + recordsize + playersize, uint32_t(rest));
        if (!s->tap) {
            SNDPKTPLAY_destroy(s->player);
            return SND_INVALID;
        }
        STREAM_setgreedylevel(s->tap, STREAM_buffersize(s->tap) / 3);
    }
    s->opts = *opts;
    // Tested before the slot is filled, as the new stream would otherwise count itself.
    bool first = true;
    for (SndSoundStream *o : SndStreams)
        first = first && !o;
    SndStreams[slot] = s;
    if (first) {
        addsystemtask(task, 0, 1);
        SndLib.streamhook = SNDSTRM_destroyall;
    }
    // Resets the stream to its idle state; the slot must be filled first, because stop looks the
    // stream up by number.
    SNDSTRM_stop(slot);
    return slot;
}

int32_t SNDSTRM_create(const SndPlayOpts *opts, int32_t maxrequests, int32_t packets, void *memory, uint32_t size) {
    return iSNDstreamcreate(opts, maxrequests, packets, memory, size, nullptr, 0);
}

int32_t SNDSTRM_queue(int32_t n, int32_t prebuffer, const void *source, uint32_t offset, int32_t mode) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndLockHold hold;
    SndSoundStream *s = stream(n);
    if (!s)
        return SND_INVALID;
    if (s->queued >= s->maxrequests)
        return SND_FULL;
    uint32_t id;
    // Mode 0 takes source as a file name and mode 1 as memory; in other modes offset is itself the
    // id of a chunk request already queued.
    if (mode == 0)
        id = STREAM_queuefile(s->tap, static_cast<const char *>(source), offset, TAG_SCEL);
    else if (mode == 1)
        id = STREAM_queuemem(s->tap, source, 0, TAG_SCEL);
    else
        id = offset;
    if (!id)
        return SND_NODRIVER;
    // Steps of 256 leave the low byte free for the slot: serial 256 in slot 3 gives id 259, and
    // 259 & 0xFF is 3 again. Wrapping to 0 before the sign bit is set keeps ids non-negative.
    s->serial += 256;
    if (int32_t(s->serial) < 0)
        s->serial = 0;
    SndStreamRequest &r = s->requests[s->queued++];
    r = SndStreamRequest{};
    r.chunkid = id;
    r.id = int32_t(s->serial | uint32_t(n));
    r.firstpacket = -1;
    r.prebuffer = int16_t(prebuffer);
    return r.id;
}

int32_t SNDSTRM_queuefile(int32_t n, int32_t prebuffer, const char *name, uint32_t offset) {
    return SNDSTRM_queue(n, prebuffer, name, offset, 0);
}

int32_t SNDSTRM_status(int32_t n, int32_t out[3]) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndLockHold hold;
    SndSoundStream *s = stream(n);
    if (!s)
        return SND_INVALID;
    out[0] = s->queued;
    out[1] = s->queued ? s->requests[0].id : 0;
    // Outstanding frames as milliseconds: 22,050 frames at a rate of 44,100 give 500.
    out[2] = s->format.rate && s->voice >= 0
                 ? int32_t(int64_t(SNDPKTPLAY_framesoutstanding(s->player)) * 1000 / s->format.rate)
                 : 0;
    return 0;
}

int32_t SNDSTRM_requeststatus(int32_t id, int32_t out[4]) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (id < 0)
        return SND_INVALID;
    SndLockHold hold;
    // An id no longer in the list reports 3 with zero times, and the call still succeeds.
    out[0] = 3;
    out[1] = out[2] = out[3] = 0;
    SndSoundStream *s = stream(id & 0xFF);
    if (!s)
        return 0;
    for (int32_t i = 0; i < s->queued; ++i) {
        const SndStreamRequest &r = s->requests[i];
        if (r.id != id)
            continue;
        if (r.submitted > 4000000)
            report("SNDSTRM_requeststatus", "SNDSTRM_requeststatus - TOO MUCH BUFFERED, MATH OVERFLOW.\n");
        int32_t rate = i == 0 ? s->format.rate : s->newformat.rate;
        // 0 means no packet submitted yet, 2 the oldest request and 1 a later one with packets
        // waiting.
        out[0] = r.packets == 0 ? 0 : i == 0 ? 2 : 1;
        if (rate > 0) {
            // The three times are what has played, what remains of the header's count and what is
            // submitted but unplayed.
            out[1] = int32_t(int64_t(r.played) * 1000 / rate);
            out[2] = int32_t(int64_t(r.count > r.played ? r.count - r.played : 0) * 1000 / rate);
            out[3] = int32_t(int64_t(r.submitted) * 1000 / rate);
        }
        return 0;
    }
    return 0;
}

int32_t SNDSTRM_vol(int32_t n, int32_t vol) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndSoundStream *s = stream(n);
    if (!s)
        return SND_INVALID;
    if (vol < 0 || vol > 127) {
        report("SNDSTRM_vol", "SNDSTRM_vol - VOLUME OF %i IS OUT OF RANGE.\n", vol);
        vol = vol < 0 ? 0 : 127;
    }
    // Kept in the options as well, so a voice started later, such as after a format change, begins
    // at this volume.
    s->opts.vol = uint8_t(vol);
    if (s->voice >= 0)
        SNDvol(s->voice, vol);
    return 0;
}

int32_t SNDSTRM_autovol(int32_t n, int32_t milliseconds, int32_t vol) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndSoundStream *s = stream(n);
    if (!s)
        return SND_INVALID;
    if (vol < 0 || vol > 127) {
        report("SNDSTRM_autovol", "SNDSTRM_autovol - VOLUME OF %i IS OUT OF RANGE.\n", vol);
        vol = vol < 0 ? 0 : 127;
    }
    s->opts.vol = uint8_t(vol);
    // The ramp time is passed in hundredths of a second, so 250 becomes 25 and anything under 10
    // becomes 0.
    if (s->voice >= 0)
        SNDautovol(s->voice, milliseconds / 10, vol);
    return 0;
}

int32_t SNDSTRM_currentvol(int32_t n) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndLockHold hold;
    SndSoundStream *s = stream(n);
    if (!s)
        return SND_INVALID;
    int32_t v = s->voice >= 0 ? iSNDvalidhandle(s->voice) : -1;
    // The ramp value carries 16 fraction bits, so the shift gives the whole volume reached so far.
    // Without a valid voice, the stored volume answers.
    return v >= 0 ? SndVoices[v].rampcurrent >> 16 : s->opts.vol;
}

int32_t SNDSTRM_setgreedylevel(int32_t n, uint32_t bytes) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndSoundStream *s = stream(n);
    if (!s)
        return SND_INVALID;
    STREAM_setgreedylevel(s->tap, bytes);
    return 0;
}

int32_t SNDSTRM_stop(int32_t n) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndLockHold hold;
    SndSoundStream *s = stream(n);
    if (!s)
        return SND_INVALID;
    // The player stops before the tap is killed, since its packets point into the tap's chunks.
    if (s->voice >= 0)
        SNDPKTPLAY_stop(s->player);
    s->voice = -1;
    if (!s->outside && s->tap)
        STREAM_kill(s->tap);
    // The serial is not reset, so ids from before the stop do not match requests queued soon after
    // it.
    s->queued = s->current = 0;
    s->state = 0;
    s->format = s->newformat = SndStreamFormat{};
    s->defaults = s->newdefaults = SndStreamDefaults{};
    return 0;
}

int32_t SNDSTRM_destroy(int32_t n) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    SndSoundStream *s = stream(n);
    if (!s)
        return SND_INVALID;
    SNDSTRM_stop(n);
    {
        SndLockHold hold;
        // Emptying the slot before the player is destroyed makes any callback from then on find no
        // stream and do nothing.
        SndStreams[n] = nullptr;
        bool none = true;
        for (SndSoundStream *o : SndStreams)
            none = none && !o;
        // The last stream to go takes the task and the library hook with it; the next create
        // installs both again.
        if (none) {
            removesystemtask(task);
            SndLib.streamhook = nullptr;
        }
        SNDPKTPLAY_destroy(s->player);
    }
    // Outside the library lock: a pending read completes on a device thread.
    if (!s->outside && s->tap)
        STREAM_destroy(s->tap);
    return 0;
}

void SNDSTRM_destroyall() {
    for (int32_t i = 0; i < SND_STREAMS; ++i)
        if (SndStreams[i])
            SNDSTRM_destroy(i);
}
