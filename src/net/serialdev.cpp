/*
 * Carries packet connections over a serial port, through the operation table SerialDevice.
 * serialopenconnection fills in the timings and passes that table to CONN_open; the open then sets
 * up the port and probes for a modem, and the poll tells the connection when bytes wait. The
 * area's open flag is the shared state: it is set last in the open, and poll and close go by it.
 */
#include <atomic>

#include "cmn/capture.h"
#include "cmn/ticks.h"
#include "net/ipxdev.h"
#include "net/modem.h"
#include "win/comm.h"

namespace {

// One serial connection at a time keeps the notification.
std::atomic<ConnNotify> g_notify{nullptr};

SerialArea *area(NetConnection *c) { return CONN_devicearea<SerialArea>(c); }

int32_t serialdevopen(NetConnection *c, ConnNotify notify) {
    SerialArea *s = area(c);
    g_notify.store(notify);
    s->open = 0;
    ModemCancel.store(0);
    if (s->port >= 0 && s->port < SERIAL_PORTS)
        serialopen(s->port);
    // A port number out of range and a port that failed to open end alike, with nothing left to
    // close.
    if (s->port < 0 || s->port >= SERIAL_PORTS || !serialisopen(s->port)) {
        if (PacketCaptureLevel.load() >= 1)
            capturedata("InvalidSerialPort", nullptr, nullptr, 0, 1, 0);
        return 0;
    }
    serialset(s->port, s->speed, s->parity, s->stop, s->data);
    serialpurgein(s->port);
    serialpurgeout(s->port);
    // A serial cable is never made through a modem.
    if (modemattention(s->port)) {
        serialclose(s->port);
        return 0;
    }
    ModemCancel.store(0);
    // The modem probe may leave bytes behind; they are dropped so that they are not parsed as
    // frames.
    serialpurgein(s->port);
    s->open = 1;
    return 1;
}

int32_t serialdevclose(NetConnection *c) {
    SerialArea *s = area(c);
    if (s->open)
        serialclose(s->port);
    s->open = 0;
    return 1;
}

int32_t serialdevpoll(NetConnection *c) {
    SerialArea *s = area(c);
    ConnNotify notify = g_notify.load();
    // Arrival is noticed here, so data waits until the connection is polled.
    if (notify && s->open && serialreadcount(s->port) > 0)
        notify(c);
    return s->open;
}

int32_t serialdevspace(NetConnection *c) { return serialwritespace(area(c)->port); }
int32_t serialdevcount(NetConnection *c) { return serialreadcount(area(c)->port); }
int32_t serialdevread(NetConnection *c, void *buffer, int32_t length) {
    return serialread(area(c)->port, length, buffer);
}
int32_t serialdevwrite(NetConnection *c, const void *data, int32_t length) {
    return serialwrite(area(c)->port, length, data);
}

}  // namespace

const PacketDevice SerialDevice = {serialdevopen, serialdevclose, serialdevpoll, serialdevspace,
                                   serialdevcount, serialdevread, serialdevwrite, 0, 0, 0};

int32_t serialopenconnection(NetConnection *connection, int32_t size, uint32_t options) {
    // The low byte of options is the window size, and zero picks the unreliable type.
    const ConnType *type = options & 0xFF ? ConnPacketReliable : ConnPacketUnreliable;
    if (connection) {
        // Timings the caller has set are kept, but retries is overwritten. At a timer rate of 160
        // the defaults are 10 ticks for the acknowledgement and 16 for the others.
        if (!connection->ackdelay)
            connection->ackdelay = uint16_t(timerrate() / 16);
        if (!connection->nakrepeat)
            connection->nakrepeat = uint16_t(timerrate() / 10);
        if (!connection->resend)
            connection->resend = uint16_t(timerrate() / 10);
        connection->retries = 3;
    }
    return CONN_open(connection, type, &SerialDevice, size, options);
}
