/*
 * Wraps Linux UDP sockets over IPv4, with fail translating errno into a per-thread code that
 * plat_wsalasterror reads. Addresses and ports stay in host order up to inaddr, which turns them
 * to network order for bind and sendto, and they are turned back on the way out. A receive waits
 * on the socket together with an eventfd, so another thread can end the wait without touching the
 * socket. The start-up count, the loopback guard and its refusal count are atomics shared by all
 * threads; the start-up count gates none of the calls.
 */
#include "plat/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

std::atomic<int32_t> g_started{0};
std::atomic<int32_t> g_guard{0};
std::atomic<uint32_t> g_refused{0};
thread_local int32_t t_error = 0;

// Returns -1 so that a caller can record the error and answer in one expression; where failure is
// 0, the comma operator discards the -1. No success clears the code.
int32_t fail(int errnum) {
    t_error = plat_wsaerrorof(errnum);
    return -1;
}

sockaddr_in inaddr(uint32_t ip, uint16_t port) {
    sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return a;
}

}  // namespace

int32_t plat_wsastartup() {
    g_started.fetch_add(1);
    return 0;
}

int32_t plat_wsacleanup() {
    int32_t n = g_started.load();
    // A failed exchange reloads n, so the count cannot drop below 0: with a count of 1 and two
    // racing callers, one moves it to 0 and answers 0, the other then sees 0 and answers -1.
    while (n > 0 && !g_started.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0 ? 0 : -1;
}

int32_t plat_wsastarted() { return g_started.load(); }
int32_t plat_wsalasterror() { return t_error; }

int32_t plat_wsaerrorof(int errnum) {
    switch (errnum) {
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    // Where both names share one value, as on Linux, this would be a duplicate case label, so it
    // is compiled only when they differ.
    case EAGAIN:
#endif
    case EINPROGRESS: return PLAT_WSAEWOULDBLOCK;
    case ENOBUFS: return PLAT_WSAENOBUFS;
    case ECONNREFUSED: return PLAT_WSAECONNREFUSED;
    case ENETUNREACH: return PLAT_WSAENETUNREACH;
    case EHOSTUNREACH: return PLAT_WSAEHOSTUNREACH;
    case EFAULT: return PLAT_WSAEFAULT;
    case EINVAL: return PLAT_WSAEINVAL;
    case EAFNOSUPPORT: return PLAT_WSAEAFNOSUPPORT;
    case EADDRINUSE: return PLAT_WSAEADDRINUSE;
    case EADDRNOTAVAIL: return PLAT_WSAEADDRNOTAVAIL;
    case ENETDOWN: return PLAT_WSAENETDOWN;
    case EISCONN: return PLAT_WSAEISCONN;
    case EHOSTDOWN: return PLAT_WSAEHOSTDOWN;
    default: return PLAT_WSAEOTHER;
    }
}

void plat_setloopbackguard(int32_t on) { g_guard.store(on ? 1 : 0); }
uint32_t plat_guardrefusals() { return g_refused.load(); }

int32_t plat_udpsocket() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? fail(errno) : fd;
}

void plat_closesocket(int32_t fd) {
    if (fd >= 0)
        close(fd);
}

int32_t plat_sockbroadcast(int32_t fd, int32_t on) {
    int value = on ? 1 : 0;
    return setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0 ? 1 : (fail(errno), 0);
}

int32_t plat_sockbind(int32_t fd, uint32_t ip, uint16_t port) {
    sockaddr_in a = inaddr(ip, port);
    return bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 ? 1 : (fail(errno), 0);
}

int32_t plat_sockname(int32_t fd, uint32_t *ip, uint16_t *port) {
    sockaddr_in a;
    socklen_t length = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) != 0 || length != sizeof a ||
        a.sin_family != AF_INET)
        return fail(errno), 0;
    *ip = ntohl(a.sin_addr.s_addr);
    *port = ntohs(a.sin_port);
    return 1;
}

int32_t plat_sendto(int32_t fd, const void *data, size_t length, uint32_t ip, uint16_t port) {
    if (g_guard.load() && (ip >> 24) != 127) {
        g_refused.fetch_add(1);
        t_error = PLAT_WSAENETUNREACH;
        return -1;
    }
    sockaddr_in a = inaddr(ip, port);
    ssize_t sent = sendto(fd, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&a), sizeof a);
    return sent < 0 ? fail(errno) : int32_t(sent);
}

int32_t plat_recvfrom(int32_t fd, int32_t wake, void *buffer, size_t length, uint32_t *ip, uint16_t *port,
                      int32_t *valid, int32_t timeoutms) {
    // The wake entry comes second so that a count of 1 leaves it out when wake is negative.
    pollfd entries[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    int n = poll(entries, wake >= 0 ? 2 : 1, timeoutms);
    if (n < 0)
        return errno == EINTR ? -2 : fail(errno);
    // A wake wins over a waiting datagram, which stays in the socket for a later call. Nothing
    // here reads the eventfd, so once woken it stays readable and later receives with it return -2
    // at once.
    if (n == 0 || (wake >= 0 && (entries[1].revents & POLLIN)))
        return -2;
    if (entries[0].revents & (POLLERR | POLLNVAL))
        return fail(EINVAL);
    sockaddr_in a;
    socklen_t alength = sizeof a;
    // MSG_DONTWAIT keeps this from blocking if the datagram poll reported is gone; that case ends
    // as -2 below. MSG_TRUNC makes got the full length, even past the buffer.
    ssize_t got = recvfrom(fd, buffer, length, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr *>(&a), &alength);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? -2 : fail(errno);
    if (alength != sizeof a || a.sin_family != AF_INET) {
        *ip = 0;
        *port = 0;
        *valid = 0;
    } else {
        *valid = 1;
        *ip = ntohl(a.sin_addr.s_addr);
        *port = ntohs(a.sin_port);
    }
    // A 1500-byte datagram read into 512 bytes gives got 1500 and answers 512; the rest is lost.
    return got > ssize_t(length) ? int32_t(length) : int32_t(got);
}

int32_t plat_sockwakecreate() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

void plat_sockwake(int32_t wake) {
    uint64_t one = 1;
    if (wake >= 0 && write(wake, &one, sizeof one) < 0) {
        // a full counter is still set, which is all a wake needs
    }
}

void plat_sockwakeclose(int32_t wake) {
    if (wake >= 0)
        close(wake);
}

uint32_t plat_firstipv4(uint32_t *broadcast) {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    uint32_t found = 0;
    for (ifaddrs *i = list; i && !found; i = i->ifa_next) {
        // An entry may carry no address at all, so the pointer is tested before the family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_RUNNING) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        found = ntohl(reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr);
        if (broadcast) {
            uint32_t mask = i->ifa_netmask ? ntohl(reinterpret_cast<sockaddr_in *>(i->ifa_netmask)->sin_addr.s_addr)
                                           : 0xFFFFFF00u;
            *broadcast = found | ~mask;
        }
    }
    freeifaddrs(list);
    return found;
}

int32_t plat_parseipv4(const char *text, uint32_t *ip) {
    in_addr a;
    if (!text || inet_pton(AF_INET, text, &a) != 1)
        return 0;
    *ip = ntohl(a.s_addr);
    return 1;
}
