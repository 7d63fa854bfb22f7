// A link end over a TCP socket, for two processes on one machine (or two
// machines) until the network subsystem's transports take over: general
// messages and input records travel as frames of a kind byte, a length byte
// and the bytes. A reader thread files what arrives; a closed or broken
// socket, or a frame of a kind or length the link does not carry, takes the
// link down.
#pragma once
#include <cstdint>

struct CommsLink;

// Listens on the port (0: any free one) of the loopback address or all
// addresses: the socket, or -1 with the reason in error. bound gets the port.
int32_t COMMS_TcpListen(uint16_t port, int32_t anyaddress, uint16_t *bound, char *error, uint32_t errorsize);
// Waits up to waitms for the peer on a listening socket (then closed).
CommsLink *COMMS_TcpAccept(int32_t listener, uint32_t waitms, char *error, uint32_t errorsize);
// Connects to host:port, trying again for up to waitms.
CommsLink *COMMS_TcpConnect(const char *host, uint16_t port, uint32_t waitms, char *error, uint32_t errorsize);
// Closes the socket, ends the reader and frees the end.
void COMMS_FreeTcp(CommsLink *link);
