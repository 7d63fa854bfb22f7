// Packet devices over a game service and over a serial port, and the
// constructors that open connections on them.
#pragma once
#include <atomic>
#include <cstdint>

#include "net/connect.h"
#include "net/netservice.h"
#include "net/packetdevice.h"

// The device area of a connection on IpxDevice; the caller puts the peer's
// address in before NET_openconnection.
struct IpxArea {
    NetAddress peer;
    // 0 closed; -1..-5 open, peer not heard; 1 heard. The receive pump marks
    // the peer heard while the sender counts down, so it is atomic.
    std::atomic<int32_t> state;
    NetService *service;
};

constexpr int32_t IPX_ROUTES = 128;
constexpr int32_t IPX_MAXFRAME = 258, IPX_MINPAYLOAD = 173;
struct IpxRoute {
    NetConnection *connection;
    NetService *service;
    NetAddress peer;
};
int32_t ipxroutecount();
const IpxRoute *ipxroute(int32_t index);   // for tests; null beyond the count

extern const PacketDevice IpxDevice;
int32_t NET_openconnection(NetConnection *connection, int32_t size, uint32_t options, NetService *service);
void ipxdispatch(NetService *service, const NetAddress *sender);

// Registers the IPX pair once; the transport's id, or null.
const NetGameId *IPX_RegisterDriver(const char *name);
void ipx_forgetregistration();   // for tests, beside NET_resetregistry
// The service class paired with IPX: the service starts the transport,
// opens its socket and carries packet connections.
extern const NetServiceClass GatheringClass;
int32_t gather_openconnection(NetService *service, NetConnection *connection, int32_t size, uint32_t options);
int32_t gather_receive(NetService *service, const NetAddress *source, uint8_t type, const void *body,
                       int32_t length, int32_t *keep);

// The serial port.
struct SerialArea {
    int32_t open;
    int32_t port;         // 0..15
    int32_t speed, parity, stop, data;   // as serialset takes them
};
extern const PacketDevice SerialDevice;
int32_t serialopenconnection(NetConnection *connection, int32_t size, uint32_t options);
