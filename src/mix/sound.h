// The sound library's core: capabilities and start-up, the start and stop of
// the sound driver on the main window's thread, the 100 Hz server that
// animates voices and runs clients, the one lock that guards the whole
// library, and the per-channel platform records that route volume, position,
// pitch and stop to the software mixer.
#pragma once
#include <cstdint>

#include "cmn/lock.h"

// Error codes (answered negated).
enum : int32_t {
    SND_NODRIVER = -1,      // driver library missing or without its version entry
    SND_BADMETHOD = -7,     // unsupported play method or sample format
    SND_INVALID = -8,       // invalid handle, bank, patch, stream or request; no valid rate
    SND_NOSLOT = -9,        // no free voice, bank handle, stream slot or packet player
    SND_NOTINIT = -10,
    SND_VERSION = -11,      // driver library version mismatch
    SND_FULL = -13,
    SND_BADREP = -15,
    SND_ORDER = -16,        // out of order; timer or main window missing at start-up
};

constexpr int32_t SND_VOICES = 32;
constexpr int32_t SND_CLIENTS = 6;
constexpr uint32_t SND_MESSAGE = 0x8200;   // the driver start/stop hand-shake
constexpr char SND_DRIVERNAME[] = "kxcsnd";

using SndClient = void (*)();

struct SndLibState {
    uint8_t initialised;
    uint8_t mastervolume;   // 0..127
    uint8_t maxvoices;      // 1..32
    uint8_t inserver;
    uint8_t lockdepth;
    uint8_t clientcount;
    uint32_t serverticks;
    uint32_t spare;
    LockRecord *lock;
    void (*server)();
    SndClient clients[SND_CLIENTS];
    // Shut-down hooks, each set by its module when first used.
    void (*bankhook)(int32_t bank);   // -1 removes every bank
    void (*crowdhook)();
    void (*streamhook)();
};
extern SndLibState SndLib;

// Play methods of a channel.
enum : uint8_t { SND_MIXPAN = 0, SND_MIXSURROUND = 1, SND_MIXNO3D = 2, SND_HW3D = 3 };

struct SndChannel {
    uint16_t rate;
    uint8_t bits;
    uint8_t channels;
    uint8_t compression;
    uint8_t method;
    uint8_t panmode;    // nonzero: position from the voice's pan; 0: from the azimuth
    uint8_t spare;
    int8_t lastleft, lastright;   // signed gains of the surround encoder
    uint16_t azimuth;
    uint32_t samples;
};
extern SndChannel SndChannels[SND_VOICES];

// What the server and the platform calls need of a library voice; the
// player fills the rest.
// An envelope is a table of segments of two little-endian i32: ticks
// (negative: hold for ever) and level 0..127; it lives in a bank, so it is
// read byte by byte. This record has the same bytes on this machine.
struct SndEnvSegment {
    int32_t ticks;
    int32_t level;
};
constexpr int32_t SND_ENVSEGMENT = 8;
struct SndVoice {
    int32_t handle;          // serial | voice; -1 for a member voice
    uint32_t members;        // bit mask of the allocation's other voices
    uint16_t patch;
    uint8_t bank;
    uint8_t timbre;
    uint8_t state;           // 0 free, 1 playing, 2 finished but held for its group
    uint8_t playtype;
    uint8_t priority;
    uint8_t pan;
    uint32_t timestamp;
    int32_t rampdelta, ramptarget, rampcurrent;   // 16.16
    int32_t envdelta, envlevel, envticks;         // 16.16 level
    int8_t volume;           // velocity-scaled timbre volume
    uint8_t finalvolume;
    uint8_t timbrepan;
    uint8_t bend;
    uint8_t envcount, envindex;
    uint8_t tag8;
    int8_t panscale;
    uint8_t sendscale;
    uint8_t fxlevel0;
    uint8_t master;
    uint8_t group;
    uint16_t vlfolength, vlfopos;
    uint16_t plfolength, plfopos;
    uint8_t leader;
    uint8_t panmode;
    const uint8_t *envelope;   // segments of SND_ENVSEGMENT bytes
    const uint8_t *volumecurve;
    const int8_t *pancurve, *bendcurve, *volumelfo, *pitchlfo;
    int16_t pitchdepth;
    uint16_t bendrange;      // cents
    int16_t pitch;           // cents
    uint16_t cachedpitch;    // 4.12, 0 = recompute
    uint16_t basepitch;      // 4.12, from the options
    uint16_t finalpitch;     // 4.12
};
extern SndVoice SndVoices[SND_VOICES];

// Start-up and shut-down (main thread).
int32_t SNDcaps(int32_t ignored);                 // capability word | 0x10000, or negative
int32_t SNDsetvoices(int32_t count);              // before SNDinit only
int32_t SNDinit(int32_t flags, int32_t ignored);  // 0, or a negative status
int32_t SNDrestore();
void audiofocushandler(int32_t active);
// The folder the driver library is loaded from (default: the program's own
// folder) and its name, which must not hold a path separator.
void SNDsetdriverfolder(const char *folder);
void SNDsetdrivername(const char *name);
int32_t iSNDloaddll();     // 0, -1 or -11
void iSNDunloaddll();
int32_t iSNDverifymode(int32_t flags, int32_t ignored);   // the mode word, 0 when none fits
int32_t iSNDinit(int32_t mode);
// The rate of the accepted mode in Hz, 0 before start-up.
int32_t iSNDoutputrate();
int32_t iSNDacceptedmode();
// The driver's own buffers (play method 3): nothing when no driver is loaded.
void iSNDdriverstopbuf(int32_t channel);
void iSNDdrivervol(int32_t channel, int32_t volume);
// The driver library's effect entries; nothing (0) when it has none.
int32_t iSNDdriverfxinit(int32_t type, int32_t value1, int32_t value2);
void iSNDdriverfxlevel(int32_t channel, int32_t send);
void iSNDdriverpos3d(int32_t channel, int32_t azimuth, int32_t elevation);
void iSNDdriverrate(int32_t channel, int32_t frequency);
// The driver's capture entry, for tests: mixed output bytes moved out.
uint32_t iSNDcapture(void *buffer, uint32_t bytes);
// What the running driver's output plays through ("sdl (pulseaudio)",
// "capture (kept, not heard)"); "" when the library is not running or the
// driver does not say.
const char *SNDoutputname();

// The lock.
void iSNDenteraudio();
void iSNDleaveaudio();
struct SndLockHold {
    SndLockHold() { iSNDenteraudio(); }
    ~SndLockHold() { iSNDleaveaudio(); }
    SndLockHold(const SndLockHold &) = delete;
    SndLockHold &operator=(const SndLockHold &) = delete;
};

// The 100 Hz server and its clients.
void iSNDserver();
// Enters an envelope segment ({i32 ticks, i32 level 0..127}): its ticks
// (negative holds for ever) and the step that takes the level there.
void iSNDenvsegment(SndVoice *v, const uint8_t *segment);
int32_t iSNDserveradd100hzclient(SndClient routine);
int32_t iSNDserverremove100hzclient(SndClient routine);

// Platform dispatch by play method.
int32_t iSNDstop(int32_t channel);
int32_t iSNDvol(int32_t channel, int32_t volume);
int32_t iSNDplatform3dpos(int32_t channel, int32_t azimuth, int32_t elevation);
int32_t iSNDplatformpitch(int32_t channel, int32_t multiplier);
// The laws themselves: gains for a volume.
void iSNDpanlaw(int32_t pan, int32_t volume, int32_t *left, int32_t *right);
void iSNDazimuthlaw(int32_t azimuth, int32_t volume, int32_t *left, int32_t *right);
void iSNDsurround(SndChannel *channel, int32_t angle, int32_t volume, int32_t *left, int32_t *right);
// Pitch step of a 4.12 multiplier for a sample rate at the output rate.
uint32_t iSNDpitchstep(int32_t multiplier, int32_t samplerate, int32_t outputrate);

// Voices (what the server and shut-down use).
int32_t iSNDvalidhandle(int32_t handle);   // the voice number, or -8
int32_t SNDstop(int32_t handle);
void SNDstopall();
void iSNDfreechan(int32_t channel);
int32_t iSNDfinalvolume(const SndVoice *voice);   // 0..127
uint16_t iSNDcentstomultiplier(int32_t cents);
void iSNDsendpitch(int32_t voice);                // recomputes when the cache is 0

// The driver's sample conversion callback.
int32_t iSNDconvertsample(const void *source, int32_t sourcerep, int32_t sourcechannels, int32_t first,
                          int32_t last, int32_t frames, void *destination, int32_t destinationrep,
                          int32_t destinationchannels);
// The direction callback: a unit vector for an azimuth and elevation (65536 a turn).
void iSNDdirvector(int32_t azimuth, int32_t elevation, float *vector3);
