#include <cstdlib>

#include "cmn/bytes.h"
#include "datatool.h"

namespace {
constexpr int32_t SLOTS = 15, RECORD = 36, DAYBYTES = SLOTS * RECORD;

struct Length {
    int32_t games, days;
    const char *hl, *sl;
};
constexpr Length Lengths[4] = {{15, 18, "zsn15hl.bin", "zsn15sl.bin"},
                               {30, 35, "zsn30hl.bin", "zsn30sl.bin"},
                               {60, 67, "zsn60hl.bin", "zsn60sl.bin"},
                               {162, 182, "zssn162.bin", nullptr}};

struct Game {
    int32_t a, b;
};

void putgame(ToolBytes &file, int32_t day, int32_t slot, int32_t a, int32_t b, int32_t league, int32_t allstar) {
    uint8_t *p = file.data() + day * DAYBYTES + slot * RECORD;
    int32_t fields[9] = {a, b, 0, 0, league, allstar, 0, 0, 0};
    for (int32_t i = 0; i < 9; ++i) put_le32(p + 4 * i, uint32_t(fields[i]));
}

ToolBytes emptyfile(int32_t days) {
    ToolBytes file(size_t(days) * DAYBYTES);
    for (int32_t d = 0; d < days; ++d)
        for (int32_t k = 0; k < SLOTS; ++k) putgame(file, d, k, -1, -1, 0, 0);
    return file;
}

// One league's games, round by round: the circle method gives every team one
// game a round and each pairing once in n - 1 rounds; rounds repeat as the
// season needs. The home team of each game is the one that has been at home
// less often so far, and between equals the one the pairing's place in the
// round names (the first place's team in even rounds, then alternately by
// place), so every team's home and away games stay within two of each other.
std::vector<std::vector<Game>> leaguerounds(int32_t first, int32_t n, int32_t rounds) {
    std::vector<int32_t> arr(static_cast<size_t>(n)), home(static_cast<size_t>(n)), away(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) arr[size_t(i)] = i;
    std::vector<std::vector<Game>> out;
    for (int32_t r = 0; r < rounds; ++r) {
        std::vector<Game> round;
        for (int32_t i = 0; i < n / 2; ++i) {
            int32_t x = arr[size_t(i)], y = arr[size_t(n - 1 - i)];
            int32_t dx = home[size_t(x)] - away[size_t(x)], dy = home[size_t(y)] - away[size_t(y)];
            bool xhome = dx != dy ? dx < dy : i == 0 ? r % 2 == 0 : i % 2 == 0;
            int32_t h = xhome ? x : y, v = xhome ? y : x;
            ++home[size_t(h)];
            ++away[size_t(v)];
            round.push_back({first + h, first + v});
        }
        out.push_back(round);
        // Rotate every position but the first.
        int32_t last = arr[size_t(n - 1)];
        for (int32_t i = n - 1; i > 1; --i) arr[size_t(i)] = arr[size_t(i - 1)];
        arr[1] = last;
    }
    return out;
}
}  // namespace

int32_t GEN_ScheduleAllStarDay(int32_t option) { return Lengths[option & 3].days / 2; }

std::vector<ToolEntry> GEN_ScheduleFiles(int32_t option) {
    const Length &L = Lengths[option & 3];
    auto hl = leaguerounds(0, 14, L.games), sl = leaguerounds(14, 16, L.games);
    ToolBytes hlfile = emptyfile(L.days), slfile = emptyfile(L.days);
    bool one = L.sl == nullptr;
    int32_t allstar = GEN_ScheduleAllStarDay(option), round = 0;
    // The days other than the All-Star day are spread evenly between game
    // days and days off: the i-th of them is a game day when i x games mod
    // (days - 1) is below games, which picks exactly games of them, day 0 first.
    for (int32_t d = 0, i = 0; d < L.days; ++d) {
        if (d == allstar) {
            putgame(hlfile, d, 0, 30, 31, 0, 1);
            continue;
        }
        bool gameday = (i * L.games) % (L.days - 1) < L.games;
        ++i;
        if (!gameday) continue;
        int32_t k = 0;
        for (const Game &g : hl[size_t(round)]) putgame(hlfile, d, k++, g.a, g.b, 0, 0);
        ToolBytes &target = one ? hlfile : slfile;
        if (!one) k = 0;
        for (const Game &g : sl[size_t(round)]) putgame(target, d, k++, g.a, g.b, 1, 0);
        ++round;
    }
    std::vector<ToolEntry> files = {{L.hl, hlfile}};
    if (!one) files.push_back({L.sl, slfile});
    return files;
}

std::vector<ToolEntry> GEN_AllScheduleFiles() {
    std::vector<ToolEntry> all;
    for (int32_t option = 0; option < 4; ++option)
        for (ToolEntry &e : GEN_ScheduleFiles(option)) all.push_back(std::move(e));
    return all;
}
