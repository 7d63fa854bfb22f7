// The sound driver library's interface: the version word, the eight
// callbacks the program hands it and the entry points the program looks up
// by name after loading it. The driver plays the program's mixed frames on
// the machine's sound output; it makes no 3D buffers, so all sound goes
// through the program's software mixer.
#pragma once
#include <cstdint>

constexpr int32_t SNDDRV_VERSION = 0x120004;   // 18.4

// Capability and mode bits.
enum : int32_t {
    SNDCAP_8MONO = 0x1, SNDCAP_8STEREO = 0x2, SNDCAP_16MONO = 0x4, SNDCAP_16STEREO = 0x8,
    SNDCAP_FORMATS = 0xF,
    SNDCAP_RATE0 = 0x100, SNDCAP_11025 = 0x200, SNDCAP_16000 = 0x400, SNDCAP_22050 = 0x800,
    SNDCAP_32000 = 0x1000, SNDCAP_44100 = 0x2000,
    SNDCAP_RATES = 0x3F00,
    SNDCAP_3D = 0x20000, SNDCAP_HWFX = 0x40000,
};

// The callbacks, in the order iSNDdirectsetfunctions takes them.
using SndRenderFunc = void (*)(void *buffer, int32_t frames);
using SndFreeChanFunc = void (*)(int32_t channel);
using SndPrintFunc = void (*)(const char *format, ...);
using SndServerFunc = void (*)();
using SndDirectionFunc = void (*)(int32_t azimuth, int32_t elevation, float *vector3);
using SndConvertFunc = int32_t (*)(const void *source, int32_t sourcerep, int32_t sourcechannels, int32_t first,
                                   int32_t last, int32_t frames, void *destination, int32_t destinationrep,
                                   int32_t destinationchannels);

// The entry points, in lookup order, by their plain names (decorated
// calling-convention names are not valid symbol names here).
using SndDllVersionEntry = int32_t (*)();
using SndSetFunctionsEntry = void (*)(SndRenderFunc render, SndFreeChanFunc freechan, SndPrintFunc abort,
                                      SndPrintFunc console, SndServerFunc server, SndPrintFunc debug,
                                      SndDirectionFunc direction, SndConvertFunc convert);
using SndCapsEntry = int32_t (*)(uint32_t window);
using SndStartEntry = int32_t (*)(int32_t mode, uint32_t window);
using SndStopEntry = void (*)();
using SndFxInitEntry = int32_t (*)(int32_t bustype, int32_t a, int32_t b);
using SndServeEntry = void (*)();
using SndCreate3dBufEntry = int32_t (*)(int32_t channels, int32_t format, int32_t rate, int32_t samples,
                                        int32_t loopstart, int32_t looplength, const void *data);
using SndRemoveBufEntry = void (*)(int32_t handle);
using SndPlay3dEntry = int32_t (*)(int32_t handle, int32_t channel, int32_t looped, int32_t frequency,
                                   int32_t volume, int32_t send, int32_t azimuth, int32_t elevation);
using SndPos3dEntry = void (*)(int32_t channel, int32_t azimuth, int32_t elevation);
using SndChannelValueEntry = void (*)(int32_t channel, int32_t value);   // vol, fxlevel, rate
using SndStopBufEntry = void (*)(int32_t channel);
using SndMixLatencyEntry = int32_t (*)();
using SndRecordStartEntry = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
using SndRecordPacketEntry = int32_t (*)(void *);
using SndRecordStopEntry = void (*)();
// Beyond the entry points above: moves up to bytes of the mixed output out of the
// capture backend (tests hear the mixer through it); 0 elsewhere.
using SndCaptureEntry = uint32_t (*)(void *buffer, uint32_t bytes);
// Also beyond them: what the output plays through ("sdl (pulseaudio)",
// "capture (kept, not heard)"), "" while it is stopped.
using SndOutputEntry = const char *(*)();

#define SNDDRV_ENTRY_NAMES                                                                                  \
    X(caps, "iSNDdirectcaps") X(start, "iSNDdirectstart") X(stop, "iSNDdirectstop")                          \
    X(fxinit, "iSNDdirectfxinit") X(serve, "iSNDdirectserve") X(create3dbuf, "iSNDdirectcreate3dbuf")         \
    X(removebuf, "iSNDdirectremovebuf") X(play3d, "iSNDdirectplay3d") X(pos3d, "iSNDdirectpos3d")             \
    X(vol, "iSNDdirectvol") X(fxlevel, "iSNDdirectfxlevel") X(rate, "iSNDdirectrate")                         \
    X(stopbuf, "iSNDdirectstopbuf") X(mixlatency, "iSNDdirectmixlatency")                                     \
    X(recordstart, "iSNDdirectrecordstart") X(recordpacket, "iSNDdirectrecordpacket")                         \
    X(recordstop, "iSNDdirectrecordstop")
