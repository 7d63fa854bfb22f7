/*
 * Runs the single voice for ballpark clips as a small state machine over one shared record.
 * AUDIO_ClipLoad requests a bank and marks it pending, AUDIO_ClipServiceNow polls the read and
 * starts the sound, and AUDIO_ClipReady frees the bank once the sound is done. The setters store
 * play options in the record, and these must be in place before the service step starts the clip.
 * AUDIO_ClipUpdate re-aims a playing clip that has a source. The last functions deal with streams,
 * not clips.
 */
#include "gamesound/clipvoice.h"

#include "audio/audio.h"
#include "gamesound/core.h"
#include "gamesound/soundlib.h"

AmbienceClipVoiceRecord AmbienceClipVoice = {{}, 0, 0, 0, {}, -1, -1};

namespace {
AmbienceClipVoiceRecord &cv() { return AmbienceClipVoice; }
int32_t cap127(int32_t v) { return v > 127 ? 127 : v < 0 ? 0 : v; }
void freebank() {
    SoundLib.clipbankfree();
    cv().bank = -1;
}
}  // namespace

void AUDIO_ClipOptsInit() {
    SNDplaysetdef(&cv().play);
    cv().play.fxlevel0 = SOUND_EFFECTLEVEL;
}

// Resets the record alone: it frees no bank and stops no voice, so SOUND_FreeBanksNow frees the
// bank first.
void AUDIO_ClipReset() {
    AUDIO_ClipOptsInit();
    cv().base = 0;
    cv().pending = 0;
    cv().hassource = 0;
    cv().bank = -1;
    cv().handle = -1;
}

void AUDIO_ClipSet3d(int32_t volume, int32_t azimuth, int32_t elevation) {
    cv().base = volume;
    cv().play.vol = uint8_t(cap127(SOUND_ByCrowd(volume)));
    cv().play.azimuth = uint16_t(azimuth);
    cv().play.elevation = int16_t(elevation);
    cv().play.bend = 64;
    cv().play.use3d = 1;
}

void AUDIO_ClipSetPan(int32_t volume, int32_t pan) {
    cv().play.vol = uint8_t(cap127(SOUND_ByCrowd(volume)));
    cv().play.pan = uint8_t(pan);
    cv().play.bend = 64;
    cv().play.use3d = 0;
}

void AUDIO_ClipSetVolume(int32_t volume) { cv().play.vol = uint8_t(cap127(SOUND_ByEffects(volume))); }
void AUDIO_ClipSetBend(int32_t bend) { cv().play.bend = uint8_t(bend); }

void AUDIO_ClipAimAt(int32_t volume, const int32_t point[3]) {
    SndPlayOpts r;
    SNDplaysetdef(&r);
    int32_t distance = SOUND_Position(&r, point);
    AUDIO_ClipSet3d(AUDIO_DistanceVolume(volume, distance), r.azimuth, 0);
}

// Copies the point, so a caller may pass a local array; null ends the following.
void AUDIO_ClipSetSource(const int32_t *point) {
    cv().hassource = point ? 1 : 0;
    if (point)
        for (int32_t i = 0; i < 3; ++i)
            cv().source[i] = point[i];
}

int32_t AUDIO_ClipReady() {
    bool bank = cv().bank >= 0 || cv().pending;
    bool voice = cv().handle != -1;
    if (!bank && !voice)
        return 1;
    // A bank without a voice is a clip still being loaded, which counts as busy.
    if (bank != voice)
        return 0;
    if (SoundLib.done(cv().handle)) {
        freebank();
        cv().handle = -1;
        return 1;
    }
    return 0;
}

int32_t AUDIO_ClipLoad(const char *archive, const uint32_t entry[2], int32_t patch) {
    AUDIO_ClipSetSource(nullptr);
    if (!AUDIO_ClipReady())
        return -1;
    int32_t id = SoundLib.clipbankrequest(archive, entry);
    if (id < 0)
        return -1;
    cv().play.patch = patch;
    cv().pending = 1;
    return id;
}

void AUDIO_ClipServiceNow() {
    if (!cv().pending)
        return;
    int32_t r = SoundLib.clipbankpoll();
    if (r == 0)
        return;
    cv().pending = 0;
    if (r < 0) {
        freebank();   // a failed read leaves the voice idle at once
        return;
    }
    cv().bank = r;
    cv().play.bank = int8_t(r);
    cv().handle = SoundLib.play(&cv().play);
    if (cv().handle < 0) {
        // A failure code becomes exactly -1, because AUDIO_ClipReady takes any other value for a
        // started voice.
        cv().handle = -1;
        freebank();
    }
}

void AUDIO_ClipUpdate() {
    if (cv().handle == -1 || !cv().hassource || SoundLib.done(cv().handle))
        return;
    SndPlayOpts r;
    SNDplaysetdef(&r);
    int32_t distance = SOUND_Position(&r, cv().source);
    SoundLib.pos3d(cv().handle, r.azimuth, 0);
    SoundLib.vol(cv().handle, cap127(SOUND_ByCrowd(AUDIO_DistanceVolume(cv().base, distance))));
}

void AUDIO_ClipCancelPending() {
    if (!cv().pending)
        return;
    cv().pending = 0;
    SoundLib.clipbankcancel();
}

int32_t AUDIO_StreamMsBuffered(int32_t stream) {
    // Zeroed first, so the result is 0 if the status call fills nothing in.
    int32_t status[3] = {};
    SoundLib.streamstatus(stream, status);
    return status[2];
}

void AUDIO_SpeechStop() {
    if (AudioState.streamopen)
        SoundLib.streamstop(AudioState.stream);
}

int32_t AUDIO_SpeechQueueEmpty() {
    // With no stream open nothing can be queued, so that counts as empty.
    if (!AudioState.streamopen)
        return 1;
    int32_t status[3] = {};
    SoundLib.streamstatus(AudioState.stream, status);
    return status[0] == 0 ? 1 : 0;
}
