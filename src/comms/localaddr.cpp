#include "comms/localaddr.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

namespace {
int32_t Answer = 0;   // 0: not asked yet
char Address[64] = "";
}

// The host's own name resolved to its first IPv4 address, as the game's
// network code will bind to it.
int32_t COMMS_CheckLocalAddress() {
    if (Answer != 0)
        return Answer;
    char host[256];
    if (gethostname(host, sizeof host) != 0) {
        Answer = -1;
        return Answer;
    }
    host[sizeof host - 1] = 0;
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        Answer = -2;
        return Answer;
    }
    const auto *in = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, Address, sizeof Address))
        Address[0] = 0;
    freeaddrinfo(found);
    if (!Address[0])
        Answer = -2;
    else
        Answer = strncmp(Address, "127.", 4) == 0 || strncmp(Address, "0.", 2) == 0 ? -2 : 1;
    return Answer;
}

const char *COMMS_LocalAddress() { return Address; }
