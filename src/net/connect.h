// The connection layer: the library's single face for a point-to-point data
// connection, whatever carries it. The caller owns and clears a
// NetConnection, fills its callbacks and its device area, opens it on a
// connection type (and, for the packet types, a packet device), sends with
// CONN_send, receives through its callback and ends with CONN_close. One
// secondary-timer handler processes every open connection once a tick, and
// an optional chain of filters sits between the caller and the type.
//
// Lock order: SurfaceLock before LowTimerLock. Open and close take
// SurfaceLock around the timer handler; process steps and what they call
// run under LowTimerLock and must never take SurfaceLock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmn/queue.h"
#include "net/packetdevice.h"

struct ConnType;
struct ConnLayer;
struct ConnPass;

constexpr uint32_t CONN_LENGTHMASK = 0x00FFFFFF;   // the length word's length; its top byte the flags
constexpr uint32_t CONN_UNSEQUENCED = 0x80000000;
constexpr uint32_t CONN_DEVICEAREA = 128;          // bytes each device lays out as its own
constexpr uint16_t CONN_DEFAULTACK = 2, CONN_DEFAULTNAK = 4, CONN_DEFAULTRESEND = 6;

struct NetConnection {
    QueueLink link;                 // the layer's lists; owned by the layer
    const ConnType *type;           // set by CONN_open
    ConnNotify devicenotify;        // kept by a device for this connection
    void *state;                    // the type's; non-null exactly while the type holds it open
    int32_t (*waitabort)(NetConnection *connection);   // non-zero abandons an opening wait
    void (*closed)(NetConnection *connection, NetConnection *same);
    int32_t (*timeout)(NetConnection *connection);     // the new inactivity count; 0 gives up
    int32_t (*receive)(NetConnection *connection, const void *data, uint32_t length);   // 0 refuses
    int32_t inactivity;             // 0: not connected
    uint16_t retries;               // set by the device constructors; read by nothing here
    uint16_t ackdelay;              // ticks
    uint16_t nakrepeat;
    uint16_t resend;
    ConnLayer *layer;               // the filter chain, null for none
    alignas(8) uint8_t device[CONN_DEVICEAREA];
};
static_assert(offsetof(NetConnection, link) == 0, "the queue links through the first word");
static_assert(offsetof(NetConnection, inactivity) == 8 * sizeof(void *));
static_assert(offsetof(NetConnection, layer) == offsetof(NetConnection, inactivity) + 16);
static_assert(sizeof(NetConnection) == offsetof(NetConnection, device) + CONN_DEVICEAREA);

// A device lays its own record over the device area; the area must hold it.
template <typename T>
T *CONN_devicearea(NetConnection *connection) {
    static_assert(sizeof(T) <= CONN_DEVICEAREA && alignof(T) <= 8);
    return reinterpret_cast<T *>(connection->device);
}

struct ConnType {
    int32_t code;   // 0 reliable packets, 5 unreliable packets, 1 TCP/IP stream
    // For a null connection the packet types answer the private state's size.
    int32_t (*open)(NetConnection *connection, const PacketDevice *device, int32_t size, uint32_t options);
    int32_t (*send)(NetConnection *connection, const void *data, uint32_t lengthflags);   // non-zero: taken
    int32_t (*ready)(NetConnection *connection);   // 1 when a full-size send would be taken now; may be null
    void (*process)(NetConnection *connection);    // once a tick on the secondary timer; may be null
    int32_t (*close)(NetConnection *connection);   // non-zero when closed and freed
};

// One unit through the filters: flags (the top byte of the length word),
// length and data.
struct ConnPiece {
    uint32_t flags;
    uint32_t length;
    const void *data;
};

// A hook answers what the sender or the type gets; it continues with
// CONN_passdown (send) or CONN_passup (receive), handing on the pass it got.
// It may change, add or drop pieces, but never hold more than the pass's
// capacity: one piece more than it was given, per filter.
using ConnFilterHook = int32_t (*)(NetConnection *connection, uintptr_t user, int32_t count, ConnPiece *pieces,
                                   ConnPass *pass);

// The packet connection types, reliable and unreliable, that the device
// constructors open on (the tables of net/packet.h).
extern const ConnType *ConnPacketReliable;
extern const ConnType *ConnPacketUnreliable;

void CONN_init();
int32_t CONN_open(NetConnection *connection, const ConnType *type, const PacketDevice *device, int32_t size,
                  uint32_t options);
int32_t CONN_send(NetConnection *connection, const void *data, uint32_t lengthflags);
int32_t CONN_ready(NetConnection *connection);   // -1 when the type has no ready
int32_t CONN_receive(NetConnection *connection, const void *data, uint32_t length);
int32_t CONN_close(NetConnection *connection);
void CONN_restore();
void CONN_processall();

int32_t CONN_initfilter(NetConnection *connection);
int32_t CONN_installfilter(NetConnection *connection, ConnFilterHook send, ConnFilterHook receive, uintptr_t user);
int32_t CONN_passdown(NetConnection *connection, int32_t count, ConnPiece *pieces, ConnPass *pass);
int32_t CONN_passup(NetConnection *connection, int32_t count, ConnPiece *pieces, ConnPass *pass);
int32_t CONN_passcapacity(const ConnPass *pass);   // pieces the array handed on can hold
void CONN_freefilters(NetConnection *connection);  // the layer and its filters; the close does it
constexpr int32_t CONN_MAXFILTERS = 16;            // an install beyond them answers 0

// The lists, for the types: an opened connection goes on the active list;
// one the type shuts down on its own moves to the shut-down list until its
// owner closes it; a close takes it off whichever list holds it.
void CONN_listactive(NetConnection *connection);
void CONN_listshutdown(NetConnection *connection);
void CONN_unlist(NetConnection *connection);
// Off the active (or shut-down) list: 1 when it was there. The lists change
// only while no process walk runs, so a step never follows the link of a
// record that a close on another thread has just taken off.
int32_t CONN_takeactive(NetConnection *connection);
int32_t CONN_takeshutdown(NetConnection *connection);
// For tests: the lists' lengths and the connections that need processing.
uint32_t CONN_activecount();
uint32_t CONN_shutdowncount();
int32_t CONN_processedcount();
