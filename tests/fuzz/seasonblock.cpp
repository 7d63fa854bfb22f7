// fuzz-deps: league
// A season block as a loaded save may bring it, from any bytes: the day
// loop, the posting and the playoff queries on it index nothing outside the
// day table, the team records or the bracket, whatever its counters, team
// numbers and settings hold.
#include <cstdint>
#include <cstring>

#include "cmn/random.h"
#include "fuzz.h"
#include "league/playoff.h"
#include "league/schedule.h"
#include "league/simstate.h"

namespace {
uint32_t Draws = 0;
uint32_t draw() { return Draws = Draws * 1664525u + 1013904223u; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static uint8_t input[NVRAM_SEASONBLOCK + 64];
    memset(input, 0, sizeof input);
    memcpy(input, data, size < sizeof input ? size : sizeof input);
    memcpy(NVRAM_SeasonBlock(), input, NVRAM_SEASONBLOCK);
    const uint8_t *extra = input + NVRAM_SEASONBLOCK;
    RandomSource = draw;
    Draws = extra[0];
    GameSetupBlock.mode = extra[1] % 3;
    GameSetupBlock.gametype = extra[2] % 6;
    memset(&SimArea, 0, sizeof SimArea);
    SimArea.teams[0] = extra[3];
    SimArea.teams[1] = extra[4];
    SimArea.playercount[0] = extra[5];
    SimArea.playercount[1] = extra[6];
    memcpy(SimArea.pitchermap, extra + 7, 16);
    SimArea.runs[0] = int8_t(extra[23]);
    SimArea.runs[1] = int8_t(extra[24]);

    SeasonState *s = SEASON_State();
    ScheduledGame day[SEASON_SLOTS];
    char text[8];
    for (int32_t i = 0; i < 4; ++i) {
        int32_t d = extra[25 + i], k = extra[29 + i] % 16;
        SCHEDULE_SetUpGame(d, k, 1);
        SCHEDULE_PostSimResult();
        SCHEDULE_AddMakeUpGame(s, int8_t(extra[33 + i]), extra[37 + i] % 40);
        SCHEDULE_SetCpuOnly(d, k, i & 1);
        SCHEDULE_CopyDay(d, day);
        SCHEDULE_DaysSinceLastGame(int8_t(extra[41 + i]));
        SCHEDULE_DayOfMonthText(text, d - 128, nullptr);
        SCHEDULE_AdvanceDay();
    }
    SCHEDULE_CopyToday(day);
    SCHEDULE_GameDay();
    SCHEDULE_Weekday();
    for (int32_t league = -1; league < 3; ++league) {
        SCHEDULE_ClinchedBestRecord(league);
        SCHEDULE_LeagueBestRecord(s, league);
        SCHEDULE_BestRecordTeam(league);
    }
    // The same bytes as a bracket.
    memcpy(NVRAM_SeasonBlock(), input, NVRAM_SEASONBLOCK);
    PlayoffBracket *b = PLAYOFF_Bracket();
    PLAYOFF_SelectFormat(b);
    for (int32_t r = -1; r <= 3; ++r) {
        for (int32_t g = -1; g <= PLAYOFF_GAMES; ++g) PLAYOFF_HostFlag(r, g);
        for (int32_t series = -1; series <= 7; ++series) {
            int32_t wa, wb;
            PLAYOFF_SeriesWins(&wa, &wb, b, r, series);
            PLAYOFF_FirstGameOfSeries(r, series);
        }
    }
    int32_t next;
    PLAYOFF_NextGameNumber(&next);
    for (int32_t k = -1; k < 9; ++k) PLAYOFF_GameNumberDone(k);
    PLAYOFF_RoundPending(b);
    PLAYOFF_SeriesBase();
    RandomSource = nullptr;
    return 0;
}
