// The telephony modem device: lists the data modems the telephony layer
// offers, places or answers one call on the chosen one from a thread of its
// own, and once the call is connected hands its data stream to a serial
// port, whose rings then carry the packet connection. One call at a time.
#pragma once
#include <atomic>
#include <cstdint>

#include "net/connect.h"
#include "net/packetdevice.h"

constexpr int32_t MODEM_MAXLINES = 20;

// Call states as tapiopen and tapipoll see them.
enum : int32_t {
    MODEM_STARTING = 0, MODEM_NOTHREAD = 1, MODEM_WAITING = 2, MODEM_NOLINES = 7, MODEM_CONNECTED = 9,
    MODEM_STARTFAILED = 10, MODEM_DISCONNECTED = 11, MODEM_BUSY = 12, MODEM_NOANSWER = 13,
    MODEM_PICKEDUP = 14, MODEM_REQUESTFAILED = 15,
};
constexpr uint32_t MODEM_NOTLISTED = 0x80000002u;

// The device area of a connection on TapiModemDevice. The link fills the
// index and the number (null or empty answers) before the open.
struct TapiArea {
    int32_t up;            // non-zero while the modem thread serves the call
    int32_t port;          // the serial port on the call's data stream; -1 none
    int32_t index;         // in the modem list
    const char *number;
};

extern const PacketDevice TapiModemDevice;

// Waits the telephony layer was given to settle, in ms; tests shorten them.
struct TapiWaits {
    uint32_t list = 500;       // after listing, before shutting down
    uint32_t restart = 500;    // between the two starts
    uint32_t shutdown = 1000;  // before shutting down
};
extern TapiWaits TapiWaitTimes;

const char *MODEM_Name(int32_t index);   // 0 for an index not in the list
int32_t MODEM_List();                    // the count listed
void MODEM_FreeLineList();
void MODEM_FreeLineBlock();
uint32_t MODEM_CallState();
const char *MODEM_StatusText();
void MODEM_LineCallback(int32_t device, int32_t message, uintptr_t instance, int32_t param1, int32_t param2,
                        int32_t param3);
void MODEM_StopThread();
int32_t MODEM_ThreadRunning();

int32_t tapiopenconnection(NetConnection *connection, int32_t size, uint32_t options);
int32_t tapiopen(NetConnection *connection, ConnNotify poll);
int32_t tapiclose(NetConnection *connection);
int32_t tapipoll(NetConnection *connection);
