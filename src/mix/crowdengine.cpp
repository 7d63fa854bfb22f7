/*
 * Turns a crowd file and a handful of game calls into the moving volume and bend of looping
 * patches. SNDcrowdinit checks the file and registers iSNDcrowdtick, SNDcrowdstart starts the
 * loops and fires the file's start event, and the game calls then only set targets, fades and the
 * controller level for the tick to act on. CrowdEngine.state decides which calls are accepted:
 * init, then start, then events and pause or resume, with stop leading back to the set-up state.
 * The file pointer is held from init until shutdown, and the helpers that read the file rely on
 * it.
 */
#include "mix/crowd.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cmn/abort.h"
#include "mix/sound.h"
#include "mix/soundplay.h"

CrowdEngineState CrowdEngine = {};

namespace {

const uint8_t *File = nullptr;
uint32_t FileSize = 0;
uint32_t Seed = 0x2545F491;

void report(const char *function, const char *format, int32_t value = 0) {
    seterrorsite("mix\\crowd", function, __LINE__);
    MAIN_FatalExit(format, value);
}

int16_t i16(uint32_t at) { return int16_t(File[at] | File[at + 1] << 8); }
// Returns the word signed; callers that need the full unsigned range cast it back.
int32_t u32(const uint8_t *p, uint32_t at) {
    return int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24);
}
// Gives 0..r-1, or 0 when r is zero or negative. Only 15 bits are drawn, so no result exceeds
// 32767 even for a larger r. Seed starts at a constant and is not reset by init.
int32_t rnd(int32_t r) {
    Seed = Seed * 1103515245u + 12345u;
    return r > 0 ? int32_t((Seed >> 16 & 0x7FFF) % uint32_t(r)) : 0;
}
int32_t clamplevel(int32_t v) { return v < 0 ? 0 : v > 511 ? 511 : v; }
int32_t atleast1(int32_t v) { return v < 1 ? 1 : v; }
// Words from the file are taken as unsigned and bounded, so no sum of them
// can overflow: a rate or a duration beyond the whole range is the range.
constexpr int64_t TOP = int64_t(511) << 16;
int32_t bounded(const uint8_t *p, uint32_t at, int64_t top) {
    // Widening through uint32_t makes a stored 0xFFFFFFFF a huge value that is cut to top, not -1.
    int64_t v = uint32_t(u32(p, at));
    return int32_t(v > top ? top : v);
}
// At least 1, because the callers divide by it; both parts are capped at 2^24, so the sum fits 32
// bits.
int32_t duration(uint32_t base, uint32_t spread) {
    int64_t d = int64_t(bounded(File, base, 1 << 24)) + rnd(bounded(File, spread, 1 << 24));
    return atleast1(int32_t(d));
}
int32_t clampexcitement(int64_t v) { return int32_t(v < 0 ? 0 : v > TOP ? TOP : v); }
// Sixteen records of 16 bytes fill 40..295; the volume curve offsets follow at 296 and the bend
// offsets at 328, ending at 360, which is CROWD_FILEBYTES.
const uint8_t *event(int32_t n) { return File + 40 + 16 * n; }
// The curve of a loop, from its field's stored offset (checked at set-up).
const int8_t *curve(uint32_t table, int32_t loop) {
    // An offset counts from its own field, not from the file's start: loop 2's volume field is at
    // 304, so a stored 56 puts the curve at 360.
    uint32_t field = table + 4 * uint32_t(loop);
    return reinterpret_cast<const int8_t *>(File + field + uint32_t(u32(File, field)));
}

void stoploops() {
    for (int32_t &h : CrowdEngine.loops) {
        if (h >= 0)
            SNDstop(h);
        // Clearing the handle keeps a second stop, or a later tick, from touching a sound that is
        // no longer ours.
        h = -1;
    }
}

void startloops() {
    CrowdEngineState &c = CrowdEngine;
    c.used = 0;
    for (int32_t i = 0; i < CROWD_LOOPS; ++i) {
        c.loops[i] = -1;
        // The tick computes values of 0 or more, so -1 makes its first pass send both the bend and
        // the volume.
        c.lastvol[i] = c.lastbend[i] = -1;
        int8_t patch = int8_t(File[32 + i]);
        if (patch < 0)
            continue;
        SndPlayOpts o;
        SNDplaysetdef(&o);
        o.bank = int8_t(c.bank);
        o.patch = patch;
        // The loop starts silent; the next tick gives it the volume its curve calls for.
        o.vol = 0;
        int32_t h = SNDplay(&o);
        c.loops[i] = h >= 0 ? h : -1;
        // One past the last loop with a patch, not a count: patches 5, -1, 7 give 3. The tick
        // skips the gaps, and any loop that failed to play, by their -1 handle.
        c.used = i + 1;
    }
}

// A new low or high target and the rate toward it over a duration.
void fallto(uint32_t durbase, uint32_t durspread) {
    CrowdEngineState &c = CrowdEngine;
    c.target = clamplevel(i16(8) + rnd(i16(10))) << 16;
    c.rate = (c.excitement - c.target) / duration(durbase, durspread);
}
void riseto() {
    CrowdEngineState &c = CrowdEngine;
    c.target = clamplevel(i16(20) + rnd(i16(22))) << 16;
    // A drawn target below the excitement makes the rate negative; the tick's arrival test then
    // passes at once and the excitement drops straight to the target.
    c.rate = (c.target - c.excitement) / duration(24, 28);
}

}  // namespace

const char *CROWD_CheckFile(const void *file, uint32_t size) {
    // The returned text lives in this one buffer, so the next curve fault overwrites it.
    static char why[96];
    const uint8_t *p = static_cast<const uint8_t *>(file);
    if (!p || size < CROWD_FILEBYTES)
        return "it is shorter than a crowd file's fixed part";
    if (uint32_t(u32(p, 0)) != CROWD_MAGIC)
        return "it is not a crowd file";
    if (p[4] != 2)
        return "it is not a crowd file of version 2";
    if (p[7] > 100)
        return "its controller share is above 100 percent";
    if (p[6] >= CROWD_EVENTS || !p[40 + 16 * p[6]])
        return "its start event is not defined";
    for (uint32_t table : {296u, 328u}) {
        for (int32_t i = 0; i < CROWD_LOOPS; ++i) {
            // A negative patch means the loop is unused, so its curve offsets may hold anything.
            if (int8_t(p[32 + i]) < 0)
                continue;
            uint32_t field = table + 4 * uint32_t(i);
            // Summed in 64 bits, so an offset near 2^32 cannot wrap round and pass the size test.
            uint64_t at = uint64_t(field) + uint32_t(u32(p, field));
            if (at + CROWD_CURVE > size) {
                snprintf(why, sizeof why, "the %s curve of loop %d lies outside the file",
                         table == 296 ? "volume" : "bend", i);
                return why;
            }
        }
    }
    return nullptr;
}

int32_t SNDcrowdinit(int32_t bank, const void *file, uint32_t size) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    CrowdEngineState &c = CrowdEngine;
    if (c.state != 0) {
        report("SNDcrowdinit", "SNDcrowdinit - CROWD ALREADY SET UP.\n");
        return SND_ORDER;
    }
    const uint8_t *p = static_cast<const uint8_t *>(file);
    // A wrong id or version is reported as well as refused; a null or too short file and the
    // remaining faults are only refused, through CROWD_CheckFile.
    if (p && size >= 4 && uint32_t(u32(p, 0)) != CROWD_MAGIC) {
        report("SNDcrowdinit", "SNDcrowdinit - CROWD FILE ID INCORRECT.\n");
        return SND_INVALID;
    }
    if (p && size >= 5 && p[4] != 2) {
        report("SNDcrowdinit", "SNDcrowdinit - CROWD FILE VERSION INCORRECT.\n");
        return SND_INVALID;
    }
    if (CROWD_CheckFile(file, size))
        return SND_INVALID;
    SndLockHold hold;
    // Only the pointer is kept, so the caller's file must stay in memory and unchanged until
    // SNDcrowdshutdown.
    File = p;
    FileSize = size;
    c = CrowdEngineState{};
    c.bank = bank;
    // Percent to a fraction of 512, so the tick can mix with a shift: 25 percent becomes 128.
    c.share = p[7] * 512 / 100;
    for (int32_t i = 0; i < CROWD_LOOPS; ++i)
        c.loops[i] = c.lastvol[i] = c.lastbend[i] = -1;
    c.state = 1;
    iSNDserveradd100hzclient(iSNDcrowdtick);
    SndLib.crowdhook = SNDcrowdshutdown;
    return 0;
}

int32_t SNDcrowdstart(int32_t vol) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    CrowdEngineState &c = CrowdEngine;
    if (c.state != 1) {
        report("SNDcrowdstart", "SNDcrowdstart - CALLED OUT OF ORDER.\n");
        return SND_ORDER;
    }
    {
        SndLockHold hold;
        // With excitement and target both 0, phase 1 ends on the first tick and the wandering
        // begins, should the start event not raise the level.
        c.phase = 1;
        c.excitement = c.target = c.rate = c.fadedelta = 0;
        c.smoothed = 0;
        SNDcrowdvol(vol);
        startloops();
        c.state = 2;
    }
    // Must follow the change to state 2, as SNDcrowdevent refuses any other state. The set-up
    // check has already proved this event defined.
    SNDcrowdevent(File[6]);
    return 0;
}

int32_t SNDcrowdevent(int32_t n) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    CrowdEngineState &c = CrowdEngine;
    if (c.state != 2)
        return SND_ORDER;
    if (n < 0 || n >= CROWD_EVENTS) {
        report("SNDcrowdevent", "SNDcrowdevent - CROWD EVENT %i OUT OF RANGE.\n", n);
        return SND_INVALID;
    }
    const uint8_t *e = event(n);
    if (!e[0])
        return SND_INVALID;
    SndLockHold hold;
    int32_t boost = int16_t(e[4] | e[5] << 8), cap = int16_t(e[6] | e[7] << 8);
    // An event acts only while the excitement is below its cap. With boost 150 and cap 400, an
    // excitement of 300 gets target 400, not 450; at 420 the wandering goes on undisturbed, though
    // the event's own patch below still plays.
    if (int64_t(cap) << 16 > c.excitement) {
        int64_t t = int64_t(c.excitement) + (int64_t(boost) << 16);
        c.target = clampexcitement(t < int64_t(cap) << 16 ? t : int64_t(cap) << 16);
        c.event = n;
        c.rate = bounded(e, 8, TOP);
        c.phase = 0;
    }
    if (int8_t(e[1]) >= 0) {
        SndPlayOpts o;
        SNDplaysetdef(&o);
        o.bank = int8_t(c.bank);
        o.patch = int8_t(e[1]);
        o.vol = uint8_t(c.volume >> 16);
        SNDplay(&o);
    }
    return 0;
}

int32_t SNDcrowdcontrol(int32_t level) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    if (level < 0 || level > 511) {
        report("SNDcrowdcontrol", "SNDcrowdcontrol - controllerlevel OF %i OUT OF RANGE.\n", level);
        return SND_INVALID;
    }
    // Accepted in any state, but SNDcrowdinit clears it, so a level set earlier is lost. The tick
    // follows it by at most 4 a step: 0 to 511 takes 128 ticks.
    CrowdEngine.controller = level;
    return 0;
}

int32_t SNDcrowdpause(int32_t ticks) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    CrowdEngineState &c = CrowdEngine;
    if (c.state != 2) {
        report("SNDcrowdpause", "SNDcrowdpause - CALLED OUT OF ORDER.\n");
        return SND_ORDER;
    }
    SndLockHold hold;
    ticks = atleast1(ticks);
    // If a fade is under way its goal is saved, not the passing volume: pausing at 40 during a
    // resume toward 100 still resumes to 100.
    c.saved = (c.fadedelta ? c.fadetarget : c.volume) >> 16;
    c.fadetarget = 0;
    c.fadedelta = -c.volume / ticks;
    // A zero delta means no fade to the tick, which would then never reach the paused state; -1
    // keeps it going even from volume 0.
    if (c.fadedelta == 0)
        c.fadedelta = -1;
    c.state = 4;
    return 0;
}

int32_t SNDcrowdresume(int32_t ticks) {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    CrowdEngineState &c = CrowdEngine;
    if (c.state != 3 && c.state != 4) {
        report("SNDcrowdresume", "SNDcrowdresume - CALLED OUT OF ORDER.\n");
        return SND_ORDER;
    }
    SndLockHold hold;
    ticks = atleast1(ticks);
    c.fadetarget = c.saved << 16;
    c.fadedelta = (c.fadetarget - c.volume) / ticks;
    if (c.fadedelta == 0)
        c.fadedelta = 1;
    // From state 4 the loops are still sounding, and starting them again would lose their handles.
    if (c.state == 3)
        startloops();
    c.state = 2;
    return 0;
}

int32_t SNDcrowdvol(int32_t vol) {
    if (vol < 0 || vol > 127) {
        report("SNDcrowdvol", "SNDcrowdvol - VOL OF %i OUT OF RANGE.\n", vol);
        return SND_INVALID;
    }
    CrowdEngineState &c = CrowdEngine;
    SndLockHold hold;
    // While paused only the volume to resume to changes; the current one stays at 0 for the
    // fade-in to start from.
    if (c.state == 3) {
        c.saved = vol;
        return 0;
    }
    c.volume = vol << 16;
    c.saved = vol;
    c.fadedelta = 0;
    return 0;
}

int32_t SNDcrowdstop() {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    CrowdEngineState &c = CrowdEngine;
    if (c.state < 2)
        return SND_ORDER;
    SndLockHold hold;
    stoploops();
    // The file and the tick client stay in place, so SNDcrowdstart may follow without another
    // init.
    c.state = 1;
    return 0;
}

void SNDcrowdshutdown() {
    CrowdEngineState &c = CrowdEngine;
    if (c.state == 0)
        return;
    SndLockHold hold;
    if (c.state >= 2)
        stoploops();
    // The client goes before File is cleared, since a running tick reads the curves through it.
    iSNDserverremove100hzclient(iSNDcrowdtick);
    c.state = 0;
    SndLib.crowdhook = nullptr;
    File = nullptr;
    FileSize = 0;
}

void iSNDcrowdtick() {
    CrowdEngineState &c = CrowdEngine;
    // State 4 still ticks, as the fade-out that leads to state 3 is carried out here.
    if (c.state != 2 && c.state != 4)
        return;
    // 1. the fade
    if (c.fadedelta) {
        c.volume += c.fadedelta;
        if (c.fadedelta > 0 && c.volume >= c.fadetarget) {
            c.volume = c.fadetarget;
            c.fadedelta = 0;
        } else if (c.fadedelta < 0 && c.volume <= c.fadetarget) {
            // Division truncates the delta, so the last step is pinned to the exact target.
            c.volume = c.fadetarget;
            c.fadedelta = 0;
            if (c.state == 4) {
                stoploops();
                c.state = 3;
                // The handles are gone, so the excitement and loop steps are skipped and the
                // excitement stays frozen until resume.
                return;
            }
        }
    }
    // 2. the smoothed controller
    if (c.smoothed < c.controller)
        c.smoothed = c.smoothed + 4 < c.controller ? c.smoothed + 4 : c.controller;
    else if (c.smoothed > c.controller)
        c.smoothed = c.smoothed - 4 > c.controller ? c.smoothed - 4 : c.controller;
    // 3. the excitement
    switch (c.phase) {
    // An event's climb comes first, then its decay in phase 1; after that phases 2 and 3 alternate
    // until another event sets phase 0 again.
    case 0:
        c.excitement = clampexcitement(int64_t(c.excitement) + c.rate);
        if (c.excitement >= c.target) {
            c.excitement = c.target;
            c.target = clamplevel(i16(8) + rnd(i16(10))) << 16;
            // The event's word is scaled by 33/65536 into ticks: 200000 gives 100. The product is
            // taken in 64 bits because it can exceed 32.
            int32_t d = atleast1(int32_t((int64_t(uint32_t(u32(event(c.event), 12))) * 33) >> 16));
            c.rate = c.target < c.excitement ? (c.excitement - c.target) / d : 65536 / d;
            // For a long decay the division can give 0, and phase 1 would never end.
            if (c.rate < 1)
                c.rate = 1;
            c.phase = 1;
        }
        break;
    case 1:
    case 3:
        c.excitement = clampexcitement(int64_t(c.excitement) - c.rate);
        // Also true when the new target lies above the excitement, which then jumps up to it in
        // one tick.
        if (c.excitement <= c.target) {
            c.excitement = c.target;
            riseto();
            c.phase = 2;
        }
        break;
    default:
        c.excitement = clampexcitement(int64_t(c.excitement) + c.rate);
        if (c.excitement >= c.target) {
            c.excitement = c.target;
            fallto(12, 16);
            c.phase = 3;
        }
        break;
    }
    if (c.excitement < 0)
        c.excitement = 0;
    // 4. the mixed level, 5. the loops
    c.level = clamplevel(((c.excitement >> 16) * (512 - c.share) + c.smoothed * c.share) >> 9);
    for (int32_t i = 0; i < c.used; ++i) {
        if (c.loops[i] < 0)
            continue;
        // The shift drops the 16 fraction bits and divides by 128: curve value 100 at volume 127
        // gives 99.
        int32_t vol = int32_t((int64_t(curve(296, i)[c.level]) * c.volume) >> 23);
        vol = vol < 0 ? 0 : vol > 127 ? 127 : vol;
        int32_t bend = curve(328, i)[c.level];
        bend = bend < 0 ? 0 : bend;
        // Only changes are sent, so a steady level costs no calls to the sound library.
        if (bend != c.lastbend[i]) {
            SNDpitchbend(c.loops[i], bend);
            c.lastbend[i] = bend;
        }
        if (vol != c.lastvol[i]) {
            SNDvol(c.loops[i], vol);
            c.lastvol[i] = vol;
        }
    }
}
