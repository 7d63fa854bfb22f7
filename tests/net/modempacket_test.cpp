// A reliable connection opened by modemopenconnection on two emulated
// lines that the emulator's exchange joins, on real time: 500 messages
// each way arrive in order, and the far line hanging up shuts the near
// connection down through the device's poll.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "cmn/memory.h"
#include "cmn/waits.h"
#include "modememu.h"
#include "net/modem.h"
#include "net/packet.h"
#include "serialwire.h"
#include "win/comm.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the test keeps for one end of the call. The counter closed is atomic, so the callback and
// the loop waiting for it may run on different threads.
struct End {
    NetConnection c;
    CableTally tally;
    std::atomic<int32_t> closed{0};
    uint32_t sent = 0;
};
End Ends[2];

// Callbacks get just the connection, so this finds its End by address. A pointer other than the
// first one is taken to be the second.
End &endof(NetConnection *c) { return c == &Ends[0].c ? Ends[0] : Ends[1]; }
int32_t receive(NetConnection *c, const void *data, uint32_t length) {
    endof(c).tally.take(data, length);
    return 1;
}
void closed(NetConnection *c, NetConnection *) { endof(c).closed.fetch_add(1); }

// Clears the whole record first, so the device area and callbacks must be filled in afterwards. An
// end with a number dials it; the one given nullptr waits for the call.
void prepare(End &e, int32_t port, const char *number) {
    memset(&e.c, 0, sizeof e.c);
    ModemArea *m = CONN_devicearea<ModemArea>(&e.c);
    m->port = port;
    m->speed = 13;
    m->data = 3;
    m->tone = 1;
    m->number = number;
    e.c.receive = receive;
    e.c.closed = closed;
    e.tally = CableTally();
    // The tally checks what arrives, which the other side made: port 0 expects the messages of
    // side 1.
    e.tally.side = 1 - port;
    e.closed.store(0);
    e.sent = 0;
}

TEST(ModemPacket, FiveHundredEachWayThenTheFarLineHangsUp) {
    if (!memisinitialised())
        initdefaultmem();
    initthreads();
    inittimer(100);
    ModemEmuSettings settings;
    settings.ringms = 300;
    ModemEmu *emu = modememu_create(settings);
    int32_t line1 = modememu_addline(emu, "1", false, true), line2 = modememu_addline(emu, "2", false, true);
    ASSERT_GE(line2, 0);
    modememu_start(emu);
    setenv("VELMORA_COM1", modememu_path(emu, line1).c_str(), 1);
    setenv("VELMORA_COM2", modememu_path(emu, line2).c_str(), 1);
    prepare(Ends[0], 0, "2");
    prepare(Ends[1], 1, nullptr);
    std::atomic<int32_t> dialled{-1};
    // The two ends need each other to finish opening, so the caller dials on its own thread while
    // this one answers.
    std::thread dialling([&] { dialled.store(modemopenconnection(&Ends[0].c, 128, 7)); });
    // This must not be an ASSERT: returning before the join would destroy a running thread and end
    // the whole program.
    EXPECT_EQ(modemopenconnection(&Ends[1].c, 128, 7), 1);
    dialling.join();
    ASSERT_EQ(dialled.load(), 1);
    EXPECT_EQ(Ends[0].c.type, &PacketReliableType);

    constexpr uint32_t Count = 500;
    auto start = Clock::now();
    // The limit of 100 seconds turns a stalled exchange into failed counts below instead of a test
    // that hangs.
    while (std::chrono::duration<double>(Clock::now() - start).count() < 100) {
        for (End &e : Ends) {
            int32_t side = &e == &Ends[0] ? 0 : 1;
            while (e.sent < Count) {
                std::string m = cablemessage(side, e.sent);
                // A refused message is not counted, so the next round builds the same one again
                // from e.sent and the order is kept.
                if (!CONN_send(&e.c, m.data(), uint32_t(m.size())))
                    break;
                ++e.sent;
            }
        }
        if (Ends[0].tally.next >= Count && Ends[1].tally.next >= Count)
            break;
        waitticks(1);
    }
    for (End &e : Ends) {
        EXPECT_EQ(e.sent, Count);
        EXPECT_EQ(e.tally.received, Count);
        EXPECT_EQ(e.tally.bad, 0u);
    }
    // The far line goes: the caller's modem loses its carrier and the poll
    // shuts the connection down.
    serialclose(1);
    start = Clock::now();
    while (Ends[0].closed.load() == 0 && std::chrono::duration<double>(Clock::now() - start).count() < 10)
        waitticks(1);
    EXPECT_EQ(Ends[0].closed.load(), 1);
    EXPECT_EQ(Ends[0].c.inactivity, 0);
    CONN_close(&Ends[0].c);
    CONN_close(&Ends[1].c);
    // Ports and timer are stopped before the emulator behind them is destroyed.
    for (int32_t port = 0; port < SERIAL_PORTS; ++port)
        serialclose(port);
    stoptimer();
    modememu_destroy(emu);
}

}  // namespace
