// The "IPX" transport, carried as IPX over UDP: a station is one IPv4
// address, its IPX node that address followed by two zero bytes, the
// network number 0 and the IPX socket number the UDP port. A broadcast
// (node FF FF FF FF FF FF) fans out to the same port on every station of
// the segment. It reaches only other copies of itself.
//
// Each socket record has a receive pump and a send pump and eight buffers
// each way; every received datagram is peer input, taken only with a type
// byte other than 0 and at most 282 bytes.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "cmn/queue.h"
#include "net/netservice.h"

constexpr int32_t WSOCK_DATAGRAM = 282;   // the type byte and 281 payload bytes
constexpr int32_t WSOCK_BUFFERS = 8;
constexpr int32_t WSOCK_SEARCHTEXT = 48;
constexpr uint16_t SAP_SOCKET = 0x0452;
constexpr uint16_t SAP_SERVERTYPE = 0x08BE;
constexpr int32_t SAP_QUERYBYTES = 4, SAP_ENTRYBYTES = 64, SAP_RESPONSEBYTES = 66;
constexpr uint8_t IPX_CONNECTREQUEST = 'q', IPX_DATA = '=', IPX_SEARCHREQUEST = 'w';
constexpr int32_t IPX_MAXSEGMENT = 64;

// The UDP port that stands for SAP's socket (1106); tests that run side by
// side each take their own.
extern std::atomic<uint16_t> IpxSapPort;

struct WsockBuffer {
    QueueLink link;
    NetAddress address;   // the sender on receive, the destination on send
    uint8_t broadcast;
    uint8_t type;
    int32_t length;       // the type byte and the payload
    uint8_t data[WSOCK_DATAGRAM];
};

struct WsockRecord {
    NetService *service;
    NetAddress local;
    int32_t fd;
    NetArrival arrival;
    std::atomic<NetSendIdle> sendidle;
    std::atomic<uint8_t> running;
    uint8_t family;       // 0 IP, 1 IPX
    int32_t addresslength;
    uint16_t port;
    int32_t wake;         // ends the receive pump's wait
    char search[WSOCK_SEARCHTEXT + 1];
    std::mutex searchlock;
    Queue freereceive, freesend, received, tosend;
    std::atomic<int32_t> sending;   // buffers taken off the send queue and not yet back
    std::mutex sendlock;
    std::condition_variable sendwake;
    std::thread receiver, sender;
    WsockBuffer buffers[2 * WSOCK_BUFFERS];
};

// Addresses.
void ipx_makeaddress(uint32_t ip, uint16_t port, NetAddress *out);
uint32_t ipx_addressip(const NetAddress *address);
uint16_t ipx_addressport(const NetAddress *address);
int32_t ipx_isbroadcast(const NetAddress *address);
int32_t ipx_addressfromtext(void *instance, const char *text, uint16_t port, NetAddress *out);
int32_t ipx_addresstotext(void *instance, const NetAddress *address, char *text, uint16_t *port);
int32_t ipx_sameaddress(void *instance, const NetAddress *a, const NetAddress *b);

// The station (VELMORA_IPX_STATION, else the first running non-loopback
// IPv4) and the segment (VELMORA_IPX_SEGMENT: "a.b.c.d-e.f.g.h" or a list
// separated by commas, else the station's subnet broadcast address).
uint32_t ipx_station();
int32_t ipx_segment(uint32_t *stations, int32_t most);
int32_t ipx_parsesegment(const char *text, uint32_t *stations, int32_t most);   // 0 when malformed

WsockRecord *ipxopensocket(uint16_t port, NetService *service, NetArrival arrival);
// Without a service no pumps run: the record only holds its queues, as the
// receive path's tests and fuzzing use it.
WsockRecord *wsockopensocket(NetService *service, NetArrival arrival, int32_t fd, int32_t family,
                             int32_t addresslength, uint32_t ip, uint16_t port);
int32_t wsockclosesocket(WsockRecord *record);
int32_t WINSend(WsockRecord *record, const NetAddress *address, uint8_t type, const void *data, int32_t length);
int32_t WINRecv(WsockRecord *record, NetAddress *address, uint8_t *type, void *buffer, int32_t length);
int32_t WINFlush(WsockRecord *record, const NetAddress *address, uint8_t type);
// What the receive pump does with one datagram that came from ip:port
// (valid 0: a sender of the wrong family or length): 1 when queued.
int32_t wsockdeliver(WsockRecord *record, const void *data, int32_t length, uint32_t ip, uint16_t port,
                     int32_t valid);

// SAP.
void sapbuildquery(uint8_t out[SAP_QUERYBYTES]);
void sapbuildresponse(uint8_t out[SAP_RESPONSEBYTES], const NetAddress *address, const char *text, uint8_t hops);
int32_t sapisquery(const void *data, int32_t length);   // 1 for a general query for 0x08BE or 0xFFFF
// 1 when it was a general response (kept from the data path); sends a 'w'
// to each matching entry with a unicast node.
int32_t saphandleresponse(WsockRecord *record, const void *data, int32_t length);
int32_t ipx_advertise(void *instance, const char *text);
int32_t ipx_stopadvertising(void *instance, const char *text);
int32_t ipx_beginsearch(void *instance, const char *text, int32_t zero);
int32_t ipx_endsearch(void *instance);
// For tests: broadcasts the advertiser has made.
int32_t ipx_advertisements();

extern NetTransport IpxTransport;
