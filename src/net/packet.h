// The packet connections over a packet device: the reliable type frames
// each message with a 7-bit sequence number, a piggy-backed acknowledgement
// and a CRC-16 and keeps a window of frames for resending; the unreliable
// type frames messages with a length and a CRC only, so a damaged or lost
// frame is gone. Both wait at open until the peer is heard, keep the link
// alive with keep-alive frames and give up after packetlayer_timeout ticks
// of silence.
//
// Every byte from the device is peer input: a frame is parsed in place
// and taken only when its length fits the connection's maximum payload and
// its CRC checks.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "cmn/queue.h"
#include "net/connect.h"

// The inactivity count every valid frame reloads, in process ticks; the
// head-to-head link sets its own. Both types read it at open and per frame.
extern std::atomic<int32_t> packetlayer_timeout;
constexpr int32_t PACKET_DEFAULTTIMEOUT = 400;

constexpr int32_t PACKET_START = 0xFE;
constexpr int32_t PACKET_MAXPAYLOAD = 250;
constexpr int32_t PACKET_MINPAYLOAD = 6;
constexpr int32_t PACKET_HEADER = 6;              // reliable: FE, length, code, ack, CRC
constexpr int32_t UNRELY_HEADER = 4;              // unreliable: FE, length, CRC
constexpr uint8_t PACKET_UNSEQUENCED = 0xFC;      // byte 2 of a data frame sent outside the sequence
constexpr uint8_t PACKET_KEEPALIVE = 0xFB;        // byte 2 of control frames
constexpr uint8_t PACKET_CLOSE = 0xFF;
constexpr uint8_t UNRELY_CLOSE = 0xFF;            // the unreliable close frame's length byte
constexpr uint32_t PACKET_WINDOWMASK = 0xFF;      // options: the window parameter n, 2..7
constexpr uint32_t PACKET_ACCEPTUNSEQUENCED = 0x8000;
constexpr int32_t PACKET_STREAMBYTES = 512, PACKET_DATAGRAMBYTES = 256;
constexpr int32_t UNRELY_STREAMBYTES = 508, UNRELY_DATAGRAMBYTES = 254;
constexpr int32_t PACKET_OPENING = 1000000000;    // the inactivity count held while an open waits

// The reliable frame's head, as it is on the wire (multi-byte fields
// big-endian).
struct PacketFrameHead {
    uint8_t start;      // 0xFE
    uint8_t length;     // payload bytes, 0 for a control frame
    uint8_t code;       // data: sequence & 0x7F or 0xFC; control: NAK'd sequence, 0xFB, 0xFF
    uint8_t ack;        // highest sequence (mod 128) up to which every frame arrived
    uint8_t crc[2];     // over the whole frame with these two bytes 0, high byte first
};
static_assert(sizeof(PacketFrameHead) == PACKET_HEADER && offsetof(PacketFrameHead, crc) == 4);

// A frame buffer of the window: sequenced frames on the free and sent
// queues, receive buffers on the waiting and received queues, ordered by
// the 32-bit sequence number.
struct PacketFrame {
    QueueLink link;
    uint32_t sequence;
    int32_t countdown;     // -1 never sent, 0 due, above 0 ticks to wait
    int32_t length;        // the frame's bytes in use (6 + payload)
    uint8_t bytes[1];      // 6 + maximum payload
};

// The reliable connection's private state: one block holding this record,
// 2^n - 1 frame buffers, the unsequenced buffer when asked for and the
// receive bytes. The counters change only under the sent queue's lock.
struct PacketRecord {
    NetConnection *connection;
    const PacketDevice *device;
    int32_t maxpayload;            // 6..250
    uint8_t owned;                 // 1 when the open reserved the block
    uint8_t identifier;            // for capture lines
    uint8_t gapchecked;
    uint8_t window;                // k buffers each way
    std::atomic<uint32_t> goodframes;
    PacketFrame *control;          // NAK, keep-alive and close frames
    uint8_t *receivebytes;
    int32_t receivesize;           // 512 stream, 256 datagram
    int32_t receivefill;
    uint8_t *unsequenced;          // null unless the open accepted unsequenced frames
    int32_t unsequencedlength;     // 0: empty
    int32_t garbage;               // skips in the current receive pass
    std::atomic<int32_t> acktimer;
    std::atomic<int32_t> resendbudget;
    uint32_t nextsend;             // starts at 1
    uint32_t lastack;              // starts at 0
    uint32_t nextreceive;          // starts at 1
    uint32_t nextwait;             // starts at 1
    Queue freeq, sentq, waitingq, receivedq;
};

// The unreliable connection's private state, then its receive bytes.
struct UnrelyRecord {
    NetConnection *connection;
    const PacketDevice *device;
    int32_t maxpayload;
    uint8_t owned;
    std::atomic<uint8_t> heard;
    uint16_t identifier;
    int32_t keepalive;             // ticks until a keep-alive is due
    uint8_t *receivebytes;
    int32_t receivesize;           // 508 stream, 254 datagram
    int32_t receivefill;
};

extern const ConnType PacketReliableType;     // code 0
extern const ConnType PacketUnreliableType;   // code 5

// The reliable type's operations (ConnType's contracts).
int32_t packet_openconnection(NetConnection *connection, const PacketDevice *device, int32_t size, uint32_t options);
int32_t packet_sendconnection(NetConnection *connection, const void *data, uint32_t lengthflags);
int32_t packet_readyconnection(NetConnection *connection);
void packet_processconnection(NetConnection *connection);
void packet_receivenotify(NetConnection *connection);
int32_t closepacketconnection(NetConnection *connection);

// The unreliable type's.
int32_t unreliable_openconnection(NetConnection *connection, const PacketDevice *device, int32_t size,
                                  uint32_t options);
int32_t unreliable_sendconnection(NetConnection *connection, const void *data, uint32_t lengthflags);
int32_t unreliable_readyconnection(NetConnection *connection);
void unreliable_processconnection(NetConnection *connection);
void unreliable_receivenotify(NetConnection *connection);
int32_t unreliable_closepacketconnection(NetConnection *connection);

// Builds a reliable frame into out (room for 6 + length): the CRC filled
// in; answers its length.
int32_t packetbuildframe(uint8_t *out, uint8_t code, uint8_t ack, const void *payload, int32_t length);
// Builds an unreliable frame: lengthbyte is the payload's length, 0 for a
// keep-alive or 0xFF for the close frame (both without payload).
int32_t unreliablebuildframe(uint8_t *out, uint8_t lengthbyte, const void *payload, int32_t length);
// 1 when the frame's CRC checks; the caller has checked its length.
int32_t packetcrcvalid(const uint8_t *frame, int32_t headerbytes, int32_t length);

// The status text of a connected reliable connection, appended to text
// (whose size is given): next send, last ack, free and sent counts, next
// receive, next wait, waiting and received counts. Answers the text's
// length, 0 when the connection is not a connected reliable one.
int32_t packetstatustext(NetConnection *connection, char *text, int32_t size);
// The sequence numbers of the sent (0), waiting (1) or received (2) queue,
// head first, one "%08x\n" each, appended likewise.
int32_t packetsequencelist(NetConnection *connection, int32_t which, char *text, int32_t size);
