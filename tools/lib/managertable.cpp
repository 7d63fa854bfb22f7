// The computer managers' twelve decision tables, written from the rules
// below. Every entry is a signed percentage that the game adds up for the
// situation at hand; a decision fires when a draw falls below the sum (some
// decisions scale the sum first: the walk by 0.4, the steal and the bunt by
// 0.6). Change numbers here only: the layout of each record (which entry is
// which feature) is the game's and is fixed.
//
// The tendencies: run with fast runners against a weak throwing catcher and
// on hitters' counts; bunt with the weak hitters at the bottom of the order,
// more as the innings run out and never with two strikes; walk a dangerous
// hitter late with first base open; hook a starter who is tired or has
// thrown many pitches, a reliever sooner; send a better bat up for the
// pitcher late. Each team's manager leans one way or the other by its style.
#include <cstring>

#include "datatool.h"

namespace {

struct Table {
    const char *file;
    int32_t record, records;
};
constexpr Table Tables[12] = {
    {"ZPTCHOUT.AIT", 17, 30}, {"ZHITNRUN.AIT", 35, 30}, {"ZIBB.AIT", 39, 30},     {"ZBUNT.AIT", 37, 30},
    {"ZPINCHHT.AIT", 37, 30}, {"ZPHOOKST.AIT", 38, 30}, {"ZPHOOKMR.AIT", 37, 30}, {"ZPHOOKCL.AIT", 31, 30},
    {"ZSTEALTT.AIT", 15, 30}, {"ZMOMOFF.AIT", 18, 5},   {"ZMOMDEF.AIT", 18, 6},   {"ZSTEAL.AIT", 27, 1},
};

// The game reads team t's manager from record RecordOfTeam[t].
constexpr uint8_t RecordOfTeam[30] = {3, 7,  11, 10, 14, 1,  6,  2,  4,  9,  8,  13, 0,  12, 5,
                                      17, 26, 18, 16, 27, 22, 25, 20, 29, 23, 19, 24, 15, 28, 21};

// A manager's leanings, -2..2 each: running, small ball, quick hook.
struct Style {
    int32_t run, small, hook;
};
Style styleOf(int32_t team) {
    return {team * 7 % 5 - 2, team * 3 % 5 - 2, team * 11 % 5 - 2};
}

using Record = int8_t *;
void put(Record r, int32_t at, std::initializer_list<int32_t> values) {
    for (int32_t v : values) r[at++] = int8_t(v < -128 ? -128 : v > 127 ? 127 : v);
}

// Entries read by a rating bucket: bucket b is 0 for the best ratings and
// grows as the rating falls (5 or more for the weakest with cap 5).

void pitchout(Record r, const Style &s) {
    put(r, 0, {-1, 1, 1, 0});              // balls + strikes 0..3
    put(r, 4, {2 + s.run / 2, 1, 0, -1});   // the runner on first: fast .. slow
    put(r, 8, {0, 0, -1, -2});             // the catcher's arm: strong .. weak
    put(r, 12, {0, 0, 0, 0, 0});           // the score
}

void hitandrun(Record r, const Style &s) {
    // count 3 x balls + strikes: 0-0 0-1 0-2 1-0 1-1 1-2 2-0 2-1 2-2 3-0 3-1 3-2
    put(r, 0, {-1, 0, -1, 1 + s.small / 2, 0, -1, 0, 1, -1, -1, 1, 0});
    put(r, 12, {2, 1, 0, -2, -4});      // the batter's contact
    put(r, 17, {0, 0, 0, 0, -1});       // the batter's power
    put(r, 22, {2, 1, 0, -2, -5});      // the runner's speed
    put(r, 27, {0, 0, 0, 0, 0});        // the score
    put(r, 32, {0, 1, -2});             // outs
}

void walk(Record r, const Style &s) {
    put(r, 0, {6, 2, -2, -6});           // how much better the batter is than the next one
    put(r, 4, {0, 1});                   // the pitcher has no edge on the batter's side
    put(r, 6, {0, 0, 0, 0, 0});          // the score
    // runners (first 1, second 2, third 4) and outs: only with first base open
    static constexpr int32_t bases[8] = {-20, -30, 5, -30, 4, -30, 7, -40};
    static constexpr int32_t outs[3] = {-3, 0, 3};
    for (int32_t o = 0; o < 3; ++o)
        for (int32_t b = 0; b < 8; ++b) r[11 + b + 8 * o] = int8_t(bases[b] + outs[o]);
    put(r, 35, {-12, 1 - s.small, 4, 5});   // innings 1-6, 7-8, 9, extra
}

void bunt(Record r, const Style &s) {
    put(r, 0, {-3, -2, -1, 1 + s.small / 2, 2 + s.small / 2, 3});   // innings 1-2 .. extra
    // runners and outs (0 or 1): a sacrifice moves runners on first or first and second
    static constexpr int32_t none[8] = {-8, 3, 1, 3, -2, -2, -2, -6};
    static constexpr int32_t one[8] = {-8, 1, 0, 1, -1, -2, -2, -6};
    for (int32_t b = 0; b < 8; ++b) {
        r[6 + b] = int8_t(none[b] + s.small / 2);
        r[14 + b] = int8_t(one[b]);
    }
    put(r, 22, {0, 0, 0, 0, 0});         // the score
    r[27] = -12;                          // two strikes: a foul bunt is strike three
    put(r, 28, {-6, -6, -6, -6, -5, -4, -2, 1, 5 + s.small});   // place in the order
}

void pinchhit(Record r, const Style &s) {
    put(r, 0, {0, 0, 0, 0, 0, 0});          // the score
    put(r, 6, {-4, -1, 5, 12, 25 + s.small});   // innings 5, 6, 7, 8, 9 and later
    put(r, 11, {-6, 0, 5, 8});              // how much better the bat on the bench is
    put(r, 15, {0, 2});                     // the pinch hitter has the edge of the hand
    put(r, 17, {0, 0, 1});                  // outs
    put(r, 20, {0, 0, 2, 2, 2, 2, 3, 3});   // runners
    put(r, 28, {-5, -5, -5, -5, -5, -3, -2, 1, 3});   // place in the order
}

// The energy index runs 0 (spent) .. 11 (fresh).
void energy(Record r, int32_t quick) {
    put(r, 0, {40 + quick, 35 + quick, 30 + quick, 25 + quick, 20 + quick, 14 + quick, 10 + quick, 6 + quick,
               3 + quick / 2, 1, 0, -3});
}

void hookstarter(Record r, const Style &s) {
    energy(r, 2 * s.hook);
    put(r, 12, {-10, -5, -2, 0, 1, 2});     // outs recorded: the early innings .. deep
    put(r, 18, {0, 3, 8});                  // runs allowed 1-2, 3-4, 5+
    put(r, 21, {-10, -5, 0, 4 + s.hook, 10 + s.hook});   // pitches: <31 <61 <101 <121 more
    put(r, 26, {0, 0, 0, 0, 0, 0});         // the score
    put(r, 32, {0, 0, 1, 2});               // the batter's danger
}

void hookrelief(Record r, const Style &s, bool closer) {
    energy(r, 4 + 2 * s.hook);
    put(r, 12, {-3, -2, 0, 2, 4, 6, 10});   // outs recorded: 1 .. 9+
    put(r, 19, {2, 5, 10});                 // runs this half-inning
    put(r, 22, {1, 3, 6});                  // hits this half-inning
    if (closer) {
        put(r, 25, {0, 0, 1, 2});           // the batter's danger, in a close game
        put(r, 29, {0, 2});                 // the batter has the edge of the hand
    } else {
        put(r, 25, {0, -3, 0, 0, 0, 0});    // the score; trailing by 2 or more
        put(r, 31, {0, 0, 1, 2});
        put(r, 35, {0, 2});
    }
}

void stealteam(Record r, const Style &s) {
    // count 0-0 0-1 0-2 1-0 1-1 1-2 2-0 2-1 2-2 3-0 3-1 3-2
    put(r, 0, {1 + s.run, 0, -1, 2 + s.run, 1, 0, 3 + s.run, 2, 0, -20, 2, 1});
    put(r, 12, {0, 1});                     // one or two outs
    r[14] = -4;                             // a steal of third
}

void stealcommon(Record r) {
    put(r, 0, {0, 0, 0, 0, 0});             // the score
    // kind (double steal, second, third) by outs
    put(r, 5, {-3, -3, -2, 0, 1, 0, -2, -1, -4});
    r[14] = -2;                             // a dangerous hitter is up
    put(r, 15, {-4, -2, -1, 0, 1, 3});      // the catcher's arm: strong .. weak
    put(r, 21, {8, 5, 2, 0, -1, -8});       // the runner: fast .. slow
}

// Momentum: outs when the at-bat began, inning bucket, score bucket (the
// side's lead from 5 up .. down 5 or more), runs scored on the play.
void momentum(Record r, int32_t weight) {
    put(r, 0, {weight, weight, weight + 1});
    put(r, 3, {0, 1, 2, 3});
    put(r, 7, {0, 0, 1, 2, 3, 3, 2});
    put(r, 14, {0, 1, 2, 3});
}

}  // namespace

std::vector<ToolEntry> GEN_ManagerTables() {
    std::vector<ToolEntry> out;
    for (const Table &t : Tables) out.push_back({t.file, ToolBytes(size_t(t.record) * t.records, 0)});
    auto rec = [&](int32_t table, int32_t record) {
        return reinterpret_cast<int8_t *>(out[table].data.data() + size_t(record) * Tables[table].record);
    };
    for (int32_t team = 0; team < 30; ++team) {
        Style s = styleOf(team);
        int32_t r = RecordOfTeam[team];
        pitchout(rec(0, r), s);
        hitandrun(rec(1, r), s);
        walk(rec(2, r), s);
        bunt(rec(3, r), s);
        pinchhit(rec(4, r), s);
        hookstarter(rec(5, r), s);
        hookrelief(rec(6, r), s, false);
        hookrelief(rec(7, r), s, true);
        stealteam(rec(8, r), s);
    }
    static constexpr int32_t offensive[5] = {1, 2, 3, 4, 6};   // single, double, triple, home run, grand slam
    for (int32_t c = 0; c < 5; ++c) momentum(rec(9, c), offensive[c]);
    static constexpr int32_t defensive[6] = {2, 1, 3, 4, 0, 3};   // strikeouts, the catch, two outs, -, the tag
    for (int32_t c = 0; c < 6; ++c) momentum(rec(10, c), defensive[c]);
    stealcommon(rec(11, 0));
    return out;
}
