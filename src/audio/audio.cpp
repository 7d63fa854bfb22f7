/*
 * Drives the sound library from one shared state record, AudioState. AUDIO_Init has to succeed
 * first, because soundon gates the opening of streams and the loading of banks. Callers then raise
 * numbered events, which AUDIO_Event turns into bank loads, stream changes or effects. Volumes are
 * worked out from AudioOptions at each use, so a changed option is heard only when a volume is
 * next set. AUDIO_Service has to be called regularly to restart the menu music, and a clip bank
 * goes through request, poll and free in that order.
 */
#include "audio/audio.h"

#include <cstdio>
#include <cstring>

#include "audio/gamesound.h"
#include "cmn/abort.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "drivers/sounddriver.h"
#include "mix/crowd.h"
#include "mix/effects.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "mix/stream.h"
#include "plat/files.h"
#include "win/async.h"
#include "win/files.h"

int32_t CommentaryOn = 0;

namespace {

AudioSettings Defaults = {65536, 65536, 65536, 65536, 0, 0};
char Sfx[260] = "", Music[260] = "", Speech[260] = "";
// One buffer serves each call of path(), so a returned name holds only until the next call; copy
// it to keep it longer, as AsyncPath does.
char Path[520];
char AsyncPath[260] = "";   // the clip bank being loaded, for its message

const char *path(const char *folder, const char *name) {
    snprintf(Path, sizeof Path, "%s%s%s", folder, folder[0] ? "\\" : "", name);
    return Path;
}

bool commentary() { return CommentaryOn != 0; }

// Does nothing with commentary switched off or no stream open, so callers may use it without
// checking first.
void closestream() {
    AudioStateRecord &s = AudioState;
    if (!commentary() || !s.streamopen)
        return;
    // A two-second fade, then at least 120 ticks; bounded, so a stopped
    // timer or server cannot hold the game here.
    uint32_t start = TimerTicks.load();
    SNDSTRM_autovol(s.stream, 2000, 0);
    for (int32_t spins = 0; spins < 200000; ++spins) {
        runsystemtasks(0);
        bool quiet = SNDSTRM_currentvol(s.stream) <= 0;
        if (quiet && (TIMERHZ.load() == 0 || TimerTicks.load() - start >= 120))
            break;
        // The 600-tick limit ends the wait even if the volume never reaches zero. The differences
        // are unsigned, so they stay right when the tick counter wraps.
        if (TIMERHZ.load() == 0 || TimerTicks.load() - start > 600)
            break;
        waitticks(1);
    }
    // The stream was created inside streambuffer, so it has to be destroyed before that memory is
    // released.
    SNDSTRM_destroy(s.stream);
    purgememadr(s.streambuffer);
    s.streambuffer = nullptr;
    s.streamopen = 0;
}

uint32_t streamsize() {
    // The record, its request table and packet player, and the chunk
    // stream's control part, on top of the ring.
    return AUDIO_STREAMBYTES + 16384 + STREAM_controlsize(33, 1, 1);
}

// Closes the old stream first, so its buffer is released before a new one is reserved. On a
// failure streamopen stays 0, which is what the other stream code tests before using the handle.
void openstream() {
    AudioStateRecord &s = AudioState;
    if (!s.soundon)
        return;
    closestream();
    uint32_t size = streamsize();
    s.streambuffer = reservememadr("StreamBuffer", int32_t(size), 0);
    if (!s.streambuffer)
        return;
    SNDplaysetdef(&s.streamplay);
    s.streamplay.vol = uint8_t(AUDIO_CommentaryVolume());
    int32_t h = SNDSTRM_create(&s.streamplay, 32, 32, s.streambuffer, size);
    if (h < 0) {
        purgememadr(s.streambuffer);
        s.streambuffer = nullptr;
        return;
    }
    s.stream = h;
    s.streamopen = 1;
}

// Sets the music level over the commentary level that openstream gave the stream. An odd
// musictrack picks ZXMENU.ASF and an even one ZXMENU2.ASF, so from the default 0 the first start
// plays ZXMENU2.ASF and the next ZXMENU.ASF.
void startmusic() {
    AudioStateRecord &s = AudioState;
    if (!s.streamopen)
        return;
    SNDSTRM_vol(s.stream, AUDIO_MusicVolume());
    const char *name = (AudioOptions->musictrack & 1) ? "ZXMENU.ASF" : "ZXMENU2.ASF";
    const char *p = path(Music, name);
    if (fileexists(p))
        SNDSTRM_queuefile(s.stream, 100, p, 0);
    // Counts up even when the file is missing, so the next try takes the other track. The 8-bit
    // wrap from 255 to 0 keeps the alternation.
    AudioOptions->musictrack++;
}

void freebank() {
    AudioStateRecord &s = AudioState;
    // None is -1: 0 is a valid bank handle.
    if (s.bank >= 0)
        cSNDbankremove(s.bank);
    purgememadr(s.bankcopy);
    s.bankcopy = nullptr;
    s.bank = -1;
}

// A bank file that cannot be used is named with its fault; the game goes
// on without its sounds.
void refusebank(const char *p, const char *fault) {
    // Shows the translated path when there is one, otherwise the name in the game's own form.
    char native[520];
    fprintf(stderr, "velmora: warning: the sound bank %s is refused (%s); its sounds are left out\n",
            plat_translatepath(p, native, sizeof native) ? native : p, fault);
}

// Fills the single bank slot: a = 0 loads the ball game's bank, a = 1 the front end's, and other
// values take an image already in memory.
void addbank(int32_t a, int32_t b, intptr_t c) {
    AudioStateRecord &s = AudioState;
    if (!s.soundon)
        return;
    void *image;
    uint32_t size;
    const char *p = nullptr;
    if (a == 0 || a == 1) {
        const char *name = a == 1 ? "ZSNDFRNT.GEN" : s.banks3d ? "ZS3DBANK.GEN" : "ZSNDBANK.GEN";
        p = path(Sfx, name);
        image = fileexists(p) ? loadfileadr(p, 0) : nullptr;
        // LastLoadSize belongs to the latest load, so it is read before anything else can load a
        // file.
        size = LastLoadSize;
        if (!image && fileexists(p) && sizeoffile(p) == 0)
            refusebank(p, "it is empty, 0 bytes");
    } else {
        // A bank image in memory: c its address, b its size.
        image = reinterpret_cast<void *>(c);
        size = uint32_t(b);
    }
    if (!image)
        return;
    // The old bank goes only once a new image is in hand: a missing file leaves it in place, while
    // an image refused below leaves the slot empty.
    freebank();
    int8_t bank = -1;
    int32_t r = SNDbankadd(&bank, image, size);
    if (r < 0) {
        if (p && SNDbankfault()[0])
            refusebank(p, SNDbankfault());
        if (a == 0 || a == 1)
            purgememadr(image);
        return;
    }
    s.bank = bank;
    // On result 7 a copy of the header is enough to keep, so the full image loaded here is
    // released. If the copy cannot be made, the whole image is kept instead.
    if (r == 7) {
        int32_t hs = SNDbankheadersize(bank);
        void *copy = hs > 0 ? reservememadr("bhdr", hs, 0x10) : nullptr;
        if (copy && SNDbankheadercopy(copy, bank) == 0) {
            if (a == 0 || a == 1)
                purgememadr(image);
            s.bankcopy = copy;
            return;
        }
        purgememadr(copy);
    }
    // An image passed in by the caller is not recorded, so freebank will not release memory that
    // belongs to the caller.
    s.bankcopy = (a == 0 || a == 1) ? image : nullptr;
}

}  // namespace

AudioSettings *AudioOptions = &Defaults;
// The initialisers go by position; the -1 values are stream, bank, preview, asyncrequest and
// asyncbank. A field added to the record needs its value at the same place here.
AudioStateRecord AudioState = {0, 0, 0, -1, nullptr, -1, 0, 0, {}, {}, nullptr, 0, -1, nullptr, -1, -1};

void AUDIO_SetFolders(const char *sfx, const char *music, const char *speech) {
    snprintf(Sfx, sizeof Sfx, "%s", sfx ? sfx : "");
    snprintf(Music, sizeof Music, "%s", music ? music : "");
    snprintf(Speech, sizeof Speech, "%s", speech ? speech : "");
}

// Scales a level by a 16.16 option, with the product in 64 bits: effects at 32768 (half) and level
// 64 give 32.
int32_t AUDIO_EffectsVolume(int32_t level) { return int32_t((uint64_t(AudioOptions->effects) * uint32_t(level)) >> 16); }
// At full volume 65536 this gives 70, then 70 * 5 / 8 = 43.
int32_t AUDIO_MusicVolume() { return int32_t((uint64_t(AudioOptions->music) * 70) >> 16) * 5 / 8; }
// At full volume this gives 64 * 3 / 4 = 48.
int32_t AUDIO_CommentaryVolume() { return int32_t((uint64_t(AudioOptions->commentary) * 64) >> 16) * 3 / 4; }
// At full volume the crowd is 56 / 2 = 28, or 56 / 3 = 18 with 3D sound switched on.
int32_t AUDIO_CrowdVolume() {
    int32_t v = int32_t((uint64_t(AudioOptions->crowd) * 56) >> 16);
    return AudioOptions->sound3d ? v / 3 : v / 2;
}

void AUDIO_Init() {
    AudioStateRecord &s = AudioState;
    if (s.soundon)
        return;
    int32_t caps = SNDcaps(-1);
    if (caps <= 0)
        return;   // no driver or no device: sound stays off
    int32_t mode = 0;
    if (caps & SNDCAP_3D) {
        s.banks3d = 1;
        mode |= SNDCAP_3D;
    }
    s.effectshw = (caps & SNDCAP_HWFX) ? 1 : 0;
    int32_t rate = 0, format = 0;
    // The first offered entry in list order wins, so 22050 is taken even where 44100 is offered
    // too. The format loop works the same way, 16-bit stereo first.
    for (int32_t r : {SNDCAP_22050, SNDCAP_16000, SNDCAP_11025, SNDCAP_RATE0, SNDCAP_44100})
        if (!rate && (caps & r))
            rate = r;
    for (int32_t f : {SNDCAP_16STEREO, SNDCAP_8STEREO, SNDCAP_16MONO, SNDCAP_8MONO})
        if (!format && (caps & f))
            format = f;
    if (!rate || !format) {
        fprintf(stderr, "AUDIO_Init - the sound device offers no usable rate or format\n");
        exitprogram();
    }
    SNDsetvoices(24);
    SNDinit(mode | rate | format, 0);
    initasync(20, 0x2000);
    SNDplaysetdef(&s.play);
    s.play.fxlevel0 = 0;
    // Set last, so the functions that test soundon stay idle until the library is set up.
    s.soundon = 1;
}

// Reuses the play record prepared by AUDIO_Init, changing only bank, patch and volume. The volume
// is held to 0..127 before it is narrowed to 8 bits: 200 becomes 127 and -5 becomes 0.
int32_t AUDIO_Play(int32_t bank, int32_t patch, int32_t volume) {
    AudioState.play.bank = int8_t(bank);
    AudioState.play.patch = patch;
    AudioState.play.vol = uint8_t(volume < 0 ? 0 : volume > 127 ? 127 : volume);
    return SNDplay(&AudioState.play);
}

int32_t AUDIO_PlayEffect(int32_t patch, int32_t volume) { return AUDIO_Play(AudioState.bank, patch, volume); }

void AUDIO_Stop(int32_t handle) { SNDstop(handle); }

int32_t AUDIO_SpeechStreamOpen() { return AudioState.streamopen ? 1 : 0; }

int32_t AUDIO_SpeechIdle() {
    // The ball game asks this whether or not sound was ever started: with no
    // options set only the commentary switch answers, and with no stream open
    // nothing can be queued.
    if (!CommentaryOn || (AudioOptions && AUDIO_CommentaryVolume() == 0))
        return -1;
    if (!AudioOptions || !AudioState.streamopen)
        return 1;
    int32_t status[3] = {};
    SNDSTRM_status(AudioState.stream, status);
    return status[0] == 0 ? 1 : 0;
}

// Restarts the menu music in two steps: one call notes when the stream was found idle, and a later
// call starts the next track. Idle at tick 1000 means a restart on the first call from tick 1121.
void AUDIO_Service() {
    runsystemtasks(0);
    AudioStateRecord &s = AudioState;
    if (!commentary() || !s.menumusic || !s.streamopen)
        return;
    if (s.restarttime == 0) {
        int32_t status[3] = {};
        SNDSTRM_status(s.stream, status);
        // A tick count of 0 is stored as 1, because 0 in restarttime means no restart is pending.
        if (status[0] == 0)
            s.restarttime = TimerTicks.load() ? TimerTicks.load() : 1;
    } else if (TimerTicks.load() - s.restarttime > 120) {
        s.restarttime = 0;
        startmusic();
    }
}

int32_t AUDIO_HasEffects() { return AudioState.effectshw; }

// Only with hardware effects, which this driver does not offer: the
// software effect bus has no reverb of its own to choose.
int32_t AUDIO_StadiumReverbType(int32_t stadium) {
    return stadium == 12 || stadium == 13 || stadium == 21 || stadium == 27 ? 17 : 13;
}

// The mixer's own reverb is heard whatever the driver offers; only a driver
// with effects of its own takes the effect over, and is given time to set up.
void AUDIO_SetStadiumReverb(int32_t stadium) {
    if (!AudioState.soundon)
        return;
    SNDfxinitbus(0, 127, AUDIO_StadiumReverbType(stadium), -1, -1);
    if (!AudioState.effectshw)
        return;
    SNDfxsoftwaresend(0);
    waitticks(120);
}

// Null when the file is missing. The image is not recorded in AudioState, so releasing it is left
// to the caller.
void *AUDIO_LoadCrowdBank() {
    const char *p = path(Sfx, AudioState.banks3d ? "ZS3DCRWD.GEN" : "ZSNDCRWD.GEN");
    return fileexists(p) ? loadfileadr(p, 0) : nullptr;
}

// Without an entry the whole file is loaded and the loader supplies the block; with one, only that
// segment is read into a block reserved here. AUDIO_ClipBankPoll tells the two apart by
// asyncblock, so the previous clip bank has to be freed before a new request.
int32_t AUDIO_ClipBankRequest(const char *p, const uint32_t *entry) {
    AudioStateRecord &s = AudioState;
    if (!s.soundon)
        return -1;
    snprintf(AsyncPath, sizeof AsyncPath, "%s", p ? p : "");
    if (!entry) {
        s.asyncrequest = int32_t(asyncloadfile(p, 0));
    } else {
        s.asyncblock = reservememadr("AsyncBank", int32_t(entry[1]), 0);
        if (!s.asyncblock)
            return -1;
        setasyncfile(p);
        s.asyncrequest = int32_t(asyncloadsegment(entry[0], s.asyncblock, entry[1]));
    }
    return s.asyncrequest;
}

int32_t AUDIO_ClipBankPoll() {
    AudioStateRecord &s = AudioState;
    if (s.asyncrequest < 0)
        return s.asyncbank;
    // A status of zero or less goes straight back to the caller and the request stays set, so the
    // next poll asks again.
    int32_t status = getasyncreadstatus(uint32_t(s.asyncrequest));
    if (status <= 0)
        return status;
    uint32_t size = s.asyncblock ? 0 : LastLoadSize;
    if (!s.asyncblock)
        s.asyncblock = getasyncreadadr(uint32_t(s.asyncrequest));
    // Cleared before the bank is added, so later polls return asyncbank and the bank is not added
    // twice. A refused image stays in asyncblock until AUDIO_ClipBankFree.
    s.asyncrequest = -1;
    int8_t bank = -1;
    if (s.asyncblock && SNDbankadd(&bank, s.asyncblock, size ? size : memblocksize(s.asyncblock)) >= 0)
        s.asyncbank = bank;
    else if (s.asyncblock && SNDbankfault()[0])
        refusebank(AsyncPath, SNDbankfault());
    return s.asyncbank;
}

// Drops only the request; a block reserved for a segment stays until AUDIO_ClipBankFree.
void AUDIO_ClipBankCancel() {
    if (AudioState.asyncrequest >= 0)
        cancelasyncload(uint32_t(AudioState.asyncrequest));
    AudioState.asyncrequest = -1;
}

void AUDIO_ClipBankFree() {
    AudioStateRecord &s = AudioState;
    if (s.asyncbank >= 0)
        cSNDbankremove(s.asyncbank);
    s.asyncbank = -1;
    purgememadr(s.asyncblock);
    s.asyncblock = nullptr;
}

void (*AUDIO_ClipCancelHook)() = nullptr;

// The clip voice hears of the cancel before the load itself is dropped.
void AUDIO_ClipCancel() {
    if (AUDIO_ClipCancelHook)
        AUDIO_ClipCancelHook();
    AUDIO_ClipBankCancel();
}

// Cancels first, because a load still running may be writing into the block that is then freed.
void AUDIO_ClipFreeAll() {
    AUDIO_ClipCancel();
    AUDIO_ClipBankFree();
}

int32_t AUDIO_ClipBankId() { return AudioState.asyncbank; }

// Once the commentary has filled its hooks it sets its own volume; the stream is adjusted directly
// only without them.
void PBP_RefreshVolume() {
    if (PBP_Hooks)
        PBP_Hooks->refreshvolume();
    else if (AudioState.streamopen)
        SNDSTRM_vol(AudioState.stream, AUDIO_CommentaryVolume());
}

void AUDIO_Event(int32_t code, int32_t a, int32_t b, intptr_t c) {
    AudioStateRecord &s = AudioState;
    auto effect = [](int32_t patch) { AUDIO_PlayEffect(patch, AUDIO_EffectsVolume(64)); };
    switch (code) {
    // Resets the fields without releasing anything, so whatever they held must already have been
    // freed.
    case 1:
        s.stream = -1;
        s.bankcopy = nullptr;
        s.bank = -1;
        s.menumusic = 0;
        s.restarttime = 0;
        break;
    // Ends the clip load and the stream but leaves the effects bank, which event 4 removes.
    case 2:
        AUDIO_ClipCancel();
        AUDIO_ClipBankFree();
        closestream();
        s.menumusic = 0;
        break;
    case 3: addbank(a, b, c); break;
    case 4: freebank(); break;
    case 5: openstream(); break;
    case 6:
        // The top bit of a chooses the file and the low 31 bits go on as the last argument:
        // 0x80001000 queues ZZZZPBYP.BIG with 0x1000. The test for -1 has to come first, as that
        // value has the top bit set too.
        if (a != -1 && commentary() && s.streamopen) {
            const char *name = (uint32_t(a) & 0x80000000u) ? "ZZZZPBYP.BIG" : "ZYZZPBYP.BIG";
            SNDSTRM_queuefile(s.stream, 100, path(Speech, name), uint32_t(a) & 0x7FFFFFFF);
        }
        break;
    case 7:
    case 1016: closestream(); break;
    case 100:
    case 101:
    case 102: effect(64); break;
    case 103:
        effect(65);
        SNDcrowdvol(AUDIO_CrowdVolume());
        break;
    case 1001:
        effect(3);
        effect(5);
        break;
    case 1005: effect(0); break;
    case 1006: effect(1); break;
    case 1007:
    case 1014: effect(4); break;
    case 1008:
    case 1009: effect(6); break;
    case 1015:
        openstream();
        startmusic();
        // Lets AUDIO_Service restart the music when a track runs out.
        s.menumusic = 1;
        break;
    case 1019:
        if (s.streamopen)
            SNDSTRM_vol(s.stream, AUDIO_MusicVolume());
        break;
    case 1020:
        // In the menus the stream carries music, so a sample effect is played at the new
        // commentary level, after the previous sample is turned down so that the two do not pile
        // up.
        if (s.menumusic) {
            SNDautovol(s.preview, 5, -1);
            s.preview = AUDIO_PlayEffect(20, AUDIO_CommentaryVolume());
        } else {
            PBP_RefreshVolume();
        }
        break;
    default: break;
    }
}

int32_t AUDIO_Has3DSound() { return AudioState.banks3d; }
