// Datagram sockets in the shape the network library was written against:
// a start-up counter, error codes as numbers of their own, and one blocking
// receive that a wake event can end (closing a socket does not end a
// receive on Linux). IPv4 addresses and ports are host order here.
//
// The loopback guard, on in every test, refuses a send to any address
// outside 127.0.0.0/8 and counts it, so a test can show it reached nothing
// beyond the machine.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

enum : int32_t {
    PLAT_WSAEFAULT = 10014,
    PLAT_WSAEINVAL = 10022,
    PLAT_WSAEWOULDBLOCK = 10035,
    PLAT_WSAEAFNOSUPPORT = 10047,
    PLAT_WSAEADDRINUSE = 10048,
    PLAT_WSAEADDRNOTAVAIL = 10049,
    PLAT_WSAENETDOWN = 10050,
    PLAT_WSAENETUNREACH = 10051,
    PLAT_WSAENOBUFS = 10055,
    PLAT_WSAEISCONN = 10056,
    PLAT_WSAECONNREFUSED = 10061,
    PLAT_WSAEHOSTDOWN = 10064,
    PLAT_WSAEHOSTUNREACH = 10065,
    PLAT_WSAEOTHER = 19999,   // in no list any caller tests
};

int32_t plat_wsastartup();   // 0; counts
int32_t plat_wsacleanup();   // 0, or -1 without a start to undo
int32_t plat_wsastarted();   // the count
int32_t plat_wsalasterror(); // this thread's last failure
int32_t plat_wsaerrorof(int errnum);

void plat_setloopbackguard(int32_t on);
uint32_t plat_guardrefusals();

int32_t plat_udpsocket();                  // descriptor, -1
void plat_closesocket(int32_t fd);
int32_t plat_sockbroadcast(int32_t fd, int32_t on);
int32_t plat_sockbind(int32_t fd, uint32_t ip, uint16_t port);     // 1 bound
int32_t plat_sockname(int32_t fd, uint32_t *ip, uint16_t *port);   // 1
// The bytes sent, or -1 (the guard's refusal among them) with the error set.
int32_t plat_sendto(int32_t fd, const void *data, size_t length, uint32_t ip, uint16_t port);
// Waits in poll on the socket and the wake event (timeoutms -1: no end):
// the datagram's length (cut at length), -2 woken or time out, -1 failed.
// A sender that is no IPv4 address of the usual length leaves *ip and
// *port 0 and *valid 0.
int32_t plat_recvfrom(int32_t fd, int32_t wake, void *buffer, size_t length, uint32_t *ip, uint16_t *port,
                      int32_t *valid, int32_t timeoutms);
int32_t plat_sockwakecreate();
void plat_sockwake(int32_t wake);
void plat_sockwakeclose(int32_t wake);

// The machine's first running non-loopback IPv4 and its interface's
// broadcast address; 0 when there is none.
uint32_t plat_firstipv4(uint32_t *broadcast);
// "a.b.c.d" to an address; 0 when the text is not one.
int32_t plat_parseipv4(const char *text, uint32_t *ip);
