// A null-modem cable made of two pseudo-terminal pairs: each end's slave is
// a serial line for a port to open, and a bridge thread joins the two
// master ends, with a seeded fault model and a log of the bytes that
// crossed each way. Tests and the network tool use it in place of a cable.
#pragma once
#include <cstddef>
#include <cstdint>

struct PlatPtyCableFaults {
    uint32_t seed;
    uint32_t drop;      // in 65,536ths: the chance a byte is lost
    uint32_t corrupt;   // in 65,536ths: the chance a byte arrives with one bit flipped
    uint32_t delayms;   // every byte arrives this much later
    uint32_t baud;      // 0: as fast as the bridge moves them; else about baud / 10 bytes a second
};

struct PlatPtyCable;
// Null faults: a perfect cable. Null when the ptys cannot be had.
PlatPtyCable *plat_ptycableopen(const PlatPtyCableFaults *faults);
const char *plat_ptycablepath(const PlatPtyCable *cable, int32_t end);   // end 0 or 1
// Holds the bytes each way inside the bridge while paused.
void plat_ptycablepause(PlatPtyCable *cable, int32_t paused);
// Cuts the line: both masters closed, so each end sees its far end gone.
void plat_ptycablecut(PlatPtyCable *cable);
// Copies up to max bytes of what went from end `from` to the other end (as
// sent, before any fault); answers the whole log's length.
size_t plat_ptycablelog(PlatPtyCable *cable, int32_t from, uint8_t *out, size_t max);
void plat_ptycableclose(PlatPtyCable *cable);

// One pty pair for a device emulated on its master end: the master
// (non-blocking), and the slave's path for a port to open; -1 on failure.
// The slave starts raw. While no port has the slave open, the master
// polls as hung up.
int32_t plat_ptyopen(char *path, size_t size);
