// fuzz-deps: net
// Datagrams through the IPX receive path: the input is a run of records
// {sender station byte, length byte, bytes}; each goes into a record
// without pumps as the receive pump hands it on, then reads with a wanted
// type and peer take them out. Nothing may be read past a datagram, the
// queue never holds more than its eight buffers, and a taken datagram
// never has type 0.
#include <cstdlib>
#include <cstring>

#include "cmn/memory.h"
#include "fuzz.h"
#include "net/wsock.h"
#include "plat/sockets.h"
#include "win/threads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static WsockRecord *r = [] {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        return wsockopensocket(nullptr, nullptr, plat_udpsocket(), 1, 14, 0x7F000002, 0);
    }();
    if (!r)
        abort();
    WINFlush(r, nullptr, 0);
    for (int t = 1; t < 256; ++t)
        WINFlush(r, nullptr, uint8_t(t));
    size_t at = 0;
    while (at + 2 <= size) {
        uint32_t ip = 0x7F000000u | data[at];
        size_t length = data[at + 1] * 2u;
        at += 2;
        if (length > size - at)
            length = size - at;
        wsockdeliver(r, data + at, int32_t(length), ip, 100, data[at - 2] != 0xFF);
        at += length;
        if (qlength(&r->received) > WSOCK_BUFFERS)
            abort();
        if (length && (data[at - length] & 1)) {
            NetAddress peer;
            ipx_makeaddress(ip, 100, &peer);
            uint8_t type = data[at - length];
            uint8_t buffer[WSOCK_DATAGRAM];
            int32_t n = WINRecv(r, &peer, &type, buffer, int32_t(data[at - 1] % sizeof buffer));
            if (n < 0 || n > WSOCK_DATAGRAM - 1 || (n && type == 0))
                abort();
        }
    }
    return 0;
}
