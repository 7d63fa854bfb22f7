// The serial driver over a cable of pseudo-terminals, on real time: the
// rings' bounds and wrap, line settings, refusals, purges, carrier, a
// megabyte each way, the driver's start and stop, and a far end in another
// process.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cmn/crc.h"
#include "cmn/memory.h"
#include "plat/ptycable.h"
#include "plat/serial.h"
#include "support/catcher.h"
#include "support/wait.h"
#include "win/comm.h"

// Opens the two ends of a pseudo-terminal cable as ports of the serial driver, so what is written
// to one port turns up in the read ring of the other without any hardware. The driver moves bytes
// in the background, so the cases poll with waitfor, or go through the bounded sendall and
// readall, before they check a count or a buffer. Where a case needs output to stay in a ring,
// serialtestlimit holds it back and later lets it go. The fixture closes the ports before their
// cable, and a close of the last open port also stops the driver.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct CommFixture : ::testing::Test {
    PlatPtyCable *cable = nullptr;
    void SetUp() override {
        // The heap is set up once and not torn down by the fixture, so later cases in the process
        // find it ready.
        if (!memisinitialised())
            initdefaultmem();
        cable = plat_ptycableopen(nullptr);
        ASSERT_NE(cable, nullptr);
    }
    void TearDown() override {
        // Goes through the port numbers whether opened or not, because a case may leave early at a
        // failed ASSERT. The ports have to go before the cable whose ends they hold.
        for (int32_t port = 0; port < SERIAL_PORTS; ++port)
            serialclose(port);
        plat_ptycableclose(cable);
    }
    // Opens one end of the cable as the port; answers the port.
    int32_t openend(int32_t port, int32_t end, PlatPtyCable *on = nullptr) {
        // A cable has only two ends, so a case with a third open port passes its own cable in on.
        int32_t fd = plat_serialopen(plat_ptycablepath(on ? on : cable, end));
        EXPECT_GE(fd, 0);
        // For port -1 the driver picks the number, so callers must go by the answer. The checks
        // here are EXPECTs because ASSERT can only be used in a function that returns void.
        int32_t got = serialopenhandle(port, fd);
        EXPECT_NE(got, -1);
        return got;
    }
    // Both bounded, so a lost byte fails the case instead of hanging it.
    static void sendall(int32_t port, const uint8_t *data, size_t size) {
        auto end = Clock::now() + std::chrono::seconds(60);
        for (size_t at = 0; at < size && Clock::now() < end;) {
            int32_t n = int32_t(size - at < 256 ? size - at : 256);
            // A write takes the whole chunk or nothing, so at moves by n or stays and the same
            // chunk is tried again after the timeout. Chunks of 256 are half of the 512-byte ring.
            // When the minute is over the loop just ends, and the caller's comparison shows the
            // loss.
            if (serialwritewait(port, n, data + at, 500) == n)
                at += size_t(n);
        }
    }
    static void readall(int32_t port, uint8_t *out, size_t size) {
        auto end = Clock::now() + std::chrono::seconds(60);
        for (size_t at = 0; at < size && Clock::now() < end;) {
            // A read may give fewer bytes than asked for, even 0, so at advances by what really
            // came; the short sleep below keeps an empty ring from being polled without pause.
            int32_t n = serialread(port, int32_t(size - at < 512 ? size - at : 512), out + at);
            at += size_t(n);
            if (n == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

TEST_F(CommFixture, OpenHandleWithoutAPortTakesTheHighestFree) {
    PlatPtyCable *second = plat_ptycableopen(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(openend(15, 0), 15);
    EXPECT_EQ(openend(14, 1), 14);
    // Ports 15 and 14 are taken, so the search down from the top ends at 13.
    EXPECT_EQ(openend(-1, 0, second), 13);
    int32_t fd = plat_serialopen(plat_ptycablepath(second, 1));
    EXPECT_EQ(serialopenhandle(14, fd), -1) << "an open port is not taken again";
    // A refused open does not take over the handle, so it is closed here.
    plat_serialclose(fd);
    // Closed by hand because TearDown would reach these ports only after the second cable had
    // gone.
    for (int32_t port : {13, 14, 15})
        serialclose(port);
    plat_ptycableclose(second);
}

TEST_F(CommFixture, RingsAreAllOrNothingOnWriteAndTakeWhatIsThereOnRead) {
    openend(0, 0);
    openend(1, 1);
    serialtestlimit(0, 0);   // nothing leaves port 0's ring
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    // 462 bytes in a ring of 512 leave 50, so the next 100 are refused whole and the count stays
    // at 462. 513 could not fit even in an empty ring, and a negative size writes nothing.
    EXPECT_EQ(serialwrite(0, 462, bytes.data()), 462);
    EXPECT_EQ(serialwritespace(0), 50);
    EXPECT_EQ(serialwrite(0, 100, bytes.data()), 0);
    EXPECT_EQ(serialwritecount(0), 462);
    EXPECT_EQ(serialwrite(0, 513, bytes.data()), 0);
    EXPECT_EQ(serialwrite(0, -1, bytes.data()), 0);

    // The limit on port 0 holds only its output; input from port 1 still arrives.
    EXPECT_EQ(serialwrite(1, 4, "abcd"), 4);
    ASSERT_TRUE(waitfor([] { return serialreadcount(0) == 4; }));
    uint8_t in[10];
    // A peek leaves the four bytes in place, and an exact read of five takes none of them, so the
    // plain read after it still finds all four.
    EXPECT_EQ(serialpeek(0, 10, in), 4);
    EXPECT_EQ(serialreadcount(0), 4);
    EXPECT_EQ(serialreadexact(0, 5, in), 0);
    EXPECT_EQ(serialread(0, 10, in), 4);
    EXPECT_EQ(memcmp(in, "abcd", 4), 0);
    EXPECT_EQ(serialreadcount(0), 0);
    EXPECT_EQ(serialread(0, -5, in), 0);
}

TEST_F(CommFixture, OutputRingWrapsAndSendsInTwoWrites) {
    openend(0, 0);
    openend(1, 1);
    std::vector<uint8_t> bytes(600);
    // Mixing in i >> 8 makes bytes 256 or 512 apart differ, so a part sent from the wrong place in
    // the ring would show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i ^ (i >> 8) ^ 0x5A);
    serialtestlimit(0, 0);
    // Fills positions 0 to 499 of a fresh ring while nothing may leave it.
    ASSERT_EQ(serialwrite(0, 500, bytes.data()), 500);
    int32_t before = serialtestwrites(0);
    // Lets 480 bytes out and then holds again, which leaves 20 at positions 480 to 499.
    serialtestlimit(0, 480);
    ASSERT_TRUE(waitfor([] { return serialwritecount(0) == 20; }));
    // 12 of these bytes fill positions 500 to 511 and the other 88 go to the ring's start. The 120
    // waiting bytes now lie in two runs, 32 up to the end and 88 from the start, hence two writes
    // once the limit is lifted.
    ASSERT_EQ(serialwrite(0, 100, bytes.data() + 500), 100);
    EXPECT_EQ(serialwritecount(0), 120);
    int32_t middle = serialtestwrites(0);
    serialtestlimit(0, -1);
    ASSERT_TRUE(waitfor([] { return serialwritecount(0) == 0; }));
    EXPECT_EQ(serialtestwrites(0) - middle, 2) << "the part to the ring's end, then the part from its start";
    EXPECT_GE(middle - before, 1);
    std::vector<uint8_t> got(600);
    readall(1, got.data(), got.size());
    EXPECT_EQ(got, bytes);
}

TEST(CommCodes, SettingsFromCodes) {
    // Inputs first, then the expected settings. A speed up to 15 is a table code, 16 and negative
    // values give rate 0, and larger values are the rate itself. Codes out of range fall back to
    // no parity and eight data bits, and only stop code 1 gives two stop bits.
    struct Case {
        int32_t speed, parity, stop, data;
        uint32_t rate;
        int32_t wantparity, wantstop, wantdata;
    } cases[] = {
        {13, 0, 0, 3, 57600, 0, 1, 8},    {16, 1, 1, 2, 0, 1, 2, 7},        // 16 keeps the speed
        {38400, 3, 0, 0, 38400, 2, 1, 5}, {9, 2, 2, 1, 9600, 0, 1, 6},      // parity 2: none
        {12345, 7, 1, 9, 12345, 0, 2, 8}, {-4, -1, -1, -1, 0, 0, 1, 8},
    };
    for (const Case &c : cases) {
        PlatSerialSettings s = serialdecode(c.speed, c.parity, c.stop, c.data);
        EXPECT_EQ(s.rate, c.rate) << c.speed;
        EXPECT_EQ(s.parity, c.wantparity) << c.speed;
        EXPECT_EQ(s.stopbits, c.wantstop) << c.speed;
        EXPECT_EQ(s.databits, c.wantdata) << c.speed;
    }
}

// A pty takes rates and stop bits but keeps eight data bits without parity
// whatever it is told, so only those two are read back from the line.
TEST_F(CommFixture, SpeedAndStopCodesReadBackFromTheLine) {
    openend(0, 0);
    const uint32_t rates[16] = {300,  600,   1200,  1800,  2000,  2400,   3600,   4800,
                                7200, 9600, 14400, 19200, 28800, 57600, 115200, 230400};
    PlatSerialSettings s;
    for (int32_t code = 0; code < 16; ++code) {
        serialset(0, code, 0, 0, 3);
        ASSERT_EQ(plat_serialget(serialhandle(0), &s), 1);
        EXPECT_EQ(s.rate, rates[code]) << "code " << code;
    }
    struct Case {
        int32_t speed, stop;
        uint32_t rate;
        // The order of the rows matters: speed 16 keeps the rate, so the second row expects the
        // 57600 set by the first.
        int32_t wantstop;
    } cases[] = {{13, 0, 57600, 1}, {16, 1, 57600, 2}, {38400, 0, 38400, 1}, {12345, 1, 12345, 2}};
    for (const Case &c : cases) {
        serialset(0, c.speed, 2, c.stop, 3);
        ASSERT_EQ(plat_serialget(serialhandle(0), &s), 1);
        EXPECT_EQ(s.rate, c.rate) << c.speed;
        EXPECT_EQ(s.stopbits, c.wantstop) << c.speed;
        EXPECT_EQ(s.parity, 0);
        EXPECT_EQ(s.raw, 1);
    }
}

TEST_F(CommFixture, MisuseIsReportedAndOpensNothing) {
    // Collects the fatal reports so that the case can go on after each one.
    FatalCatcher catcher;
    struct Case {
        void (*call)();
        const char *message;
    } cases[] = {
        {[] { serialopen(16); }, "serialopen - INVALID PORT 16\n"},
        {[] { serialopen(-1); }, "serialopen - INVALID PORT -1\n"},
        {[] { serialset(3, 13, 0, 0, 3); },
         "serialset - WIN95 VERSION OF SERIALSET()\nMUST BE CALLED WITH AN OPEN PORT.\n"},
        {[] {
             // 513 is one more than the limit, while the buffer has room for 600.
             uint8_t buffer[600];
             waitserialin(3, 513, buffer, 1);
         },
         "waitserialin - SORRY, READING MORE THAN 512 BYTES AT ONCE IS NOT SUPPORTED"},
    };
    for (const Case &c : cases) {
        size_t before = catcher.count();
        c.call();
        // Exactly one new report per call, so a misuse that is reported twice fails as well.
        ASSERT_EQ(catcher.count(), before + 1);
        EXPECT_EQ(catcher.last(), c.message);
    }
    for (int32_t port = 0; port < SERIAL_PORTS; ++port)
        EXPECT_EQ(serialisopen(port), 0);
    EXPECT_EQ(serialisopen(16), 0);
}

TEST_F(CommFixture, MissingOrBusyDeviceLeavesThePortClosed) {
    // Port n takes its device from the variable numbered n + 1, so port 2 reads VELMORA_COM3.
    // Ports 3 and 4 are given the same end of the cable on purpose.
    setenv("VELMORA_COM3", "/dev/velmora-no-such-line", 1);
    setenv("VELMORA_COM4", plat_ptycablepath(cable, 0), 1);
    setenv("VELMORA_COM5", plat_ptycablepath(cable, 0), 1);
    serialopen(2);
    EXPECT_EQ(serialisopen(2), 0);
    serialopen(3);
    EXPECT_EQ(serialisopen(3), 1);
    serialopen(4);
    EXPECT_EQ(serialisopen(4), 0) << "a line already open on another port";
    serialclose(3);
    serialopen(4);
    EXPECT_EQ(serialisopen(4), 1) << "free again once closed";
    // The variables belong to the process and would otherwise reach later cases and the child
    // process started below. The checks above are EXPECTs, so a failure does not skip this.
    for (const char *name : {"VELMORA_COM3", "VELMORA_COM4", "VELMORA_COM5"})
        unsetenv(name);
}

TEST_F(CommFixture, PurgesEmptyTheRingsAndTheLine) {
    openend(0, 0);
    openend(1, 1);
    std::vector<uint8_t> bytes(512, 0x33);
    // 512 bytes fill port 0's read ring to the last place, which forces the next 100 to stay in
    // the line.
    ASSERT_EQ(serialwrite(1, 512, bytes.data()), 512);
    ASSERT_TRUE(waitfor([] { return serialreadcount(0) == 512; }));
    ASSERT_EQ(serialwrite(1, 100, bytes.data()), 100);   // waits in the line: the ring is full
    ASSERT_TRUE(waitfor([] { return plat_serialqueued(serialhandle(0), 1) == 100; }));
    serialpurgein(0);
    ASSERT_TRUE(waitfor([] { return serialreadcount(0) == 0; }));
    // Bytes left in the line would move into the emptied ring during this pause; without it the
    // check could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(serialreadcount(0), 0) << "the line's bytes went with the ring's";
    EXPECT_EQ(plat_serialqueued(serialhandle(0), 1), 0u);

    // Held back so that the 300 bytes are still in the ring when the purge comes. The limit is
    // lifted only after the ring is empty, and the pause then gives any survivor time to reach
    // port 1.
    serialtestlimit(0, 0);
    ASSERT_EQ(serialwrite(0, 300, bytes.data()), 300);
    serialpurgeout(0);
    ASSERT_TRUE(waitfor([] { return serialwritecount(0) == 0; }));
    serialtestlimit(0, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(serialreadcount(1), 0) << "purged bytes never left";
}

TEST_F(CommFixture, CarrierFollowsTheFarEnd) {
    openend(0, 0);
    serialsetdtr(0);   // no modem lines on a pty: nothing happens
    serialclrdtr(0);
    EXPECT_EQ(serialcarrier(0), 1);
    plat_ptycablecut(cable);
    // The cut is noticed by the driver some time later, so the case waits for it.
    EXPECT_TRUE(waitfor([] { return serialcarrier(0) == 0; }));
    EXPECT_EQ(serialcarrier(5), 0) << "a closed port has none";
}

TEST_F(CommFixture, MegabyteEachWayAtOnce) {
    openend(0, 0);
    openend(1, 1);
    // The delay from a byte's write to its arrival in the far ring.
    auto start = Clock::now();
    ASSERT_EQ(serialwrite(0, 1, "x"), 1);
    ASSERT_TRUE(waitfor([] { return serialreadcount(1) == 1; }));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(25 + 100));
    uint8_t x;
    // Takes the probe byte out, or port 1's data would start with it and be off by one.
    serialread(1, 1, &x);

    constexpr size_t size = 1 << 20;
    std::vector<uint8_t> a(size), b(size), gota(size), gotb(size);
    // A fixed seed gives the same bytes on each run. The first step makes r 3554416254, or
    // 0xD3DC1EFE in hex, so a starts with 0xDC and b with 0xD3 and the two directions carry
    // different data.
    uint32_t r = 12345;
    for (size_t i = 0; i < size; ++i) {
        r = r * 1103515245 + 12345;
        a[i] = uint8_t(r >> 16);
        b[i] = uint8_t(r >> 24);
    }
    start = Clock::now();
    // Both directions send and read at once. A ring holds 512 bytes, so a sender could not finish
    // its megabyte without a reader at the far end.
    std::thread s0([&] { sendall(0, a.data(), size); });
    std::thread s1([&] { sendall(1, b.data(), size); });
    std::thread r0([&] { readall(0, gotb.data(), size); });
    readall(1, gota.data(), size);
    s0.join();
    s1.join();
    r0.join();
    // The same minute as in sendall and readall, so a run in which one of them gave up fails here
    // too.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(crcblock(gota.data(), size), crcblock(a.data(), size));
    EXPECT_EQ(crcblock(gotb.data(), size), crcblock(b.data(), size));
    EXPECT_TRUE(gota == a && gotb == b);
}

TEST_F(CommFixture, LastCloseStopsTheDriverAndAnOpenStartsIt) {
    // The second round shows that the driver starts again after a full stop.
    for (int round = 0; round < 2; ++round) {
        openend(2, 0);
        openend(7, 1);
        EXPECT_EQ(serialdriverrunning(), 1);
        serialclose(2);
        EXPECT_EQ(serialdriverrunning(), 1);
        // Port 2 is closed by now, so nobody reads these bytes, and the close must still end the
        // driver.
        EXPECT_EQ(serialwrite(7, 3, "abc"), 3);
        serialclose(7);
        EXPECT_EQ(serialdriverrunning(), 0) << "round " << round;
        EXPECT_EQ(serialisopen(7), 0);
    }
}

// The far end in another process: this binary again, running the echo case
// below on the cable's other end.
TEST_F(CommFixture, FarEndInAnotherProcess) {
    openend(0, 0);
    std::string filter = "--gtest_filter=CommChild.EchoesWhatArrives";
    std::string line = std::string("VELMORA_COMMCHILD=") + plat_ptycablepath(cable, 1);
    std::vector<char *> env;
    // Copies only the pointers. The child gets the whole environment plus the cable's path, and
    // both env and argv must end in a null pointer.
    for (char **e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(line.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char *argv[] = {self, filter.data(), nullptr};
    pid_t child;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
    std::vector<uint8_t> out(65536), back(65536);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(i * 31 + (i >> 9));
    // Sent from a second thread because the echo comes back meanwhile; sending all 65536 bytes
    // before reading any would fill the rings and stall both sides.
    std::thread sender([&] { sendall(0, out.data(), out.size()); });
    readall(0, back.data(), back.size());
    sender.join();
    EXPECT_EQ(back, out);
    EXPECT_EQ(serialwrite(0, 1, "!"), 1);   // all arrived: the far end may close
    int status = 0;
    // Reaps the child; exit status 0 means that its own checks passed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(CommChild, EchoesWhatArrives) {
    // Set only by the case above, so an ordinary run of the tests skips this one.
    const char *path = getenv("VELMORA_COMMCHILD");
    if (!path)
        GTEST_SKIP() << "the far end of FarEndInAnotherProcess";
    if (!memisinitialised())
        initdefaultmem();
    int32_t fd = plat_serialopen(path);
    ASSERT_GE(fd, 0);
    // Any port number will do, since the child has a driver of its own.
    ASSERT_EQ(serialopenhandle(3, fd), 3);
    uint8_t buffer[512];
    // The count must equal the parent's buffer size. The parent sends the final byte only after
    // the full echo is back, so this loop cannot swallow it.
    for (size_t echoed = 0; echoed < 65536;) {
        int32_t n = serialread(3, sizeof buffer, buffer);
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        // n is at most 512 and fits an empty ring, so a write that timed out can succeed when
        // repeated.
        while (serialwritewait(3, n, buffer, 500) != n) {
        }
        echoed += size_t(n);
    }
    // A close discards what the line still holds, so the far end says when
    // everything has arrived.
    uint8_t done = 0;
    EXPECT_EQ(waitserialin(3, 1, &done, 1000), 1);
    EXPECT_EQ(done, '!');
    serialclose(3);
}

}  // namespace
