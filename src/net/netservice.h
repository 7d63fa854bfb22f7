// Game services: a registry of (service class, transport) pairs and the
// NET_* calls that dispatch through the class a NetService record was
// started on. A class of kind 0 works over whatever transport it is paired
// with and is chosen by that transport's id; any other kind decides for
// itself whether it starts.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "cmn/queue.h"

struct NetConnection;

struct NetGameId {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};
static_assert(sizeof(NetGameId) == 16);
int32_t NET_sameid(const NetGameId *a, const NetGameId *b);

// An address in the transport's own form, compared only by the transport.
struct NetAddress {
    uint8_t bytes[20];
};
static_assert(sizeof(NetAddress) == 20);

struct NetPlayerInfo {
    NetAddress address;
    char name[52];      // at most 51 characters and a NUL
    char product[20];   // at most 19 and a NUL
};
static_assert(sizeof(NetPlayerInfo) == 92 && offsetof(NetPlayerInfo, product) == 72);

struct NetGameRecord {
    char name[32];      // NUL-padded, not always terminated
    uint8_t tag[4];
    uint16_t word1, word2;
    uint32_t value1, value2;
    uint32_t maxplayers;   // the host included; 0 reads as 32
};
static_assert(sizeof(NetGameRecord) == 52 && offsetof(NetGameRecord, maxplayers) == 48);

struct NetService;
using NetGameCallback = int32_t (*)(NetService *service, const NetGameRecord *game, int32_t players,
                                    const NetAddress *host);
using NetNewPlayerCallback = int32_t (*)(NetService *service, const NetPlayerInfo *player, int32_t number,
                                         int32_t zero);
using NetPlayerCallback = int32_t (*)(NetService *service, const NetPlayerInfo *player, int32_t number,
                                      int32_t host);
using NetRequestCallback = int32_t (*)(NetService *service, const NetAddress *caller);
using NetBroadcastHandler = void (*)(NetService *service, const void *data, int32_t length);
using NetListCallback = int32_t (*)(const NetGameId *transport, const char *name, int32_t size, int32_t zero);
using NetArrival = void (*)(NetService *service, const NetAddress *source);   // datagrams waiting
using NetSendIdle = void (*)(NetService *service);

constexpr int32_t NET_ADDRESSTEXT = 64;   // room for any transport's address text

struct NetTransport {
    const char *name;
    NetGameId id;
    int32_t (*start)(NetTransport *transport);
    int32_t (*stop)(NetTransport *transport);
    void *(*opensocket)(uint16_t port, NetService *service, NetArrival arrival);
    int32_t (*closesocket)(void *instance);
    int32_t (*port)(void *instance);
    int32_t (*advertise)(void *instance, const char *text);
    int32_t (*stopadvertising)(void *instance, const char *text);
    int32_t (*beginsearch)(void *instance, const char *text, int32_t zero);
    int32_t (*endsearch)(void *instance);
    int32_t (*addressfromtext)(void *instance, const char *text, uint16_t port, NetAddress *out);
    int32_t (*addresstotext)(void *instance, const NetAddress *address, char *text, uint16_t *port);
    int32_t (*sameaddress)(void *instance, const NetAddress *a, const NetAddress *b);
    int32_t (*localaddress)(void *instance, NetAddress *out, int32_t size);
    int32_t (*sendidle)(void *instance);
    int32_t (*receivedcount)(void *instance);
    int32_t (*send)(void *instance, const NetAddress *to, uint8_t type, const void *data, int32_t length);
    int32_t (*receive)(void *instance, NetAddress *from, uint8_t *type, void *buffer, int32_t length);
    int32_t (*flush)(void *instance, const NetAddress *from, uint8_t type);
    int32_t (*setsendidle)(void *instance, NetSendIdle callback);
};

struct NetServiceClass {
    int32_t kind;
    int32_t (*getservices)(NetListCallback callback, uintptr_t a, uintptr_t b, int32_t players);
    int32_t (*initservice)(NetService *service, const NetGameId *game, const NetGameId *transport, uint16_t port,
                           const char *name, const char *product);
    int32_t (*killservice)(NetService *service);
    int32_t (*getgames)(NetService *service, NetGameCallback callback, int32_t ticks, uintptr_t word);
    int32_t (*setgame)(NetService *service, const NetAddress *host, const char *password);
    int32_t (*readgame)(NetService *service, const NetAddress *host, NetGameRecord *out);
    int32_t (*newgame)(NetService *service, const NetGameRecord *game, const char *password,
                       NetNewPlayerCallback callback);
    int32_t (*updategame)(NetService *service, const NetGameRecord *game);
    int32_t (*shutgame)(NetService *service, int32_t free);
    int32_t (*opengame)(NetService *service);
    int32_t (*endgame)(NetService *service);
    int32_t (*getplayers)(NetService *service, const NetAddress *host, NetPlayerCallback callback);
    int32_t (*killplayer)(NetService *service, const NetAddress *player);
    int32_t (*openconnection)(NetService *service, NetConnection *connection, int32_t size, uint32_t options);
    int32_t (*setfilter)(NetService *service, const void *filter);
    int32_t (*receive)(NetService *service, const NetAddress *source, uint8_t type, const void *body,
                       int32_t length, int32_t *keep);
    int32_t (*initbroadcast)(NetService *service, NetBroadcastHandler handler);
    int32_t (*sendbroadcast)(NetService *service, const void *data, int32_t length);
};

struct NetService {
    QueueLink link;                  // the active-service list
    uintptr_t callerword;            // the caller's; kept by NET_initservice
    const NetServiceClass *serviceclass;
    NetTransport *transport;
    // The transport's socket, null when none; the receive pump reads it while
    // the main thread opens and closes the service.
    std::atomic<void *> instance;
    NetRequestCallback request;
    NetBroadcastHandler broadcast;
    void *hosted;                    // the class's hosted game, null when none
    std::atomic<void *> pending;     // the request awaiting an answer
    std::atomic<int32_t> pendingstatus;
    NetAddress server;
    NetPlayerInfo own;
    NetGameId game;
    uint32_t open;
    // The class's countdowns: the timer's tick, the receive pump and the
    // main thread all write them.
    std::atomic<int32_t> joined;
    std::atomic<int32_t> silence;
    std::atomic<uint32_t> connections;   // packet connections open on it
};

constexpr int32_t NET_MAXPAIRS = 8;

// Appends a pair; the index, or -1 when the registry is full.
int32_t NET_registerpair(const NetServiceClass *serviceclass, NetTransport *transport);
int32_t NET_paircount();
void NET_resetregistry();   // for tests: no pairs, no active services
extern std::atomic<int32_t> NET_requestresend;   // ticks; set at the first start when 0

int32_t NET_getservices(NetListCallback callback, uintptr_t a, uintptr_t b, int32_t players);
int32_t NET_initservice(NetService *service, NetRequestCallback request, const NetGameId *game,
                        const NetGameId *transport, uint16_t port, const char *name, const char *product);
int32_t NET_killservice(NetService *service);
int32_t NET_getgames(NetService *service, NetGameCallback callback, int32_t ticks, uintptr_t word);
int32_t NET_setgame(NetService *service, const NetAddress *host, const char *password);
int32_t NET_readgame(NetService *service, const NetAddress *host, NetGameRecord *out);
int32_t NET_newgame(NetService *service, const NetGameRecord *game, const char *password,
                    NetNewPlayerCallback callback);
int32_t NET_updategame(NetService *service, const NetGameRecord *game);
int32_t NET_shutgame(NetService *service, int32_t free);
int32_t NET_opengame(NetService *service);
int32_t NET_endgame(NetService *service);
int32_t NET_getplayers(NetService *service, const NetAddress *host, NetPlayerCallback callback);
int32_t NET_killplayer(NetService *service, const NetAddress *player);
int32_t NET_setfilter(NetService *service, const void *filter);
int32_t NET_initbroadcast(NetService *service, NetBroadcastHandler handler);
int32_t NET_sendbroadcast(NetService *service, const void *data, int32_t length);
// 1 while the service is on the active list.
int32_t NET_isactive(NetService *service);

int32_t NET_sameaddress(NetService *service, const NetAddress *a, const NetAddress *b);
int32_t NET_addressfromtext(NetService *service, const char *text, uint16_t port, NetAddress *out);
int32_t NET_addresstotext(NetService *service, const NetAddress *address, char *text, uint16_t *port);
int32_t NET_localport(NetService *service);
int32_t NET_setsendidle(NetService *service, NetSendIdle callback);
