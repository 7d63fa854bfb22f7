// The address under which this machine is reached: the first running IPv4
// address of its interfaces that is not loopback. There is no dial-up layer on
// this system to ask first, nor an automatic dialler to keep quiet while the
// interfaces are read; the two calls that stood for them answer so.
#pragma once
#include <cstdint>

constexpr uint32_t NET_ADDRESSTEXT = 16;   // "255.255.255.255" and a NUL

// Fills addresses (network byte order) with up to capacity running IPv4
// addresses of the machine, loopback ones included; answers how many.
using LocalAddressProvider = int32_t (*)(uint32_t *addresses, int32_t capacity);
// Null puts the interface reader back.
void NET_SetLocalAddressProvider(LocalAddressProvider provider);
int32_t NET_InterfaceAddresses(uint32_t *addresses, int32_t capacity);

// Writes the dotted address into out (NET_ADDRESSTEXT bytes): the loopback
// test address when one is set, else the first non-loopback address, else the
// first loopback one (which the link treats as unusable). 1 when written; 0
// with out empty when the machine has none.
int32_t NET_LocalAddress(char *out);
int32_t RAS_Load();                  // 0: no dial-up layer
int32_t NET_SetAutodial(int32_t value);   // -1: nothing read, nothing written

// The loopback test switch: each test process names its own 127.0.0.N (or
// VELMORA_NET_LOOPBACK does). While set, the local address is that address and
// streams bind to it instead of to every local address. Answers 1 when taken;
// an address outside 127.0.0.0/8, or an unreadable one, is refused (0) and
// clears the switch. Null clears it.
int32_t NET_SetLoopback(const char *dotted);
uint32_t NET_LoopbackAddress();      // network byte order; 0 when the switch is off
