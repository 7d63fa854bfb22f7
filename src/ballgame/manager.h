// The computer manager: the strategic calls of a side no person manages
// (pitch-outs, intentional walks, steals, the hit-and-run, bunts, pinch
// hitters and runners, the hook for a tiring pitcher, the momentum of a play)
// and the substitutions that carry them out.
//
// Each call is a chance drawn against a percentage summed from signed bytes
// of a decision table: one entry per feature of the situation, so that a
// manager's style lives in the twelve ".AIT" files of the data folder. The
// tables are read once per game and only read afterwards. A table whose file
// is missing or not exactly its size is refused, named in a warning and left
// all zeros, which makes no decision fire (and draws no random number), so a
// game still plays.
//
// The line-up rules live above the ball game: the substitutions reach them
// through CpuMgrLineup, which the line-up module fills as a game is set up.
#pragma once

#include <cstdint>

struct FieldActor;
struct PitchingCard;
struct PlayerCard;

// The twelve tables, in the order they are loaded.
enum : int32_t {
    AIT_PITCHOUT = 0, AIT_HITNRUN, AIT_IBB, AIT_BUNT, AIT_PINCHHIT, AIT_HOOKSTARTER, AIT_HOOKMIDDLE,
    AIT_HOOKCLOSER, AIT_STEALTEAM, AIT_MOMOFF, AIT_MOMDEF, AIT_STEAL, AIT_TABLES,
};
struct CpuMgrTableInfo {
    const char *file;
    uint16_t record;            // bytes per record
    uint16_t records;           // 30 per team, or categories, or 1
};
extern const CpuMgrTableInfo CpuMgrTableList[AIT_TABLES];
constexpr int32_t AIT_TEAMS = 30;
constexpr uint32_t AIT_LARGEST = 1170;
inline uint32_t CPUMGR_TableSize(int32_t t) {
    return uint32_t(CpuMgrTableList[t].record) * CpuMgrTableList[t].records;
}

// Why the last table was refused.
extern char CPUMGR_Error[128];

// Loads all twelve from the data folder: the number loaded (12 when all
// were). Refused ones are left zero, the last named in CPUMGR_Error and all
// of them in one warning.
int32_t CPUMGR_LoadTables();
// One table from bytes: 1, or 0 (and the table all zeros) when size is not
// exactly the table's size. Tests and the fuzz target fill tables this way.
int32_t CPUMGR_InstallTable(int32_t table, const uint8_t *bytes, uint32_t size);
void CPUMGR_ClearTables();
// The record a team id reads: 0..29 through the fixed map; the All-Star
// squads (ids 30 and above) and any other id read the All-Star record, the
// mean of the thirty team records, entry by entry.
constexpr int32_t AIT_ALLSTAR = AIT_TEAMS;
int32_t CPUMGR_RecordOf(int32_t team);
int32_t CPUMGR_Entry(int32_t table, int32_t record, int32_t offset);   // 0 outside the table

// ---- the inputs ----
int32_t CPUMGR_Bucket(uint32_t rating, int32_t cap);   // 10, 8, 7, 5, 4, 2, 1, 0 by e, at most cap
int32_t CPUMGR_BatterValue(int32_t side, int32_t slot);   // 50..350
int32_t CPUMGR_ScoreIndex(int32_t low, int32_t high);     // always 0
int32_t CPUMGR_BaseState();                               // 1 first + 2 second + 4 third
// The chance test: 1 when s >= 1 and a draw falls below s percent.
int32_t CPUMGR_Chance(int32_t s);

// ---- the decisions (the side at bat picks the record) ----
int32_t CPUMGR_PitchOut();
int32_t CPUMGR_IntentionalWalk(const FieldActor *ondeck);
int32_t CPUMGR_Steal(int32_t base);            // the runner on base 1..3: 0 none, 1 go
int32_t CPUMGR_HitAndRun();
int32_t CPUMGR_Bunt();
int32_t CPUMGR_PinchHit(int32_t benchslot);
int32_t CPUMGR_HookStarter();
int32_t CPUMGR_HookMiddle();
int32_t CPUMGR_HookCloser();
int32_t CPUMGR_PitcherChange();                // by the current pitcher's role
int32_t CPUMGR_Momentum();                     // signed; positive favours side 0
void CPUMGR_BattingOrders();
void CPUMGR_SwingPlan();
int32_t CPUMGR_RunnerOrder(int32_t base);      // the standing order for the runner on base 0..3

// The manager's order codes for the coming pitch (GameStatus::mgrorder).
enum : uint8_t {
    MGR_SWINGAWAY = 1, MGR_HITBEHIND = 2, MGR_SQUEEZELOADED = 3, MGR_SACRIFICE = 6, MGR_HITANDRUN = 8,
    MGR_TAKE = 10, MGR_BUNTFORHIT = 12, MGR_SQUEEZE = 13,
};
// The computer pitch orders of the fielding side (GameArea.pitchorder).
enum : uint8_t { MGR_PITCHOUT = 5, MGR_WALK = 7 };

// ---- substitutions ----
struct CpuMgrLineup {
    // Puts the roster slot into the side's fielding slot through the line-up
    // rules (appearance marks, pitcher bookkeeping): 1 when it changed.
    int32_t (*substitute)(int32_t side, int32_t fieldslot, int32_t rosterslot);
};
extern CpuMgrLineup CpuMgrHooks;   // null entries change nothing

int32_t CPUMGR_PitcherIsPitcher(int32_t side);
int32_t CPUMGR_ChooseReliever(int32_t side, int32_t role);   // roster slot, -1, or slot + 256 (unavailable)
void CPUMGR_DecideSubstitution(int32_t side);
void CPUMGR_PinchHitForPitcher();
int32_t CPUMGR_PinchRun(FieldActor *runner);   // 1 when a pinch runner went in
int32_t CPUMGR_PlayerValue(int32_t side, int32_t slot, int32_t position);   // -1 unfit
void CPUMGR_ReplaceFielder(FieldActor *actor);
void CPUMGR_ReplaceFielders();

// ---- where the play machine calls in ----
// A batter comes up: the half-inning's counters, the pinch hitter.
void CPUMGR_AtBatStep();
// Before each pitch: the hook, defensive replacements, pinch runners, the
// pitch order of a computer fielding side, the batting orders and the steal
// flags of a computer batting side.
void CPUMGR_BeforePitch();
// An at-bat ended with the event code (EVT_...): hits off the pitcher.
void CPUMGR_PlayBooked(uint8_t code);
// A new pitcher came in for the side: his hits allowed start at 0.
void CPUMGR_NewPitcher(int32_t side);

// What the manager did this game, for tests and the simulator's summary
// (not part of the game area: nothing reads it back into play).
// bunts counts the pitches with a bunt order; buntattempts those on which the
// computer batter squared and offered, buntsbunted those he put in play.
struct CpuMgrCounts {
    int32_t pitchouts, walks, steals, hitandruns, bunts, pinchhitters, pinchrunners, pitchingchanges,
        fielderchanges, buntattempts, buntsbunted;
};
extern CpuMgrCounts CpuMgrTally;
