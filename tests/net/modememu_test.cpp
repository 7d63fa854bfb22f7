// The modem emulator's own command table, on lines in memory with a clock
// of its own: echo, quiet and numeric results, reset, "+++" only between
// silences, ringing and auto-answer, relaying, hang-ups and the scripts.
#include <gtest/gtest.h>

#include <string>

#include "modememu.h"

namespace {

struct Emu {
    ModemEmu *emu;
    uint64_t now = 1000;
    explicit Emu(uint32_t guard = 1000) {
        ModemEmuSettings s;
        s.guardms = guard;
        s.ringms = 200;
        s.maxrings = 3;
        emu = modememu_create(s);
        modememu_addline(emu, "1", false, false);
        modememu_addline(emu, "2", false, false);
        modememu_addline(emu, "3", true, false);
    }
    ~Emu() { modememu_destroy(emu); }
    // Sends text from the device at the current time, then lets ms pass in
    // steps of 10; answers what line sent back meanwhile.
    std::string send(int32_t line, const std::string &text, uint32_t ms = 0) {
        // The text is fed before any time passes. With ms at 0 a single tick follows, enough to
        // collect results that come at once.
        modememu_feed(emu, line, text.data(), text.size(), now);
        return wait(line, ms);
    }
    // Ticks at the start, after each 10 ms and at the end, so 50 ms means six ticks while the
    // clock moves by 50. The last tick does not move the clock, so the next send happens at that
    // same moment. Output of the other lines is not taken here and stays until they are asked.
    std::string wait(int32_t line, uint32_t ms) {
        std::string out;
        for (uint32_t t = 0; t <= ms; t += 10) {
            modememu_tick(emu, now);
            out += modememu_takeoutput(emu, line);
            if (t + 10 <= ms)
                now += 10;
        }
        return out;
    }
    void call() {
        send(1, "ATS0=1\r");
        send(0, "ATDT2\r", 50);
        ASSERT_TRUE(modememu_online(emu, 0) && modememu_online(emu, 1));
        modememu_takeoutput(emu, 1);
    }
};

// The rows run in order on one modem and build on each other: ATE0 in the second row is why the
// third shows no echo, and ATV0 is why the error after it reads "4". Moving a row changes what the
// later ones must expect.
TEST(ModemEmulator, CommandTable) {
    struct Case {
        const char *name;
        std::string input;
        std::string output;
    } cases[] = {
        {"echo and a verbose OK", "AT\r", "AT\r\r\nOK\r\n"},
        {"echo off", "ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"no echo then", "AT\r", "\r\nOK\r\n"},
        {"numeric results", "ATV0\r", "0\r"},
        {"numeric error", "ATX9\r", "4\r"},
        {"quiet", "ATQ1\r", ""},
        {"quiet says nothing, even an error", "ATJ\r", ""},
        {"reset, echo still off", "ATZ\r", "\r\nOK\r\n"},
        {"echo back on after it", "AT\r", "AT\r\r\nOK\r\n"},
        {"what stands before AT is not the command", "+++ATE1\r", "+++ATE1\r\r\nOK\r\n"},
        {"a line without AT is ignored", "hello\r", "hello\r"},
        {"registers", "ATS0=2S7=60S11=55M0X3\r", "ATS0=2S7=60S11=55M0X3\r\r\nOK\r\n"},
        {"register query", "ATS7?\r", "ATS7?\r\r\n060\r\n\r\nOK\r\n"},
        {"factory settings", "AT&F\r", "AT&F\r\r\nOK\r\n"},
        {"register out of range", "ATS99=1\r", "ATS99=1\r\r\nERROR\r\n"},
        {"an overlong line", "AT" + std::string(300, 'E') + "\r", "AT" + std::string(300, 'E') + "\r\r\nERROR\r\n"},
        {"backspace edits", "ATX\b\r", "ATX\b\r\r\nOK\r\n"},
    };
    Emu e;
    for (const Case &c : cases)
        EXPECT_EQ(e.send(0, c.input), c.output) << c.name;
    // The registers row set S0 to 2, S7 to 60 and X to 3. The values 0, 50 and 4 found here
    // therefore come from AT&F, and the two failing rows after it changed none of them.
    ModemEmuFlags f = modememu_flags(e.emu, 0);
    EXPECT_TRUE(f.echo && !f.quiet && f.verbose);
    EXPECT_EQ(f.xlevel, 4) << "&F restored it";
    EXPECT_EQ(f.s0, 0) << "&F restored it";
    EXPECT_EQ(f.s7, 50);
    EXPECT_EQ(modememu_commands(e.emu, 0).front(), "AT");
    // Rows 0 to 9 log one command each, the refused ATX9 and ATJ included, so index 9 is the tenth
    // row.
    EXPECT_EQ(modememu_commands(e.emu, 0)[9], "ATE1") << "logged from AT on";
    EXPECT_EQ(e.send(2, "AT\r"), "") << "a line without a modem answers nothing";
    EXPECT_EQ(modememu_received(e.emu, 2), "AT\r");
}

TEST(ModemEmulator, RingAnswerRelayAndEscape) {
    Emu e;
    // Answered by hand.
    e.send(1, "ATE0\r");
    std::string caller = e.send(0, "ATDT2\r", 450);
    std::string called = e.wait(1, 0);
    EXPECT_EQ(called, "\r\nRING\r\n\r\nRING\r\n\r\nRING\r\n");
    EXPECT_EQ(caller, "ATDT2\r");
    EXPECT_EQ(e.send(1, "ATA\r"), "\r\nCONNECT 28800\r\n");
    EXPECT_EQ(e.wait(0, 0), "\r\nCONNECT 28800\r\n");

    struct Step {
        const char *name;
        std::string input;
        uint32_t afterms;
        std::string tofar;
        std::string back;
    } steps[] = {
        {"data is relayed", "hello", 0, "hello", ""},
        {"pluses among data are data", "a+++b", 1200, "a+++b", ""},
        {"pluses without the silence after are data", "+++x", 0, "+++x", ""},
    };
    for (const Step &s : steps) {
        // 1100 ms is more than the guard time of 1000, so the silence before the input is long
        // enough in each step. What keeps the pluses from escaping is then the "a" before them or
        // the "x" straight after them.
        e.now += 1100;
        EXPECT_EQ(e.send(0, s.input, s.afterms), s.back) << s.name;
        EXPECT_EQ(e.wait(1, 0), s.tofar) << s.name;
    }
    // Between silences: the escape, the call still up.
    e.now += 1100;
    // 900 ms is still short of the guard time, so nothing is reported yet. The 200 ms that follow
    // bring the silence to 1100 and the OK appears.
    EXPECT_EQ(e.send(0, "+++", 900), "");
    EXPECT_EQ(e.wait(0, 200), "\r\nOK\r\n");
    EXPECT_EQ(e.wait(1, 0), "") << "the escape is not relayed";
    EXPECT_TRUE(modememu_online(e.emu, 1));
    // ATO returns to the call that stayed up. The modem has to be online again before the next
    // "+++" can count as an escape.
    EXPECT_EQ(e.send(0, "ATO\r"), "ATO\r\r\nCONNECT\r\n");
    e.now += 1100;
    // Escapes once more, because ATH0 would be relayed as data while the line is online.
    e.send(0, "+++", 1100);
    e.wait(0, 0);
    // Hanging up: the far line hears NO CARRIER and loses its carrier.
    EXPECT_EQ(e.send(0, "ATH0\r"), "ATH0\r\r\nOK\r\n");
    EXPECT_EQ(e.wait(1, 0), "\r\nNO CARRIER\r\n");
    EXPECT_TRUE(modememu_dropped(e.emu, 1));
    EXPECT_FALSE(modememu_online(e.emu, 0));
}

TEST(ModemEmulator, AutoAnswerBusyAndAClosedDevice) {
    Emu e;
    e.call();
    // A second emulator with lines and a clock of its own, untouched by the call in the first.
    Emu other;
    // A third party calling a line in a call hears BUSY.
    modememu_addline(e.emu, "4", false, false);
    EXPECT_EQ(e.send(3, "ATE0DT2\r", 200), "ATE0DT2\r\r\nBUSY\r\n");
    // The device end closing hangs the call up.
    modememu_deviceclosed(e.emu, 0, e.now);
    EXPECT_EQ(e.wait(1, 0), "\r\nNO CARRIER\r\n");
    EXPECT_TRUE(modememu_dropped(e.emu, 1));
    EXPECT_EQ(other.send(0, "ATE0DT9\r", 400), "ATE0DT9\r\r\nNO ANSWER\r\n") << "a number nobody has";
    // Three rings 200 ms apart are over after about 600 ms, well inside the 1000 ms waited.
    EXPECT_EQ(other.send(0, "ATDT2\r", 1000), "\r\nNO ANSWER\r\n") << "rings unanswered";
    EXPECT_EQ(other.send(0, "ATDT1\r", 200), "\r\nBUSY\r\n") << "dialling oneself";
    // No time passes after this dial, so it is still under way when the next send interrupts it.
    // Left alone it would end in NO ANSWER, as the number 9 did above.
    EXPECT_EQ(other.send(0, "ATDT5\r"), "") << "echo is off";
    EXPECT_EQ(other.send(0, "\r", 400), "\r\nNO CARRIER\r\n") << "a byte abandons a dial";
}

TEST(ModemEmulator, Scripts) {
    Emu e;
    // All scripts share a delay of 100 ms: a wait of 150 ms sees the result and a wait of 50 ms
    // does not. A zero in either of the last two arguments leaves out the drop or the hold.
    auto script = [&](const char *number, ModemEmuOutcome outcome, const char *connect, uint32_t nocarrier,
                      uint32_t hold) {
        ModemEmuScript s;
        s.number = number;
        s.outcome = outcome;
        s.connect = connect;
        s.delayms = 100;
        s.nocarrierafter = nocarrier;
        s.holddigitsms = hold;
        modememu_addscript(e.emu, s);
    };
    script("10", MODEMEMU_BUSY, "", 0, 0);
    script("11", MODEMEMU_NOANSWER, "", 0, 0);
    script("12", MODEMEMU_NODIALTONE, "", 0, 0);
    script("13", MODEMEMU_CONNECT, "CONNECT 9600/ARQ", 8, 0);
    script("14", MODEMEMU_CONNECT, "CONNECT 28800", 0, 500);
    e.send(0, "ATE0\r");
    struct Case {
        const char *name;
        std::string setup;
        std::string dial;
        uint32_t waitms;
        std::string result;
    } cases[] = {
        {"busy", "", "ATDT10\r", 150, "\r\nBUSY\r\n"},
        {"no answer", "", "ATDP11\r", 150, "\r\nNO ANSWER\r\n"},
        {"no dial tone", "", "ATD12\r", 150, "\r\nNO DIALTONE\r\n"},
        {"not before its delay", "", "ATDT10\r", 50, ""},
        {"busy is NO CARRIER below X3", "ATX2\r", "ATDT10\r", 150, "\r\nNO CARRIER\r\n"},
        {"no dial tone is NO CARRIER at X3", "ATX3\r", "ATDT12\r", 150, "\r\nNO CARRIER\r\n"},
        {"numeric busy", "ATX4V0\r", "ATDT10\r", 150, "7\r"},
        {"numeric connect", "ATV0\r", "ATDT14\r", 150, "107\r"},
    };
    for (const Case &c : cases) {
        e.send(0, c.setup);
        // Uses up the reply to the setup and gives the line time to settle before the dial is
        // measured.
        e.wait(0, 400);
        EXPECT_EQ(e.send(0, c.dial, c.waitms), c.result) << c.name;
        // Lets a result that was not yet due come out, such as the BUSY of the row that waits 50
        // ms, so it cannot leak into the next row.
        e.wait(0, 300);
        // The row that connects leaves the line online, where ATH would be data. It has to escape
        // between silences before it can hang up.
        if (modememu_online(e.emu, 0)) {
            e.now += 1100;
            e.send(0, "+++", 1100);
            e.send(0, "ATH\r");
        }
        // Back to words and the full set of results, since the setup of a row changes V or X.
        e.send(0, "ATV1X4\r");
    }
    e.wait(0, 500);
    // A connection that drops after eight bytes.
    EXPECT_EQ(e.send(0, "ATDT13\r", 150), "\r\nCONNECT 9600/ARQ\r\n");
    // Seven bytes are one short of the script's limit of 8, so the connection holds; the next byte
    // ends it.
    EXPECT_EQ(e.send(0, "1234567"), "");
    EXPECT_EQ(e.send(0, "8"), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(modememu_online(e.emu, 0));
    // The digits of a result held back.
    EXPECT_EQ(e.send(0, "ATDT14\r", 150), "\r\nCONNECT ");
    EXPECT_EQ(e.wait(0, 500), "28800\r\n");
}

}  // namespace
