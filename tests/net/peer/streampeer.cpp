// The far end of the two-process stream test: listens on its own loopback
// address (VELMORA_NET_LOOPBACK), connects to the port on 127.0.0.1, sends back
// every message it receives, and exits 0 once count have gone back, 1 when
// the connection could not be made or was lost, 2 on bad arguments.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "cmn/memory.h"
#include "net/tcp.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

// Guards Pending, which received() fills and main() drains. main() holds it just long enough to
// take one message, so the callback can still queue more while a send is being retried.
std::mutex Lock;
std::deque<std::string> Pending;
std::atomic<int32_t> Lost{0};

int32_t received(NetConnection *, const void *data, uint32_t length) {
    std::lock_guard guard(Lock);
    Pending.emplace_back(static_cast<const char *>(data), length);
    return 1;
}
void closed(NetConnection *, NetConnection *) { Lost.store(1); }

std::chrono::steady_clock::time_point Deadline;
// Serves both as the connection's waitabort callback and as the limit in main()'s own loops, so
// Deadline has to be set before the open.
int32_t late(NetConnection *) { return std::chrono::steady_clock::now() > Deadline; }

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4)
        return 2;
    uint32_t port = uint32_t(strtoul(argv[1], nullptr, 10));
    int32_t count = atoi(argv[2]);
    int32_t seconds = atoi(argv[3]);
    initdefaultmem();
    initthreads();
    inittimer(100);
    // Set before the socket and the connection exist, so the time spent connecting counts against
    // seconds too.
    Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    TCP_Start();
    TcpInstance *own = TCP_OpenSocket(0, nullptr, nullptr, nullptr);
    if (!own)
        return 1;
    NetConnection c{};
    c.receive = received;
    c.closed = closed;
    c.waitabort = late;
    auto *d = CONN_devicearea<TcpDevice>(&c);
    d->instance = own;
    if (!TCP_AddressFromText(own, "127.0.0.1", port, &d->peer))
        return 1;
    if (CONN_open(&c, ConnStream, nullptr, 128, 0) != 1)
        return 1;
    printf("connected\n");
    fflush(stdout);
    int32_t echoed = 0;
    while (echoed < count && !Lost.load() && !late(&c)) {
        std::string next;
        {
            std::lock_guard guard(Lock);
            if (!Pending.empty()) {
                next = Pending.front();
                Pending.pop_front();
            }
        }
        // next stays empty when nothing was queued; the short sleep keeps the wait from spinning
        // on the lock.
        if (next.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // A refused send is tried again with the same message, so echoes go back in arrival order.
        while (!CONN_send(&c, next.data(), uint32_t(next.size())) && !Lost.load())
            std::this_thread::yield();
        ++echoed;
    }
    // Holds back the close while CONN_ready reports 0, bounded by a loss or the deadline.
    while (CONN_ready(&c) == 0 && !Lost.load() && !late(&c))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int result = echoed == count ? 0 : 1;
    // The connection goes before the socket instance it was given, and the TCP layer after both.
    // The result is already fixed, so a closed() call from here on cannot change it.
    CONN_close(&c);
    TCP_CloseSocket(own);
    TCP_Stop();
    stoptimer();
    return result;
}
