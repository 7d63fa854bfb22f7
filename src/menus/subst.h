// The substitution page: a side's line-up or roster, from which the owner of
// that side puts substitutes in, swaps fielding positions, makes a double
// switch and starts or stops bullpen warm-ups. Opened from the pause page or
// by the game itself when a person's fielding side has no pitcher on the
// mound (the forced form, left only through a substitution). Every change
// goes through the alignment calls; the page never writes the line-up.
// Main thread only.
#pragma once
#include <cstdint>

struct MenuLegend;

enum : uint8_t {
    SUBS_LINEUP = 0,       // browse the line-up, choose a row to replace or swap
    SUBS_SWAP = 1,         // the second player of a position swap
    SUBS_SUBSTITUTE = 2,   // the substitute for the chosen row (eligible players)
    SUBS_ROSTER = 3,       // the whole roster, bullpen warm-ups
    SUBS_OTHERFIELDER = 4, // double switch: the fielder who leaves
    SUBS_NEWPITCHER = 5,   // double switch: the new pitcher
};
constexpr int32_t SUBS_SHOWNROWS = 10;
constexpr int32_t SUBS_SPLITS = 14 * 9 * 14;   // 1764 situation splits
constexpr int32_t SUBS_MESSAGETICKS = 120;

struct SubstitutionStateRecord {
    uint8_t side;
    uint8_t mode;
    int32_t cursor;        // a line-up row in modes 0, 1, 4; a roster slot in 2, 3, 5
    int32_t firstShown;
    int32_t columnPage;    // 0, 4, 8, 12 or 16
    int32_t splitCounter;  // 0..1763
    int32_t scope;         // 0 season, 1 this game, 2 playoffs
    int32_t replacedRow;
    int32_t switchPlayer, switchRow;   // -1 none
    uint8_t forced;
    uint8_t message;       // 1 nobody for the pitcher's row, 2 nobody for another row
    int32_t messageTicks;
};
extern SubstitutionStateRecord SubstitutionState;

// The line-up calls the page makes: the alignment functions and the bullpen
// call; a test may record them instead.
struct SubsLineupOps {
    int32_t (*substitute)(int32_t side, int32_t position, int32_t rosterslot);
    void (*swappositions)(int32_t side, int32_t a, int32_t b);
    void (*swaporder)(int32_t side, int32_t rostera, int32_t rosterb);
    int32_t (*warmup)(int32_t mode, int32_t side, int32_t rosterslot);
};
extern const SubsLineupOps SubsLineupDefault;
extern SubsLineupOps SubsLineup;
// The bullpen: 2 toggles a pitcher's warm-up; 1 when it changed.
int32_t CPUMGR_BullpenWarmup(int32_t mode, int32_t side, int32_t slot);

// The legends by use.
extern const MenuLegend SubsLineupBatting, SubsLineupFielding, SubsLineupOpponent, SubsRosterLegend,
    SubsRosterOpponent, SubsSwapLegend, SubsSubstituteLegend, SubsSubstitutePitcher;

int32_t SUBS_Keys(uint32_t pressed);
void SUBS_Tick(uint8_t firstTick);
void SUBS_Draw();
void SUBS_OpenForced(int32_t side);
void SUBS_Reset();
void SUBS_SetMode(int32_t mode);
void SUBS_ShowMessage(int32_t n);

// ---- queries ----
int32_t SUBS_OwnerSide();   // the owner's side, 2 when he has none
int32_t SUBS_LineupRows();  // 9, or 10 with the designated hitter
int32_t SUBS_LineupPosition(int32_t row);   // -1 outside the line-up
int32_t SUBS_LineupRowSelectable(int32_t row);
int32_t SUBS_RosterRowEligible(int32_t slot);
int32_t SUBS_PrevRow(int32_t row);
int32_t SUBS_NextRow(int32_t row);
int32_t SUBS_CountListed(int32_t a, int32_t b);
void SUBS_ScrollToCursor();
int32_t SUBS_HasFreshPitcher();
int32_t SUBS_MoundNeedsPitcher();
int32_t SUBS_StatusColumnPage();
int32_t SUBS_IsPitcher(int32_t side, int32_t slot);   // by his card
int32_t SUBS_RosterCount();
