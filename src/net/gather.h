// The game gathering protocol, the service class paired with the IPX
// transport: one side hosts a game, the others find it, join it, stay known
// to it by pulses, read its description and players, and leave it. The
// message bodies are byte-exact and big-endian; the builders and the handler
// are open here for the tests and the fuzz target.
#pragma once
#include <atomic>
#include <cstdint>

#include "net/netservice.h"

enum : uint8_t {
    GATHER_REFUSAL = '!', GATHER_PULSE = '*', GATHER_BROADCAST = '<', GATHER_DATA = '=',
    GATHER_NOSUCHPLAYER = '?', GATHER_REMOVAL = 'K', GATHER_JOINANSWER = 'a', GATHER_LEAVE = 'b',
    GATHER_GAMEINFO = 'd', GATHER_GETPLAYER = 'g', GATHER_JOIN = 'j', GATHER_PLAYER = 'p',
    GATHER_CONNECTREQUEST = 'q', GATHER_READGAME = 'r', GATHER_FIND = 'w',
};
constexpr int32_t GATHER_JOINBYTES = 136, GATHER_ANSWERBYTES = 32, GATHER_INFOBYTES = 172,
                  GATHER_GETPLAYERBYTES = 28, GATHER_PLAYERBYTES = 120, GATHER_LEAVEBYTES = 24;
constexpr int32_t GATHER_PULSETICKS = 100, GATHER_SILENCETICKS = 450, GATHER_MAXPLAYERS = 32,
                  GATHER_LARGESTBODY = 250, GATHER_IDTEXT = 48;

struct NetPlayerSlot {
    NetPlayerInfo player;
    uint32_t silence;   // ticks
    uint32_t index;
};

struct NetHostedGame {
    NetService *service;
    uint32_t closed;
    char idtext[GATHER_IDTEXT];
    char password[16];   // NUL-padded; first byte 0: none
    NetNewPlayerCallback callback;
    std::atomic<uint32_t> mask;   // bit i: slot i taken; read outside the class lock
    NetGameRecord record;
    NetPlayerSlot slots[GATHER_MAXPLAYERS - 1];
};

// The joiner's record of the request it waits on.
struct NetRequest {
    uint32_t id;
    std::atomic<int32_t> status;   // 0 until answered
    uint32_t mask;
    uintptr_t callerword;
    NetService *service;
    NetGameCallback gamecallback;
    NetPlayerCallback playercallback;
    NetGameRecord record;
};

// The 42-character "KXGAME:..." text of a game id, NUL-padded to 48.
void gather_idtext(const NetGameId *id, char out[GATHER_IDTEXT]);

// Message bodies, for fixed records (the request id big-endian first).
void gather_buildjoin(uint8_t out[GATHER_JOINBYTES], uint32_t id, const NetAddress *host, const char *password,
                      const NetPlayerInfo *player);
void gather_buildanswer(uint8_t out[GATHER_ANSWERBYTES], uint32_t id, const NetAddress *host, int32_t status,
                        uint32_t slot);
void gather_buildinfo(uint8_t out[GATHER_INFOBYTES], uint32_t id, const NetAddress *host, const NetGameId *game,
                      const NetGameRecord *record, uint32_t mask);
void gather_buildgetplayer(uint8_t out[GATHER_GETPLAYERBYTES], uint32_t id, const NetAddress *host, int32_t index);
void gather_buildplayer(uint8_t out[GATHER_PLAYERBYTES], const uint8_t request[GATHER_GETPLAYERBYTES],
                        const NetPlayerInfo *player);
void gather_buildleave(uint8_t out[GATHER_LEAVEBYTES], const NetAddress *host);

// Handles one message taken from the transport for the service; request is
// the pending one (a zeroed scratch record when none is).
void net_handlemessage(NetService *service, NetRequest *request, const NetAddress *source, uint8_t type,
                       const void *body, int32_t length);
// One tick of the class for every service it runs (the secondary timer's handler).
void net_tick();
// For tests and the fuzz target: a service hosting without a transport
// search (the record is taken as given, maximum players 2..32).
NetHostedGame *gather_hosted(NetService *service);
