// The far peer of the two-process gathering tests, on its own IPX station
// (VELMORA_IPX_STATION, the segment in VELMORA_IPX_SEGMENT) with the
// loopback guard on. It hosts a game and waits for a player, or finds the
// game and joins it; with a count it then links with the other side by a
// reliable packet connection (window 5) and sends and checks that many
// messages each way. After that it stays in the game, answering pulses,
// until the test ends it by its process id, and says so when the game
// leaves it (its player dropped, or its join lapsed).
//   velmora-gatherpeer host|join SAPPORT COUNT
// Every line it prints ends with the guard's refusal count.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "net/connect.h"
#include "net/gather.h"
#include "net/ipxdev.h"
#include "net/netservice.h"
#include "net/wsock.h"
#include "plat/sockets.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

const NetGameId Game = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

NetService Service{};
std::atomic<uint32_t> Next{0}, Disorder{0};
std::atomic<int32_t> Closed{0};
NetGameRecord FoundGame{};
NetAddress FoundHost{};
int32_t FoundPlayers = 0;

__attribute__((format(printf, 1, 2))) void say(const char *format, ...) {
    va_list list;
    va_start(list, format);
    vprintf(format, list);
    va_end(list);
    printf(" refused %u\n", plat_guardrefusals());
    fflush(stdout);
}

int32_t found(NetService *, const NetGameRecord *game, int32_t players, const NetAddress *host) {
    FoundGame = *game;
    FoundHost = *host;
    FoundPlayers = players;
    return 0;
}

int32_t receive(NetConnection *, const void *data, uint32_t length) {
    uint32_t n = 0;
    if (length == 4)
        memcpy(&n, data, 4);
    if (length != 4 || n != Next.load())
        Disorder.fetch_add(1);
    Next.store(n + 1);
    return 1;
}
void closed(NetConnection *, NetConnection *) { Closed.store(1); }

// Sends and takes count messages each way with the peer at address.
void link(const NetAddress *peer, uint32_t count) {
    static NetConnection c;
    memset(&c, 0, sizeof c);
    CONN_devicearea<IpxArea>(&c)->peer = *peer;
    c.receive = receive;
    c.closed = closed;
    if (!NET_openconnection(&c, 128, 5, &Service)) {
        say("link failed");
        return;
    }
    uint32_t sent = 0, start = TimerTicks.load();
    while ((sent < count || Next.load() < count) && TimerTicks.load() - start < 3000 && !Closed.load()) {
        while (sent < count && CONN_send(&c, &sent, 4))
            ++sent;
        waitticks(1);
    }
    say("link sent %u received %u disorder %u", sent, Next.load(), Disorder.load());
    // The other side closes once it has everything; its close frame ends ours.
    start = TimerTicks.load();
    while (!Closed.load() && c.inactivity != 0 && TimerTicks.load() - start < 1000)
        waitticks(1);
    CONN_close(&c);
    say("unlinked");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4)
        return 2;
    bool hosting = strcmp(argv[1], "host") == 0;
    IpxSapPort.store(uint16_t(strtoul(argv[2], nullptr, 10)));
    uint32_t count = uint32_t(strtoul(argv[3], nullptr, 10));
    initdefaultmem();
    initthreads();
    plat_setloopbackguard(1);
    inittimer(100);
    if (!IPX_RegisterDriver(nullptr) ||
        NET_initservice(&Service, nullptr, &Game, &IpxTransport.id, 0, "peer", "VLMRPC") != GATHER_LARGESTBODY) {
        say("no service");
        return 1;
    }
    NetAddress other;
    if (hosting) {
        NetGameRecord game{};
        strcpy(game.name, "Far Harbour");
        memcpy(game.tag, "VLM1", 4);
        game.maxplayers = 4;
        if (!NET_newgame(&Service, &game, "pw", nullptr)) {
            say("no game");
            return 1;
        }
        say("hosting");
        uint32_t start = TimerTicks.load();
        while (gather_hosted(&Service)->mask == 0 && TimerTicks.load() - start < 3000)
            waitticks(1);
        uint32_t mask = gather_hosted(&Service)->mask;
        if (!mask) {
            say("nobody came");
            return 1;
        }
        const NetPlayerInfo &player = gather_hosted(&Service)->slots[__builtin_ctz(mask)].player;
        other = player.address;
        say("joined %s", player.name);
    } else {
        if (!NET_getgames(&Service, found, 1000, 0) || !FoundGame.name[0]) {
            say("no game found");
            return 1;
        }
        say("found %s players %d", FoundGame.name, FoundPlayers);
        int32_t status = NET_setgame(&Service, &FoundHost, "pw");
        say("joined %d", status);
        if (status != 1)
            return 1;
        other = Service.server;
    }
    if (count)
        link(&other, count);
    // In the game until ended; a host's player dropped or a joiner's join
    // lapsed is reported once.
    for (uint32_t start = TimerTicks.load(); TimerTicks.load() - start < 6000;) {
        if (hosting ? gather_hosted(&Service)->mask == 0 : Service.silence == 0) {
            say("%s", hosting ? "dropped" : "lapsed");
            break;
        }
        waitticks(5);
    }
    NET_killservice(&Service);
    stoptimer();
    return 0;
}
