/*
 * Plays a movie from start to finish inside one blocking call, with all working state in the
 * single record P. MOVIE_PlayFile leads to play, which resets P and MovieLast, runs the movie and
 * frees whatever was reserved. Chunks are decoded into buffers and queued by time, and showdue
 * passes due pictures to the MovieOutput table. Six frames at most are prepared before sound and
 * clock start; after that each chunk is decoded, or dropped when too little time is left. The
 * sound position corrects the clock, so picture timing follows the sound.
 */
#include "audio/movie.h"

#include <cstdio>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/cpu.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/waits.h"
#include "mix/mad.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "mix/stream.h"
#include "mix/yuvshow.h"
#include "plat/clock.h"
#include "win/display.h"
#include "win/files.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/pixels.h"
#include "win/window.h"

const char *const MovieClipNames[MOVIE_CLIPS] = {"ZZLGE.MAD", "ZZMTN.MAD", "ZZSND.MAD", "ZZSTD.MAD"};
const char *const MovieLogoName = "ZZKXS.MAD";
const char *const MovieIntroName = "ZZIV.MAD";
MovieStats MovieLast;

namespace {
constexpr uint32_t SOUNDTAG = 0x4353, SOUNDMASK = 0xFFFF;   // "SC"
// All in milliseconds. Both drop limits count time still left before a frame is due, so dropping
// starts before a frame is actually late: with 100 ms left a MAD_DROP chunk goes, while a key or
// reference chunk is still decoded.
constexpr int32_t DROPLATE = 133, DROPTOKEY = 67, CLOCKSNAP = 264;
constexpr int32_t SLEEPSTEP = 5;   // longest sleep between system tasks, ms
constexpr int32_t BORDER = 16;     // a macroblock of border on every side of each buffer

void displaybegin() {
    selectlibrarywindow();
    fillclip(argbtopixel(0xFF000000));
    pageflip();
    clearcurrentwindow();
}
void displayopen(int32_t x, int32_t y, int32_t width, int32_t height, int32_t quality) {
    YUV_SetupDisplay(x, y, width, height, quality, 1);
}
void displayshow(const uint32_t *picture, int32_t rowunits, uint32_t) {
    selectlibrarywindow();
    YUV_ShowFrame(picture, rowunits);
    pageflip();
    // Sound and files refuse to run while a surface is locked.
    clearcurrentwindow();
}
void displayclose() {
    // One fill and flip blackens a single page, so the second round is there for the other page of
    // the pair.
    for (int32_t i = 0; i < 2; ++i) {
        selectlibrarywindow();
        fillclip(argbtopixel(0xFF000000));
        pageflip();
        clearcurrentwindow();
    }
    YUV_ReleaseSurface();
}

// While this is empty, MOVIE_PlayIntro and MOVIE_PlayClip do nothing; MOVIE_PlayFile takes a full
// path and does not use it.
char Folder[256] = "";

// A decoded picture waiting to be shown: its due time in movie milliseconds and its index in
// P.blocks.
struct Queued {
    uint32_t time;
    int32_t buffer;
};

struct Player {
    int32_t noskip = 0, stop = 0, skipmode = 0;
    int32_t width = 0, height = 0;
    int32_t rowunits = 0;                // a buffer's row, units
    // One unit is a uint32_t holding two pixels of 16 bits.
    uint32_t offset = 0;                 // units from a block's start to the picture
    uint32_t *blocks[MOVIE_BUFFERS] = {};
    Queued queue[MOVIE_BUFFERS] = {};
    int32_t queued = 0;
    // Buffer of the last decoded frame that was not MAD_DROP, or -1. Inter frames are predicted
    // from it, so it must not be reused even after it has been shown.
    int32_t reference = -1;
    // Two taps of one stream. The sound tap comes from STREAM_taphandle, and freeall destroys the
    // stream through chunks alone.
    StreamHandle chunks = nullptr, soundtap = nullptr;
    uint32_t request = 0;
    int32_t stream = -1, soundrequest = -1;
    bool soundless = false;              // the sound stream could not start: its chunks are thrown away
    MovieClockRecord clock = {};
    // Due time of the chunk in P.chunk. The fraction is kept so that rounding does not add up: at
    // 33.5 ms a frame, the third frame is due at 67, not 66.
    uint64_t frametime = 0;              // 16.16 milliseconds
    uint32_t period = 0;
    uint8_t *chunk = nullptr;
    void *streambuffer = nullptr, *overhead = nullptr;
};
// There is one player, so a second movie must not be started while play is running.
Player P;

uint32_t *picture(int32_t buffer) { return P.blocks[buffer] + P.offset; }
uint32_t chunktag(const uint8_t *c) { return get_le32(c); }
uint32_t chunkbytes(const uint8_t *c) { return get_le32(c + 4); }
uint32_t frametime() { return uint32_t(P.frametime >> 16); }

bool isvideo(uint32_t tag) { return tag == MAD_KEY || tag == MAD_REF || tag == MAD_DROP; }

void drainsound() {
    while (uint8_t *c = STREAM_get(P.soundtap)) {
        STREAM_release(P.soundtap, c);
        ++MovieLast.drained;
    }
}

// The next video chunk of at least a header's size; every other chunk of
// the video tap is released. Null at the end of the stream.
uint8_t *nextvideochunk() {
    for (;;) {
        if (uint8_t *c = STREAM_get(P.chunks)) {
            // The size test also protects decode, which subtracts MAD_HEADER from the chunk size
            // without checking again.
            if (isvideo(chunktag(c)) && chunkbytes(c) >= MAD_HEADER)
                return c;
            STREAM_release(P.chunks, c);
            continue;
        }
        // Tested after STREAM_get has come back empty, so chunks still waiting at the end of the
        // file are handed out first.
        if (STREAM_isendofstream(P.chunks))
            return nullptr;
        // Sound nobody takes must not fill the ring and stall the file. Before
        // the sound stream starts (the pictures' pre-roll) its chunks wait:
        // the first holds the header the stream starts from.
        if (P.soundless || STREAM_bufferusage(P.chunks) > MOVIE_STREAMBYTES / 4 * 3)
            drainsound();
        runsystemtasks(0);
        plat_clocksleep(1);
    }
}

// Played milliseconds of the sound, or -1 before it is queued and when its status cannot be read;
// MOVIE_ClockRead then runs on system time alone.
int32_t soundposition() {
    if (P.soundrequest < 0)
        return -1;
    int32_t out[4];
    if (SNDSTRM_requeststatus(P.soundrequest, out) < 0)
        return -1;
    return out[1];
}

int32_t clocknow() { return MOVIE_ClockRead(&P.clock, getmilliseconds(), soundposition()); }

// A buffer is in use while it is the reference or waits in the queue. One buffer can be both, so
// showing it does not by itself free it.
bool isfree(int32_t b) {
    if (b == P.reference)
        return false;
    for (int32_t i = 0; i < P.queued; ++i)
        if (P.queue[i].buffer == b)
            return false;
    return true;
}
int32_t freebuffer() {
    for (int32_t b = 0; b < MOVIE_BUFFERS; ++b)
        if (isfree(b))
            return b;
    return -1;
}

// Needs no bounds check: each queued entry holds a different buffer taken from freebuffer, so the
// queue cannot outgrow MOVIE_BUFFERS. Entries stay sorted by time, and equal times keep their
// order of arrival.
void queueframe(uint32_t time, int32_t buffer) {
    int32_t i = P.queued++;
    while (i > 0 && P.queue[i - 1].time > time) {
        P.queue[i] = P.queue[i - 1];
        --i;
    }
    P.queue[i] = Queued{time, buffer};
}

// Shows the latest due frame and frees it and every earlier one; 0 when
// nothing is due.
int32_t showdue(int32_t now) {
    if (!P.queued || int32_t(P.queue[0].time) > now)
        return 0;
    // Looks for the newest frame already due. With frames at 100, 133 and 167 and the clock at
    // 140, the one at 133 is shown, the one at 100 is discarded and 167 moves to the front.
    int32_t last = 0;
    while (last + 1 < P.queued && int32_t(P.queue[last + 1].time) <= now) ++last;
    MovieOutput.show(picture(P.queue[last].buffer), P.rowunits, P.queue[last].time);
    ++MovieLast.shown;
    std::memmove(P.queue, P.queue + last + 1, sizeof(Queued) * size_t(P.queued - last - 1));
    P.queued -= last + 1;
    return 1;
}

// Sleeps toward the first queued frame's time, running the system tasks.
void waitfordue(int32_t now) {
    // Held between 1 and SLEEPSTEP: a frame 40 ms away gives a sleep of 5, and an empty queue or
    // an overdue frame gives 1.
    int32_t ms = P.queued ? int32_t(P.queue[0].time) - now : 1;
    ms = ms < 1 ? 1 : ms > SLEEPSTEP ? SLEEPSTEP : ms;
    runsystemtasks(0);
    plat_clocksleep(uint32_t(ms));
}

void checkkey() {
    // nextkey stands first in the test, so it is called even when keys may not end the movie.
    if (nextkey() && !P.noskip)
        P.stop = 1;
}

// Decodes the chunk into the buffer, showing one due frame between bands
// until one has been shown. False when the frame is broken.
bool decode(const uint8_t *c, int32_t buffer, bool interleave) {
    uint32_t tag = chunktag(c);
    int32_t inter = tag != MAD_KEY;
    // An inter frame cannot be rebuilt without a reference; the caller treats this as a broken
    // frame and goes on to the next key.
    if (inter && P.reference < 0)
        return false;
    MAD_StartFrame(c + MAD_HEADER, chunkbytes(c) - MAD_HEADER, inter, c[21]);
    // A key frame has no reference to read, so the output buffer itself fills the parameter.
    const uint32_t *ref = inter ? picture(P.reference) : picture(buffer);
    uint32_t *out = picture(buffer);
    // The stride counts pixels while the pointers count units of two pixels, hence the halving
    // below. With a stride of 352, the block at x 32, y 16 starts at (5632 + 32) / 2 = 2832 units.
    const int32_t stride = P.rowunits * 2;
    bool shown = !interleave;
    for (int32_t y = 0; y < P.height; y += 16) {
        for (int32_t x = 0; x < P.width; x += 16) {
            int32_t at = (y * stride + x) / 2;
            // The half-written buffer is neither queued nor made the reference, so it simply
            // remains free.
            if (MAD_DecodeMacroblock(ref + at, out + at, stride) < 0)
                return false;
        }
        if (!shown)
            shown = showdue(clocknow()) != 0;
    }
    ++MovieLast.decoded;
    return true;
}

// Called for every chunk consumed, decoded or dropped, so the frames that follow keep their proper
// times.
void advance() { P.frametime += P.period; }

void nextchunk() {
    // The old chunk goes back before the next is fetched, so pointers into it must not be used
    // after this call. P.chunk must not be null here.
    STREAM_release(P.chunks, P.chunk);
    P.chunk = nextvideochunk();
}

// Drops chunks up to the next key frame (the end of the stream ends the movie).
void droptokey() {
    // The current chunk is dropped without looking at its tag, even if it is a key frame itself.
    // From reference, drop, reference, key, the first three go and the key becomes current.
    do {
        ++MovieLast.droppedtokey;
        advance();
        nextchunk();
    } while (P.chunk && chunktag(P.chunk) != MAD_KEY);
}

// Goes from user to provider: the sound stream reads from the chunk stream, the held chunk belongs
// to it, and both streams work in the memory released last. Each step checks its field, so it can
// follow a start that stopped halfway.
void freeall() {
    if (P.stream >= 0)
        SNDSTRM_destroy(P.stream);
    if (P.chunk)
        STREAM_release(P.chunks, P.chunk);
    if (P.chunks)
        STREAM_destroy(P.chunks);
    for (uint32_t *&b : P.blocks)
        if (b) {
            purgememadr(b);
            b = nullptr;
        }
    if (P.overhead)
        purgememadr(P.overhead);
    if (P.streambuffer)
        purgememadr(P.streambuffer);
    P = Player{};
}

// The header of the first video chunk, checked before anything is reserved.
bool header(const uint8_t *c) {
    uint32_t period = get_le32(c + 12);
    // Read as signed, so a stored size above 32767 turns negative and is refused along with zero.
    int32_t width = int16_t(get_le16(c + 16)), height = int16_t(get_le16(c + 18));
    if (width < 1 || width > MOVIE_MAXWIDTH || height < 1 || height > MOVIE_MAXHEIGHT || period == 0 ||
        period > (1000u << 16))
        return false;
    P.width = width;
    P.height = height;
    P.period = period;
    return true;
}

bool reservebuffers() {
    // Sizes are rounded up to whole macroblocks because decode writes whole ones, then the border
    // is added. A 320 by 240 picture gives 352 by 272 pixels, 176 units a row, a picture offset of
    // 16 * 176 + 8 = 2824 units and 191488 bytes.
    int32_t paddedw = (P.width + 15) / 16 * 16 + 2 * BORDER, paddedh = (P.height + 15) / 16 * 16 + 2 * BORDER;
    P.rowunits = paddedw / 2;
    P.offset = uint32_t(BORDER * P.rowunits + BORDER / 2);
    uint32_t bytes = uint32_t(paddedw) * uint32_t(paddedh) * 2;
    for (uint32_t *&b : P.blocks) {
        b = static_cast<uint32_t *>(reservememadr("YUVBUF", int32_t(bytes), 0));
        // Blocks already reserved stay in P.blocks, where freeall finds them.
        if (!b)
            return false;
        fillmemory(b, bytes, 64);
    }
    return true;
}

void startsound() {
    // Set first and cleared only at the end, so each early return leaves the movie running
    // silently with its sound chunks thrown away.
    P.soundless = true;
    SndPlayOpts opts;
    SNDplaysetdef(&opts);
    opts.vol = 70;
    uint32_t size = iSNDstreamoverhead(1, 30);
    P.overhead = size ? reservememadr("Audio Overhead", int32_t(size), 0) : nullptr;
    if (!P.overhead)
        return;
    int32_t s = MAD_CreateAudioStream(P.soundtap, &opts, 1, 30, P.overhead, size);
    if (s < 0)
        return;
    P.stream = s;
    P.soundrequest = MAD_QueueAudio(s, P.request);
    if (P.soundrequest < 0) {
        SNDSTRM_destroy(P.stream);
        // Back to -1 so that freeall does not destroy the stream again and the main loop goes on
        // draining sound.
        P.stream = -1;
        return;
    }
    P.soundless = false;
}

void run(const char *path, int32_t quality) {
    P.streambuffer = reservememadr("Stream Buffer", int32_t(MOVIE_STREAMBYTES), 0);
    if (!P.streambuffer)
        return void(MovieLast.result = 2);
    P.chunks = STREAM_create(2, 2, 2, P.streambuffer, MOVIE_STREAMBYTES);
    if (!P.chunks)
        return void(MovieLast.result = 2);
    // Sound chunks are routed to this second tap, leaving the video chunks on the first.
    P.soundtap = STREAM_taphandle(P.chunks, 2);
    STREAM_setfilter(P.chunks, 1, SOUNDMASK, SOUNDTAG, 2);
    P.request = STREAM_queuefile(P.chunks, path, 0, 0);
    P.chunk = P.request ? nextvideochunk() : nullptr;
    if (!P.chunk)
        return;   // no pictures: nothing to show
    if (!header(P.chunk) || !reservebuffers()) {
        fprintf(stderr, "velmora: the movie \"%s\" is refused: bad picture size, period or memory\n", path);
        return void(MovieLast.result = 2);
    }
    // Places the corner for a picture centred at twice its size: on an 800 by 600 display, a 320
    // by 240 movie starts at 80, 60.
    int32_t x = DisplayWidth.load() / 2 - P.width, y = DisplayHeight.load() / 2 - P.height;
    MovieOutput.open(x, y, P.width, P.height, quality);

    // Pre-roll: as many frames as there are buffers.
    for (int32_t b; P.chunk && (b = freebuffer()) >= 0;) {
        if (decode(P.chunk, b, false)) {
            // Nothing is predicted from a MAD_DROP frame, so it does not replace the reference.
            if (chunktag(P.chunk) != MAD_DROP)
                P.reference = b;
            queueframe(frametime(), b);
            ++MovieLast.preroll;
            advance();
            nextchunk();
        } else {
            ++MovieLast.broken;
            droptokey();
        }
    }
    startsound();
    // Started after the pre-roll, so decoding the first frames costs no movie time and the frame
    // at time 0 is due at once.
    MOVIE_ClockStart(&P.clock, getmilliseconds());
    P.stop = 0;

    while (P.chunk && !P.stop) {
        runsystemtasks(0);
        // Once set, skip mode holds for the rest of the movie, even if the method changes.
        if (MovieOutput.method() == YUV_SOFTWARE)
            P.skipmode = 1;
        int32_t t = clocknow();
        uint32_t tag = chunktag(P.chunk);
        int32_t ahead = int32_t(frametime()) - t;
        // These frames can go singly because no other frame depends on them.
        if (tag == MAD_DROP && (P.skipmode || ahead < DROPLATE)) {
            ++MovieLast.droppedlate;
            advance();
            nextchunk();
            checkkey();
            continue;
        }
        // A key or reference frame cannot be left out alone, since later frames build on it. With
        // a frame due at 1000 and the clock at 940, 60 ms are left and everything up to the next
        // key goes.
        if (ahead < DROPTOKEY) {
            droptokey();
            checkkey();
            continue;
        }
        int32_t b;
        // With no free buffer at least five frames are queued, so as the clock moves on showdue is
        // bound to release one.
        while ((b = freebuffer()) < 0) {
            int32_t now = clocknow();
            if (!showdue(now))
                waitfordue(now);
        }
        if (decode(P.chunk, b, true)) {
            // Changed only after decoding, because decode reads the old reference. The old buffer
            // becomes free once it has also left the queue.
            if (tag != MAD_DROP)
                P.reference = b;
            queueframe(frametime(), b);
            if (P.stream < 0)
                drainsound();
            advance();
            nextchunk();
        } else {
            ++MovieLast.broken;
            if (tag != MAD_DROP)
                P.reference = -1;
            droptokey();
        }
        checkkey();
    }
    // Noted before the loop below empties the queue.
    MovieLast.lastframe = P.queued ? P.queue[P.queued - 1].time : 0;
    while (P.queued && !P.stop) {
        int32_t now = clocknow();
        if (!showdue(now))
            waitfordue(now);
        checkkey();
    }
    if (P.stream >= 0) {
        // Until the sound's request is done, or its position stands still
        // for two seconds (sound that cannot be played must not hang here).
        int32_t out[4] = {0, 0, 0, 0}, last = -1;
        uint32_t still = getmilliseconds();
        while (!P.stop && SNDSTRM_requeststatus(P.soundrequest, out) >= 0 && out[0] != 3) {
            // Each change of position restarts the two seconds. The unsigned subtraction stays
            // right when the millisecond counter wraps.
            if (out[1] != last)
                last = out[1], still = getmilliseconds();
            else if (getmilliseconds() - still > 2000)
                break;
            runsystemtasks(0);
            plat_clocksleep(SLEEPSTEP);
            checkkey();
        }
        MovieLast.sound = out[0] == 3;
    }
    // Each early return above comes before open, so open and close stay paired.
    MovieOutput.close();
}

int32_t play(const char *path, int32_t noskip) {
    MovieLast = MovieStats{};
    P = Player{};
    P.noskip = noskip;
    int32_t quality = MOVIE_Quality(CpuSpeed);
    MovieOutput.begin();
    run(path, quality);
    freeall();
    const MovieStats &m = MovieLast;
    const char *name = std::strrchr(path, '\\');
    printf("velmora: movie %s: %d frames shown, %d dropped, %s\n", name ? name + 1 : path, m.shown,
           m.droppedlate + m.droppedtokey, m.result == 2 ? "refused" : m.sound ? "its sound played" : "no sound");
    fflush(stdout);
    return 0;
}

void playnamed(const char *name, int32_t noskip) {
    char path[300];
    snprintf(path, sizeof path, "%s\\%s", Folder, name);
    MOVIE_PlayFile(path, noskip);
}
}  // namespace

const MovieOutputTable MovieDisplayOutput = {displaybegin, displayopen, YUV_DisplayMethod, displayshow, displayclose};
MovieOutputTable MovieOutput = MovieDisplayOutput;

// The limits belong to the higher step: exactly 133000000 gives 2 and exactly 200000000 gives 3.
int32_t MOVIE_Quality(uint64_t hz) { return hz < 133000000 ? 1 : hz < 200000000 ? 2 : 3; }

void MOVIE_ClockStart(MovieClockRecord *clock, uint32_t now) { *clock = MovieClockRecord{now, 0, 0}; }

int32_t MOVIE_ClockRead(MovieClockRecord *c, uint32_t now, int32_t position) {
    int32_t t = int32_t(now - c->start);
    if (position < 0)
        return t;
    // A position that has not moved carries no news and is not weighed again; the clock keeps
    // running on system time.
    if (position > c->lastposition) {
        c->lastposition = position;
        // A running sum of the differences that loses an eighth each time, so a small steady drift
        // also builds up to a correction. At 40 ms apart it goes 40, 75, 106 and reaches 266 on
        // the thirteenth reading; start then moves by 33 ms and the sum begins again.
        c->offset = c->offset - c->offset / 8 + (position - t);
        if (c->offset > CLOCKSNAP || c->offset < -CLOCKSNAP) {
            c->start -= uint32_t(c->offset / 8);
            c->offset = 0;
            t = int32_t(now - c->start);
        }
    }
    return t;
}

// A null folder counts as empty, and a path longer than 255 characters is cut.
void MOVIE_SetFolder(const char *folder) { snprintf(Folder, sizeof Folder, "%s", folder ? folder : ""); }

int32_t MOVIE_PlayFile(const char *path, int32_t noskip) {
    if (!path || !fileexists(path)) {
        MovieLast = MovieStats{};
        MovieLast.result = 1;
        return 1;
    }
    return play(path, noskip);
}

void MOVIE_PlayIntro() {
    if (!Folder[0])
        return;
    playnamed(MovieLogoName, 1);
    playnamed(MovieIntroName, 0);
}

int32_t MOVIE_PlayClip(int32_t n) {
    if (n < 0 || n >= MOVIE_CLIPS || !Folder[0])
        return 1;
    char path[300];
    snprintf(path, sizeof path, "%s\\%s", Folder, MovieClipNames[n]);
    return MOVIE_PlayFile(path, 0);
}

void MOVIE_Nop() {}
