// The TCP link end on the loopback address: both channels carry their
// messages whole and in order, a frame the link does not carry or a closed
// peer takes the link down, and the lockstep exchange runs over it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "comms/comms.h"
#include "comms/tcplink.h"
#include "ingame/lockstep.h"

namespace {

// Runs two ends of a TCP link inside one process and checks what one sends against what the other
// receives. The fixture listens, connects from a second thread while the test thread accepts, and
// hands each test the connected pair. Data arrives some time after a send, so the tests poll,
// either through waitfor or by repeating the exchange, before they compare.
struct Tcp : testing::Test {
    CommsLink *host = nullptr, *join = nullptr;
    void SetUp() override {
        char error[128] = {};
        uint16_t port = 0;
        int32_t fd = COMMS_TcpListen(0, 0, &port, error, sizeof error);
        ASSERT_GE(fd, 0) << error;
        std::thread t([&] { join = COMMS_TcpConnect("127.0.0.1", port, 2000, nullptr, 0); });
        host = COMMS_TcpAccept(fd, 2000, error, sizeof error);
        // Joined before the check: the thread writes the join pointer, and destroying a thread
        // still joinable would end the program.
        t.join();
        ASSERT_TRUE(host && join) << error;
    }
    void TearDown() override {
        COMMS_FreeTcp(host);
        COMMS_FreeTcp(join);
    }
    template <typename Ready> static bool waitfor(Ready ready) {
        for (int32_t k = 0; k < 2000; ++k) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(Tcp, BothChannelsCarryWholeMessagesInOrder) {
    ASSERT_EQ(COMMS_SendOn(host, "Jx", 2), 2u);
    ASSERT_EQ(COMMS_SendOn(host, "Hello", 5), 5u);
    const uint8_t record[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(COMMS_SendInputOn(host, record, 12), 12u);
    uint8_t got[128];
    ASSERT_TRUE(waitfor([&] { return COMMS_PeekOn(join, got, 2) > 0; }));
    // The buffer has room for both messages, yet one call returns just the first, 2 bytes and not
    // 7.
    EXPECT_EQ(COMMS_ReceiveOn(join, got, sizeof got), 2u);
    ASSERT_TRUE(waitfor([&] { return COMMS_PeekOn(join, got, 8) > 0; }));
    EXPECT_EQ(COMMS_ReceiveOn(join, got, sizeof got), 5u);
    EXPECT_EQ(std::memcmp(got, "Hello", 5), 0);
    uint32_t n = 0;
    // Zero means nothing has come yet; a successful call consumes the record, so its length is
    // kept here.
    ASSERT_TRUE(waitfor([&] { return (n = COMMS_ReceiveInputOn(join, got, sizeof got)) != 0; }));
    EXPECT_EQ(n, 12u);
    EXPECT_EQ(std::memcmp(got, record, 12), 0);
    uint8_t big[200] = {};
    EXPECT_EQ(COMMS_SendOn(host, big, 127), 0u);        // longer than a message
    EXPECT_EQ(COMMS_SendInputOn(host, big, 129), 0u);   // longer than a record
    // Refusing an oversized send must leave the link up.
    EXPECT_EQ(COMMS_LinkLostOn(join), 0);
    COMMS_SetLinkErrorOn(host);
    EXPECT_TRUE(waitfor([&] { return COMMS_LinkLostOn(join) == 1; }));   // the peer sees the close
}

// Numbers its calls through the context, so successive samples differ: the first gives 37 and 11,
// the second 74 and 22.
NetSample sample(int32_t, void *context) {
    auto *n = static_cast<uint32_t *>(context);
    ++*n;
    return {uint16_t(*n * 37 & 0xFFF), uint16_t(*n * 11 & 0x3FF), -1};
}

TEST_F(Tcp, TheExchangeRunsOverIt) {
    static NetInputRing a, b;
    uint32_t na = 0, nb = 0;
    for (NetInputRing *r : {&a, &b}) {
        INPUT_NetResetRingsOf(r);
        for (int32_t &s : r->playerslots) s = -1;
        r->playerslots[0] = 0;
        r->started = 1;
    }
    a.host = 1;
    b.playerslots[1] = b.playerslots[4] = 0;
    NetExchangeWorld wa = {&a, host, sample, &na}, wb = {&b, join, sample, &nb};
    // One thread drives both ends in turn; the round limit stops the loop if records never arrive.
    for (int32_t k = 0; k < 400 && (a.received < 25 || b.received < 25); ++k) {
        INPUT_NetExchangeOn(&wa);
        INPUT_NetExchangeOn(&wb);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(a.received, 25);   // receiving pauses at 30 records nobody consumed
    ASSERT_GE(b.received, 25);
    // Nothing consumes the records, so the first 25 are compared at indexes 0 to 24.
    for (int32_t n = 0; n < 25; ++n) {
        EXPECT_EQ(std::memcmp(&a.local[n], &b.remote[n], sizeof(NetInputRecord)), 0) << n;
        EXPECT_EQ(std::memcmp(&b.local[n], &a.remote[n], sizeof(NetInputRecord)), 0) << n;
    }
    EXPECT_EQ(COMMS_LinkLostOn(host), 0);
}

}  // namespace
