// Game statistics: the count-one entry points that the play code calls, the
// split conditions that decide which split rows a statistic also enters, the
// readers of a player's or a side's statistics in the game, and the rates
// with their text.
//
// The play code takes one snapshot of the situation per play
// (STATS_EvalSplits) and then counts each statistic once; every count goes
// to this game's record, to the season or the playoff record by the game
// type, and to every split row whose condition held in the snapshot.
//
// The statistical simulator books by the same rules into its own tables:
// everything below works on a StatsWorld, and the live entry points are the
// world of the ball game's state area.
#pragma once
#include <cstdint>

#include "ballgame/gamestate.h"

constexpr int32_t SPLIT_CODES = 24;

struct SplitTable {
    uint8_t flags[SPLIT_CODES];
    uint8_t evaluated;
};

// Ballparks with natural grass (1) or an artificial surface (0), by number.
constexpr int32_t GRASS_BALLPARKS = 36;
extern const uint8_t GrassBallparks[GRASS_BALLPARKS];

// What the conditions read, taken from a world's state when they are evaluated.
struct StatsSituation {
    int8_t pitcherside;          // -1 with no pitcher
    int8_t batterside;           // -1 with no batter
    uint8_t pitcherleft;         // the pitcher's card field 11: throws left
    uint8_t runner[3];           // a runner on first, second, third
    uint8_t battingside;
    uint8_t startpitcher[GAME_SIDES];
    int8_t currentpitcher[GAME_SIDES];
    uint8_t ballpark;
    uint8_t strikes;
    uint8_t battinghand;         // 1 left
    uint8_t lighting;            // 2 and 3 are day games
    uint8_t allstar;
};

struct StatsWorld {
    GameBattingTable *batting;
    GamePitchingTable *pitching;
    uint8_t (*pitchermap)[GAME_ROSTER];   // per side: roster slot to pitcher slot
    const uint8_t *playercount;           // per side: roster entries in use
    SplitTable *splits;
    const uint8_t *grass;
    void (*situation)(StatsSituation *out);
};

// The live game's world and split table.
extern StatsWorld LiveStats;
extern SplitTable LiveSplits;

// ---- on any world ----
int32_t STATS_WorldCondition(const StatsWorld *world, const StatsSituation *now, uint32_t code);
void STATS_WorldEvalSplits(StatsWorld *world);
int32_t STATS_WorldSplitActive(StatsWorld *world, int32_t code);
void STATS_WorldEvalStarterSplit(StatsWorld *world, int32_t battingside);
void STATS_WorldAddBattingSplits(StatsWorld *world, BattingRecord *record, int32_t index, int32_t delta);
void STATS_WorldAddPitchingSplits(StatsWorld *world, PitchingRecord *record, int32_t index, int32_t delta);
// The actor's slot, or the slot given when the actor is null.
void STATS_WorldAddBatting(StatsWorld *world, const FieldActor *actor, GameBattingSlot *slot, int32_t index);
void STATS_WorldAddPitching(StatsWorld *world, const FieldActor *actor, GamePitchingSlot *slot, int32_t index);
int32_t STATS_WorldCountAppearance(StatsWorld *world, const FieldActor *actor);
void STATS_WorldClearAppearance(StatsWorld *world, int32_t side, int32_t slot);
int32_t STATS_WorldHasAppeared(const StatsWorld *world, int32_t side, int32_t slot);
int32_t STATS_WorldGameStat(const StatsWorld *world, int32_t side, int32_t slot, int32_t sub, int32_t index,
                            uint32_t row);

// ---- the live game ----
int32_t STATS_SplitCondition(uint32_t code);
void STATS_EvalSplits();
// Drops the snapshot, so the next count takes a new one: at the start of a
// game (not the last game's situation), before each pitch (the pitch and
// what happens before it is put in play are counted in the rows of the
// batter and the count it was thrown to) and when a saved game is resumed
// between pitches (which then counts as the game it was saved from).
void STATS_ForgetSplits();
int32_t STATS_SplitActive(int32_t code);
void STATS_EvalStarterSplit(int32_t battingside);
void STATS_AddBattingSplits(BattingRecord *record, int32_t index, int32_t delta);
void STATS_AddPitchingSplits(PitchingRecord *record, int32_t index, int32_t delta);
// Counts one for the actor's slot, or for the slot given when the actor is
// null. A pitcher's slot is the one his side's line-up map names.
void STATS_AddBatting(const FieldActor *actor, GameBattingSlot *slot, int32_t index);
void STATS_AddPitching(const FieldActor *actor, GamePitchingSlot *slot, int32_t index);
int32_t STATS_CountAppearance(const FieldActor *actor);   // 1 when he had already appeared
void STATS_ClearAppearance(int32_t side, int32_t slot);
int32_t STATS_HasAppeared(int32_t side, int32_t slot);
int32_t STATS_GameStat(int32_t side, int32_t slot, int32_t sub, int32_t index, uint32_t row);
int32_t STATS_ActorStat(const FieldActor *actor, int32_t sub, int32_t index, uint32_t row);
// The side's sum, in 64 bits: a side's totals may pass 31 bits.
int64_t STATS_TeamTotal(int32_t side, int32_t sub, int32_t index, uint32_t row);

// ---- rates ----
// Thousandths: n x 1000 / d, 0 when d is 0; text "-", ".333", "1.00".
int32_t STATS_FormatAverage(int64_t numerator, int64_t denominator, char *text);
// 16.16: n x 65536 / d, 0 when d is 0; text "-", "9.00", "33.3", "1666".
// Formed in 64 bits, so team sums need not stay below 32768; a result
// beyond 16.16 saturates.
int32_t STATS_FormatRate(int64_t numerator, int64_t denominator, char *text);
int32_t STATS_BattingAverage(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row);
int32_t STATS_Slugging(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row);
int32_t STATS_OnBase(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row);
int32_t STATS_FieldingRate(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row);
int32_t STATS_StealRate(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row);
int32_t STATS_WinRate(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row);
int32_t STATS_Era(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row);
// This game's hits and at-bats as "hits-at-bats"; the result is the at-bats.
int32_t STATS_HitsForAtBats(const FieldActor *actor, char *text);

// The spray chart: counts the direction and kind of the ball just hit for
// the batter, once per pitch.
void STATS_CountBallInPlay();

// ---- the pitchers of record, saves, decisions, pitching changes, the bullpen ----
//
// The game keeps, while the lead changes hands, each side's potential winner
// and potential loser and one save candidate (roster slots, STATS_NOSLOT
// none); per pitcher a flag word (GameState::saveflags, through the side's
// pitcher map); per side a save byte. At the end the decisions are booked
// and kept for the box score (GameStatus::decision).
constexpr uint8_t STATS_NOSLOT = '?';
enum : uint32_t {
    STATSFLAG_AHEAD = 1u << 0,       // he came in with his side ahead
    STATSFLAG_NODECISION = 1u << 1,  // set at the end: a starter short of the win, a candidate without the decision
    STATSFLAG_SHORTSAVE = 1u << 2,   // the tying run on base, at bat or on deck, a lead of 3 or less
    STATSFLAG_LONGSAVE = 1u << 3,    // the same with a larger lead
};
enum : uint8_t { STATSSAVE_CHANCE = 1, STATSSAVE_LOST = 2 };
// In each PitchingCard's role word: the warming-up bit and the warm-up
// level (bits 2..6, 7 or more is fully warm).
constexpr uint32_t PITCHCARD_WARMING = 1u << 1;
constexpr int32_t PITCHCARD_WARMSHIFT = 2;
constexpr uint32_t PITCHCARD_WARMMASK = 0x1Fu << PITCHCARD_WARMSHIFT;
constexpr uint8_t BULLPEN_EMPTY = 0xFF;

// At the start of a game: bullpens empty, every pitcher cold, each side's
// pitcher on the mound its starter and current pitcher (appearance and game
// started booked), fully warm.
void STATS_ResetGame();
// Each run as it is booked, with the fielding side's pitcher charged (or
// STATS_NOSLOT): a tie resets the pitchers of record; a lead of exactly one
// names them.
void STATS_TrackLead(int32_t loser);
// A pitcher coming in: his flag bits by the lead and the tying run.
void STATS_MarkSaveChance(int32_t side, int32_t slot);
// A pitcher leaving or finishing: whether he stays the save candidate.
void STATS_CheckSaveCandidate(int32_t side, int32_t slot);
// The side's current pitcher: a save (winner given, not he, save byte 1) or a
// blown save (save byte 3). winner -1 for none.
void STATS_BookSave(int32_t side, int32_t winner);
// The end of the game: complete games and shutouts, the winner and the loser,
// saves and blown saves; the decision bytes for the box score.
void STATS_BookDecisions(int32_t winningside);
void STATS_CompleteGame(int32_t side);
// The reliever who gets the win when the starter does not qualify: the last
// pitcher, in roster order, who came in with his side ahead and whose
// performance value is above 0; the starter when there is none.
int32_t STATS_ReliefWinner(int32_t side);
int32_t STATS_ReliefValue(int32_t side, int32_t slot);   // outs + K + PO + A - 4 R - 2 BB of this game
// A new pitcher takes the mound (the substitution, the reliever's arrival).
void STATS_PitchingChange(FieldActor *actor);
// The steps of a reliever walking in from the bullpen and a pitcher leaving.
void STATS_ReliefArrive(FieldActor *actor);
void STATS_PitcherToMound(FieldActor *actor);
void STATS_PitcherToDugout(FieldActor *actor);
// The bullpen: mode 1 puts a pitcher in, 0 takes him out, 2 toggles; 1 when
// done, 0 when refused (the current pitcher; a third while two who have not
// appeared warm up).
int32_t STATS_SetWarming(int32_t mode, int32_t side, int32_t slot);
// The decision bytes: the winning and losing pitchers' slots (STATS_NOSLOT
// none) and the winning side (-1 before the end).
int32_t STATS_WinningPitcher();
int32_t STATS_LosingPitcher();
int32_t STATS_WinningSide();
