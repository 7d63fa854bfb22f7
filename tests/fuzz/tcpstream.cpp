// fuzz-deps: net
// Any bytes a peer might put on a stream connection, through a socket pair
// into the I/O thread's receive step: the first byte picks the connection's
// packet size and how often the receive chain refuses. Every message handed
// up must be one whole frame within the limit, in the order the framing
// gives, and the step must drop the connection exactly when a length is
// above the limit or the stream ends.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmn/memory.h"
#include "fuzz.h"
#include "net/tcp.h"
#include "win/threads.h"

namespace {

struct Seen {
    const uint8_t *expect;   // the next frame's body in the input
    uint32_t expectlength;
    uint32_t refuse;         // refuse every n-th offer; 0 never
    uint32_t offers;
    uint32_t taken;
};
Seen S;

int32_t chain(NetConnection *, const void *data, uint32_t length) {
    ++S.offers;
    if (S.refuse && S.offers % S.refuse == 0)
        return 0;
    if (length != S.expectlength || memcmp(data, S.expect, length) != 0)
        abort();
    ++S.taken;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static bool ready = [] {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 32768)
        return 0;
    static const int32_t sizes[] = {1, 2, 16, 128, 512, 1024, 2048};
    int32_t packetsize = sizes[data[0] % 7];
    uint32_t limit = uint32_t(packetsize < TCP_LARGESTBODY ? packetsize : TCP_LARGESTBODY);
    const uint8_t *stream = data + 1;
    size_t length = size - 1;

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0)
        abort();
    if (length && send(pair[1], stream, length, MSG_NOSIGNAL) != ssize_t(length))
        abort();
    shutdown(pair[1], SHUT_WR);

    std::vector<uint8_t> buffer(size_t(packetsize) + TCP_BUFFEROVERHEAD);
    NetConnection c{};
    auto *b = reinterpret_cast<TcpBuffer *>(buffer.data());
    b->limit = uint16_t(limit);
    c.state = b;
    c.receive = chain;
    auto *d = CONN_devicearea<TcpDevice>(&c);
    d->socket = pair[0];
    S = Seen{nullptr, 0, data[0] >> 4 < 2 ? 0u : uint32_t(data[0] >> 4), 0, 0};

    // What the framing says should happen.
    size_t at = 0;
    bool overlong = false;
    uint32_t whole = 0;
    for (;;) {
        if (length - at < 2)
            break;
        uint32_t n = uint32_t(stream[at]) << 8 | stream[at + 1];
        if (n > limit) {
            overlong = true;
            break;
        }
        if (length - at - 2 < n)
            break;
        ++whole;
        at += 2 + n;
    }

    size_t next = 0;
    int32_t r = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        if (length - next >= 2) {
            S.expectlength = uint32_t(stream[next]) << 8 | stream[next + 1];
            S.expect = stream + next + 2;
        }
        uint32_t before = S.taken;
        r = TCP_ReceiveMessage(&c, nullptr, nullptr);
        if (r < 0)
            break;
        if (r == 1) {
            if (S.taken != before + 1)
                abort();
            next += 2 + S.expectlength;
        } else if (r == 0) {
            break;   // nothing whole: the rest waits
        } else if (S.refuse == 0 || S.taken != before) {
            abort();   // a refusal the chain never made
        }
    }
    if (S.taken != whole)
        abort();
    // The end of the stream (or an overlong length) drops; a part frame
    // left waiting is all a live stream may leave.
    bool partial = !overlong && at < length;
    if (!partial && r >= 0)
        abort();
    if (overlong && r >= 0)
        abort();
    close(pair[0]);
    close(pair[1]);
    return 0;
}
