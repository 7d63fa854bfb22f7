// A packet device straight on the serial driver, for the two-process tests
// over the pty cable: the seven operations map onto one port, with no
// modem check, and the poll hands waiting bytes to the connection as the
// serial device's does. A far end that has gone (the cable cut) polls 0.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "net/connect.h"
#include "net/packetdevice.h"
#include "win/comm.h"

struct SerialWireArea {
    int32_t port;
    ConnNotify notify;
};

namespace serialwire {
inline SerialWireArea *area(NetConnection *c) { return CONN_devicearea<SerialWireArea>(c); }
inline int32_t open(NetConnection *c, ConnNotify notify) {
    SerialWireArea *a = area(c);
    a->notify = notify;
    serialopen(a->port);
    return serialisopen(a->port);
}
inline int32_t close(NetConnection *c) {
    serialclose(area(c)->port);
    return 1;
}
inline int32_t poll(NetConnection *c) {
    SerialWireArea *a = area(c);
    if (!serialisopen(a->port) || !serialcarrier(a->port))
        return 0;
    if (serialreadcount(a->port) > 0 && a->notify)
        a->notify(c);
    return 1;
}
inline int32_t writespace(NetConnection *c) { return serialwritespace(area(c)->port); }
inline int32_t readcount(NetConnection *c) { return serialreadcount(area(c)->port); }
inline int32_t read(NetConnection *c, void *buffer, int32_t length) { return serialread(area(c)->port, length, buffer); }
inline int32_t write(NetConnection *c, const void *data, int32_t length) {
    return serialwrite(area(c)->port, length, data);
}
inline const PacketDevice Device = {open, close, poll, writespace, readcount, read, write, 0, 0, 0};
}  // namespace serialwire

// Message i of a side: 128 bytes, its number in the first four.
inline std::string cablemessage(int32_t side, uint32_t i) {
    std::string m(128, 0);
    for (size_t k = 0; k < m.size(); ++k)
        m[k] = char(i * 7 + k * 13 + uint32_t(side) * 101);
    m[0] = char(i >> 24), m[1] = char(i >> 16), m[2] = char(i >> 8), m[3] = char(i);
    return m;
}

// Checks what arrives from side: in order and intact; for the unreliable
// type, gaps are allowed but numbers only grow.
struct CableTally {
    int32_t side = 0;             // the sender's
    bool gaps = false;
    uint32_t next = 0;            // the number expected next
    uint32_t received = 0, bad = 0;
    void take(const void *data, uint32_t length) {
        std::string got(static_cast<const char *>(data), length);
        uint32_t n = length >= 4 ? uint32_t(uint8_t(got[0])) << 24 | uint32_t(uint8_t(got[1])) << 16 |
                                       uint32_t(uint8_t(got[2])) << 8 | uint8_t(got[3])
                                 : 0xFFFFFFFFu;
        bool ok = n != 0xFFFFFFFFu && (gaps ? n >= next : n == next) && got == cablemessage(side, n);
        if (ok)
            next = n + 1;
        else
            ++bad;
        ++received;
    }
};
