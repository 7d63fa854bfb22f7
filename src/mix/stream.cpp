/*
 * Streams chunked data from files or memory through a ring buffer and hands each chunk to a
 * consumer tap picked by tag filters. Requests run one at a time: startnext opens or closes the
 * file as needed, read callbacks issue the next read, and parse routes whole chunks to taps.
 * Positions are growing 64-bit counts, release at or behind parse and parse at or behind write,
 * reduced modulo the buffer size only to reach memory. STREAM_get takes a chunk and STREAM_release
 * returns its room, which also resumes a stalled stream. Callbacks and the calls that queue, take,
 * release or cancel share this state under the stream's lock.
 */
#include "mix/stream.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/systask.h"
#include "win/filedev.h"
#include "win/threads.h"

namespace {

constexpr uint64_t NONE = ~uint64_t(0);

void report(const char *format, const char *arg = "") {
    ERROR_SITE("mix\\stream", "STREAM");
    MAIN_FatalExit(format, arg);
}

// A handle points to one of the stream's taps. The tag test turns down a stream that
// STREAM_destroy has ended, and callers give up when the answer is null.
StreamControl *control(StreamHandle h, const char *function) {
    if (h && h->stream && h->stream->tag == STREAM_TAG)
        return h->stream;
    seterrorsite("mix\\stream", function, __LINE__);
    MAIN_FatalExit("%s - invalid stream handle\n", function);
    return nullptr;
}

// Keeps the lock for a scope, so early returns give it up too. Helpers such as room, parse and
// startnext take no lock and expect the caller to hold it.
struct Hold {
    LockRecord *lock;
    explicit Hold(StreamControl *s) : lock(s->lock) { enterlock(lock); }
    ~Hold() { leavelock(lock); }
};

// With a size of 1000, position 2300 is offset 300 of the third lap. room keeps a chunk from
// straddling the end, so its bytes can be read in a row from here.
uint8_t *at(StreamControl *s, uint64_t pos) { return s->buffer + pos % s->size; }
// With a size of 1000, 2300 gives 3000. A position already at a lap start still moves a full lap,
// 3000 to 4000.
uint64_t nextlap(StreamControl *s, uint64_t pos) { return pos - pos % s->size + s->size; }
// The low 24 bits of the second word are the size with the 8 byte header; the top 8 hold the tap
// while the chunk waits. A 32 byte chunk waiting at tap 2 reads 0x02000020.
uint32_t chunksize(const uint8_t *c) { return get_le32(c + 4) & 0xFFFFFF; }
int32_t chunktap(const uint8_t *c) { return int32_t(get_le32(c + 4) >> 24); }

// The chunk after one, following a wrap marker.
uint64_t after(StreamControl *s, uint64_t pos) {
    uint64_t p = pos + chunksize(at(s, pos));
    // Bytes at the parse position may not be a whole chunk yet, so the bound is tested before the
    // tag is read.
    if (p < s->parse && get_le32(at(s, p)) == STREAM_WRAP)
        p = nextlap(s, p);
    return p;
}

// The tap's next waiting chunk at or after a position, NONE when none.
uint64_t findwaiting(StreamControl *s, int32_t tap, uint64_t from) {
    for (uint64_t p = from; p < s->parse;) {
        const uint8_t *c = at(s, p);
        if (get_le32(c) == STREAM_WRAP) {
            p = nextlap(s, p);
            continue;
        }
        // STREAM_get clears the tap number, so a chunk handed out but not yet released is passed
        // over as well.
        if (get_le32(c) != STREAM_RELEASED && chunktap(c) == tap)
            return p;
        p += chunksize(c);
    }
    return NONE;
}

StreamRequest *req(StreamControl *s, int32_t i) { return i >= 0 ? &s->requests[i] : nullptr; }

// Unlinks the slot and pushes it on the free list, which is chained through the same next field,
// so a caller walking the list must save next first. If the slot was current, its successor
// becomes current.
void freerequest(StreamControl *s, int32_t i) {
    StreamRequest *r = &s->requests[i];
    if (r->prev >= 0)
        s->requests[r->prev].next = r->next;
    else
        s->head = r->next;
    if (r->next >= 0)
        s->requests[r->next].prev = r->prev;
    else
        s->tail = r->prev;
    if (s->current == i)
        s->current = r->next;
    r->state = 0;
    r->prev = -1;
    r->next = s->freelist;
    s->freelist = int16_t(i);
}

// The size is kept so that room can step over the chunk later; only the tap number is stripped.
void markreleased(uint8_t *c) {
    put_le32(c, STREAM_RELEASED);
    put_le32(c + 4, chunksize(c));
}

void startnext(StreamControl *s);

// Parses the whole chunks written; answers false when the request ends here.
bool parse(StreamControl *s, StreamRequest *r) {
    while (s->write - s->parse >= 8) {
        uint8_t *c = at(s, s->parse);
        uint32_t raw = get_le32(c + 4);
        // A size that does not cover its own header would never move the
        // parse on: it is as invalid as one too large.
        if ((raw >> 24) != 0 || raw < 8) {
            report("STREAM - invalid chunk file (chunk too large)\n");
            return false;
        }
        // The rest of the chunk has not arrived. It stays between parse and write, and the answer
        // is still true.
        if (s->write - s->parse < raw)
            break;
        uint32_t tag = get_le32(c);
        int32_t tap = 0;
        // The first matching filter wins. The last filter has mask 0 and value 0, which matches
        // every tag, so a chunk cannot fall through.
        for (int32_t f = 0; f < s->filtercount; ++f)
            if ((tag & s->filters[f].mask) == s->filters[f].value) {
                tap = s->filters[f].tap;
                break;
            }
        // Chunks of a cancelled request (state 4) are released at once, so they reach no tap and
        // their room can be reused.
        if (tap > 0 && r->state != 4) {
            put_le32(c + 4, raw | uint32_t(tap) << 24);
            StreamTap *t = &s->taps[tap - 1];
            if (t->first == NONE)
                t->first = s->parse;
            t->waiting += raw;
            s->buffered += raw;
            if (s->greedy && s->greedylevel && s->buffered >= s->greedylevel)
                s->greedy = 0;
        } else {
            if (tap == STREAM_ABORT)
                report("STREAM - chunk received at abort tap\n");
            markreleased(c);
        }
        s->parse += raw;
        // The chunk with the end tag has been routed like the others; data behind it stays
        // unparsed and startnext drops it.
        if (tag == r->endtag)
            return false;
    }
    return true;
}

// Room for the next read at the write position: 0 when the stream must wait.
uint32_t room(StreamControl *s) {
    // Skip released chunks and wrap markers at the release position.
    while (s->release < s->parse) {
        const uint8_t *c = at(s, s->release);
        uint32_t tag = get_le32(c);
        if (tag == STREAM_WRAP)
            s->release = nextlap(s, s->release);
        else if (tag == STREAM_RELEASED)
            s->release += chunksize(c);
        else
            break;
    }
    // Equal positions can only mean empty, because the lap ahead case below keeps one byte spare.
    // Offset 0 gives the next read the longest run.
    if (s->release == s->write) {   // empty: start the next read at a lap start
        uint64_t lap = s->write % s->size ? nextlap(s, s->write) : s->write;
        s->release = s->parse = s->write = lap;
    }
    // Requests whose data has all been released go back to the free list.
    while (s->head >= 0 && s->head != s->current) {
        // A request's data ends at the bufpos of the next one, which is known only once that one
        // has started. Until then the request keeps its slot.
        StreamRequest *next = req(s, s->requests[s->head].next);
        if (!next || next->state < 2 || s->release < next->bufpos)
            break;
        freerequest(s, s->head);
    }
    uint64_t rel = s->release, wr = s->write;
    if (wr / s->size > rel / s->size) {
        // The write position is a lap ahead: the room runs up to the release.
        uint64_t free = rel % s->size > wr % s->size ? rel % s->size - wr % s->size - 1 : 0;
        // With size 1000, write at 2300 and release at 1500, free is 500 - 300 - 1 = 199. The
        // spare byte keeps write from catching up with release, which would look empty. Less than
        // STREAM_READ counts as no room.
        return free >= STREAM_READ ? uint32_t(free) : 0;
    }
    // The last 8 bytes of a lap stay unused, so that a wrap marker with its size fits at the parse
    // position.
    uint64_t toend = s->size - wr % s->size;
    if (toend >= STREAM_READ + 8)
        return uint32_t(toend - 8);
    // Move the partial chunk to the start and leave a wrap marker.
    uint64_t partial = s->write - s->parse;
    // The partial chunk must fit before the release offset with a byte to spare, or moving it
    // would overwrite chunks still in use.
    if (rel % s->size < partial + 1)
        return 0;
    // With size 1000, parse at 1900 and write at 1960, 60 bytes move to offset 0, the marker goes
    // to offset 900, parse becomes 2000 and write 2060. The move must come first, since the marker
    // overwrites the start of the partial chunk.
    uint64_t lap = nextlap(s, s->parse);
    memmove(s->buffer, at(s, s->parse), size_t(partial));
    put_le32(at(s, s->parse), STREAM_WRAP);
    put_le32(at(s, s->parse) + 4, 8);
    s->parse = lap;
    s->write = lap + partial;
    uint64_t free = rel % s->size > partial ? rel % s->size - partial - 1 : 0;
    return free >= STREAM_READ ? uint32_t(free) : 0;
}

// State 4 is left as it is, so a cancelled request can be told from a finished one (3).
void complete(StreamControl *s, StreamRequest *r) {
    if (r->state == 2)
        r->state = 3;
    startnext(s);
}

// Memory requests copy in the calling thread until done or out of room.
void copymemory(StreamControl *s, StreamRequest *r) {
    for (;;) {
        uint32_t free = room(s);
        // Stream state 2 means stalled for room. STREAM_release calls this again, and done tells
        // where to go on.
        if (!free) {
            s->state = 2;
            return;
        }
        // For a memory request start is the length, not an offset. 0 asks for the scan below,
        // whose result is stored in start so that later rounds and resumed calls skip it.
        uint32_t left = r->start ? r->start - s->done : 0xFFFFFFFF;
        uint32_t n = free < left ? free : left;
        if (!r->start) {
            // Up to and including the first chunk with the end tag.
            uint32_t at = 0, end = 0;
            while (true) {
                const uint8_t *c = r->address + at;
                uint32_t size = get_le32(c + 4) & 0xFFFFFF;
                // A size below 8 cannot be a chunk and would stall the scan, so the data ends
                // before it.
                if (size < 8) {
                    end = at;
                    break;
                }
                at += size;
                if (get_le32(c) == r->endtag) {
                    end = at;
                    break;
                }
            }
            // Chunks of 24 and 40 bytes, the second with the end tag, give 64. If the first size
            // is already invalid the length is 0, nothing is copied and the request completes in
            // this round.
            r->start = end;
            left = r->start - s->done;
            n = free < left ? free : left;
        }
        memcpy(at(s, s->write), r->address + s->done, n);
        s->done += n;
        s->write += n;
        bool more = parse(s, r);
        if (r->state == 4 || !more || s->done >= r->start) {
            complete(s, r);
            return;
        }
    }
}

void readdone(uint32_t id, int32_t, uintptr_t user);

void issueread(StreamControl *s) {
    // Must come before the read is aimed, since room may move the write position.
    uint32_t free = room(s);
    if (!free) {
        s->state = 2;
        return;
    }
    s->readsize = STREAM_READ;
    int32_t priority = s->greedy ? s->greedypriority : s->normal;
    s->op = FILE_read(s->file, s->done, at(s, s->write), STREAM_READ, priority, uintptr_t(s));
    if (!s->op) {
        report("STREAM - unable to initiate file open\n");
        complete(s, req(s, s->current));
        return;
    }
    FILE_callbackop(s->op, readdone);
}

void readdone(uint32_t id, int32_t, uintptr_t user) {
    StreamControl *s = reinterpret_cast<StreamControl *>(user);
    Hold hold(s);
    uint32_t n = FILE_completeop(id);
    s->op = 0;
    StreamRequest *r = req(s, s->current);
    if (!r || s->tag != STREAM_TAG)
        return;
    // A count above what was asked for is taken as nothing read, which ends the request below as a
    // short read.
    if (n > STREAM_READ)
        n = 0;
    s->done += n;
    s->write += n;
    bool more = parse(s, r);
    // A short read marks the end of the file. Data that ends exactly on a read boundary takes one
    // more, empty read.
    if (r->state == 4 || !more || n < STREAM_READ) {
        complete(s, r);
        return;
    }
    issueread(s);
}

void opendone(uint32_t id, int32_t, uintptr_t user) {
    StreamControl *s = reinterpret_cast<StreamControl *>(user);
    Hold hold(s);
    int32_t handle = int32_t(FILE_completeop(id));
    s->op = 0;
    StreamRequest *r = req(s, s->current);
    if (!r)
        return;
    if (!handle) {
        // A file that cannot be opened completes its request, so nothing
        // waits for a read that never comes.
        report("STREAM - unable to open file '%s'\n", r->name);
        s->openname[0] = 0;
        complete(s, r);
        return;
    }
    s->file = handle;
    // Remembered so that startnext can read on without reopening when the next request names the
    // same file.
    snprintf(s->openname, sizeof s->openname, "%s", r->name);
    // Cancelled while the open was pending: the file stays open for later requests, but nothing is
    // read.
    if (r->state == 4) {
        complete(s, r);
        return;
    }
    issueread(s);
}

void closedone(uint32_t id, int32_t, uintptr_t user) {
    StreamControl *s = reinterpret_cast<StreamControl *>(user);
    Hold hold(s);
    FILE_completeop(id);
    s->op = 0;
    s->file = 0;
    s->openname[0] = 0;
    // The request that needed the close is still current, so its file is opened now. If it was
    // cancelled meanwhile, opendone ends it.
    StreamRequest *r = req(s, s->current);
    if (!r)
        return;
    s->op = FILE_open(r->name, FILEMODE_READONLY, s->greedy ? s->greedypriority : s->normal, uintptr_t(s));
    if (!s->op) {
        report("STREAM - unable to initiate file open\n");
        complete(s, r);
        return;
    }
    FILE_callbackop(s->op, opendone);
}

// Starts the next request (under the lock).
void startnext(StreamControl *s) {
    StreamRequest *r = req(s, s->current);
    // queue comes here with a request in state 1, which is started itself; complete comes with a
    // finished or cancelled one, so its successor is taken.
    if (r && r->state != 1)
        r = req(s, r->next);
    if (!r) {
        s->current = -1;
        s->state = 0;
        return;
    }
    s->current = int16_t(r - s->requests);
    s->state = 1;
    r->state = 2;
    s->write = s->parse;   // a partial chunk of the previous request is dropped
    // Marks where this request's data begins and the previous one's ends; room, dropchunks and
    // STREAM_taprequestid compare against it.
    r->bufpos = s->parse;
    s->done = 0;
    if (r->kind == 1) {
        copymemory(s, r);
        return;
    }
    // For a file, done is the offset of the next read; for memory it counts the bytes copied.
    s->done = r->start;
    int32_t priority = s->greedy ? s->greedypriority : s->normal;
    if (s->file && strcmp(s->openname, r->name) == 0) {
        issueread(s);
    } else if (s->file) {
        s->op = FILE_close(s->file, priority, uintptr_t(s));
        if (!s->op) {
            report("STREAM - unable to initiate file close\n");
            complete(s, r);
            return;
        }
        FILE_callbackop(s->op, closedone);
    } else {
        s->op = FILE_open(r->name, FILEMODE_READONLY, priority, uintptr_t(s));
        if (!s->op) {
            report("STREAM - unable to initiate file open\n");
            complete(s, r);
            return;
        }
        FILE_callbackop(s->op, opendone);
    }
}

// Appends a request and starts it at once when the stream is idle. Answers 0 when no slot is free.
// A memory request may be copied in full before this returns.
uint32_t queue(StreamControl *s, uint8_t kind, const char *name, const void *address, uint32_t start,
               uint32_t endtag) {
    Hold hold(s);
    int32_t i = s->freelist;
    if (i < 0)
        return 0;
    StreamRequest *r = &s->requests[i];
    s->freelist = r->next;
    // The id joins a serial in the upper 24 bits with the slot in the low 8: serial 0x300 and slot
    // 2 give 0x302. A reused slot thus gets a new id. STREAM_create's limit of 256 requests keeps
    // the slot within a byte, and a serial wrapped to 0 restarts at 256 so that no id is 0.
    s->serial += 256;
    if ((s->serial & ~0xFFu) == 0)
        s->serial = 256;
    *r = StreamRequest{};
    r->id = (s->serial & ~0xFFu) | uint32_t(i);
    r->state = 1;
    r->kind = kind;
    if (name)
        snprintf(r->name, sizeof r->name, "%s", name);
    r->address = static_cast<const uint8_t *>(address);
    r->start = start;
    r->endtag = endtag;
    r->prev = s->tail;
    r->next = -1;
    if (s->tail >= 0)
        s->requests[s->tail].next = int16_t(i);
    else
        s->head = int16_t(i);
    s->tail = int16_t(i);
    if (s->state == 0) {
        s->current = int16_t(i);
        startnext(s);
    }
    return r->id;
}

// Drops a request's chunks waiting at taps.
void dropchunks(StreamControl *s, StreamRequest *r) {
    uint64_t end = s->parse;
    if (StreamRequest *n = req(s, r->next); n && n->state >= 2)
        end = n->bufpos;
    for (uint64_t p = r->bufpos; p < end && p < s->parse;) {
        uint8_t *c = at(s, p);
        if (get_le32(c) == STREAM_WRAP) {
            p = nextlap(s, p);
            continue;
        }
        uint32_t size = chunksize(c);
        int32_t tap = chunktap(c);
        // Chunks already handed out carry tap 0 and are left alone; their holder still has to
        // release them.
        if (get_le32(c) != STREAM_RELEASED && tap > 0) {
            s->taps[tap - 1].waiting -= size;
            s->buffered -= size;
            markreleased(c);
        }
        p += size;
    }
    // The dropped chunks may have been first at several taps, so each tap is searched again.
    for (int32_t t = 0; t < s->tapcount; ++t)
        s->taps[t].first = findwaiting(s, t + 1, s->release);
}

}  // namespace

namespace {
// Each part of the block starts on a multiple of 16 bytes.
uint64_t align16(uint64_t n) { return (n + 15) & ~uint64_t(15); }
}  // namespace

// Bytes needed in front of the ring buffer. STREAM_create lays the parts out with the same sums,
// so the two must change together.
uint32_t STREAM_controlsize(int32_t requests, int32_t filters, int32_t taps) {
    return uint32_t(align16(sizeof(StreamControl)) + align16(sizeof(StreamRequest) * uint32_t(requests)) +
                    align16(sizeof(StreamFilter) * uint32_t(filters)) + align16(sizeof(StreamTap) * uint32_t(taps)));
}

// Builds the stream inside the caller's block, and only the lock is allocated apart, so the block
// must outlive the stream. The handle returned is tap 1; every tap handle leads to the same
// stream.
StreamHandle STREAM_create(int32_t requests, int32_t filters, int32_t taps, void *memory, uint32_t size) {
    // Negative counts are taken as 0 so that they do not wrap the sum; the checks below turn them
    // down.
    uint64_t control = STREAM_controlsize(requests < 0 ? 0 : requests, filters < 0 ? 0 : filters, taps < 0 ? 0 : taps);
    const char *problem = nullptr;
    if (!memory || size < control || size - control < STREAM_MINBUFFER)
        problem = "STREAM_create - stream buffer too small\n";
    else if (requests < 2)
        problem = "STREAM_create - a minimum of two requests is required\n";
    else if (requests > 256)
        problem = "STREAM_create - too many requests\n";
    else if (filters < 1 || filters > 16)
        problem = "STREAM_create - invalid number of filters\n";
    else if (taps < 1 || taps > filters)
        problem = "STREAM_create - invalid number of taps\n";
    if (problem) {
        ERROR_SITE("mix\\stream", "STREAM_create");
        MAIN_FatalExit("%s", problem);
        return nullptr;
    }
    auto *s = static_cast<StreamControl *>(memory);
    *s = StreamControl{};
    s->lock = alloclock();
    if (!s->lock)
        return nullptr;
    uint8_t *base = static_cast<uint8_t *>(memory);
    uint64_t off = align16(sizeof(StreamControl));
    s->requests = reinterpret_cast<StreamRequest *>(base + off);
    off += align16(sizeof(StreamRequest) * uint32_t(requests));
    s->filters = reinterpret_cast<StreamFilter *>(base + off);
    off += align16(sizeof(StreamFilter) * uint32_t(filters));
    s->taps = reinterpret_cast<StreamTap *>(base + off);
    off += align16(sizeof(StreamTap) * uint32_t(taps));
    s->buffer = base + off;
    s->size = uint32_t(size - control);
    s->requestcount = requests;
    s->filtercount = filters;
    s->tapcount = taps;
    s->normal = 150;
    s->greedypriority = 50;
    s->head = s->tail = s->current = -1;
    for (int32_t i = 0; i < requests; ++i)
        s->requests[i] = StreamRequest{0, 0, -1, int16_t(i + 1 < requests ? i + 1 : -1), 0, {}, nullptr, 0, 0, 0};
    s->freelist = 0;
    // Every filter starts out sending all tags to tap 1, so filter 1 hides the later ones until it
    // is set itself.
    for (int32_t f = 0; f < filters; ++f)
        s->filters[f] = StreamFilter{0, 0, 1};
    for (int32_t t = 0; t < taps; ++t)
        s->taps[t] = StreamTap{s, t + 1, 0, NONE};
    s->tag = STREAM_TAG;
    return &s->taps[0];
}

// A chunk matches when its tag masked equals value: mask 0xFF with value 0x41 takes tags whose low
// byte is 0x41. A value with bits outside the mask never matches.
int32_t STREAM_setfilter(StreamHandle h, int32_t filter, uint32_t mask, uint32_t value, int32_t tap) {
    StreamControl *s = control(h, "STREAM_setfilter");
    if (!s)
        return 0;
    const char *problem = nullptr;
    if (filter < 1 || filter > s->filtercount)
        problem = "STREAM_setfilter - invalid filter number\n";
    else if (filter == s->filtercount && (mask != 0 || value != 0))
        problem = "STREAM_setfilter - last filter must be null\n";
    else if (!(tap >= 1 && tap <= s->tapcount) && tap != STREAM_DISCARD && tap != STREAM_ABORT)
        problem = "STREAM_setfilter - invalid tap number\n";
    else if (s->state != 0)
        problem = "STREAM_setfilter - stream must be idle to set filter\n";
    if (problem) {
        ERROR_SITE("mix\\stream", "STREAM_setfilter");
        MAIN_FatalExit("%s", problem);
        return 0;
    }
    s->filters[filter - 1] = StreamFilter{mask, value, tap};
    return 1;
}

StreamHandle STREAM_taphandle(StreamHandle h, int32_t n) {
    StreamControl *s = control(h, "STREAM_taphandle");
    if (!s)
        return nullptr;
    if (n < 1 || n > s->tapcount) {
        ERROR_SITE("mix\\stream", "STREAM_taphandle");
        MAIN_FatalExit("STREAM_taphandle - invalid tap number\n");
        return nullptr;
    }
    return &s->taps[n - 1];
}

int32_t STREAM_tapnum(StreamHandle h) { return control(h, "STREAM_tapnum") ? h->number : 0; }

void STREAM_setpriority(StreamHandle h, int32_t normal, int32_t greedy) {
    if (StreamControl *s = control(h, "STREAM_setpriority")) {
        Hold hold(s);
        s->normal = normal;
        s->greedypriority = greedy;
    }
}

void STREAM_setgreedystate(StreamHandle h, int32_t flag) {
    StreamControl *s = control(h, "STREAM_setgreedystate");
    if (!s)
        return;
    Hold hold(s);
    bool was = s->greedy != 0;
    s->greedy = flag ? 1 : 0;
    // Only switching on touches a pending operation. Switching off leaves it at its priority and
    // affects later ones.
    if (!was && s->greedy && s->op)
        FILE_requeueop(s->op, s->greedypriority);
}

void STREAM_setgreedylevel(StreamHandle h, uint32_t bytes) {
    StreamControl *s = control(h, "STREAM_setgreedylevel");
    if (!s)
        return;
    Hold hold(s);
    // An unchanged level leaves a greedy state set by hand alone. Level 0 switches greedy off and
    // stops the automatic switching in parse and STREAM_release.
    if (s->greedylevel != bytes) {
        s->greedylevel = bytes;
        s->greedy = s->buffered < bytes;
    }
}

uint32_t STREAM_queuefile(StreamHandle h, const char *name, uint32_t offset, uint32_t endtag) {
    StreamControl *s = control(h, "STREAM_queuefile");
    return s && name ? queue(s, 0, name, nullptr, offset, endtag) : 0;
}

// The memory is not copied here but when the request's turn comes and room allows, so it must stay
// valid until the request is done. Length 0 means up to the end tag.
uint32_t STREAM_queuemem(StreamHandle h, const void *address, uint32_t length, uint32_t endtag) {
    StreamControl *s = control(h, "STREAM_queuemem");
    return s && address ? queue(s, 1, nullptr, address, length, endtag) : 0;
}

void STREAM_cancelrequest(StreamHandle h, uint32_t id) {
    StreamControl *s = control(h, "STREAM_cancelrequest");
    if (!s)
        return;
    Hold hold(s);
    StreamRequest *r = &s->requests[id & 0xFF];
    if ((id & 0xFF) >= uint32_t(s->requestcount) || r->id != id || r->state == 0)
        return;
    // Not started yet, so it has no data in the buffer and its slot can go back at once.
    if (r->state == 1) {
        freerequest(s, int32_t(id & 0xFF));
        return;
    }
    // A file operation may still be pending for it, so it is only marked; the callback sees state
    // 4 and moves on.
    if (r->state == 2)
        r->state = 4;
    dropchunks(s, r);
}

// Chunks handed out by STREAM_get are marked released as well, so their holders must neither use
// nor release them afterwards.
void STREAM_kill(StreamHandle h) {
    StreamControl *s = control(h, "STREAM_kill");
    if (!s)
        return;
    Hold hold(s);
    for (int32_t i = s->head; i >= 0;) {
        int32_t next = s->requests[i].next;
        StreamRequest *r = &s->requests[i];
        if (r->state == 2)
            r->state = 4;   // its read completes and starts nothing
        else
            freerequest(s, i);
        i = next;
    }
    for (uint64_t p = s->release; p < s->parse;) {
        uint8_t *c = at(s, p);
        if (get_le32(c) == STREAM_WRAP) {
            p = nextlap(s, p);
            continue;
        }
        uint32_t size = chunksize(c);
        if (get_le32(c) != STREAM_RELEASED)
            markreleased(c);
        p += size;
    }
    for (int32_t t = 0; t < s->tapcount; ++t) {
        s->taps[t].waiting = 0;
        s->taps[t].first = NONE;
    }
    s->buffered = 0;
    // When stalled or without a pending operation, no callback will come to end the current
    // request, so the stream is made idle here. Otherwise the callback does it through complete
    // and startnext.
    if (s->state == 2 || !s->op) {
        s->state = 0;
        s->current = -1;
        for (int32_t i = s->head; i >= 0;) {
            int32_t next = s->requests[i].next;
            freerequest(s, i);
            i = next;
        }
    }
}

void STREAM_destroy(StreamHandle h) {
    StreamControl *s = control(h, "STREAM_destroy");
    if (!s)
        return;
    STREAM_kill(h);
    // Only a pending file operation is waited for; every one completes.
    for (;;) {
        {
            // The lock is given up between rounds because the callback needs it to clear op.
            // closedone holds it while replacing its close with an open, so the gap between them
            // is not mistaken for the end.
            Hold hold(s);
            if (!s->op)
                break;
        }
        if (isthread(nullptr))
            runsystemtasks(0);
        threadsleep(0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    s->tag = 0;
    if (s->file) {
        uint32_t op = FILE_close(s->file, 0, 0);
        if (op) {
            FILE_waitop(op);
            FILE_completeop(op);
        }
        s->file = 0;
    }
    freelock(s->lock);
    s->lock = nullptr;
}

// Answers a pointer into the ring buffer, not a copy, and the chunk keeps its room until
// STREAM_release. Clearing the tap number gives the reader a plain size and hides the chunk from
// findwaiting.
uint8_t *STREAM_get(StreamHandle tap) {
    StreamControl *s = control(tap, "STREAM_get");
    if (!s)
        return nullptr;
    Hold hold(s);
    if (tap->first == NONE)
        return nullptr;
    uint8_t *c = at(s, tap->first);
    uint32_t size = chunksize(c);
    put_le32(c + 4, size);
    tap->waiting -= size;
    tap->first = findwaiting(s, tap->number, after(s, tap->first));
    return c;
}

// The tap only names the stream, so a chunk from another of its taps is accepted. Chunks may be
// released out of order, but room is regained only up to the oldest one still held.
void STREAM_release(StreamHandle tap, uint8_t *chunk) {
    StreamControl *s = control(tap, "STREAM_release");
    if (!s)
        return;
    Hold hold(s);
    if (!chunk || chunk < s->buffer || chunk + 8 > s->buffer + s->size) {
        ERROR_SITE("mix\\stream", "STREAM_release");
        MAIN_FatalExit("STREAM_release - chunk does not belong to specified stream\n");
        return;
    }
    if (get_le32(chunk) == STREAM_RELEASED) {
        ERROR_SITE("mix\\stream", "STREAM_release");
        MAIN_FatalExit("STREAM_release - chunk has already been released\n");
        return;
    }
    uint32_t size = chunksize(chunk);
    markreleased(chunk);
    s->buffered = s->buffered >= size ? s->buffered - size : 0;
    if (s->greedylevel && !s->greedy && s->buffered < s->greedylevel) {
        s->greedy = 1;
        if (s->op)
            FILE_requeueop(s->op, s->greedypriority);
    }
    // The stalled request is tried again in the calling thread. If this release did not free
    // enough, room answers 0 and the state returns to 2.
    if (s->state == 2) {
        s->state = 1;
        StreamRequest *r = req(s, s->current);
        if (r && r->kind == 1)
            copymemory(s, r);
        else if (r)
            issueread(s);
    }
}

uint32_t STREAM_gettable(StreamHandle tap) { return control(tap, "STREAM_gettable") ? tap->waiting : 0; }

// 0 is idle, 1 running and 2 stalled for room.
int32_t STREAM_state(StreamHandle h) {
    StreamControl *s = control(h, "STREAM_state");
    if (!s)
        return 0;
    Hold hold(s);
    return s->state;
}

// Chunks taken but not yet released do not hold this back.
int32_t STREAM_isendofstream(StreamHandle tap) {
    StreamControl *s = control(tap, "STREAM_isendofstream");
    if (!s)
        return 0;
    Hold hold(s);
    return s->state == 0 && tap->waiting == 0;
}

uint32_t STREAM_buffersize(StreamHandle h) {
    StreamControl *s = control(h, "STREAM_buffersize");
    return s ? s->size : 0;
}

// Unlike STREAM_gettable, this also counts chunks taken and not yet released.
uint32_t STREAM_bufferusage(StreamHandle h) {
    StreamControl *s = control(h, "STREAM_bufferusage");
    return s ? s->buffered : 0;
}

// Start positions do not decrease along the list, so the last started request at or before the
// tap's first chunk owns it: with starts 0, 4096 and 9000, a chunk at 5000 belongs to the second.
uint32_t STREAM_taprequestid(StreamHandle tap) {
    StreamControl *s = control(tap, "STREAM_taprequestid");
    if (!s)
        return 0;
    Hold hold(s);
    if (tap->first == NONE)
        return 0;
    uint32_t id = 0;
    for (int32_t i = s->head; i >= 0; i = s->requests[i].next)
        if (s->requests[i].state >= 2 && s->requests[i].bufpos <= tap->first)
            id = s->requests[i].id;
    return id;
}

// 1 is queued, 2 active, 3 finished and 4 cancelled; 0 means an unknown id or a slot since freed.
// A finished request turns to 0 once room finds its data released and a later request started.
int32_t STREAM_requeststate(StreamHandle h, uint32_t id) {
    StreamControl *s = control(h, "STREAM_requeststate");
    if (!s)
        return 0;
    Hold hold(s);
    uint32_t i = id & 0xFF;
    if (i >= uint32_t(s->requestcount) || s->requests[i].id != id || s->requests[i].state == 0)
        return 0;
    return s->requests[i].state;
}
