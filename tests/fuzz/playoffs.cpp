// fuzz-deps: league
// A season block from a loaded save, read as a bracket and as a finished
// season: the playoff games, recording, series closing, round ends and the
// most valuable player, the seeding, the standings, the team splits and the
// trade log index nothing outside their records, whatever the bytes hold.
#include <cstdint>
#include <cstring>

#include "cmn/random.h"
#include "fuzz.h"
#include "league/awards.h"
#include "league/playoff.h"
#include "league/rosterai.h"
#include "league/simstate.h"
#include "league/standings.h"

namespace {
uint32_t Draws = 0;
uint32_t draw() { return Draws = Draws * 1664525u + 1013904223u; }
void simsetup(const GameStartArgs *args) {
    SimArea.teams[0] = uint8_t(args->teama);
    SimArea.teams[1] = uint8_t(args->teamb);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static uint8_t input[NVRAM_SEASONBLOCK + 64];
    memset(input, 0, sizeof input);
    memcpy(input, data, size < sizeof input ? size : sizeof input);
    const uint8_t *extra = input + NVRAM_SEASONBLOCK;
    RandomSource = draw;
    Draws = extra[0];
    SeasonHooks = {};
    SeasonHooks.startsimgame = simsetup;

    // As a finished season.
    memcpy(NVRAM_SeasonBlock(), input, NVRAM_SEASONBLOCK);
    StandingsView v;
    STANDINGS_Init(&v);
    for (int32_t l = -1; l < 3; ++l)
        for (int32_t d = -1; d < 4; ++d) {
            v.league = l;
            v.division = d;
            STANDINGS_RankDivision(&v);
            STANDINGS_RankWildCard(&v);
        }
    TeamSplitRecord splits;
    AWARDS_TeamSplits(int8_t(extra[1]), &splits);
    SeasonHeader header = {};
    AWARDS_GetSeasonHeader(&header);
    ROSTERAI_SeasonPhase();
    Nvram->transactioncount = extra[2];
    TradeRecord r = {{1, 2, 3, 4, 5, 6, 7, 8}};
    ROSTERAI_LogTransaction(&r);
    ROSTERAI_LogEntry(int8_t(extra[3]));
    PLAYOFF_Seed();

    // As a bracket in any state.
    memcpy(NVRAM_SeasonBlock(), input, NVRAM_SEASONBLOCK);
    PlayoffBracket *b = PLAYOFF_Bracket();
    PLAYOFF_SelectFormat(b);
    for (int32_t i = 0; i < 6; ++i) {
        int32_t index = int8_t(extra[4 + i]);
        memset(&SimArea, 0, sizeof SimArea);
        PLAYOFF_StartSimGame(b, nullptr, index);
        if (extra[10 + i] & 1) {
            // Teams the game set-up did not name.
            SimArea.teams[0] = extra[16 + i];
            SimArea.teams[1] = extra[22 + i];
        }
        SimArea.runs[0] = int8_t(extra[28 + i]);
        SimArea.runs[1] = int8_t(extra[34 + i]);
        SimArea.playercount[0] = extra[40 + i];
        SimArea.playercount[1] = extra[46 + i];
        b->current = int8_t(extra[52 + i]);
        PLAYOFF_UpdateDay();
        PLAYOFF_RecordSimResult(b);
        for (int32_t s = -1; s < 5; ++s) PLAYOFF_CloseSeries(b, s);
        PLAYOFF_EndRound();
    }
    PLAYOFF_AdvanceRound();
    PLAYOFF_DecideChampion();
    int32_t slot, rosterslot;
    PLAYOFF_FindMvp(&slot, &rosterslot);
    SeasonHooks = {};
    RandomSource = nullptr;
    return 0;
}
