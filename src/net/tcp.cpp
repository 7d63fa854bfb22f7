/*
 * Carries length-prefixed messages over non-blocking TCP sockets, with one I/O thread per
 * listening instance. The thread accepts a caller into a single waiting slot, and an open either
 * claims that caller or connects out; it then puts the connection in the instance's served table,
 * which the thread polls. A send goes straight to the socket from the caller's thread, and the I/O
 * thread finishes what the socket did not take. Incoming messages are peeked, offered to the
 * receive chain and read off once accepted. SurfaceLock covers the table, the waiting slot and the
 * hand-over between threads. A connection dropped on an error still needs its close, which
 * releases the buffer.
 */
#include "net/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "net/localaddr.h"

namespace {

std::atomic<int32_t> g_starts{0};

// The initialiser is positional, so its order has to follow ConnType's fields.
const ConnType StreamType = {1, TCP_Open, TCP_Send, TCP_Ready, nullptr, TCP_Close};

// Holds SurfaceLock to the end of the enclosing scope, so the early returns and continues below
// release it as well. Copying is ruled out because a copy would leave the lock a second time.
struct SurfaceGuard {
    SurfaceGuard() { enterlock(SurfaceLock); }
    ~SurfaceGuard() { leavelock(SurfaceLock); }
    SurfaceGuard(const SurfaceGuard &) = delete;
    SurfaceGuard &operator=(const SurfaceGuard &) = delete;
};

TcpDevice *device(NetConnection *c) { return CONN_devicearea<TcpDevice>(c); }
TcpBuffer *buffer(NetConnection *c) { return static_cast<TcpBuffer *>(c->state); }

int32_t lasterror() { return TCP_ErrorCode(errno); }

// The value goes into s_addr unconverted, so both answers have to be in network byte order.
uint32_t bindaddress() {
    uint32_t loopback = NET_LoopbackAddress();
    return loopback ? loopback : htonl(INADDR_ANY);
}

// Non-blocking, kept alive and unbatched, as every stream socket here.
void tunesocket(int fd) {
    int on = 1;
    // The I/O thread sends and receives under SurfaceLock, so a blocking socket would hold up
    // every opener, sender and closer until its peer moved.
    ioctl(fd, FIONBIO, &on);
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void totcp(const sockaddr_in &in, uint16_t family, TcpAddress *out) {
    // TCP_SameAddress compares raw bytes, so the padding must be zero and not whatever was in the
    // caller's memory.
    memset(out, 0, sizeof *out);
    out->family = family;
    out->port = in.sin_port;
    out->ip = in.sin_addr.s_addr;
}

sockaddr_in tosockaddr(const TcpAddress &a) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = a.port;
    in.sin_addr.s_addr = a.ip;
    return in;
}

// Waits made by an opener: the wait-abort callback, and on the main thread
// the system tasks first, a negative answer giving up.
bool giveup(NetConnection *c) {
    // The answer is unsigned, and the cast brings back its sign. Openers on other threads skip
    // this and rely on waitabort alone; with no waitabort there, the wait has no way to be
    // abandoned.
    if (isthread(THREAD_MAIN) && int32_t(runsystemtasks(0)) < 0)
        return true;
    return c->waitabort && c->waitabort(c) != 0;
}

// One timer tick in whole milliseconds, rounded down: a rate of 60 gives 16. It paces the opener's
// waiting loops.
uint32_t tickms() { return uint32_t(1000 / timerrate()); }

// Takes the first free slot and answers false when all TCP_MAXSERVED are in use; TCP_Open then
// fails the connection. Call it under SurfaceLock, since the I/O thread walks the same table.
bool serve(TcpInstance *instance, NetConnection *c) {
    for (auto &slot : instance->served)
        if (!slot) {
            slot = c;
            return true;
        }
    return false;
}

// False means the connection was not in the table, which is harmless: the drop and close paths may
// both come here for the same connection.
bool unserve(TcpInstance *instance, NetConnection *c) {
    for (auto &slot : instance->served)
        if (slot == c) {
            slot = nullptr;
            return true;
        }
    return false;
}

bool isserved(const TcpInstance *instance, const NetConnection *c) {
    for (auto *slot : instance->served)
        if (slot == c)
            return true;
    return false;
}

// Storing -1 makes a second call do nothing, so the overlapping drop, close and free paths cannot
// close a descriptor number the system has since given to something else.
void closefd(int32_t *fd) {
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

// An error on a served connection: the socket goes, and the owner learns of
// it through the closed callback, the connection waiting on the shut-down
// list for its close. Under SurfaceLock.
void dropconnection(TcpInstance *instance, NetConnection *c) {
    closefd(&device(c)->socket);
    unserve(instance, c);
    // If the connection is no longer on the active list, a close has got to it first, and the
    // owner gets no callback.
    if (CONN_takeactive(c)) {
        c->inactivity = 0;
        if (c->closed)
            c->closed(c, c);
        CONN_listshutdown(c);
    }
}

// Hands the rest of the message to the socket: 1 progress or a wait, -1 error.
int32_t sendprogress(NetConnection *c) {
    TcpBuffer *b = buffer(c);
    if (!b || b->left == 0)
        return 1;
    // position counts from prefix and runs on into message, which directly follows it, so one
    // offset covers the whole frame. MSG_NOSIGNAL turns a write to a closed peer into an error
    // return where SIGPIPE would end the process.
    ssize_t n = send(device(c)->socket, b->prefix + b->position, b->left, MSG_NOSIGNAL);
    if (n < 0) {
        int32_t code = lasterror();
        if (code == TCP_ENOBUFS || code == TCP_EWOULDBLOCK)
            return 1;
        // Clears the unsent rest so that it is not offered to the broken socket again; the -1
        // makes the I/O thread drop the connection.
        b->left = 0;
        return -1;
    }
    b->position += uint32_t(n);
    b->left = uint16_t(b->left - n);
    return 1;
}

// Each pass ages the waiting caller, builds a poll set under the lock, polls without it, then
// handles the results one by one, taking the lock again for each. Leaving the lock during the poll
// lets openers and closers work meanwhile, which is why every result is checked against the served
// table before use.
void iothread(void *parameter) {
    auto *instance = static_cast<TcpInstance *>(parameter);
    while (!instance->stop.load()) {
        instance->running.store(1);
        bool callerwaits;
        {
            SurfaceGuard guard;
            if (instance->waiting >= 0) {
                // The request callback is asked again on each pass while the caller waits, under
                // SurfaceLock, so it should be quick and may withdraw its consent later.
                bool keep = !instance->request ||
                            instance->request(instance->service, &instance->waitingaddress) != 0;
                // The signed difference stays right when the tick counter wraps: a deadline of 5
                // seen at tick 0xFFFFFFFE gives -7, not yet due, and at tick 6 gives 1, expired.
                if (keep && int32_t(TimerTicks.load() - instance->waitingdeadline) > 0)
                    keep = false;
                if (!keep)
                    closefd(&instance->waiting);
            }
            callerwaits = instance->waiting >= 0;
        }

        pollfd fds[TCP_MAXSERVED + 1];
        NetConnection *conns[TCP_MAXSERVED + 1];
        int count = 0;
        {
            SurfaceGuard guard;
            // There is room for one waiting caller. While it is taken the listener stays out of
            // the poll, so further callers queue in the system's backlog and accept cannot
            // overwrite the slot.
            if (!callerwaits) {
                fds[count] = {instance->listener, POLLIN, 0};
                conns[count++] = nullptr;
            }
            for (auto *c : instance->served) {
                if (!c || device(c)->socket < 0)
                    continue;
                short events = POLLIN | POLLRDHUP;
                // Writability is asked for only while bytes are left over. An idle socket is
                // nearly always writable and would make the poll return at once on every pass.
                if (buffer(c) && buffer(c)->left)
                    events |= POLLOUT;
                fds[count] = {device(c)->socket, events, 0};
                conns[count++] = c;
            }
        }
        if (count == 0) {
            // Reached when a caller is waiting and no connection has a socket to poll; without the
            // sleep this loop would spin.
            threadsleep(1);
            continue;
        }
        // The time limit also bounds how long a stop request, a newly served connection or newly
        // left-over bytes go unnoticed.
        int ready = poll(fds, nfds_t(count), TCP_SELECTMS);
        if (ready <= 0)
            continue;

        bool refused = false;
        for (int i = 0; i < count; ++i) {
            if (!fds[i].revents)
                continue;
            if (!conns[i]) {
                sockaddr_in from{};
                socklen_t fromlength = sizeof from;
                int fd = accept(instance->listener, reinterpret_cast<sockaddr *>(&from), &fromlength);
                if (fd < 0) {
                    int32_t code = lasterror();
                    // These mean the caller went away or the call was interrupted. The last two
                    // have no transport code of their own, so errno is tested directly. Any other
                    // accept error ends the thread after this pass.
                    if (code == TCP_EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR)
                        continue;
                    instance->stop.store(1);
                    continue;
                }
                tunesocket(fd);
                SurfaceGuard guard;
                // The slot is still empty here: this thread alone fills it, and the listener was
                // polled because it was empty. Others can only clear it.
                instance->waiting = fd;
                totcp(from, 0, &instance->waitingaddress);
                // At a timer rate of 60 this is 240 ticks from now.
                instance->waitingdeadline = TimerTicks.load() + uint32_t(TCP_CALLERTICKS * timerrate());
                continue;
            }
            NetConnection *c = conns[i];
            SurfaceGuard guard;
            // A close on the opener's thread may have taken it since the poll.
            if (!isserved(instance, c) || device(c)->socket != fds[i].fd)
                continue;
            bool failed = false;
            if (fds[i].revents & POLLIN) {
                // Takes at most one message per connection and pass, so a busy peer cannot starve
                // the others. Poll reports the socket again while bytes remain.
                int32_t r = TCP_ReceiveMessage(c, instance->receivecallback, instance->service);
                // A part message from a peer that has stopped sending will
                // never be whole.
                failed = r < 0 || (r == 0 && (fds[i].revents & POLLRDHUP));
                refused = refused || r == 2;
            }
            if (!failed && (fds[i].revents & POLLOUT))
                failed = sendprogress(c) < 0;
            if (!failed && (fds[i].revents & (POLLERR | POLLNVAL)))
                failed = true;
            // A hang-up with bytes still unread is read out first; the
            // peek of nothing then finds the close.
            if (!failed && (fds[i].revents & POLLHUP) && !(fds[i].revents & POLLIN))
                failed = true;
            if (failed)
                dropconnection(instance, c);
        }
        // A message the receive chain refused stays readable: no hot spin.
        if (refused)
            threadsleep(1);
    }
    instance->running.store(0);
}

void freeinstance(TcpInstance *instance) {
    closefd(&instance->listener);
    closefd(&instance->waiting);
    instance->~TcpInstance();
    purgememadr(instance);
}

// Stops the I/O thread and waits for it before touching the connections, so the table is no longer
// being walked when they are dropped and the block is freed. On the main thread the wait keeps
// system tasks running. The connections themselves stay with their owners, who still have to close
// them.
bool closeinstance(TcpInstance *instance) {
    instance->stop.store(1);
    while (instance->running.load() || isthread(&instance->thread)) {
        if (isthread(THREAD_MAIN))
            runsystemtasks(0);
        threadsleep(1);
    }
    // Connections still open on it lose their stream now, as on an error,
    // and forget the instance, so their close never reaches the freed block.
    {
        SurfaceGuard guard;
        for (auto *c : instance->served)
            if (c) {
                dropconnection(instance, c);
                device(c)->instance = nullptr;
            }
    }
    freeinstance(instance);
    return true;
}

// The opener's connect loop: 1 connected (socket in the device), 0 given up.
int32_t connectout(NetConnection *c) {
    TcpDevice *d = device(c);
    sockaddr_in to = tosockaddr(d->peer);
    for (;;) {
        if (giveup(c))
            return 0;
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any);
        tunesocket(fd);
        if (connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0) {
            d->socket = fd;
            return 1;
        }
        int32_t code = errno == EINPROGRESS ? TCP_EWOULDBLOCK : lasterror();
        if (code == TCP_EWOULDBLOCK) {
            // Stored before the connection is made, so that the exits below can close it through
            // the device and leave -1 there.
            d->socket = fd;
            for (;;) {
                if (giveup(c)) {
                    closefd(&d->socket);
                    return 0;
                }
                pollfd p = {fd, POLLOUT, 0};
                // This is 0.1 ms, practically a look without waiting; the sleep at the end of the
                // loop does the pacing, so giveup is asked about once per tick.
                timespec brief = {0, 100000};
                int n = ppoll(&p, 1, &brief, nullptr);
                if (n < 0) {
                    closefd(&d->socket);
                    return 0;
                }
                if (n > 0) {
                    int err = 0;
                    socklen_t length = sizeof err;
                    // Writability alone does not mean success: a failed connect reports it too,
                    // and the pending socket error tells the two apart.
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length);
                    if (err == 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP)))
                        return 1;
                    // The outcome of a connect that finished late. A refused or unreachable peer
                    // is tried again, while a timeout, for instance, maps to TCP_EOTHER and ends
                    // the open.
                    int32_t late = TCP_ErrorCode(err);
                    closefd(&d->socket);
                    if (late == TCP_ECONNREFUSED || late == TCP_ENETUNREACH || late == TCP_EHOSTUNREACH)
                        break;   // refused: a new attempt
                    return 0;
                }
                threadsleep(tickms());
            }
            fd = -1;
        } else {
            close(fd);
            // A refusal comes back at once on this system where the socket
            // interface it was written for reports it later; either way the
            // caller means to wait for the listener, so it is tried again.
            switch (code) {
            case TCP_EFAULT: case TCP_EINVAL: case TCP_EAFNOSUPPORT: case TCP_EADDRINUSE:
            case TCP_EADDRNOTAVAIL: case TCP_ENETDOWN: case TCP_EISCONN: case TCP_EHOSTDOWN:
                return 0;
            default:
                break;
            }
        }
        threadsleep(tickms());
    }
}

}  // namespace

const ConnType *ConnStream = &StreamType;

// Folds system errors into the codes the callers compare. ENOMEM counts as a lack of buffers, so a
// send that meets it is retried and the connection kept. Errors without a case, such as
// ECONNRESET, become TCP_EOTHER.
int32_t TCP_ErrorCode(int systemerror) {
    switch (systemerror) {
    case 0: return 0;
    case EAGAIN: case EINPROGRESS: case EALREADY: return TCP_EWOULDBLOCK;
    case ENOBUFS: case ENOMEM: return TCP_ENOBUFS;
    case ECONNREFUSED: return TCP_ECONNREFUSED;
    case ENETUNREACH: return TCP_ENETUNREACH;
    case EHOSTUNREACH: return TCP_EHOSTUNREACH;
    case EFAULT: return TCP_EFAULT;
    case EINVAL: return TCP_EINVAL;
    case EAFNOSUPPORT: return TCP_EAFNOSUPPORT;
    case EADDRINUSE: return TCP_EADDRINUSE;
    case EADDRNOTAVAIL: return TCP_EADDRNOTAVAIL;
    case ENETDOWN: return TCP_ENETDOWN;
    case EISCONN: return TCP_EISCONN;
    case EHOSTDOWN: return TCP_EHOSTDOWN;
    default: return TCP_EOTHER;
    }
}

int32_t TCP_Start() {
    // The socket is opened just to prove that sockets can be had; a failed start leaves the count
    // alone.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    close(fd);
    g_starts.fetch_add(1);
    return TCP_LARGESTBODY;
}

int32_t TCP_Stop() {
    int32_t now = g_starts.load();
    // A failed exchange reloads now, so the loop retries with the current count or ends at zero.
    // An unmatched stop therefore answers 0 and cannot push the count negative.
    while (now > 0 && !g_starts.compare_exchange_weak(now, now - 1)) {
    }
    return now > 0 ? 1 : 0;
}

int32_t TCP_StartCount() { return g_starts.load(); }

// Sets up the listener completely before the thread exists, then waits until the thread is
// running. Each failure before that frees the whole instance, so the caller gets either a served
// port or null with nothing left behind.
TcpInstance *TCP_OpenSocket(uint32_t port, void *service, TcpRequestCallback request,
                            TcpReceiveCallback receivecallback) {
    if (port > 0xFFFF)
        return nullptr;
    initthreads();
    void *block = reservememadr("socket", int32_t(sizeof(TcpInstance)), DefaultMemType);
    if (!block)
        return nullptr;
    memset(block, 0, sizeof(TcpInstance));
    auto *instance = new (block) TcpInstance{};
    // Must be set before the first freeinstance: the zeroed block would otherwise name descriptor
    // 0 as the waiting caller and close it.
    instance->waiting = -1;
    instance->service = service;
    instance->request = request;
    instance->receivecallback = receivecallback;
    instance->listener = socket(AF_INET, SOCK_STREAM, 0);
    if (instance->listener < 0) {
        freeinstance(instance);
        return nullptr;
    }
    int on = 1;
    // Lets the port be bound again while connections of an earlier listener linger in TIME_WAIT.
    setsockopt(instance->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(port));
    at.sin_addr.s_addr = bindaddress();
    socklen_t length = sizeof at;
    // Reading the name back into at gives the port the system chose when 0 was asked for, and
    // instance->port is taken from it below.
    if (bind(instance->listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
        getsockname(instance->listener, reinterpret_cast<sockaddr *>(&at), &length) != 0 ||
        listen(instance->listener, 5) != 0) {
        freeinstance(instance);
        return nullptr;
    }
    // A caller may vanish between poll and accept; on a blocking listener accept would then hang
    // the I/O thread.
    ioctl(instance->listener, FIONBIO, &on);
    instance->port = ntohs(at.sin_port);
    PlatHandle thread;
    {
        // A thread that starts at once stops at its first SurfaceGuard until the create call has
        // returned.
        SurfaceGuard guard;
        thread = createparamthread(iothread, instance, 0, 2, 0, &instance->thread);
    }
    if (!thread) {
        freeinstance(instance);
        return nullptr;
    }
    // Watches stop too, because the thread may start, fail in accept and finish between two looks
    // at running.
    while (!instance->running.load() && !instance->stop.load()) {
        if (isthread(THREAD_MAIN))
            runsystemtasks(0);
        threadsleep(1);
    }
    if (!instance->running.load()) {
        closeinstance(instance);
        return nullptr;
    }
    return instance;
}

int32_t TCP_CloseSocket(TcpInstance *instance) {
    if (!instance)
        return 0;
    closeinstance(instance);
    return 1;
}

uint32_t TCP_Port(const TcpInstance *instance) { return instance ? instance->port : 0; }

// Tries the dotted form first, so a numeric address needs no resolver; a name may block the
// calling thread while it is looked up, and the first IPv4 result is taken. At most 255 characters
// are accepted. out is written on success alone. With port 0 and no instance the port stays 0.
int32_t TCP_AddressFromText(const TcpInstance *instance, const char *text, uint32_t port, TcpAddress *out) {
    size_t length = text ? strnlen(text, 256) : 0;
    if (length == 0 || length >= 256 || text[length - 1] == '.')
        return 0;
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1) {
        addrinfo hints{}, *found = nullptr;
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        if (getaddrinfo(text, nullptr, &hints, &found) != 0 || !found)
            return 0;
        a = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    memset(out, 0, sizeof *out);
    out->family = TCP_CONNECTTO;
    out->ip = a.s_addr;
    uint32_t chosen = port ? port : TCP_Port(instance);
    out->port = htons(uint16_t(chosen));
    return 1;
}

// Answers 1 even if the conversion fails, in which case the text is empty. port may be null.
int32_t TCP_AddressToText(const TcpAddress *address, char *out, uint32_t *port) {
    in_addr a{};
    a.s_addr = address->ip;
    if (!inet_ntop(AF_INET, &a, out, NET_ADDRESSTEXT))
        out[0] = 0;
    if (port)
        *port = ntohs(address->port);
    return 1;
}

// The tag is outside the compared bytes, so addresses that differ just there are the same. The
// padding is inside them, so an address built by hand must have it cleared.
int32_t TCP_SameAddress(const TcpAddress *a, const TcpAddress *b) { return memcmp(a, b, TCP_SAMEBYTES) == 0; }

int32_t TCP_LocalSocketAddress(const TcpInstance *instance, TcpAddress *out) {
    sockaddr_in at{};
    socklen_t length = sizeof at;
    if (!instance || getsockname(instance->listener, reinterpret_cast<sockaddr *>(&at), &length) != 0)
        return 0;
    totcp(at, TCP_CONNECTTO, out);
    return 1;
}

int32_t TCP_Open(NetConnection *c, const PacketDevice *, int32_t size, uint32_t) {
    // Without a connection this is a size query: the bytes a caller must supply as state for this
    // packet size, for example 526 for 512.
    if (!c)
        return size + TCP_BUFFEROVERHEAD;
    TcpDevice *d = device(c);
    // Set before the first failure exit, so that a later close does not take a leftover number for
    // an open socket.
    d->socket = -1;
    if (size <= 0 || !d->instance)
        return 0;
    auto *b = static_cast<TcpBuffer *>(c->state);
    if (!b) {
        b = static_cast<TcpBuffer *>(reservememadr("TCPDATA", size + TCP_BUFFEROVERHEAD, DefaultMemType));
        if (!b)
            return 0;
        b->owned = 1;
    } else {
        b->owned = 0;
    }
    // A packet size of 2000 gives a limit of 1024, one of 512 stays 512. The same limit bounds
    // sending and receiving.
    b->limit = uint16_t(size < TCP_LARGESTBODY ? size : TCP_LARGESTBODY);
    b->left = 0;
    b->position = 0;
    c->state = b;
    c->inactivity = 0;
    TcpInstance *instance = d->instance;

    // Moves the waiting caller into the device under the lock, since the I/O thread may be
    // expiring it at that moment. Clearing the slot passes on ownership of the socket and lets the
    // thread accept the next caller.
    auto claim = [&]() {
        SurfaceGuard guard;
        if (instance->waiting < 0)
            return false;
        d->socket = instance->waiting;
        d->peer = instance->waitingaddress;
        instance->waiting = -1;
        return true;
    };
    bool connected = false;
    if (d->peer.family == 0) {
        while (!(connected = claim())) {
            if (giveup(c))
                break;
            threadsleep(tickms());
        }
    } else {
        {
            SurfaceGuard guard;
            if (instance->waiting >= 0 && TCP_SameAddress(&instance->waitingaddress, &d->peer))
                connected = claim();
        }
        if (!connected)
            connected = connectout(c) != 0;
    }
    if (connected) {
        // Serving and listing as active happen under one lock. Otherwise the I/O thread could find
        // an error in between, and dropconnection would not find the connection on the active
        // list.
        SurfaceGuard guard;
        if (!serve(instance, c)) {
            closefd(&d->socket);
            connected = false;
        } else {
            c->inactivity = 1;
            CONN_listactive(c);
        }
    }
    if (!connected) {
        if (b->owned)
            purgememadr(b);
        // Cleared for a caller's own block as well, so that block has to be supplied again before
        // another open.
        c->state = nullptr;
        c->inactivity = 0;
        return 0;
    }
    return 1;
}

// Answers 0 when nothing was taken and the caller may try again, 1 when the message needs no
// further care from the caller. A 1 is no proof of delivery. data is copied, so it may be reused
// on return.
int32_t TCP_Send(NetConnection *c, const void *data, uint32_t lengthflags) {
    TcpBuffer *b = buffer(c);
    uint32_t length = lengthflags & CONN_LENGTHMASK;
    // Longer than the far end takes would only drop the connection there.
    if (!b || b->left || length > b->limit)
        return 0;
    SurfaceGuard guard;
    TcpDevice *d = device(c);
    if (d->socket < 0)
        return 1;   // found by the I/O thread, or already dropped
    b->prefix[0] = uint8_t(length >> 8);
    b->prefix[1] = uint8_t(length);
    memcpy(b->message, data, length);
    // For 300 bytes the prefix is 1, 44 and 302 bytes are offered. If the socket takes 100,
    // position becomes 100 and left 202, and the I/O thread continues from message byte 98. Until
    // left is 0 again further sends are refused, which keeps frames from mixing.
    ssize_t n = send(d->socket, b->prefix, length + 2, MSG_NOSIGNAL);
    if (n < 0) {
        int32_t code = lasterror();
        // Nothing of the frame went out and left is still 0, so a full socket can simply be tried
        // again. Other errors answer 1 and leave the drop to the I/O thread.
        return code == TCP_ENOBUFS || code == TCP_EWOULDBLOCK ? 0 : 1;
    }
    b->position = uint32_t(n);
    b->left = uint16_t(length + 2 - uint32_t(n));
    return 1;
}

int32_t TCP_Ready(NetConnection *c) {
    TcpBuffer *b = buffer(c);
    return b && b->left == 0 ? 1 : 0;
}

// Works in two steps: an active connection is shut down and moved to the shut-down list, then
// taken off that list and its buffer released. One the I/O thread has dropped enters at the second
// step. A connection on neither list, such as one already closed, answers 0.
int32_t TCP_Close(NetConnection *c) {
    TcpDevice *d = device(c);
    SurfaceGuard guard;
    if (CONN_takeactive(c)) {
        if (d->instance)
            unserve(d->instance, c);
        if (d->socket >= 0) {
            shutdown(d->socket, SHUT_RDWR);
            threadsleep(1);
        }
        closefd(&d->socket);
        c->inactivity = 0;
        CONN_listshutdown(c);
    }
    if (!CONN_takeshutdown(c))
        return 0;
    // The instance is null here once closeinstance has run, as its block is then gone.
    if (d->instance)
        unserve(d->instance, c);
    closefd(&d->socket);
    TcpBuffer *b = buffer(c);
    if (b && b->owned)
        purgememadr(b);
    c->state = nullptr;
    return 1;
}

// Looks twice without consuming: first at the length, then at the whole frame. A prefix of 1, 44
// means 300, so 302 bytes must be there; with 200 present it answers 0 and the system keeps them
// for the next pass. No partial message needs storing here. A length of 0 is valid and hands up an
// empty message.
int32_t TCP_ReceiveMessage(NetConnection *c, TcpReceiveCallback receivecallback, void *service) {
    TcpBuffer *b = buffer(c);
    TcpDevice *d = device(c);
    if (!b || d->socket < 0)
        return -1;
    alignas(8) uint8_t peek[TCP_LARGESTBODY + 2];
    ssize_t n = recv(d->socket, peek, 2, MSG_PEEK);
    if (n == 0)
        return -1;
    if (n < 0)
        return lasterror() == TCP_EWOULDBLOCK ? 0 : -1;
    if (n < 2)
        return 0;
    uint32_t length = uint32_t(peek[0]) << 8 | peek[1];
    // The second test keeps length + 2 within peek whatever the limit holds.
    if (length > b->limit || length > TCP_LARGESTBODY)
        return -1;
    n = recv(d->socket, peek, length + 2, MSG_PEEK);
    if (n == 0)
        return -1;
    if (n < 0)
        return lasterror() == TCP_EWOULDBLOCK ? 0 : -1;
    if (uint32_t(n) < length + 2)
        return 0;
    // Runs before the chain decides, so a refused message brings this callback again at each
    // retry.
    if (receivecallback)
        receivecallback(service, &d->peer);
    if (!CONN_receive(c, peek + 2, length))
        return 2;
    // The chain may have closed the connection from inside.
    if (d->socket < 0)
        return 1;
    // Now takes the accepted frame off the socket. It was seen whole above and is read nowhere
    // else, so a short count means the stream can no longer be followed.
    n = recv(d->socket, peek, length + 2, 0);
    return n == ssize_t(length + 2) ? 1 : -1;
}
