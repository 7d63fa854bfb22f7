// Sound banks and the patch player: bank images of tagged patch headers
// with their sample data, 64 bank handles, and sounds started from play
// options on the library's voices, moved, faded and stopped by handle.
#pragma once
#include <cstdint>

// Play options (SNDplaysetdef fills the defaults).
struct SndPlayOpts {
    int32_t patch;        // -1
    int8_t bank;          // -1
    uint8_t keynum;       // 60
    uint8_t velocity;     // 127
    uint8_t pan;          // 64
    uint8_t vol;          // 127
    uint8_t bend;         // 64
    uint8_t fxlevel0;     // 127
    uint8_t use3d;        // 0: position by pan; else by azimuth and elevation
    uint16_t pitch;       // 0x1000, 4.12
    uint16_t azimuth;     // 65536 a turn
    int16_t elevation;    // -16384..16383
};

constexpr int32_t SND_BANKS = 64;
constexpr uint32_t SND_BANKMAGIC = 0x6C4B4E42;   // "BNKl" read little-endian

// A sample description read from its tags.
struct SndSample {
    int32_t bits, channels, compression, rate, count, loopstart, loopend;
    uint32_t dataoffset;   // in the bank image
    int32_t quality, method;
    uint8_t *methodbyte;   // the 0x92 value byte, null when absent
    uint8_t *handlebytes;  // the 0x93 value bytes, null when absent
};

// A bank: its header bytes (the patch table and the patch headers, maybe a
// copy) and the image its sample data offsets count from. Patch entries
// stay self-relative offsets in the bytes; addresses are made at use.
struct SndBank {
    uint8_t *header;
    uint32_t headersize;
    const uint8_t *image;
    uint32_t imagesize;
    uint16_t count;
    uint32_t entries;      // offset of the patch table in the header bytes
    uint8_t used;
};
extern SndBank SndBanks[SND_BANKS];

// Banks. The image stays the caller's and must outlive the bank; the
// library writes only the patch headers' flag, method and buffer bytes.
// Answers 7 or 8 (8: the sample data stays in the image), or negative;
// an image that is not a whole valid bank (a damaged file) is refused with
// -8, nothing recorded and nothing reported: SNDbankfault says why, for the
// caller's message that names the file.
int32_t SNDbankadd(int8_t *bank, void *image, uint32_t size);
const char *SNDbankfault();   // "it is not a sound bank ...", "" when the last add was not refused as damaged
int32_t cSNDbankremove(int32_t bank);
int32_t SNDbankheadersize(int32_t bank);
int32_t SNDbankheadercopy(void *memory, int32_t bank);
int32_t iSNDvalidbank(int32_t bank);   // 0, or -8
// The patch header of a bank's patch, null for an empty or absent one.
const uint8_t *iSNDpatchheader(int32_t bank, int32_t patch, uint32_t *bytesleft);
// Tag list reading: answers the next tag (0xFF at the end of the list or of
// the bytes) with its value and where its value bytes are.
struct SndTag {
    int32_t tag;
    int32_t value;
    const uint8_t *at;   // first value byte
    uint32_t length;
};
int32_t iSNDnexttag(const uint8_t **p, const uint8_t *end, SndTag *tag);
// Reads a sample description from just after its 0xFD tag.
void iSNDreadsample(const uint8_t *p, const uint8_t *end, SndSample *sample);
int32_t iSNDplatformplay(const SndSample *sample, const SndBank *bank, int32_t playtype, int32_t channel,
                         int32_t pan, int32_t volume, int32_t pitch, int32_t send, int32_t azimuth,
                         int32_t elevation, int32_t panmode);
// Stream headers: the representation word (code above 2 channel bits) and the defaults.
struct SndStreamDefaults {
    int32_t voicemask, pitch, priority, volume, pan, sendscale, bendrange, quality;
};
struct SndStreamFormat {
    int32_t rate, channels;
    uint16_t representation;
};
int32_t iSNDpatchtohdr(const uint8_t *header, const uint8_t *end, SndStreamFormat *format,
                       SndStreamDefaults *defaults, int32_t *count);
int32_t iSNDplatformcalcdatarate(const SndStreamFormat *format);

// Voices.
int32_t SNDplaysetdef(SndPlayOpts *opts);
int32_t SNDplay(const SndPlayOpts *opts);   // a handle, or -8 / -9 / -10
int32_t SNDvol(int32_t handle, int32_t vol);
int32_t SNDautovol(int32_t handle, int32_t ticks, int32_t target);
int32_t SNDpitchbend(int32_t handle, int32_t bend);
int32_t SND3dpos(int32_t handle, int32_t azimuth, int32_t elevation);
int32_t SNDdone(int32_t handle);
uint32_t SNDplayingmask();
int32_t SNDmastervol(int32_t vol);
int32_t iSNDcheckplayopts(const SndPlayOpts *opts);   // 0, or -8 after the message
// The effect bus's level, 0..127 (0 until the effect bus sets it).
extern int32_t SndFxBusLevel;

// Takes n voices allowed by the mask at the priority (stealing as the
// player does): the leader's number, or -9 with nothing changed.
int32_t iSNDallocvoices(int32_t n, uint32_t mask, int32_t priority, int32_t *chosen);
extern const uint8_t SndBuiltinEnvelope[8];

// Packet playback: a ring of packets fed to one voice in packet mode. The
// player's record and ring live in the caller's memory.
constexpr int32_t SND_PACKETPLAYERS = 32;
struct SndPacket {
    int32_t frames;
    const uint8_t *data;
    uint32_t bytes;       // the payload; frames beyond what it holds are not played
};
using SndPacketRelease = void (*)(const uint8_t *data);
using SndPacketPlayed = void (*)(int32_t slot, int32_t frames);
struct SndPacketEntry {
    int32_t id;
    SndPacket packet;
};
struct SndPacketPlayer {
    int32_t voice;        // handle, -1 before start
    int32_t nextid;
    int32_t capacity;
    int32_t read;         // ring index of the oldest queued packet
    int32_t queued;       // packets
    int32_t framesqueued;
    int32_t frameshanded; // handed to the mixer and not yet played
    SndPacketEntry current;   // id -1: none
    SndPacketRelease release;
    SndPacketPlayed played;
    SndStreamFormat format;
    SndPacketEntry *ring;
};
extern SndPacketPlayer *SndPacketPlayers[SND_PACKETPLAYERS];

int32_t SNDPKTPLAY_create(void *memory, uint32_t size, SndPacketRelease release, SndPacketPlayed played);
int32_t SNDPKTPLAY_start(int32_t slot, const SndStreamFormat *format, const SndStreamDefaults *defaults,
                         const SndPlayOpts *opts);   // the voice handle, or negative
int32_t SNDPKTPLAY_submit(int32_t slot, const SndPacket *packet);   // the packet id, or negative
int32_t SNDPKTPLAY_submitspace(int32_t slot);
int32_t SNDPKTPLAY_unsafeframesoutstanding(int32_t slot);
int32_t SNDPKTPLAY_framesoutstanding(int32_t slot);
int32_t SNDPKTPLAY_hardwareframesoutstanding(int32_t slot);
int32_t SNDPKTPLAY_purge(int32_t slot, int32_t first, int32_t last);
int32_t SNDPKTPLAY_stop(int32_t slot);
int32_t SNDPKTPLAY_destroy(int32_t slot);
int32_t iSNDplatformpacketplay(int32_t channel, const SndStreamFormat *format, int32_t pan, int32_t volume,
                               int32_t pitch, int32_t quality);

// Sound streams: long sounds played from a chunk stream through a packet
// player, one voice each. The record, its request table, the packet player
// and (unless one is given) the chunk stream live in the caller's memory.
constexpr int32_t SND_STREAMS = 32;
struct StreamTap;
struct SndStreamRequest {
    uint32_t chunkid;      // the chunk stream's request
    int32_t id;            // serial | stream slot
    int32_t firstpacket;   // -1 none
    int32_t lastresult;
    int32_t datarate;      // bytes a second, from the header
    int32_t played, count, submitted, packets;
    uint32_t sccl;
    int16_t prebuffer;     // milliseconds, 0 = no wait
};
struct SndSoundStream {
    SndStreamRequest *requests;
    StreamTap *tap;
    int32_t voice;         // handle, -1 none
    int32_t player;        // packet player slot
    uint32_t serial;
    int32_t state;         // 0 no voice, 1 voice playing, 2 new format waiting
    int32_t maxrequests, queued, current;
    int32_t outside;       // the chunk stream was given and is kept
    SndStreamFormat format, newformat;
    SndStreamDefaults defaults, newdefaults;
    SndPlayOpts opts;
};
extern SndSoundStream *SndStreams[SND_STREAMS];

int32_t SNDSTRM_create(const SndPlayOpts *opts, int32_t maxrequests, int32_t packets, void *memory, uint32_t size);
int32_t iSNDstreamcreate(const SndPlayOpts *opts, int32_t maxrequests, int32_t packets, void *memory, uint32_t size,
                         StreamTap *stream, int32_t takegiven);
// What a stream needs beside its data (record, requests, packet player), and
// that with a chunk stream of its own for requests + 1 requests and the
// smallest ring; 0 for counts out of range.
uint32_t iSNDstreamoverhead(int32_t requests, int32_t queue);
uint32_t iSNDstreammemory(int32_t requests, int32_t queue);
// mode 0 a file from offset to its "SCEl", 1 a memory block, else offset is
// a chunk stream request already queued. The request id, or negative.
int32_t SNDSTRM_queue(int32_t stream, int32_t prebuffer, const void *source, uint32_t offset, int32_t mode);
int32_t SNDSTRM_queuefile(int32_t stream, int32_t prebuffer, const char *name, uint32_t offset);
int32_t SNDSTRM_status(int32_t stream, int32_t out[3]);
int32_t SNDSTRM_requeststatus(int32_t id, int32_t out[4]);
int32_t SNDSTRM_vol(int32_t stream, int32_t vol);
int32_t SNDSTRM_autovol(int32_t stream, int32_t milliseconds, int32_t vol);
int32_t SNDSTRM_currentvol(int32_t stream);
int32_t SNDSTRM_setgreedylevel(int32_t stream, uint32_t bytes);
int32_t SNDSTRM_stop(int32_t stream);
int32_t SNDSTRM_destroy(int32_t stream);
void SNDSTRM_destroyall();
// The stream system task's work, once (tests drive it directly).
void iSNDstreamservice();
