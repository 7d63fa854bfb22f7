// The play-by-play's phrase tables: weighted ranges over each group's
// alternatives with a short history against repeats, the keyed clip blocks
// of players and ballparks, and the shared ways of saying a player, his
// position and the score. The groups themselves come from the phrase source
// (pbpsource.h).
#pragma once
#include <cstdint>

#include "gamesound/pbpsource.h"

struct PhraseRange {
    int8_t lo, hi, weight;
};
static_assert(sizeof(PhraseRange) == 3);

// A group's ranges, total weight and history (1 + n bytes: the write
// position, then the n latest values, -1 for empty).
struct PbpGroupTable {
    const PhraseRange *ranges;
    int32_t nranges, total, history;
    int8_t *recent;   // null without a history
};
const PbpGroupTable &PBP_Group(int32_t group);
int32_t PBP_HistoryBytes(int32_t group);   // the size of its history block, 0 without one
void PBP_ResetHistories();

int32_t PBP_PickWeighted(const PhraseRange *ranges, int8_t *history, int32_t total, int32_t n);
// v of a group, then said: the clip of alternative v.
int32_t PBP_PickGroup(int32_t group);
int32_t PBP_SayGroup(int32_t group);          // says the pick, returns v
void PBP_SayAlternative(int32_t group, int32_t v);   // a list's entry v (nothing past its end)
// A free choice over values 0..n-1 with the given weights (no history).
int32_t PBP_Choice(const int32_t *weights, int32_t n);
int32_t PBP_Chance(int32_t one, int32_t in);  // 1 one time in `in` (one of `one` in `in`)
int32_t PBP_RandomAvoidRecent(int32_t n);     // -1 for n below 6

struct PbpKey {
    int16_t key;
    uint8_t count, zero;
};
struct PbpParkKey {
    int8_t key;
    uint8_t count;
};
static_assert(sizeof(PbpKey) == 4 && sizeof(PbpParkKey) == 2);
// The block start of key in a table ended by key 0 (or a negative park key), -1 when absent.
int32_t PBP_KeyedStart(const PbpKey *table, int32_t key, int32_t *count);
int32_t PBP_PlayerRemarkIndex(int32_t id);
int32_t PBP_PlayerIntroIndex(int32_t id);
int32_t PBP_BallparkRemarkIndex(int32_t ballpark);
extern const PbpKey PbpPlayerRemarkKeys[];
extern const PbpKey PbpPlayerIntroKeys[];
extern const PbpParkKey PbpParkKeys[];

int32_t PBP_HasNameClip(int32_t id);
int32_t PBP_HasNameClip4(int32_t id);
int32_t PBP_PositionWord(int32_t list, int32_t code);   // list 1..3; -1 for a code outside 0..9
int32_t PBP_PlayerPositionCode(int32_t id);
int32_t PBP_SayPlayer(int32_t id, int32_t mode);
int32_t PBP_SayPlayerName(int32_t id);
int32_t PBP_SayPlayerName4(int32_t id);
int32_t PBP_SayPlayerVariant(int32_t id, int32_t set, int32_t mode);
int32_t PBP_SayScoreWords(int32_t a, int32_t b);
// The score word's clip for hi-lo (a tie when equal), or 0 for none.
int32_t PBP_ScoreClip(int32_t a, int32_t b);
// The words a clip says, for transcripts: the phrase source's, or the
// player's name for the name sets; "" for silence.
void PBP_ClipWords(int32_t clip, char *out, size_t size);
// The clip id an offset of the loaded table belongs to, -1 when none.
int32_t PBP_ClipOfOffset(int32_t offset);
