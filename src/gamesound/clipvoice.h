// The ambience clip voice: the ballpark's voices (announcer, hecklers, usher,
// vendor, rallies, organ) played one clip at a time. A picker sets the
// voice's record and asks for a clip; its bytes are read in the background
// into the audio manager's clip bank, added as a bank and played once the
// read has finished; while it plays it can follow a point in the world.
// And the commentary speech stream's small status calls.
#pragma once
#include <cstdint>

#include "mix/soundplay.h"

struct AmbienceClipVoiceRecord {
    SndPlayOpts play;
    int32_t base;          // the volume last given to AUDIO_ClipSet3d
    int32_t pending;       // a read was asked for and has not become a voice
    int32_t hassource;
    int32_t source[3];     // the point the playing clip follows (copied)
    int32_t bank;          // the clip's bank while it plays, -1 none
    int32_t handle;        // -1 none
};
extern AmbienceClipVoiceRecord AmbienceClipVoice;

void AUDIO_ClipOptsInit();
void AUDIO_ClipSet3d(int32_t volume, int32_t azimuth, int32_t elevation);
void AUDIO_ClipSetPan(int32_t volume, int32_t pan);
void AUDIO_ClipSetVolume(int32_t volume);
void AUDIO_ClipSetBend(int32_t bend);
void AUDIO_ClipAimAt(int32_t volume, const int32_t point[3]);
void AUDIO_ClipSetSource(const int32_t *point);   // copied; null: none
int32_t AUDIO_ClipReady();                         // 1 when a new clip may start
// entry: one 8-byte {offset, size} record of an offset table, already checked
// against the archive. The request id, or -1 when the voice is busy or the read
// cannot start.
int32_t AUDIO_ClipLoad(const char *archive, const uint32_t entry[2], int32_t patch);
void AUDIO_ClipServiceNow();
void AUDIO_ClipUpdate();
void AUDIO_ClipCancelPending();
void AUDIO_ClipReset();   // game start: no bank, no voice, nothing pending

int32_t AUDIO_StreamMsBuffered(int32_t stream);
void AUDIO_SpeechStop();
int32_t AUDIO_SpeechQueueEmpty();
