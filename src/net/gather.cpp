// The service class paired with the IPX transport: starting a service
// starts the transport and opens its socket under the station's own
// address; hosting advertises a game, joining asks its host, and packet
// connections to other stations run over the same socket through
// IpxDevice. Every datagram that arrives passes net_receive.
#include "net/gather.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>

#include "cmn/abort.h"
#include "cmn/capture.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "net/ipxdev.h"
#include "net/wsock.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

constexpr const char *Source = "cmn\\netgathr";

// The class's own state, one for the whole class: the services it runs (for
// the tick), the user count, the request counter. The receive pump, the
// timer thread and the main thread all touch hosted games and slots, so
// they do it under one lock; it is recursive because callbacks run under
// it and may call back into the class.
std::recursive_mutex g_lock;
// A null entry is free. initservice claims the lowest free one and fails when there is none;
// removeservice empties it, so net_tick stops seeing the service.
NetService *g_services[NET_MAXPAIRS * 4];
// Open services, changed under g_lock. Going from 0 to 1 starts the transport and adds net_tick;
// going back to 0 removes the tick and stops the transport.
int32_t g_users = 0;
// Starts at 1 because a NetRequest id of 0 means that no answer is awaited; sendsrvreq draws again
// when the counter wraps to 0.
std::atomic<uint32_t> g_nextid{1};

void trace(int32_t level, const char *tag) {
    if (ServiceCaptureLevel.load() >= level)
        capturedata(tag, nullptr, nullptr, 0, 0, 0);
}

// Multi-byte values travel high byte first whatever the machine's own order: 0x1234 is written as
// 12 34.
void put16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }
void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
uint16_t get16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
// Each high byte is widened to unsigned before its shift; as a plain int, a first byte of 0x80 or
// more would be shifted into the sign bit.
uint32_t get32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Zeroes the whole field and copies at most size - 1 characters, so the result is terminated and
// no old bytes stay behind it. With size 4, "abcdef" becomes "abc"; a null text gives an empty
// field. The size must not be 0.
void copytext(char *out, size_t size, const char *text) {
    memset(out, 0, size);
    if (text)
        memcpy(out, text, strnlen(text, size - 1));
}

// The record takes 52 bytes on the wire and is written field by field, so neither struct padding
// nor the machine's byte order gets into it. getrecord reads the same offsets; change the two
// together.
void putrecord(uint8_t *p, const NetGameRecord *r) {
    memcpy(p, r->name, 32);
    memcpy(p + 32, r->tag, 4);
    put16(p + 36, r->word1);
    put16(p + 38, r->word2);
    put32(p + 40, r->value1);
    put32(p + 44, r->value2);
    put32(p + 48, r->maxplayers);
}

void getrecord(const uint8_t *p, NetGameRecord *r) {
    memcpy(r->name, p, 32);
    // Every copy handed on keeps room for a terminating NUL.
    r->name[31] = 0;
    memcpy(r->tag, p + 32, 4);
    r->word1 = get16(p + 36);
    r->word2 = get16(p + 38);
    r->value1 = get32(p + 40);
    r->value2 = get32(p + 44);
    r->maxplayers = get32(p + 48);
    // The count comes from another station and later sizes the slot mask, so it is capped here. A
    // count of 0 passes through and is treated as a game without slots.
    if (r->maxplayers > uint32_t(GATHER_MAXPLAYERS))
        r->maxplayers = GATHER_MAXPLAYERS;
}

// The player travels as a plain copy of the struct, so p must have sizeof(NetPlayerInfo) readable
// bytes. The texts are cut at their last byte because the sender may not have terminated them.
void getplayer(const uint8_t *p, NetPlayerInfo *out) {
    memcpy(out, p, sizeof *out);
    out->name[sizeof out->name - 1] = 0;
    out->product[sizeof out->product - 1] = 0;
}

int32_t popcount(uint32_t v) { return __builtin_popcount(v); }

NetHostedGame *hosted(NetService *s) { return static_cast<NetHostedGame *>(s->hosted); }
// The host is a player without a slot, so a game for 8 has 7 slots. A size outside 2 to
// GATHER_MAXPLAYERS gives 0, which makes the loops over the slots do nothing.
int32_t slotcount(const NetHostedGame *g) {
    uint32_t m = g->record.maxplayers;
    return m < 2 || m > uint32_t(GATHER_MAXPLAYERS) ? 0 : int32_t(m) - 1;
}

// The transport decides what counts as the same station while the socket is open; without one, all
// bytes of the two addresses must match.
int32_t same(NetService *s, const NetAddress *a, const NetAddress *b) {
    return s->transport && s->instance ? s->transport->sameaddress(s->instance, a, b)
                                       : memcmp(a, b, sizeof *a) == 0;
}

int32_t send(NetService *s, const NetAddress *to, uint8_t type, const void *body, int32_t length) {
    if (!s->transport || !s->instance)
        return 0;
    return s->transport->send(s->instance, to, type, body, length);
}

// Bit i of the mask says that slot i is taken. A freed slot keeps its old player data, so the bit
// is tested before the address; with mask 0b101 slots 0 and 2 are compared. Answers -1 when the
// station holds no slot.
int32_t findslot(NetService *s, NetHostedGame *g, const NetAddress *address) {
    for (int32_t i = 0; i < slotcount(g); ++i)
        if (g->mask >> i & 1 && same(s, &g->slots[i].player.address, address))
            return i;
    return -1;
}

int32_t joined(const NetService *s) { return s->silence != 0 && s->joined != 0; }

// Waits one pause of a request exchange; a negative answer from the system
// tasks abandons the exchange.
int32_t waitfor(uint32_t ticks) { return int32_t(waitsystemtasks(ticks)) < 0 ? 0 : 1; }

// The receive pump takes the pending request under the class lock and
// handles the message under it, so once a call has cleared it here no pump
// still writes into the record (which lives on the caller's stack).
void endrequest(NetService *s) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    s->pending.store(nullptr);
}

// One request and its answer: resent every resend interval until the
// answer status is set or the time-out has passed.
int32_t sendsrvreq(NetService *s, NetRequest *r, uint8_t type, uint8_t *body, int32_t length, int32_t timeout) {
    r->id = g_nextid.fetch_add(1);
    if (r->id == 0)
        r->id = g_nextid.fetch_add(1);
    // The id fills the first four bytes of the body, which is why the callers build their bodies
    // with id 0. The resends repeat the same id, so an answer to any of them matches.
    put32(body, r->id);
    r->status.store(0);
    trace(3, "SendSrvReq");
    // Storing the pointer lets the receive pump find the record, so its id and cleared status must
    // be in place first. getplayers reuses one record for several requests and relies on this
    // reset.
    s->pending.store(r);
    // The time left is the signed difference of deadline and clock, which stays right when the
    // tick counter wraps: at 0xFFFFFFF0 with a time-out of 0x20 the deadline is 0x10, and 0x10 -
    // 0xFFFFFFF0 is again 0x20.
    uint32_t deadline = gettimerticks() + uint32_t(timeout);
    // Without a positive setting, the interval is a tenth of a second rounded up: at 60 ticks a
    // second (60 + 9) / 10 gives 6, and a slow timer still gets at least 1.
    int32_t resend = NET_requestresend.load() > 0 ? NET_requestresend.load() : (timerrate() + 9) / 10;
    while (r->status.load() == 0 && int32_t(deadline - gettimerticks()) > 0) {
        int32_t sent = send(s, &s->server, type, body, length);
        // A send that failed is tried again after one tick instead of a full resend interval.
        if (!waitfor(sent ? uint32_t(resend) : 1))
            break;
    }
    endrequest(s);
    // Read after endrequest, so an answer handled while the wait was running out still counts. 0
    // means that none came or that the wait was abandoned.
    return r->status.load();
}

void removeservice(NetService *s) {
    for (auto &e : g_services)
        if (e == s)
            e = nullptr;
}

// An empty idtext means the game is not advertised: a second call then stops nothing, and
// hostrequest leaves FIND messages unanswered.
void advertiseoff(NetService *s, NetHostedGame *g) {
    if (s->transport && s->instance && g->idtext[0])
        s->transport->stopadvertising(s->instance, g->idtext);
    memset(g->idtext, 0, sizeof g->idtext);
}

int32_t advertiseon(NetService *s, NetHostedGame *g) {
    gather_idtext(&s->game, g->idtext);
    return s->transport && s->instance && s->transport->advertise(s->instance, g->idtext);
}

// The class slots.

void arrival(NetService *service, const NetAddress *source) { ipxdispatch(service, source); }

int32_t initservice(NetService *service, const NetGameId *game, const NetGameId *transport, uint16_t port,
                    const char *name, const char *product) {
    NetTransport *t = service->transport;
    if (!NET_sameid(&t->id, transport))
        return 0;
    int32_t first;
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        int32_t slot = -1;
        for (int32_t i = 0; i < int32_t(std::size(g_services)); ++i)
            if (!g_services[i] && slot < 0)
                slot = i;
        if (slot < 0)
            return 0;
        // Decided under the lock together with the claim of the slot, so two services opening at
        // once cannot both take themselves for the first.
        first = g_users == 0;
        if (first && !t->start(t))
            return 0;
        service->instance = t->opensocket(port, service, arrival);
        // Without a socket the service was neither counted nor listed, so a transport started just
        // for it is stopped again.
        if (!service->instance) {
            if (first)
                t->stop(t);
            return 0;
        }
        ++g_users;
        g_services[slot] = service;
        t->localaddress(service->instance, &service->own.address, sizeof service->own.address);
        // Until a host is chosen, the server is the station itself.
        service->server = service->own.address;
        service->open = 1;
        service->game = *game;
        copytext(service->own.name, sizeof service->own.name, name);
        copytext(service->own.product, sizeof service->own.product, product);
    }
    // The timer runs the tick holding its own lock, and the tick takes the
    // class lock: the tick is added outside it, so the two locks are always
    // taken in that order.
    if (first)
        addlowtimer(net_tick);
    // Success is reported as the largest body a message may have; the failures above answer 0.
    return GATHER_LARGESTBODY;
}

int32_t endgame(NetService *service);

int32_t killservice(NetService *service) {
    if (!service->instance)
        return 1;
    int32_t result = 1;
    // The game ends while the socket is still open, so that the leave messages can go out.
    if (service->silence || service->hosted)
        result = NET_endgame(service);
    service->open = 0;
    // Packet connections still open on the service hold its socket.
    while (service->connections.load() != 0)
        waitsystemtasks(1);
    NetTransport *t = service->transport;
    int32_t last;
    void *instance = service->instance;
    {
        // Out of the tick's reach first; the socket closes outside the
        // class lock, since closing joins a pump that may be waiting on it.
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        removeservice(service);
        service->instance = nullptr;
        last = --g_users == 0;
    }
    t->closesocket(instance);
    if (last) {
        // Removed outside the class lock for the reason it is added outside it: the tick waits for
        // that lock while the timer's own is held.
        removelowtimer(net_tick);
        // For the last service the transport's answer replaces that of ending the game.
        result = t->stop(t);
    }
    return result;
}

// The game callback is cleared on the receive pump when it answers 0.
int32_t answering(NetRequest *r) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    return r->gamecallback != nullptr;
}

int32_t getgames(NetService *service, NetGameCallback callback, int32_t ticks, uintptr_t word) {
    if (!service->instance)
        return 0;
    // The id stays 0, and together with the game callback this marks the record as a listing:
    // net_handlemessage then takes GAMEINFO messages with id 0, as hosts send in answer to FIND,
    // from any station.
    NetRequest r{};
    r.gamecallback = callback;
    r.callerword = word;
    r.service = service;
    service->pending.store(&r);
    uint32_t deadline = gettimerticks() + uint32_t(ticks);
    char text[GATHER_IDTEXT];
    gather_idtext(&service->game, text);
    NetTransport *t = service->transport;
    int32_t searching = 0;
    while (int32_t(deadline - gettimerticks()) > 0) {
        // A search that could not be started is tried again at the next tick. Once running, it
        // goes on until the deadline, until the callback has answered 0, or until the wait is
        // abandoned.
        if (!searching)
            searching = t->beginsearch(service->instance, text, 0);
        if (searching && !answering(&r))
            break;
        if (!waitfor(1))
            break;
    }
    if (searching)
        t->endsearch(service->instance);
    endrequest(service);
    // Tells whether a search was started, not whether a game was found; the games are reported
    // through the callback.
    return searching;
}

int32_t setgame(NetService *service, const NetAddress *host, const char *password) {
    // Joining the current host again succeeds without a message; any other host means leaving the
    // present game first. A hosting service counts as joined to its own address.
    if (service->silence) {
        if (same(service, &service->server, host))
            return 1;
        NET_endgame(service);
    }
    uint8_t body[GATHER_JOINBYTES];
    gather_buildjoin(body, 0, host, password, &service->own);
    // Must be set before the request: sendsrvreq sends to this address, and a join answer from any
    // other source is dropped.
    service->server = *host;
    NetRequest r{};
    r.service = service;
    // 1 is joined, -1 a wrong password, -2 a full game, -3 refused by the host's callback, and 0
    // no answer within two seconds.
    return sendsrvreq(service, &r, GATHER_JOIN, body, sizeof body, 2 * timerrate());
}

// Points the service at the server to ask: its own (null) while joined,
// or a given one while not.
int32_t chooseserver(NetService *service, const NetAddress *host) {
    if (!host)
        return service->silence != 0;
    // While joined, the server address is what the host's pulses and leave messages are matched
    // against, so it must not be pointed at another station.
    if (service->silence)
        return 0;
    service->server = *host;
    return 1;
}

int32_t readgame(NetService *service, const NetAddress *host, NetGameRecord *out) {
    // Cleared first, so a failed call leaves an empty record and not the caller's old contents.
    memset(out, 0, sizeof *out);
    if (!chooseserver(service, host))
        return 0;
    uint8_t body[GATHER_INFOBYTES] = {};
    NetRequest r{};
    r.service = service;
    if (sendsrvreq(service, &r, GATHER_READGAME, body, sizeof body, 2 * timerrate()) == 0)
        return 0;
    *out = r.record;
    return 1;
}

int32_t newgame(NetService *service, const NetGameRecord *game, const char *password,
                NetNewPlayerCallback callback) {
    NetGameRecord record = *game;
    // A size of 0 asks for the largest game. The copy is changed, not the caller's record.
    if (record.maxplayers == 0)
        record.maxplayers = GATHER_MAXPLAYERS;
    if (service->silence || service->hosted)
        NET_endgame(service);
    if (record.maxplayers < 2) {
        ERROR_SITE(Source, "net_newgame");
        MAIN_FatalExit("NET_newgame - MAXPLAYERS CANNOT BE LESS THAN 2.\n");
        return 0;
    }
    if (record.maxplayers > uint32_t(GATHER_MAXPLAYERS)) {
        ERROR_SITE(Source, "net_newgame");
        MAIN_FatalExit("NET_newgame - MAXPLAYERS CANNOT EXCEED %d.\n", GATHER_MAXPLAYERS);
        return 0;
    }
    auto *g = new (std::nothrow) NetHostedGame{};
    if (!g)
        return 0;
    g->service = service;
    g->record = record;
    g->callback = callback;
    memset(g->password, 0, sizeof g->password);
    // A password that fills the whole field is stored without a terminator, so it must be read
    // with a bound, as the strncmp in hostrequest does.
    if (password)
        memcpy(g->password, password, strnlen(password, sizeof g->password));
    // Done before the game is attached to the service, so a failure has only the new object to
    // delete. Requests arriving in between find no hosted game and are dropped.
    if (!advertiseon(service, g)) {
        delete g;
        return 0;
    }
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    service->hosted = g;
    // For a host, silence merely marks the service as being in a game and is not counted down;
    // joined becomes the countdown to the next pulse in net_tick.
    service->silence = GATHER_SILENCETICKS;
    service->joined = GATHER_PULSETICKS;
    service->server = service->own.address;
    return 1;
}

int32_t updategame(NetService *service, const NetGameRecord *game) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    NetHostedGame *g = hosted(service);
    if (!g)
        return 0;
    uint32_t max = g->record.maxplayers;
    // The players are not sent the change; they see it in the next GAMEINFO they ask for.
    g->record = *game;
    // The slots were sized for the game as it was made.
    g->record.maxplayers = max;
    return 1;
}

// Without freeit the game stays attached but closed: joins and finds go unanswered and net_tick
// skips it, while READGAME and GETPLAYER are still served, until opengame reverses it. With freeit
// the game is deleted, and unlike in endgame no leave messages are sent.
int32_t shutgame(NetService *service, int32_t freeit) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    NetHostedGame *g = hosted(service);
    if (!g)
        return 0;
    if (service->open) {
        advertiseoff(service, g);
        g->closed = 1;
    }
    if (freeit) {
        delete g;
        service->hosted = nullptr;
        service->silence = service->joined = 0;
    }
    return 1;
}

int32_t opengame(NetService *service) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    NetHostedGame *g = hosted(service);
    if (!g || !g->closed)
        return 0;
    g->closed = 0;
    if (!advertiseon(service, g))
        return 0;
    service->joined = 1;   // the next tick pulses
    // The slots' countdowns stood still and no pulses went out while the game was closed, so the
    // remaining players get a full period to answer again.
    for (auto &slot : g->slots)
        slot.silence = GATHER_SILENCETICKS;
    return 1;
}

int32_t endgame(NetService *service) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (NetHostedGame *g = hosted(service)) {
        // The host's goodbye goes to each taken slot, and the slot is freed as it is told; a
        // closed game is deleted without it.
        if (!g->closed) {
            advertiseoff(service, g);
            trace(2, "SrvLeave->");
            uint8_t body[GATHER_LEAVEBYTES];
            gather_buildleave(body, &service->own.address);
            for (int32_t i = 0; i < slotcount(g); ++i)
                if (g->mask >> i & 1) {
                    g->mask &= ~(1u << i);
                    send(service, &g->slots[i].player.address, GATHER_LEAVE, body, sizeof body);
                }
        }
        delete g;
        service->hosted = nullptr;
    } else if (service->silence) {
        // A joined client tells its host, which finds the slot to free by the source address of
        // the message.
        trace(2, "CliLeave->");
        uint8_t body[GATHER_LEAVEBYTES];
        gather_buildleave(body, &service->server);
        send(service, &service->server, GATHER_LEAVE, body, sizeof body);
    }
    // Both at 0 means not in a game. The call answers 1 even when there was none to end.
    service->silence = service->joined = 0;
    return 1;
}

int32_t getplayers(NetService *service, const NetAddress *host, NetPlayerCallback callback) {
    if (!chooseserver(service, host))
        return 0;
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        // A host lists from its own slots without any message: itself as number 0 with the host
        // flag set, then slot i as number i + 1. It answers how many players the callback
        // accepted, stopping at the first refusal.
        if (NetHostedGame *g = hosted(service)) {
            if (!callback(service, &service->own, 0, 1))
                return 0;
            int32_t n = 1;
            for (int32_t i = 0; i < slotcount(g); ++i)
                if (g->mask >> i & 1) {
                    if (!callback(service, &g->slots[i].player, i + 1, 0))
                        return n;
                    ++n;
                }
            return n;
        }
    }
    NetRequest r{};
    r.service = service;
    uint8_t info[GATHER_INFOBYTES] = {};
    // A client first reads the game for its slot mask, so that it asks only for slots that are
    // taken.
    if (!sendsrvreq(service, &r, GATHER_READGAME, info, sizeof info, 2 * timerrate()))
        return 0;
    uint32_t mask = r.mask;
    r.playercallback = callback;
    // Index -1 asks for the host, which has no slot. With mask 0b101 the requests are -1, 0 and 2,
    // and the callback sees the numbers 0, 1 and 3. net_handlemessage clears playercallback when
    // the callback answers 0, which ends the loop.
    for (int32_t index = -1; index < GATHER_MAXPLAYERS - 1 && r.playercallback; ++index) {
        if (index >= 0 && !(mask >> index & 1))
            continue;
        uint8_t body[GATHER_GETPLAYERBYTES];
        gather_buildgetplayer(body, 0, &service->server, index);
        // One unanswered request ends the whole listing with 0, even if players have already been
        // reported. A complete or refused listing answers 1, not a count.
        if (!sendsrvreq(service, &r, GATHER_GETPLAYER, body, sizeof body, 2 * timerrate()))
            return 0;
    }
    return 1;
}

int32_t killplayer(NetService *service, const NetAddress *player) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    NetHostedGame *g = hosted(service);
    if (!g) {
        ERROR_SITE(Source, "net_killplayer");
        MAIN_FatalExit("NET_killplayer - ONLY THE GAME SERVER MAY CALL killnetplayer");
        return 0;
    }
    // The host's own player holds no slot that could be freed.
    if (same(service, player, &service->own.address)) {
        ERROR_SITE(Source, "net_killplayer");
        MAIN_FatalExit("NET_killplayer - CANNOT KILL SERVER'S PLAYER.\n");
        return 0;
    }
    int32_t i = findslot(service, g, player);
    if (i >= 0) {
        // The slot is freed at once without waiting for a reply; the removed station recognises
        // the message by its source, so it needs no body.
        send(service, player, GATHER_REMOVAL, nullptr, 0);
        g->mask &= ~(1u << i);
    }
    return 0;
}

int32_t setfilter(NetService *, const void *) { return 0; }
// Nothing has to be set up: net_handlemessage calls the handler kept in the service itself.
int32_t initbroadcast(NetService *, NetBroadcastHandler) { return 1; }

int32_t sendbroadcast(NetService *service, const void *data, int32_t length) {
    // Every station's node, on the socket the service itself listens on.
    NetAddress all = service->own.address;
    // An IPX address is four bytes of network, six of node and two of socket. Network 0 stands for
    // the local network, and the socket bytes stay those of this service.
    memset(all.bytes, 0, 4);
    memset(all.bytes + 4, 0xFF, 6);
    return send(service, &all, GATHER_BROADCAST, data, length);
}

// Host side of the requests.
void hostrequest(NetService *s, NetHostedGame *g, const NetAddress *source, uint8_t type, const uint8_t *body,
                 int32_t length) {
    // Runs under the class lock with the body length already checked by net_handlemessage.
    switch (type) {
    case GATHER_JOIN: {
        if (g->closed)
            return;
        int32_t status, index = findslot(s, g, source);
        // A joiner whose answer was lost sends the same request again. This test comes first so
        // that it gets its old slot back, not a second one, and is not told that the game is full
        // when it took the last place itself.
        if (index >= 0) {
            g->slots[index].silence = GATHER_SILENCETICKS;
            status = 1;
            trace(4, "OldPlayr->");
        } else if (popcount(g->mask) >= slotcount(g)) {
            status = -2;
            trace(3, "GameFull->");
        } else if (g->password[0] && strncmp(g->password, reinterpret_cast<const char *>(body + 24), 16) != 0) {
            status = -1;
            trace(3, "BadPsswd->");
        } else {
            // The lowest clear bit: mask 0b1011 gives 2. The check for a full game above
            // guarantees a free slot within the game's size.
            index = __builtin_ctz(~g->mask);
            NetPlayerSlot *slot = &g->slots[index];
            getplayer(body + 40, &slot->player);
            // The address is taken from the datagram, not from the player data the joiner sent,
            // because findslot matches later messages by their source.
            slot->player.address = *source;
            slot->silence = GATHER_SILENCETICKS;
            slot->index = uint32_t(index);
            // The slot is marked taken before the callback runs, so a callback that looks at the
            // game already finds the player there; a refusal takes the mark back.
            g->mask |= 1u << index;
            if (g->callback && !g->callback(s, &slot->player, index + 1, 0)) {
                g->mask &= ~(1u << index);
                slot->silence = 0;
                status = -3;
                trace(3, "DenyJoin->");
            } else {
                status = 1;
                trace(3, "AddPlayr->");
            }
        }
        uint8_t answer[GATHER_ANSWERBYTES];
        NetAddress field;
        // The host address the joiner used is echoed, because on success the joiner stores it as
        // its server.
        memcpy(&field, body + 4, sizeof field);
        gather_buildanswer(answer, get32(body), &field, status, status == 1 ? uint32_t(index) : 0);
        if (!send(s, source, GATHER_JOINANSWER, answer, sizeof answer))
            trace(3, "SrvFailRsp");
        return;
    }
    case GATHER_READGAME:
    case GATHER_FIND: {
        uint32_t id = 0;
        // A FIND has a text in place of an id, so its answer carries id 0, which getgames expects.
        // READGAME echoes the id and is answered even while the game is closed.
        if (type == GATHER_FIND) {
            if (g->closed || !g->idtext[0])
                return;
            // A FIND has no minimum length, so at most 32 of the bytes that came are copied; the
            // 33rd stays 0 and terminates the text.
            char text[33] = {};
            memcpy(text, body, size_t(length < 32 ? length : 32));
            if (strncmp(text, g->idtext, 32) != 0)
                return;
        } else {
            id = get32(body);
        }
        uint8_t info[GATHER_INFOBYTES];
        gather_buildinfo(info, id, &s->own.address, &s->game, &g->record, g->mask);
        trace(3, "GameInfo->");
        send(s, source, GATHER_GAMEINFO, info, sizeof info);
        return;
    }
    case GATHER_GETPLAYER: {
        int32_t index = int32_t(get32(body + 24));
        trace(3, "PlyrInfo->");
        // The range is tested before the mask is shifted, since the index comes from the network
        // and a shift by a negative or too large count is undefined.
        if (index == -1 || (index >= 0 && index < slotcount(g) && g->mask >> index & 1)) {
            uint8_t answer[GATHER_PLAYERBYTES];
            gather_buildplayer(answer, body, index == -1 ? &s->own : &g->slots[index].player);
            send(s, source, GATHER_PLAYER, answer, sizeof answer);
        } else {
            // The request goes back unchanged, so its id still matches and the asker moves on
            // without waiting for its time-out.
            send(s, source, GATHER_NOSUCHPLAYER, body, GATHER_GETPLAYERBYTES);
        }
        return;
    }
    default:
        return;
    }
}

// The least a message of the type must carry; longer bodies are accepted. 0 covers the types
// without a fixed body, such as FIND and BROADCAST, as well as unknown ones.
int32_t bodybytes(uint8_t type) {
    switch (type) {
    case GATHER_JOIN: return GATHER_JOINBYTES;
    case GATHER_JOINANSWER: return GATHER_ANSWERBYTES;
    case GATHER_GAMEINFO:
    case GATHER_READGAME: return GATHER_INFOBYTES;
    case GATHER_GETPLAYER:
    case GATHER_NOSUCHPLAYER: return GATHER_GETPLAYERBYTES;
    case GATHER_PLAYER: return GATHER_PLAYERBYTES;
    case GATHER_LEAVE: return GATHER_LEAVEBYTES;
    default: return 0;
    }
}

}  // namespace

// Host and searcher derive the text from the same game id, so equal ids give equal texts. With
// data1 = 1, data2 = 2 and data3 = 3 it starts KXGAME:00000001.00020003.
void gather_idtext(const NetGameId *id, char out[GATHER_IDTEXT]) {
    memset(out, 0, GATHER_IDTEXT);
    snprintf(out, GATHER_IDTEXT, "KXGAME:%08x.%04x%04x.%02x%02x%02x%02x.%02x%02x%02x%02x", id->data1, id->data2,
             id->data3, id->data4[0], id->data4[1], id->data4[2], id->data4[3], id->data4[4], id->data4[5],
             id->data4[6], id->data4[7]);
}

// Layout: id at 0, host address at 4, password at 24, player at 40. A password of 16 characters
// fills its field without a terminator.
void gather_buildjoin(uint8_t out[GATHER_JOINBYTES], uint32_t id, const NetAddress *host, const char *password,
                      const NetPlayerInfo *player) {
    memset(out, 0, GATHER_JOINBYTES);
    put32(out, id);
    memcpy(out + 4, host, 20);
    if (password)
        memcpy(out + 24, password, strnlen(password, 16));
    memcpy(out + 40, player, sizeof *player);
}

void gather_buildanswer(uint8_t out[GATHER_ANSWERBYTES], uint32_t id, const NetAddress *host, int32_t status,
                        uint32_t slot) {
    memset(out, 0, GATHER_ANSWERBYTES);
    put32(out, id);
    // The host address and the slot are sent only with a successful join; otherwise they stay zero
    // and the status at 24 tells the reason.
    if (status == 1) {
        memcpy(out + 4, host, 20);
        put32(out + 28, slot);
    }
    put32(out + 24, uint32_t(status));
}

void gather_buildinfo(uint8_t out[GATHER_INFOBYTES], uint32_t id, const NetAddress *host, const NetGameId *game,
                      const NetGameRecord *record, uint32_t mask) {
    memset(out, 0, GATHER_INFOBYTES);
    put32(out, id);
    memcpy(out + 4, host, 20);
    put32(out + 24, game->data1);
    put16(out + 28, game->data2);
    put16(out + 30, game->data3);
    memcpy(out + 32, game->data4, 8);
    // The record covers bytes 40 to 91; those from 92 up to the mask at 108 stay zero.
    putrecord(out + 40, record);
    put32(out + 108, mask);
}

// Fills bytes 0 to 27 completely. Index -1, the host, travels as 0xFFFFFFFF and turns back into -1
// when the receiver casts it.
void gather_buildgetplayer(uint8_t out[GATHER_GETPLAYERBYTES], uint32_t id, const NetAddress *host, int32_t index) {
    put32(out, id);
    memcpy(out + 4, host, 20);
    put32(out + 24, uint32_t(index));
}

void gather_buildplayer(uint8_t out[GATHER_PLAYERBYTES], const uint8_t request[GATHER_GETPLAYERBYTES],
                        const NetPlayerInfo *player) {
    // The request is repeated in front of the player, so the asker finds its own id and index in
    // the answer.
    memcpy(out, request, GATHER_GETPLAYERBYTES);
    memcpy(out + GATHER_GETPLAYERBYTES, player, sizeof *player);
}

void gather_buildleave(uint8_t out[GATHER_LEAVEBYTES], const NetAddress *host) {
    memset(out, 0, GATHER_LEAVEBYTES);
    memcpy(out + 4, host, 20);
}

// The object belongs to the service and is deleted by endgame, or by shutgame with freeit, so the
// pointer must not be kept beyond that.
NetHostedGame *gather_hosted(NetService *service) { return hosted(service); }

void net_handlemessage(NetService *s, NetRequest *r, const NetAddress *source, uint8_t type, const void *data,
                       int32_t length) {
    const auto *body = static_cast<const uint8_t *>(data);
    // Comes before any field is read: the fixed offsets used below rely on this minimum length.
    if (length < bodybytes(type) || length < 0) {
        trace(3, "BadMessage");
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    NetHostedGame *g = hosted(s);
    switch (type) {
    case GATHER_JOIN:
    case GATHER_READGAME:
    case GATHER_FIND:
    case GATHER_GETPLAYER:
        if (g)
            hostrequest(s, g, source, type, body, length);
        return;
    case GATHER_JOINANSWER:
        if (!same(s, source, &s->server)) {
            trace(3, "BadSrvAddr");
        } else if (get32(body) != r->id || r->id == 0) {
            trace(3, "BadSrvResp");
        } else {
            trace(3, "->Response");
            int32_t status = int32_t(get32(body + 24));
            // Clearing the id makes a second answer, caused by a resent request, fail the test
            // above instead of being applied again.
            r->id = 0;
            if (status == 1) {
                memcpy(&s->server, body + 4, sizeof s->server);
                s->silence = GATHER_SILENCETICKS;
                s->joined = GATHER_PULSETICKS;
            }
            // Stored last, because a non-zero status ends the wait in sendsrvreq.
            r->status.store(status);
        }
        return;
    case GATHER_GAMEINFO: {
        uint32_t id = get32(body);
        // A listing takes games from any host while getgames runs. A reading must match the id of
        // a READGAME request and come from the server that was asked.
        int32_t listing = id == 0 && r->id == 0 && r->gamecallback;
        int32_t reading = !r->gamecallback && r->id != 0 && id == r->id && same(s, source, &s->server);
        if (!listing && !reading)
            return;
        if (reading && s->joined)
            s->joined = GATHER_PULSETICKS;
        getrecord(body + 40, &r->record);
        uint32_t mask = get32(body + 108);
        // Only the slots a game of that size has.
        uint32_t slots = r->record.maxplayers ? r->record.maxplayers - 1 : 0;
        // A game for 4 has 3 slots, so the mask is cut with (1 << 3) - 1 = 7. The branch for 31
        // and more keeps the shift below the width of the word.
        r->mask = slots >= 31 ? mask & 0x7FFFFFFFu : mask & ((1u << slots) - 1);
        if (reading)
            r->id = 0;
        r->status.store(1);
        trace(3, "->GameInfo");
        // The host has no bit in the mask, so it is added to the count: mask 0b101 means 3
        // players. Clearing the callback is what getgames notices through answering.
        if (listing && !r->gamecallback(s, &r->record, popcount(r->mask) + 1, source))
            r->gamecallback = nullptr;
        return;
    }
    case GATHER_PLAYER:
    case GATHER_NOSUCHPLAYER:
        if (!same(s, source, &s->server)) {
            trace(3, "BadRspAddr");
            return;
        }
        if (s->joined)
            s->joined = GATHER_PULSETICKS;
        if (!r->playercallback || r->id == 0 || get32(body) != r->id) {
            trace(3, "BadPlyrReq");
            return;
        }
        trace(3, "->PlyrInfo");
        // NOSUCHPLAYER reports no player but still completes the request below, so getplayers goes
        // on to the next slot.
        if (type == GATHER_PLAYER) {
            int32_t index = int32_t(get32(body + 24));
            NetPlayerInfo player;
            getplayer(body + GATHER_GETPLAYERBYTES, &player);
            if (!r->playercallback(s, &player, index + 1, index == -1))
                r->playercallback = nullptr;
        }
        r->id = 0;
        r->status.store(1);
        return;
    case GATHER_PULSE:
        // A pulse makes one round trip: the host sends it from net_tick, the client renews its
        // countdown and sends one back, and the host renews the slot without answering.
        if (g) {
            int32_t i = findslot(s, g, source);
            if (i >= 0)
                g->slots[i].silence = GATHER_SILENCETICKS;
            trace(4, "ClientAlive!");
        } else if (joined(s) && same(s, source, &s->server)) {
            trace(4, "ClientPulse!");
            s->silence = GATHER_SILENCETICKS;
            send(s, &s->server, GATHER_PULSE, nullptr, 0);
        }
        return;
    case GATHER_DATA:
        // Data counts as a sign of life, so a player who is sending is not timed out even if its
        // pulses are lost.
        if (g) {
            int32_t i = findslot(s, g, source);
            if (i >= 0)
                g->slots[i].silence = GATHER_SILENCETICKS;
        } else if (s->joined && same(s, source, &s->server)) {
            s->joined = GATHER_PULSETICKS;
        }
        return;
    case GATHER_LEAVE:
    case GATHER_REMOVAL:
        trace(2, "->Leave");
        // On a host the message frees the sender's slot; on a client it ends the joined state if
        // it came from the server. Messages from other stations change nothing.
        if (g) {
            int32_t i = findslot(s, g, source);
            if (i >= 0) {
                g->mask &= ~(1u << i);
                g->slots[i].silence = 0;
            }
        } else if (same(s, source, &s->server)) {
            s->silence = s->joined = 0;
        }
        return;
    case GATHER_CONNECTREQUEST:
        trace(3, "CONNREQ");
        // A refusal is sent only when the callback answers 0; a service without one leaves the
        // request unanswered.
        if (s->request && !s->request(s, source))
            send(s, source, GATHER_REFUSAL, nullptr, 0);
        return;
    case GATHER_BROADCAST:
        trace(3, "BROADCAST");
        if (s->broadcast)
            s->broadcast(s, body, length);
        return;
    case GATHER_REFUSAL:
        trace(3, "PISSOFF");
        return;
    default:
        trace(3, "BadMessage");
        return;
    }
}

void net_tick() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    for (NetService *s : g_services) {
        if (!s || !s->instance)
            continue;
        NetHostedGame *g = hosted(s);
        if (!g) {
            // For a client, silence runs down only while it has no packet connections. At 0 the
            // service no longer counts as joined; a pulse from the host sets it back to the full
            // period before that.
            if (s->connections.load() == 0 && s->silence > 0)
                --s->silence;
            continue;
        }
        if (g->closed || g->mask == 0)
            continue;
        int32_t pulse = 0;
        // Counts down to 1, then pulses and starts again, which gives one pulse every
        // GATHER_PULSETICKS ticks: from 3 it goes 2, 1, pulse. opengame sets it to 1 to get a
        // pulse at the next tick.
        if (s->joined >= 2) {
            --s->joined;
        } else {
            s->joined = GATHER_PULSETICKS;
            pulse = 1;
            trace(3, "ServerPulse!");
        }
        for (int32_t i = 0; i < slotcount(g); ++i) {
            if (!(g->mask >> i & 1))
                continue;
            NetPlayerSlot *slot = &g->slots[i];
            // A player silent for the whole period loses the slot on the tick after its countdown
            // reached 0; no message is sent to it.
            if (slot->silence == 0) {
                trace(2, "PlayerTimeout");
                g->mask &= ~(1u << i);
                continue;
            }
            --slot->silence;
            if (pulse)
                send(s, &slot->player.address, GATHER_PULSE, nullptr, 0);
        }
    }
}

int32_t gather_openconnection(NetService *service, NetConnection *connection, int32_t size, uint32_t options) {
    if (connection) {
        // At 60 ticks a second the delays become 2, 4 and 4. They must be set before CONN_open,
        // which puts its own defaults into fields that are still 0. A null connection is passed
        // on, for the packet types to answer the size of their state.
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
    // A non-zero low byte of the options selects reliable packets; the whole word is handed on to
    // the type.
    const ConnType *type = options & 0xFF ? ConnPacketReliable : ConnPacketUnreliable;
    return CONN_open(connection, type, &IpxDevice, size, options);
}

int32_t gather_receive(NetService *service, const NetAddress *source, uint8_t type, const void *body,
                       int32_t length, int32_t *keep) {
    *keep = type != GATHER_REFUSAL;
    trace(5, "->DataRecv");
    // Stands in when no request is pending, so net_handlemessage need not test for null. With id 0
    // and no callbacks it matches no answer, while requests, pulses and leaves are handled as
    // usual.
    NetRequest scratch{};
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        auto *r = static_cast<NetRequest *>(service->pending.load());
        net_handlemessage(service, r ? r : &scratch, source, type, body, length);
    }
    // Outside the class lock; the instance is tested because killservice clears it before closing
    // the socket.
    if (service->connections.load() == 0 && service->instance)
        service->transport->flush(service->instance, nullptr, GATHER_DATA);
    return type == GATHER_DATA;
}

// The entries are matched by position, so their order must follow the fields of NetServiceClass.
const NetServiceClass GatheringClass = {
    0,          nullptr,    initservice, killservice, getgames,   setgame,
    readgame,   newgame,    updategame,  shutgame,    opengame,   endgame,
    getplayers, killplayer, gather_openconnection,    setfilter,  gather_receive,
    initbroadcast, sendbroadcast,
};
