/*
 * Carries numbered frames over a device so that payloads reach the receive callback in order, with
 * unsequenced payloads beside them. Opening lays out one block holding the record and its frames,
 * then waits for the peer's first valid frame. A send takes a free frame, writes it and keeps it
 * on the sent queue, where the tick processing resends it until an acknowledgement frees it.
 * Received data moves a frame from the waiting queue to the received queue, and delivery renumbers
 * it and puts it back to wait. The sent queue's lock also guards the counters and the control
 * buffer, and an inactivity count of 0 marks a connection that is no longer live.
 */
#include "net/packet.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "cmn/abort.h"
#include "cmn/capture.h"
#include "cmn/crc.h"
#include "cmn/debug.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/waits.h"
#include "win/threads.h"

// Ticks of silence before a connection's timeout callback is asked. It is read at open and again
// at each valid frame, so a change reaches live connections with their next frame. It must not be
// 0, because a count of 0 means inactive.
std::atomic<int32_t> packetlayer_timeout{PACKET_DEFAULTTIMEOUT};

// packet_receivenotify is not in this table: the open routine hands it to the device, which calls
// it when bytes arrive.
const ConnType PacketReliableType = {0,
                                     packet_openconnection,
                                     packet_sendconnection,
                                     packet_readyconnection,
                                     packet_processconnection,
                                     closepacketconnection};

namespace {

// Each record keeps only the low byte, so identifiers repeat: the 257th open gets 1 again.
std::atomic<uint32_t> g_counter{1};   // the type's connection counter, for capture identifiers

// Rounded up to a multiple of 8 so that the next frame in the block starts aligned; 61 bytes
// become 64.
int32_t framestride(int32_t maxpayload) {
    int32_t bytes = int32_t(offsetof(PacketFrame, bytes)) + PACKET_HEADER + maxpayload;
    return (bytes + 7) & ~7;
}

// With k = 2^(n-1) - 1, two windows and one control buffer make 2k + 1 = 2^n - 1. For n = 4, k is
// 7 and the total is 15.
int32_t buffers(int32_t n) { return (1 << n) - 1; }   // k send, k receive and the control buffer

// Must count the same pieces, with the same rounding, as the layout in packet_openconnection:
// record, frames, optional unsequenced slot, receive buffer. A piece added in one place only would
// let the last one run past the block.
int32_t blocksize(int32_t maxpayload, int32_t n, bool unsequenced, bool datagram) {
    int32_t bytes = (int32_t(sizeof(PacketRecord)) + 7) & ~7;
    bytes += buffers(n) * framestride(maxpayload);
    if (unsequenced)
        bytes += (maxpayload + 7) & ~7;
    bytes += datagram ? PACKET_DATAGRAMBYTES : PACKET_STREAMBYTES;
    return bytes;
}

// Ordering key of the sent, waiting and received queues. A frame's sequence may therefore change
// only while the frame is in none of them, as deliver does between fetching and inserting.
uint32_t sequenceof(void *element, uintptr_t) { return static_cast<PacketFrame *>(element)->sequence; }

PacketRecord *record(NetConnection *connection) { return static_cast<PacketRecord *>(connection->state); }

// The level test comes first, so a capture that is turned off costs one load. A null record is
// traced under identifier 0.
void trace(const PacketRecord *r, int32_t level, const char *tag, bool attention, const uint32_t *word = nullptr,
           const void *data = nullptr, int32_t length = -1) {
    if (PacketCaptureLevel.load(std::memory_order_relaxed) < level)
        return;
    capturedata(tag, word, data, length, attention ? 1 : 0, r ? r->identifier : 0);
}

void traceframe(const PacketRecord *r, const char *tag, bool attention, uint32_t sequence, const PacketFrame *f) {
    trace(r, 3, tag, attention, &sequence, f->bytes + PACKET_HEADER, f->length - PACKET_HEADER);
}

// One tick's pause of the caller's kind: the main thread keeps the system
// tasks running, any other thread sleeps.
void pausetick() {
    if (isthread(THREAD_MAIN))
        waitticks(1);
    else
        threadsleepticks(1);
}

// The acknowledgement a frame carries: every frame below the lowest
// awaited one has arrived.
uint8_t currentack(PacketRecord *r) {
    // If frames 9 and 10 are awaited, the answer is 8; if 129 is the lowest, 128 goes out as 0.
    // With nothing awaited, all numbers below nextwait have arrived. An acknowledged frame has
    // been received but may still be waiting for delivery.
    uint32_t lowest = qlowpriority(&r->waitingq);
    if (qlength(&r->waitingq) == 0)
        lowest = r->nextwait;
    // Any outgoing frame carries the acknowledgement, so each one restarts the delay before a
    // keep-alive is due.
    r->acktimer.store(r->connection->ackdelay);
    return uint8_t((lowest - 1) & 0x7F);
}

void fillcrc(uint8_t *frame, int32_t length) {
    // The CRC is defined with its own two bytes as 0, so they are cleared first. It is stored high
    // byte first, and any later change to the frame needs a new call.
    frame[4] = frame[5] = 0;
    uint16_t crc = crcblock(frame, uint32_t(length));
    frame[4] = uint8_t(crc >> 8);
    frame[5] = uint8_t(crc);
}

// Writes one sequenced or unsequenced frame buffer; true when the device
// took all of it. The caller holds the sent queue's lock.
bool transmit(PacketRecord *r, PacketFrame *f) {
    NetConnection *c = r->connection;
    if (r->device->writespace(c) < f->length) {
        // A countdown of 0 makes the frame due again at the next resend walk instead of after a
        // full resend delay.
        f->countdown = 0;
        return false;
    }
    // The acknowledgement is renewed at every resend, so the CRC has to be computed again, and
    // after it.
    f->bytes[3] = currentack(r);
    fillcrc(f->bytes, f->length);
    if (r->device->write(c, f->bytes, f->length) == f->length) {
        f->countdown = c->resend;
        return true;
    }
    trace(r, 1, "write failure", true);
    f->countdown = 0;
    return false;
}

// NAK, keep-alive or close, from the control buffer; true when all six
// bytes were written.
bool sendcontrol(PacketRecord *r, uint8_t code) {
    NetConnection *c = r->connection;
    // There is a single control buffer, so the lock covers both building the frame and writing it.
    // Callers must not already hold the lock for a frame of their own.
    qlock(&r->sentq);
    bool written = false;
    if (r->device->writespace(c) >= PACKET_HEADER) {
        PacketFrame *f = r->control;
        f->length = packetbuildframe(f->bytes, code, currentack(r), nullptr, 0);
        written = r->device->write(c, f->bytes, PACKET_HEADER) == PACKET_HEADER;
        if (!written)
            trace(r, 1, "write failure", true);
    }
    qunlock(&r->sentq);
    return written;
}

// Has to run before the record's destructor and before the block is released, since the queue
// heads and their frames live in that block.
void releasequeues(PacketRecord *r) {
    qfree(&r->freeq);
    qfree(&r->sentq);
    qfree(&r->waitingq);
    qfree(&r->receivedq);
}

// The type gives the connection up on its own: off the active list, the
// device closed, the owner told, and the record kept on the shut-down list
// for the owner's close. Never called with the sent queue's lock held.
void shutdown(PacketRecord *r, const char *why) {
    NetConnection *c = r->connection;
    trace(r, 2, why, true);
    // Taking the connection off the active list is the gate: whoever succeeds does the rest, and a
    // second caller returns before closing the device or telling the owner again.
    if (!CONN_takeactive(c)) {
        trace(r, 1, "dup shutdown", true);
        return;
    }
    trace(r, 2, "shutdownconn", true);
    // Cleared before the device closes, so that a notification arriving from here on returns
    // without touching the queues.
    c->inactivity = 0;
    trace(r, 1, "disconnect", true);
    r->device->close(c);
    c->closed(c, c);
    trace(r, 2, "connclosed", true);
    CONN_listshutdown(c);
}

// The peer has every frame up to the acknowledged one: those leave the
// sent queue. Under the sent queue's lock.
void takeack(PacketRecord *r, uint8_t ack) {
    // Widens the 7-bit value to the first number at or after lastack with the same low bits. With
    // lastack 130, an ack of 5 gives 133. An old ack of 1 gives 257, which is not below nextsend,
    // because at most 63 frames can be outstanding, and so it is ignored.
    uint32_t widened = r->lastack + ((uint32_t(ack) - r->lastack) & 0x7F);
    if (widened > r->lastack && widened < r->nextsend) {
        r->lastack = widened;
        // Progress resets the resend allowance, which then grows by one frame per tick until the
        // next new acknowledgement.
        r->resendbudget.store(0);
        trace(r, 3, "ackr", false, &widened);
    } else {
        trace(r, 3, "ack?", false, &widened);
    }
    // Relies on index 0 being the lowest sequence, so the first frame above lastack ends the loop.
    // Freed frames make room for further sends.
    while (qlength(&r->sentq)) {
        auto *f = static_cast<PacketFrame *>(qfindindex(&r->sentq, 0));
        if (!f || f->sequence > r->lastack)
            break;
        qremove(&r->sentq, f);
        qpush(&r->freeq, f);
    }
}

// A NAK brings a frame's resend forward unless it went out too recently.
// Under the sent queue's lock.
void takenak(PacketRecord *r, uint8_t sequence) {
    if (qlength(&r->sentq) == 0)
        return;
    // The number is widened from the oldest unacknowledged frame: with 130 as the lowest, a NAK of
    // 3 names 131. A number no longer on the queue is ignored.
    uint32_t lowest = qlowpriority(&r->sentq);
    uint32_t widened = lowest + ((uint32_t(sequence) - lowest) & 0x7F);
    auto *f = static_cast<PacketFrame *>(qfindpriority(&r->sentq, widened));
    if (!f)
        return;
    // The countdown starts at resend when the frame is written. With resend 10, half is 5: a frame
    // at 4 becomes due at the next tick, while one at 5 or more is left alone, so repeated NAKs do
    // not cause a burst of copies.
    int32_t half = (r->connection->resend + 1) / 2;
    if (half < 1)
        half = 1;
    if (f->countdown < half) {
        f->countdown = 0;
        trace(r, 3, "nakr", true, &widened);
    } else {
        trace(r, 3, "nak?", true, &widened);
    }
}

// One valid frame of 6 + length bytes. Answers true when it was a data
// frame.
bool takeframe(PacketRecord *r, const uint8_t *frame, int32_t length) {
    NetConnection *c = r->connection;
    // Any valid frame proves the peer alive and restarts the silence count. A count of 0 is left
    // as it is, so a late frame cannot revive a connection that was shut down.
    if (c->inactivity != 0)
        c->inactivity = packetlayer_timeout.load();
    // packet_openconnection waits for this count to leave 0, so a keep-alive is enough to complete
    // an open.
    r->goodframes.fetch_add(1);
    uint8_t code = frame[2], ack = frame[3];
    bool close = false, data = false;
    qlock(&r->sentq);
    if (ack <= 0x7F)
        takeack(r, ack);
    // A code up to 0x7F means data when a payload follows and a NAK when none does.
    if (length > 0 && code <= 0x7F) {
        data = true;
        // New data allows one more gap check, made at the end of the notification in
        // packet_receivenotify.
        r->gapchecked = 0;
        // With nextreceive 130, code 4 widens to 132. Only a number still on the waiting queue is
        // accepted, so duplicates, which have already left it, and numbers beyond the window are
        // dropped here.
        uint32_t widened = r->nextreceive + ((uint32_t(code) - r->nextreceive) & 0x7F);
        if (auto *f = static_cast<PacketFrame *>(qfetchpriority(&r->waitingq, widened))) {
            memcpy(f->bytes, frame, size_t(PACKET_HEADER + length));
            f->length = PACKET_HEADER + length;
            qinsert(&r->receivedq, f);
            traceframe(r, "qdat", false, widened, f);
        }
    } else if (length > 0 && code == PACKET_UNSEQUENCED) {
        data = true;
        if (r->unsequenced) {
            // There is one slot: a newer unsequenced payload replaces one that has not been
            // delivered yet.
            memcpy(r->unsequenced, frame + PACKET_HEADER, size_t(length));
            r->unsequencedlength = length;
            trace(r, 3, "datU", false, nullptr, frame + PACKET_HEADER, length);
        }
    } else if (length == 0 && code <= 0x7F) {
        trace(r, 3, "NAKt", true);
        takenak(r, code);
    } else if (length == 0 && code == PACKET_CLOSE) {
        close = true;
    }
    qunlock(&r->sentq);
    // Left until the lock is released, because shutdown calls the device and the owner and must
    // not run under it.
    if (close)
        shutdown(r, "closeconnmsg");
    return data;
}

// Parses the frame that starts at bytes[at]. Answers the bytes consumed
// (skipped or taken), or 0 when the frame is not complete yet; *data says
// whether a data frame was taken.
int32_t parseone(PacketRecord *r, const uint8_t *bytes, int32_t available, bool *data) {
    if (available < PACKET_HEADER)
        return 0;
    int32_t length = bytes[1];
    // The length cannot be right, so no frame starts here. If the length byte is itself a start
    // byte, only one byte is skipped and parsing tries again from it.
    if (length > r->maxpayload) {
        ++r->garbage;
        return length == PACKET_START ? 1 : 2;
    }
    if (available < PACKET_HEADER + length)
        return 0;
    if (!packetcrcvalid(bytes, PACKET_HEADER, PACKET_HEADER + length)) {
        ++r->garbage;
        // The length byte may be the damaged one, so the claimed frame is not skipped as a whole;
        // good frames behind it can still be found.
        return 3;
    }
    if (takeframe(r, bytes, length))
        *data = true;
    return PACKET_HEADER + length;
}

// One read from the device and the frames in it; true when a data frame
// arrived.
bool readandparse(PacketRecord *r) {
    NetConnection *c = r->connection;
    bool data = false;
    if (r->device->datagram) {
        int32_t got = r->device->read(c, r->receivebytes, r->receivesize);
        if (got > r->receivesize)
            got = r->receivesize;
        r->receivefill = 0;
        // Only the datagram's first frame counts, and it starts the datagram.
        if (got > 0 && r->receivebytes[0] == PACKET_START) {
            if (parseone(r, r->receivebytes, got, &data) == 0)
                ++r->garbage;
        } else if (got > 0) {
            ++r->garbage;
        }
        return data;
    }
    // A stream may split a frame between reads, so new bytes are added behind the unfinished tail
    // left by the previous call.
    int32_t room = r->receivesize - r->receivefill;
    int32_t got = room > 0 ? r->device->read(c, r->receivebytes + r->receivefill, room) : 0;
    if (got > room)
        got = room;
    if (got > 0)
        r->receivefill += got;
    int32_t at = 0, fill = r->receivefill;
    const uint8_t *b = r->receivebytes;
    while (at < fill && c->inactivity != 0) {
        if (b[at] != PACKET_START) {
            // Jumps to the next start byte, or drops everything when there is none. The whole run
            // counts as one piece of garbage.
            const void *start = memchr(b + at, PACKET_START, size_t(fill - at));
            ++r->garbage;
            at = start ? int32_t(static_cast<const uint8_t *>(start) - b) : fill;
            continue;
        }
        int32_t used = parseone(r, b + at, fill - at, &data);
        // The frame is incomplete: its bytes stay in the buffer until more arrive.
        if (used == 0)
            break;
        at += used;
    }
    if (c->inactivity == 0)
        at = fill;   // shut down meanwhile: nothing more is parsed
    // Moves the unparsed tail to the front; the two ranges may overlap, hence memmove.
    memmove(r->receivebytes, r->receivebytes + at, size_t(fill - at));
    r->receivefill = fill - at;
    return data;
}

// Hands the unsequenced payload and then the received frames in order to
// the caller, with no lock held across the receive callback. False when
// the caller refused something: it is offered again at the next
// notification, not again and again in this one.
bool deliver(PacketRecord *r) {
    bool refused = false;
    NetConnection *c = r->connection;
    // A refused payload keeps its length and is offered again at the next notification, unless a
    // newer one has replaced it by then.
    if (r->unsequenced && r->unsequencedlength > 0) {
        if (CONN_receive(c, r->unsequenced, uint32_t(r->unsequencedlength))) {
            trace(r, 3, "rcvU", false, nullptr, r->unsequenced, r->unsequencedlength);
            r->unsequencedlength = 0;
        } else {
            trace(r, 3, "dnyU", true);
            refused = true;
        }
    }
    while (c->inactivity != 0) {
        qlock(&r->sentq);
        // Only the frame numbered nextreceive may go out. If 5 is missing while 6 and 7 are here,
        // nothing is delivered until 5 arrives.
        uint32_t sequence = r->nextreceive;
        qunlock(&r->sentq);
        auto *f = static_cast<PacketFrame *>(qfetchpriority(&r->receivedq, sequence));
        if (!f)
            break;
        if (!CONN_receive(c, f->bytes + PACKET_HEADER, uint32_t(f->length - PACKET_HEADER))) {
            traceframe(r, "deny", true, sequence, f);
            qinsert(&r->receivedq, f);
            refused = true;
            break;
        }
        traceframe(r, "recv", false, sequence, f);
        qlock(&r->sentq);
        // The buffer is reused for the next number not yet awaited, which slides the window. With
        // a window of 7, delivering frame 1 makes its buffer wait for frame 8. Frames waiting and
        // received thus always add up to the window once the lock is released.
        f->sequence = r->nextwait++;
        f->countdown = 0;
        ++r->nextreceive;
        qinsert(&r->waitingq, f);
        qunlock(&r->sentq);
    }
    return !refused;
}

// State shared by one tick's resend walk: how many more frames may be written, and whether a write
// has failed.
struct ResendWalk {
    PacketRecord *r;
    int32_t budget;
    bool stopped;
};

int32_t resendone(void *element, uintptr_t user) {
    auto *walk = reinterpret_cast<ResendWalk *>(user);
    auto *f = static_cast<PacketFrame *>(element);
    // Counting down comes before the other tests, so frames keep ageing when the budget is spent
    // or a write has failed.
    if (f->countdown > 0)
        --f->countdown;
    if (f->countdown > 0 || walk->stopped || walk->budget <= 0)
        return 1;
    bool first = f->countdown < 0;
    if (transmit(walk->r, f)) {
        --walk->budget;
        traceframe(walk->r, first ? "sent" : "rsnd", false, f->sequence, f);
    } else {
        // Once the device has refused a frame, the later ones are not tried in this tick.
        walk->stopped = true;
        traceframe(walk->r, first ? "busy" : "hold", true, f->sequence, f);
    }
    return 1;
}

// Appends one formatted line to the text already in the buffer and answers the new length. An
// overlong line is cut: with size 16, 10 characters used and an 18-character line, 5 fit and the
// answer is 15. The buffer must hold a terminated string beforehand.
int32_t appendtext(char *text, int32_t size, const char *format, uint32_t value) {
    int32_t used = int32_t(strnlen(text, size_t(size)));
    if (used >= size - 1)
        return used;
    int32_t n = snprintf(text + used, size_t(size - used), format, value);
    return n < 0 ? used : used + (n < size - used ? n : size - used - 1);
}

}  // namespace

// The output needs room for the header and the payload. The CRC is filled in last because it
// covers every other byte; payload may be null when length is 0.
int32_t packetbuildframe(uint8_t *out, uint8_t code, uint8_t ack, const void *payload, int32_t length) {
    out[0] = PACKET_START;
    out[1] = uint8_t(length);
    out[2] = code;
    out[3] = ack;
    if (length > 0)
        memcpy(out + PACKET_HEADER, payload, size_t(length));
    fillcrc(out, PACKET_HEADER + length);
    return PACKET_HEADER + length;
}

// Feeds the CRC in three runs so that the received bytes stay unchanged. With a 6-byte header the
// stored value sits at offsets 4 and 5, high byte first. The length includes the header and must
// not be smaller than it.
int32_t packetcrcvalid(const uint8_t *frame, int32_t headerbytes, int32_t length) {
    // The CRC runs over the frame with its own two bytes as 0.
    static const uint8_t zero[2] = {0, 0};
    int32_t at = headerbytes - 2;
    uint16_t crc = crcupdate(CRC_START, frame, uint32_t(at));
    crc = crcupdate(crc, zero, 2);
    crc = crcupdate(crc, frame + headerbytes, uint32_t(length - headerbytes));
    return crc == uint16_t(frame[at] << 8 | frame[at + 1]) ? 1 : 0;
}

int32_t packet_openconnection(NetConnection *connection, const PacketDevice *device, int32_t size, uint32_t options) {
    if (size < PACKET_MINPAYLOAD)
        size = PACKET_MINPAYLOAD;
    if (size > PACKET_MAXPAYLOAD) {
        ERROR_SITE("cmn\\packet", "openpacketconnection");
        MAIN_FatalExit("openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS %d.\n", PACKET_MAXPAYLOAD);
        return 0;
    }
    if (device && device->maxframe && size + PACKET_HEADER > device->maxframe) {
        ERROR_SITE("cmn\\packet", "openpacketconnection");
        MAIN_FatalExit("openpacketconnection - PACKETSIZE IS GREATER THAN TRANSPORT LAYER`S MAXIMUM\n");
        return 0;
    }
    if (device && size < device->minpayload)
        size = device->minpayload;
    if (connection && connection->inactivity != 0) {
        ERROR_SITE("cmn\\packet", "openpacketconnection");
        MAIN_FatalExit("openpacketconnection - CALLED WITH AN ACTIVE PKTCONN.\n");
        return 0;
    }
    int32_t n = int32_t(options & PACKET_WINDOWMASK);
    // The window is 2^(n-1) - 1 frames, so 2 to 7 allows 1 to 63. Staying below half of the 128
    // sequence codes is what lets the receiving side widen a 7-bit number without ambiguity.
    if (n < 2 || n > 7) {
        ERROR_SITE("cmn\\packet", "openpacketconnection");
        MAIN_FatalExit("openpacketconnection - INVALID wndsize (%d).\n", n);
        return 0;
    }
    bool unsequenced = options & PACKET_ACCEPTUNSEQUENCED;
    bool datagram = device && device->datagram;
    // A null connection asks only for the block size. To get the right answer, pass the same
    // device, size and options as in the real open.
    if (!connection)
        return blocksize(size, n, unsequenced, datagram);
    if (!device)
        return 0;

    // A non-null state is memory supplied by the caller, at least as large as the size query
    // answered. It is never released here, and state is set to null on failure and on close, so
    // the caller must keep its own pointer to it.
    bool owned = connection->state == nullptr;
    auto *base = static_cast<uint8_t *>(owned ? reservememadr("PKTBUF", blocksize(size, n, unsequenced, datagram),
                                                              DefaultMemType)
                                              : connection->state);
    if (!base)
        return 0;
    auto *r = new (base) PacketRecord{};
    r->connection = connection;
    r->device = device;
    r->maxpayload = size;
    r->owned = owned ? 1 : 0;
    r->identifier = uint8_t(g_counter.fetch_add(1));
    r->window = uint8_t((1 << (n - 1)) - 1);
    r->acktimer.store(connection->ackdelay);
    r->nextsend = r->nextreceive = r->nextwait = 1;
    qinit(&r->freeq, nullptr, 0);
    qinit(&r->sentq, sequenceof, 0);
    qinit(&r->waitingq, sequenceof, 0);
    qinit(&r->receivedq, sequenceof, 0);
    // From here the block is cut up in the order blocksize counts it: send frames, awaited frames,
    // the control frame, the unsequenced slot and the receive buffer.
    uint8_t *at = base + ((sizeof(PacketRecord) + 7) & ~size_t(7));
    int32_t stride = framestride(size);
    auto frame = [&] {
        auto *f = reinterpret_cast<PacketFrame *>(at);
        memset(f, 0, size_t(stride));
        at += stride;
        return f;
    };
    for (int32_t i = 0; i < r->window; ++i)
        qbottom(&r->freeq, frame());
    // The first window of numbers is awaited from the start: with a window of 7 these are 1 to 7,
    // and nextwait ends at 8.
    for (int32_t i = 0; i < r->window; ++i) {
        PacketFrame *f = frame();
        f->sequence = r->nextwait++;
        qbottom(&r->waitingq, f);
    }
    r->control = frame();
    if (unsequenced) {
        r->unsequenced = at;
        at += (size + 7) & ~7;
    }
    r->receivebytes = at;
    r->receivesize = datagram ? PACKET_DATAGRAMBYTES : PACKET_STREAMBYTES;
    connection->state = r;
    connection->link.next = nullptr;
    connection->inactivity = 0;
    auto closed = connection->closed;
    // A shutdown during the open must not reach the owner, who learns of the failure from the
    // return value. The real callback is put back on both ways out.
    connection->closed = [](NetConnection *, NetConnection *) {};
    trace(r, 1, "OpenPktConn", false);

    bool opened = false, connected = false;
    if (packetlayer_timeout.load() == 0) {
        ERROR_SITE("cmn\\packet", "openpacketconnection");
        MAIN_FatalExit("packetlayer_timeout - MUST BE NONZERO\n");
    } else if (device->open(connection, packet_receivenotify)) {
        opened = true;
        connection->inactivity = PACKET_OPENING;
        CONN_listactive(connection);
        bool abandoned = false;
        for (;;) {
            if (isthread(THREAD_MAIN)) {
                if (int32_t(waitsystemtasks(1)) < 0)
                    abandoned = true;
            } else {
                threadsleepticks(1);
            }
            if (!abandoned && connection->waitabort(connection)) {
                abandoned = true;
                trace(r, 2, "conn aborted", false);
            }
            // Renewed each tick so that the open does not time out by itself; waitabort or a
            // shutdown ends it. A 0 stays, since it means the connection was given up.
            if (connection->inactivity != 0)
                connection->inactivity = PACKET_OPENING;
            if (r->goodframes.load() > 0 || abandoned || connection->inactivity == 0)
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
    connection->inactivity = 0;
    if (opened)
        device->close(connection);
    CONN_unlist(connection);
    connection->closed = closed;
    releasequeues(r);
    // The record was built in place, so its destructor is called by hand before the memory is
    // released, and only memory reserved here is released.
    r->~PacketRecord();
    if (owned)
        purgememadr(base);
    connection->state = nullptr;
    return 0;
}

int32_t packet_sendconnection(NetConnection *connection, const void *data, uint32_t lengthflags) {
    if (!connection || !connection->state || connection->inactivity == 0)
        return 0;
    PacketRecord *r = record(connection);
    int32_t length = int32_t(lengthflags & CONN_LENGTHMASK);
    if (length > r->maxpayload) {
        ERROR_SITE("cmn\\packet", "sendpacket");
        MAIN_FatalExit("sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
        return 0;
    }
    if (lengthflags & CONN_UNSEQUENCED) {
        // Built on the stack: an unsequenced frame is written now or never.
        alignas(8) uint8_t room[offsetof(PacketFrame, bytes) + PACKET_HEADER + PACKET_MAXPAYLOAD];
        // The frame never enters a queue, so its sequence is left unset. If the device has no room
        // the caller gets 0 and nothing is kept.
        auto *f = reinterpret_cast<PacketFrame *>(room);
        f->length = PACKET_HEADER + length;
        f->bytes[0] = PACKET_START;
        f->bytes[1] = uint8_t(length);
        f->bytes[2] = PACKET_UNSEQUENCED;
        if (length)
            memcpy(f->bytes + PACKET_HEADER, data, size_t(length));
        qlock(&r->sentq);
        bool written = transmit(r, f);
        qunlock(&r->sentq);
        if (written)
            trace(r, 3, "sndU", false, nullptr, f->bytes + PACKET_HEADER, length);
        return written ? 1 : 0;
    }
    auto *f = static_cast<PacketFrame *>(qpop(&r->freeq));
    // A full window of frames is still unacknowledged. The caller gets 0 and can try again once an
    // acknowledgement has freed one.
    if (!f) {
        trace(r, 2, "nobuffers", true);
        return 0;
    }
    qlock(&r->sentq);
    if (r->nextsend == 0xFFFFFFFFu) {
        // Taking the last number would wrap next send to 0, after which no
        // acknowledgement could be told apart: refused before anything goes.
        qunlock(&r->sentq);
        qpush(&r->freeq, f);
        ERROR_SITE("cmn\\packet", "sendpacket");
        MAIN_FatalExit("sendpacket - SORRY, TOO MANY PACKETS HAVE BEEN SENT DURING THIS CONNECTION. (WOW!)\n");
        return 0;
    }
    f->sequence = r->nextsend++;
    f->countdown = -1;
    f->length = PACKET_HEADER + length;
    f->bytes[0] = PACKET_START;
    f->bytes[1] = uint8_t(length);
    // Only the low seven bits travel: sequence 130 goes out as 2, and the receiver widens it
    // again.
    f->bytes[2] = uint8_t(f->sequence & 0x7F);
    if (length)
        memcpy(f->bytes + PACKET_HEADER, data, size_t(length));
    bool written = transmit(r, f);
    traceframe(r, written ? "sent" : "busy", !written, f->sequence, f);
    // The lock is held from numbering to here, so no acknowledgement is processed before the frame
    // is on the queue. The answer is 1 even when the device refused the write, because the resend
    // walk will write the frame later.
    qinsert(&r->sentq, f);
    qunlock(&r->sentq);
    return 1;
}

int32_t packet_readyconnection(NetConnection *connection) {
    if (!connection || !connection->state)
        return 0;
    PacketRecord *r = record(connection);
    // Asks for room for the largest frame, so a yes holds for any payload length the connection
    // allows at this moment.
    return qlength(&r->freeq) > 0 && r->device->writespace(connection) >= PACKET_HEADER + r->maxpayload ? 1 : 0;
}

void packet_processconnection(NetConnection *connection) {
    if (!connection || !connection->state)
        return;
    PacketRecord *r = record(connection);
    trace(r, 5, "processconn", false);
    // One tick of silence. When the count runs out, the timeout callback answers with a new count
    // to go on waiting, or 0 to give up.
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
        return;   // the poll's notification heard the peer close
    // The allowance is 1 in the first tick after a new acknowledgement, 2 in the next and so on,
    // so a silent peer is not sent the whole window at once.
    ResendWalk walk = {r, r->resendbudget.fetch_add(1) + 1, false};
    qsafeiterate(&r->sentq, resendone, reinterpret_cast<uintptr_t>(&walk));
    // Comes after the walk, since a resent frame carries the acknowledgement and restarts the
    // timer. With ackdelay 3 and nothing else sent, the ticks see 3, 2, 1 and 0, and the fourth
    // sends a keep-alive. If the device lacks room, the timer stays below 0 and the next tick
    // tries again.
    int32_t taken = r->acktimer.fetch_sub(1);
    if (taken <= 0 && sendcontrol(r, PACKET_KEEPALIVE))
        trace(r, 3, "ACKt", false);
}

void packet_receivenotify(NetConnection *connection) {
    if (!connection || !connection->state || connection->inactivity == 0)
        return;
    PacketRecord *r = record(connection);
    trace(r, 5, "recvnotify", false);
    r->garbage = 0;
    bool data;
    // Reads and delivers until a read brings no data frame or the caller refuses a payload.
    // Delivery runs even when nothing was read, so earlier refusals are offered again.
    do {
        data = false;
        if (r->device->readcount(connection) > 0)
            data = readandparse(r);
        if (connection->inactivity == 0)
            return;
        if (!deliver(r))
            break;
    } while (data && connection->inactivity != 0);
    if (connection->inactivity == 0)
        return;
    bool gap = false;
    if (!r->gapchecked) {
        r->gapchecked = 1;
        // After delivery, a received frame that is not the next one due means something before it
        // is missing. A refused frame is itself nextreceive and so does not count as a gap.
        if (qlength(&r->receivedq) && qlowpriority(&r->receivedq) != r->nextreceive)
            gap = true;
    }
    if ((gap || r->garbage) && qlength(&r->waitingq)) {
        trace(r, 4, gap ? "bad#" : "grbg", true);
        // Names the lowest number still awaited: with 7 received and 5 and 6 missing, the NAK asks
        // for 5.
        if (sendcontrol(r, uint8_t(qlowpriority(&r->waitingq) & 0x7F)))
            trace(r, 3, "NAKt", true);
    }
}

int32_t closepacketconnection(NetConnection *connection) {
    if (!connection || !connection->state)
        return 0;
    PacketRecord *r = record(connection);
    trace(r, 1, "ClosePktConn", false);
    bool listed = CONN_takeactive(connection);
    if (listed) {
        if (connection->inactivity != 0) {
            // Cleared before the close frame goes out, so that notifications during the pauses
            // below return at once.
            connection->inactivity = 0;
            for (int32_t attempt = 0; attempt < 4; ++attempt) {
                // Up to four attempts are made, one tick apart, ending early once the close frame
                // is written or the poll reports failure.
                if (sendcontrol(r, PACKET_CLOSE) || r->device->poll(connection) == 0)
                    break;
                pausetick();
            }
            for (int32_t i = 0; i < 3; ++i)
                pausetick();
            r->device->close(connection);
        }
    } else if (connection->inactivity != 0) {
        consoleprintf("closepacketconnection - DID NOT FIND ACTIVE PKTCONN IN CONN LIST.\n");
    }
    // The shut-down list is checked in either case, so no entry there outlives the record. A
    // connection found on neither list is left untouched.
    if (!CONN_takeshutdown(connection) && !listed)
        return 0;
    // Read now because the destructor ends the record's life before the memory is released.
    bool owned = r->owned;
    releasequeues(r);
    r->~PacketRecord();
    if (owned)
        purgememadr(r);
    connection->state = nullptr;
    return 1;
}

// Appends to the text already in the buffer, which must be terminated. The eight lines take 18
// characters each, so an empty buffer needs 145 bytes for all of them.
int32_t packetstatustext(NetConnection *connection, char *text, int32_t size) {
    if (!connection || !connection->state || connection->type != &PacketReliableType || !connection->inactivity ||
        !text || size <= 0)
        return 0;
    PacketRecord *r = record(connection);
    qlock(&r->sentq);
    // The values are copied under the lock and formatted after it is released, so sends and
    // acknowledgements are not held up by the text work.
    const uint32_t values[8] = {r->nextsend,         r->lastack,           qlength(&r->freeq),
                                qlength(&r->sentq),  r->nextreceive,       r->nextwait,
                                qlength(&r->waitingq), qlength(&r->receivedq)};
    qunlock(&r->sentq);
    static const char *const formats[8] = {"nextsend %08x\n", "lastack  %08x\n", "numfree  %08x\n",
                                           "numsent  %08x\n", "nextrecv %08x\n", "nextwait %08x\n",
                                           "numwait  %08x\n", "numokay  %08x\n"};
    int32_t length = 0;
    for (int32_t i = 0; i < 8; ++i)
        length = appendtext(text, size, formats[i], values[i]);
    return length;
}

// Carries the output buffer through the queue walk and keeps the length reached so far.
struct ListWalk {
    char *text;
    int32_t size;
    int32_t length;
};

// Appends one 9-character line per frame; which is 0 for the sent queue, 1 for waiting and 2 for
// received. Unlike packetstatustext it does not test the inactivity count, so it also works on a
// connection that has been given up but still has its record.
int32_t packetsequencelist(NetConnection *connection, int32_t which, char *text, int32_t size) {
    if (!connection || !connection->state || connection->type != &PacketReliableType || !text || size <= 0 ||
        which < 0 || which > 2)
        return 0;
    PacketRecord *r = record(connection);
    Queue *q = which == 0 ? &r->sentq : which == 1 ? &r->waitingq : &r->receivedq;
    ListWalk walk = {text, size, int32_t(strnlen(text, size_t(size)))};
    qsafeiterate(q, [](void *element, uintptr_t user) -> int32_t {
        auto *w = reinterpret_cast<ListWalk *>(user);
        w->length = appendtext(w->text, w->size, "%08x\n", static_cast<PacketFrame *>(element)->sequence);
        return 1;
    }, reinterpret_cast<uintptr_t>(&walk));
    return walk.length;
}
