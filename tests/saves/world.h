// A league to save: a temporary save and replay folder, plenty of free space,
// and a persistent area, settings, game area and simulator block filled with
// a seeded pattern that every reader accepts, so a round trip shows in every
// byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "league/playoff.h"
#include "league/season.h"
#include "league/simstate.h"
#include "saves/gamesave.h"
#include "shell/paths.h"
#include "win/files.h"
#include "fuzz/soundseason.h"
#include "support/tempfolder.h"

// A replay head whatever its other bytes hold that the load accepts: our
// ring layout holding fill bytes, cursor at the newest frame, no controller
// named.
inline void soundreplayhead(ReplayHead &h, uint32_t fill) {
    // The ring is named by its byte offset within ReplayRecord, not by an address, so the head
    // stays valid wherever the record is placed.
    h.ring = uint32_t(offsetof(ReplayRecord, ring));
    h.capacity = REPLAY_RINGBYTES;
    h.fill = fill;
    // The write position wraps with the ring: a fill of 10 gives 10, and a fill of exactly
    // REPLAY_RINGBYTES gives 0.
    h.write = fill % REPLAY_RINGBYTES;
    h.position = 0;
    h.behind = 0;
    memset(h.live.controllers, REPLAY_NOACTOR, sizeof h.live.controllers);
    memset(h.work.controllers, REPLAY_NOACTOR, sizeof h.work.controllers);
}

inline uint8_t *headbytes(AnimHead &h) { return reinterpret_cast<uint8_t *>(&h); }
inline const uint8_t *headbytes(const AnimHead &h) { return reinterpret_cast<const uint8_t *>(&h); }

// An inline variable is one object shared by every source file that includes this header, so a
// value set by a test is what worldfree reports. It outlives the test that set it; the SaveWorld
// constructor puts it back to 2^40.
inline uint64_t WorldFreeBytes = 1ull << 40;
inline uint64_t worldfree(const char *) { return WorldFreeBytes; }

// Pattern bytes, then the fields the readers check put in range.
inline void fillpattern(void *area, size_t size, uint32_t seed) {
    auto *p = static_cast<uint8_t *>(area);
    // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on each run. The + 1
    // keeps seed 0 from starting at zero.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of a generator with a power-of-two modulus
        // repeat after very short periods.
        p[i] = uint8_t(x >> 16);
    }
}

// Overwrites only these fields; the rest of the actor keeps the bytes it had, so the area's
// pattern must be laid down before this is called.
inline void soundactor(FieldActor &a, int32_t k) {
    a.status = 0;
    ACTOR_SetSideSlot(&a, k / GAME_FIELDSLOTS, k % GAME_ROSTER);
    a.position = uint8_t(k % GAME_FIELDSLOTS);
    a.arriveCallback = uint32_t(k % 3);
    a.controller = uint32_t(k % 9);
    a.swingTimers = uint32_t(k % 9);
}

// A new season with one user team, some days played.
inline void soundseason(NVRAM &nv, uint32_t seed) {
    // The same season bytes are viewed as a SeasonState here and as a PlayoffBracket in
    // soundbracket, so whichever of the two ran last decides what the area holds.
    auto &s = *reinterpret_cast<SeasonState *>(nv.season);
    soundnewseason(s);
    s.today = uint8_t(seed % 15);
    s.users[0] = int8_t(seed % 30);
}
// ... and as the seeding of a playoff of these eight teams leaves it.
inline void soundbracket(NVRAM &nv) {
    auto *b = reinterpret_cast<PlayoffBracket *>(nv.season);
    PLAYOFF_Reset(b);
    // Steps of three keep the teams distinct: 1, 4, 7 and so on.
    for (int32_t k = 0; k < PLAYOFF_SLOTS; ++k) b->slotteams[k] = int8_t(3 * k + 1);
}

inline void soundarea(NVRAM &nv, uint32_t seed) {
    fillpattern(&nv, sizeof nv, seed);
    // Each team takes a run of 24 consecutive numbers and ends with -1 in slot 24. With seed 1,
    // team 0 starts at 1 and team 1 at 26; numbers wrap below 825.
    for (int32_t t = 0; t < NVRAM_TEAMS; ++t)
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) nv.rosters[t][s] = int16_t(s == 24 ? -1 : (t * 25 + s + seed) % 825);
    // The first three entries are 825, 826 and 827, just above the range used in the rosters; the
    // others are -1. The charts below wrap at 850, so they can reach these numbers too.
    for (int32_t k = 0; k < NVRAM_CREATED; ++k) nv.createdlist[k] = int16_t(k < 3 ? 825 + k : -1);
    for (int32_t t = 0; t < NVRAM_CHARTTEAMS; ++t) {
        for (int32_t i = 0; i < 10; ++i) {
            nv.charts[t].entry[i] = CHART_Entry((t + i + int32_t(seed)) % 850, i % 4);
            nv.dhcharts[t].entry[i] = CHART_Entry((t * 3 + i) % 850, 1);
        }
        nv.rotationcontrol[t] = ROTATION_Control(5, int32_t(seed + t) % 5);
        // The step of 7 gives a team five different entries: team 0 gets 0, 7, 14, 21 and 28.
        for (int32_t i = 0; i < 5; ++i) nv.rotations[t][i] = uint16_t((t + i * 7) % 363);
    }
    // Must come after fillpattern, which covers the season bytes as well and would wipe out the
    // new season.
    soundseason(nv, seed);
}

inline void soundgame(GameState &g, uint32_t seed) {
    fillpattern(&g, sizeof g, seed);
    g.playstate = seed % 10;
    g.setupword = 77;
    g.replay = 0;
    // Walks the whole roles struct as an array of 32-bit words, which needs fielding to stay its
    // first member and the struct to hold nothing but such words.
    uint32_t *roles = &g.roles.fielding;
    // Every third word is 0 and the others are byte offsets of an actor from the start of
    // GameState. With seed 1, word 0 is 0, word 1 names actor 2 and word 2 names actor 3.
    for (uint32_t i = 0; i < sizeof g.roles / 4; ++i)
        roles[i] = i % 3 ? uint32_t(offsetof(GameState, actors) + ((i + seed) % 20) * sizeof(FieldActor)) : 0;
    uint32_t *refs[] = {&g.throwtarget, &g.thrower, &g.ondeck, &g.prethrower, &g.picked[0], &g.picked[1],
                        &g.cover[0], &g.cover[1], &g.cover[2], &g.cover[3], &g.runners[0], &g.runners[1],
                        &g.runners[2], &g.runners[3]};
    // Pattern bytes left here would be offsets to nowhere in particular. The loop clears all four
    // runners, so runners[1] has to be set after it.
    for (uint32_t *r : refs) *r = 0;
    g.runners[1] = uint32_t(offsetof(GameState, actors) + 3 * sizeof(FieldActor));
    g.umpirelist = uint32_t(offsetof(GameState, umpires) + sizeof(UmpireActor));
    for (int32_t k = 0; k < 20; ++k) {
        soundactor(g.actors[k], k);
        // Replaces the 32-bit word at byte 92 of the animation head, where the pattern would leave
        // an arbitrary value, with 0 to 4. Umpires get 0 there and figures get 1.
        put_le32(headbytes(g.actors[k].anim) + 4 * 23, uint32_t(k % 5));
    }
    for (auto &u : g.umpires) put_le32(headbytes(u.anim) + 4 * 23, 0);
    for (auto &f : g.figures) put_le32(headbytes(f.anim) + 4 * 23, 1);
    GameStatus &s = g.status;
    for (int32_t side = 0; side < 2; ++side) {
        s.teams[side] = uint8_t((seed + side * 7) % 30);
        s.playercount[side] = 25;
        s.startpitcher[side] = uint8_t(side + 1);
        s.currentpitcher[side] = int8_t(side + 2);
        s.battingindex[side] = uint8_t(side + 3);
        for (int32_t i = 0; i < 25; ++i) {
            s.pitchermap[side][i] = uint8_t(i % 18);
            // Consecutive numbers below 850; both sides get the same list. With seed 1 it runs
            // from 1 to 25.
            g.rosterids[side][i] = uint16_t((i + seed) % 850);
        }
        for (int32_t i = 0; i < 10; ++i) g.battingorder[side][i] = uint8_t(i);
        s.runs[side] = int32_t(seed % 9 + side);
    }
    s.inning = uint8_t(seed % 9 + 1);
    s.battingside = 1;
    s.ballpark = uint8_t(seed % 33);
    g.eventloglength = uint16_t(seed % 4096);
}

inline void soundsim(SimState &s, uint32_t seed) {
    fillpattern(&s, sizeof s, seed);
    // This offset counts from the start of SimState, unlike those in soundgame, which count from
    // GameState.
    s.pitcher = uint32_t(offsetof(SimState, actors) + 2 * sizeof(FieldActor));
    s.batter = 0;
    for (uint32_t &r : s.runners) r = 0;
    for (int32_t k = 0; k < 20; ++k) soundactor(s.actors[k], k);
    for (int32_t side = 0; side < 2; ++side) {
        s.teams[side] = uint8_t(side + 4);
        s.playercount[side] = 20;
        s.startpitcher[side] = 1;
        // The values here differ from those of soundgame on purpose of coverage: -1 for the
        // current pitcher, 20 players instead of 25, and a batting order running from 9 down to 0.
        s.currentpitcher[side] = -1;
        for (auto &p : s.pitchermap[side]) p = 3;
        for (int32_t i = 0; i < 10; ++i) s.battingorder[side][i] = uint8_t(9 - i);
    }
    s.battingside = 0;
    s.ballpark = 4;
}

// A copy of everything a load may replace, to show that a refused one did not.
struct LeagueCopy {
    std::vector<uint8_t> nvram, sim, setup, game, resume;
    SaveGameBlock *snapshot;
    ReplaySaveBlock *replay;
    std::vector<uint8_t> snapshotbytes;
    static std::vector<uint8_t> bytes(const void *p, size_t n) {
        auto *b = static_cast<const uint8_t *>(p);
        return std::vector<uint8_t>(b, b + n);
    }
    LeagueCopy()
        : nvram(bytes(Nvram, sizeof(NVRAM))), sim(bytes(&SimArea, sizeof SimArea)),
          setup(bytes(&GameSetupBlock, sizeof GameSetupBlock)), game(bytes(&GameArea, sizeof GameArea)),
          resume(bytes(&ResumeBlock, sizeof ResumeBlock)), snapshot(SAVE_GetSnapshot()), replay(SAVE_GetReplay()) {
        if (snapshot) snapshotbytes = bytes(snapshot, sizeof *snapshot);
    }
    // An empty text when everything is as it was, else what changed.
    std::string changed() const {
        std::string what;
        if (nvram != bytes(Nvram, sizeof(NVRAM))) what += " area";
        if (sim != bytes(&SimArea, sizeof SimArea)) what += " simulator";
        if (setup != bytes(&GameSetupBlock, sizeof GameSetupBlock)) what += " settings";
        if (game != bytes(&GameArea, sizeof GameArea)) what += " game";
        if (resume != bytes(&ResumeBlock, sizeof ResumeBlock)) what += " resume";
        // The bytes behind the old pointer are read only while the save code still returns that
        // same pointer; a replaced snapshot is reported without touching the old block.
        if (snapshot != SAVE_GetSnapshot()) what += " snapshot";
        else if (snapshot && snapshotbytes != bytes(snapshot, sizeof *snapshot)) what += " snapshot-bytes";
        if (replay != SAVE_GetReplay()) what += " replay";
        return what;
    }
};

// Works on global folders, records and hooks, so only one may exist at a time.
struct SaveWorld {
    // As a member, the folder is set up before the constructor body points the save paths at S:
    // and is removed only after the destructor body has finished.
    TempFolder temp{'S'};
    uint8_t festate[FESTATE_BYTES];
    SaveWorld() {
        // Memory is set up once per process; later worlds find it already initialised.
        if (!memisinitialised()) initdefaultmem();
        snprintf(SaveFolder, sizeof SaveFolder, "S:\\Save");
        snprintf(ReplayFolder, sizeof ReplayFolder, "S:\\Replay");
        WorldFreeBytes = 1ull << 40;
        SAVE_SetFreeSpaceRoutine(worldfree);
        SAVE_Init();
        league(1);
        fillpattern(festate, sizeof festate, 9);
        // The save code is given a pointer into this object, so the object must stay where it is;
        // the destructor clears the pointer before the buffer goes away.
        SAVE_FeState = festate;
    }
    // Fills every record with the pattern of a seed.
    static void league(uint32_t seed) {
        soundarea(*Nvram, seed);
        fillpattern(&GameSetupBlock, sizeof GameSetupBlock, seed + 100);
        soundgame(GameArea, seed);
        soundsim(SimArea, seed);
    }
    ~SaveWorld() {
        SAVE_FreeSnapshot();
        SAVE_FreeReplay();
        REPLAY_SetRecord(nullptr);
        // Unhooks worldfree, so free space is again asked of the real volume.
        SAVE_SetFreeSpaceRoutine(nullptr);
        SAVE_FeState = nullptr;
        SaveFolder[0] = ReplayFolder[0] = 0;
    }
    std::string native(const std::string &name) const { return temp.nativepath(name); }
    std::vector<uint8_t> read(const std::string &name) const {
        // A file that cannot be opened reads as an empty vector, the same as an empty file; use
        // exists to tell them apart.
        std::ifstream in(native(name), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void write(const std::string &name, const std::vector<uint8_t> &bytes) const { temp.write(name, bytes); }
    bool exists(const std::string &name) const { return std::filesystem::exists(native(name)); }
};

// Puts a file's byte-sum checksum right again after a change, so the
// checks behind the checksum are reached.
inline void fixsum(std::vector<uint8_t> &file) {
    // The last four bytes hold the sum and are left out of it: for a 100-byte file, bytes 0 to 95
    // are summed and the result goes to byte 96, little-endian. The file must have at least four
    // bytes, or the size wraps.
    uint32_t sum = SAVE_Checksum(file.data(), uint32_t(file.size() - 4));
    put_le32(file.data() + file.size() - 4, sum);
}
