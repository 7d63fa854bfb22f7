// fuzz-deps: net cmn
// Any bytes into a reliable connection's stream or datagram parser, in a
// sequence state the input chooses. The input: a set-up byte (bit 0
// datagrams, bit 1 accept unsequenced frames, bits 2-4 the window), four
// bytes moving the receive counters on, four the send counters, a count of
// frames to have sent; then chunks, each a header byte (bits 0-6 the
// length, bit 7: refuse what arrives meanwhile) and that many bytes for the
// wire, with a tick after each. Nothing is read or written out of range,
// the windows' buffers are all accounted for, and deliveries follow the
// sequence one by one.
#include <cstring>

#include "packetfuzz.h"

namespace {

struct Watch {
    uint32_t delivered = 0;
    uint32_t base = 0;       // next receive at the start
    bool refuse = false;
    int32_t maxpayload = 0;
} g_watch;

uint32_t be32(const uint8_t *b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

int32_t receive(NetConnection *c, const void *data, uint32_t length) {
    if (g_watch.refuse)
        return 0;
    auto *r = static_cast<PacketRecord *>(c->state);
    PACKET_CHECK(length > 0 && int32_t(length) <= g_watch.maxpayload);
    if (data != r->unsequenced)   // an unsequenced payload stands outside the sequence
        ++g_watch.delivered;
    return 1;
}

// Moves every counter and posted buffer on by the same distance: the state
// a long connection would be in.
uint32_t shift(void *element, uintptr_t by) {
    static_cast<PacketFrame *>(element)->sequence += uint32_t(by);
    return 1;
}

void check(PacketRecord *r, uint32_t window) {
    PACKET_CHECK(qlength(&r->freeq) + qlength(&r->sentq) == window);
    PACKET_CHECK(qlength(&r->waitingq) + qlength(&r->receivedq) == window);
    PACKET_CHECK(r->nextwait - r->nextreceive == window);
    PACKET_CHECK(r->lastack < r->nextsend);
    PACKET_CHECK(r->receivefill >= 0 && r->receivefill <= r->receivesize);
    PACKET_CHECK(r->nextreceive - g_watch.base == g_watch.delivered);
    if (qlength(&r->sentq))
        PACKET_CHECK(qlowpriority(&r->sentq) > r->lastack);
    PACKET_CHECK(r->unsequencedlength >= 0 && r->unsequencedlength <= r->maxpayload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 10)
        return 0;
    PacketFuzzRun run;
    LossyWire wire(data[0] & 1);
    wire.capacity = 1 << 16;
    uint32_t n = 2 + (data[0] >> 2 & 7) % 6;
    uint32_t options = n | (data[0] & 2 ? PACKET_ACCEPTUNSEQUENCED : 0);
    NetConnection c;
    memset(&c, 0, sizeof c);
    c.receive = receive;
    if (fuzzopen(&c, wire, 0, &PacketReliableType, 128, options) != 1)
        abort();
    auto *r = static_cast<PacketRecord *>(c.state);
    uint32_t window = r->window;
    // Counters far along (but clear of the end, which the send refuses).
    uint32_t receiveby = be32(data + 1) & 0x7FFFFFFF, sendby = be32(data + 5) & 0x7FFFFFFF;
    r->nextreceive += receiveby;
    r->nextwait += receiveby;
    qsafeiterate(&r->waitingq, [](void *e, uintptr_t by) -> int32_t { return int32_t(shift(e, by)); }, receiveby);
    r->nextsend += sendby;
    r->lastack += sendby;
    g_watch = Watch();
    g_watch.base = r->nextreceive;
    g_watch.maxpayload = r->maxpayload;
    for (uint32_t i = 0; i < data[9] % 70; ++i)
        CONN_send(&c, "frame", 5);
    check(r, window);
    size_t at = 10;
    while (at < size && c.inactivity != 0) {
        uint8_t header = data[at++];
        size_t length = header & 0x7F;
        if (length > size - at)
            length = size - at;
        g_watch.refuse = header & 0x80;
        if (length)
            wire.inject(0, data + at, length);
        at += length;
        stepticks(1);
        if (c.inactivity != 0)
            check(r, window);
    }
    CONN_close(&c);
    return 0;
}
