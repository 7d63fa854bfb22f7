// The statistical simulator's tuning: the values where it departs from the
// model's own, which each entry gives beside it, so that a simulated season
// on the generated league reads like a real one (about 4.8 runs, 9 hits, one
// home run, 3.4 walks and 6.6 strikeouts a team-game, a .266 average, 0.7
// stolen bases and 0.55 errors, relievers in at most 90 games). Nothing
// else in the simulator departs from the model.
#pragma once
#include <cstdint>

struct SimTuning {
    // The pitcher of record: the win goes to the pitcher of the side that
    // took the lead for good, the loss to the pitcher charged with the
    // go-ahead run (the model: a new pitcher becomes it unless his side
    // leads by two, one time in four with an inning left). A starter
    // needs this many innings of a nine-inning game for the win (the
    // model: none); short of them it goes to the reliever with the most
    // outs.
    int32_t starterwininnings;
    // A reliever who pitched the day before is not the manager's choice
    // while another is rested (the model: 0, rest not asked).
    int32_t relieverrest;
    // Nor is one who has pitched in more than this share of his club's
    // season games, in percent (the model: 0, never asked).
    int32_t relieverworkload;
    // The rating cascade's walks on the batter's eye rating (card field
    // 23), as shares of a 15-bit draw (the model: 1638, 11468, 16383, 5%,
    // 35% and 50% for ratings up to 75, 90 and 100).
    uint32_t eyewalk75, eyewalk90, eyewalk100;
    // A single in the steal zone of the ball-in-play table: the share of
    // them on which the runner tries at all (the model: 32768, every one),
    // and the share on which a runner safe at second goes on for third (the
    // model: 27851, 85%).
    uint32_t stealtry, stealthird;
    // The error draw's limit per point of the fielder's rating below 100,
    // on a fly and on a grounder (the model: 16 and 65).
    int32_t airerror, grounderror;
    // Points taken off the power of the home-run test, and added to each
    // bound of its fallback on the power rating (the model: 0 and 0: a
    // ground out up to 80, then single, double, triple, a home run above 90).
    int32_t homerpower, homerfallback;
    // Points added to the eye rating in the single test of the fly zone
    // of the ball-in-play table (the model: 0), and the share of the
    // multi-out zone with runners on that is the inning-ending play, the
    // rest a ground out (the model: 32768, all of it).
    int32_t flysingle;
    uint32_t inningending;
    // The share of singles on which the runner from second goes on home,
    // and of doubles on which the runner from first does (the model: 0,
    // every runner moves up as many bases as the batter).
    uint32_t singlescores, doublescores;
};

// The model's own values, for checking its plate-appearance rules as they
// stand (the pitcher of record keeps the rule above, with no innings asked).
inline constexpr SimTuning SimModelValues = {0, 0, 0, 1638, 11468, 16383, 32768, 27851, 16, 65, 0, 0, 0, 32768, 0, 0};

inline constexpr SimTuning SimTunedValues = {
    5,       // starterwininnings (model: none)
    1,       // relieverrest (model: 0)
    52,      // relieverworkload (model: 0)
    1638,    // eyewalk75 (model: 1638)
    5000,    // eyewalk90 (model: 11468)
    7000,    // eyewalk100 (model: 16383)
    16000,   // stealtry (model: 32768)
    8000,    // stealthird (model: 27851)
    10,      // airerror (model: 16)
    40,      // grounderror (model: 65)
    8,       // homerpower (model: 0)
    6,       // homerfallback (model: 0)
    150,     // flysingle (model: 0)
    8000,    // inningending (model: 32768)
    24000,   // singlescores (model: 0)
    14000,   // doublescores (model: 0)
};

// The values in force: the tuned ones, unless a test asks for the model's.
extern const SimTuning *SimTune;
