// What the game sound asks of the sound library, the crowd engine and the
// audio manager's clip bank, as one table of operations: the game's build
// fills it with the library's own calls, tests with a recorder. And the
// listener: the view the sounds are heard from, filled by the scene above.
#pragma once
#include <cstdint>

#include "mix/soundplay.h"

struct SoundLibrary {
    int32_t (*play)(const SndPlayOpts *opts);   // a handle, or negative
    int32_t (*vol)(int32_t handle, int32_t vol);
    int32_t (*autovol)(int32_t handle, int32_t ticks, int32_t target);
    int32_t (*pitchbend)(int32_t handle, int32_t bend);
    int32_t (*pos3d)(int32_t handle, int32_t azimuth, int32_t elevation);
    int32_t (*stop)(int32_t handle);
    int32_t (*done)(int32_t handle);            // 1 when the voice has ended
    uint32_t (*playingmask)();
    int32_t (*mastervol)(int32_t vol);
    int32_t (*bankadd)(int8_t *bank, void *image, uint32_t size);
    int32_t (*bankremove)(int32_t bank);
    // the crowd engine
    int32_t (*crowdinit)(int32_t bank, const void *file, uint32_t size);
    int32_t (*crowdstart)(int32_t vol);
    int32_t (*crowdevent)(int32_t event);
    int32_t (*crowdcontrol)(int32_t level);
    int32_t (*crowdpause)(int32_t ticks);
    int32_t (*crowdvol)(int32_t vol);
    void (*crowdshutdown)();
    // the audio manager's one background-read clip bank and its files
    int32_t (*clipbankrequest)(const char *path, const uint32_t *entry);   // {offset, size}; id or negative
    int32_t (*clipbankpoll)();    // negative failed, 0 reading, else the bank id
    void (*clipbankcancel)();
    void (*clipbankfree)();
    void *(*loadcrowdbank)(uint32_t *size);   // the crowd bank image (the caller frees), null when none
    void *(*loadfile)(const char *path, uint32_t *size);   // a whole file, null when missing or empty
    void (*freefile)(void *block);
    uint32_t (*filesize)(const char *path);   // 0 when missing
    // the commentary's speech stream
    int32_t (*streamstatus)(int32_t stream, int32_t out[3]);
    int32_t (*streamstop)(int32_t stream);
};
extern SoundLibrary SoundLib;
extern const SoundLibrary SoundLibDefaults;

// The listener: the eye point (field units) and the view's two angles
// (65536 a turn), the heading first. Until the scene fills the hook the
// listener stands at home plate looking out to the field.
struct SoundListener {
    int32_t eye[3];
    int32_t heading, pitch;
};
extern void (*SOUND_ListenerHook)(SoundListener *view);
SoundListener SOUND_Listener();
