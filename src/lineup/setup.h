// A ball game's set-up before the game starts: both sides' blocks filled
// from the rosters and the persistent area, the starting line-ups chosen
// from the charts and rotations (with the designated-hitter rule, the
// players' availability and the pitchers' rest), the batting orders, and the
// 20 field actors bound to their players; the home-run contest's set-up; the
// trade of the starters' throwing hands in a network game.
#pragma once
#include <cstdint>

struct CommsLink;

// What the set-up keeps of the schedule and of the starters.
struct SetupInfo {
    int32_t gameday;            // the schedule's game day
    int32_t restdays[2];        // per side: days since its team last played (1 outside a season)
    int32_t starterright[2];    // team A (home), team B: 1 when the rotation's starter throws right
};
extern SetupInfo GameSetupInfo;

// Positions of the value: 0 catcher, 1 pitcher, 2 first .. 8 right, 9 designated hitter.
constexpr int32_t SETUP_POSITIONS = 10;

void SETUP_StartGame(int32_t home, int32_t visitors);
// A computer-against-computer exhibition of nine innings with no one at the
// controls and headless services: the area cleared,
// the play states installed and both teams set up, ready for GAME_Begin.
// What headless runs (tests, benchmarks, velmora-sim) start from; the caller
// chooses the random state after it.
void SETUP_StartCpuExhibition(int32_t home, int32_t visitors);
void SETUP_StartingLineups(int32_t teama, int32_t teamb);
void SETUP_BindActors();
void SETUP_BuildLineups();
void SETUP_LoadTeam(int32_t side, int32_t team);
void SETUP_BuildOrders(int32_t side);          // 0, 1, or 2 for both
void SETUP_PreparePitchers(int32_t side);
// The untaken roster slot of the highest value for the position (a tired or
// hurt player counts a quarter); slot 0 when nobody may play it.
int32_t SETUP_BestForPosition(int32_t side, const uint8_t *taken, int32_t position);
int32_t SETUP_PositionValue(int32_t side, int32_t slot, int32_t position);   // -1: he may not play it

// The contest's 24-byte description: byte 1 the contestants, 4 + i the team
// and 6 + i the roster slot of contestant i. Contestants past the two the
// block holds, or naming a team or slot without a player, are left out.
constexpr int32_t SETUP_CONTESTBYTES = 24;
void SETUP_StartHomeRunContest(const uint8_t *description);

// Sends this machine's 4-byte value and takes the peer's, waiting at most
// waitms; 1 when the peer's value came (then *theirs holds it), else 0 and
// *theirs unchanged.
int32_t SETUP_TradeValue(CommsLink *link, int32_t mine, int32_t *theirs, int32_t waitms);
extern int32_t SetupTradeWaitMs;
