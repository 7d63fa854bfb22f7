// The far peer of the two-process cable tests: opens a packet connection
// on port 0 (VELMORA_COM1, its end of the cable), sends its messages,
// checks the test's, and when the connection is shut down (the test's
// close, a time-out, a cut) prints what it received and ends. The device is
// the bare serial wire of the tests, or the game's own serial device (its
// modem check first, the serial timing defaults).
//   velmora-packetpeer reliable|unreliable COUNT TIMEOUTTICKS [wire|serial]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "net/connect.h"
#include "net/ipxdev.h"
#include "net/packet.h"
#include "serialwire.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

CableTally Tally;
std::atomic<int32_t> Closed{0};
std::atomic<uint32_t> LastDelivery{0};

int32_t receive(NetConnection *, const void *data, uint32_t length) {
    Tally.take(data, length);
    LastDelivery.store(TimerTicks.load());
    return 1;
}
void closed(NetConnection *, NetConnection *) { Closed.store(1); }

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4 && argc != 5)
        return 2;
    bool serial = argc == 5 && strcmp(argv[4], "serial") == 0;
    bool reliable = strcmp(argv[1], "reliable") == 0;
    uint32_t count = uint32_t(strtoul(argv[2], nullptr, 10));
    packetlayer_timeout.store(int32_t(strtol(argv[3], nullptr, 10)));
    initdefaultmem();
    initthreads();
    inittimer(100);
    Tally.side = 0;
    Tally.gaps = !reliable;
    static NetConnection c;
    memset(&c, 0, sizeof c);
    c.receive = receive;
    c.closed = closed;
    int32_t opened;
    if (serial) {
        SerialArea *line = CONN_devicearea<SerialArea>(&c);
        line->port = 0, line->speed = 13, line->data = 3;
        opened = serialopenconnection(&c, 128, reliable ? 7 : 0);
    } else {
        CONN_devicearea<SerialWireArea>(&c)->port = 0;
        opened = CONN_open(&c, reliable ? &PacketReliableType : &PacketUnreliableType, &serialwire::Device, 128,
                           reliable ? 7 : 0);
    }
    printf("open %d\n", opened);
    fflush(stdout);
    if (!opened)
        return 1;
    uint32_t sent = 0, start = TimerTicks.load();
    while (!Closed.load() && TimerTicks.load() - start < 12000) {
        while (sent < count && !Closed.load() && (reliable || CONN_ready(&c) == 1)) {
            std::string m = cablemessage(1, sent);
            if (!CONN_send(&c, m.data(), uint32_t(m.size())))
                break;
            ++sent;
        }
        waitticks(1);
    }
    uint32_t quiet = TimerTicks.load() - LastDelivery.load();
    printf("closed %d sent %u received %u bad %u quiet %u\n", Closed.load(), sent, Tally.received, Tally.bad, quiet);
    fflush(stdout);
    CONN_close(&c);
    stoptimer();
    return Closed.load() ? 0 : 3;
}
