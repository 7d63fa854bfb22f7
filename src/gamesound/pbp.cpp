/*
 * Turns requested clips into speech by collecting them into utterances, ordering these by class
 * and handing them to the audio stream. A caller sets a class with PBPC_SetPriority, then passes
 * clips to PBPC_Say and closes with -1, which moves the collected sequence into the queue.
 * PBPC_Update, run regularly, drops what has waited too long and starts the front utterance once
 * the stream is idle. An offset table must be loaded first, and the shared Pbp record holds it
 * together with the sequence and the queue. The stream is reached through the replaceable
 * functions in PbpStream.
 */
#include "gamesound/pbp.h"

#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "mix/soundplay.h"
#include "shell/paths.h"
#include "win/files.h"

PbpState Pbp = {nullptr, 0, PBP_DEFAULTCLASS, 0, 0, 0, 0, {}, {}};

// How long an utterance of each class may wait in the queue, in units of the stream's clock. Class
// 0 has 0, so it is dropped as soon as the clock has moved on.
const int32_t SpeechLifetime[PBP_CLASSES] = {
    0,   120, 120, 180, 420, 60,  60,  120, 120, 120, 120, 120, 120,  180,  30,  180, 240, 180,
    180, 180, 180, 180, 180, 180, 180, 360, 180, 360, 2700, 1800, 180, 180, 180, 360, 240};

namespace {

int32_t streamidle() { return AUDIO_SpeechIdle(); }
void streamevent(int32_t code, int32_t a) { AUDIO_Event(code, a, -1, -1); }
void streamvolume(int32_t vol) {
    if (AudioState.streamopen)
        SNDSTRM_vol(AudioState.stream, vol);
}
void streamautovol(int32_t ms, int32_t target) {
    if (AudioState.streamopen)
        SNDSTRM_autovol(AudioState.stream, ms, target);
}
void streamstop() {
    if (AudioState.streamopen)
        SNDSTRM_stop(AudioState.stream);
}
const uint8_t *loadtable(uint32_t *size) {
    *size = 0;
    const char *path = PATH_Speech("YYYYPBYP.OFF");
    if (!path[0] || !fileexists(path))
        return nullptr;
    void *block = loadfileadrquiet(path, 0);
    // The size is read right after the load, before another load can change it.
    if (block)
        *size = LastLoadSize;
    return static_cast<const uint8_t *>(block);
}
void releasetable(const uint8_t *table) { purgememadr(const_cast<uint8_t *>(table)); }
uint32_t gameclock() { return GameArea.timing.clock; }

bool on() { return CommentaryOn != 0; }

// The option is a fraction of 65536, and adding 32768 rounds to the nearest: 32768 with k 64 gives
// 32. The product is formed in 64 bits so that it cannot overflow.
int32_t rounded(uint32_t option, int32_t k) { return int32_t((uint64_t(option) * uint64_t(k) + 32768) >> 16); }

void clearqueue() {
    Pbp.sequence.count = 0;
    Pbp.queue.used = 0;
}

// The length of the utterance whose head is at i, its end mark included.
int32_t utterance(int32_t i) {
    int32_t j = i;
    while (j < Pbp.queue.used && Pbp.queue.offset[j] != -1)
        ++j;
    return (j < Pbp.queue.used ? j + 1 : j) - i;
}

// The three arrays run in parallel and must be shifted together. The caller keeps i + n within
// used.
void removeat(int32_t i, int32_t n) {
    SpeechQueue &q = Pbp.queue;
    int32_t rest = q.used - i - n;
    memmove(q.cls + i, q.cls + i + n, size_t(rest) * sizeof(int32_t));
    memmove(q.start + i, q.start + i + n, size_t(rest) * sizeof(uint32_t));
    memmove(q.offset + i, q.offset + i + n, size_t(rest) * sizeof(int32_t));
    q.used -= n;
}

void expire() {
    uint32_t now = PbpStream.clock();
    for (int32_t i = 0; i < Pbp.queue.used;) {
        int32_t n = utterance(i);
        // The first entry speaks for the whole utterance, since commit gives all its entries the
        // same class and nearly the same time.
        int32_t cls = Pbp.queue.cls[i];
        int32_t life = cls >= 0 && cls < PBP_CLASSES ? SpeechLifetime[cls] : 0;
        // The unsigned difference stays right when the clock wraps. After a removal i stays put,
        // because the next utterance has slid into its place.
        if (int64_t(int32_t(now - Pbp.queue.start[i])) > life)
            removeat(i, n);
        else
            i += n;
    }
}

void commit() {
    SpeechSequence &s = Pbp.sequence;
    SpeechQueue &q = Pbp.queue;
    int32_t n = s.count;
    // A count of 1 is the end mark alone, so there is nothing to say.
    if (n <= 1)
        return;
    // Makes room by removing whole utterances. The candidate is the earliest one with the highest
    // class, never class 0, and the new sequence is given up if its own class is lower than that.
    while (PBP_QUEUESIZE - q.used < n) {
        int32_t best = -1;
        for (int32_t i = 0; i < q.used; i += utterance(i))
            if (q.cls[i] > 0 && (best < 0 || q.cls[i] > q.cls[best]))
                best = i;
        if (best < 0 || Pbp.current < q.cls[best])
            return;
        removeat(best, utterance(best));
    }
    int32_t at = 0;
    // Keeps the queue in falling class order, with equals in order of arrival. With classes 9 and
    // 5 queued, a new 7 goes between them and a new 5 goes last.
    while (at < q.used && q.cls[at] >= Pbp.current)
        at += utterance(at);
    int32_t rest = q.used - at;
    memmove(q.cls + at + n, q.cls + at, size_t(rest) * sizeof(int32_t));
    memmove(q.start + at + n, q.start + at, size_t(rest) * sizeof(uint32_t));
    memmove(q.offset + at + n, q.offset + at, size_t(rest) * sizeof(int32_t));
    for (int32_t k = 0; k < n; ++k) {
        q.cls[at + k] = Pbp.current;
        q.start[at + k] = PbpStream.clock();
        q.offset[at + k] = s.offset[k];
    }
    q.used += n;
}

}  // namespace

static int32_t streambuffered() {
    int32_t status[3] = {};
    if (!AudioState.streamopen || SNDSTRM_status(AudioState.stream, status) != 0) return 0;
    return status[2];
}
const PbpStreamOps PbpStreamDefaults = {streamidle, streamevent, streamvolume, streamautovol, streamstop,
                                        AUDIO_Service, loadtable, releasetable, gameclock, streambuffered};
// The working copy that the code below calls through; PbpStreamDefaults stays constant, so it can
// be put back after a replacement.
PbpStreamOps PbpStream = PbpStreamDefaults;
void (*PBP_StartedHook)(int32_t cls, const int32_t *offsets, int32_t n) = nullptr;

// A full option of 65536 gives 64 * 3 / 4 = 48.
int32_t PBP_CommentaryVolume() { return rounded(AudioOptions->commentary, 64) * 3 / 4; }

int32_t PBP_ClassVolume(int32_t cls) {
    if (cls == 1)
        return rounded(AudioOptions->effects, 40);
    // These classes follow the crowd option: at full it gives 56 / 2 = 28, or 56 / 3 = 18 with 3D
    // sound.
    if (cls == 0 || cls == 2 || cls == 3)
        return rounded(AudioOptions->crowd, 56) / (AudioOptions->sound3d ? 3 : 2);
    return PBP_CommentaryVolume();
}

int32_t PBP_ClipCount() { return Pbp.table ? int32_t(Pbp.tablesize / 3) : 0; }

int32_t PBP_ClipOffset(int32_t clip) {
    // Only the end mark and ids inside the table: a negative id must not
    // reach before the table's start.
    if (clip < 0 || uint32_t(clip) >= Pbp.tablesize / 3 || !Pbp.table)
        return -1;
    const uint8_t *r = Pbp.table + 3 * uint32_t(clip);
    // Three bytes, lowest first, count units of 256: 1, 2, 0 gives 256 + 131072 = 131328. The low
    // byte of the result is zero, so a table entry can never look like the end mark -1.
    return int32_t(uint32_t(r[0]) << 8 | uint32_t(r[1]) << 16 | uint32_t(r[2]) << 24);
}

// Starts afresh with the given table and does not release the former one, so PBPC_LoadOffsets
// shuts down first. Fewer than 3 bytes count as no table.
void PBPC_UseOffsets(const uint8_t *table, uint32_t size) {
    clearqueue();
    Pbp.idle = Pbp.previdle = 0;
    Pbp.table = size >= 3 ? table : nullptr;
    Pbp.tablesize = Pbp.table ? size : 0;
    Pbp.current = PBP_DEFAULTCLASS;
    Pbp.playing = 0;
    Pbp.hold = 0;
}

void PBPC_LoadOffsets() {
    if (!on())
        return;
    if (Pbp.table)
        PBPC_Shutdown();
    uint32_t size = 0;
    const uint8_t *table = PbpStream.load(&size);
    if (table && size < 3) {
        PbpStream.release(table);
        table = nullptr;
    }
    if (!table)
        fprintf(stderr, "velmora: the play-by-play's offset table YYYYPBYP.OFF is missing or empty; the game has no commentary\n");
    PBPC_UseOffsets(table, size);
    if (Pbp.table)
        PbpStream.event(5, -1);
}

// Silences and empties everything but keeps the table, so speech can go on without a new load.
void PBPC_Reset() {
    if (!on())
        return;
    clearqueue();
    Pbp.idle = 0;
    PbpStream.stop();
    Pbp.playing = 0;
    Pbp.current = PBP_DEFAULTCLASS;
    Pbp.hold = 0;
}

void PBPC_FadeOut(int32_t duration, int32_t target) {
    if (on())
        PbpStream.autovol(duration, target);
}

void PBPC_Shutdown() {
    if (!on() || !Pbp.table)
        return;
    PbpStream.event(7, -1);
    PbpStream.release(Pbp.table);
    // Cleared, so a failed load in the next game cannot read freed memory.
    Pbp.table = nullptr;
    Pbp.tablesize = 0;
    clearqueue();
}

void PBPC_Nop() {}
void PBPC_SetHold() { Pbp.hold = 1; }
void PBPC_ClearHold() { Pbp.hold = 0; }

void PBPC_SetPriority(int32_t cls) {
    if (on())
        Pbp.current = cls < 0 ? 0 : cls >= PBP_CLASSES ? PBP_CLASSES - 1 : cls;
}

void PBPC_Say(int32_t clip) {
    // Classes above 3 use the commentary volume, so at zero they are not even queued.
    if (!on() || !Pbp.table || (Pbp.current > 3 && PBP_CommentaryVolume() == 0))
        return;
    int32_t offset = -1;
    if (clip != -1) {
        // An id outside the table skips that clip only; the clips collected so far stay.
        if (clip < 0 || uint32_t(clip) >= Pbp.tablesize / 3)
            return;
        offset = PBP_ClipOffset(clip);
    }
    expire();
    SpeechSequence &s = Pbp.sequence;
    s.offset[s.count++] = offset;
    // A sequence that reaches the queue's size is thrown away whole, which keeps the next write
    // inside the array.
    if (s.count >= PBP_QUEUESIZE) {
        s.count = 0;
    } else if (offset == -1) {
        commit();
        s.count = 0;
    }
    // A class holds for one utterance, so the caller must set it again before each one that needs
    // another than the default.
    if (offset == -1)
        Pbp.current = PBP_DEFAULTCLASS;
}

void PBPC_Update(int32_t frameticks) {
    PbpStream.service();
    if (!on() || !Pbp.table)
        return;
    // Runs before the hold is checked, so utterances go on ageing while speech is held back.
    expire();
    if (Pbp.hold)
        return;
    int32_t idle = PbpStream.idle();
    bool started = false;
    if (Pbp.queue.used > 0 && idle != 0) {
        int32_t n = utterance(0);
        int32_t cls = Pbp.queue.cls[0];
        int32_t vol = PBP_ClassVolume(cls);
        // At volume zero the utterance is removed unheard, so it does not block those behind it.
        if (vol > 0) {
            PbpStream.volume(vol);
            for (int32_t k = 0; k < n; ++k)
                PbpStream.event(6, Pbp.queue.offset[k]);
            Pbp.playing = cls;
            // The hook gets a pointer into the queue itself, which is only good during the call,
            // as the utterance is removed right after.
            if (PBP_StartedHook)
                PBP_StartedHook(cls, Pbp.queue.offset, n);
        }
        removeat(0, n);
        started = true;
    }
    if (idle == 0 || started) {
        Pbp.idle = 0;
    } else {
        Pbp.idle += frameticks;
        // After a long enough silence clip 0 is queued as filler. The queue has already been
        // served in this call, so it starts in a later one.
        if (Pbp.idle >= PBP_FILLERTICKS) {
            PBPC_SetPriority(PBP_DEFAULTCLASS);
            PBPC_Say(0);
            PBPC_Say(-1);
            Pbp.idle = 0;
        }
    }
    Pbp.previdle = Pbp.idle;
}

void PBPC_RefreshVolume() {
    // Uses the class started last, so a changed option reaches speech that is already playing.
    if (on())
        PbpStream.volume(PBP_ClassVolume(Pbp.playing));
}
