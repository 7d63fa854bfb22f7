/*
 * Carries packet connections over a game service's socket and supplies the transport that works
 * that socket. NET_openconnection ties a connection to its service and leaves the opening to the
 * service class; IpxDevice's open then enters the connection in a route table, which g_routelock
 * guards. ipxdispatch looks a datagram's sender up in that table: a routed sender gets its
 * connection notified, and for others the messages are drained straight into the service class.
 * Reads and writes go through the service's transport and share the atomic state in IpxArea.
 * IPX_RegisterDriver has to succeed before the pair of class and transport is registered.
 */
#include "net/ipxdev.h"

#include <cstring>
#include <mutex>

#include "cmn/capture.h"
#include "cmn/ticks.h"
#include "net/wsock.h"
#include "plat/sockets.h"

namespace {

// Recursive: a connection that takes its datagram under the lock may shut
// itself down, which closes its device and takes the lock again.
std::recursive_mutex g_routelock;
// The first g_routecount entries are live and stay packed in the order they were opened;
// g_routelock guards both table and count.
IpxRoute g_routes[IPX_ROUTES];
int32_t g_routecount = 0;

IpxArea *area(NetConnection *c) { return CONN_devicearea<IpxArea>(c); }
void *instanceof(IpxArea *a) { return a->service ? a->service->instance.load() : nullptr; }

int32_t ipxopen(NetConnection *c, ConnNotify notify) {
    IpxArea *a = area(c);
    c->devicenotify = notify;
    void *r = instanceof(a);
    if (!r) {
        a->state = 0;
        return 0;
    }
    // Flushed before the route goes in, while ipxdispatch cannot yet find this connection by its
    // peer.
    a->service->transport->flush(r, &a->peer, IPX_DATA);
    {
        std::lock_guard<std::recursive_mutex> hold(g_routelock);
        // A full table refuses the open before the service's connection count is raised, so there
        // is nothing to undo.
        if (g_routecount == IPX_ROUTES) {
            a->state = 0;
            return 0;
        }
        g_routes[g_routecount++] = {c, a->service, a->peer};
    }
    a->service->connections.fetch_add(1);
    // Nonzero state means open; -1 starts the countdown that ipxwrite runs until the peer is
    // heard.
    a->state = -1;
    return -1;
}

int32_t ipxclose(NetConnection *c) {
    IpxArea *a = area(c);
    void *r = instanceof(a);
    if (!r || a->service->connections.load() == 0) {
        a->state = 0;
        return 1;
    }
    bool found = false;
    {
        std::lock_guard<std::recursive_mutex> hold(g_routelock);
        for (int32_t i = 0; i < g_routecount; ++i) {
            if (g_routes[i].connection != c)
                continue;
            // Closes the gap and keeps the order: with 4 routes and i = 1, 4 - 1 - 1 = 2 entries
            // move down. For the last entry the size is 0.
            memmove(&g_routes[i], &g_routes[i + 1], sizeof(IpxRoute) * size_t(g_routecount - i - 1));
            --g_routecount;
            found = true;
            break;
        }
    }
    // A connection that was never in the table leaves the count alone.
    if (found)
        a->service->connections.fetch_sub(1);
    a->service->transport->flush(r, &a->peer, IPX_DATA);
    a->state = 0;
    return 1;
}

int32_t ipxpoll(NetConnection *c) {
    IpxArea *a = area(c);
    return a->state != 0 && a->service && a->service->open;
}

// All or nothing: a full frame when the socket has no send outstanding, otherwise 0.
int32_t ipxwritespace(NetConnection *c) {
    IpxArea *a = area(c);
    NetService *s = a->service;
    return s && s->instance && s->transport->sendidle(s->instance) ? IPX_MAXFRAME : 0;
}

// Counts what waits on the whole socket, so messages from other peers can be included.
int32_t ipxreadcount(NetConnection *c) {
    NetService *s = area(c)->service;
    return s && s->instance ? s->transport->receivedcount(s->instance) : 0;
}

int32_t ipxread(NetConnection *c, void *buffer, int32_t length) {
    IpxArea *a = area(c);
    NetService *s = a->service;
    if (!s || !s->instance)
        return 0;
    for (;;) {
        NetAddress from = a->peer;
        uint8_t type = IPX_DATA;
        int32_t n = s->transport->receive(s->instance, &from, &type, buffer, length);
        // Type 0 is the sign that nothing was received; a message of length 0 with another type
        // still goes to the class.
        if (type == 0)
            return 0;
        int32_t keep = 1;
        // The class sees each message first and says whether it is data for the caller. Messages
        // it takes for itself are consumed here and the loop goes on; without a receive hook
        // everything is consumed and the read ends at 0.
        int32_t data = s->serviceclass->receive ? s->serviceclass->receive(s, &from, type, buffer, n, &keep) : 0;
        // Zero inactivity makes CONN_send refuse further sends on this connection.
        if (!keep)
            c->inactivity = 0;
        if (data && a->state.load() != 0) {
            // Marks the peer heard, which ends the connect requests from ipxwrite.
            a->state.store(1);
            return n;
        }
    }
}

int32_t ipxwrite(NetConnection *c, const void *data, int32_t length) {
    IpxArea *a = area(c);
    NetService *s = a->service;
    if (!s || !s->instance)
        return 0;
    // Counted only while the peer is unheard: a 1 the receive pump stores
    // meanwhile is kept.
    int32_t state = a->state.load();
    // From -1, four writes count down to -5 and the fifth also sends a connect request, going back
    // to -1 if that send succeeds. If it fails the state stays at -5, so the next write tries
    // again. The data itself is sent every time.
    if (state < 0) {
        if (state < -4) {
            if (s->transport->send(s->instance, &a->peer, IPX_CONNECTREQUEST, nullptr, 0))
                a->state.compare_exchange_strong(state, -1);
        } else {
            a->state.compare_exchange_strong(state, state - 1);
        }
    }
    return s->transport->send(s->instance, &a->peer, IPX_DATA, data, length) ? length : 0;
}

}  // namespace

const PacketDevice IpxDevice = {ipxopen,      ipxclose, ipxpoll,      ipxwritespace, ipxreadcount,
                                ipxread,      ipxwrite, IPX_MAXFRAME, IPX_MINPAYLOAD, 1};

int32_t ipxroutecount() {
    std::lock_guard<std::recursive_mutex> hold(g_routelock);
    return g_routecount;
}

const IpxRoute *ipxroute(int32_t index) {
    std::lock_guard<std::recursive_mutex> hold(g_routelock);
    return index >= 0 && index < g_routecount ? &g_routes[index] : nullptr;
}

int32_t NET_openconnection(NetConnection *connection, int32_t size, uint32_t options, NetService *service) {
    if (connection) {
        // The device area must be set before the class hook runs, since the device's open reads
        // the service from it.
        area(connection)->state = 0;
        area(connection)->service = service;
    }
    if (!service || !service->serviceclass || !service->serviceclass->openconnection)
        return 0;
    return service->serviceclass->openconnection(service, connection, size, options);
}

void ipxdispatch(NetService *service, const NetAddress *sender) {
    {
        // The route lock is held while the connection takes its datagram, so
        // a close cannot free the connection under the notification.
        std::lock_guard<std::recursive_mutex> hold(g_routelock);
        for (int32_t i = 0; i < g_routecount; ++i) {
            IpxRoute *e = &g_routes[i];
            if (e->service == service && service->transport->sameaddress(service->instance, &e->peer, sender)) {
                if (e->connection->devicenotify)
                    e->connection->devicenotify(e->connection);
                // Leave at once: the notification may have closed the connection, which shifts the
                // table under e. The datagram is not taken here but left for the connection to
                // read.
                return;
            }
        }
    }
    if (!service->serviceclass->receive || !service->instance)
        return;
    // Drains until type 0. The keep answer goes unused, as no connection is involved.
    for (;;) {
        uint8_t body[172];
        NetAddress from = *sender;
        uint8_t type = IPX_DATA;
        int32_t n = service->transport->receive(service->instance, &from, &type, body, sizeof body);
        if (type == 0)
            break;
        int32_t keep = 1;
        service->serviceclass->receive(service, &from, type, body, n, &keep);
    }
}

// The transport.

namespace {

int32_t ipxstart(NetTransport *) { return plat_wsastartup() == 0 ? 8192 : 0; }
int32_t ipxstop(NetTransport *) { return plat_wsacleanup() == 0; }
// Overloads the device's ipxopen above; the function pointer type in each table picks the right
// one.
void *ipxopen(uint16_t port, NetService *service, NetArrival arrival) {
    return ipxopensocket(port, service, arrival);
}
int32_t ipxclosesock(void *instance) { return wsockclosesocket(static_cast<WsockRecord *>(instance)); }
int32_t ipxport(void *instance) { return static_cast<WsockRecord *>(instance)->port; }
int32_t ipxlocal(void *instance, NetAddress *out, int32_t) {
    *out = static_cast<WsockRecord *>(instance)->local;
    return 1;
}
int32_t ipxsendidle(void *instance) {
    auto *r = static_cast<WsockRecord *>(instance);
    // Every buffer on the send queue is counted in sending until it is out.
    return r->sending.load() == 0;
}
int32_t ipxreceived(void *instance) { return int32_t(qlength(&static_cast<WsockRecord *>(instance)->received)); }
int32_t ipxsend(void *instance, const NetAddress *to, uint8_t type, const void *data, int32_t length) {
    return WINSend(static_cast<WsockRecord *>(instance), to, type, data, length);
}
int32_t ipxreceive(void *instance, NetAddress *from, uint8_t *type, void *buffer, int32_t length) {
    return WINRecv(static_cast<WsockRecord *>(instance), from, type, buffer, length);
}
int32_t ipxflush(void *instance, const NetAddress *from, uint8_t type) {
    return WINFlush(static_cast<WsockRecord *>(instance), from, type);
}
int32_t ipxsetsendidle(void *instance, NetSendIdle callback) {
    static_cast<WsockRecord *>(instance)->sendidle.store(callback);
    return 1;
}

std::mutex g_registerlock;
bool g_registered = false;

}  // namespace

// Entries are matched to NetTransport by position, so their order must follow that struct. Not
// const, because IPX_RegisterDriver can replace the name.
NetTransport IpxTransport = {
    "IPX",
    {0x121ec2e0, 0x499e, 0x11cf, {0xad, 0x1c, 0x00, 0x20, 0xaf, 0xd3, 0xbd, 0x3f}},
    ipxstart,
    ipxstop,
    ipxopen,
    ipxclosesock,
    ipxport,
    ipx_advertise,
    ipx_stopadvertising,
    ipx_beginsearch,
    ipx_endsearch,
    ipx_addressfromtext,
    ipx_addresstotext,
    ipx_sameaddress,
    ipxlocal,
    ipxsendidle,
    ipxreceived,
    ipxsend,
    ipxreceive,
    ipxflush,
    ipxsetsendidle,
};

// Registers only after a probe socket on port 0 has opened. A failed attempt leaves g_registered
// false, so a later call tries again. The name is stored as a pointer, so the string must outlive
// the transport's use of it; later calls can change it too.
const NetGameId *IPX_RegisterDriver(const char *name) {
    std::lock_guard<std::mutex> hold(g_registerlock);
    if (!g_registered && plat_wsastartup() == 0) {
        WsockRecord *probe = ipxopensocket(0, nullptr, nullptr);
        if (probe) {
            wsockclosesocket(probe);
            g_registered = NET_registerpair(&GatheringClass, &IpxTransport) >= 0;
        }
        // Balances the startup above whether or not the probe opened.
        plat_wsacleanup();
    }
    if (g_registered && name)
        IpxTransport.name = name;
    return g_registered ? &IpxTransport.id : nullptr;
}

// Clears only the flag, so the next IPX_RegisterDriver probes and registers again; a replaced name
// stays.
void ipx_forgetregistration() {
    std::lock_guard<std::mutex> hold(g_registerlock);
    g_registered = false;
}
