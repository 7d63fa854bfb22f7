// fuzz-deps: net
// Arbitrary typed messages into the gathering's handler, on a host with
// some players and on a joiner waiting on each kind of request: no read
// past a body, no slot outside the table, masks only within the game.
// The first byte picks the side and the request, the second the type.
#include <cstdlib>
#include <cstring>
#include <new>

#include "cmn/memory.h"
#include "fuzz.h"
#include "net/gather.h"
#include "net/wsock.h"

namespace {

int32_t anygame(NetService *, const NetGameRecord *game, int32_t players, const NetAddress *) {
    if (players < 1 || players > GATHER_MAXPLAYERS || game->name[31] != 0)
        abort();
    return 1;
}
int32_t anyplayer(NetService *, const NetPlayerInfo *p, int32_t, int32_t) {
    if (p->name[51] != 0 || p->product[19] != 0)
        abort();
    return 1;
}
int32_t accept(NetService *, const NetPlayerInfo *p, int32_t number, int32_t) {
    if (number < 1 || number > GATHER_MAXPLAYERS - 1 || p->name[51] != 0)
        abort();
    return number != 3;
}

NetHostedGame Game;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!memisinitialised())
        initdefaultmem();
    if (size < 2 || size > 1024)
        return 0;
    uint8_t pick = data[0], type = data[1];
    // An exact copy, so a read past the body is seen.
    int32_t length = int32_t(size - 2);
    uint8_t *body = static_cast<uint8_t *>(malloc(size_t(length ? length : 1)));
    memcpy(body, data + 2, size_t(length));
    NetService s{};
    ipx_makeaddress(0x7F000002, 0x5000, &s.own.address);
    NetAddress source;
    ipx_makeaddress(0x7F000003 + (pick >> 5), 0x5000, &source);
    s.server = source;
    NetRequest r{};
    r.service = &s;
    if (pick & 1) {
        new (&Game) NetHostedGame{};
        Game.service = &s;
        Game.record.maxplayers = 2 + (pick >> 1 & 15) * 2;
        Game.mask = (1u << ((pick >> 1 & 15) + 1)) - 1;
        Game.closed = pick >> 5 & 1;
        Game.callback = accept;
        gather_idtext(&s.game, Game.idtext);
        for (uint32_t i = 0; i < Game.record.maxplayers - 1; ++i)
            ipx_makeaddress(0x7F000003 + i, 0x5000, &Game.slots[i].player.address);
        s.hosted = &Game;
        s.silence = GATHER_SILENCETICKS;
        s.joined = GATHER_PULSETICKS;
    } else {
        switch (pick >> 1 & 3) {
        case 0: r.gamecallback = anygame; break;
        case 1: r.id = 0x01020304; r.playercallback = anyplayer; break;
        case 2: r.id = 0x01020304; break;
        default: s.silence = GATHER_SILENCETICKS, s.joined = 1; break;
        }
    }
    net_handlemessage(&s, &r, &source, type, body, length);
    if (s.hosted) {
        uint32_t slots = Game.record.maxplayers - 1;
        if (slots < 31 && Game.mask >> slots)
            abort();
    } else if (r.mask >> 31) {
        abort();
    }
    free(body);
    return 0;
}
