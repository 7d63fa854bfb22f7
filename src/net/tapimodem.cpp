/*
 * Carries packet connections over a telephone call, placed or answered through the telephony
 * backend. tapiopen starts modemthread, which opens the line, dials or waits, and feeds line
 * events to MODEM_LineCallback until the area's up flag is cleared. The callback records the
 * outcome in the shared state M; once connected, tapiopen turns the call's descriptor into a
 * serial port that the read and write operations use. The thread does the closing and freeing
 * itself as it ends, so MODEM_StopThread asks it to stop and waits. One call can exist at a time.
 */
#include "net/tapimodem.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "net/telephony.h"
#include "win/comm.h"
#include "win/threads.h"

TapiWaits TapiWaitTimes;

namespace {

struct ModemLine {
    int32_t device;
    char *name;   // a block "tapiname"
};

// Shared by the connection's caller and modemthread. The atomics pass progress between them; the
// plain fields rely on the order in which started and event are set.
struct ModemState {
    ModemLine *list;   // block "modemBuf", MODEM_MAXLINES entries
    int32_t count;
    int32_t mode;      // 1 answer, 0 dial
    int32_t selected;  // device id, -1 none
    void *caps;        // block "tapiLineDevCaps"
    int32_t lineopen;
    int32_t initialised;
    int32_t datastream;   // the connected call's descriptor, -1 none
    std::atomic<uint32_t> callstate;
    // Set to 1 when the call's outcome is known, which ends the wait in tapiopen.
    std::atomic<int32_t> event;
    // Set once the thread is past its start, whether that worked or not.
    std::atomic<int32_t> started;
    std::atomic<int32_t> running;
    NetConnection *connection;
    ConnNotify poll;
    ThreadRecord thread;
    char status[128];
};
ModemState M = {nullptr, 0, 0, -1, nullptr, 0, 0, -1, {0}, {0}, {0}, {0}, nullptr, nullptr, {}, ""};

TapiArea *area(NetConnection *c) { return CONN_devicearea<TapiArea>(c); }

void pause(uint32_t ms) {
    if (ms)
        threadsleep(ms);
}

void settext(const char *text) {
    strncpy(M.status, text, sizeof M.status - 1);
    M.status[sizeof M.status - 1] = 0;
}

int32_t initialize() {
    // A negative count is a failure, but zero lines still counts as initialised and needs
    // shutdownlayer.
    int32_t count = TEL_Backend()->initialize();
    if (count < 0)
        return -1;
    M.initialised = 1;
    return count;
}

void shutdownlayer() {
    if (M.initialised)
        TEL_Backend()->shutdown();
    M.initialised = 0;
}

// Can run more than once for one call, as when modemstart fails early and modemthread cleans up
// again: each item is marked closed or null after its release, so a second pass finds nothing to
// do.
void modemshutdown() {
    pause(TapiWaitTimes.shutdown);
    if (M.lineopen) {
        TEL_Backend()->close();
        M.lineopen = 0;
    }
    if (M.connection && area(M.connection)->port >= 0) {
        serialclose(area(M.connection)->port);
        area(M.connection)->port = -1;
    }
    // Still set only when no serial port took the descriptor over, so it is closed once.
    if (M.datastream >= 0)
        close(M.datastream);
    M.datastream = -1;
    MODEM_FreeLineBlock();
    MODEM_FreeLineList();
    shutdownlayer();
}

int32_t openline() {
    if (M.selected < 0)
        return 0;
    TelLine line{};
    if (!TEL_Backend()->line(M.selected, &line))
        return 0;
    if (!TEL_Backend()->open(M.selected, M.mode))
        return 0;
    M.lineopen = 1;
    return 1;
}

// Started twice, as a modem that was reconfigured on the first open needs;
// the probe between finds nothing to reconfigure here.
uint32_t modemstart(int32_t mode) {
    M.callstate.store(MODEM_STARTING);
    if (M.selected < 0)
        return MODEM_STARTFAILED;
    // The first open uses answer mode whatever was asked for; the requested mode is set for the
    // second.
    M.mode = 1;
    int32_t count = initialize();
    if (count <= 0) {
        modemshutdown();
        return count < 0 ? MODEM_STARTFAILED : MODEM_NOLINES;
    }
    if (!openline()) {
        modemshutdown();
        return MODEM_STARTFAILED;
    }
    if (M.lineopen) {
        TEL_Backend()->close();
        M.lineopen = 0;
    }
    shutdownlayer();
    pause(TapiWaitTimes.restart);
    M.mode = mode;
    // Failures from here on return without closing anything; modemthread calls modemshutdown for a
    // non-zero result.
    if (initialize() <= 0)
        return MODEM_STARTFAILED;
    if (!openline())
        return MODEM_STARTFAILED;
    return 0;
}

// Turns a list index into a device id. They differ when lines were left out: with data modems at
// devices 0 and 2, index 1 selects device 2.
int32_t modemselect(int32_t index) {
    if (!M.list)
        MODEM_List();
    if (index < 0 || index >= M.count || !M.list)
        return 0;
    M.selected = M.list[index].device;
    return 1;
}

void modemthread(void *) {
    NetConnection *c = M.connection;
    TapiArea *a = area(c);
    M.running.store(1);
    if (!modemselect(a->index)) {
        // The state is stored before started, because tapiopen reads it as soon as started is
        // seen. The same order holds on the other ways out.
        M.callstate.store(MODEM_NOTLISTED);
        M.started.store(1);
        M.running.store(0);
        return;
    }
    // A number means dial; none, or an empty one, means wait for a call.
    bool dial = a->number && a->number[0];
    uint32_t result = modemstart(dial ? 0 : 1);
    if (result) {
        M.callstate.store(result);
        modemshutdown();
        M.started.store(1);
        M.running.store(0);
        return;
    }
    M.callstate.store(MODEM_WAITING);
    bool dialled = true;
    if (dial && !TEL_Backend()->makecall(a->number)) {
        M.callstate.store(MODEM_REQUESTFAILED);
        dialled = false;
    }
    a->up = dialled ? 1 : 0;
    // tapiopen set event to 1, and it is cleared only here, so a start that failed above skips the
    // wait for a call. It must come before started, or tapiopen could read the old 1 and take the
    // call as settled.
    M.event.store(0);
    M.started.store(1);
    while (a->up) {
        TelEvent e;
        // TEL_WAKE carries no news: it ends the wait so that the loop tests up again.
        if (TEL_Wait(&e, 1) && e.message != TEL_WAKE)
            MODEM_LineCallback(M.selected, e.message, 0, e.param1, e.param2, e.param3);
    }
    // The call is dropped while the line is still open, as modemshutdown closes it.
    TEL_Backend()->drop();
    settext("Hangup - lineDrop processed\n");
    modemshutdown();
    TEL_Flush();
    // Cleared last, since MODEM_StopThread takes it as the sign that port, line and list are
    // released.
    M.running.store(0);
}

// True when the wait should end: system tasks answered below zero, or the connection's own abort
// callback said so.
bool giveup(NetConnection *c) {
    if (isthread(THREAD_MAIN) && int32_t(runsystemtasks(0)) < 0)
        return true;
    return c->waitabort && c->waitabort(c) != 0;
}

}  // namespace

int32_t MODEM_List() {
    int32_t count = initialize();
    // Failure and no lines both answer 0, and in both cases a list built earlier stays as it is.
    if (count < 0)
        return 0;
    if (count == 0) {
        pause(TapiWaitTimes.list);
        shutdownlayer();
        return 0;
    }
    // Also sets the count to 0, from where the loop below appends.
    MODEM_FreeLineList();
    M.list = static_cast<ModemLine *>(reservememadr("modemBuf", int32_t(sizeof(ModemLine) * MODEM_MAXLINES),
                                                    DefaultMemType));
    if (!M.list) {
        shutdownlayer();
        return 0;
    }
    memset(M.list, 0, sizeof(ModemLine) * MODEM_MAXLINES);
    for (int32_t id = 0; id < count && M.count < MODEM_MAXLINES; ++id) {
        TelLine line{};
        if (!TEL_Backend()->line(id, &line) || !line.datamodem)
            continue;
        line.name[TEL_NAMEBYTES - 1] = 0;
        size_t length = strlen(line.name);
        char *name = static_cast<char *>(reservememadr("tapiname", int32_t(length + 1), DefaultMemType));
        // Out of memory ends the listing but keeps the lines found so far.
        if (!name)
            break;
        memcpy(name, line.name, length + 1);
        M.list[M.count++] = {id, name};
    }
    pause(TapiWaitTimes.list);
    shutdownlayer();
    return M.count;
}

// The name belongs to the list: it is gone after MODEM_FreeLineList, which a new MODEM_List and
// the end of a call both run. Copy it to keep it.
const char *MODEM_Name(int32_t index) {
    if (!M.list)
        MODEM_List();
    if (index < 0 || index >= M.count || !M.list)
        return nullptr;
    return M.list[index].name;
}

void MODEM_FreeLineList() {
    if (M.list) {
        for (int32_t i = 0; i < M.count; ++i)
            purgememadr(M.list[i].name);
        purgememadr(M.list);
    }
    M.list = nullptr;
    M.count = 0;
}

void MODEM_FreeLineBlock() {
    if (M.caps)
        purgememadr(M.caps);
    M.caps = nullptr;
}

uint32_t MODEM_CallState() { return M.callstate.load(); }
const char *MODEM_StatusText() { return M.status; }
int32_t MODEM_ThreadRunning() { return M.running.load(); }

void MODEM_LineCallback(int32_t, int32_t message, uintptr_t, int32_t param1, int32_t param2, int32_t param3) {
    char text[128];
    switch (message) {
    case TEL_CALLINFO:
        snprintf(text, sizeof text, "LINE_CALLINFO param1: %d param2: %d  param3: %d\n", param1, param2, param3);
        break;
    case TEL_CALLSTATE:
        snprintf(text, sizeof text, "LINE_CALLSTATE  param1: %d param2: %d  param3: %d\n", param1, param2, param3);
        break;
    case TEL_LINEDEVSTATE:
        snprintf(text, sizeof text, "LINE_DEVSTATE param1: %d  param2: %d  param3: %d\n", param1, param2, param3);
        break;
    case TEL_REPLY:
        snprintf(text, sizeof text, "LINE_REPLY  param1: %d param2: %d  param3: %d\n", param1, param2, param3);
        break;
    default:
        snprintf(text, sizeof text, "Unhandled message: %d param1: %d  param2: %d  param3: %d\n", message, param1,
                 param2, param3);
        break;
    }
    settext(text);
    // A reply matters only when it reports an error in param2; success says no more than that the
    // request was accepted, and the call states tell the rest.
    if (message == TEL_REPLY) {
        if (param2 != 0) {
            M.callstate.store(MODEM_REQUESTFAILED);
            M.event.store(1);
        }
        return;
    }
    if (message != TEL_CALLSTATE)
        return;
    switch (param1) {
    case TEL_STATE_IDLE:
        // Leaves the call state alone. An open still waiting then ends without MODEM_CONNECTED and
        // fails.
        M.event.store(1);
        break;
    case TEL_STATE_OFFERING:
        // Event stays 0 here, so tapiopen goes on waiting until the answered call reports
        // connected.
        TEL_Backend()->answer();
        break;
    case TEL_STATE_BUSY:
        M.callstate.store(MODEM_BUSY);
        M.event.store(1);
        break;
    case TEL_STATE_CONNECTED:
        // Taken once, so a repeated connected event does not overwrite a descriptor already held.
        if (M.datastream < 0)
            M.datastream = TEL_Backend()->datastream();
        // Descriptor, then state, then event: tapiopen reads the first two once it sees the third.
        M.callstate.store(MODEM_CONNECTED);
        M.event.store(1);
        break;
    case TEL_STATE_DISCONNECTED:
        // During an established call this is what ends it: the next tapipoll sees a state other
        // than connected and stops the thread.
        M.callstate.store(param2 == TEL_DISC_PICKUP     ? MODEM_PICKEDUP
                          : param2 == TEL_DISC_BUSY     ? MODEM_BUSY
                          : param2 == TEL_DISC_NOANSWER ? MODEM_NOANSWER
                                                        : MODEM_DISCONNECTED);
        M.event.store(1);
        break;
    default:
        break;
    }
}

void MODEM_StopThread() {
    if (!M.connection)
        return;
    if (M.running.load() || isthread(&M.thread)) {
        // Clearing up alone would leave the thread asleep in TEL_Wait, so an event is posted to
        // wake it.
        area(M.connection)->up = 0;
        TEL_Post({TEL_WAKE, 0, 0, 0});
        while (M.running.load() || isthread(&M.thread))
            threadsleep(1);
    }
}

int32_t tapiopenconnection(NetConnection *connection, int32_t size, uint32_t options) {
    if (connection) {
        int32_t hz = timerrate();
        // Values set by the caller are kept, apart from retries. A call gets longer defaults than
        // a serial cable: at a timer rate of 160, 40 ticks for resending instead of 16, and 6
        // retries instead of 3.
        if (!connection->ackdelay)
            connection->ackdelay = uint16_t(hz / 16);
        if (!connection->nakrepeat)
            connection->nakrepeat = uint16_t(hz / 4);
        if (!connection->resend)
            connection->resend = uint16_t(hz / 4);
        connection->retries = 6;
    }
    return CONN_open(connection, (options & 0xFF) ? ConnPacketReliable : ConnPacketUnreliable, &TapiModemDevice,
                     size, options);
}

int32_t tapiopen(NetConnection *c, ConnNotify poll) {
    TapiArea *a = area(c);
    if (M.running.load() || isthread(&M.thread))
        return 0;   // one call at a time
    M.connection = c;
    M.poll = poll;
    M.callstate.store(MODEM_STARTING);
    a->port = -1;
    a->up = 0;
    // Starts as settled, so that a thread failing before it dials does not leave the wait below
    // hanging.
    M.event.store(1);
    M.started.store(0);
    // Events left from an earlier call must not be taken for this one's.
    TEL_Flush();
    initthreads();
    PlatHandle thread;
    {
        enterlock(SurfaceLock);
        thread = createparamthread(modemthread, nullptr, 0, 1, 0, &M.thread);
        leavelock(SurfaceLock);
    }
    if (!thread) {
        M.callstate.store(MODEM_NOTHREAD);
        return 0;
    }
    // Also ends when the thread is gone without having set started.
    while (!M.started.load() && (M.running.load() || isthread(&M.thread)))
        threadsleep(1);
    uint32_t tick = uint32_t(1000 / timerrate());
    while (!M.event.load()) {
        // Besides the caller giving up, a failed dial ends the wait: it clears up and leaves event
        // at 0.
        if (giveup(c) || !a->up)
            break;
        threadsleep(tick);
    }
    // An event alone is not success: busy, no answer and a failed request set it too.
    if (!M.event.load() || M.callstate.load() != MODEM_CONNECTED) {
        MODEM_StopThread();
        return 0;
    }
    // While the port has not taken the descriptor, M.datastream keeps it and modemshutdown closes
    // it.
    if (a->up && M.datastream >= 0) {
        a->port = serialopenhandle(-1, M.datastream);
        if (a->port >= 0)
            M.datastream = -1;   // the port owns it now
    }
    if (a->port < 0) {
        MODEM_StopThread();
        return 0;
    }
    return a->up;
}

int32_t tapiclose(NetConnection *) {
    MODEM_StopThread();
    return 1;
}

int32_t tapipoll(NetConnection *c) {
    TapiArea *a = area(c);
    // Stopping the thread clears up, so the 0 answered below shuts the connection down.
    if (M.callstate.load() != MODEM_CONNECTED)
        MODEM_StopThread();
    else if (M.poll && a->port >= 0 && serialreadcount(a->port) > 0)
        M.poll(c);
    return a->up;
}

namespace {
// Until the call has a port, and after it is closed, these operations answer 0 instead of passing
// port -1 on.
int32_t tapiwritespace(NetConnection *c) { return area(c)->port >= 0 ? serialwritespace(area(c)->port) : 0; }
int32_t tapireadcount(NetConnection *c) { return area(c)->port >= 0 ? serialreadcount(area(c)->port) : 0; }
int32_t tapiread(NetConnection *c, void *buffer, int32_t length) {
    if (area(c)->port < 0)
        return 0;
    int32_t n = serialread(area(c)->port, length, buffer);
    // The sign is dropped, so the caller gets a plain byte count.
    return n < 0 ? -n : n;
}
int32_t tapiwrite(NetConnection *c, const void *data, int32_t length) {
    return area(c)->port >= 0 ? serialwrite(area(c)->port, length, data) : 0;
}
}  // namespace

const PacketDevice TapiModemDevice = {tapiopen, tapiclose, tapipoll, tapiwritespace, tapireadcount, tapiread,
                                      tapiwrite, 0, 0, 0};
