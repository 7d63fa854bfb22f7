/*
 * Exercises hosting, listing, joining, reading, pulsing and leaving a network game, along with the
 * messages that carry these calls. Cases built on Gathering run their services in one process over
 * a stepped datagram fabric, where waiting advances the clock. Callbacks copy what they receive
 * into globals such as Games, Players and Fatal, and answer from others such as Keep, RefuseAt and
 * NewPlayerAnswer, so a case has to set or clear those it depends on first. Some cases skip the
 * exchange and hand a built body to net_handlemessage, then look at the request's status, the
 * datagrams sent and the capture entries. The last fixture plays a game through over IPX on UDP
 * loopback and the real timer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmn/abort.h"
#include "cmn/capture.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "net/gather.h"
#include "net/ipxdev.h"
#include "net/netservice.h"
#include "net/gatherfabric.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

// The services here are all started with this id. Its digits differ from one another, so a swapped
// byte or field shows up in the expected bytes and in the id text.
const NetGameId Game = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

std::vector<std::string> Fatal;
// Collects the message and returns, so the call that raised it goes on to return its own result,
// which a case can check as well.
void catchfatal(const char *message) { Fatal.push_back(message); }

std::string hex(const uint8_t *p, size_t n) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        snprintf(b, sizeof b, "%02x", p[i]);
        out += b;
    }
    return out;
}

// Starts from a zeroed record, so the bytes after the name are known and can be compared. The
// ascending byte values in the words and values make a wrong byte order visible.
NetGameRecord record(uint32_t maxplayers) {
    NetGameRecord r{};
    strcpy(r.name, "Harbour Nine");
    memcpy(r.tag, "VLM1", 4);
    r.word1 = 0x0102, r.word2 = 0x0304, r.value1 = 0x05060708, r.value2 = 0x090A0B0C, r.maxplayers = maxplayers;
    return r;
}

// The new-player callback's answer decides whether a join is accepted: 0 refuses it. The call
// count shows whether the host asked at all.
int32_t NewPlayerAnswer = 1, NewPlayerCalls = 0;
int32_t newplayer(NetService *, const NetPlayerInfo *, int32_t, int32_t) {
    ++NewPlayerCalls;
    return NewPlayerAnswer;
}

// Stations on the fabric in step mode: every wait of the main thread steps
// the clock, delivering the datagrams sent on the step before.
struct Gathering : testing::Test {
    // The third service is not started by SetUp. Cases that need another player start it, and
    // TearDown tells from its instance whether there is anything to kill.
    NetService host{}, joiner{}, third{};
    FatalExitHandler previous = nullptr;
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        // The registry is emptied before the fabric's pair is registered, so leftovers of an
        // earlier case cannot be picked. The clock is zeroed and put in step mode before the first
        // service starts.
        NET_resetregistry();
        ipx_forgetregistration();
        fabric::reset();
        ASSERT_GE(NET_registerpair(&GatheringClass, &fabric::Transport), 0);
        TimerTicks.store(0);
        settimersteps(1);
        previous = setfatalexithandler(catchfatal);
        Fatal.clear();
        NewPlayerAnswer = 1, NewPlayerCalls = 0;
        start(&host, "host");
        start(&joiner, "joiner");
    }
    void TearDown() override {
        // Services are killed while the fabric and step mode are still in place, since a service
        // uses its station and may wait on the clock as it ends.
        for (NetService *s : {&host, &joiner, &third})
            if (s->instance)
                NET_killservice(s);
        settimersteps(0);
        setfatalexithandler(previous);
        fabric::reset();
        NET_resetregistry();
    }
    void start(NetService *s, const char *name) {
        ASSERT_EQ(NET_initservice(s, nullptr, &Game, &fabric::Transport.id, 0x5000, name, "VLMRPC"), 250);
    }
    // The instance of a service started on the fabric is its station. Call it for a started
    // service only, as it is null after NET_killservice.
    fabric::Station *station(NetService *s) { return static_cast<fabric::Station *>(s->instance.load()); }
    void host_(uint32_t maxplayers, const char *password) {
        NetGameRecord r = record(maxplayers);
        ASSERT_EQ(NET_newgame(&host, &r, password, newplayer), 1);
    }
};

TEST(GatherMessages, GoldenBytesForFixedRecords) {
    NetAddress host;
    ipx_makeaddress(0x7F000002, 0x5000, &host);
    NetPlayerInfo me{};
    ipx_makeaddress(0x7F000003, 0x5000, &me.address);
    strcpy(me.name, "Ann");
    strcpy(me.product, "VLM");
    NetGameRecord r = record(4);
    uint8_t join[GATHER_JOINBYTES], answer[GATHER_ANSWERBYTES], info[GATHER_INFOBYTES],
        get[GATHER_GETPLAYERBYTES], player[GATHER_PLAYERBYTES], leave[GATHER_LEAVEBYTES];
    gather_buildjoin(join, 0x01020304, &host, "pw", &me);
    gather_buildanswer(answer, 7, &host, 1, 2);
    gather_buildinfo(info, 0, &host, &Game, &r, 0x5);
    gather_buildgetplayer(get, 9, &host, -1);
    // Takes the finished request body as its start, so the request has to be built first. The
    // comparison below expects those bytes back, followed by the player's information.
    gather_buildplayer(player, get, &me);
    gather_buildleave(leave, &host);
    // An address fills 20 bytes in a message, so substr keeps 40 digits. In them 7f000002 and 5000
    // are the two values passed to ipx_makeaddress above.
    const std::string addr = "000000007f00000200005000000000000000000000";
    const std::string hostaddr = addr.substr(0, 40);
    std::string mine = hex(reinterpret_cast<const uint8_t *>(&me), sizeof me);
    // The password field is 16 bytes: the two letters 7077, then 28 zero digits for the other 14
    // bytes.
    EXPECT_EQ(hex(join, sizeof join), "01020304" + hostaddr + "7077" + std::string(28, '0') + mine + "00000000");
    EXPECT_EQ(hex(answer, sizeof answer), "00000007" + hostaddr + "00000001" + "00000002");
    // The pieces add up to 172 bytes: 4 for the request id, 20 address, 16 game id, 32 name, 4
    // tag, 4 for the two words, 12 for three 32-bit values, 16 zeros, 4 for the last argument and
    // 60 zeros. Numbers are written high byte first, so a maximum of 4 reads 00000004.
    EXPECT_EQ(hex(info, sizeof info),
              "00000000" + hostaddr + "123456789abcdef00102030405060708" +
                  hex(reinterpret_cast<const uint8_t *>(r.name), 32) + hex(r.tag, 4) +
                  "01020304" "05060708" "090a0b0c" "00000004" + std::string(32, '0') + "00000005" +
                  std::string(120, '0'));
    EXPECT_EQ(hex(get, sizeof get), "00000009" + hostaddr + "ffffffff");
    EXPECT_EQ(hex(player, sizeof player), hex(get, sizeof get) + mine);
    EXPECT_EQ(hex(leave, sizeof leave), "00000000" + hostaddr);
    // A refused join carries no address or slot.
    gather_buildanswer(answer, 7, &host, -2, 5);
    // The result -2 is written as fffffffe. The address and the slot 5 that were passed in are
    // both replaced by zeros.
    EXPECT_EQ(hex(answer, sizeof answer), "00000007" + std::string(40, '0') + "fffffffe" + "00000000");
    char text[GATHER_IDTEXT];
    gather_idtext(&Game, text);
    EXPECT_STREQ(text, "KXGAME:12345678.9abcdef0.01020304.05060708");
    // Seven characters of prefix, four groups of eight digits and three dots make 42. With the
    // terminator it is 43, the length passed for a find further down.
    EXPECT_EQ(strlen(text), 42u);
}

// Holds copies rather than the callback's pointers, so a case can examine a game after the listing
// has returned.
struct Found {
    NetGameRecord game;
    int32_t players;
    NetAddress host;
};
std::vector<Found> Games;
// The listing callback's answer: 0 stops the listing at that game, non-zero lets it run on towards
// its time limit.
int32_t Keep = 1;
int32_t onegame(NetService *, const NetGameRecord *game, int32_t players, const NetAddress *host) {
    Games.push_back({*game, players, *host});
    return Keep;
}

struct Seen {
    std::string name;
    int32_t number, ishost;
};
std::vector<Seen> Players;
// The player number at which the callback answers 0 instead of recording the entry. Numbers start
// at 0 with the host, so -1 refuses nobody.
int32_t RefuseAt = -1;
int32_t oneplayer(NetService *, const NetPlayerInfo *p, int32_t number, int32_t ishost) {
    if (number == RefuseAt)
        return 0;
    Players.push_back({p->name, number, ishost});
    return 1;
}

TEST_F(Gathering, ListJoinReadAndListPlayers) {
    host_(4, "secret");
    Games.clear();
    Keep = 0;   // the first game found ends the listing
    EXPECT_NE(NET_getgames(&joiner, onegame, 100, 0), 0);
    ASSERT_EQ(Games.size(), 1u);
    EXPECT_STREQ(Games[0].game.name, "Harbour Nine");
    EXPECT_EQ(Games[0].game.maxplayers, 4u);
    EXPECT_EQ(Games[0].players, 1);
    EXPECT_EQ(memcmp(&Games[0].host, &host.own.address, 12), 0);
    // The limit given was 100 ticks, so a value under 10 can come only from stopping early.
    EXPECT_LT(TimerTicks.load(), 10u) << "a callback answering 0 stops the listing";

    EXPECT_EQ(NET_setgame(&joiner, &Games[0].host, "secret"), 1);
    EXPECT_EQ(NewPlayerCalls, 1);
    // The mask has a bit for each joined player and none for the host, so the first joiner is bit
    // 0 although the player listing numbers it 1.
    EXPECT_EQ(gather_hosted(&host)->mask, 1u);
    // The exchange finishes its resend wait after the answer.
    EXPECT_GT(joiner.silence, GATHER_SILENCETICKS - 10);
    // Started only now, so the listing and the first join above run with two stations.
    start(&third, "third");
    EXPECT_EQ(NET_setgame(&third, &Games[0].host, "secret"), 1);

    NetGameRecord read{};
    EXPECT_EQ(NET_readgame(&joiner, nullptr, &read), 1);
    EXPECT_EQ(read.value2, 0x090A0B0Cu);
    EXPECT_EQ(NET_readgame(&joiner, &Games[0].host, &read), 0) << "an address only while not joined";

    Players.clear();
    RefuseAt = -1;
    EXPECT_EQ(NET_getplayers(&joiner, nullptr, oneplayer), 1);
    ASSERT_EQ(Players.size(), 3u);
    EXPECT_EQ(Players[0].name, "host");
    EXPECT_EQ(Players[0].number, 0);
    EXPECT_EQ(Players[0].ishost, 1);
    EXPECT_EQ(Players[1].name, "joiner");
    EXPECT_EQ(Players[1].number, 1);
    EXPECT_EQ(Players[2].name, "third");
    EXPECT_EQ(Players[2].number, 2);

    // On the host from its own data; a callback refusing the host's entry gives 0.
    Players.clear();
    // The host's own listing returns the number of players, 3 here, whereas the joiner's
    // successful listing above returned 1 for the same three.
    EXPECT_EQ(NET_getplayers(&host, nullptr, oneplayer), 3);
    RefuseAt = 0;
    EXPECT_EQ(NET_getplayers(&host, nullptr, oneplayer), 0);
    RefuseAt = -1;
}

TEST_F(Gathering, JoinOutcomes) {
    // In each row, answer is what the new-player callback will say and expected is NET_setgame's
    // result: 1 for joined, -1 for a wrong or absent password, -2 for a full game and -3 for a
    // refusal by the callback.
    struct Case {
        uint32_t maxplayers;
        const char *password, *given;
        int32_t answer, status;
        int32_t expected;
    } cases[] = {
        {3, nullptr, "anything", 1, 1, 1},   // no password: any given one is fine
        {3, "secret", "wrong", 1, 1, -1},
        {3, "secret", nullptr, 1, 1, -1},
        {3, "secret", "secret", 0, 1, -3},   // the new-player callback refuses
        {2, "secret", "wrong", 1, 1, -2},    // full is checked before the password
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        host_(c.maxplayers, c.password);
        // A maximum of 2 leaves one slot besides the host. The third station takes it with the
        // right password, so the joiner's wrong password meets a full game and must give -2, not
        // -1.
        if (c.maxplayers == 2) {
            start(&third, "third");
            ASSERT_EQ(NET_setgame(&third, &host.own.address, "secret"), 1);
        }
        NewPlayerAnswer = c.answer;
        EXPECT_EQ(NET_setgame(&joiner, &host.own.address, c.given), c.expected);
        // A running silence count is how a joined service is recognised, so it has to be non-zero
        // after a result of 1 and zero after each of the failures.
        EXPECT_EQ(joiner.silence != 0, c.expected == 1);
        if (c.expected == -3)
            EXPECT_EQ(gather_hosted(&host)->mask, 0u) << "the refused slot is free again";
        // The rows share the same two services, so both the game and the join are ended before the
        // next row hosts its own.
        NET_endgame(&host);
        NET_endgame(&joiner);
        if (third.instance)
            NET_killservice(&third);
        NewPlayerAnswer = 1;
    }
}

TEST_F(Gathering, SecondJoinFromTheSameAddressKeepsItsSlot) {
    host_(4, nullptr);
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    // The joiner forgets it joined; the host still has it.
    joiner.silence = joiner.joined = 0;
    // The host finds the address in its table and answers 1 again. It neither asks the callback a
    // second time nor fills another slot, so the mask stays at 1.
    EXPECT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    EXPECT_EQ(NewPlayerCalls, 1);
    EXPECT_EQ(gather_hosted(&host)->mask, 1u);
}

TEST_F(Gathering, MaximumPlayers) {
    NetGameRecord r = record(2);
    ASSERT_EQ(NET_newgame(&host, &r, nullptr, newplayer), 1);
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    EXPECT_EQ(gather_hosted(&host)->mask, 1u) << "two players: one slot, bit 0";
    // A maximum of 0 asks for the largest game, which is recorded as 32. One player is below the
    // minimum and 33 is above the limit, so both fail with 0 and a message.
    r = record(0);
    ASSERT_EQ(NET_newgame(&host, &r, nullptr, newplayer), 1);
    EXPECT_EQ(gather_hosted(&host)->record.maxplayers, 32u);
    for (uint32_t bad : {1u, 33u}) {
        r = record(bad);
        EXPECT_EQ(NET_newgame(&host, &r, nullptr, newplayer), 0);
    }
    EXPECT_EQ(Fatal, (std::vector<std::string>{"NET_newgame - MAXPLAYERS CANNOT BE LESS THAN 2.\n",
                                               "NET_newgame - MAXPLAYERS CANNOT EXCEED 32.\n"}));
    // The earlier game with 32 places does not survive the refused calls: afterwards the service
    // hosts nothing.
    EXPECT_EQ(host.hosted, nullptr);
}

TEST_F(Gathering, ClosedGameAnswersReadsOnly) {
    host_(4, nullptr);
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    // Shutting the game keeps the player who is already in and withdraws the advertisement.
    ASSERT_EQ(NET_shutgame(&host, 0), 1);
    EXPECT_TRUE(station(&host)->advertised.empty());
    fabric::Sent.clear();
    // An open game would send about three pulses in this time, at one every 100 ticks.
    stepticks(300);
    for (auto &d : fabric::Sent)
        EXPECT_NE(d.type, GATHER_PULSE) << "a closed game sends no pulses";
    NetGameRecord read{};
    EXPECT_EQ(NET_readgame(&joiner, nullptr, &read), 1);
    Players.clear();
    RefuseAt = -1;
    EXPECT_EQ(NET_getplayers(&joiner, nullptr, oneplayer), 1);
    EXPECT_EQ(Players.size(), 2u);
    start(&third, "third");
    // The result is 0, the same as for a request nobody answers, and not one of the negative
    // refusals.
    EXPECT_EQ(NET_setgame(&third, &host.own.address, nullptr), 0) << "joins unanswered";
    // A find to a closed game gets no game information.
    char text[GATHER_IDTEXT];
    gather_idtext(&Game, text);
    NetRequest r{};
    r.gamecallback = onegame;
    fabric::Sent.clear();
    // The find is handed straight to the host, so an empty Sent means it stayed silent and not
    // that a datagram is still under way.
    net_handlemessage(&host, &r, &third.own.address, GATHER_FIND, text, 43);
    EXPECT_TRUE(fabric::Sent.empty());
    EXPECT_EQ(NET_opengame(&host), 1);
    EXPECT_FALSE(station(&host)->advertised.empty());
}

TEST_F(Gathering, PulsesAndSilence) {
    host_(4, nullptr);
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    fabric::Sent.clear();
    stepticks(400);
    int32_t pulses = 0;
    // The sender is checked as well as the type, so that nothing sent by the joiner's station is
    // counted among the host's pulses.
    for (auto &d : fabric::Sent)
        pulses += d.type == GATHER_PULSE && fabric::same(nullptr, &d.from, &host.own.address);
    EXPECT_EQ(pulses, 4) << "one every 100 ticks";
    EXPECT_GT(joiner.silence, GATHER_SILENCETICKS - 100) << "the joiner hears the pulses";
    EXPECT_EQ(gather_hosted(&host)->mask, 1u);

    // The joiner goes silent: dropped on the tick after 450 silent ones.
    station(&joiner)->mute = 1;
    ASSERT_EQ(initcapture(1024, 0), 1);
    ServiceCaptureLevel.store(2);
    uint32_t drop = 0;
    // Steps one tick at a time, so drop is the exact tick on which the host's mask went to 0. It
    // stays 0 if that has not happened within 600.
    for (uint32_t t = 1; t <= 600 && !drop; ++t) {
        stepticks(1);
        if (gather_hosted(&host)->mask == 0)
            drop = t;
    }
    ServiceCaptureLevel.store(0);
    // The joiner may last have been heard up to 100 ticks before it was muted, so the 450 silent
    // ticks can end as early as tick 350. The upper bound of 452 leaves two ticks for delivery and
    // checking.
    EXPECT_GE(drop, 450u - 100u);
    EXPECT_LE(drop, 452u);
    bool logged = false;
    for (uint32_t i = 0; i < capturecount(); ++i) {
        CaptureEntry e;
        captureentry(i, &e);
        // An entry's text holds the logged data first and the label after it, so the label is
        // found by skipping datalength bytes.
        logged |= std::string(e.text + e.datalength) == "PlayerTimeout";
    }
    EXPECT_TRUE(logged);
    capturedump("/dev/null");
}

TEST_F(Gathering, JoinerNotPulsedLapses) {
    host_(4, nullptr);
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    station(&host)->mute = 1;
    // Silence counts down by one each tick when no pulse arrives. Stepping left - 1 ticks must
    // leave it above 0, and the next tick must bring it to 0.
    int32_t left = joiner.silence;
    EXPECT_GT(left, GATHER_SILENCETICKS - 10);
    stepticks(uint32_t(left - 1));
    EXPECT_NE(joiner.silence, 0);
    stepticks(1);
    EXPECT_EQ(joiner.silence, 0);
    EXPECT_EQ(NET_endgame(&joiner), 1) << "a lapsed join has nothing to end";
}

TEST_F(Gathering, UnansweredRequestResendsThenTimesOut) {
    NetAddress nobody;
    ipx_makeaddress(0x7F000009, 0x5000, &nobody);
    uint32_t t0 = TimerTicks.load();
    EXPECT_EQ(NET_setgame(&joiner, &nobody, nullptr), 0);
    // No station has this address, so the request runs its full 200 ticks. At one send every 10
    // ticks that gives the 20 joins counted below.
    EXPECT_EQ(TimerTicks.load() - t0, 200u);
    int32_t joins = 0;
    for (auto &d : fabric::Sent)
        joins += d.type == GATHER_JOIN;
    EXPECT_EQ(joins, 20) << "one every 10 ticks";
}

TEST_F(Gathering, AnswersFromElsewhereOrShortAreDropped) {
    host_(4, nullptr);
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    NetAddress stranger;
    ipx_makeaddress(0x7F000009, 0x5000, &stranger);
    NetRequest r{};
    // The built answer and game information carry this same id, so a row that drops one of them
    // does so for its sender or its length and not for its id.
    r.id = 77;
    r.playercallback = oneplayer;
    uint8_t answer[GATHER_ANSWERBYTES], info[GATHER_INFOBYTES], player[GATHER_PLAYERBYTES];
    gather_buildanswer(answer, 77, &host.own.address, 1, 0);
    NetGameRecord g = record(4);
    gather_buildinfo(info, 77, &host.own.address, &Game, &g, 1);
    uint8_t get[GATHER_GETPLAYERBYTES];
    // Built with id 78 while the request has 77. From the host this body is dropped as BadPlyrReq,
    // but from the stranger as BadRspAddr, so the address is checked before the id.
    gather_buildgetplayer(get, 78, &host.own.address, 0);
    gather_buildplayer(player, get, &host.own);
    struct Case {
        const NetAddress *from;
        uint8_t type;
        const uint8_t *body;
        int32_t length;
        const char *logged;
    } cases[] = {
        {&stranger, GATHER_JOINANSWER, answer, GATHER_ANSWERBYTES, "BadSrvAddr"},
        {&host.own.address, GATHER_JOINANSWER, answer, GATHER_ANSWERBYTES - 1, "BadMessage"},
        {&stranger, GATHER_PLAYER, player, GATHER_PLAYERBYTES, "BadRspAddr"},
        {&host.own.address, GATHER_PLAYER, player, GATHER_PLAYERBYTES, "BadPlyrReq"},
        {&host.own.address, GATHER_GAMEINFO, info, GATHER_INFOBYTES - 1, "BadMessage"},
        {&host.own.address, GATHER_PLAYER, player, GATHER_PLAYERBYTES - 1, "BadMessage"},
        {&host.own.address, 0x55, nullptr, 0, "BadMessage"},
    };
    ASSERT_EQ(initcapture(64, 0), 1);
    ServiceCaptureLevel.store(3);
    Players.clear();
    for (const Case &c : cases) {
        uint32_t before = capturecount();
        net_handlemessage(&joiner, &r, c.from, c.type, c.body, c.length);
        // Exactly one new entry per message, so the one at index before is the reason for this
        // row.
        ASSERT_EQ(capturecount(), before + 1) << c.logged;
        CaptureEntry e;
        captureentry(before, &e);
        EXPECT_STREQ(e.text + e.datalength, c.logged);
        // Status 0 means the request is still waiting. A dropped message must leave it so, or the
        // sender's wait would end on a false answer.
        EXPECT_EQ(r.status.load(), 0) << c.logged;
    }
    ServiceCaptureLevel.store(0);
    EXPECT_TRUE(Players.empty());
    // Game information from a stranger while reading, or with another id: not taken.
    net_handlemessage(&joiner, &r, &stranger, GATHER_GAMEINFO, info, GATHER_INFOBYTES);
    // The sender is right this time and the body complete, but its id is 77 while the request now
    // expects 76.
    r.id = 76;
    net_handlemessage(&joiner, &r, &host.own.address, GATHER_GAMEINFO, info, GATHER_INFOBYTES);
    EXPECT_EQ(r.status.load(), 0);
    // Bytes beyond the body are ignored.
    r.id = 77;
    // Eight bytes of 0xEE follow a valid answer. The status must become 1, the result inside the
    // body, so the excess is neither an error nor read as data.
    uint8_t longer[GATHER_ANSWERBYTES + 8] = {};
    memcpy(longer, answer, sizeof answer);
    memset(longer + GATHER_ANSWERBYTES, 0xEE, 8);
    net_handlemessage(&joiner, &r, &host.own.address, GATHER_JOINANSWER, longer, sizeof longer);
    EXPECT_EQ(r.status.load(), 1);
    capturedump("/dev/null");
}

// Every sized message one byte short, to a host with a player and to that
// player: dropped before it is read, nothing answered, nothing changed.
TEST_F(Gathering, EachMessageTypeOneByteShortIsDropped) {
    host_(4, nullptr);
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    // Eight types, each sent to the host and to the joiner, make sixteen messages. Both ends are
    // tried because each of them has state that a message could alter.
    const struct {
        uint8_t type;
        int32_t bytes;
    } sized[] = {{GATHER_JOIN, GATHER_JOINBYTES},           {GATHER_JOINANSWER, GATHER_ANSWERBYTES},
                 {GATHER_GAMEINFO, GATHER_INFOBYTES},       {GATHER_READGAME, GATHER_INFOBYTES},
                 {GATHER_GETPLAYER, GATHER_GETPLAYERBYTES}, {GATHER_NOSUCHPLAYER, GATHER_GETPLAYERBYTES},
                 {GATHER_PLAYER, GATHER_PLAYERBYTES},       {GATHER_LEAVE, GATHER_LEAVEBYTES}};
    // Zeros will do as content, because a message that is too short has to be dropped on its
    // length before any field is looked at.
    std::vector<uint8_t> body(GATHER_INFOBYTES, 0);
    ASSERT_EQ(initcapture(64, 0), 1);
    ServiceCaptureLevel.store(3);
    for (const auto &m : sized)
        for (NetService *to : {&host, &joiner}) {
            SCOPED_TRACE(std::string(1, char(m.type)) + (to == &host ? " to the host" : " to the joiner"));
            NetService *from = to == &host ? &joiner : &host;
            NetRequest r{};
            r.playercallback = oneplayer;
            fabric::Sent.clear();
            uint32_t before = capturecount();
            net_handlemessage(to, &r, &from->own.address, m.type, body.data(), m.bytes - 1);
            ASSERT_EQ(capturecount(), before + 1);
            CaptureEntry e;
            captureentry(before, &e);
            EXPECT_STREQ(e.text + e.datalength, "BadMessage");
            EXPECT_TRUE(fabric::Sent.empty());
            EXPECT_EQ(r.status.load(), 0);
            // The short leave and the rest must not cost the joiner its slot, nor end the join on
            // its own side.
            EXPECT_EQ(gather_hosted(&host)->mask, 1u);
            EXPECT_NE(joiner.silence, 0);
        }
    ServiceCaptureLevel.store(0);
    capturedump("/dev/null");
}

TEST_F(Gathering, GetPlayerOutsideTheTableIsNoSuchPlayer) {
    NetGameRecord r = record(32);
    ASSERT_EQ(NET_newgame(&host, &r, nullptr, newplayer), 1);
    // With 32 players there are 31 slots besides the host, numbered 0 to 30, so 31 is just past
    // the end. Index 0 lies inside the table but nobody has joined, and it gets the same answer as
    // the negative and the huge one.
    for (int32_t index : {31, -2, 0x7FFFFFFF, 0}) {
        uint8_t get[GATHER_GETPLAYERBYTES];
        gather_buildgetplayer(get, 5, &host.own.address, index);
        NetRequest scratch{};
        fabric::Sent.clear();
        net_handlemessage(&host, &scratch, &joiner.own.address, GATHER_GETPLAYER, get, sizeof get);
        ASSERT_EQ(fabric::Sent.size(), 1u);
        EXPECT_EQ(fabric::Sent[0].type, GATHER_NOSUCHPLAYER) << index;
        // The reply repeats the request's bytes, so the id 5 and the index come back for the asker
        // to match.
        EXPECT_EQ(fabric::Sent[0].body, std::vector<uint8_t>(get, get + sizeof get));
    }
}

TEST_F(Gathering, LeaveRemovalAndKillPlayer) {
    host_(4, nullptr);
    start(&third, "third");
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    ASSERT_EQ(NET_setgame(&third, &host.own.address, nullptr), 1);
    EXPECT_EQ(gather_hosted(&host)->mask, 3u);
    NET_endgame(&third);   // a leave from the player frees its slot
    // A datagram sent on one step is delivered on the next, so the leave needs the clock to move
    // before the host can free the slot.
    stepticks(2);
    EXPECT_EQ(gather_hosted(&host)->mask, 1u);
    // The mask is clear as soon as the call returns, because the host changes its own table
    // directly. The removed player learns of it by datagram, hence the two steps before its
    // silence is checked.
    EXPECT_EQ(NET_killplayer(&host, &joiner.own.address), 0);
    EXPECT_EQ(gather_hosted(&host)->mask, 0u);
    stepticks(2);
    EXPECT_EQ(joiner.silence, 0) << "the removal ends the join";
    EXPECT_TRUE(Fatal.empty());
    // Two calls that must be reported: one from a service that is not the host, and one where the
    // host names its own address.
    NET_killplayer(&joiner, &host.own.address);
    NET_killplayer(&host, &host.own.address);
    EXPECT_EQ(Fatal, (std::vector<std::string>{"NET_killplayer - ONLY THE GAME SERVER MAY CALL killnetplayer",
                                               "NET_killplayer - CANNOT KILL SERVER'S PLAYER.\n"}));
    // The host ending the game tells its players.
    ASSERT_EQ(NET_setgame(&joiner, &host.own.address, nullptr), 1);
    // The joiner was let in again just above, so its silence falling to 0 comes from the host's
    // ending of the game and not from the earlier removal.
    NET_endgame(&host);
    stepticks(2);
    EXPECT_EQ(joiner.silence, 0);
}

TEST_F(Gathering, RefusedConnectionRequest) {
    // A request callback that answers 0 turns the connection down, and the host then sends a
    // refusal back.
    host.request = [](NetService *, const NetAddress *) { return int32_t(0); };
    int32_t keep = 1;
    fabric::Sent.clear();
    gather_receive(&host, &joiner.own.address, GATHER_CONNECTREQUEST, nullptr, 0, &keep);
    ASSERT_EQ(fabric::Sent.size(), 1u);
    EXPECT_EQ(fabric::Sent[0].type, GATHER_REFUSAL);
    // Sending a refusal leaves the host's own keep value alone. It is the side receiving the
    // refusal that gets it set to 0.
    EXPECT_EQ(keep, 1);
    EXPECT_EQ(gather_receive(&joiner, &host.own.address, GATHER_REFUSAL, nullptr, 0, &keep), 0);
    EXPECT_EQ(keep, 0) << "the refusal ends the joiner's connection";
}

// Waits give up at once when the system tasks answer negative (the
// program is being asked to stop): a listing and a request exchange alike.
uint32_t AbandonAt = 0;
// Answers 0 until the clock reaches AbandonAt and -1 from then on. It reads the value on each
// call, so moving AbandonAt forward makes it harmless again for the second half of the case.
uint32_t abandon(uint32_t, uint32_t) { return TimerTicks.load() >= AbandonAt ? uint32_t(-1) : 0; }

TEST_F(Gathering, NegativeSystemTaskAnswerEndsListingAndRequests) {
    host_(4, nullptr);
    Games.clear();
    Keep = 1;   // without the answer the listing runs to its deadline
    AbandonAt = TimerTicks.load() + 30;
    addsystemtask(abandon, 0, 0);
    uint32_t t0 = TimerTicks.load();
    EXPECT_NE(NET_getgames(&joiner, onegame, 500, 0), 0);
    // The answer turns negative at 30 ticks, and one more is allowed for the wait to notice. Left
    // alone, the listing would take 500.
    EXPECT_LE(TimerTicks.load() - t0, 31u);
    EXPECT_EQ(Games.size(), 1u) << "the game found before it";
    // Giving up must also clear the pending request, so that a late message finds no request whose
    // wait is over.
    EXPECT_EQ(joiner.pending.load(), nullptr);
    NetAddress nobody;
    ipx_makeaddress(0x7F000009, 0x5000, &nobody);
    AbandonAt = TimerTicks.load() + 25;
    t0 = TimerTicks.load();
    EXPECT_EQ(NET_setgame(&joiner, &nobody, nullptr), 0);
    EXPECT_LE(TimerTicks.load() - t0, 26u) << "not the 200 of the time-out";
    EXPECT_EQ(joiner.pending.load(), nullptr);
    // Left registered, it would go on answering negative and cut short the waits of later cases.
    removesystemtask(abandon);
}

// Ending a service with a packet connection still open on it waits (the
// system tasks running) until the connection has let go of the socket.
NetService *Holder = nullptr;
uint32_t LetGoAt = 0, WaitedOpen = 0;
// Run as a system task while NET_killservice waits, it plays the connection's part and lets go at
// LetGoAt. Before that it counts the calls that find the socket still there and the open flag
// already 0. Holder must be set before it is registered.
uint32_t letgo(uint32_t, uint32_t) {
    if (Holder->connections.load() == 0)
        return 0;
    WaitedOpen += Holder->instance != nullptr && Holder->open == 0;
    if (TimerTicks.load() >= LetGoAt)
        Holder->connections.store(0);
    return 0;
}

TEST_F(Gathering, KillServiceWaitsForOpenConnections) {
    Holder = &joiner;
    // No real packet connection is needed: the wait looks at this count, so a 1 stored here holds
    // the service open until letgo stores 0.
    joiner.connections.store(1);
    WaitedOpen = 0;
    LetGoAt = TimerTicks.load() + 40;
    addsystemtask(letgo, 0, 0);
    uint32_t t0 = TimerTicks.load();
    EXPECT_EQ(NET_killservice(&joiner), 1);
    removesystemtask(letgo);
    EXPECT_GE(TimerTicks.load() - t0, 40u);
    // About 40 ticks pass while it waits, and 30 matching calls are enough, which leaves room for
    // the first and last ones.
    EXPECT_GE(WaitedOpen, 30u) << "the socket stays open, the open flag cleared, while it waits";
    EXPECT_EQ(joiner.instance, nullptr);
}

}  // namespace

#include <chrono>
#include <thread>

#include "net/ipxsupport.h"

namespace {

// The same game over IPX on UDP loopback, on the real timer: a host on one
// station, a joiner on another, both in this process.
struct GatherOverIpx : IpxTest {
    NetService host{}, joiner{};
    // The station is selected just before each service is started, so the host opens on station 2
    // and the joiner on 3. Driver and timer are set up before either, since starting a service
    // relies on them.
    void SetUp() override {
        IpxTest::SetUp();
        NET_resetregistry();
        ipx_forgetregistration();
        ASSERT_NE(IPX_RegisterDriver(nullptr), nullptr);
        inittimer(100);
        ipxstation(2);
        ASSERT_EQ(NET_initservice(&host, nullptr, &Game, &IpxTransport.id, 0, "host", "VLMRPC"), 250);
        ipxstation(3);
        ASSERT_EQ(NET_initservice(&joiner, nullptr, &Game, &IpxTransport.id, 0, "joiner", "VLMRPC"), 250);
    }
    void TearDown() override {
        // Both services end while the timer still runs, and the registrations are dropped only
        // after that.
        NET_killservice(&joiner);
        NET_killservice(&host);
        stoptimer();
        NET_resetregistry();
        ipx_forgetregistration();
        IpxTest::TearDown();
    }
};

TEST_F(GatherOverIpx, ListJoinPulseAndDropASilentPlayer) {
    NetGameRecord r = record(4);
    // This fixture does not share Gathering's SetUp, so the callback's answer and count must be
    // set here and not inherited from whichever case ran before.
    NewPlayerAnswer = 1, NewPlayerCalls = 0;
    ASSERT_EQ(NET_newgame(&host, &r, "pw", newplayer), 1);
    Games.clear();
    Keep = 0;
    EXPECT_NE(NET_getgames(&joiner, onegame, 300, 0), 0);
    ASSERT_EQ(Games.size(), 1u);
    EXPECT_STREQ(Games[0].game.name, "Harbour Nine");
    EXPECT_EQ(NET_setgame(&joiner, &Games[0].host, "pw"), 1);
    Players.clear();
    RefuseAt = -1;
    EXPECT_EQ(NET_getplayers(&joiner, nullptr, oneplayer), 1);
    ASSERT_EQ(Players.size(), 2u);
    EXPECT_EQ(Players[1].name, "joiner");
    // Pulses keep the joiner in for longer than a silence.
    threadsleep(5000);
    // At 100 ticks a second the five seconds slept are 500 ticks, more than the 450 of a silence,
    // so without pulses in both directions the join would have lapsed by now.
    EXPECT_EQ(gather_hosted(&host)->mask, 1u);
    EXPECT_NE(joiner.silence, 0);
    // The joiner stops without a word: the host drops it after its silence.
    joiner.silence = joiner.joined = 0;
    // With silence and joined already cleared, the service no longer counts itself as joined and
    // ends without sending a leave, so the host can notice only by the silence.
    NET_killservice(&joiner);
    auto start = std::chrono::steady_clock::now();
    // Looks every 50 milliseconds and gives up after ten seconds, so a host that does not drop the
    // player fails the check below and does not hang the run.
    while (gather_hosted(&host)->mask && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        threadsleep(50);
    EXPECT_EQ(gather_hosted(&host)->mask, 0u);
    // A silence of 450 ticks is 4.5 seconds, less the time since the host last heard the joiner. A
    // much earlier drop would mean that something other than the silence removed the player.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
}

}  // namespace
