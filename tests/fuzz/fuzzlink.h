// For the targets of a packet parser: a loopback pair whose far end has sent
// the input as the peer's messages, so the parser under test reads them from
// its own end as it reads a live link. The input is a run of messages, each
// a length byte and that many bytes (a message cut by the input's end is
// sent as it stands; an empty one, or one longer than the link carries, is
// not sent).
#pragma once
#include <cstddef>
#include <cstdint>

#include "comms/comms.h"

struct FuzzLink {
    CommsLink *peer = nullptr, *own = nullptr;
    CommsLoopback *pair = nullptr;
    const uint8_t *first = nullptr;   // the first message sent
    size_t firstsize = 0;
    FuzzLink(const uint8_t *data, size_t size) {
        pair = COMMS_NewLoopback(&peer, &own);
        size_t at = 0;
        while (at < size) {
            size_t length = data[at++];
            if (length > size - at) length = size - at;
            // A message longer than the link carries is not sent either.
            bool sent = length && COMMS_SendOn(peer, data + at, uint32_t(length)) == length;
            if (sent && !first) first = data + at, firstsize = length;
            at += length;
        }
    }
    ~FuzzLink() { COMMS_FreeLoopback(pair); }
};
