#include "net/connect.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "cmn/abort.h"
#include "cmn/systask.h"
#include "net/netcapture.h"
#include "net/packet.h"
#include "win/threads.h"
#include "win/timer.h"

const ConnType *ConnPacketReliable = &PacketReliableType;
const ConnType *ConnPacketUnreliable = &PacketUnreliableType;

namespace {

Queue g_active;     // every connection a type holds open
Queue g_shutdown;   // shut down by their type, waiting for their owner's close
std::once_flag g_started;
// Connections of processed types; changed only under SurfaceLock, beside
// the handler it keeps registered.
std::atomic<int32_t> g_processed{0};

int32_t noabort(NetConnection *) { return 0; }
void noclosed(NetConnection *, NetConnection *) {}
int32_t notimeout(NetConnection *) { return 0; }
int32_t norecieve(NetConnection *, const void *, uint32_t) { return 0; }

void exitroutine() {
    CONN_restore();
    qfree(&g_active);
    qfree(&g_shutdown);
}

// Set while this thread runs a process step. The steps run under the
// secondary timer's table lock, which ranks below SurfaceLock, so an open
// or close reached from one would take the locks in the wrong order; debug
// builds report it instead of risking the deadlock.
thread_local bool t_inprocess = false;

bool misusedinprocess(const char *function) {
#ifndef NDEBUG
    if (t_inprocess) {
        ERROR_SITE("cmn\\connect", function);
        MAIN_FatalExit("%s - CALLED FROM A PROCESS STEP, WHICH MUST NOT TAKE SURFACELOCK.\n", function);
        return true;
    }
#else
    (void)function;
#endif
    return false;
}

// One connection more or less that needs processing; the handler is
// registered at the first and removed at the last, under SurfaceLock.
void countprocessed(int32_t change) {
    enterlock(SurfaceLock);
    int32_t before = g_processed.fetch_add(change);
    if (before == 0 && change > 0)
        addlowtimer(CONN_processall);
    else if (before + change == 0)
        removelowtimer(CONN_processall);
    leavelock(SurfaceLock);
}

int32_t processone(void *element, uintptr_t) {
    auto *connection = static_cast<NetConnection *>(element);
    if (connection->type && connection->type->process) {
        t_inprocess = true;
        connection->type->process(connection);
        t_inprocess = false;
    }
    return 1;
}

// A close that left its record listed: off the list, and the report.
void checkunlisted(Queue *list, NetConnection *connection) {
    if (!qremove(list, connection))
        return;
    ERROR_SITE("cmn\\connect", "restorepacketlayer");
    MAIN_FatalExit("restorepacketlayer -- CONNECTION %08x NOT REMOVED FROM LIST BY CLOSE.\n",
                   uint32_t(reinterpret_cast<uintptr_t>(connection)));
}

// Held around every change of the lists: the process walk runs under the
// secondary timer's lock and follows the links without the lists' own, so
// a list may change only where no walk is under way (or from the walk's own
// step, on its thread, which the walk notices and stops for).
struct WalkGuard {
    LockRecord *lock;
    WalkGuard() : lock(LowTimerLock.load()) {
        if (lock)
            enterlock(lock);
    }
    ~WalkGuard() {
        if (lock)
            leavelock(lock);
    }
};

}  // namespace

void CONN_init() {
    std::call_once(g_started, [] {
        initthreads();
        qinit(&g_active, nullptr, 0);
        qinit(&g_shutdown, nullptr, 0);
        std::atexit(exitroutine);
        netcapturesetup();
    });
}

int32_t CONN_open(NetConnection *connection, const ConnType *type, const PacketDevice *device, int32_t size,
                  uint32_t options) {
    CONN_init();
    if (!type || !type->open || misusedinprocess("CONN_open"))
        return 0;
    // A connected record is the type's to refuse (its misuse report); the
    // layer leaves its callbacks, filters and lists as they are.
    if (connection && connection->inactivity != 0 && connection->state)
        return type->open(connection, device, size, options);
    bool processed = false;
    if (connection) {
        if (!connection->ackdelay)
            connection->ackdelay = CONN_DEFAULTACK;
        if (!connection->nakrepeat)
            connection->nakrepeat = CONN_DEFAULTNAK;
        if (!connection->resend)
            connection->resend = CONN_DEFAULTRESEND;
        if (!connection->waitabort)
            connection->waitabort = noabort;
        if (!connection->closed)
            connection->closed = noclosed;
        if (!connection->timeout)
            connection->timeout = notimeout;
        if (!connection->receive)
            connection->receive = norecieve;
        connection->type = type;
        connection->layer = nullptr;
        processed = type->process != nullptr;
        if (processed)
            countprocessed(1);
    }
    int32_t result = type->open(connection, device, size, options);
    if (connection && !result) {
        // A failed open leaves the record closed, whatever the type did.
        CONN_unlist(connection);
        connection->state = nullptr;
        connection->inactivity = 0;
        if (processed)
            countprocessed(-1);
    }
    return result;
}

int32_t CONN_ready(NetConnection *connection) {
    if (!connection || !connection->type || connection->inactivity == 0)
        return 0;
    if (!connection->type->ready)
        return -1;
    return connection->type->ready(connection);
}

int32_t CONN_close(NetConnection *connection) {
    if (!connection || !connection->state || !connection->type || !connection->type->close)
        return 0;
    if (misusedinprocess("CONN_close"))
        return 0;
    const ConnType *type = connection->type;
    int32_t result = type->close(connection);
    if (result) {
        if (type->process)
            countprocessed(-1);
        CONN_freefilters(connection);
    }
    if (isthread(THREAD_MAIN))
        runsystemtasks(0);
    return result;
}

void CONN_restore() {
    CONN_init();
    while (auto *connection = static_cast<NetConnection *>(qfindindex(&g_active, 0))) {
        CONN_close(connection);
        // A close that leaves the head in place would make this loop forever.
        checkunlisted(&g_active, connection);
    }
    while (auto *connection = static_cast<NetConnection *>(qfindindex(&g_shutdown, 0))) {
        CONN_close(connection);
        checkunlisted(&g_shutdown, connection);
    }
}

void CONN_processall() {
    // A step that shuts a connection down changes the list and ends the
    // walk; the rest are reached on the next tick, none twice in one.
    qiterate(&g_active, processone, 0);
}

void CONN_listactive(NetConnection *connection) {
    CONN_init();
    WalkGuard guard;
    CONN_unlist(connection);
    qbottom(&g_active, connection);
}

void CONN_listshutdown(NetConnection *connection) {
    CONN_init();
    WalkGuard guard;
    CONN_unlist(connection);
    qbottom(&g_shutdown, connection);
}

void CONN_unlist(NetConnection *connection) {
    CONN_init();
    WalkGuard guard;
    if (!qremove(&g_active, connection))
        qremove(&g_shutdown, connection);
}

int32_t CONN_takeactive(NetConnection *connection) {
    CONN_init();
    WalkGuard guard;
    return qremove(&g_active, connection);
}

int32_t CONN_takeshutdown(NetConnection *connection) {
    CONN_init();
    WalkGuard guard;
    return qremove(&g_shutdown, connection);
}

uint32_t CONN_activecount() {
    CONN_init();
    return qlength(&g_active);
}

uint32_t CONN_shutdowncount() {
    CONN_init();
    return qlength(&g_shutdown);
}

int32_t CONN_processedcount() { return g_processed.load(); }
