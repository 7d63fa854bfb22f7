// The telephony modem device over the scripted telephony backend: which
// lines are listed, each call outcome's state, the start failures, answer
// mode, a connected call carrying a reliable connection to a far end on the
// other side of the call's stream, carrier loss, and giving up while dialling.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "cmn/memory.h"
#include "net/connect.h"
#include "net/tapimodem.h"
#include "net/telephony.h"
#include "support/wait.h"
#include "win/comm.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// mode gives the reason when state is TEL_STATE_DISCONNECTED; the other states here leave it 0.
TelEvent callstate(int32_t state, int32_t mode = 0) { return {TEL_CALLSTATE, state, mode, 0}; }

struct TapiModem : ::testing::Test {
    NetConnection conn{};
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        inittimer(100);
        TapiWaitTimes = {0, 0, 0};
        // The far end's port writes into the call's socket after the near
        // end hung up, as a serial line would into a dead line.
        signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(TEL_SelectBackend("scripted"), 1);
        TEL_ScriptReset();
        // A list built from an earlier script would otherwise answer for this test's lines.
        MODEM_FreeLineList();
    }
    // Runs after a failed ASSERT as well, so it stops the thread and closes every port a test may
    // have left behind.
    void TearDown() override {
        CONN_restore();
        MODEM_StopThread();
        MODEM_FreeLineList();
        TEL_ScriptReset();
        for (int32_t port = 0; port < SERIAL_PORTS; ++port)
            serialclose(port);
        stoptimer();
        TapiWaitTimes = TapiWaits{};
        TEL_SetBackend(nullptr);
    }
    TapiArea *area() { return CONN_devicearea<TapiArea>(&conn); }
    void lines(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            TEL_ScriptLine(("Modem " + std::to_string(i)).c_str(), 1);
    }
    // Calls the device's open directly with no notify, so no packet layer is involved. It blocks
    // until the call connects, fails or is aborted.
    int32_t dial(int32_t index, const char *number) {
        area()->index = index;
        area()->number = number;
        return tapiopen(&conn, nullptr);
    }
};

TEST_F(TapiModem, ListsTheFirstTwentyDataModemsInIdOrder) {
    std::string longname(200, 'n');
    for (int32_t i = 0; i < 27; ++i)
        TEL_ScriptLine(i == 1 ? longname.c_str() : ("Line " + std::to_string(i)).c_str(), i % 4 != 3);
    // Every fourth is no data modem: 21 are, and the twentieth is id 25.
    EXPECT_STREQ(MODEM_Name(0), "Line 0");
    EXPECT_EQ(strlen(MODEM_Name(1)), size_t(TEL_NAMEBYTES - 1));
    // Skipped ids close up: list index k holds id k + k / 3, so index 3 is id 4 and index 19 is 19
    // + 6 = 25. Id 26 would be index 20, past the limit, hence the null below.
    EXPECT_STREQ(MODEM_Name(3), "Line 4");
    EXPECT_STREQ(MODEM_Name(19), "Line 25");
    EXPECT_EQ(MODEM_Name(20), nullptr);
    EXPECT_EQ(MODEM_Name(-1), nullptr);
    MODEM_FreeLineList();
    EXPECT_STREQ(MODEM_Name(2), "Line 2") << "built again after a free";
}

TEST_F(TapiModem, EachOutcomeEndsTheOpenWithItsState) {
    struct Case {
        const char *name;
        // Played as the last step of the script, after two events that must not end the open.
        TelEvent event;
        // Makes placing the call fail. That row still scripts a busy event, so getting
        // MODEM_REQUESTFAILED shows the failure decided the state and not the event.
        bool failcall;
        uint32_t state;
    } cases[] = {
        {"busy", callstate(TEL_STATE_BUSY), false, MODEM_BUSY},
        {"busy disconnect", callstate(TEL_STATE_DISCONNECTED, TEL_DISC_BUSY), false, MODEM_BUSY},
        {"hang-up before connect", callstate(TEL_STATE_DISCONNECTED, TEL_DISC_NORMAL), false, MODEM_DISCONNECTED},
        {"unknown mode", callstate(TEL_STATE_DISCONNECTED, 0x12345), false, MODEM_DISCONNECTED},
        {"no answer", callstate(TEL_STATE_DISCONNECTED, TEL_DISC_NOANSWER), false, MODEM_NOANSWER},
        {"picked up elsewhere", callstate(TEL_STATE_DISCONNECTED, TEL_DISC_PICKUP), false, MODEM_PICKEDUP},
        {"error reply", {TEL_REPLY, 1, -5, 0}, false, MODEM_REQUESTFAILED},
        {"dial failure", callstate(TEL_STATE_BUSY), true, MODEM_REQUESTFAILED},
    };
    lines(2);
    for (const Case &c : cases) {
        // The call info and the unknown state 0x777 come first to show that the open waits through
        // both; c.event is what settles it.
        const TelScriptStep steps[] = {{5, {TEL_CALLINFO, 1, 2, 3}}, {5, callstate(0x777)}, {10, c.event}};
        TEL_ScriptCall(steps, 3);
        TEL_ScriptFailCall(c.failcall);
        EXPECT_EQ(dial(1, "5551234"), 0) << c.name;
        EXPECT_EQ(MODEM_CallState(), c.state) << c.name;
        // Checked without waiting: by the time the open returns 0 the thread must have ended and
        // the line must be closed.
        EXPECT_EQ(MODEM_ThreadRunning(), 0) << c.name;
        EXPECT_EQ(TEL_ScriptOpenCount(), 0) << c.name << ": the line is closed again";
        EXPECT_EQ(area()->port, -1);
    }
}

TEST_F(TapiModem, StartFailures) {
    EXPECT_EQ(TEL_SelectBackend("tapi"), 0);
    EXPECT_EQ(TEL_Backend(), &TelScripted) << "an unknown name changes nothing";
    EXPECT_EQ(dial(0, "1"), 0);
    EXPECT_EQ(MODEM_CallState(), MODEM_NOTLISTED) << "no lines: nothing listed to choose";
    lines(3);
    // Three lines have indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(dial(3, "1"), 0);
    EXPECT_EQ(MODEM_CallState(), MODEM_NOTLISTED);
    MODEM_Name(0);   // listed while the layer still starts
    // Set after the list is built, so index 0 passes the listing check and the failure comes from
    // starting the layer.
    TEL_ScriptFailInit(1);
    EXPECT_EQ(dial(0, "1"), 0);
    EXPECT_EQ(MODEM_CallState(), uint32_t(MODEM_STARTFAILED));
    // The lines went away after listing.
    TEL_ScriptReset();
    TEL_ScriptLine("only", 1);
    MODEM_Name(0);
    TEL_ScriptReset();
    // The list still names a line the script no longer has, so the dial gets past MODEM_NOTLISTED
    // and fails on the line count instead.
    EXPECT_EQ(dial(0, "1"), 0);
    EXPECT_EQ(MODEM_CallState(), uint32_t(MODEM_NOLINES));
}

// The far end of the call's stream, straight on a serial port.
struct FarArea {
    // Has to be set before CONN_open, since faropen opens no port itself.
    int32_t port;
    ConnNotify notify;
};
int32_t faropen(NetConnection *c, ConnNotify notify) {
    CONN_devicearea<FarArea>(c)->notify = notify;
    return 1;
}
// Leaves the port open; the fixture's TearDown closes it with the rest.
int32_t farclose(NetConnection *) { return 1; }
// Returns 1 whatever the carrier does, so the far side does not end through its poll and the test
// closes it explicitly.
int32_t farpoll(NetConnection *c) {
    FarArea *a = CONN_devicearea<FarArea>(c);
    if (serialreadcount(a->port) > 0 && a->notify)
        a->notify(c);
    return 1;
}
int32_t farspace(NetConnection *c) { return serialwritespace(CONN_devicearea<FarArea>(c)->port); }
int32_t farcount(NetConnection *c) { return serialreadcount(CONN_devicearea<FarArea>(c)->port); }
// The device passes buffer then length, the serial driver takes length then buffer; farwrite swaps
// them likewise.
int32_t farread(NetConnection *c, void *b, int32_t n) { return serialread(CONN_devicearea<FarArea>(c)->port, n, b); }
int32_t farwrite(NetConnection *c, const void *d, int32_t n) {
    return serialwrite(CONN_devicearea<FarArea>(c)->port, n, d);
}
const PacketDevice FarDevice = {faropen, farclose, farpoll, farspace, farcount, farread, farwrite, 0, 0, 0};

std::atomic<int32_t> NearGot{0}, FarGot{0}, NearClosed{0};
int32_t neargot(NetConnection *, const void *, uint32_t) { return NearGot.fetch_add(1), 1; }
int32_t fargot(NetConnection *, const void *, uint32_t) { return FarGot.fetch_add(1), 1; }
void nearclosed(NetConnection *, NetConnection *) { NearClosed.fetch_add(1); }

TEST_F(TapiModem, AnsweredCallCarriesAReliableConnectionUntilTheCarrierGoes) {
    lines(1);
    // An offered call, its connection, then a hang-up. The long last delay leaves room for the
    // messages to cross before the carrier goes.
    const TelScriptStep steps[] = {{20, callstate(TEL_STATE_OFFERING)},
                                   {20, callstate(TEL_STATE_CONNECTED)},
                                   {1500, callstate(TEL_STATE_DISCONNECTED, TEL_DISC_NORMAL)}};
    TEL_ScriptCall(steps, 3);
    area()->index = 0;
    // With no number to dial, the open waits for an offered call and answers it.
    area()->number = nullptr;
    conn.receive = neargot;
    conn.closed = nearclosed;
    NearGot = FarGot = NearClosed = 0;
    // The far end opens its side once the call's stream exists.
    NetConnection far{};
    far.receive = fargot;
    std::atomic<int32_t> faropened{-1};
    // Needs its own thread: the stream appears while tapiopenconnection is still blocking the test
    // thread.
    std::thread farside([&] {
        int32_t farfd = -1;
        for (int i = 0; i < 5000 && farfd < 0; ++i) {
            farfd = TEL_ScriptFarEnd();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // If no stream turned up within the 5000 tries the port is -1, the open is skipped and
        // faropened stays -1, which fails the assertion after the join.
        CONN_devicearea<FarArea>(&far)->port = farfd < 0 ? -1 : serialopenhandle(-1, farfd);
        if (CONN_devicearea<FarArea>(&far)->port >= 0)
            faropened = CONN_open(&far, ConnPacketReliable, &FarDevice, 128, 7);
    });
    EXPECT_EQ(tapiopenconnection(&conn, 128, 7), 1);
    // Joined before any ASSERT can return, because the thread uses far and faropened by reference
    // and a joinable std::thread must not be destroyed.
    farside.join();
    ASSERT_EQ(faropened.load(), 1);
    EXPECT_EQ(TEL_ScriptAnswered(), 1);
    EXPECT_EQ(MODEM_CallState(), uint32_t(MODEM_CONNECTED));
    // conn started zeroed and the test sets none of these four, so the values come from the open.
    EXPECT_EQ(conn.ackdelay, 6);
    EXPECT_EQ(conn.nakrepeat, 25);
    EXPECT_EQ(conn.resend, 25);
    EXPECT_EQ(conn.retries, 6);
    ASSERT_GE(area()->port, 0);

    char message[128] = "over the line";
    // Twenty messages each way exceed the window of 7, so a send can be refused until earlier ones
    // are acknowledged; each is retried until taken.
    for (int i = 0; i < 20; ++i) {
        while (!CONN_send(&conn, message, sizeof message))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (!CONN_send(&far, message, sizeof message))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waitfor([] { return NearGot.load() == 20 && FarGot.load() == 20; }))
        << NearGot.load() << " " << FarGot.load();
    // Then the carrier goes: the poll stops the thread and the connection shuts down.
    EXPECT_TRUE(waitfor([] { return NearClosed.load() == 1; }));
    // Waited for separately, as the closed callback does not promise that the modem thread has
    // ended yet.
    EXPECT_TRUE(waitfor([] { return MODEM_ThreadRunning() == 0; }));
    EXPECT_EQ(MODEM_CallState(), uint32_t(MODEM_DISCONNECTED));
    EXPECT_EQ(area()->up, 0);
    CONN_close(&conn);
    // far is local to this test, so it must be closed before the scope ends; TearDown would come
    // too late.
    CONN_close(&far);
}

std::atomic<int32_t> AbortNow{0};
int32_t abortwhenasked(NetConnection *) { return AbortNow.load(); }

TEST_F(TapiModem, WaitAbortWhileDiallingHangsUpAndShutsDown) {
    lines(1);
    // The connection is scripted far beyond the abort, so the call is still being dialled when
    // AbortNow is set.
    const TelScriptStep steps[] = {{60000, callstate(TEL_STATE_CONNECTED)}};
    TEL_ScriptCall(steps, 1);
    AbortNow = 0;
    conn.waitabort = abortwhenasked;
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        AbortNow = 1;
    });
    auto start = Clock::now();
    EXPECT_EQ(dial(0, "5551234"), 0);
    later.join();
    // Well short of the scripted connect, so a pass means the abort ended the wait.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
    EXPECT_EQ(MODEM_ThreadRunning(), 0);
    EXPECT_EQ(TEL_ScriptOpenCount(), 0);
    // The last status text shows that the hang-up went through a line drop that was seen to
    // complete.
    EXPECT_STREQ(MODEM_StatusText(), "Hangup - lineDrop processed\n");
}

}  // namespace
