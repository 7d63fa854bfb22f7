// The AT dialogue and ModemDevice on real time: responses read from a
// socket standing in for the modem, then the dialogue against the modem
// emulator on ptys, two emulated lines calling each other, the hang-up task
// and the open's failures.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cmn/capture.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "modememu.h"
#include "net/ipxdev.h"
#include "net/modem.h"
#include "support/wait.h"
#include "win/comm.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondssince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Common ground for the tests on real time. The cancel and numeric flags are globals that the
// dialogue itself changes, so each test starts with both at 0.
struct TimerFixture : ::testing::Test {
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        inittimer(100);
        ModemCancel.store(0);
        ModemNumeric.store(0);
    }
    // Closes the ports before the timer stops, whether or not the test opened them.
    void TearDown() override {
        for (int32_t port = 0; port < SERIAL_PORTS; ++port)
            serialclose(port);
        stoptimer();
    }
};

// A port whose far end is a socket the test writes the modem's side into.
struct SocketModem : TimerFixture {
    int far = -1;
    // One end of the pair becomes port 0 and is let go with the port; the other stays with the
    // test, which closes it in TearDown.
    void SetUp() override {
        TimerFixture::SetUp();
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        far = pair[1];
        ASSERT_EQ(serialopenhandle(0, pair[0]), 0);
    }
    void TearDown() override {
        TimerFixture::TearDown();
        close(far);
    }
    void says(const std::string &text) { ASSERT_EQ(write(far, text.data(), text.size()), ssize_t(text.size())); }
    // What the dialogue wrote, once it has had time to leave the ring.
    std::string written() {
        // An empty ring only means the bytes were taken from it, so a short pause follows to let
        // them reach the socket.
        waitfor([] { return serialwritecount(0) == 0; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        char buffer[4096];
        std::string out;
        for (;;) {
            // The port is still open here, so a blocking read would never end; without waiting, an
            // empty socket returns -1 and ends the loop.
            ssize_t n = recv(far, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return out;
            out.append(buffer, size_t(n));
        }
    }
};

TEST_F(SocketModem, ResponsesMatchTheTableOrTheDigits) {
    // A code of -1 means the deadline passed. The numeric flag matters for digits: with it set,
    // "\r12\r" ends the wait with 1 and no name, while with it clear "12\r" is ignored. "\r0\r"
    // and "\r107\r" turn the flag on by themselves. In the last case the 41 bytes of noise fill
    // the buffer, so the "OK" behind them is not found.
    struct Case {
        const char *name;
        std::string text;
        int32_t numericbefore;
        int32_t ticks;
        int32_t code;
        int32_t numericafter;
        const char *last;
    } cases[] = {
        {"numeric OK", "\r0\r", 0, 200, 0, 1, "OK"},
        {"CONNECT before its digits", "\r\nCONNECT ", 0, 200, 1, 0, "CONNECT"},
        {"CONNECT with them", "\r\nCONNECT 28800\r\n", 0, 200, 1, 0, "CONNECT"},
        {"a code outside the table", "\r12\r", 1, 200, 1, 1, ""},
        {"a single digit", "9\r", 1, 200, 9, 1, ""},
        {"a digit run of any length", std::string(60, '7').substr(0, 30) + "\r", 1, 200, 1, 1, ""},
        {"digits in verbose mode mean nothing", "12\r", 0, 50, -1, 0, ""},
        {"no dial tone", "\r\nNO DIAL TONE\r\n", 0, 200, 6, 0, "NO DIAL TONE"},
        {"busy", "\r\nBUSY\r\n", 0, 200, 7, 0, "BUSY"},
        {"no answer", "\r\nNO ANSWER\r\n", 0, 200, 8, 0, "NO ANSWER"},
        {"numeric connect 28800", "\r107\r", 0, 200, 107, 1, "CONNECT 28800"},
        {"control bytes are kept as '_'", std::string("\x01\x00OK", 4), 0, 200, 0, 0, "OK"},
        {"silence", "", 0, 30, -1, 0, ""},
        {"the buffer holds 41 bytes", std::string(41, 'z') + "OK", 0, 100, -1, 0, ""},
    };
    for (const Case &c : cases) {
        // Drops what the previous case left unread, such as the digits after "CONNECT", which
        // would otherwise count as this case's answer.
        serialpurgein(0);
        ModemNumeric.store(c.numericbefore);
        says(c.text);
        auto start = Clock::now();
        EXPECT_EQ(modemresponse(0, c.ticks), c.code) << c.name;
        EXPECT_EQ(ModemNumeric.load(), c.numericafter) << c.name;
        EXPECT_STREQ(modemlastresponse(), c.last) << c.name;
        // Only silence is held to a minimum time. An answered case must return well within its
        // deadline, which shows that a match ends the wait.
        if (c.code == -1 && c.text.empty())
            EXPECT_GE(secondssince(start), 0.25) << "waits out its deadline";
        else if (c.code != -1)
            EXPECT_LT(secondssince(start), 1.0) << c.name;
    }
}

std::atomic<int32_t> TaskAnswer{0};
// An answer of -1 leaves here as 0xFFFFFFFF, which counts as negative once it is read as signed.
uint32_t answeringtask(uint32_t, uint32_t) { return uint32_t(TaskAnswer.load()); }

TEST_F(SocketModem, CallResultsAndCancel) {
    // 0 means the call is still undecided, as after OK, RING or silence. 4 stands for a failed
    // call, whichever way it failed: numeric 3, 4, 6 and 8 and the word BUSY all become 4. Other
    // codes pass through, so 107 stays 107.
    struct Case {
        std::string text;
        int32_t result;
    } cases[] = {
        {"\r\nOK\r\n", 0},     {"\r\nRING\r\n", 0},  {"", 0},           {"\r\nCONNECT\r\n", 1}, {"\r5\r", 5},
        {"\r10\r", 10},        {"\r107\r", 107},     {"\r3\r", 4},      {"\r4\r", 4},           {"\r6\r", 4},
        {"\r\nBUSY\r\n", 4},   {"\r8\r", 4},
    };
    for (const Case &c : cases) {
        serialpurgein(0);
        says(c.text);
        EXPECT_EQ(modemcallresult(0), c.result) << c.text;
    }
    // The system tasks answering negative cancel every step from then on.
    addsystemtask(answeringtask, 0, 0);
    // The first response to see the negative answer returns -3 and sets ModemCancel. The later
    // steps then fail at once, each with its own failure value.
    TaskAnswer.store(-1);
    auto start = Clock::now();
    EXPECT_EQ(modemresponse(0, 500), -3);
    EXPECT_LT(secondssince(start), 0.1);
    EXPECT_EQ(ModemCancel.load(), 1);
    EXPECT_EQ(modemcallresult(0), 4);
    EXPECT_EQ(modemcommand(0, "AT", 0), 0);
    EXPECT_EQ(modemattention(0), 0);
    EXPECT_EQ(written(), "") << "a cancelled dialogue writes nothing";
    // The task goes first and the flags are cleared after it, so that nothing can set ModemCancel
    // again.
    removesystemtask(answeringtask);
    TaskAnswer.store(0);
    ModemCancel.store(0);
}

TEST_F(SocketModem, CommandsAreBoundedAndNeedTheirEcho) {
    // 49 characters is the longest command accepted: "AT" and 47 more just fit, 50 do not.
    std::string fifty(50, 'S'), fortynine = "AT" + std::string(47, 'S');
    EXPECT_EQ(modemcommand(0, fifty.c_str(), 0), 0);
    // The tone prefix "ATDT" adds 4 to the 48 digits, which makes 52.
    EXPECT_EQ(modemdial(0, std::string(48, '5').c_str(), nullptr, 1), 0) << "prefix and number over 49";
    // Reading here also empties the far end, so the echo thread below hears only its own command.
    std::string w = written();
    EXPECT_EQ(w.find('S'), std::string::npos) << "the long command was never written";
    // An echo buried in noise is found; none at all gives 0 and -2. The
    // modem answers once the command has reached it (a fixed delay could fall
    // before the dialogue's purge of the input on a loaded machine).
    std::string heard;
    // Waits for the "\r" that ends the command, then sends 70 bytes of noise with the echo behind
    // them. The deadline lets the join below return even if no command ever comes.
    std::thread echo([&] {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        char buffer[256];
        while (heard.find('\r') == std::string::npos && Clock::now() < deadline) {
            const ssize_t n = recv(far, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) heard.append(buffer, size_t(n));
            else std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        says(std::string(70, '#') + fortynine);
    });
    EXPECT_EQ(modemcommand(0, fortynine.c_str(), 0), 1);
    // The thread writes heard without a lock, so it may be read only after the join.
    echo.join();
    EXPECT_EQ(heard, fortynine + "\r");
    // Nobody answers from here on, so the command finds no echo and the init fails with it.
    EXPECT_EQ(modemcommand(0, "AT", 0), 0);
    EXPECT_EQ(modeminit(0, "AT"), -2);
}

// --- against the emulator ---------------------------------------------------

struct EmulatedModems : TimerFixture {
    ModemEmu *emu = nullptr;
    int32_t line1 = -1, line2 = -1, plain = -1;
    // Sets up two modem lines and a plain one, then the scripted numbers: "7" is busy after 20 ms,
    // and "8" stays unanswered for 20 seconds, long enough for a test to break into the call. The
    // port numbers used below start at 0, so port 2 is the plain line and port 3 the missing one.
    void SetUp() override {
        TimerFixture::SetUp();
        ModemEmuSettings settings;
        settings.ringms = 300;
        emu = modememu_create(settings);
        line1 = modememu_addline(emu, "1", false, true);
        line2 = modememu_addline(emu, "2", false, true);
        plain = modememu_addline(emu, "3", true, true);
        ASSERT_GE(plain, 0);
        ModemEmuScript busy;
        busy.number = "7";
        busy.outcome = MODEMEMU_BUSY;
        busy.delayms = 20;
        modememu_addscript(emu, busy);
        ModemEmuScript slow;
        slow.number = "8";
        slow.outcome = MODEMEMU_NOANSWER;
        slow.delayms = 20000;
        modememu_addscript(emu, slow);
        modememu_start(emu);
        // COM1..COM3 are the three lines; COM4 is missing.
        setenv("VELMORA_COM1", modememu_path(emu, line1).c_str(), 1);
        setenv("VELMORA_COM2", modememu_path(emu, line2).c_str(), 1);
        setenv("VELMORA_COM3", modememu_path(emu, plain).c_str(), 1);
        setenv("VELMORA_COM4", "/dev/velmora-no-such-modem", 1);
    }
    // Closes the ports first, while the emulator at their far end still exists.
    void TearDown() override {
        TimerFixture::TearDown();
        modememu_destroy(emu);
    }
    static int32_t openport(int32_t port) {
        serialopen(port);
        EXPECT_EQ(serialisopen(port), 1);
        serialset(port, 13, 0, 0, 3);
        return port;
    }
    // Clears the record before filling it, so init strings and waitabort must be set after this
    // call. The number is kept as a pointer and has to outlive the connection.
    static void area(NetConnection *c, int32_t port, const char *number) {
        memset(c, 0, sizeof *c);
        ModemArea *m = CONN_devicearea<ModemArea>(c);
        m->port = port;
        m->speed = 13;
        m->data = 3;
        m->tone = 1;
        m->number = number;
    }
};

TEST_F(EmulatedModems, DialogueCommandsInOrder) {
    int32_t port = openport(0);
    // Each case pairs the result of a call with the commands the emulator must have seen. A dial
    // or an answer hangs up first with "ATH0". The dial command is prefix, tone or pulse letter,
    // then number: "ATX3D" with tone 0 gives "ATX3DP7", and a null prefix gives "ATDT7".
    struct Case {
        const char *name;
        int32_t (*run)(int32_t port);
        int32_t answer;
        std::vector<std::string> commands;
    } cases[] = {
        {"init", [](int32_t p) { return modeminit(p, "AT&F"); }, 0, {"AT&F", "ATE1Q0X4"}},
        {"reset", modemreset, 0, {"ATZS7=60S11=55", "ATE1Q0X4"}},
        {"hang-up", modemhangup, 0, {"ATH0"}},
        {"tone dial", [](int32_t p) { return modemdial(p, "7", nullptr, 1); }, 1, {"ATH0", "ATDT7"}},
        {"pulse dial", [](int32_t p) { return modemdial(p, "7", "ATX3D", 0); }, 1, {"ATH0", "ATX3DP7"}},
        {"answer", modemanswer, 1, {"ATH0", "ATS0=1"}},
        {"speaker off", modemspeakeroff, 0, {"ATM0"}},
    };
    for (const Case &c : cases) {
        // The emulator's log grows across cases, so it is emptied to leave only this case's
        // commands.
        modememu_clearcommands(emu, line1);
        EXPECT_EQ(c.run(port), c.answer) << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));   // a dial's BUSY has come and gone
        EXPECT_EQ(modememu_commands(emu, line1), c.commands) << c.name;
    }
    // Echo off: no echo, so the command fails and so does an init.
    modememu_clearcommands(emu, line1);
    // This command is still echoed, because echo goes off only once the modem has acted on it. Its
    // response is read away before the next command, which then finds no echo.
    ASSERT_EQ(modemcommand(port, "ATE0", 0), 1);
    modemresponse(port, 200);
    EXPECT_EQ(modemcommand(port, "AT", 0), 0);
    EXPECT_EQ(modeminit(port, "AT"), -2);
}

TEST_F(EmulatedModems, AttentionWithAModemAndOnAPlainLine) {
    int32_t port = openport(0);
    // Numeric results: "\r0\r" after the echo of "AT" is attentive.
    ASSERT_EQ(modemcommand(port, "ATV0", 0), 1);
    modemresponse(port, 200);
    // Cleared so that the 1 expected below can only come from the attention check itself.
    ModemNumeric.store(0);
    EXPECT_EQ(modemattention(port), 1);
    EXPECT_EQ(ModemNumeric.load(), 1);

    int32_t cable = openport(2);
    auto start = Clock::now();
    // With no modem to answer, the check sends its whole sequence and gives up after between 3.3
    // and 4.5 seconds.
    EXPECT_EQ(modemattention(cable), 0);
    double took = secondssince(start);
    EXPECT_GT(took, 3.3);
    EXPECT_LT(took, 4.5);
    EXPECT_EQ(modememu_received(emu, plain), "+++ATE1\rAT\r");
}

// The serial device is for a cable: a modem answering its check refuses the
// open (the port is let go); a plain line opens once the check has given up.
TEST_F(EmulatedModems, SerialDeviceRefusesAModemAndOpensOnAPlainLine) {
    static NetConnection c;
    memset(&c, 0, sizeof c);
    SerialArea *line = CONN_devicearea<SerialArea>(&c);
    line->port = 0, line->speed = 13, line->data = 3;
    // Port 0 leads to a modem line, so the check gets its answer and the open fails.
    EXPECT_EQ(serialopenconnection(&c, 128, 7), 0);
    EXPECT_EQ(line->open, 0);
    EXPECT_EQ(serialisopen(0), 0);
    EXPECT_EQ(c.state, nullptr);

    // line points into c, so this wipes the port and speed as well and they are set again.
    memset(&c, 0, sizeof c);
    line->port = 2, line->speed = 13, line->data = 3;
    auto start = Clock::now();
    // Calls the device directly, so the time measured is that of its own check, without a
    // connection being set up on top.
    EXPECT_EQ(SerialDevice.open(&c, nullptr), 1);
    double took = secondssince(start);
    EXPECT_GT(took, 3.3);
    EXPECT_LT(took, 4.5);
    EXPECT_EQ(line->open, 1);
    EXPECT_EQ(SerialDevice.poll(&c), 1);
    EXPECT_EQ(SerialDevice.write(&c, "cable", 5), 5);
    // The bytes of the attention check were sent on the same line and come first.
    EXPECT_TRUE(waitfor([&] { return modememu_received(emu, plain) == "+++ATE1\rAT\rcable"; }))
        << modememu_received(emu, plain);
    EXPECT_EQ(SerialDevice.close(&c), 1);
    EXPECT_EQ(SerialDevice.poll(&c), 0);
}

TEST_F(EmulatedModems, TwoLinesCallEachOther) {
    NetConnection caller, answerer;
    area(&caller, 0, "2");
    area(&answerer, 1, nullptr);
    std::atomic<int32_t> called{-1};
    // Both opens block until the call is up, so one has to run on a second thread.
    std::thread dialling([&] { called.store(ModemDevice.open(&caller, nullptr)); });
    EXPECT_EQ(ModemDevice.open(&answerer, nullptr), 1);
    dialling.join();
    EXPECT_EQ(called.load(), 1);
    EXPECT_EQ(CONN_devicearea<ModemArea>(&caller)->connected, 1);
    EXPECT_EQ(ModemDevice.poll(&caller), 1);
    EXPECT_EQ(ModemDevice.poll(&answerer), 1);
    // What followed "CONNECT" in the result line is still in the ring, as
    // after a real modem's; the data comes after it.
    EXPECT_EQ(ModemDevice.write(&caller, "over the line", 13), 13);
    std::string got;
    waitfor([&] {
        char buffer[64];
        got.append(buffer, size_t(ModemDevice.read(&answerer, buffer, sizeof buffer)));
        // Data may arrive in pieces behind the rest of the result line, so only the end is
        // compared. The full text is checked after the loop: 8 bytes of " 28800\r\n" and the 13
        // sent.
        return got.size() >= 13 && got.compare(got.size() - 13, 13, "over the line") == 0;
    });
    EXPECT_EQ(got, " 28800\r\nover the line");
    // The far line hangs up: the near one loses its carrier.
    serialclose(1);
    EXPECT_TRUE(waitfor([&] { return ModemDevice.poll(&caller) == 0; }));
}

TEST_F(EmulatedModems, CloseHangsUpFromTheSystemTasks) {
    NetConnection caller, answerer;
    area(&caller, 0, "2");
    area(&answerer, 1, nullptr);
    std::thread dialling([&] { ModemDevice.open(&caller, nullptr); });
    ASSERT_EQ(ModemDevice.open(&answerer, nullptr), 1);
    dialling.join();
    ASSERT_EQ(CONN_devicearea<ModemArea>(&caller)->connected, 1);
    // Emptied after the call is up, so the log below holds only what the hang-up sends.
    modememu_clearcommands(emu, line1);
    // The close only marks the port for hanging up; the dialogue itself runs later, inside
    // waitsystemtasks.
    EXPECT_EQ(ModemDevice.close(&caller), 1);
    EXPECT_EQ(CONN_devicearea<ModemArea>(&caller)->connected, 0);
    // The mask has one bit for each port, and port 0 is bit 0.
    EXPECT_EQ(modemhangupmask(), 1u);
    SurfaceLockedFlag.store(1);
    waitsystemtasks(10);
    EXPECT_EQ(modemhangupmask(), 1u) << "not while the surface is locked";
    SurfaceLockedFlag.store(0);
    waitsystemtasks(10);   // the task runs the whole hang-up in this wait
    EXPECT_EQ(modemhangupmask(), 0u);
    // The attention check comes first with "ATE1" and "AT", then the hang-up, then the two
    // commands of a reset.
    EXPECT_EQ(modememu_commands(emu, line1),
              (std::vector<std::string>{"ATE1", "AT", "ATH0", "ATZS7=60S11=55", "ATE1Q0X4"}));
    EXPECT_EQ(serialisopen(0), 1) << "the port stays open";
    EXPECT_TRUE(waitfor([&] { return modememu_dropped(emu, line2); })) << "the far line heard the hang-up";
    for (const SystemTask &task : SystemTaskTable)
        EXPECT_EQ(task.routine.load(), nullptr) << "the task removed itself";
}

// Set by the flagging thread while the open polls it through waitabort.
std::atomic<bool> AbortNow{false};
int32_t abortwhenasked(NetConnection *) { return AbortNow.load() ? 1 : 0; }

TEST_F(EmulatedModems, OpenFailures) {
    if (!initcapture(32, 0))
        FAIL();
    PacketCaptureLevel.store(1);
    NetConnection c;
    struct Case {
        const char *name;
        int32_t port;
        const char *number;
        const char *init;
        const char *capture;
    } cases[] = {
        {"missing port", 3, "2", nullptr, "InvalidSerialPort"},
        {"init answered ERROR", 0, "2", "ATJ", "resetmodem Failed"},
        {"dial busy", 0, "7", nullptr, nullptr},
    };
    for (const Case &k : cases) {
        area(&c, k.port, k.number);
        // Set after area, which clears the init strings.
        CONN_devicearea<ModemArea>(&c)->init[0] = k.init;
        modememu_clearcommands(emu, line1);
        // Entries are numbered from 0, so the count before the open is the index of the entry it
        // adds.
        uint32_t before = capturecount();
        EXPECT_EQ(ModemDevice.open(&c, nullptr), 0) << k.name;
        EXPECT_EQ(serialisopen(k.port), 0) << k.name;
        // A failed open must not leave the cancel flag set, or the next case would fail at its
        // first step.
        EXPECT_EQ(ModemCancel.load(), 0) << k.name;
        CaptureEntry e;
        if (k.capture) {
            ASSERT_EQ(capturecount(), before + 1) << k.name;
            ASSERT_EQ(captureentry(before, &e), 1);
            EXPECT_STREQ(e.text, k.capture);
            EXPECT_TRUE(e.flags & CAPTURE_ATTENTION);
        }
    }
    // After BUSY: "\r" abandons the dial, then the reset.
    std::string received = modememu_received(emu, line1);
    // The last dial is the one wanted, because the emulator's record of received bytes covers the
    // earlier case on this line too.
    size_t dial = received.rfind("ATDT7\r");
    ASSERT_NE(dial, std::string::npos);
    EXPECT_EQ(received.substr(dial), "ATDT7\r\rATZS7=60S11=55\rATE1Q0X4\r");
    capturedumpfile(nullptr);
    PacketCaptureLevel.store(0);
}

TEST_F(EmulatedModems, PlainLineIsNotAttentiveTwice) {
    NetConnection c;
    area(&c, 2, "2");
    auto start = Clock::now();
    EXPECT_EQ(ModemDevice.open(&c, nullptr), 0);
    // One unanswered check takes at least 3.3 seconds, so 6.6 shows that the open tried twice
    // before it gave up.
    EXPECT_GT(secondssince(start), 6.6);
    EXPECT_EQ(serialisopen(2), 0);
}

TEST_F(EmulatedModems, CancelOrWaitAbortEndsTheCallWaitWithinATick) {
    struct Case {
        const char *name;
        bool byabort;
    } cases[] = {{"wait-abort", true}, {"system tasks", false}};
    for (const Case &k : cases) {
        NetConnection c;
        area(&c, 0, "8");   // rings for twenty seconds
        c.waitabort = abortwhenasked;
        AbortNow.store(false);
        TaskAnswer.store(0);
        addsystemtask(answeringtask, 0, 0);
        Clock::time_point flagged;
        modememu_clearcommands(emu, line1);
        // Looks for the dial command up to 20 times, half a second apart, then waits 800 ms more
        // so that the open is surely waiting for the call. Only then does it note the time and
        // raise the flag for this case.
        std::thread flagger([&] {
            // Into the call wait: the dial has been sent.
            for (int i = 0; i < 20; ++i) {
                std::vector<std::string> log = modememu_commands(emu, line1);
                if (!log.empty() && log.back() == "ATDT8")
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            flagged = Clock::now();
            if (k.byabort)
                AbortNow.store(true);
            else
                TaskAnswer.store(-1);
        });
        EXPECT_EQ(ModemDevice.open(&c, nullptr), 0) << k.name;
        // Taken before the join, so the time spent joining isn't counted.
        auto ended = Clock::now();
        flagger.join();
        // The number would ring for 20 seconds, so an end within 0.1 s can only come from the
        // flag. flagged may be read because the thread has been joined.
        EXPECT_LT(std::chrono::duration<double>(ended - flagged).count(), 0.1) << k.name;
        EXPECT_EQ(ModemCancel.load(), 0) << k.name;
        EXPECT_EQ(serialisopen(0), 0) << k.name;
        removesystemtask(answeringtask);
        TaskAnswer.store(0);
    }
}

const ConnType *RecordedType = nullptr;
NetConnection Recorded;
// Stands in for a connection type's open. A null record gets size + 1, an answer the test can
// recognise: 64 gives 65. Otherwise the record is copied as it stands at the call, and the open is
// refused.
int32_t recordopen(NetConnection *c, const PacketDevice *device, int32_t size, uint32_t) {
    if (!c)
        return size + 1;
    Recorded = *c;
    EXPECT_EQ(device, &ModemDevice);
    return 0;
}

TEST(ModemConnection, TimingDefaults) {
    if (!memisinitialised())
        initdefaultmem();
    static const ConnType reliable = {0, recordopen, nullptr, nullptr, nullptr, nullptr};
    static const ConnType unreliable = {5, recordopen, nullptr, nullptr, nullptr, nullptr};
    // The type pointers are globals, so the real ones are kept and put back at the end for the
    // other tests.
    const ConnType *realreliable = ConnPacketReliable, *realunreliable = ConnPacketUnreliable;
    ConnPacketReliable = &reliable;
    ConnPacketUnreliable = &unreliable;
    NetConnection c;
    memset(&c, 0, sizeof c);
    // 0x8004 selects the reliable type, while 0 further down selects the unreliable one.
    EXPECT_EQ(modemopenconnection(&c, 64, 0x8004), 0);
    EXPECT_EQ(Recorded.type, &reliable);
    EXPECT_EQ(Recorded.ackdelay, 6);
    EXPECT_EQ(Recorded.nakrepeat, 25);
    EXPECT_EQ(Recorded.resend, 25);
    EXPECT_EQ(Recorded.retries, 4);
    memset(&c, 0, sizeof c);
    // A timing value already set is kept, so 40 survives where a zero became 25 above.
    c.resend = 40;
    modemopenconnection(&c, 64, 0);
    EXPECT_EQ(Recorded.type, &unreliable);
    EXPECT_EQ(Recorded.resend, 40);
    EXPECT_EQ(modemopenconnection(nullptr, 64, 4), 65) << "a null record asks the size";
    ConnPacketReliable = realreliable;
    ConnPacketUnreliable = realunreliable;
}

}  // namespace
