// The local address: which interface address is chosen, the loopback test
// switch, and the dial-up calls that have nothing to ask on this system.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "net/localaddr.h"

namespace {

// The result is in network byte order; text that doesn't parse leaves it 0.
uint32_t ip(const char *dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

struct Offer {
    const char *name;
    const char *addresses[3];
    const char *text;
    int32_t result;
};
// The provider callback has no argument for a test case, so each test points this at its case
// before asking for the address.
const Offer *Offered = nullptr;

// Null entries are dropped and the rest packed together, so the count may be smaller than the
// array.
int32_t offered(uint32_t *out, int32_t capacity) {
    int32_t n = 0;
    for (const char *a : Offered->addresses)
        if (a && n < capacity)
            out[n++] = ip(a);
    return n;
}

struct LocalAddress : ::testing::Test {
    void SetUp() override {
        // Clears the switch a previous test may have left on, since it would answer ahead of the
        // provider.
        NET_SetLoopback(nullptr);
        NET_SetLocalAddressProvider(offered);
    }
    void TearDown() override { NET_SetLocalAddressProvider(nullptr); }
};

TEST_F(LocalAddress, FirstNonLoopbackElseLoopbackElseNone) {
    static const Offer cases[] = {
        {"real", {"192.0.2.7", nullptr, nullptr}, "192.0.2.7", 1},
        {"loopback first", {"127.0.0.1", "192.0.2.7", "198.51.100.2"}, "192.0.2.7", 1},
        {"only loopback", {"127.0.0.1", nullptr, nullptr}, "127.0.0.1", 1},
        {"zero skipped", {"0.0.0.0", "127.0.0.1", nullptr}, "127.0.0.1", 1},
        {"none", {nullptr, nullptr, nullptr}, "", 0},
    };
    for (const Offer &c : cases) {
        Offered = &c;
        char text[NET_ADDRESSTEXT];
        // Filled with 'x' so that the "none" case shows the text is ended properly even when the
        // result is 0.
        memset(text, 'x', sizeof text);
        EXPECT_EQ(NET_LocalAddress(text), c.result) << c.name;
        EXPECT_STREQ(text, c.text) << c.name;
    }
}

TEST_F(LocalAddress, LoopbackSwitchAnswersItsAddressAndRefusesOthers) {
    static const Offer real = {"real", {"192.0.2.7", nullptr, nullptr}, "", 0};
    Offered = &real;
    char text[NET_ADDRESSTEXT];
    ASSERT_EQ(NET_SetLoopback("127.0.0.9"), 1);
    EXPECT_EQ(NET_LoopbackAddress(), ip("127.0.0.9"));
    EXPECT_EQ(NET_LocalAddress(text), 1);
    EXPECT_STREQ(text, "127.0.0.9");
    for (const char *refused : {"192.0.2.1", "127.0.0", "localhost", ""}) {
        EXPECT_EQ(NET_SetLoopback(refused), 0) << refused;
        EXPECT_EQ(NET_LoopbackAddress(), 0u) << refused;
    }
    EXPECT_EQ(NET_LocalAddress(text), 1);
    EXPECT_STREQ(text, "192.0.2.7");
}

TEST(DialUp, NothingToLoadNothingToSwitch) {
    EXPECT_EQ(RAS_Load(), 0);
    EXPECT_EQ(NET_SetAutodial(0), -1);
    EXPECT_EQ(NET_SetAutodial(1), -1);
}

TEST(LocalAddressInterfaces, ReaderFindsTheLoopbackInterface) {
    uint32_t found[32];
    int32_t n = NET_InterfaceAddresses(found, 32);
    ASSERT_LE(n, 32);
    bool loopback = false;
    for (int32_t i = 0; i < n; ++i)
        loopback = loopback || (ntohl(found[i]) >> 24) == 127;
    EXPECT_TRUE(loopback) << "lo is up on any machine the tests run on";
    EXPECT_EQ(NET_InterfaceAddresses(found, 0), 0);
}

}  // namespace
