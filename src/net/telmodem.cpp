/*
 * Drives telephony lines over modems on serial ports, with one port open at a time. modemopen
 * copies a line's settings, opens and initialises its port, and from then on g_openport marks the
 * line in use until modemclose. Answering or dialling starts a worker thread in awaitcall, which
 * turns the modem's result codes into events on the telephony queue. stopworker ends that thread
 * before a new call's worker is started or the port is closed.
 */
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "net/modem.h"
#include "net/telephony.h"
#include "win/comm.h"
#include "win/threads.h"

namespace {

struct ModemLineSetting {
    int32_t port;
    char name[TEL_NAMEBYTES];
    char init[MODEM_MAXCOMMAND + 1];
};

std::mutex g_lock;
ModemLineSetting g_lines[TEL_MODEMLINES];
int32_t g_count = 0;
int32_t g_openport = -1;
std::thread g_worker;
std::atomic<int32_t> g_stop{0};

void stopworker() {
    // Both flags stay raised until the join, so the worker cannot miss them however late it looks.
    g_stop.store(1);
    ModemCancel.store(1);
    if (g_worker.joinable())
        g_worker.join();
    ModemCancel.store(0);
    g_stop.store(0);
}

// Waits for the call's result and reports it as the telephony layer does.
void awaitcall(int32_t port, bool answer) {
    for (;;) {
        if (g_stop.load())
            return;
        int32_t code = modemresponse(port, 100);
        // g_stop is read again because the stop may have come while modemresponse waited; a
        // dropped call then posts no event.
        if (g_stop.load() || code == -3)
            return;
        if (code == -1 || code == 0 || code == 2)
            continue;   // nothing yet, OK, RING
        if (code == 1 || code == 5 || code >= 10) {
            // The modem picks up by itself, so the offer is only reported once the connection
            // stands; posting it first still gives the owner the order offering, connected.
            if (answer)
                TEL_Post({TEL_CALLSTATE, TEL_STATE_OFFERING, 0, 0});
            TEL_Post({TEL_CALLSTATE, TEL_STATE_CONNECTED, 0, 0});
            return;
        }
        switch (code) {
        case 7: TEL_Post({TEL_CALLSTATE, TEL_STATE_BUSY, 0, 0}); return;
        case 8: TEL_Post({TEL_CALLSTATE, TEL_STATE_DISCONNECTED, TEL_DISC_NOANSWER, 0}); return;
        case 3: TEL_Post({TEL_CALLSTATE, TEL_STATE_DISCONNECTED, TEL_DISC_NORMAL, 0}); return;
        default: TEL_Post({TEL_REPLY, 1, -1, 0}); return;   // NO DIALTONE, ERROR
        }
    }
}

int32_t modeminitialize() {
    std::lock_guard lock(g_lock);
    return g_count;
}

int32_t modemline(int32_t id, TelLine *out) {
    std::lock_guard lock(g_lock);
    if (id < 0 || id >= g_count)
        return 0;
    out->id = id;
    memcpy(out->name, g_lines[id].name, TEL_NAMEBYTES);
    out->datamodem = 1;
    return 1;
}

int32_t modemopen(int32_t id, int32_t answer) {
    // A copy taken under the lock, so the slow serial and modem work below runs without holding
    // g_lock.
    ModemLineSetting line;
    {
        std::lock_guard lock(g_lock);
        if (id < 0 || id >= g_count || g_openport >= 0)
            return 0;
        line = g_lines[id];
    }
    serialopen(line.port);
    if (!serialisopen(line.port))
        return 0;
    serialset(line.port, 13, 0, 0, 3);
    ModemCancel.store(0);
    // An empty init, which TEL_ModemLine stores for null, becomes "AT". A failed initialisation
    // closes the port and leaves g_openport unset, so another open can follow.
    if (modeminit(line.port, line.init[0] ? line.init : "AT") != 0) {
        serialclose(line.port);
        return 0;
    }
    g_openport = line.port;
    if (answer) {
        modemanswer(line.port);
        g_worker = std::thread(awaitcall, line.port, true);
    }
    return 1;
}

int32_t modemmakecall(const char *number) {
    if (g_openport < 0 || !number || !number[0])
        return 0;
    if (!modemdial(g_openport, number, nullptr, 1))
        return 0;
    // The old worker is joined before g_worker is assigned, since replacing a joinable std::thread
    // terminates the program.
    stopworker();
    g_worker = std::thread(awaitcall, g_openport, false);
    return 1;
}

int32_t modemanswercall() { return g_openport >= 0 ? 1 : 0; }   // the modem answered on its own

void modemdrop() { stopworker(); }

int32_t modemdatastream() {
    if (g_openport < 0)
        return -1;
    int fd = serialhandle(g_openport);
    // A duplicate, so the caller can close its descriptor while modemclose still closes the port's
    // own.
    return fd < 0 ? -1 : dup(fd);
}

void modemclose() {
    stopworker();
    if (g_openport >= 0)
        serialclose(g_openport);
    g_openport = -1;
}

void modemshutdown() { modemclose(); }

}  // namespace

const TelBackend TelModem = {
    .name = "modem",
    .initialize = modeminitialize,
    .line = modemline,
    .open = modemopen,
    .makecall = modemmakecall,
    .answer = modemanswercall,
    .drop = modemdrop,
    .datastream = modemdatastream,
    .close = modemclose,
    .shutdown = modemshutdown,
};

void TEL_ModemLinesClear() {
    std::lock_guard lock(g_lock);
    g_count = 0;
}

int32_t TEL_ModemLine(int32_t port, const char *name, const char *init) {
    std::lock_guard lock(g_lock);
    if (g_count >= TEL_MODEMLINES)
        return -1;
    ModemLineSetting &line = g_lines[g_count];
    line.port = port;
    strncpy(line.name, name ? name : "", TEL_NAMEBYTES - 1);
    // strncpy writes no NUL when the text fills its limit, so the last byte is set by hand.
    line.name[TEL_NAMEBYTES - 1] = 0;
    strncpy(line.init, init ? init : "", MODEM_MAXCOMMAND);
    line.init[MODEM_MAXCOMMAND] = 0;
    return g_count++;
}
