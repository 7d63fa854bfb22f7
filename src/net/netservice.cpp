/*
 * Keeps a table of service-class and transport pairs and routes calls to the pair a service was
 * started on. Starting a service offers it to the pairs in registration order until one accepts,
 * and the record then joins the active queue. Later calls go through function slots of its class,
 * or of its transport for addresses, many with a fallback answer for an empty slot. Killing a
 * service takes it off the queue; the registry reset and process exit do so for those still
 * active.
 */
#include "net/netservice.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cmn/capture.h"
#include "cmn/ticks.h"

std::atomic<int32_t> NET_requestresend{0};

namespace {

const NetServiceClass *g_classes[NET_MAXPAIRS];
NetTransport *g_transports[NET_MAXPAIRS];
std::atomic<int32_t> g_count{0};
Queue g_active;
std::once_flag g_started;

void entry(const char *name) {
    if (ServiceCaptureLevel.load() >= 1)
        capturedata(name, nullptr, nullptr, 0, 0, 0);
}

// The key is the record's own address, so the comparison reads nothing from the record and works
// for one that was never started.
int32_t sameservice(void *element, uintptr_t key) { return element == reinterpret_cast<void *>(key); }

int32_t killone(void *element, uintptr_t) {
    // This unlinks the element in the middle of the walk, which is why the callers use
    // qsafeiterate.
    NET_killservice(static_cast<NetService *>(element));
    return 1;
}

void exitroutine() {
    // The services go before the queue is freed, because NET_killservice looks each one up in it.
    qsafeiterate(&g_active, killone, 0);
    qfree(&g_active);
}

void firststart() {
    qinit(&g_active, nullptr, 0);
    atexit(exitroutine);
    // A value stored before the first start is kept. Otherwise it is a tenth of timerrate, rounded
    // up: 60 gives 69 / 10 = 6, and 64 gives 73 / 10 = 7.
    if (NET_requestresend.load() == 0)
        NET_requestresend.store((timerrate() + 9) / 10);
}

}  // namespace

int32_t NET_sameid(const NetGameId *a, const NetGameId *b) {
    return a->data1 == b->data1 && a->data2 == b->data2 && a->data3 == b->data3 &&
           memcmp(a->data4, b->data4, sizeof a->data4) == 0;
}

int32_t NET_registerpair(const NetServiceClass *serviceclass, NetTransport *transport) {
    int32_t n = g_count.load();
    if (n >= NET_MAXPAIRS)
        return -1;
    g_classes[n] = serviceclass;
    g_transports[n] = transport;
    // Raised last, so a reader that sees the new count finds both entries filled. Registrations
    // must come one at a time, since two at once could take the same slot.
    g_count.store(n + 1);
    return n;
}

int32_t NET_paircount() { return g_count.load(); }

void NET_resetregistry() {
    // A reset may come before any service was started, and the queue must exist before it is
    // walked.
    std::call_once(g_started, firststart);
    qsafeiterate(&g_active, killone, 0);
    g_count.store(0);
}

int32_t NET_isactive(NetService *service) {
    std::call_once(g_started, firststart);
    return qfind(&g_active, sameservice, reinterpret_cast<uintptr_t>(service)) != nullptr;
}

int32_t NET_getservices(NetListCallback callback, uintptr_t a, uintptr_t b, int32_t players) {
    entry("NET_getservices");
    int32_t result = 1;
    for (int32_t i = 0; i < g_count.load() && result; ++i) {
        const NetServiceClass *c = g_classes[i];
        // A class of non-zero kind lists its own services; a pair of kind 0 is listed here under
        // its transport's id and name, unless more than 32 players are asked for. The first 0 from
        // either ends the walk, and an empty registry answers 1.
        if (c->kind != 0) {
            if (c->getservices)
                result = c->getservices(callback, a, b, players);
        } else if (players <= 32 && callback) {
            result = callback(&g_transports[i]->id, g_transports[i]->name, 250, 0);
        }
    }
    return result;
}

int32_t NET_initservice(NetService *service, NetRequestCallback request, const NetGameId *game,
                        const NetGameId *transport, uint16_t port, const char *name, const char *product) {
    entry("NET_initservice");
    std::call_once(g_started, firststart);
    // A running record must leave the queue first, since the rebuild below wipes its link and
    // class. The caller's word is carried across.
    if (NET_isactive(service))
        NET_killservice(service);
    uintptr_t word = service->callerword;
    // The record holds atomics; it is rebuilt field by field rather than
    // cleared as bytes.
    service->link.next = nullptr;
    service->serviceclass = nullptr;
    service->transport = nullptr;
    service->instance = nullptr;
    service->request = nullptr;
    service->broadcast = nullptr;
    service->hosted = nullptr;
    service->pending.store(nullptr);
    service->pendingstatus.store(0);
    memset(&service->server, 0, sizeof service->server);
    memset(&service->own, 0, sizeof service->own);
    memset(&service->game, 0, sizeof service->game);
    service->open = 0;
    service->joined = 0;
    service->silence = 0;
    service->connections.store(0);
    service->callerword = word;
    int32_t result = 0;
    for (int32_t i = 0; i < g_count.load() && !result; ++i) {
        // Filled in before the class is called, so its initservice slot finds them in the record.
        // A pair of kind 0 is asked only when its transport's id matches; other kinds are asked
        // regardless. If no pair accepts, the record keeps the last one tried but stays off the
        // queue, so NET_isactive is what tells whether it runs.
        service->serviceclass = g_classes[i];
        service->transport = g_transports[i];
        service->request = request;
        if (g_classes[i]->kind == 0 && !NET_sameid(&g_transports[i]->id, transport))
            continue;
        result = g_classes[i]->initservice(service, game, transport, port, name, product);
    }
    if (result)
        qpush(&g_active, service);
    return result;
}

int32_t NET_killservice(NetService *service) {
    entry("NET_killservice");
    if (!NET_isactive(service))
        return 0;
    // The class's slot runs while the service still counts as active, and the record is unlinked
    // whatever the slot answers. A second kill finds nothing and answers 0.
    int32_t result = service->serviceclass->killservice ? service->serviceclass->killservice(service) : 0;
    qremove(&g_active, service);
    return result;
}

// Returns on every path, so it must be the last thing in a function, and it expects a parameter
// named service. Its call puts a comma before the further arguments, so a slot that takes only the
// service, like opengame, is written out by hand.
#define NET_DISPATCH(slot, name, fallback, ...)                                   \
    entry(name);                                                                  \
    if (!service->serviceclass || !service->serviceclass->slot)                   \
        return fallback;                                                          \
    return service->serviceclass->slot(service, __VA_ARGS__)

int32_t NET_getgames(NetService *service, NetGameCallback callback, int32_t ticks, uintptr_t word) {
    NET_DISPATCH(getgames, "NET_getgames", 0, callback, ticks, word);
}
int32_t NET_setgame(NetService *service, const NetAddress *host, const char *password) {
    NET_DISPATCH(setgame, "NET_setgame", 0, host, password);
}
int32_t NET_readgame(NetService *service, const NetAddress *host, NetGameRecord *out) {
    NET_DISPATCH(readgame, "NET_readgame", 0, host, out);
}
int32_t NET_newgame(NetService *service, const NetGameRecord *game, const char *password,
                    NetNewPlayerCallback callback) {
    NET_DISPATCH(newgame, "NET_newgame", 0, game, password, callback);
}
int32_t NET_updategame(NetService *service, const NetGameRecord *game) {
    NET_DISPATCH(updategame, "NET_updategame", 0, game);
}
int32_t NET_shutgame(NetService *service, int32_t free) { NET_DISPATCH(shutgame, "NET_shutgame", 0, free); }
int32_t NET_opengame(NetService *service) {
    entry("NET_opengame");
    if (!service->serviceclass || !service->serviceclass->opengame)
        return 0;
    return service->serviceclass->opengame(service);
}
int32_t NET_endgame(NetService *service) {
    entry("NET_endgame");
    // Looks in the queue before reading the record, and counts a service that isn't running as
    // already ended.
    if (!NET_isactive(service))
        return 1;
    return service->serviceclass->endgame ? service->serviceclass->endgame(service) : 1;
}
int32_t NET_getplayers(NetService *service, const NetAddress *host, NetPlayerCallback callback) {
    NET_DISPATCH(getplayers, "NET_getplayers", 0, host, callback);
}
int32_t NET_killplayer(NetService *service, const NetAddress *player) {
    NET_DISPATCH(killplayer, "NET_killplayer", 0, player);
}
int32_t NET_setfilter(NetService *service, const void *filter) { NET_DISPATCH(setfilter, "NET_setfilter", 0, filter); }
int32_t NET_initbroadcast(NetService *service, NetBroadcastHandler handler) {
    entry("NET_initbroadcast");
    // Stored before the class is consulted, so the record holds the handler even when the answer
    // is 0.
    service->broadcast = handler;
    if (!service->serviceclass || !service->serviceclass->initbroadcast)
        return 0;
    return service->serviceclass->initbroadcast(service, handler);
}
int32_t NET_sendbroadcast(NetService *service, const void *data, int32_t length) {
    NET_DISPATCH(sendbroadcast, "NET_sendbroadcast", 0, data, length);
}
#undef NET_DISPATCH

int32_t NET_sameaddress(NetService *service, const NetAddress *a, const NetAddress *b) {
    // Needs a service that already has a transport; the functions below answer 0 without one.
    return service->transport->sameaddress(service->instance, a, b);
}
int32_t NET_addressfromtext(NetService *service, const char *text, uint16_t port, NetAddress *out) {
    auto *t = service->transport;
    return t && t->addressfromtext ? t->addressfromtext(service->instance, text, port, out) : 0;
}
int32_t NET_addresstotext(NetService *service, const NetAddress *address, char *text, uint16_t *port) {
    auto *t = service->transport;
    return t && t->addresstotext ? t->addresstotext(service->instance, address, text, port) : 0;
}
int32_t NET_localport(NetService *service) {
    auto *t = service->transport;
    // Needs a transport instance as well, unlike the two text conversions above, which pass the
    // instance on even when it is null.
    return t && t->port && service->instance ? t->port(service->instance) : 0;
}
int32_t NET_setsendidle(NetService *service, NetSendIdle callback) {
    auto *t = service->transport;
    return t && t->setsendidle && service->instance ? t->setsendidle(service->instance, callback) : 0;
}
