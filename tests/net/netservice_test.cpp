/*
 * Checks the registry that pairs a service class with a transport, using fake classes whose
 * functions write their names into Calls. A test registers pairs, starts a service by transport id
 * and then reads Calls and the NetService to see which class was asked and what was changed.
 * Listings are gathered in Found through a callback. Registry and lists are global, so the fixture
 * clears them around the tests. The last two tests turn to the IPX pair and to the names that
 * capture records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmn/capture.h"
#include "cmn/memory.h"
#include "net/ipxdev.h"
#include "net/netservice.h"
#include "net/wsock.h"
#include "win/threads.h"

namespace {

// Fake pairs: each class records what it was asked, and its initservice
// starts only for its own transport.
std::vector<std::string> Calls;

NetTransport TcpTransport = {"TCP/IP", {0xf784e080, 0x575d, 0x11d0, {0x9e, 0x56, 0x00, 0xa0, 0xb3, 0x2b, 0xce, 0x24}}};
NetTransport MatchTransport = {"KX TCP MatchMaker",
                               {0xbbcacbe0, 0x4956, 0x11d1, {0x8e, 0x1b, 0x00, 0xa0, 0x24, 0xce, 0x2b, 0xb3}}};
NetTransport KindZeroTransport = {"Fake", {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}};

// The template number gives each fake class its own function and its own name in Calls. The call
// is recorded before the id is compared, so a class that refuses leaves a trace too. On a foreign
// id the service is left untouched and the answer is 0.
template <int Which>
int32_t fakeinit(NetService *s, const NetGameId *, const NetGameId *transport, uint16_t, const char *, const char *) {
    Calls.push_back("init" + std::to_string(Which));
    NetTransport *own = Which == 1 ? &TcpTransport : Which == 2 ? &MatchTransport : &KindZeroTransport;
    if (!NET_sameid(&own->id, transport))
        return 0;
    s->open = 1;
    return 250;
}
// The answer 7 has no other source among the fakes, so a test can tell that NET_killservice passes
// it on.
template <int Which>
int32_t fakekill(NetService *) {
    Calls.push_back("kill" + std::to_string(Which));
    return 7;
}
// Records the call but reports no service, so nothing in Found can come from it.
int32_t tcpservices(NetListCallback, uintptr_t, uintptr_t, int32_t) {
    Calls.push_back("services1");
    return 1;
}

// The first value is the kind. The TCP class is of kind 1 and brings its own listing function; the
// class of kind 0 has none.
NetServiceClass TcpClass = {1, tcpservices, fakeinit<1>, fakekill<1>};
NetServiceClass MatchClass = {1, nullptr, fakeinit<2>, fakekill<2>};
NetServiceClass KindZeroClass = {0, nullptr, fakeinit<0>, fakekill<0>};

struct Listed {
    std::string name;
    int32_t size, zero;
};
std::vector<Listed> Found;
// Copies the name, so Found does not depend on the caller's text afterwards.
int32_t listone(const NetGameId *, const char *name, int32_t size, int32_t zero) {
    Found.push_back({name, size, zero});
    return 1;
}

// Clears before a test because an earlier one may have registered something, and afterwards so
// that pairs pointing at the fakes do not remain.
struct Services : testing::Test {
    NetService s{};
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        NET_resetregistry();
        ipx_forgetregistration();
        Calls.clear();
        Found.clear();
    }
    void TearDown() override {
        NET_resetregistry();
        ipx_forgetregistration();
    }
};

const NetGameId Game = {9, 9, 9, {9}};

TEST_F(Services, NothingRegisteredOrNeverStarted) {
    EXPECT_EQ(NET_initservice(&s, nullptr, &Game, &TcpTransport.id, 0, "me", "VLMRPC"), 0);
    EXPECT_EQ(NET_getservices(listone, 0, 0, 2), 1);
    EXPECT_TRUE(Found.empty());
    // A record with no class at all: ending its game still answers 1, while killing the service
    // answers 0.
    NetService fresh{};
    EXPECT_EQ(NET_endgame(&fresh), 1);
    EXPECT_EQ(NET_killservice(&fresh), 0);
}

TEST_F(Services, TheTransportIdChoosesThePairInEitherOrder) {
    // The first round registers TCP before the match class, the second the other way round; the
    // outcome must be the same.
    for (int order = 0; order < 2; ++order) {
        NET_resetregistry();
        Calls.clear();
        NET_registerpair(order ? &MatchClass : &TcpClass, order ? &MatchTransport : &TcpTransport);
        NET_registerpair(order ? &TcpClass : &MatchClass, order ? &TcpTransport : &MatchTransport);
        NetService service{};
        ASSERT_EQ(NET_initservice(&service, nullptr, &Game, &TcpTransport.id, 0, "me", "VLMRPC"), 250);
        EXPECT_EQ(service.serviceclass, &TcpClass);
        EXPECT_EQ(service.transport, &TcpTransport);
        // The match class decides for itself and says no: it was asked, and
        // went no further than its id check.
        EXPECT_EQ(Calls.back(), "init1");
        EXPECT_EQ(NET_killservice(&service), 7);
        EXPECT_EQ(NET_isactive(&service), 0);
    }
}

TEST_F(Services, AnActiveServiceIsEndedAndRebuiltKeepingTheCallerWord) {
    NET_registerpair(&TcpClass, &TcpTransport);
    s.callerword = 0x1234;
    ASSERT_NE(NET_initservice(&s, nullptr, &Game, &TcpTransport.id, 0, "me", "VLMRPC"), 0);
    // Leftovers of a game in progress, which the second start must wipe while callerword survives.
    s.joined = 5;
    s.hosted = &s;
    // Forgets the first start, so that the list below shows the second one alone: the old service
    // is killed before the new one is initialised.
    Calls.clear();
    ASSERT_NE(NET_initservice(&s, nullptr, &Game, &TcpTransport.id, 0, "me", "VLMRPC"), 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"kill1", "init1"}));
    EXPECT_EQ(s.callerword, 0x1234u);
    EXPECT_EQ(s.joined, 0);
    EXPECT_EQ(s.hosted, nullptr);
    EXPECT_EQ(NET_isactive(&s), 1);
}

TEST_F(Services, ListingAKindZeroTransportUpToThirtyTwoPlayers) {
    NET_registerpair(&KindZeroClass, &KindZeroTransport);
    NET_registerpair(&TcpClass, &TcpTransport);
    EXPECT_EQ(NET_getservices(listone, 0, 0, 32), 1);
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].name, "Fake");
    EXPECT_EQ(Found[0].size, 250);
    EXPECT_EQ(Found[0].zero, 0);
    // The registry called the TCP class's own listing function and started no service. The size of
    // 250 above is therefore not the answer of fakeinit.
    EXPECT_EQ(Calls, (std::vector<std::string>{"services1"}));
    Found.clear();
    // One player above the limit of 32 and the transport is left out.
    NET_getservices(listone, 0, 0, 33);
    EXPECT_TRUE(Found.empty());
}

void handler(NetService *, const void *, int32_t) {}

TEST_F(Services, TheIpxPairRegistersOnceAndItsClassKeepsNoFilter) {
    const NetGameId *id = IPX_RegisterDriver(nullptr);
    ASSERT_NE(id, nullptr);
    // Registering again returns the same id pointer but takes over the new name.
    EXPECT_EQ(IPX_RegisterDriver("IPX again"), id);
    EXPECT_STREQ(IpxTransport.name, "IPX again");
    // The transport is a global object, so its name is put back for whatever runs next.
    IpxTransport.name = "IPX";
    NetService g{};
    // The class is set by hand without starting a service, so these calls test its entries alone.
    g.serviceclass = &GatheringClass;
    EXPECT_EQ(NET_setfilter(&g, nullptr), 0);
    EXPECT_EQ(NET_initbroadcast(&g, handler), 1);
    EXPECT_EQ(g.broadcast, handler);
    EXPECT_EQ(NET_sendbroadcast(&g, "x", 1), 0);   // an empty slot
}

TEST_F(Services, CaptureRecordsEachEntryPointsName) {
    ASSERT_EQ(initcapture(64, 0), 1);
    // Entries may exist already; reading starts at this count so that only new ones are compared.
    uint32_t before = capturecount();
    ServiceCaptureLevel.store(1);
    NetService fresh{};
    // TcpClass fills in its first four members and leaves the rest null, yet the calls below are
    // recorded by name all the same.
    fresh.serviceclass = &TcpClass;
    NET_getgames(&fresh, nullptr, 0, 0);
    NET_setgame(&fresh, nullptr, nullptr);
    NET_endgame(&fresh);
    NET_killplayer(&fresh, nullptr);
    ServiceCaptureLevel.store(0);
    std::vector<std::string> names;
    for (uint32_t i = before; i < capturecount(); ++i) {
        CaptureEntry e;
        captureentry(i, &e);
        // The name of the entry point is stored behind the captured data, so the data length is
        // skipped to reach it.
        names.push_back(e.text + e.datalength);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"NET_getgames", "NET_setgame", "NET_endgame", "NET_killplayer"}));
}

}  // namespace
