// The TCP/IP transport's stream half: an instance listens on a port and runs
// the I/O thread that accepts callers and serves every stream connection
// opened on it; a stream connection carries messages framed as a u16
// big-endian length and that many bytes, each left in the socket until the
// connection's receive chain takes it.
//
// Threads: the opener's thread runs TCP_Open, TCP_Send and TCP_Close; the I/O
// thread does the rest. SurfaceLock serialises their socket work, and the
// receive chain runs under it, so whatever it sends takes it again (it is
// re-entrant).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "net/connect.h"
#include "win/threads.h"

// An address of the TCP/IP transport, as the service layer's 20-byte address.
struct TcpAddress {
    uint16_t family;    // TCP_CONNECTTO to connect to; 0 for a caller taken by accept
    uint16_t port;      // network byte order
    uint32_t ip;        // network byte order
    uint8_t zero[8];
    uint8_t tag[4];     // the match-server service's own
};
static_assert(sizeof(TcpAddress) == 20 && offsetof(TcpAddress, ip) == 4 && offsetof(TcpAddress, tag) == 16);
constexpr uint16_t TCP_CONNECTTO = 2;
constexpr uint32_t TCP_SAMEBYTES = 16;   // two addresses are the same when these are equal

constexpr int32_t TCP_LARGESTBODY = 1024;   // no datagram size is reported here
constexpr int32_t TCP_BUFFEROVERHEAD = 14;  // a TcpBuffer is the packet size and this
constexpr int32_t TCP_MAXSERVED = 64;       // stream connections one I/O thread serves
constexpr int32_t TCP_CALLERTICKS = 4;      // seconds' worth of ticks an unclaimed caller waits
constexpr int32_t TCP_SELECTMS = 25;

// The socket errors the transport tells apart, as numbered by the socket
// interface it was written for.
enum : int32_t {
    TCP_EWOULDBLOCK = 10035, TCP_ENOBUFS = 10055, TCP_ECONNREFUSED = 10061, TCP_ENETUNREACH = 10051,
    TCP_EHOSTUNREACH = 10065, TCP_EFAULT = 10014, TCP_EINVAL = 10022, TCP_EAFNOSUPPORT = 10047,
    TCP_EADDRINUSE = 10048, TCP_EADDRNOTAVAIL = 10049, TCP_ENETDOWN = 10050, TCP_EISCONN = 10056,
    TCP_EHOSTDOWN = 10064, TCP_EOTHER = 10004,
};
int32_t TCP_ErrorCode(int systemerror);

// (service, caller) -> non-zero keeps the caller waiting for a connection.
using TcpRequestCallback = int32_t (*)(void *service, const TcpAddress *caller);
// (service, peer) before each message is handed up.
using TcpReceiveCallback = void (*)(void *service, const TcpAddress *peer);

struct TcpInstance {
    uint32_t port;               // host order
    ThreadRecord thread;
    int32_t listener;
    int32_t waiting;             // a caller not yet claimed; -1 none
    TcpAddress waitingaddress;   // family 0
    uint32_t waitingdeadline;    // TimerTicks after which the caller is dropped
    void *service;
    TcpRequestCallback request;  // null keeps every caller until its deadline
    TcpReceiveCallback receivecallback;
    std::atomic<uint8_t> stop, running;
    NetConnection *served[TCP_MAXSERVED];   // under SurfaceLock
};

// A stream connection's buffer: the caller's block in the connection's state,
// or one the open reserves (and the close frees).
struct TcpBuffer {
    uint32_t owned;
    uint16_t limit;      // the largest message taken: the packet size, at most TCP_LARGESTBODY
    uint16_t left;       // bytes of prefix and message not yet handed to the socket
    uint32_t position;   // offset of the next byte to send from prefix; an offset, so the block may move
    uint8_t prefix[2];   // big-endian length of the message going out
    uint8_t message[];   // packet-size bytes
};
static_assert(offsetof(TcpBuffer, message) == TCP_BUFFEROVERHEAD);

// The stream type's record in a connection's device area. The opener fills
// peer (family TCP_CONNECTTO to connect, 0 to answer the next caller) and
// instance; the open sets the socket.
struct TcpDevice {
    TcpAddress peer;
    int32_t socket;     // -1 none
    TcpInstance *instance;
};

extern const ConnType *ConnStream;   // type code 1

// Start and stop are counted; the last stop cleans up. Start answers the
// largest message body, or 0.
int32_t TCP_Start();
int32_t TCP_Stop();
int32_t TCP_StartCount();

// Listens on the port (0: one the system chooses) of the bind address (the
// loopback test address while set, else every local address) and starts the
// I/O thread. 0 on failure. Main thread or any one opener.
TcpInstance *TCP_OpenSocket(uint32_t port, void *service, TcpRequestCallback request,
                            TcpReceiveCallback receivecallback);
int32_t TCP_CloseSocket(TcpInstance *instance);   // stops the thread; 1
uint32_t TCP_Port(const TcpInstance *instance);
// 0 for an empty text, one ending in '.', or a name that does not resolve to
// IPv4. Port 0 takes the instance's (host order in, network order out).
int32_t TCP_AddressFromText(const TcpInstance *instance, const char *text, uint32_t port, TcpAddress *out);
int32_t TCP_AddressToText(const TcpAddress *address, char *out, uint32_t *port);   // out: 16 bytes
int32_t TCP_SameAddress(const TcpAddress *a, const TcpAddress *b);
int32_t TCP_LocalSocketAddress(const TcpInstance *instance, TcpAddress *out);

// The stream type's operations (also through ConnStream and CONN_*).
int32_t TCP_Open(NetConnection *connection, const PacketDevice *device, int32_t size, uint32_t options);
int32_t TCP_Send(NetConnection *connection, const void *data, uint32_t lengthflags);
int32_t TCP_Ready(NetConnection *connection);
int32_t TCP_Close(NetConnection *connection);

// One message from the connection's socket into its receive chain: 1 taken
// (and read off), 0 nothing whole yet, 2 refused by the chain (left in the
// socket), -1 the connection must drop (peer closed, socket error, length
// above the limit).
// The I/O thread's step; also the fuzz target's way in. Under SurfaceLock.
int32_t TCP_ReceiveMessage(NetConnection *connection, TcpReceiveCallback receivecallback, void *service);
