// An in-process datagram transport for the gathering tests: stations on
// one fabric, each datagram delivered at the timer step after it was sent,
// so pulses, silences and resends run tick by tick in step mode. A search
// sends the find straight to every station advertising the text.
#pragma once
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "net/netservice.h"
#include "net/wsock.h"
#include "win/timer.h"

namespace fabric {

// The type travels beside the body here, so body.size() counts payload only and may be 0.
struct Datagram {
    NetAddress from, to;
    uint8_t type;
    std::vector<uint8_t> body;
};

struct Station {
    NetService *service = nullptr;
    NetArrival arrival = nullptr;
    NetAddress address{};
    std::string advertised;
    std::deque<Datagram> inbox;
    int32_t open = 0;
    int32_t mute = 0;   // 1: its sends are accepted and lost (a station gone silent)
};

inline std::recursive_mutex Lock;
inline Station Stations[8];
inline std::vector<Datagram> InFlight;
// A muted station's sends are logged here too; the log grows until reset.
inline std::vector<Datagram> Sent;   // everything sent, for tests that count

// Compares bytes 4 to 11, the node and socket; the network number in bytes 0 to 3 is ignored.
inline int32_t same(void *, const NetAddress *a, const NetAddress *b) { return memcmp(a->bytes + 4, b->bytes + 4, 8) == 0; }

inline void deliver() {
    std::vector<Datagram> now;
    {
        // The batch is swapped out under the lock and then delivered without it. A send made from
        // an arrival callback therefore lands in the emptied InFlight and waits for the next step
        // instead of joining this one.
        std::lock_guard<std::recursive_mutex> hold(Lock);
        now.swap(InFlight);
    }
    for (auto &d : now)
        for (auto &s : Stations)
            if (s.open && !same(nullptr, &s.address, &d.from) &&
                (same(nullptr, &s.address, &d.to) || ipx_isbroadcast(&d.to))) {
                // Queued before the callback, so the arrival can receive it at once. The sender is
                // skipped even for a broadcast, and every other open station gets its own copy.
                s.inbox.push_back(d);
                s.arrival(s.service, &d.from);
            }
}

inline int32_t start(NetTransport *) { return 8192; }
inline int32_t stop(NetTransport *) { return 1; }
inline void *open(uint16_t port, NetService *service, NetArrival arrival) {
    std::lock_guard<std::recursive_mutex> hold(Lock);
    for (int32_t i = 0; i < 8; ++i)
        if (!Stations[i].open) {
            // Wipes what the slot's last user left behind: inbox, advertised text and mute.
            Stations[i] = Station{};
            Stations[i].service = service;
            Stations[i].arrival = arrival;
            Stations[i].open = 1;
            ipx_makeaddress(0x7F000002u + uint32_t(i), port, &Stations[i].address);
            addtimer(deliver);
            return &Stations[i];
        }
    return nullptr;
}
inline int32_t close(void *instance) {
    // Only the flag drops. Datagrams still in flight to this station are discarded at delivery,
    // and the slot can be opened again.
    static_cast<Station *>(instance)->open = 0;
    return 1;
}
inline int32_t advertise(void *instance, const char *text) {
    static_cast<Station *>(instance)->advertised = text;
    return 1;
}
inline int32_t stopadvertising(void *instance, const char *) {
    static_cast<Station *>(instance)->advertised.clear();
    return 1;
}
inline int32_t send(void *instance, const NetAddress *to, uint8_t type, const void *data, int32_t length) {
    std::lock_guard<std::recursive_mutex> hold(Lock);
    Datagram d{static_cast<Station *>(instance)->address, *to, type, {}};
    if (length > 0)
        d.body.assign(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + length);
    // Logged before the mute test, and the result is 1 either way, so a silenced sender cannot
    // tell that its datagram was lost.
    Sent.push_back(d);
    if (!static_cast<Station *>(instance)->mute)
        InFlight.push_back(d);
    return 1;
}
// Asks once, of the stations advertising at this moment; one that starts later is not found. The
// finds go through send, so they take a step to arrive and are lost if the searcher is mute. The
// body includes the text's closing zero.
inline int32_t beginsearch(void *instance, const char *text, int32_t) {
    for (auto &s : Stations)
        if (s.open && &s != instance && s.advertised == text)
            send(instance, &s.address, 'w', text, int32_t(strlen(text) + 1));
    return 1;
}
inline int32_t endsearch(void *) { return 1; }
inline int32_t local(void *instance, NetAddress *out, int32_t) {
    *out = static_cast<Station *>(instance)->address;
    return 1;
}
// Takes the oldest datagram whatever its sender or type: from and type are only written, never
// used as a filter. A type of 0 means nothing was waiting, since an empty body also returns 0.
inline int32_t receive(void *instance, NetAddress *from, uint8_t *type, void *buffer, int32_t length) {
    auto *s = static_cast<Station *>(instance);
    if (s->inbox.empty()) {
        *type = 0;
        return 0;
    }
    Datagram d = s->inbox.front();
    s->inbox.pop_front();
    *from = d.from;
    *type = d.type;
    // A body longer than the buffer is cut, and the rest is lost because the datagram has already
    // left the inbox.
    int32_t n = int32_t(d.body.size()) < length ? int32_t(d.body.size()) : length;
    if (n > 0)
        memcpy(buffer, d.body.data(), size_t(n));
    return n;
}
inline int32_t flush(void *instance, const NetAddress *from, uint8_t type) {
    auto *s = static_cast<Station *>(instance);
    // A null sender drops that type from everyone.
    std::erase_if(s->inbox, [&](const Datagram &d) { return d.type == type && (!from || same(nullptr, from, &d.from)); });
    return 1;
}

// Filled by position, so the order must follow NetTransport's members; the nulls are operations
// the fabric does not provide.
inline NetTransport Transport = {
    "Fabric", {0x46414252, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, start, stop, open, close, nullptr, advertise,
    stopadvertising, beginsearch, endsearch, nullptr, nullptr, same, local, nullptr, nullptr, send, receive,
    flush, nullptr,
};

// Pointers handed out by open still point into Stations afterwards, but at closed slots.
inline void reset() {
    removetimer(deliver);
    std::lock_guard<std::recursive_mutex> hold(Lock);
    for (auto &s : Stations)
        s = Station{};
    InFlight.clear();
    Sent.clear();
}

}  // namespace fabric
