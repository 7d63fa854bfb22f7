// fuzz-deps: net
// The IPX address text parser over any text: it reads exactly ten numbers
// of 0..255 or fails, and what it read writes out and reads back the same.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz.h"
#include "net/wsock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    std::string text(reinterpret_cast<const char *>(data), size);
    NetAddress a;
    if (!ipx_addressfromtext(nullptr, text.c_str(), 0x4321, &a))
        return 0;
    for (int i = 12; i < 20; ++i)
        if (a.bytes[i])
            abort();
    char out[NET_ADDRESSTEXT];
    uint16_t port = 0;
    NetAddress back;
    if (!ipx_addresstotext(nullptr, &a, out, &port) || strlen(out) >= sizeof out ||
        !ipx_addressfromtext(nullptr, out, port, &back) || memcmp(&a, &back, sizeof a) != 0)
        abort();
    return 0;
}
