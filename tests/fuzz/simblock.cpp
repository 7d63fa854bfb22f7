// fuzz-deps: league
// A simulator block as a loaded save may bring it, from any bytes, played
// on as a game: its counters, orders, offsets, actors' roster slots, cards
// and pitching cards index nothing outside the block, and the game ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cmn/random.h"
#include "fuzz.h"
#include "league/sim.h"
#include "league/simstats.h"

namespace {
uint32_t Draws = 0;
uint32_t draw() { return Draws = Draws * 1664525u + 1013904223u; }

// Copies up to n input bytes to p, the rest stays 0.
void take(const uint8_t *&data, size_t &size, void *p, size_t n) {
    size_t k = size < n ? size : n;
    memcpy(p, data, k);
    data += k;
    size -= k;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    memset(&SimArea, 0, sizeof SimArea);
    uint8_t options[6] = {};
    take(data, size, options, sizeof options);
    RandomSource = draw;
    Draws = options[0];
    GameSetupBlock.inningsoption = uint8_t(options[1] % 6);   // 5 is past the options: read as 4
    GameSetupBlock.errorsoption = options[2] & 1;
    GameSetupBlock.dhflag = options[3] & 1;
    GameSetupBlock.gametype = uint8_t(options[4] % 6);
    GameSetupBlock.mode = uint8_t(options[5] % 3);
    take(data, size, &SimArea, offsetof(SimState, actors));
    for (FieldActor &a : SimArea.actors) {
        take(data, size, &a.status, sizeof a.status);
        take(data, size, &a.onbase, sizeof a.onbase);
        take(data, size, &a.position, sizeof a.position);
    }
    take(data, size, SimArea.cards, sizeof SimArea.cards);
    take(data, size, SimArea.pitchingcards, sizeof SimArea.pitchingcards);
    take(data, size, &SimArea.fieldingbase, offsetof(SimState, batting) - offsetof(SimState, fieldingbase));
    SIM_AfterLoad();
    SimHooks = {};
    SIM_SetProgress([](int32_t code) {
        // Cut some games short, as the hub's pause button does.
        if (code == SIMPROGRESS_HALFINNING && (Draws & 0xFF) == 7) SimArea.status = SIM_CUTSHORT;
    });
    SIM_PlayGame();
    SIM_SetProgress(nullptr);
    RandomSource = nullptr;
    if (SimArea.status != SIM_CUTSHORT && SimArea.runs[0] == SimArea.runs[1] && SimArea.inning < SIM_LASTINNING)
        abort();   // a finished game is decided
    if (SimArea.runs[0] < 0 || SimArea.runs[1] < 0) abort();
    return 0;
}
