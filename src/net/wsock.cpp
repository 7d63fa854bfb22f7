/*
 * Carries datagrams over UDP, each with a type byte in front, between stations known by IPv4
 * address and port. A socket record owns a fixed set of buffers that circulate through four
 * queues: WINSend fills one for the send pump, which transmits and frees it, and the receive pump
 * passes arrivals to wsockdeliver, which queues them for WINRecv. The environment or the registry
 * names the stations a broadcast goes to. The pumps run only for a socket opened with a service,
 * and wsockclosesocket joins them before it releases what they use.
 */
#include "net/wsock.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmn/capture.h"
#include "cmn/waits.h"
#include "plat/registry.h"
#include "plat/sockets.h"
#include "win/threads.h"

std::atomic<uint16_t> IpxSapPort{1106};

namespace {

const uint8_t BroadcastNode[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

void trace(const char *tag, int32_t level) {
    if (ServiceCaptureLevel.load() >= level)
        capturedata(tag, nullptr, nullptr, 0, 0, 0);
}

void put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
uint32_t get16(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }

// The stations of the segment, or the station's port, for one datagram.
int32_t sendout(int32_t fd, const void *data, int32_t length, const NetAddress *to, uint16_t port) {
    if (to && !ipx_isbroadcast(to))
        return plat_sendto(fd, data, size_t(length), ipx_addressip(to), ipx_addressport(to)) == length;
    // A null or broadcast address sends one copy to each station of the segment at the given port;
    // the result is true when at least one copy went out.
    uint32_t stations[IPX_MAXSEGMENT];
    int32_t n = ipx_segment(stations, IPX_MAXSEGMENT);
    int32_t sent = 0;
    for (int32_t i = 0; i < n; ++i)
        sent += plat_sendto(fd, data, size_t(length), stations[i], port) == length;
    return sent > 0;
}

}  // namespace

// Addresses.

void ipx_makeaddress(uint32_t ip, uint16_t port, NetAddress *out) {
    memset(out, 0, sizeof *out);
    out->bytes[4] = uint8_t(ip >> 24);
    out->bytes[5] = uint8_t(ip >> 16);
    out->bytes[6] = uint8_t(ip >> 8);
    out->bytes[7] = uint8_t(ip);
    put16(out->bytes + 10, port);
}

uint32_t ipx_addressip(const NetAddress *a) {
    return uint32_t(a->bytes[4]) << 24 | uint32_t(a->bytes[5]) << 16 | uint32_t(a->bytes[6]) << 8 | a->bytes[7];
}
uint16_t ipx_addressport(const NetAddress *a) { return uint16_t(get16(a->bytes + 10)); }
int32_t ipx_isbroadcast(const NetAddress *a) { return memcmp(a->bytes + 4, BroadcastNode, 6) == 0; }

int32_t ipx_addressfromtext(void *, const char *text, uint16_t port, NetAddress *out) {
    if (!text || !out)
        return 0;
    uint8_t bytes[10];
    int32_t count = 0;
    const char *p = text;
    // Ten numbers, each in the base its prefix gives, separated by single
    // characters; an empty field is 0. Anything more or out of range fails.
    for (;;) {
        // "0x1F" gives 31, "017" gives 15, and "08" fails because 8 is no octal digit.
        uint32_t value = 0;
        int32_t base = 10;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        } else if (p[0] == '0') {
            base = 8;
        }
        while (*p) {
            int32_t digit;
            if (isdigit(uint8_t(*p)))
                digit = *p - '0';
            else if (base == 16 && isxdigit(uint8_t(*p)))
                digit = tolower(uint8_t(*p)) - 'a' + 10;
            else
                break;
            if (digit >= base)
                return 0;
            value = value * uint32_t(base) + uint32_t(digit);
            if (value > 255)
                return 0;
            ++p;
        }
        // An eleventh field fails here, but a separator after the tenth is accepted, so the text
        // that ipx_addresstotext writes can be read back.
        if (count == 10)
            return 0;
        bytes[count++] = uint8_t(value);
        if (!*p)
            break;
        ++p;   // the separator
        if (!*p && count < 10)
            bytes[count++] = 0;   // a trailing empty field
        if (!*p)
            break;
    }
    if (count != 10)
        return 0;
    memset(out, 0, sizeof *out);
    memcpy(out->bytes, bytes, 10);
    put16(out->bytes + 10, port);
    return 1;
}

// text must have NET_ADDRESSTEXT bytes; the longest result is ten times "0xff ", 50 characters and
// a NUL. The port is not in the text and comes back through port when that is not null.
int32_t ipx_addresstotext(void *, const NetAddress *address, char *text, uint16_t *port) {
    int32_t used = 0;
    for (int32_t i = 0; i < 10; ++i)
        used += snprintf(text + used, size_t(NET_ADDRESSTEXT - used), "0x%x ", address->bytes[i]);
    if (port)
        *port = ipx_addressport(address);
    return 1;
}

// Compares bytes 4 to 11, the node and the port; the first four bytes do not count.
int32_t ipx_sameaddress(void *, const NetAddress *a, const NetAddress *b) {
    return memcmp(a->bytes + 4, b->bytes + 4, 8) == 0;
}

namespace {

const char ProgramKey[] = "SOFTWARE\\Korvex\\Velmora";   // the registry store's key for the program

// A station setting: its environment variable first (tests, trials on one
// machine), else the program's registry value; 0 when neither is there or
// it does not fit.
int32_t ipxsetting(const char *variable, const char *name, char *out, uint32_t size) {
    if (const char *e = getenv(variable); e && *e) {
        // An environment value that is too long fails outright; the registry is then not asked.
        if (strlen(e) >= size)
            return 0;
        memcpy(out, e, strlen(e) + 1);
        return 1;
    }
    PlatRegKey *key = nullptr;
    if (plat_regopenkey(REG_LOCALMACHINE, ProgramKey, &key) != REG_OK)
        return 0;
    PlatRegStatus status = plat_regquerystring(key, name, out, size);
    plat_regclosekey(key);
    return status == REG_OK && *out;
}

}  // namespace

uint32_t ipx_station() {
    uint32_t ip = 0;
    char text[64];
    if (ipxsetting("VELMORA_IPX_STATION", "IPX Station", text, sizeof text) && plat_parseipv4(text, &ip))
        return ip;
    return plat_firstipv4(nullptr);
}

int32_t ipx_parsesegment(const char *text, uint32_t *stations, int32_t most) {
    char copy[1024];
    if (!text || strlen(text) >= sizeof copy)
        return 0;
    strcpy(copy, text);
    char *dash = strchr(copy, '-');
    if (dash) {
        *dash = 0;
        uint32_t first, last;
        if (!plat_parseipv4(copy, &first) || !plat_parseipv4(dash + 1, &last) || last < first ||
            last - first >= uint32_t(most))
            return 0;
        for (uint32_t ip = first; ip <= last; ++ip)
            stations[ip - first] = ip;
        return int32_t(last - first + 1);
    }
    int32_t n = 0;
    for (char *item = copy;;) {
        char *comma = strchr(item, ',');
        if (comma)
            *comma = 0;
        while (*item == ' ')
            ++item;
        // One bad address, or one more than most, fails the whole list, though stations may
        // already hold the earlier ones.
        if (n == most || !plat_parseipv4(item, &stations[n]))
            return 0;
        ++n;
        if (!comma)
            break;
        item = comma + 1;
    }
    return n;
}

int32_t ipx_segment(uint32_t *stations, int32_t most) {
    char text[1024];
    int32_t n = ipxsetting("VELMORA_IPX_SEGMENT", "IPX Segment", text, sizeof text)
                    ? ipx_parsesegment(text, stations, most)
                    : 0;
    if (n > 0)
        return n;
    uint32_t broadcast = 0xFFFFFFFFu;
    plat_firstipv4(&broadcast);
    stations[0] = broadcast;
    return 1;
}

// Socket records.

namespace {

void receivepump(WsockRecord *r) {
    // The datagram lands here first; delivering it takes a buffer, or the
    // oldest unread one, so a flood costs no memory.
    uint8_t data[WSOCK_DATAGRAM];
    while (r->running.load()) {
        uint32_t ip = 0;
        uint16_t port = 0;
        int32_t valid = 0;
        int32_t n = plat_recvfrom(r->fd, r->wake, data, WSOCK_DATAGRAM, &ip, &port, &valid, -1);
        if (n == -1 && r->running.load())
            threadsleep(1);
        if (n > 0)
            wsockdeliver(r, data, n, ip, port, valid);
    }
}

void sendpump(WsockRecord *r) {
    while (r->running.load()) {
        auto *b = static_cast<WsockBuffer *>(qpop(&r->tosend));
        if (!b) {
            NetSendIdle idle = r->sendidle.load();
            // sending counts a buffer from before it is queued until after it is sent, so 0 means
            // that nothing is queued or on its way out.
            if (idle && r->sending.load() == 0)
                idle(r->service);
            std::unique_lock<std::mutex> hold(r->sendlock);
            // Ends early on WINSend or on close; the 50 ms limit lets idle run again at intervals
            // while there is nothing to send.
            r->sendwake.wait_for(hold, std::chrono::milliseconds(50),
                                 [r] { return !r->running.load() || r->sending.load() > 0; });
            continue;
        }
        sendout(r->fd, b->data, b->length, b->broadcast ? nullptr : &b->address, r->port);
        trace("sendto", 5);
        qpush(&r->freesend, b);
        r->sending.fetch_sub(1);
    }
}

struct Match {
    WsockRecord *record;
    const NetAddress *address;
    uint8_t type;
};

// Non-zero takes the datagram: one of another type, or one of this type from this address. Only
// datagrams of the given type from other stations are passed over. A type of 0 takes any, since
// wsockdeliver queues none with type 0.
int32_t matchrecv(void *element, uintptr_t key) {
    auto *b = static_cast<WsockBuffer *>(element);
    auto *m = reinterpret_cast<const Match *>(key);
    return b->type != m->type || ipx_sameaddress(m->record, &b->address, m->address);
}

// Unlike matchrecv it wants the type to be equal, and a null address stands for any sender.
int32_t matchflush(void *element, uintptr_t key) {
    auto *b = static_cast<WsockBuffer *>(element);
    auto *m = reinterpret_cast<const Match *>(key);
    return b->type == m->type && (!m->address || ipx_sameaddress(m->record, &b->address, m->address));
}

}  // namespace

int32_t wsockdeliver(WsockRecord *r, const void *data, int32_t length, uint32_t ip, uint16_t port, int32_t valid) {
    if (length <= 0 || length > WSOCK_DATAGRAM)
        return 0;
    {
        std::lock_guard<std::mutex> hold(r->searchlock);
        if (r->search[0] && port == IpxSapPort.load() && valid && saphandleresponse(r, data, length))
            return 0;
    }
    auto *bytes = static_cast<const uint8_t *>(data);
    if (bytes[0] == 0 || !valid)
        return 0;
    auto *b = static_cast<WsockBuffer *>(qpop(&r->freereceive));
    if (!b)
        b = static_cast<WsockBuffer *>(qpop(&r->received));
    if (!b)
        return 0;
    ipx_makeaddress(ip, port, &b->address);
    b->type = bytes[0];
    b->length = length;
    memcpy(b->data, bytes, size_t(length));
    trace("recvfrom", 5);
    qbottom(&r->received, b);
    if (r->arrival)
        r->arrival(r->service, &b->address);
    return 1;
}

// Takes over fd only on success: after a null return the caller must still close it.
WsockRecord *wsockopensocket(NetService *service, NetArrival arrival, int32_t fd, int32_t family,
                             int32_t addresslength, uint32_t ip, uint16_t port) {
    if (!plat_sockbind(fd, ip, port))
        return nullptr;
    // Asked back from the system because a requested port of 0 lets it choose one; sendpump also
    // broadcasts to this port.
    uint32_t boundip = 0;
    uint16_t boundport = 0;
    if (!plat_sockname(fd, &boundip, &boundport))
        return nullptr;
    auto *r = new WsockRecord();
    r->service = service;
    r->fd = fd;
    r->arrival = arrival;
    r->family = uint8_t(family);
    r->addresslength = addresslength;
    r->port = boundport;
    ipx_makeaddress(boundip ? boundip : ipx_station(), boundport, &r->local);
    r->wake = plat_sockwakecreate();
    qinit(&r->freereceive, nullptr, 0);
    qinit(&r->freesend, nullptr, 0);
    qinit(&r->received, nullptr, 0);
    qinit(&r->tosend, nullptr, 0);
    // The received queue keeps arrival order: each is appended at the bottom.
    for (int32_t i = 0; i < WSOCK_BUFFERS; ++i) {
        qpush(&r->freereceive, &r->buffers[i]);
        qpush(&r->freesend, &r->buffers[WSOCK_BUFFERS + i]);
    }
    if (service) {
        r->running.store(1);
        r->receiver = std::thread(receivepump, r);
        r->sender = std::thread(sendpump, r);
    }
    return r;
}

WsockRecord *ipxopensocket(uint16_t port, NetService *service, NetArrival arrival) {
    int32_t fd = plat_udpsocket();
    if (fd < 0)
        return nullptr;
    trace("ipxopensocket", 4);
    plat_sockbroadcast(fd, 1);
    uint32_t station = ipx_station();
    // A loopback station binds its own address, so stations share a
    // machine; any other binds every address, so broadcasts arrive.
    uint32_t bindip = (station >> 24) == 127 ? station : 0;
    WsockRecord *r = wsockopensocket(service, arrival, fd, 1, 14, bindip, port);
    if (!r) {
        trace("openfailed", 4);
        plat_closesocket(fd);
        return nullptr;
    }
    ipx_makeaddress(station, r->port, &r->local);
    return r;
}

// Must not be called from an arrival or idle callback running on a pump thread, since a thread
// cannot join itself.
int32_t wsockclosesocket(WsockRecord *r) {
    trace("wsockclosesocket", 4);
    r->running.store(0);
    plat_sockwake(r->wake);
    {
        // Taking the lock closes the gap between the sender's test of running and its sleep;
        // without it the notification could be missed until the 50 ms run out.
        std::lock_guard<std::mutex> hold(r->sendlock);
        r->sendwake.notify_all();
    }
    if (r->receiver.joinable())
        r->receiver.join();
    if (r->sender.joinable())
        r->sender.join();
    // Comes after both joins, since the pumps use the socket, the wake handle, the queues and the
    // buffers inside r.
    plat_closesocket(r->fd);
    plat_sockwakeclose(r->wake);
    qfree(&r->freereceive);
    qfree(&r->freesend);
    qfree(&r->received);
    qfree(&r->tosend);
    delete r;
    return 1;
}

// Answers the data length, or 1 for an empty datagram, so that 0 means nothing was queued.
int32_t WINSend(WsockRecord *r, const NetAddress *address, uint8_t type, const void *data, int32_t length) {
    // Type 0 is refused because wsockdeliver drops it, and the data limit is one below the
    // datagram size since the type byte goes first.
    if (length < 0 || length > WSOCK_DATAGRAM - 1 || type == 0)
        return 0;
    auto *b = static_cast<WsockBuffer *>(qpop(&r->freesend));
    if (!b)
        return 0;
    b->type = type;
    b->data[0] = type;
    if (length)
        memcpy(b->data + 1, data, size_t(length));
    b->length = length + 1;
    b->broadcast = address == nullptr;
    if (address)
        b->address = *address;
    trace("WINSend", 4);
    // Raised before the buffer is queued, because the pump may send it and lower the count at
    // once.
    r->sending.fetch_add(1);
    qbottom(&r->tosend, b);
    {
        std::lock_guard<std::mutex> hold(r->sendlock);
        r->sendwake.notify_all();
    }
    // A record without pumps has nobody to send: the buffer waits.
    return length ? length : 1;
}

// address and type go in as the filter for matchrecv and come back as the sender and its type. A
// type of 0 afterwards means nothing was found, which tells that case from an empty datagram; both
// answer 0.
int32_t WINRecv(WsockRecord *r, NetAddress *address, uint8_t *type, void *buffer, int32_t length) {
    Match m{r, address, *type};
    auto *b = static_cast<WsockBuffer *>(qfetch(&r->received, matchrecv, reinterpret_cast<uintptr_t>(&m)));
    if (!b) {
        *type = 0;
        return 0;
    }
    *address = b->address;
    *type = b->type;
    // The stored length counts the type byte: 101 means 100 bytes of data. With room for 60 the
    // other 40 are lost, since the buffer is released whole.
    int32_t n = b->length - 1;
    if (n > length)
        n = length;
    if (n > 0)
        memcpy(buffer, b->data + 1, size_t(n));
    trace("WINRecv", 4);
    qpush(&r->freereceive, b);
    return n < 0 ? 0 : n;
}

int32_t WINFlush(WsockRecord *r, const NetAddress *address, uint8_t type) {
    trace("WINFlush", 4);
    Match m{r, address, type};
    while (auto *b = static_cast<WsockBuffer *>(qfetch(&r->received, matchflush, reinterpret_cast<uintptr_t>(&m))))
        qpush(&r->freereceive, b);
    return 1;
}
