// fuzz-deps: net
// The SAP response handler over any datagram: it never reads past the
// bytes, sends at most one 'w' per whole entry and none to a broadcast node.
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
    if (!r || size > 4096)
        return 0;
    strcpy(r->search, "KXGAME");
    // The send buffers are only held (no pumps); give them back each run.
    while (auto *b = qpop(&r->tosend))
        qpush(&r->freesend, b);
    r->sending.store(0);
    uint8_t *copy = static_cast<uint8_t *>(malloc(size ? size : 1));
    memcpy(copy, data, size);
    saphandleresponse(r, copy, int32_t(size));
    sapisquery(copy, int32_t(size));
    uint32_t sent = qlength(&r->tosend);
    if (size < 2 || (size - 2) % SAP_ENTRYBYTES != 0) {
        if (sent)
            abort();
    } else if (sent > (size - 2) / SAP_ENTRYBYTES) {
        abort();
    }
    for (uint32_t i = 0; i < sent; ++i)
        if (ipx_isbroadcast(&static_cast<WsockBuffer *>(qfindindex(&r->tosend, i))->address))
            abort();
    free(copy);
    return 0;
}
