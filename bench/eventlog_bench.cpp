// The event log on a full log of a long game: appending through the
// compaction, a player's last at-bat, the pitch-type rating and the strike
// rate, which the commentary and the pitch code ask for every batter.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"

namespace {

// One half-inning of a busy game: batters with pitches, calls and outcomes.
void half(int32_t inning, int32_t home) {
    for (int32_t b = 0; b < 5; ++b) {
        EVENTLOG_Add(EVT_BATTER);
        EVENTLOG_Add((home ? 0 : 0x80) | b);
        for (int32_t p = 0; p < 4; ++p) {
            EVENTLOG_Add(EVT_PITCH + (b + p) % 8);
            EVENTLOG_Add(100);
            EVENTLOG_Add(p);
            EVENTLOG_Add(p % 2 ? EVT_BALL : EVT_STRIKE);
        }
        EVENTLOG_Add(b % 3 ? EVT_OTHEROUT : EVT_SINGLE);
    }
    EVENTLOG_Add(EVT_HALFINNING);
    EVENTLOG_Add(2 * inning - 2 + home);
    EVENTLOG_Add(0);
    EVENTLOG_Add(0);
}

// A log filled to its end by a game in its 30th inning.
void fullgame() {
    memset(&GameArea, 0, sizeof GameArea);
    EVENTLOG_Reset();
    EVENTLOG_Add(EVT_GAMESTART);
    for (int32_t inning = 1; inning <= 30; ++inning)
        for (int32_t home = 0; home < 2; ++home) {
            GameArea.status.inning = uint8_t(inning);
            GameArea.status.battingside = uint8_t(home ? 0 : 1);
            half(inning, home);
        }
    GameArea.status.inning = 30;
    GameArea.status.battingside = 1;
}

void BM_AppendHalfInnings(benchmark::State &state) {
    fullgame();
    int32_t inning = 31;
    for (auto _ : state) {
        GameArea.status.inning = uint8_t(inning > 200 ? 200 : inning);
        half(inning, 0);
        ++inning;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (5 * (2 + 4 * 4 + 1) + 4));
}
BENCHMARK(BM_AppendHalfInnings);

void BM_LastAtBat(benchmark::State &state) {
    fullgame();
    FieldActor player = {};
    ACTOR_SetSideSlot(&player, 1, 3);
    for (auto _ : state) benchmark::DoNotOptimize(EVENTLOG_LastAtBatCode(&player));
}
BENCHMARK(BM_LastAtBat);

void BM_InningsRating(benchmark::State &state) {
    fullgame();
    for (auto _ : state) benchmark::DoNotOptimize(EVENTLOG_InningsRating(int32_t(state.range(0)), 3));
}
BENCHMARK(BM_InningsRating)->Arg(1)->Arg(3);

void BM_StrikeRate(benchmark::State &state) {
    fullgame();
    for (auto _ : state) benchmark::DoNotOptimize(EVENTLOG_StrikeRate(2));
}
BENCHMARK(BM_StrikeRate);

}  // namespace
