// The telephony layer under the modem device: lines with a name and a
// data-modem flag, one open line and one call at a time, and call-state
// events and request replies queued for the thread that owns the calls.
// Backends fill one table; "scripted" is the tests' own, where every line,
// failure and call state sequence is set beforehand.
#pragma once
#include <cstdint>

constexpr int32_t TEL_NAMEBYTES = 64;

struct TelLine {
    int32_t id;
    char name[TEL_NAMEBYTES];   // NUL-terminated, cut to the block
    int32_t datamodem;
};

// Event messages and their parameters, numbered as the line callback knows them.
enum : int32_t { TEL_CALLINFO = 1, TEL_CALLSTATE = 2, TEL_LINEDEVSTATE = 8, TEL_REPLY = 12, TEL_WAKE = 0x4C8 };
enum : int32_t {
    TEL_STATE_IDLE = 0x1, TEL_STATE_OFFERING = 0x2, TEL_STATE_BUSY = 0x40, TEL_STATE_CONNECTED = 0x100,
    TEL_STATE_DISCONNECTED = 0x4000,
};
enum : int32_t {
    TEL_DISC_NORMAL = 0x1, TEL_DISC_UNKNOWN = 0x2, TEL_DISC_REJECT = 0x4, TEL_DISC_PICKUP = 0x8,
    TEL_DISC_BUSY = 0x20, TEL_DISC_NOANSWER = 0x40,
};

struct TelEvent {
    int32_t message;
    int32_t param1, param2, param3;   // CALLSTATE: state, disconnect mode; REPLY: request, error
};

struct TelBackend {
    const char *name;
    int32_t (*initialize)();                     // the line count, -1 when it fails
    int32_t (*line)(int32_t id, TelLine *out);   // 1 when the id is a line
    int32_t (*open)(int32_t id, int32_t answer); // 1 open, waiting for an offered call in answer mode
    int32_t (*makecall)(const char *number);     // 1 requested; the outcome comes as events
    int32_t (*answer)();                         // the offered call
    void (*drop)();
    int32_t (*datastream)();                     // a descriptor the caller then owns, -1 none
    void (*close)();
    void (*shutdown)();
};

extern const TelBackend TelScripted;
extern const TelBackend TelModem;
// Null puts back the default, the "modem" backend (with no lines set, it
// offers none).
void TEL_SetBackend(const TelBackend *backend);
// By name ("modem", "emulator" (the modem backend on the emulator's lines),
// "scripted"): 1, or 0 with the names that exist written to stderr.
int32_t TEL_SelectBackend(const char *name);
const TelBackend *TEL_Backend();

// The owning thread's queue. Post from any thread; wait answers 1 with an
// event or 0 after ms.
void TEL_Post(const TelEvent &event);
int32_t TEL_Wait(TelEvent *event, uint32_t ms);
void TEL_Flush();

// The scripted backend's set-up, for tests: lines, a failing initialisation,
// and the events a call (dialled or offered) goes through, each after a
// delay. A connected call's data stream is one end of a socket pair whose
// other end TEL_ScriptFarEnd hands out.
struct TelScriptStep {
    uint32_t delayms;
    TelEvent event;
};
void TEL_ScriptReset();
void TEL_ScriptLine(const char *name, int32_t datamodem);
void TEL_ScriptFailInit(int32_t fail);
void TEL_ScriptFailCall(int32_t fail);   // makecall answers 0
void TEL_ScriptCall(const TelScriptStep *steps, int32_t count);
int32_t TEL_ScriptFarEnd();              // -1 until a call's stream exists; the caller owns it
int32_t TEL_ScriptOpenCount();           // lines open now
int32_t TEL_ScriptAnswered();            // answers made

// The "modem" backend: each line a Hayes-style modem on a serial port (the
// emulator's pty lines are such ports), driven through the AT dialogue on a
// worker thread whose results come back as call-state events: CONNECT is
// connected, BUSY busy, NO ANSWER no answer, NO CARRIER disconnected, NO
// DIALTONE and ERROR a failed request. The data stream is the port's line.
constexpr int32_t TEL_MODEMLINES = 20;
void TEL_ModemLinesClear();
// Answers the line's id, -1 when the table is full. init null: "AT".
int32_t TEL_ModemLine(int32_t port, const char *name, const char *init);
