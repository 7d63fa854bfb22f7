// What the rest of the game uses of the in-game presentation and controls:
// the replay record (recording every play, showing it again, the record that
// replay saves carry), the controllers' sides and devices, and the overlay
// manager's state that the in-progress save keeps.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "ballgame/services.h"
#include "tokscript/tokscript.h"

static_assert(std::endian::native == std::endian::little, "the replay record is stored as it lies in memory");

// ---- the replay record ----

// One figure of a frame snapshot: 18 bytes.
struct ReplayFigure {
    uint16_t seq, frame, animflags;
    uint8_t action;             // low byte of the action word
    uint8_t state;              // low byte of the figure's flag byte (player) or visible word (umpire)
    int16_t x, z;               // ground position
    uint16_t facing;            // bits 0-9 the facing, bit 10 the figure's flag (REPLAY_FIGUREFLAG)
    uint16_t modelentry, modelstate;
};
static_assert(sizeof(ReplayFigure) == 18);

constexpr int32_t REPLAY_FIGURES = 24;        // 20 players, then the 4 umpires
constexpr uint8_t REPLAY_NOACTOR = 0xFF;

// The state of the field captured every second logic tick while a play is
// recorded: 636 bytes, stored in the ring as differences.
struct ReplaySnapshot {
    ReplayFigure figures[REPLAY_FIGURES];
    uint8_t batpos[12];         // the tossed bat's position words
    uint8_t batorient[36];      // its orientation
    uint8_t batstate, batlast;
    uint16_t reserved0;
    uint8_t controllers[8];     // each controller's actor: side x 10 + slot, 0xFF none
    uint32_t clock;             // replay clock at capture
    uint16_t inplay;            // the ball is in play
    uint16_t reserved1;
    int32_t ballpos[3];
    uint8_t trail;              // the swing trail's recording state
    uint8_t reserved2[3];
    int32_t ballspin[3];
    uint32_t reserved3;
    int32_t soundcode[2], sounda[2], soundb[2], soundc[2];
    uint8_t dust[3][24];        // the scene's three dust emitters
};
static_assert(sizeof(ReplaySnapshot) == 636);
static_assert(offsetof(ReplaySnapshot, batpos) == 0x1B0 && offsetof(ReplaySnapshot, batstate) == 0x1E0);
static_assert(offsetof(ReplaySnapshot, controllers) == 0x1E4 && offsetof(ReplaySnapshot, clock) == 0x1EC);
static_assert(offsetof(ReplaySnapshot, inplay) == 0x1F0 && offsetof(ReplaySnapshot, ballpos) == 0x1F4);
static_assert(offsetof(ReplaySnapshot, trail) == 0x200 && offsetof(ReplaySnapshot, ballspin) == 0x204);
static_assert(offsetof(ReplaySnapshot, soundcode) == 0x214 && offsetof(ReplaySnapshot, soundc) == 0x22C);
static_assert(offsetof(ReplaySnapshot, dust) == 0x234);

// The director's script cursor is the token scripts' own: a token index
// stands where an address would, so a saved head names no memory.
using ReplayCursor = TokScriptCursor;
static_assert(sizeof(ReplayCursor) == 12);

// The head of a replay record; saved replays keep it as it is. The ring is
// found by an offset from the head's start, never by an address, and every
// use checks it against the extent the record was set with.
struct ReplayHead {
    ReplaySnapshot live;        // the game's own state while a replay is shown
    int32_t shadow[3];          // the ball's landing mark, kept while a replay is shown
    ReplaySnapshot work;        // the newest frame while recording; the shown one while playing
    uint16_t behind;            // packets the working snapshot lies before the newest frame
    uint16_t reserved0;
    uint16_t dirstart;          // director replay: start time, replay clock ticks
    uint16_t dirleft;           // director replay: frames left to its end time
    ReplayCursor cursor;
    ReplayControl control;      // slow motion, director flags, awaited mark, its time-out, wait, hold
    uint16_t reserved1;
    uint16_t frames;            // frame count
    uint16_t reserved2;
    uint32_t position;          // playback cursor: distance back from the write position
    uint32_t ring;              // offset of the ring from the head's start
    uint32_t capacity;
    uint32_t fill;              // bytes held, at most the capacity
    uint32_t write;             // write position in the ring
    uint16_t playmode;          // REPLAYPLAY_...
    uint16_t stepmode;          // 0 none, 1 2 stepping forward (2 fast), 3 4 back (4 fast)
    int32_t soundcode[2], sounda[2], soundb[2], soundc[2];   // the sound queue, code -1 empty
    uint16_t sincelast;         // ticks since the last recorded frame
    uint16_t clock;             // replay clock: ticks since the play's start
};
static_assert(sizeof(ReplayHead) == 1380);
static_assert(offsetof(ReplayHead, shadow) == 0x27C && offsetof(ReplayHead, work) == 0x288);
static_assert(offsetof(ReplayHead, behind) == 0x504 && offsetof(ReplayHead, dirstart) == 0x508);
static_assert(offsetof(ReplayHead, cursor) == 0x50C && offsetof(ReplayHead, control) == 0x518);
static_assert(offsetof(ReplayHead, frames) == 0x524 && offsetof(ReplayHead, position) == 0x528);
static_assert(offsetof(ReplayHead, ring) == 0x52C && offsetof(ReplayHead, capacity) == 0x530);
static_assert(offsetof(ReplayHead, fill) == 0x534 && offsetof(ReplayHead, write) == 0x538);
static_assert(offsetof(ReplayHead, playmode) == 0x53C && offsetof(ReplayHead, soundcode) == 0x540);
static_assert(offsetof(ReplayHead, soundc) == 0x558 && offsetof(ReplayHead, sincelast) == 0x560);
static_assert(offsetof(ReplayHead, clock) == 0x562);
// The loop's view of the director's bytes.
static_assert(sizeof(ReplayControl) == 10 && offsetof(ReplayControl, flags) == 1);
static_assert(offsetof(ReplayControl, markwait) == 2 && offsetof(ReplayControl, markcountdown) == 4);
static_assert(offsetof(ReplayControl, pausecountdown) == 6 && offsetof(ReplayControl, holdcountdown) == 8);

constexpr uint32_t REPLAY_RECORDSIZE = 102400;
constexpr uint32_t REPLAY_RINGBYTES = REPLAY_RECORDSIZE - sizeof(ReplayHead);   // 101,020

struct ReplayRecord {
    ReplayHead head;
    uint8_t ring[REPLAY_RINGBYTES];
};
static_assert(sizeof(ReplayRecord) == REPLAY_RECORDSIZE);
static_assert(offsetof(ReplayRecord, ring) == sizeof(ReplayHead));

// A packet in the ring: its length L (high byte first), L - 4 packed bytes,
// L again. Every packet the recorder writes lies in these bounds, and the
// reader refuses any other length, so a walk over a damaged ring moves and
// ends.
constexpr int32_t REPLAY_MINPACKET = 14, REPLAY_MAXPACKET = 720;

enum : uint16_t { REPLAYPLAY_STOPPED = 0, REPLAYPLAY_FORWARD = 1, REPLAYPLAY_BACKWARD = 2, REPLAYPLAY_DIRECTED = 7 };
// The director flags (ReplayControl::flags).
enum : uint8_t {
    REPLAYDIRF_RUNNING = 1, REPLAYDIRF_STARTED = 2, REPLAYDIRF_CAMERA = 4, REPLAYDIRF_LOCKED = 0x18,
};
constexpr uint16_t REPLAY_FIGUREFLAG = 0x400;
// The bit of a player's status word a figure entry carries.
constexpr uint32_t REPLAY_PLAYERFLAGBIT = 1;

// Makes head the ball game's replay record. extent is the number of bytes
// that may be addressed from the head's start (the record's size, or what is
// left of the block it lies in); loaded is 1 for a saved replay's record,
// which REPLAY_Free leaves to its owner and whose sound slots are not played.
// The game area keeps only a flag that a record is set.
void REPLAY_SetRecord(ReplayHead *head, uint32_t extent = REPLAY_RECORDSIZE, int32_t loaded = 0);
ReplayHead *REPLAY_Current();
uint32_t REPLAY_CurrentExtent();
// The current record's ring, or null when there is none or its offset and
// capacity do not lie inside the extent.
const uint8_t *REPLAY_Ring();
// The ring bytes a save keeps: the fill (a full ring keeps all of them).
uint32_t REPLAY_RingBytesHeld();
// 1 when a head read from a file may become the record: our ring layout
// (ringoffset is where its copy lies), capacity 101020, fill at most the
// capacity, write position below it and at the fill while the ring has not
// wrapped, the playback cursor within the fill, packets behind within the
// frame count and controller entries below 20 or none. why gets the reason.
int32_t REPLAY_CheckHead(const ReplayHead *head, uint32_t ringoffset, const char **why);
// A loaded head made safe to show: its director flags, cursor and waits
// cleared, its sound queue emptied.
void REPLAY_SanitizeHead(ReplayHead *head);

// The game's hooks into the record (null entries do nothing and answer 0).
// The scene, the animation bookkeeping and the menu sit above or beside this
// module; the app fills them.
struct ReplayHooksRecord {
    int32_t (*trailstate)();
    void (*settrailstate)(int32_t state);
    void (*trailreset)();                       // the swing trail's points
    void (*resetpositiontrail)();
    void (*dustget)(int32_t slot, uint8_t out[24]);
    void (*dustset)(int32_t slot, const uint8_t in[24]);
    void (*particleupdate)();
    void (*camerastatsreset)();
    void (*camerastatsnext)(int32_t direction);
    void (*cameraendstatsmode)();
    void (*camerasetmode)(int32_t mode);
    int32_t (*cameramode)();
    void (*animsavereplay)();
    void (*animrestorereplay)();
    // The menu's key words for the replay keys; null: the OR of the
    // controllers' words, no pause.
    uint32_t (*menupressed)();
    uint32_t (*menuheld)();
    int32_t (*menureplaypaused)();
    void (*menutogglereplaypause)();
    void (*menusetreplaybutton)(int32_t action);
    void (*replaypanelclear)();                 // the replay panel's button records
};
extern ReplayHooksRecord ReplayHooks;

constexpr int32_t REPLAY_CAMMODE_DIRECTED = 11;

// The life of the record.
void REPLAY_Create();                 // at the ball game's set-up
void REPLAY_Free();                   // at its shut-down
void REPLAY_MarkStart();              // at each pitch release: an empty recording
void REPLAY_Record(int32_t ticks);    // per logic tick while the play records
void REPLAY_QueueSound(int32_t code, int32_t a, int32_t b, int32_t c);
// Playback (the playback byte of GameStatus is replayviewing).
void REPLAY_BeginPlayback();
void REPLAY_EndPlayback();
void REPLAY_PlayTick();
int32_t REPLAY_StepForward();         // 1 when it moved
int32_t REPLAY_StepBack();
int32_t REPLAY_BeginDirected(int32_t endtime);
void REPLAY_SetDirectorWindow(int32_t op, int32_t time, int32_t start);
int32_t REPLAY_PlayPosition();
int32_t REPLAY_FrameCount();
int32_t REPLAY_IsPlayingForward();
// The playback clock that shown frames are timed against; the game loop's
// replay tick adds the step's ticks to it.
extern int32_t ReplayPlayClock;
// Lower level.
void REPLAY_PutByte(uint8_t b);
uint8_t REPLAY_ByteBack(uint32_t k);
void REPLAY_WriteDelta(const ReplaySnapshot *previous, const ReplaySnapshot *current);
// Applies the packet whose leading length lies k bytes back, times sign;
// answers its length L, or 0 for a refused length (the snapshot unchanged).
int32_t REPLAY_ReadPacket(ReplaySnapshot *snapshot, uint32_t k, int32_t sign);
void REPLAY_CaptureFrame(ReplaySnapshot *snapshot);
void REPLAY_RestoreFrame(const ReplaySnapshot *snapshot);
void REPLAY_PlaySounds(const ReplaySnapshot *snapshot);
void REPLAY_ClearSounds();
void REPLAY_ResetActorAnim();
// The replay's entries in the ball game's service table.
void REPLAY_MergeServices();

// ---- controllers ----

constexpr int32_t INPUT_CONTROLLERS = 8;
constexpr uint8_t INPUT_NOSIDE = 2;
extern uint8_t ControllerSides[INPUT_CONTROLLERS];    // 0, 1, or 2 = unassigned
extern uint8_t ControllerDevices[INPUT_CONTROLLERS];  // 0 keyboard, 1 mouse, 2.. joystick d - 2
extern uint8_t ControllerSchemes[INPUT_CONTROLLERS];  // the button scheme in use
// 1 for the keyboard and the mouse, and for a usable joystick device
// (ingame/devices.h); in a running network game devices 3 and up give 0.
int32_t INPUT_DeviceAvailable(int32_t device);
// Gives each controller the device kind and scheme of its device
// (ingame/poll.h).
void INPUT_ApplySchemes();
// 1 when a controller plays for the side in the live game (ingame/pad.h).
int32_t INPUT_SideHasController(int32_t side);

// ---- overlays ----

constexpr uint32_t OVERLAY_STATEBYTES = 264;
// The overlay manager's state block, as 16-bit words.
extern uint16_t OverlayList[OVERLAY_STATEBYTES / 2];
