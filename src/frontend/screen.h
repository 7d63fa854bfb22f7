// The front end's screen flow: screens are entries of a table addressed by
// ids 1..42; a mode of play walks one list of screen ids, each screen
// choosing the next before it returns; stepping past the end of the list
// finishes the sequence and starts a ball game.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t FE_SCREENS = 42;
constexpr int32_t FE_SEQUENCES = 17;

// The front end's state block: 31 words, stored whole in game saves (a load
// restores words 11..30). The function and sequence words hold ids, not
// addresses: the screen ids of the table entries and a list number.
struct FeStateBlock {
    int32_t returnfunction;   // screen whose entry ran last
    int32_t returnid;         // screen that ran before the running one
    int32_t runningid;
    int32_t nextfunction;     // screen selected to run next, 0 none
    int32_t nextid;
    int32_t sequence;         // list 0..16
    int32_t index;            // position in the list
    int32_t finished;         // 1 once SCREEN_Next passed the list's end
    int32_t demo;             // non-zero: set up the demo game when the screens finish
    int32_t unused[2];
    int32_t league;           // the season and league screens'
    int32_t handover[7];      // filled by a screen before it selects another
    int32_t fromteampick;     // 77 when the team selection left for a toolbar screen
    int32_t newseason;        // -1 when a new season starts
    int32_t seasonlength;     // 0..3
    int32_t seasoninnings;    // 0..4
    int32_t seasonseries;     // 0..3
    int32_t word25;
    int32_t word26;
    int32_t draft;            // 0..1: 0 skips the draft screens of a new season
    int32_t spare[4];
};
static_assert(sizeof(FeStateBlock) == 124);
static_assert(offsetof(FeStateBlock, league) == 44 && offsetof(FeStateBlock, handover) == 48);
static_assert(offsetof(FeStateBlock, fromteampick) == 76 && offsetof(FeStateBlock, seasonlength) == 84);
static_assert(offsetof(FeStateBlock, draft) == 104 && offsetof(FeStateBlock, spare) == 108);
extern FeStateBlock FeState;

// Checks a 124-byte state block: screen ids 0..42, a list 0..16 with its
// index no further than its end mark, a finished word of 0 or 1, and the
// season options in range. 1 when sound; 0 with the fault in why.
int32_t FE_CheckState(const uint8_t *block, char *why, uint32_t size);
// Checks FeState and sets a refused block to its defaults (all zero) with a
// warning on stderr. 1 when it was sound.
int32_t FE_CheckStateOrReset();

using ScreenFunction = int32_t (*)();

struct FeNameEntry;
struct ScreenEntry {
    int32_t id;            // 1..42; the two entries after the last hold -1
    ScreenFunction run;
    const char *name;
    const char *layout;    // the screen's own page layout, or null for an empty routine
    // The page it loads today (a stand-in loads the stand-in page), its
    // name table and, row by row, the element type it uses each row as:
    // the layout check binds every row of every such page.
    const char *page;
    FeNameEntry *names;
    const uint8_t *types;
};
extern ScreenEntry ScreenTable[FE_SCREENS + 2];

enum : int32_t {
    SEQ_EXHIBITION = 0,
    SEQ_EXHIBITIONAFTER = 1,
    SEQ_NETWORKA = 2,
    SEQ_NETWORKB = 3,
    SEQ_NETCONTESTA = 4,
    SEQ_NETCONTESTB = 5,
    SEQ_SINGLEA = 6,
    SEQ_PLAYOFFS = 7,
    SEQ_PLAYOFFSAFTER = 8,
    SEQ_NEWSEASON = 9,
    SEQ_SEASONAFTER = 10,
    SEQ_SEASONEND = 11,
    SEQ_CONTESTB = 12,
    SEQ_CONTEST = 13,
    SEQ_SINGLEB = 14,
};
// The 17 lists of screen ids, each ended by -1.
extern const int32_t *const ScreenSequence[FE_SEQUENCES];
// The number of ids before a list's end mark.
int32_t SCREEN_SequenceLength(int32_t sequence);

// Choose the active list and position and select its screen: fresh 1 as
// from the main menu, 0 as after a ball game.
void SCREEN_PickSequence(int32_t fresh);
// Runs screens until the sequence is finished; 1.
int32_t SCREEN_RunLoop();
// Posts the result of the ball game just played: 0, 3, 4 or 5.
int32_t FE_AfterGame();
// Makes screen id (1..42) the next one; any other id ends the program.
void SCREEN_Select(int32_t id);
int32_t SCREEN_GetReturn();
// 1, or 0 at the end of the list (the sequence is then finished).
int32_t SCREEN_Next();
// 1, or 0 at the start of the list (nothing selected).
int32_t SCREEN_Back();

// A fault of the screen flow ends the program through the library's exit
// path after naming the running screen and the fault on stderr. Tests put
// a routine of their own here; when it returns, the flow returns as from a
// finished sequence.
extern void (*FeFlowExit)();

// The services of the modules below that the flow calls, in one table so
// tests can put recorders of their own in their place.
struct PlayoffBracket;
struct FeFlowServices {
    int32_t (*postgame)();                                                      // SCHEDULE_PostGameResult
    void (*selectformat)(PlayoffBracket *bracket);                              // PLAYOFF_SelectFormat
    void (*recordresult)(PlayoffBracket *bracket);                              // PLAYOFF_RecordResult
    void (*topten)(const uint8_t *result, const uint8_t *setup, const uint8_t *names);   // TOPTEN_Insert
    int32_t (*demogame)();                                                      // GAMESETUP_DemoGame
};
extern FeFlowServices FeFlow;
// The stand-in's work at each entry (its picture's files, the headless
// script and the close after one attract sequence); tests clear it.
extern void (*FeVisitHook)(int32_t entry);

// A finished game's result is posted once: set when FE_AfterGame answered
// 3, 4 or 5 and FE_Main handed the code back; the next entry after a game
// clears it and goes on to the screens without posting again.
extern int32_t FePostedMark;
