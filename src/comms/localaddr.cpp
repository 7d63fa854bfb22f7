#include "comms/localaddr.h"

#include <cstring>

#include "net/localaddr.h"

namespace {
int32_t Answer = 0;   // 0: not asked yet
char Address[NET_ADDRESSTEXT] = "";
}

// The machine's interface address rather than its host name's lookup, which
// on many machines gives 127.0.1.1 whatever the network.
int32_t COMMS_CheckLocalAddress() {
    if (Answer != 0)
        return Answer;
    if (!NET_LocalAddress(Address))
        Answer = -2;
    else
        Answer = strncmp(Address, "127.", 4) == 0 || strncmp(Address, "0.", 2) == 0 ? -2 : 1;
    return Answer;
}

const char *COMMS_LocalAddress() { return Address; }

void COMMS_ForgetLocalAddress() {
    Answer = 0;
    Address[0] = 0;
}
