// The Hayes-style AT-command dialogue with a modem on a serial port, and
// ModemDevice, the packet device that dials or answers through it and then
// carries a packet connection over the modem's data stream. Everything the
// modem sends is input from a device: the buffers take at most their size
// and control bytes are kept as '_'.
//
// The dialogue blocks its caller for seconds. Its waits count ticks of
// TimerTicks; on the main thread they run the system tasks, and a negative
// answer from them sets ModemCancel, after which every step returns at once.
#pragma once
#include <atomic>
#include <cstdint>

#include "net/connect.h"
#include "net/packetdevice.h"

struct ModemResponseRow {
    const char *verbose;
    const char *numeric;   // the code framed by '_', as received control bytes are kept
    int32_t code;
};
constexpr int32_t MODEM_RESPONSES = 20;
extern const ModemResponseRow ModemResponseTable[MODEM_RESPONSES];

constexpr int32_t MODEM_MAXCOMMAND = 49;     // longer commands are refused before anything is written
constexpr int32_t MODEM_RESPONSEBYTES = 41;
constexpr int32_t MODEM_ECHOBYTES = 59;

extern std::atomic<int32_t> ModemCancel;
extern std::atomic<int32_t> ModemNumeric;   // set once a numeric response has matched
// The matched row's verbose text, empty after a response that matched none.
const char *modemlastresponse();

int32_t modemcommand(int32_t port, const char *command, int32_t purgeoutput);   // 1 when echoed
int32_t modemresponse(int32_t port, int32_t ticks);   // the code, -1 time-out, -3 cancelled
int32_t modemattention(int32_t port);                  // 1 attentive
int32_t modeminit(int32_t port, const char *init);     // the last code, -2 not echoed
int32_t modemreset(int32_t port);
int32_t modemhangup(int32_t port);
int32_t modemdial(int32_t port, const char *number, const char *prefix, int32_t tone);
int32_t modemanswer(int32_t port);
int32_t modemcallresult(int32_t port);                 // 0 nothing yet, a connection's code, 4 failed
int32_t modemspeakeroff(int32_t port);
void modemanswernow(int32_t port);                     // "ATA" straight into the ring
int32_t modemdialplain(int32_t port, const char *number);   // "ATD" + number, no result awaited
int32_t modemoffhook(int32_t port);                    // "ATD" alone and its result

// The device area of a connection on ModemDevice.
struct ModemArea {
    int32_t connected;
    int32_t port, speed, parity, stop, data;   // as serialset takes them
    int32_t speakeroff;
    int32_t tone;
    const char *init[3];   // the first, when null, is "AT"
    const char *prefix;    // "ATD" when null or empty
    const char *number;    // null or empty: wait for a call
};

extern const PacketDevice ModemDevice;
// Opens a connection on ModemDevice: the reliable type when the window
// (options bits 0-7) is non-zero, else the unreliable one; the modem's
// timing defaults where the fields are 0 and a retry count of 4.
int32_t modemopenconnection(NetConnection *connection, int32_t size, uint32_t options);
// For tests: the ports whose hang-up is still pending, one bit each.
uint32_t modemhangupmask();
