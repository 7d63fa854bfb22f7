// fuzz-deps: net cmn
// Any bytes into an unreliable connection's stream or datagram parser. The
// input: a set-up byte (bit 0 datagrams, bits 1-7 with 6 added the maximum
// payload), then chunks as the reliable target's: a header byte (bits 0-6
// the length) and that many bytes for the wire, a tick after each. Nothing
// is read out of range, the receive bytes stay within their size, and each
// delivery fits the maximum payload.
#include <cstring>

#include "packetfuzz.h"

namespace {

int32_t g_maxpayload = 0;
uint32_t g_delivered = 0;

int32_t receive(NetConnection *, const void *data, uint32_t length) {
    PACKET_CHECK(length > 0 && int32_t(length) <= g_maxpayload);
    volatile uint8_t last = static_cast<const uint8_t *>(data)[length - 1];
    (void)last;
    ++g_delivered;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    PacketFuzzRun run;
    LossyWire wire(data[0] & 1);
    wire.capacity = 1 << 16;
    NetConnection c;
    memset(&c, 0, sizeof c);
    c.receive = receive;
    if (fuzzopen(&c, wire, 0, &PacketUnreliableType, 6 + (data[0] >> 1), 0) != 1)
        abort();
    auto *r = static_cast<UnrelyRecord *>(c.state);
    g_maxpayload = r->maxpayload;
    g_delivered = 0;
    size_t at = 1, fed = 0;
    while (at < size && c.inactivity != 0) {
        size_t length = data[at++] & 0x7F;
        if (length > size - at)
            length = size - at;
        if (length)
            wire.inject(0, data + at, length);
        at += length;
        fed += length;
        stepticks(1);
        PACKET_CHECK(r->receivefill >= 0 && r->receivefill <= r->receivesize);
        PACKET_CHECK(g_delivered <= fed / (UNRELY_HEADER + 1));
    }
    CONN_close(&c);
    return 0;
}
