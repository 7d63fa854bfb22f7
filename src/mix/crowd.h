// The crowd engine: up to eight looping patches of a crowd bank whose
// volumes and pitch bends follow one level 0..511, mixed from an excitement
// that wanders by itself and jumps at crowd events, and a controller level
// the game sets. The crowd file describes the loops, curves and events; it is
// checked whole at set-up and then only read (its curve offsets stay offsets).
// The engine runs as a 100 Hz client of the sound server.
#pragma once
#include <cstdint>

constexpr uint32_t CROWD_MAGIC = 0x6C445243;   // "CRDl" read little-endian
constexpr uint32_t CROWD_FILEBYTES = 360;      // the fixed part; curves follow it
constexpr int32_t CROWD_LOOPS = 8, CROWD_EVENTS = 16, CROWD_CURVE = 512;

// 0 when the file can drive the engine; else a message naming the fault.
const char *CROWD_CheckFile(const void *file, uint32_t size);

// All answer -10 before SNDinit except SNDcrowdvol; -16 out of order.
int32_t SNDcrowdinit(int32_t bank, const void *file, uint32_t size);   // -8: a bad file, the crowd stays silent
int32_t SNDcrowdstart(int32_t vol);
int32_t SNDcrowdevent(int32_t event);        // -8 for an undefined event
int32_t SNDcrowdcontrol(int32_t level);      // 0..511
int32_t SNDcrowdpause(int32_t ticks);
int32_t SNDcrowdresume(int32_t ticks);
int32_t SNDcrowdvol(int32_t vol);            // 0..127
int32_t SNDcrowdstop();
void SNDcrowdshutdown();

// The engine's state, for tests.
struct CrowdEngineState {
    int32_t state;          // 0 none, 1 set up, 2 running, 3 paused, 4 pausing
    int32_t bank;
    int32_t excitement, target, rate, phase, event;   // 16.16
    int32_t volume, fadedelta, fadetarget;            // 16.16
    int32_t saved;
    int32_t controller, smoothed, share;              // share = percent x 512 / 100
    int32_t level;
    int32_t loops[CROWD_LOOPS];
    int32_t lastvol[CROWD_LOOPS], lastbend[CROWD_LOOPS];
    int32_t used;
};
extern CrowdEngineState CrowdEngine;
void iSNDcrowdtick();   // the client's work, once (tests drive it directly)
