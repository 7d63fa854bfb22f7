// Messages a second through a reliable packet connection (window 7, 128
// bytes) over the in-process test wire, clean and at 5 % loss: in step
// mode, the processor's cost per message and what 100 ticks a second of
// the connection's timers allow ("msgs_at_100Hz"); and on the real timer
// at 100 Hz for two seconds (packet/ipxlink.cpp adds the same over IPX
// on UDP loopback). The floor is a 57,600-baud cable: about 43
// such messages a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "cmn/memory.h"
#include "cmn/waits.h"
#include "net/connect.h"
#include "net/localaddr.h"
#include "net/packet.h"
#include "net/tcp.h"
#include "support/lossywire.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

std::atomic<uint64_t> Delivered{0};

int32_t taken(NetConnection *, const void *, uint32_t) {
    Delivered.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

struct Pair {
    std::unique_ptr<LossyWire> wire;
    NetConnection a, b;
    explicit Pair(uint32_t loss) {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        LossyFaults f;
        f.seed = 9;
        f.loss = loss;
        f.delay = 1;
        wire = std::make_unique<LossyWire>(false, f, f);
        memset(&a, 0, sizeof a);
        memset(&b, 0, sizeof b);
        a.receive = b.receive = taken;
        open(&a, 0);
        open(&b, 1);
    }
    void open(NetConnection *c, int32_t side) {
        wire->attach(c, side);
        uint8_t hello[PACKET_HEADER];
        packetbuildframe(hello, PACKET_KEEPALIVE, 0, nullptr, 0);
        wire->inject(side, hello, sizeof hello);
        CONN_open(c, &PacketReliableType, wire->device(), 128, 7);
    }
    ~Pair() {
        CONN_close(&a);
        CONN_close(&b);
    }
};

const char Message[128] = "a message of the size the head-to-head link sends";

void BM_ReliableStepped(benchmark::State &state) {
    TimerTicks.store(0);
    settimersteps(1);
    {
        Pair pair(uint32_t(state.range(0)));
        Delivered.store(0);
        uint32_t start = TimerTicks.load();
        uint64_t sent = 0;
        for (auto _ : state) {
            while (!CONN_send(&pair.a, Message, sizeof Message))
                stepticks(1);
            ++sent;
        }
        for (int i = 0; i < 100000 && Delivered.load() < sent; ++i)
            stepticks(1);
        uint32_t ticks = TimerTicks.load() - start;
        state.SetItemsProcessed(int64_t(Delivered.load()));
        state.counters["ticks"] = double(ticks);
        state.counters["msgs_at_100Hz"] = ticks ? double(Delivered.load()) * 100.0 / ticks : 0.0;
    }
    settimersteps(0);
}
BENCHMARK(BM_ReliableStepped)->Arg(0)->Arg(3277)->ArgName("loss65536")->Unit(benchmark::kMicrosecond);

// 128-byte link messages over a stream connection on loopback for two
// seconds: the joiner keeps seven in flight, as a reliable window would,
// and the host's I/O thread hands each up.
void BM_StreamLink(benchmark::State &state) {
    if (!memisinitialised())
        initdefaultmem();
    initthreads();
    inittimer(100);
    NET_SetLoopback("127.0.0.1");
    TCP_Start();
    TcpInstance *host = TCP_OpenSocket(0, nullptr, nullptr, nullptr);
    TcpInstance *join = TCP_OpenSocket(0, nullptr, nullptr, nullptr);
    NetConnection a{}, b{};
    a.receive = taken;
    CONN_devicearea<TcpDevice>(&a)->instance = host;
    CONN_devicearea<TcpDevice>(&b)->instance = join;
    TCP_AddressFromText(join, "127.0.0.1", TCP_Port(host), &CONN_devicearea<TcpDevice>(&b)->peer);
    std::thread answer([&] { CONN_open(&a, ConnStream, nullptr, 128, 0); });
    bool up = CONN_open(&b, ConnStream, nullptr, 128, 0) == 1;
    answer.join();
    for (auto _ : state) {
        if (!up || a.inactivity != 1) {
            state.SkipWithError("no stream connection on loopback");
            break;
        }
        Delivered.store(0);
        auto start = std::chrono::steady_clock::now();
        uint64_t sent = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            // At most a reliable window's worth in flight, as the link keeps.
            if (sent - Delivered.load() < 7 && CONN_send(&b, Message, sizeof Message))
                ++sent;
            else
                std::this_thread::yield();
        }
        state.counters["msgs_per_s"] = double(Delivered.load()) / 2.0;
    }
    CONN_restore();
    TCP_CloseSocket(host);
    TCP_CloseSocket(join);
    TCP_Stop();
    NET_SetLoopback(nullptr);
    stoptimer();
}
BENCHMARK(BM_StreamLink)->Iterations(1)->Unit(benchmark::kMillisecond);

// The real timer at 100 Hz: the main thread keeps the window full for two
// seconds while the secondary timer runs both ends.
void BM_ReliableRealTime(benchmark::State &state) {
    inittimer(100);
    {
        Pair pair(uint32_t(state.range(0)));
        for (auto _ : state) {
            Delivered.store(0);
            auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
                while (CONN_send(&pair.a, Message, sizeof Message)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            state.counters["msgs_per_s"] = double(Delivered.load()) / 2.0;
        }
    }
    stoptimer();
}
BENCHMARK(BM_ReliableRealTime)->Arg(0)->Arg(3277)->ArgName("loss65536")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
