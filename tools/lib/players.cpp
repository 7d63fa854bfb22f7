#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>
#include <cstring>

#include "data/playerdb.h"
#include "datatool.h"

namespace {

// splitmix64: a generator with no state beyond the seed, so one seed gives
// one league on every machine.
struct Rng {
    uint64_t s;
    uint32_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }
    int32_t range(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint32_t(hi - lo + 1)); }
    // Roughly bell-shaped around the middle of lo..hi.
    int32_t bell(int32_t lo, int32_t hi) { return (range(lo, hi) + range(lo, hi) + range(lo, hi)) / 3; }
    bool chance(int32_t percent) { return range(0, 99) < percent; }
};

const char *const FirstNames[] = {
    "Abel", "Alric", "Bram", "Cade", "Corwin", "Dace", "Darrow", "Edric", "Ellis", "Fenn", "Gage", "Garrick",
    "Hale", "Idris", "Jory", "Kellan", "Lorne", "Marek", "Nash", "Orrin", "Pell", "Quill", "Rennick", "Soren",
    "Tavish", "Ulric", "Vance", "Wade", "Yannick", "Zane", "Anselm", "Beck", "Callum", "Dorian", "Emrys",
    "Flint", "Griff", "Holt", "Ivo", "Jasper", "Kip", "Lachlan", "Milo", "Niall", "Osric", "Pike", "Reed",
    "Silas", "Tobin", "Wren", "Ambrose", "Bastian", "Cyrus", "Dex", "Evander", "Fitz", "Gideon", "Hollis",
};
const char *const LastSyllables[][12] = {
    {"Ash", "Bren", "Cor", "Dal", "Ew", "Fair", "Gar", "Hal", "Ket", "Lind", "Mor", "Nor"},
    {"by", "ford", "well", "wick", "ton", "ley", "more", "dale", "ridge", "stead", "holm", "vane"},
};

int32_t RatingAttr(int32_t cardfield) { return PLAYERDB_CardSource(cardfield); }

// Whether another player already carries this name: a clash moves on to the
// next first name, so the generator's draws, and every rating after them,
// stay as they were.
bool nametaken(const std::vector<LongPlayerRecord> &players, const std::vector<int32_t> &named,
               const LongPlayerRecord &r) {
    for (int32_t id : named)
        if (!strcmp(players[size_t(id)].first, r.first) && !strcmp(players[size_t(id)].last, r.last)) return true;
    return false;
}

// How a position's players differ from the league's middle, by rating, in
// points of 0..99, by position code (catcher, pitcher, first base, second
// base, shortstop, third base, left, centre, right, designated hitter):
// catchers slow with strong arms, first basemen and designated hitters
// slow sluggers, shortstops and second basemen quick gloves without power,
// centre fielders the fastest.
struct PositionLean { int32_t power, speed, fielding, arm; };
constexpr PositionLean PositionLeans[10] = {
    {-5, -22, 12, 15}, {0, 0, 0, 0},     {20, -12, -10, -15}, {-12, 6, 14, -5}, {-15, 8, 20, 10},
    {10, -4, 6, 10},   {14, 0, -6, -8},  {0, 15, 10, 0},      {14, 0, -2, 12},  {22, -14, -22, -12},
};

struct Line { int32_t games, atbats, singles, doubles, triples, homers, walks, strikeouts; };

void setrows(LongPlayerRecord &r, int32_t attr, uint32_t total, const int32_t share[9], uint32_t first) {
    for (uint32_t row = 0; row < 9; ++row)
        PLAYERDB_SetField(&r, attr, first + row, row == 0 ? total : total * uint32_t(share[row]) / 100);
}

// Shares of the totals that each split row counts, in percent.
constexpr int32_t BattingShares[9] = {100, 28, 26, 50, 3, 68, 31, 42, 56};
constexpr int32_t PitchingShares[6] = {100, 0, 50, 68, 31, 56};
// A pitch's speeds on the card, in mph, by pitch type: the hardest top
// speed, how much less a pitcher may throw it, and how far his lowest speed
// lies below his top (half that to all of it). A fresh, warmed-up arm
// throws a tenth above the card: fastballs from the mid 80s to 100 mph,
// change-ups and curves in the 70s and low 80s, a knuckleball slower still.
struct PitchSpeedRange { int32_t top, spread, drop; };
constexpr PitchSpeedRange PitchSpeeds[8] = {
    {91, 8, 6},   // 0 fastball
    {78, 6, 5},   // 1 change-up
    {76, 8, 6},   // 2 curve
    {71, 8, 6},   // 3 knuckleball
    {81, 6, 5},   // 4
    {84, 6, 5},   // 5
    {77, 8, 6},   // 6
    {85, 7, 5},   // 7
};

void battingline(LongPlayerRecord &r, Rng &rng, uint32_t firstrow, int32_t power, int32_t contact, int32_t speed,
                 int32_t games, int32_t atbats) {
    int32_t hits = atbats * (200 + contact + rng.range(-20, 20)) / 1000;
    int32_t homers = std::min(hits / 3, atbats * power / 1500);
    int32_t triples = std::min(31, atbats * speed / 6000);
    int32_t doubles = std::min(127, hits / 5);
    int32_t singles = std::max(0, hits - homers - triples - doubles);
    int32_t walks = atbats * rng.range(5, 14) / 100;
    int32_t strikeouts = atbats * (30 + power / 2 - contact / 4) / 200;
    struct { int32_t attr, value; } line[] = {
        {95, games},           {96, atbats},        {97, std::min(511, singles)}, {98, doubles},
        {99, triples},         {100, homers},       {101, std::max(0, strikeouts)}, {102, std::min(511, walks)},
        {103, walks / 10},     {104, rng.range(0, 12)}, {105, rng.range(0, 10)},  {106, std::min(255, homers * 3 + hits / 4)},
        {107, std::min(255, hits / 2 + walks / 3)}, {108, std::min(127, speed * speed / 300)},
        {109, std::min(127, speed / 12)},
    };
    for (auto &l : line) setrows(r, l.attr, uint32_t(l.value), BattingShares, firstrow);
}

}  // namespace

std::vector<uint8_t> GEN_PlayerFile(uint32_t seed) {
    Rng rng{seed};
    std::vector<LongPlayerRecord> players(PLAYERDB_PLAYERS);
    memset(players.data(), 0, players.size() * sizeof players[0]);
    std::vector<int32_t> named;
    constexpr int32_t Positions[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 0, 4, 6, 3, 8, 5, 7, 2, 6, 4};
    for (int32_t t = 0; t < PLAYERDB_ROSTERS; ++t) {
        if (t == 30 || t == 31) continue;   // the All-Star squads borrow their players
        int32_t hitter = 0, pitcher = 0;
        bool numbers[100] = {};
        for (int32_t s = 0; s < PLAYERDB_RosterCount(t); ++s) {
            int32_t id = PLAYERDB_RosterEntry(t, s);
            LongPlayerRecord &r = players[id];
            size_t first = rng.next() % std::size(FirstNames);
            snprintf(r.last, sizeof r.last, "%s%s", LastSyllables[0][rng.next() % 12], LastSyllables[1][rng.next() % 12]);
            for (size_t k = 0; k < std::size(FirstNames); ++k) {
                snprintf(r.first, sizeof r.first, "%s", FirstNames[(first + k) % std::size(FirstNames)]);
                if (!nametaken(players, named, r)) break;
            }
            named.push_back(id);
            int32_t number;
            do number = rng.range(1, 99); while (numbers[number]);
            numbers[number] = true;
            bool ispitcher = id < PLAYERDB_BUILTINPITCHERS;
            int32_t height = rng.bell(ispitcher ? 70 : 67, ispitcher ? 79 : 77);
            int32_t weight = std::clamp(height * 5 - 175 + rng.range(-15, 35), 155, 285);
            int32_t birthyear = rng.bell(62, 77);
            struct { int32_t attr, value; } body[] = {
                {0, t}, {1, number}, {3, rng.chance(12) ? 2 : rng.chance(30) ? 1 : 0}, {4, rng.chance(28)},
                {5, height}, {6, weight >= 256 ? weight - 256 : weight}, {7, rng.range(0, 7)},
                {8, rng.range(0, 15)}, {9, rng.range(0, 3)}, {10, rng.range(1, 12)}, {11, rng.range(1, 28)},
                {12, birthyear}, {14, std::clamp(97 - birthyear - rng.range(18, 23), 1, 31)}, {15, 0}, {17, id},
                {18, rng.range(0, 7)}, {19, rng.range(-2, 1) & 3},
            };
            for (auto &b : body) PLAYERDB_SetField(&r, b.attr, 0, uint32_t(b.value));

            if (!ispitcher) {
                int32_t position = Positions[std::min<int32_t>(hitter, std::size(Positions) - 1)];
                bool starter = hitter < 9;
                ++hitter;
                int32_t base = starter ? 55 : 38;
                const PositionLean &lean = PositionLeans[position];
                int32_t power = std::clamp(rng.bell(base - 20, base + 30) + lean.power, 5, 99);
                int32_t contact = std::clamp(rng.bell(base - 15, base + 30), 10, 99);
                int32_t speed = std::clamp(rng.bell(20, 90) + lean.speed, 5, 99);
                int32_t fielding = std::clamp(rng.bell(base - 15, base + 30) + lean.fielding, 5, 99);
                int32_t eye = rng.bell(20, 95);
                int32_t arm = std::clamp(rng.bell(30, 95) + lean.arm, 5, 99);
                int32_t ratings[] = {contact, power, eye, speed, fielding, arm,
                                     rng.bell(25, 95), rng.bell(10, 80), std::clamp(speed + rng.range(-10, 10), 1, 99),
                                     rng.bell(40, 99)};
                // Each rating goes to the attribute that the card field the
                // game reads it from is built from (42 fills card field 45).
                const int32_t attrs[] = {RatingAttr(CARD_CONTACT), RatingAttr(CARD_POWER),    RatingAttr(CARD_EYE),
                                         RatingAttr(CARD_SPEED),   RatingAttr(CARD_FIELDING), RatingAttr(CARD_ARM),
                                         RatingAttr(CARD_ACCURACY), RatingAttr(CARD_BUNT),    42,
                                         RatingAttr(CARD_REACTION)};
                for (size_t k = 0; k < std::size(attrs); ++k) PLAYERDB_SetField(&r, attrs[k], 0, uint32_t(ratings[k]));
                PLAYERDB_SetField(&r, 2, 0, uint32_t(position));
                int32_t games = starter ? rng.range(130, 162) : rng.range(30, 110);
                int32_t atbats = std::min(700, games * (starter ? rng.range(35, 42) : rng.range(12, 30)) / 10);
                battingline(r, rng, 0, power, contact, speed, games, atbats);
                int32_t chances = std::min(511, games * (position == 0 ? 7 : position <= 4 ? 5 : 2));
                int32_t errors = chances * (105 - fielding) / 1500;
                struct { int32_t attr, value; } field[] = {
                    {45, chances}, {46, errors}, {47, chances * 2 / 3}, {48, chances - chances * 2 / 3 - errors},
                    {49, std::min(63, chances / 12)}, {50, position == 0 ? rng.range(40, 110) : 0},
                    {51, position == 0 ? rng.range(15, 50) : 0}, {27, rng.range(20, 80)}, {28, rng.range(20, 80)},
                    {29, rng.range(20, 80)}, {24, rng.range(10, 60)}, {25, rng.range(10, 60)}, {26, rng.range(10, 60)},
                };
                for (auto &f : field) PLAYERDB_SetField(&r, f.attr, 0, uint32_t(f.value));
                uint32_t homers = PLAYERDB_GetField(&r, 100, 0);
                PLAYERDB_SetField(&r, 21, 0, homers * 4 / 10);
                PLAYERDB_SetField(&r, 22, 0, homers * 2 / 10);
                PLAYERDB_SetField(&r, 23, 0, homers - homers * 4 / 10 - homers * 2 / 10);
                continue;
            }

            // Pitchers: five starters from the ace down to the fifth man, a
            // long man, set-up men, and the closer last.
            int32_t k = pitcher++;
            int32_t count = 0;
            for (int32_t s2 = 0; s2 < PLAYERDB_RosterCount(t); ++s2) count += PLAYERDB_RosterEntry(t, s2) < PLAYERDB_BUILTINPITCHERS;
            int32_t role = k < 5 ? 1 : k == count - 1 ? 3 : k == 5 ? 0 : 2;
            int32_t quality = role == 1 ? 88 - 7 * k : role == 3 ? 80 : rng.bell(45, 72);
            quality = std::clamp(quality + rng.range(-8, 8), 25, 99);
            PLAYERDB_SetField(&r, 2, 0, 1);
            PLAYERDB_SetField(&r, 69, 0, uint32_t(role));
            PLAYERDB_SetField(&r, 70, 0, uint32_t(rng.range(0, 7)));
            PLAYERDB_SetField(&r, 71, 0, uint32_t(std::clamp(role == 1 ? rng.bell(70, 99) : rng.bell(25, 55), 1, 99)));
            PLAYERDB_SetField(&r, 93, 0, uint32_t(rng.range(20, 63)));
            PLAYERDB_SetField(&r, 94, 0, uint32_t(rng.range(20, 63)));
            for (int32_t f = 80; f <= 92; ++f) PLAYERDB_SetField(&r, f, 0, rng.chance(20));
            // Every pitcher throws type 0 (the fastball); two to four others.
            int32_t held = rng.range(1, 3);   // besides the fastball: four at most, all kept
            for (int32_t type = 0; type < 8; ++type) {
                bool has = type == 0 || rng.range(0, 7 - type) < held;
                if (has && type) --held;
                int32_t rating = has ? std::clamp(quality + rng.range(-15, 10), 10, 99) : 0;
                PLAYERDB_SetField(&r, PitchRatingAttrA[type], 0, uint32_t(rating));
                int32_t top = has ? PitchSpeeds[type].top - rng.range(0, PitchSpeeds[type].spread) : 0;
                int32_t lowest = has ? top - rng.range(PitchSpeeds[type].drop / 2, PitchSpeeds[type].drop) : 0;
                PLAYERDB_SetField(&r, PitchRatingAttrB[type], 0, uint32_t(lowest));
                PLAYERDB_SetField(&r, PitchRatingAttrC[type], 0, uint32_t(top));
            }
            for (int32_t a : {34, 35, 36, 37, 39, 40, 41, 42, 43, 44}) PLAYERDB_SetField(&r, a, 0, uint32_t(rng.bell(5, 40)));
            // A pitcher's control follows his quality. It comes from the id,
            // not the generator, so every other rating stays as it was.
            PLAYERDB_SetField(&r, RatingAttr(CARD_ACCURACY), 0,
                              uint32_t(std::clamp(quality + 20 + (id * 7) % 21 - 10, 10, 99)));
            int32_t games = role == 1 ? rng.range(28, 34) : rng.range(40, 72);
            int32_t outs = role == 1 ? games * rng.range(16, 20) : games * rng.range(3, 5);
            int32_t era = 600 - 4 * quality + rng.range(-40, 40);   // hundredths
            int32_t earned = std::min(511, outs * era / 2700);
            int32_t wins = role == 1 ? std::min(25, games * quality / 180) : rng.range(1, 8);
            int32_t saves = role == 3 ? rng.range(25, 45) : role == 2 ? rng.range(0, 4) : 0;
            struct { int32_t attr, value; } line[] = {
                {111, wins}, {112, std::max(1, games / 3 - wins / 2)}, {113, saves}, {114, saves + rng.range(0, 7)},
                {115, role == 1 ? rng.range(0, 6) : 0}, {116, role == 1 ? rng.range(0, 3) : 0}, {117, std::min(2047, outs)},
                {118, earned}, {119, rng.range(0, 20)}, {120, role == 1 ? games : 0}, {121, rng.range(0, 20)},
                {122, std::min(8191, outs * 6 / 10 * 3)}, {123, std::min(8191, outs * 10 / 10 * 3)},
            };
            for (auto &l : line)
                for (uint32_t row = 9; row < 15; ++row) {
                    int32_t share = row == 10 ? (role == 1 ? 100 : 0) : PitchingShares[row - 9];
                    PLAYERDB_SetField(&r, l.attr, row, uint32_t(row == 9 ? l.value : l.value * share / 100));
                }
            int32_t faced = std::min(1000, outs * 4 / 3);
            battingline(r, rng, 15, 100 - quality, 100 - quality, 40, games, faced);
        }
    }
    std::vector<uint8_t> file(PLAYERDB_FileSize(PLAYERDB_BUILTINPITCHERS));
    int32_t n = PLAYERDB_BUILTINPITCHERS;
    memcpy(file.data(), &n, 4);
    uint8_t *out = file.data() + 4;
    for (int32_t id = 0; id < PLAYERDB_PLAYERS; ++id) {
        uint32_t length = id < n ? PLAYERDB_LONG : PLAYERDB_SHORT;
        memcpy(out, &players[id], length);
        out += length;
    }
    return file;
}
