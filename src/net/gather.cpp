// The service class paired with the IPX transport: starting a service
// starts the transport and opens its socket under the station's own
// address; packet connections to other stations run over it through
// IpxDevice, and every datagram that arrives passes the class's receive.
#include <cstring>

#include "cmn/capture.h"
#include "cmn/ticks.h"
#include "net/ipxdev.h"
#include "net/wsock.h"
#include "win/threads.h"

namespace {

constexpr uint8_t RefusalType = '!';

void arrival(NetService *service, const NetAddress *source) { ipxdispatch(service, source); }

void copytext(char *out, size_t size, const char *text) {
    memset(out, 0, size);
    if (text)
        memcpy(out, text, strnlen(text, size - 1));
}

int32_t initservice(NetService *service, const NetGameId *game, const NetGameId *transport, uint16_t port,
                    const char *name, const char *product) {
    NetTransport *t = service->transport;
    if (!NET_sameid(&t->id, transport))
        return 0;
    int32_t size = t->start(t);
    if (!size)
        return 0;
    service->game = *game;
    copytext(service->own.name, sizeof service->own.name, name);
    copytext(service->own.product, sizeof service->own.product, product);
    service->instance = t->opensocket(port, service, arrival);
    if (!service->instance) {
        t->stop(t);
        return 0;
    }
    t->localaddress(service->instance, &service->own.address, 16);
    service->server = service->own.address;
    service->open = 1;
    return size;
}

int32_t killservice(NetService *service) {
    // Packet connections still open on the service hold its socket.
    while (service->connections.load() != 0)
        threadsleepticks(1);
    NetTransport *t = service->transport;
    service->open = 0;
    if (service->instance)
        t->closesocket(service->instance);
    service->instance = nullptr;
    t->stop(t);
    return 1;
}

int32_t endgame(NetService *) { return 1; }
int32_t setfilter(NetService *, const void *) { return 0; }
int32_t initbroadcast(NetService *, NetBroadcastHandler) { return 1; }

}  // namespace

int32_t gather_openconnection(NetService *service, NetConnection *connection, int32_t size, uint32_t options) {
    if (connection) {
        int32_t hz = timerrate();
        if (!connection->ackdelay)
            connection->ackdelay = uint16_t(hz / 30);
        if (!connection->nakrepeat)
            connection->nakrepeat = uint16_t(hz / 15);
        if (!connection->resend)
            connection->resend = uint16_t(hz / 15);
        connection->retries = 0;
    }
    (void)service;
    const ConnType *type = options & 0xFF ? ConnPacketReliable : ConnPacketUnreliable;
    return CONN_open(connection, type, &IpxDevice, size, options);
}

int32_t gather_receive(NetService *service, const NetAddress *source, uint8_t type, const void *, int32_t,
                       int32_t *keep) {
    *keep = type != RefusalType;
    if (type == IPX_DATA)
        return 1;
    if (type == IPX_CONNECTREQUEST && service->request && !service->request(service, source) && service->instance)
        service->transport->send(service->instance, source, RefusalType, nullptr, 0);
    if (service->connections.load() == 0 && service->instance)
        service->transport->flush(service->instance, nullptr, IPX_DATA);
    return 0;
}

const NetServiceClass GatheringClass = {
    0,       nullptr, initservice,    killservice, nullptr, nullptr, nullptr,   nullptr, nullptr, nullptr, nullptr,
    endgame, nullptr, nullptr,        gather_openconnection, setfilter, gather_receive, initbroadcast, nullptr,
};
