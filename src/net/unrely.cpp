/*
 * Carries payloads over a packet device in CRC-checked frames with no resend: a frame that finds
 * no room or arrives damaged is lost. unreliable_openconnection sets up the record, opens the
 * device and waits until a valid frame is heard. After that unreliable_receivenotify splits
 * incoming bytes into frames for parseone, while unreliable_processconnection counts down the
 * silence and sends keep-alives. The shared state is connection->inactivity: zero means down,
 * otherwise it is the countdown. A failed connection is only shut down;
 * unreliable_closepacketconnection must still release its record.
 */
#include <cstring>
#include <new>

#include "cmn/abort.h"
#include "cmn/capture.h"
#include "cmn/crc.h"
#include "cmn/debug.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/waits.h"
#include "net/packet.h"
#include "win/threads.h"

const ConnType PacketUnreliableType = {5,
                                       unreliable_openconnection,
                                       unreliable_sendconnection,
                                       unreliable_readyconnection,
                                       unreliable_processconnection,
                                       unreliable_closepacketconnection};

namespace {

std::atomic<uint32_t> g_counter{1};

// The record rounded up to 8 bytes, then the receive buffer: a size of 61 would become 64.
// unreliable_openconnection places receivebytes with the same rounding, so the two must change
// together.
int32_t blocksize(bool datagram) {
    return int32_t((sizeof(UnrelyRecord) + 7) & ~size_t(7)) + (datagram ? UNRELY_DATAGRAMBYTES : UNRELY_STREAMBYTES);
}

UnrelyRecord *record(NetConnection *connection) { return static_cast<UnrelyRecord *>(connection->state); }

void trace(const UnrelyRecord *r, int32_t level, const char *tag, bool attention, const void *data = nullptr,
           int32_t length = -1) {
    if (PacketCaptureLevel.load(std::memory_order_relaxed) < level)
        return;
    capturedata(tag, nullptr, data, length, attention ? 1 : 0, uint8_t(r->identifier));
}

// Writes a built frame when the device has room for all of it; every
// written frame puts the keep-alive off again.
bool writeframe(UnrelyRecord *r, const uint8_t *frame, int32_t length) {
    NetConnection *c = r->connection;
    if (r->device->writespace(c) < length)
        return false;
    if (r->device->write(c, frame, length) != length) {
        trace(r, 1, "write failure", true);
        return false;
    }
    r->keepalive = c->ackdelay;
    return true;
}

bool sendcontrol(UnrelyRecord *r, uint8_t lengthbyte) {
    uint8_t frame[UNRELY_HEADER];
    unreliablebuildframe(frame, lengthbyte, nullptr, 0);
    return writeframe(r, frame, UNRELY_HEADER);
}

void shutdown(UnrelyRecord *r, const char *why) {
    NetConnection *c = r->connection;
    trace(r, 2, why, true);
    // Only the first shutdown gets past this point; a later one must not close the device or call
    // closed again.
    if (!CONN_takeactive(c)) {
        trace(r, 1, "dup shutdown", true);
        return;
    }
    trace(r, 2, "shutdownconn", true);
    c->inactivity = 0;
    trace(r, 1, "disconnect", true);
    r->device->close(c);
    c->closed(c, c);
    trace(r, 2, "connclosed", true);
    // The record is not freed here because callers up the stack still use it; it waits on the
    // shutdown list for unreliable_closepacketconnection.
    CONN_listshutdown(c);
}

// The frame at bytes: answers the bytes consumed, 0 when it is not
// complete yet.
int32_t parseone(UnrelyRecord *r, const uint8_t *bytes, int32_t available) {
    NetConnection *c = r->connection;
    if (available < UNRELY_HEADER)
        return 0;
    int32_t length = bytes[1];
    // The close mark travels in the length byte of a bare header, so it is tested before that byte
    // is taken as a payload length.
    if (length == UNRELY_CLOSE && packetcrcvalid(bytes, UNRELY_HEADER, UNRELY_HEADER)) {
        shutdown(r, "closeconnmsg");
        return UNRELY_HEADER;
    }
    // A length this large cannot belong to a real header. If the byte is itself a start byte only
    // one byte is skipped, since a frame may begin there; otherwise both are.
    if (length > r->maxpayload)
        return length == PACKET_START ? 1 : 2;
    if (available < UNRELY_HEADER + length)
        return 0;
    // A bad CRC drops two bytes and not the claimed length, which may itself be damaged; the
    // caller then looks for the next start byte.
    if (!packetcrcvalid(bytes, UNRELY_HEADER, UNRELY_HEADER + length))
        return 2;
    if (c->inactivity != 0)
        c->inactivity = packetlayer_timeout.load();
    // Releases the wait in unreliable_openconnection; a bare header is enough, so a keep-alive
    // counts too.
    r->heard.store(1);
    if (length > 0) {
        trace(r, 3, "recv", false, bytes + UNRELY_HEADER, length);
        CONN_receive(c, bytes + UNRELY_HEADER, uint32_t(length));   // a refusal loses it
    }
    return UNRELY_HEADER + length;
}

}  // namespace

// lengthbyte is separate from length so that a control frame can carry UNRELY_CLOSE with no
// payload; out needs room for UNRELY_HEADER + length bytes.
int32_t unreliablebuildframe(uint8_t *out, uint8_t lengthbyte, const void *payload, int32_t length) {
    out[0] = PACKET_START;
    out[1] = lengthbyte;
    out[2] = out[3] = 0;
    if (length > 0)
        memcpy(out + UNRELY_HEADER, payload, size_t(length));
    // The CRC covers the header with its own two bytes at zero and is stored high byte first:
    // 0x1234 becomes 0x12, 0x34.
    uint16_t crc = crcblock(out, uint32_t(UNRELY_HEADER + (length > 0 ? length : 0)));
    out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    return UNRELY_HEADER + (length > 0 ? length : 0);
}

// With a null connection it answers the block size needed, so a caller can put its own block in
// connection->state. With a connection it blocks until the peer is heard or the attempt ends, and
// answers 1 or 0.
int32_t unreliable_openconnection(NetConnection *connection, const PacketDevice *device, int32_t size,
                                  uint32_t options) {
    (void)options;
    if (size < PACKET_MINPAYLOAD)
        size = PACKET_MINPAYLOAD;
    if (size > PACKET_MAXPAYLOAD) {
        ERROR_SITE("cmn\\unrely", "unreliable_openconnection");
        MAIN_FatalExit("openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS %d.\n", PACKET_MAXPAYLOAD);
        return 0;
    }
    if (device && device->maxframe && size + UNRELY_HEADER > device->maxframe) {
        ERROR_SITE("cmn\\unrely", "unreliable_openconnection");
        MAIN_FatalExit("openpacketconnection - PACKETSIZE IS GREATER THAN TRANSPORT LAYER`S MAXIMUM\n");
        return 0;
    }
    if (device && size < device->minpayload)
        size = device->minpayload;
    if (connection && connection->inactivity != 0) {
        ERROR_SITE("cmn\\unrely", "unreliable_openconnection");
        MAIN_FatalExit("openpacketconnection - CALLED WITH AN ACTIVE PKTCONN.\n");
        return 0;
    }
    bool datagram = device && device->datagram;
    if (!connection)
        return blocksize(datagram);
    if (!device)
        return 0;

    // A block already in state belongs to the caller and must be at least blocksize long; only one
    // reserved here is purged later.
    bool owned = connection->state == nullptr;
    auto *base = static_cast<uint8_t *>(owned ? reservememadr("PKTBUF", blocksize(datagram), DefaultMemType)
                                              : connection->state);
    if (!base)
        return 0;
    auto *r = new (base) UnrelyRecord{};
    r->connection = connection;
    r->device = device;
    r->maxpayload = size;
    r->owned = owned ? 1 : 0;
    r->identifier = uint16_t(g_counter.fetch_add(1));
    r->keepalive = connection->ackdelay;
    r->receivebytes = base + ((sizeof(UnrelyRecord) + 7) & ~size_t(7));
    r->receivesize = datagram ? UNRELY_DATAGRAMBYTES : UNRELY_STREAMBYTES;
    connection->state = r;
    connection->link.next = nullptr;
    connection->inactivity = 0;
    auto closed = connection->closed;
    // The caller's callback is set aside while opening, so a shutdown in this phase shows up as an
    // answer of 0 and not as a closed call.
    connection->closed = [](NetConnection *, NetConnection *) {};
    trace(r, 1, "OpenPktConn", false);

    bool opened = false, connected = false;
    if (packetlayer_timeout.load() == 0) {
        ERROR_SITE("cmn\\unrely", "unreliable_openconnection");
        MAIN_FatalExit("packetlayer_timeout - MUST BE NONZERO\n");
    } else if (device->open(connection, unreliable_receivenotify)) {
        opened = true;
        connection->inactivity = PACKET_OPENING;
        CONN_listactive(connection);
        bool abandoned = false;
        for (;;) {
            if (isthread(THREAD_MAIN)) {
                if (int32_t(waitsystemtasks(1)) < 0)
                    abandoned = true;
            } else {
                threadsleep(1);
            }
            if (!abandoned && connection->waitabort(connection)) {
                abandoned = true;
                trace(r, 2, "conn aborted", false);
            }
            // Refilled on each pass so that the countdown in unreliable_processconnection does not
            // expire while opening; a zero left by shutdown stays and ends the loop.
            if (connection->inactivity != 0)
                connection->inactivity = PACKET_OPENING;
            if (r->heard.load() || abandoned || connection->inactivity == 0)
                break;
        }
        connected = !abandoned && connection->inactivity != 0;
    } else {
        trace(r, 3, "connect failed", false);
    }
    if (connected) {
        connection->inactivity = packetlayer_timeout.load();
        connection->closed = closed;
        trace(r, 1, "OpenPktConn Success", false);
        return 1;
    }
    trace(r, 1, "OpenPktConn Failed", false);
    // The failure path leaves state null even for a caller's own block, so that block must be set
    // again before another attempt.
    connection->inactivity = 0;
    if (opened)
        device->close(connection);
    CONN_unlist(connection);
    connection->closed = closed;
    r->~UnrelyRecord();
    if (owned)
        purgememadr(base);
    connection->state = nullptr;
    return 0;
}

int32_t unreliable_sendconnection(NetConnection *connection, const void *data, uint32_t lengthflags) {
    if (!connection || !connection->state || connection->inactivity == 0)
        return 0;
    UnrelyRecord *r = record(connection);
    int32_t length = int32_t(lengthflags & CONN_LENGTHMASK);
    if (length > r->maxpayload) {
        ERROR_SITE("cmn\\unrely", "unreliable_sendconnection");
        MAIN_FatalExit("sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
        return 0;
    }
    uint8_t frame[UNRELY_HEADER + PACKET_MAXPAYLOAD + 2];
    // With no room the payload is dropped and the answer is still 1; a 0 tells that the connection
    // is not up or the payload is too long.
    if (r->device->writespace(connection) >= UNRELY_HEADER + length) {
        unreliablebuildframe(frame, uint8_t(length), data, length);
        writeframe(r, frame, UNRELY_HEADER + length);
    }
    return 1;
}

int32_t unreliable_readyconnection(NetConnection *connection) {
    if (!connection || !connection->state)
        return 0;
    UnrelyRecord *r = record(connection);
    return r->device->writespace(connection) >= r->maxpayload + UNRELY_HEADER ? 1 : 0;
}

void unreliable_processconnection(NetConnection *connection) {
    if (!connection || !connection->state)
        return;
    UnrelyRecord *r = record(connection);
    trace(r, 5, "processconn", false);
    // The step from 1 to 0 is the timeout. The callback may grant more time by answering a
    // non-zero count; zero leads to the shutdown below.
    if (connection->inactivity > 0 && --connection->inactivity == 0) {
        trace(r, 3, "conntimeout", false);
        connection->inactivity = connection->timeout(connection);
        if (connection->inactivity == 0)
            trace(r, 2, "conn inactive", false);
    }
    if (connection->inactivity == 0 || r->device->poll(connection) == 0) {
        shutdown(r, "failedconn");
        return;
    }
    if (connection->inactivity == 0)
        return;
    // With ackdelay 3 and nothing else written, the calls see 3, 2, 1 and send at 0. A failed send
    // leaves the count negative, so the next call tries again.
    if (r->keepalive-- <= 0)
        sendcontrol(r, 0);
}

void unreliable_receivenotify(NetConnection *connection) {
    if (!connection || !connection->state || connection->inactivity == 0)
        return;
    UnrelyRecord *r = record(connection);
    trace(r, 5, "recvnotify", false);
    if (r->device->readcount(connection) <= 0)
        return;
    // A datagram holds one frame from its first byte, so nothing is carried over and bytes after
    // the frame are ignored.
    if (r->device->datagram) {
        int32_t got = r->device->read(connection, r->receivebytes, r->receivesize);
        if (got > r->receivesize)
            got = r->receivesize;
        r->receivefill = 0;
        if (got > 0 && r->receivebytes[0] == PACKET_START)
            parseone(r, r->receivebytes, got);
        return;
    }
    int32_t room = r->receivesize - r->receivefill;
    int32_t got = room > 0 ? r->device->read(connection, r->receivebytes + r->receivefill, room) : 0;
    if (got > room)
        got = room;
    if (got > 0)
        r->receivefill += got;
    // For example, 2 stray bytes, a whole frame of 9 and 3 bytes of the next give a fill of 14. at
    // goes 0, 2, 11, then parseone answers 0 and the last 3 bytes move to the front for the next
    // notification.
    int32_t at = 0, fill = r->receivefill;
    const uint8_t *b = r->receivebytes;
    while (at < fill && connection->inactivity != 0) {
        if (b[at] != PACKET_START) {
            const void *start = memchr(b + at, PACKET_START, size_t(fill - at));
            at = start ? int32_t(static_cast<const uint8_t *>(start) - b) : fill;
            continue;
        }
        int32_t used = parseone(r, b + at, fill - at);
        if (used == 0)
            break;
        at += used;
    }
    if (connection->inactivity == 0)
        at = fill;
    memmove(r->receivebytes, r->receivebytes + at, size_t(fill - at));
    r->receivefill = fill - at;
}

int32_t unreliable_closepacketconnection(NetConnection *connection) {
    if (!connection || !connection->state)
        return 0;
    UnrelyRecord *r = record(connection);
    trace(r, 1, "ClosePktConn", false);
    bool listed = CONN_takeactive(connection);
    if (listed) {
        if (connection->inactivity != 0) {
            connection->inactivity = 0;
            // Tries until one close frame is written, at most four times, and gives up early when
            // poll answers 0.
            for (int32_t attempt = 0; attempt < 4; ++attempt) {
                if (sendcontrol(r, UNRELY_CLOSE) || r->device->poll(connection) == 0)
                    break;
                waitticks(1);
            }
            waitticks(3);
            r->device->close(connection);
        }
    } else if (connection->inactivity != 0) {
        consoleprintf("closepacketconnection - DID NOT FIND ACTIVE PKTCONN IN CONN LIST.\n");
    }
    // A connection that was shut down earlier is found on the shutdown list. One on neither list
    // keeps its record, and the answer is 0.
    if (!CONN_takeshutdown(connection) && !listed)
        return 0;
    bool owned = r->owned;
    r->~UnrelyRecord();
    if (owned)
        purgememadr(r);
    connection->state = nullptr;
    return 1;
}
