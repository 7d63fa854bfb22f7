// A packet device: the byte or datagram operations under a packet
// connection, one constant table per device, then what the device carries.
#pragma once
#include <cstdint>

struct NetConnection;
using ConnNotify = void (*)(NetConnection *connection);   // data is waiting

struct PacketDevice {
    int32_t (*open)(NetConnection *connection, ConnNotify notify);   // non-zero when ready
    int32_t (*close)(NetConnection *connection);                     // 1
    int32_t (*poll)(NetConnection *connection);                      // 0 shuts the connection down
    int32_t (*writespace)(NetConnection *connection);                // bytes a write would take now
    int32_t (*readcount)(NetConnection *connection);                 // bytes, or whole datagrams
    int32_t (*read)(NetConnection *connection, void *buffer, int32_t length);        // at most length
    int32_t (*write)(NetConnection *connection, const void *data, int32_t length);   // taken; 0 none
    uint16_t maxframe;     // 0: no limit
    uint8_t minpayload;    // 0: none
    uint8_t datagram;      // 1: each read is one whole frame
};
