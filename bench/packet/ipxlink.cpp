// The packet benchmark's IPX figure, in a file of its own: 128-byte
// messages through a reliable packet connection (window 5, raised to
// 173-byte frames by the IPX device) between two IPX stations of one
// process over UDP on loopback, on the real timer at 100 Hz for two
// seconds, the window kept full. The loopback guard is on; its refusal
// count is reported and must stay 0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cmn/memory.h"
#include "net/connect.h"
#include "net/gather.h"
#include "net/ipxdev.h"
#include "net/netservice.h"
#include "net/wsock.h"
#include "plat/sockets.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

std::atomic<uint64_t> Delivered{0};

int32_t taken(NetConnection *, const void *, uint32_t) {
    Delivered.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

const char Message[128] = "a message of the size the head-to-head link sends";

void BM_ReliableIpx(benchmark::State &state) {
    if (!memisinitialised())
        initdefaultmem();
    initthreads();
    plat_setloopbackguard(1);
    setenv("VELMORA_IPX_SEGMENT", "127.0.0.2-127.0.0.3", 1);
    IpxSapPort.store(uint16_t(20000 + getpid() % 20000));
    NET_resetregistry();
    ipx_forgetregistration();
    inittimer(100);
    const NetGameId game = {7, 7, 7, {7}};
    static NetService sa, sb;
    static NetConnection a, b;
    memset(&a, 0, sizeof a);
    memset(&b, 0, sizeof b);
    bool up = IPX_RegisterDriver(nullptr) != nullptr;
    setenv("VELMORA_IPX_STATION", "127.0.0.2", 1);
    up = up && NET_initservice(&sa, nullptr, &game, &IpxTransport.id, 0, "a", "VLM") == GATHER_LARGESTBODY;
    setenv("VELMORA_IPX_STATION", "127.0.0.3", 1);
    up = up && NET_initservice(&sb, nullptr, &game, &IpxTransport.id, 0, "b", "VLM") == GATHER_LARGESTBODY;
    if (up) {
        CONN_devicearea<IpxArea>(&a)->peer = sb.own.address;
        CONN_devicearea<IpxArea>(&b)->peer = sa.own.address;
        b.receive = taken;
        std::atomic<int32_t> far{0};
        std::thread answer([&] { far.store(NET_openconnection(&b, 128, 5, &sb)); });
        up = NET_openconnection(&a, 128, 5, &sa) != 0;
        answer.join();
        up = up && far.load() != 0;
    }
    for (auto _ : state) {
        if (!up) {
            state.SkipWithError("no IPX connection on loopback");
            break;
        }
        Delivered.store(0);
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            while (CONN_send(&a, Message, sizeof Message)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.counters["msgs_per_s"] = double(Delivered.load()) / 2.0;
    }
    CONN_close(&a);
    CONN_close(&b);
    NET_killservice(&sa);
    NET_killservice(&sb);
    stoptimer();
    NET_resetregistry();
    ipx_forgetregistration();
    state.counters["guard_refusals"] = double(plat_guardrefusals());
}
BENCHMARK(BM_ReliableIpx)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
