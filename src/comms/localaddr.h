// The local-address check of start-up: whether this machine has an address
// other peers could reach.
#pragma once
#include <cstdint>

// Once per run: 1 when the machine's address begins neither with "127." nor
// with "0.", -2 when it has no usable address. Later calls answer the first
// answer again.
int32_t COMMS_CheckLocalAddress();
const char *COMMS_LocalAddress();   // the address text of the check, "" before it or without one
void COMMS_ForgetLocalAddress();    // tests: the next check asks again
