// The persistent area: everything of the league that outlives a ball game,
// in one fixed record of 315,608 bytes that game saves store whole, so its
// layout is a file format. Also the live settings block (GameSetup) with its
// defaults, and the default line-up charts and rotations.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/playerdb.h"
#include "data/stats.h"

// ---- the live settings ----

// Byte-exact: the area keeps a copy and saves carry it. Fields named "bNN"
// have start-up values but no meaning fixed here.
// The league-leader values the introduction lines compare against: per
// league (0, 1) and leader category (0 home runs, 1 runs batted in, the
// others unused) the 1st, 10th and 20th best players' values; 1000 in a
// category that is not computed.
constexpr int32_t LEADER_LEAGUES = 2, LEADER_CATEGORIES = 16, LEADER_RANKS = 3;
struct LeaderThresholds {
    int16_t value[LEADER_LEAGUES][LEADER_CATEGORIES][LEADER_RANKS];
};
static_assert(sizeof(LeaderThresholds) == 192);

struct GameSetup {
    uint8_t mode;                // 0x00: 0 exhibition, 1 season, 2 playoffs
    uint8_t b01, b02, b03;
    uint8_t cameraview[2];       // 0x04: camera view choice of each side
    uint8_t b06, b07;
    uint32_t musicvolume;        // 0x08: 16.16, 0x10000 = full
    uint32_t crowdvolume;
    uint32_t sfxvolume;
    uint32_t commentaryvolume;
    uint8_t b18;
    uint8_t sound3d;             // 0x19: 3D sound on
    uint8_t b1a;
    uint8_t sideteam[2];         // 0x1b: each side's chosen team
    uint8_t b1d;
    uint8_t preset;              // 0x1e: option preset 0..2, 3 custom, 255 none
    uint8_t b1f;
    uint32_t options;            // 0x20: gameplay options; bits 6..7 the game speed
    uint32_t customoptions;      // 0x24: the saved custom options
    uint8_t b28, b29;
    uint8_t dhflag;              // 0x2a: designated hitter in the current game
    uint8_t b2b, b2c, b2d, b2e, b2f;
    uint8_t gametype;            // 0x30: GAMETYPE_...
    uint8_t b31, b32, b33, b34, b35, b36;
    uint8_t lighting;            // 0x37: 0..5; 2 and 3 are day games
    uint8_t sky;                 // 0x38: 0 or 1, 2 = at random
    uint8_t timeofday;           // 0x39: 1 day, 2 dusk, 3 night, 0 = at random
    uint8_t contestnames;        // 0x3a: contest names from the contest's own table
    uint8_t b3b[10];             // 0x3b..0x44
    uint8_t musiccounter;        // 0x45
    uint8_t b46[6];
    uint32_t seeds[6];           // 0x4c: random seed words
    uint8_t b64;
    uint8_t contest;             // 0x65: contest flag
    uint8_t b66, b67, b68;
    uint8_t baseratingsvalid;    // 0x69: stored base ratings may be used
    uint8_t b6a;
    uint8_t allstar;             // 0x6b: the season's All-Star game has been set up
    uint8_t b6c, b6d;
    uint8_t rosterschanged;      // 0x6e
    uint8_t b6f;
    LeaderThresholds leaders;    // 0x70: league-leader values of the coming game
    uint8_t seasongames;         // 0x130: games per team this season (162 outside one)
    uint8_t b131[3];
    uint8_t startmode;           // 0x134: driver start mode
    uint8_t b135, b136, b137;
    int32_t resolution;          // 0x138: current resolution index
    int32_t reswidth, resheight; // 0x13c
    uint32_t w144;
    uint32_t graphics[10];       // 0x148..0x16c: graphics settings, GFX_...
    uint8_t inningsoption;       // 0x170: 0..4 = 1, 3, 5, 7, 9 innings
    uint8_t errorsoption;        // 0x171: fielding errors happen
    uint8_t seasonactive;        // 0x172: a season's schedule has been built
    uint8_t salarycap;           // 0x173: trades and the draft cost points
    uint8_t cputrades;           // 0x174: computer teams trade during a season
    uint8_t draftorderset;       // 0x175: the draft order holds a chosen order
    uint8_t draftapplied[2];     // 0x176: set when a draft's picks became the rosters
    uint8_t inningskept;         // 0x178: the innings option the front end's screens go back to
    uint8_t atbatcamera;         // 0x179: the at-bat camera's view choice 0..11
    uint8_t fieldcamera;         // 0x17a: the fielding camera's view choice 0..11
    uint8_t cameracut;           // 0x17b: a requested camera cuts in instead of blending
    // The three ground and ball aids are shown unless these are set, so a
    // setup saved before they had names keeps them on.
    uint8_t nofieldingaid;       // 0x17c: no landing mark and fielder arrow
    uint8_t noballshadow;        // 0x17d: the ball's landing mark stays off
    uint8_t noballstreak;        // 0x17e: no speed streak behind the ball
    uint8_t rest[7560 - 0x17f];
};
static_assert(sizeof(GameSetup) == 7560);
static_assert(offsetof(GameSetup, cameraview) == 0x04 && offsetof(GameSetup, musicvolume) == 0x08);
static_assert(offsetof(GameSetup, commentaryvolume) == 0x14 && offsetof(GameSetup, sound3d) == 0x19);
static_assert(offsetof(GameSetup, sideteam) == 0x1b && offsetof(GameSetup, preset) == 0x1e);
static_assert(offsetof(GameSetup, options) == 0x20 && offsetof(GameSetup, customoptions) == 0x24);
static_assert(offsetof(GameSetup, dhflag) == 0x2a && offsetof(GameSetup, gametype) == 0x30);
static_assert(offsetof(GameSetup, lighting) == 0x37 && offsetof(GameSetup, contestnames) == 0x3a);
static_assert(offsetof(GameSetup, musiccounter) == 0x45 && offsetof(GameSetup, seeds) == 0x4c);
static_assert(offsetof(GameSetup, b64) == 0x64 && offsetof(GameSetup, baseratingsvalid) == 0x69);
static_assert(offsetof(GameSetup, allstar) == 0x6b && offsetof(GameSetup, rosterschanged) == 0x6e);
static_assert(offsetof(GameSetup, leaders) == 0x70 && offsetof(GameSetup, startmode) == 0x134);
static_assert(offsetof(GameSetup, seasongames) == 0x130);
static_assert(offsetof(GameSetup, resolution) == 0x138 && offsetof(GameSetup, reswidth) == 0x13c);
static_assert(offsetof(GameSetup, graphics) == 0x148 && offsetof(GameSetup, inningsoption) == 0x170);
static_assert(offsetof(GameSetup, salarycap) == 0x173 && offsetof(GameSetup, draftapplied) == 0x176);
static_assert(offsetof(GameSetup, inningskept) == 0x178 && offsetof(GameSetup, atbatcamera) == 0x179 &&
              offsetof(GameSetup, cameracut) == 0x17b);
static_assert(offsetof(GameSetup, nofieldingaid) == 0x17c && offsetof(GameSetup, noballstreak) == 0x17e);

// The commentary tips option (0 = off), a byte of the block at 0x3b, and the
// gameplay options bit the tips read (clear: the pitcher-fatigue tip offers help).
constexpr int32_t SETUP_TIPSBYTE = 6;
inline uint8_t &SETUP_Tips(GameSetup &s) { return s.b3b[SETUP_TIPSBYTE]; }
constexpr uint32_t OPTIONS_TIPNOASSIST = 1u << 4;

enum : uint8_t {
    GAMETYPE_EXHIBITION = 0, GAMETYPE_SEASON = 1, GAMETYPE_PLAYOFF = 2, GAMETYPE_ALLSTAR = 4,
    GAMETYPE_CONTEST = 5,
};
// The graphics options the in-game menu shows, in its order.
constexpr int32_t GFX_PLAYERDETAIL = 0;   // 0..2
constexpr int32_t GFX_SHADOWDETAIL = 1;   // 0..1
constexpr int32_t GFX_SKYDETAIL = 2;      // 0..1, never offered
constexpr int32_t GFX_LINEDOUBLE = 3;     // 0..3, the software road's half-height rendering
constexpr int32_t GFX_FILTERING = 4;      // 0 point, 1 bilinear, 2 trilinear
constexpr int32_t GFX_BALLTRAIL = 5;
constexpr int32_t GFX_SLOWCPU = 7;        // graphics[7], 0x164
constexpr int32_t GFX_TRIPLEBUFFER = 9;   // graphics[9], 0x16c

extern GameSetup GameSetupBlock;          // the live settings

// ---- records kept in the area ----

struct TopTenEntry {            // one result of the home-run contest's list
    char name[32];              // empty = a free entry
    char tag[4];
    uint16_t team;
    uint16_t key2;              // second ranking key
    uint16_t homeruns;          // first ranking key
    uint16_t counter3;
    uint16_t value4;
};
static_assert(sizeof(TopTenEntry) == 46);
constexpr int32_t TOPTEN_ENTRIES = 10;

// Stored chart entry: bits 0..9 player id, bits 10..13 the line-up code.
// The id bits all set (an id of -1 masked to ten bits) is an entry that
// names no player; the readers answer -1 for it.
struct LineupChart {
    uint16_t entry[10];         // field-slot order, catcher first; entry 9 the tenth slot
};
static_assert(sizeof(LineupChart) == 20);
inline int32_t CHART_Id(uint16_t entry) { return entry & 0x3FF; }
inline int32_t CHART_Code(uint16_t entry) { return entry >> 10 & 0xF; }
inline uint16_t CHART_Entry(int32_t id, int32_t code) { return uint16_t((id & 0x3FF) | (code & 0xF) << 10); }
constexpr int32_t CHART_EMPTYID = 0x3FF;

// Rotation control word: bits 0..3 the count 0..5, bits 4..7 the index of
// the next starter. An entry within the count may be empty (ROTATION_EMPTY)
// until a pitcher of the team is free to fill it.
constexpr uint16_t ROTATION_EMPTY = 0xFFFF;
inline int32_t ROTATION_Count(uint16_t control) { return control & 0xF; }
inline int32_t ROTATION_Index(uint16_t control) { return control >> 4 & 0xF; }
inline uint16_t ROTATION_Control(int32_t count, int32_t index) { return uint16_t((count & 0xF) | (index & 0xF) << 4); }

// One news entry of trades and signings: the words at 2, 4, 6 (one side)
// and 10, 12, 14 (the other) are player ids.
struct TransactionEntry {
    uint16_t w[8];
};
static_assert(sizeof(TransactionEntry) == 16);
constexpr int32_t TRANSACTION_ENTRIES = 5;
constexpr uint16_t TRANSACTION_DELETED = 999;   // a deleted created player

// ---- the area ----

constexpr int32_t NVRAM_TEAMS = 36;           // 0..29 league, 30 31 All-Star, 32..34 extra, 35 pool
constexpr int32_t NVRAM_SLOTS = 25;
constexpr int32_t NVRAM_POOL = 35;
constexpr int32_t NVRAM_CHARTTEAMS = 35;
constexpr int32_t NVRAM_FILETEAMS = 33;       // teams that the line-up files hold
constexpr int32_t NVRAM_IDS = 850;            // 0..824 the player file, 825..849 created
constexpr int32_t NVRAM_CREATEDFIRST = 825;
constexpr int32_t NVRAM_CREATED = 25;
constexpr int32_t NVRAM_PITCHERS = 363;       // pitcher ids 0..362
constexpr int32_t NVRAM_PITCHINGRECORDS = 388;   // 363 pitchers, then the created players
constexpr int32_t NVRAM_BASERATINGROWS = 33;
constexpr int32_t NVRAM_SEASONBLOCK = 12828;
constexpr int32_t NVRAM_FESTATE = 124;
constexpr int16_t NVRAM_EMPTY = -1;

struct NVRAM {
    uint8_t head[20];                                   // kept with the area
    GameSetup setup;                                    // copy of the live settings
    int16_t rosters[NVRAM_TEAMS][NVRAM_SLOTS];          // RosterTable, -1 = empty
    BattingRecord batting[NVRAM_IDS];                   // this season, by player id
    PitchingRecord pitching[NVRAM_PITCHINGRECORDS];     // this season, by pitcher index
    PlayerCard createdcards[NVRAM_CREATED];             // by position in the created list
    PitchingCard createdpitching[NVRAM_CREATED];
    char creatednames[NVRAM_CREATED][32];
    int16_t createdlist[NVRAM_CREATED];                 // ids 825..849 or -1
    uint8_t spare1[2];
    uint8_t season[NVRAM_SEASONBLOCK];                  // SeasonState and PlayoffBracket
    uint8_t energy[NVRAM_PITCHINGRECORDS];              // PitchingCard field 46, by pitcher index
    int8_t numbers[NVRAM_IDS];                          // number overrides, -1 = own number
    uint16_t field24[NVRAM_IDS];                        // stored PlayerCard field 24 (9 bits)
    uint8_t field25[NVRAM_IDS];                         // stored PlayerCard field 25 (6 bits)
    TopTenEntry topten[TOPTEN_ENTRIES];
    uint8_t spare2[24];
    LineupChart charts[NVRAM_CHARTTEAMS];               // without the designated hitter
    LineupChart dhcharts[NVRAM_CHARTTEAMS];             // with it
    uint16_t rotations[NVRAM_CHARTTEAMS][5];            // PitchingRotation ids
    uint16_t rotationcontrol[NVRAM_CHARTTEAMS];
    TransactionEntry transactions[TRANSACTION_ENTRIES]; // TransactionLog
    uint8_t transactioncount;
    uint8_t transactionbyte;
    int16_t teamvalues[NVRAM_TEAMS];
    uint8_t teamflags[30];
    uint8_t spare3[6];
    uint8_t baseratings[NVRAM_BASERATINGROWS][NVRAM_SLOTS];
    uint8_t spare4[25];
    uint8_t festate[NVRAM_FESTATE];                     // FeState, copied in by a game save
    uint8_t spare5[4];
};
static_assert(sizeof(NVRAM) == 315608);
static_assert(offsetof(NVRAM, setup) == 0x00014 && offsetof(NVRAM, rosters) == 0x01d9c);
static_assert(offsetof(NVRAM, batting) == 0x024a4 && offsetof(NVRAM, pitching) == 0x2d744);
static_assert(offsetof(NVRAM, createdcards) == 0x47994 && offsetof(NVRAM, createdpitching) == 0x47bec);
static_assert(offsetof(NVRAM, creatednames) == 0x47f0c && offsetof(NVRAM, createdlist) == 0x4822c);
static_assert(offsetof(NVRAM, spare1) == 0x4825e && offsetof(NVRAM, season) == 0x48260);
static_assert(offsetof(NVRAM, energy) == 0x4b47c && offsetof(NVRAM, numbers) == 0x4b600);
static_assert(offsetof(NVRAM, field24) == 0x4b952 && offsetof(NVRAM, field25) == 0x4bff6);
static_assert(offsetof(NVRAM, topten) == 0x4c348 && offsetof(NVRAM, spare2) == 0x4c514);
static_assert(offsetof(NVRAM, charts) == 0x4c52c && offsetof(NVRAM, dhcharts) == 0x4c7e8);
static_assert(offsetof(NVRAM, rotations) == 0x4caa4 && offsetof(NVRAM, rotationcontrol) == 0x4cc02);
static_assert(offsetof(NVRAM, transactions) == 0x4cc48 && offsetof(NVRAM, transactioncount) == 0x4cc98);
static_assert(offsetof(NVRAM, teamvalues) == 0x4cc9a && offsetof(NVRAM, teamflags) == 0x4cce2);
static_assert(offsetof(NVRAM, spare3) == 0x4cd00 && offsetof(NVRAM, baseratings) == 0x4cd06);
static_assert(offsetof(NVRAM, spare4) == 0x4d03f && offsetof(NVRAM, festate) == 0x4d058);
static_assert(offsetof(NVRAM, spare5) == 0x4d0d4);

// The area in use. It points at the one static area from the start; a game
// load replaces the area's contents, never the pointer.
extern NVRAM *Nvram;

// Season block bytes that the defaults set.
constexpr int32_t SEASON_CLEARED = 0x2568;       // 8 bytes of 0xFF
constexpr int32_t SEASON_SETTINGSWORD = 0x3216;  // bits 4..13 set to 292

// ---- ids and indices ----
// Every id that comes out of the area (a loaded save may hold anything) goes
// through these before it indexes a store.
inline bool NVRAM_ValidId(int32_t id) { return id >= 0 && id < NVRAM_IDS; }
inline bool NVRAM_IsCreatedId(int32_t id) { return id >= NVRAM_CREATEDFIRST && id < NVRAM_IDS; }
// The pitching record and energy index of an id: 0..362 for the player
// file's pitchers, 363 + k for created player k, -1 for anyone else.
inline int32_t NVRAM_PitcherIndex(int32_t id) {
    if (id >= 0 && id < NVRAM_PITCHERS) return id;
    if (NVRAM_IsCreatedId(id)) return NVRAM_PITCHERS + id - NVRAM_CREATEDFIRST;
    return -1;
}

// A chart entry's player, or -1 for an empty entry.
inline int32_t CHART_Player(uint16_t entry) { return CHART_Id(entry) == CHART_EMPTYID ? -1 : CHART_Id(entry); }
// What the area may hold in a chart's id bits and in a rotation entry: a
// player or empty. Whatever else reached the area would make every save
// of it one that can never be loaded again.
inline bool CHART_GoodId(int32_t id) { return id == CHART_EMPTYID || NVRAM_ValidId(id); }
inline bool ROTATION_GoodId(uint16_t id) { return id == ROTATION_EMPTY || NVRAM_ValidId(id); }

// Checks a whole area, as a loaded save brings it: every roster, created-list,
// chart and rotation id and every rotation count and index in range. 1 when
// sound; 0 with the first fault in NVRAM_Error.
int32_t NVRAM_Check(const NVRAM *area);
extern char NVRAM_Error[128];

// ---- services of the camera and the front end ----
// The option presets set the camera views and the defaults set each side's
// team through the front end; both subsystems sit above this module, so the
// program hands their routines in here before NVRAM_Init. While an entry is
// empty the settings change as the service would change them and nothing
// else happens.
struct SetupServices {
    void (*setview)(int32_t view, int32_t side);     // CAMERA_SetView
    void (*setsideteam)(int32_t side, int32_t team); // FE_SetSideTeam
    // The front end's check of its state block (festate): 1 when sound, 0
    // with the fault in why. While set, NVRAM_Check refuses an area whose
    // block it refuses.
    int32_t (*checkfestate)(const uint8_t *block, char *why, uint32_t size);   // FE_CheckState
};
extern SetupServices SetupHooks;

// ---- operations ----
void NVRAM_Init();
void NVRAM_SetupDefaults();
void NVRAM_Defaults();
void NVRAM_StoreSetup();
uint8_t *NVRAM_SeasonBlock();
void NVRAM_ResetSeasonStats();
void NVRAM_LoadLineupCharts();

// A line-up file's size; a file of any other size is refused.
constexpr uint32_t LINEUP_RECORD = 54;
constexpr uint32_t LINEUP_FILESIZE = NVRAM_FILETEAMS * LINEUP_RECORD;
constexpr uint32_t TOPTEN_FILESIZE = TOPTEN_ENTRIES * sizeof(TopTenEntry);
// Applies a line-up file's bytes (the same checks and effect as a load).
// 1 when applied; 0 with the area untouched and the fault in NVRAM_Error.
// Whatever it applies passes NVRAM_Check.
int32_t NVRAM_ApplyLineupFile(const uint8_t *bytes, uint32_t size, int32_t withdh);
// Set by NVRAM_LoadLineupCharts when a line-up file is missing, empty,
// unreadable or refused: the file and its fault, for the start-up's warning.
// Empty when the file was applied.
extern char NVRAM_LineupWarning[2][256];

// Takes a "topten.bin" file's bytes as the area's top ten: 1, or 0 with the
// area untouched for any size but 460 bytes.
int32_t NVRAM_ApplyTopTenFile(const uint8_t *bytes, uint32_t size);

void *NVRAM_Alloc(int32_t size);
int32_t NVRAM_Free(void *block);
