// The modem device over the "modem" telephony backend on the emulator's
// pty lines: a dialled number that is busy, and two ends of one game, this
// device dialling and the AT-dialogue modem device answering, carrying a
// reliable connection both ways.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "cmn/memory.h"
#include "modememu.h"
#include "net/connect.h"
#include "net/modem.h"
#include "net/tapimodem.h"
#include "net/telephony.h"
#include "support/wait.h"
#include "win/comm.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

// GotA counts what the dialler receives and GotB what the answerer receives. Each count is also
// the number of the next message due at that end. They are atomic because the test polls them
// while the receive callbacks add to them.
std::atomic<int32_t> GotA{0}, GotB{0};
std::atomic<int32_t> BadA{0}, BadB{0};

// The count before the add is the message number due: after four messages the next must read
// "message 4". A lost, repeated or reordered message therefore shows up as bad, and a lost one
// makes those after it mismatch as well. The load and the add are separate steps, so calls for one
// end must not overlap. A bad message is still taken with 1, so the stream runs on and the totals
// stay comparable.
int32_t check(std::atomic<int32_t> &got, std::atomic<int32_t> &bad, const void *data, uint32_t length) {
    int32_t i = got.load();
    char expect[128];
    snprintf(expect, sizeof expect, "message %d", i);
    // The length is tested first, so strcmp runs only on a full 128-byte message, which the sender
    // has padded with zeros.
    if (length != 128 || strcmp(static_cast<const char *>(data), expect) != 0)
        bad.fetch_add(1);
    got.fetch_add(1);
    return 1;
}
int32_t gota(NetConnection *, const void *d, uint32_t n) { return check(GotA, BadA, d, n); }
int32_t gotb(NetConnection *, const void *d, uint32_t n) { return check(GotB, BadB, d, n); }

// Stays 0 while the answering end should keep waiting. A nonzero value, read through the waitabort
// callback, ends its open.
std::atomic<int32_t> GiveUp{0};
int32_t giveup(NetConnection *) { return GiveUp.load(); }

// Gives each test its own emulator with two lines, "1" for the dialling device and "2" for the
// answering port, and a scripted number "7" that is busy.
struct TapiOverEmulator : ::testing::Test {
    ModemEmu *emu = nullptr;
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        inittimer(100);
        // Writing to a pipe or socket whose other end has gone then returns an error, where the
        // default signal action would end the whole test process.
        signal(SIGPIPE, SIG_IGN);
        // The waits are cut to zero for the test. They are global, so TearDown puts the default
        // values back.
        TapiWaitTimes = {0, 0, 0};
        ModemEmuSettings settings;
        settings.ringms = 100;
        settings.maxrings = 60;   // the answering end runs its whole dialogue first
        emu = modememu_create(settings);
        int32_t one = modememu_addline(emu, "1", false, true);
        int32_t two = modememu_addline(emu, "2", false, true);
        ASSERT_GE(two, 0);
        ModemEmuScript busy;
        busy.number = "7";
        busy.outcome = MODEMEMU_BUSY;
        busy.delayms = 20;
        modememu_addscript(emu, busy);
        modememu_start(emu);
        // The line paths are known only once the emulator has made them. The last argument
        // overwrites the value left by the test before, whose emulator is gone.
        setenv("VELMORA_COM1", modememu_path(emu, one).c_str(), 1);
        setenv("VELMORA_COM2", modememu_path(emu, two).c_str(), 1);
        TEL_SetBackend(&TelModem);
        TEL_ModemLinesClear();
        ASSERT_EQ(TEL_ModemLine(0, "Emulated modem", "AT"), 0);
        MODEM_FreeLineList();
        // These globals outlive a test, and check reads the counts as message numbers, so each
        // test has to start from zero.
        GotA = GotB = BadA = BadB = 0;
    }
    // The order matters: connections and the modem thread end first, then the ports they use are
    // closed, then the timer stops, and the emulator that owns the lines goes last.
    void TearDown() override {
        CONN_restore();
        MODEM_StopThread();
        MODEM_FreeLineList();
        TEL_ModemLinesClear();
        TEL_SetBackend(nullptr);
        for (int32_t port = 0; port < SERIAL_PORTS; ++port)
            serialclose(port);
        stoptimer();
        modememu_destroy(emu);
        TapiWaitTimes = TapiWaits{};
    }
};

// The script answers "7" with busy after 20 ms. The open has to fail, leave MODEM_BUSY readable as
// the call state, and leave no modem thread running.
TEST_F(TapiOverEmulator, BusyNumberEndsTheOpen) {
    NetConnection c{};
    auto *a = CONN_devicearea<TapiArea>(&c);
    a->index = 0;
    a->number = "7";
    EXPECT_STREQ(MODEM_Name(0), "Emulated modem");
    EXPECT_EQ(tapiopen(&c, nullptr), 0);
    EXPECT_EQ(MODEM_CallState(), uint32_t(MODEM_BUSY));
    EXPECT_EQ(MODEM_ThreadRunning(), 0);
}

TEST_F(TapiOverEmulator, DialledGameCarriesFiveHundredMessagesEachWay) {
    NetConnection answerer{};
    ModemArea *m = CONN_devicearea<ModemArea>(&answerer);
    m->port = 1;
    m->speed = 13;
    m->data = 3;
    m->tone = 1;
    // With no number to dial, this end answers. The dialler below reaches it by calling "2".
    m->number = nullptr;
    answerer.receive = gotb;
    answerer.waitabort = giveup;
    GiveUp = 0;
    // Starts at -1 so that an open that has not returned differs from one that failed with 0.
    std::atomic<int32_t> answered{-1};
    // The answering open waits for the call, so it needs its own thread while this one dials.
    std::thread answer([&] { answered = modemopenconnection(&answerer, 128, 7); });

    NetConnection dialler{};
    auto *a = CONN_devicearea<TapiArea>(&dialler);
    a->index = 0;
    a->number = "2";
    dialler.receive = gota;
    int32_t dialled = tapiopenconnection(&dialler, 128, 7);
    EXPECT_EQ(dialled, 1) << MODEM_CallState() << " " << MODEM_StatusText();
    // If dialling failed, no call will come. Without this the join below would wait on an open
    // that has no reason to return.
    if (!dialled)
        GiveUp = 1;
    answer.join();
    ASSERT_EQ(answered.load(), 1);
    ASSERT_EQ(MODEM_CallState(), uint32_t(MODEM_CONNECTED));

    constexpr int32_t COUNT = 500;
    int32_t sentone = 0, senttwo = 0;
    char message[128];
    // Deadlines in time, not in turns of the loop: on a busy machine the line
    // and its threads run slower than the loop's sleeps.
    const auto senddeadline = std::chrono::steady_clock::now() + std::chrono::seconds(80);
    // Each turn offers one message per direction, and a number moves on only when CONN_send takes
    // it. A refused message is offered again under the same number, which keeps the sequence free
    // of gaps as check requires.
    while ((sentone < COUNT || senttwo < COUNT) && std::chrono::steady_clock::now() < senddeadline) {
        memset(message, 0, sizeof message);
        snprintf(message, sizeof message, "message %d", sentone);
        if (sentone < COUNT && CONN_send(&dialler, message, sizeof message))
            ++sentone;
        memset(message, 0, sizeof message);
        snprintf(message, sizeof message, "message %d", senttwo);
        if (senttwo < COUNT && CONN_send(&answerer, message, sizeof message))
            ++senttwo;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_EQ(sentone, COUNT);
    ASSERT_EQ(senttwo, COUNT);
    // A message that was taken may still be on its way over the line, so delivery gets a deadline
    // of its own after the last send.
    const auto deliverdeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((GotA.load() < COUNT || GotB.load() < COUNT) && std::chrono::steady_clock::now() < deliverdeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(GotA.load(), COUNT);
    EXPECT_EQ(GotB.load(), COUNT);
    EXPECT_EQ(BadA.load(), 0);
    EXPECT_EQ(BadB.load(), 0);
    CONN_close(&dialler);
    CONN_close(&answerer);
}

}  // namespace
