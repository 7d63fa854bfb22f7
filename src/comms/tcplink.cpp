/*
 * Carries the link's two kinds of message over one stream socket. Sends write a frame straight to
 * the socket, while a reader thread cuts the incoming stream back into frames and files them in
 * two queues, from which the receive calls take without waiting for the network. Accepting or
 * connecting makes a socket for startend, which fills the operations table and starts the reader.
 * The down flag is never cleared, so a failed end stays failed. COMMS_FreeTcp comes last.
 */
#include "comms/tcplink.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "comms/comms.h"

namespace {

enum : uint8_t { FRAME_GENERAL = 0, FRAME_INPUT = 1 };

struct TcpEnd {
    CommsLink link;
    int fd = -1;
    std::atomic<bool> down{false};
    // lock guards the two queues, sendlock the writing side of the socket. With one lock for both,
    // a blocked send would keep the reader from filing.
    std::mutex lock, sendlock;
    std::deque<std::vector<uint8_t>> general, inputs;
    std::thread reader;
};

TcpEnd *endof(CommsLink *link) { return static_cast<TcpEnd *>(link->state); }

// Loops because a stream may hand over fewer bytes than asked for. False on an error or a closed
// socket, also in mid-frame; n of 0 succeeds at once, as an empty message needs.
bool readall(int fd, uint8_t *to, size_t n) {
    while (n) {
        ssize_t got = recv(fd, to, n, 0);
        if (got <= 0) return false;
        to += got;
        n -= size_t(got);
    }
    return true;
}

void readloop(TcpEnd *e) {
    for (;;) {
        uint8_t head[2], body[256];
        if (!readall(e->fd, head, 2)) break;
        uint32_t limit = head[0] == FRAME_GENERAL ? COMMS_MAXMESSAGE : COMMS_MAXINPUT;
        // After a bad head the start of the next frame is unknown, so the link ends here instead
        // of resuming.
        if (head[0] > FRAME_INPUT || head[1] > limit) break;   // not a frame of this link
        if (!readall(e->fd, body, head[1])) break;
        std::lock_guard<std::mutex> hold(e->lock);
        auto &q = head[0] == FRAME_GENERAL ? e->general : e->inputs;
        // The input channel holds as many records in flight as the link carries.
        if (head[0] == FRAME_INPUT && q.size() >= COMMS_INPUTSLOTS) break;
        q.emplace_back(body, body + head[1]);
    }
    e->down = true;
}

uint32_t sendframe(CommsLink *link, uint8_t kind, const void *data, uint32_t length) {
    TcpEnd *e = endof(link);
    // The peer's reader accepts only 126 or 128 bytes by kind and ends the link on more, so a
    // caller has to keep to those limits, not to 255.
    if (e->down || length > 255) return 0;
    uint8_t frame[257];
    frame[0] = kind;
    frame[1] = uint8_t(length);
    std::memcpy(frame + 2, data, length);
    // Held over the whole loop, so a frame sent in parts is not mixed with another thread's.
    std::lock_guard<std::mutex> hold(e->sendlock);
    size_t left = length + 2;
    const uint8_t *at = frame;
    while (left) {
        // MSG_NOSIGNAL makes a write to a closed peer an error here instead of a SIGPIPE that
        // could end the process.
        ssize_t put = send(e->fd, at, left, MSG_NOSIGNAL);
        if (put <= 0) {
            e->down = true;
            return 0;
        }
        at += put;
        left -= size_t(put);
    }
    return length;
}

uint32_t tcpsend(CommsLink *link, const void *data, uint32_t length) {
    return sendframe(link, FRAME_GENERAL, data, length);
}
uint32_t tcpsendinput(CommsLink *link, const void *data, uint32_t length) {
    return sendframe(link, FRAME_INPUT, data, length);
}

uint32_t tcpreceive(CommsLink *link, void *buffer, uint32_t maximum, int32_t take) {
    TcpEnd *e = endof(link);
    std::lock_guard<std::mutex> hold(e->lock);
    if (e->general.empty()) return 0;
    const std::vector<uint8_t> &m = e->general.front();
    uint32_t n = uint32_t(m.size()) < maximum ? uint32_t(m.size()) : maximum;
    if (n) std::memcpy(buffer, m.data(), n);
    if (take) e->general.pop_front();
    // An empty message that is taken answers 1, to tell it from an empty queue. Taking removes the
    // whole message: of 10 bytes with maximum 4, the last 6 are lost.
    return n ? n : (take ? 1 : 0);
}

uint32_t tcpreceiveinput(CommsLink *link, void *buffer, uint32_t maximum) {
    TcpEnd *e = endof(link);
    std::lock_guard<std::mutex> hold(e->lock);
    if (e->inputs.empty()) return 0;
    const std::vector<uint8_t> &m = e->inputs.front();
    uint32_t n = uint32_t(m.size());
    std::memcpy(buffer, m.data(), n < maximum ? n : maximum);
    e->inputs.pop_front();
    // The message's length, not the bytes copied: 100 bytes into a buffer of 64 answer 100, which
    // shows the caller the cut.
    return n;
}

int32_t tcplost(CommsLink *link) { return endof(link)->down ? 1 : 0; }

void tcpfail(CommsLink *link) {
    TcpEnd *e = endof(link);
    e->down = true;
    shutdown(e->fd, SHUT_RDWR);
}

CommsLink *startend(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto *e = new TcpEnd;
    e->fd = fd;
    e->link = {"tcp", tcpsend, tcpreceive, tcplost, tcpfail, tcpfail, e, tcpsendinput, tcpreceiveinput};
    // Started last, because the thread reads e->fd at once.
    e->reader = std::thread(readloop, e);
    return &e->link;
}

void say(char *error, uint32_t size, const char *what) {
    if (error && size) std::snprintf(error, size, "%s: %s", what, std::strerror(errno));
}

}  // namespace

int32_t COMMS_TcpListen(uint16_t port, int32_t anyaddress, uint16_t *bound, char *error, uint32_t errorsize) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        say(error, errorsize, "no socket");
        return -1;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(anyaddress ? INADDR_ANY : INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
        say(error, errorsize, "the port cannot be listened on");
        close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    if (bound) *bound = ntohs(a.sin_port);
    return fd;
}

CommsLink *COMMS_TcpAccept(int32_t listener, uint32_t waitms, char *error, uint32_t errorsize) {
    pollfd p = {listener, POLLIN, 0};
    int ready = poll(&p, 1, int(waitms));
    int fd = ready > 0 ? accept(listener, nullptr, nullptr) : -1;
    if (fd < 0) say(error, errorsize, ready == 0 ? "no peer came" : "the peer could not be taken");
    // Closed on failure too, so another wait needs a new listener.
    close(listener);
    return fd < 0 ? nullptr : startend(fd);
}

CommsLink *COMMS_TcpConnect(const char *host, uint16_t port, uint32_t waitms, char *error, uint32_t errorsize) {
    addrinfo hints = {}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    char service[8];
    std::snprintf(service, sizeof service, "%u", unsigned(port));
    if (getaddrinfo(host, service, &hints, &found) != 0 || !found) {
        if (error && errorsize) std::snprintf(error, errorsize, "the address %s cannot be found", host);
        return nullptr;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitms);
    for (;;) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0) {
            freeaddrinfo(found);
            return startend(fd);
        }
        if (fd >= 0) close(fd);
        // Tested after the attempt, so a waitms of 0 still tries once.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    freeaddrinfo(found);
    say(error, errorsize, "the peer cannot be reached");
    return nullptr;
}

void COMMS_FreeTcp(CommsLink *link) {
    if (!link) return;
    TcpEnd *e = endof(link);
    if (CommsCurrent == link) CommsCurrent = nullptr;
    e->down = true;
    shutdown(e->fd, SHUT_RDWR);
    // The shutdown ends a recv in progress. The join has to precede close and delete, as the
    // reader uses the descriptor and the queues until it returns.
    if (e->reader.joinable()) e->reader.join();
    close(e->fd);
    delete e;
}
