// Game advertisement and search over SAP: one advertiser for the program,
// broadcasting its 66-byte response every minute and answering general
// queries; a search broadcasts a query and sends a 'w' to every matching
// host that answers.
#include <cstring>
#include <mutex>
#include <thread>

#include "cmn/capture.h"
#include "cmn/waits.h"
#include "net/wsock.h"
#include "plat/sockets.h"
#include "win/threads.h"

namespace {

constexpr uint32_t ReadvertiseMs = 60000;
constexpr uint32_t FirstBroadcastMs = 4;

// The lock covers starting and stopping only. The thread reads fd, wake and response without it,
// which holds because they are set before the thread starts and closed or reset after it is
// joined.
struct Advertiser {
    std::mutex lock;
    std::thread thread;
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> broadcasts{0};
    int32_t fd = -1;
    int32_t wake = -1;
    uint8_t response[SAP_RESPONSEBYTES];
} g_advertiser;

void broadcastresponse(Advertiser *a) {
    NetAddress everyone;
    memset(&everyone, 0xFF, 10);
    uint32_t stations[IPX_MAXSEGMENT];
    int32_t n = ipx_segment(stations, IPX_MAXSEGMENT);
    for (int32_t i = 0; i < n; ++i)
        plat_sendto(a->fd, a->response, SAP_RESPONSEBYTES, stations[i], IpxSapPort.load());
    // Counts rounds, not datagrams: one round to five stations adds 1. The thread's exit tests
    // this count to decide on a last broadcast.
    a->broadcasts.fetch_add(1);
}

void advertiserthread(Advertiser *a) {
    uint32_t next = getmilliseconds() + FirstBroadcastMs;
    while (a->running.load()) {
        uint32_t now = getmilliseconds();
        // The signed difference stays right when the 32-bit millisecond count wraps: next 5 and
        // now 0xFFFFFFFB give a wait of 10.
        int32_t wait = int32_t(next - now) > 0 ? int32_t(next - now) : 0;
        uint8_t data[WSOCK_DATAGRAM];
        uint32_t ip = 0;
        uint16_t port = 0;
        int32_t valid = 0;
        // Sleeps at most until the next broadcast is due. The wake handle lets ipx_stopadvertising
        // cut the wait short instead of sitting out up to a minute.
        int32_t got = plat_recvfrom(a->fd, a->wake, data, sizeof data, &ip, &port, &valid, wait);
        if (got == -1)
            break;
        if (got > 0 && valid && sapisquery(data, got))
            plat_sendto(a->fd, a->response, SAP_RESPONSEBYTES, ip, port);
        // Tested again after the wait, so a stop does not send one more ordinary broadcast ahead
        // of the closing one.
        if (!a->running.load())
            break;
        if (int32_t(getmilliseconds() - next) >= 0) {
            broadcastresponse(a);
            next = getmilliseconds() + ReadvertiseMs;
        }
    }
    // In SAP a hop count of 16 means the service is gone, so hosts can drop the entry at once. It
    // is sent only when at least one round went out.
    if (a->broadcasts.load() > 0) {
        a->response[SAP_RESPONSEBYTES - 1] = 16;
        broadcastresponse(a);
    }
}

}  // namespace

void sapbuildquery(uint8_t out[SAP_QUERYBYTES]) {
    out[0] = 0;
    out[1] = 1;
    out[2] = SAP_SERVERTYPE >> 8;
    out[3] = SAP_SERVERTYPE & 0xFF;
}

// Layout: operation at 0, server type at 2, name at 4 to 51, address at 52 to 63, hops at 64 and
// 65, numbers high byte first. A null text leaves the name all zero, and a text that fills the
// field has no terminator.
void sapbuildresponse(uint8_t out[SAP_RESPONSEBYTES], const NetAddress *address, const char *text, uint8_t hops) {
    memset(out, 0, SAP_RESPONSEBYTES);
    out[1] = 2;
    out[2] = SAP_SERVERTYPE >> 8;
    out[3] = SAP_SERVERTYPE & 0xFF;
    size_t n = text ? strnlen(text, WSOCK_SEARCHTEXT) : 0;
    memcpy(out + 4, text, n);
    memcpy(out + 52, address->bytes, 12);   // network, node, socket
    out[65] = hops;
}

int32_t sapisquery(const void *data, int32_t length) {
    auto *p = static_cast<const uint8_t *>(data);
    if (length != SAP_QUERYBYTES || p[0] != 0 || p[1] != 1)
        return 0;
    uint32_t type = uint32_t(p[2]) << 8 | p[3];
    // 0xFFFF is the wildcard that asks for servers of whatever type.
    return type == SAP_SERVERTYPE || type == 0xFFFF;
}

// Called with the record's search lock held.
int32_t saphandleresponse(WsockRecord *r, const void *data, int32_t length) {
    auto *p = static_cast<const uint8_t *>(data);
    if (length < 2 || p[0] != 0 || p[1] != 2)
        return 0;
    if ((length - 2) % SAP_ENTRYBYTES != 0)
        return 1;   // a response, but not whole entries: none of it is used
    // Padded with zeros like the name in a response, so the compare covers the whole field: a
    // search for "AB" does not match "ABC".
    char wanted[WSOCK_SEARCHTEXT];
    memset(wanted, 0, sizeof wanted);
    memcpy(wanted, r->search, strnlen(r->search, WSOCK_SEARCHTEXT));
    // Offsets in an entry are 2 less than in sapbuildresponse, as the operation word is not part
    // of it: the address at 52 there is at 50 here.
    for (const uint8_t *e = p + 2; e < p + length; e += SAP_ENTRYBYTES) {
        if ((uint32_t(e[0]) << 8 | e[1]) != SAP_SERVERTYPE || memcmp(e + 2, wanted, WSOCK_SEARCHTEXT) != 0)
            continue;
        NetAddress to;
        memset(&to, 0, sizeof to);
        memcpy(to.bytes, e + 50, 12);
        if (ipx_isbroadcast(&to))
            continue;
        char text[WSOCK_SEARCHTEXT + 1];
        size_t n = strnlen(wanted, WSOCK_SEARCHTEXT);
        memcpy(text, wanted, n);
        text[n] = 0;
        WINSend(r, &to, IPX_SEARCHREQUEST, text, int32_t(n + 1));
    }
    return 1;
}

int32_t ipx_advertise(void *instance, const char *text) {
    auto *r = static_cast<WsockRecord *>(instance);
    Advertiser *a = &g_advertiser;
    std::lock_guard<std::mutex> hold(a->lock);
    // A second call while advertising answers 1 and leaves the first text in place; changing it
    // takes a stop first.
    if (a->running.load())
        return 1;
    if (a->thread.joinable())
        a->thread.join();
    sapbuildresponse(a->response, &r->local, text, 1);
    a->fd = plat_udpsocket();
    if (a->fd < 0)
        return 0;
    plat_sockbroadcast(a->fd, 1);
    uint32_t station = ipx_station();
    // A loopback station binds to its own address, others to all interfaces.
    if (!plat_sockbind(a->fd, (station >> 24) == 127 ? station : 0, IpxSapPort.load())) {
        plat_closesocket(a->fd);
        a->fd = -1;
        return 0;
    }
    a->wake = plat_sockwakecreate();
    a->broadcasts.store(0);
    // Set before the thread exists, since its loop ends as soon as it reads 0.
    a->running.store(1);
    a->thread = std::thread(advertiserthread, a);
    return 1;
}

int32_t ipx_stopadvertising(void *, const char *) {
    Advertiser *a = &g_advertiser;
    std::lock_guard<std::mutex> hold(a->lock);
    if (!a->thread.joinable())
        return 1;
    // The order matters: the flag is cleared before the wake so the woken thread sees it, and the
    // socket closes after the join because the thread may still send its closing broadcast.
    a->running.store(0);
    plat_sockwake(a->wake);
    a->thread.join();
    plat_closesocket(a->fd);
    plat_sockwakeclose(a->wake);
    a->fd = a->wake = -1;
    return 1;
}

int32_t ipx_advertisements() { return g_advertiser.broadcasts.load(); }

int32_t ipx_beginsearch(void *instance, const char *text, int32_t) {
    auto *r = static_cast<WsockRecord *>(instance);
    {
        // The text is stored before the query leaves, so a quick answer already finds it. The lock
        // is released before sending.
        std::lock_guard<std::mutex> hold(r->searchlock);
        size_t n = text ? strnlen(text, WSOCK_SEARCHTEXT) : 0;
        memcpy(r->search, text, n);
        r->search[n] = 0;
    }
    uint8_t query[SAP_QUERYBYTES];
    sapbuildquery(query);
    uint32_t stations[IPX_MAXSEGMENT];
    int32_t n = ipx_segment(stations, IPX_MAXSEGMENT);
    int32_t sent = 0;
    for (int32_t i = 0; i < n; ++i)
        sent += plat_sendto(r->fd, query, SAP_QUERYBYTES, stations[i], IpxSapPort.load()) == SAP_QUERYBYTES;
    return sent > 0;
}

int32_t ipx_endsearch(void *instance) {
    auto *r = static_cast<WsockRecord *>(instance);
    std::lock_guard<std::mutex> hold(r->searchlock);
    r->search[0] = 0;
    return 1;
}
