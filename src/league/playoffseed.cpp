// Seeding: the finished season becomes the bracket. The bracket lies over
// the season's own bytes, so everything the seeding reads is copied first.
#include <cstring>
#include <utility>

#include "data/roster.h"
#include "league/playoff.h"

namespace {
struct Seeded {
    // Indexed by league team number, like user below, and valid after the season's bytes have been
    // overwritten.
    TeamSeasonRecord records[SEASON_LEAGUETEAMS];
    bool user[SEASON_LEAGUETEAMS];
};

// Team m ranks ahead of team k within a division.
bool ahead(const Seeded &s, int32_t m, int32_t k) {
    // Percentage decides first, then a user's team over a computer's, then runs scored, then the
    // streak. A full tie returns false both ways, so the sort leaves the lower team number in
    // front.
    int32_t pm = PLAYOFF_SeedPct(s.records[m]), pk = PLAYOFF_SeedPct(s.records[k]);
    if (pm != pk) return pm > pk;
    if (s.user[m] != s.user[k]) return s.user[m];
    if (s.records[m].runsscored != s.records[k].runsscored) return s.records[m].runsscored > s.records[k].runsscored;
    return s.records[m].streak > s.records[k].streak;
}

// Divisions are unbroken runs of team numbers: teams 0 to 13 form the first league and 14 to 29
// the second. The largest has six teams, which sets the size of order in PLAYOFF_Seed.
constexpr int32_t DivisionFirst[2][3] = {{0, 4, 9}, {14, 19, 25}};
constexpr int32_t DivisionCount[2][3] = {{4, 5, 5}, {5, 6, 5}};
}  // namespace

int32_t PLAYOFF_SeedPct(const TeamSeasonRecord &r) {
    uint32_t games = uint32_t(r.wins) + r.losses;
    // The fraction is dropped: 95 wins in 162 decided games give 5864.
    return games ? int32_t(uint32_t(r.wins) * 10000 / games) : 0;
}

void PLAYOFF_Seed() {
    SeasonState *season = SEASON_State();
    uint32_t innings = SEASON_Get(season->settings, SEASONSET_INNINGS);
    uint32_t format = SEASON_Get(season->settings, SEASONSET_PLAYOFF) & 7;
    Seeded s = {};
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) {
        SCHEDULE_CopyTeamRecord(t, &s.records[t]);
        s.user[t] = SCHEDULE_IsUserTeam(season, t);
    }

    PlayoffBracket *b = PLAYOFF_Bracket();
    PLAYOFF_Reset(b);
    // The inverse of 2c + 1: lengths 1, 3, 5 and 7 become codes 0 to 3, and other lengths become
    // 4, which is nine innings.
    uint32_t code = innings == 1 ? 0 : innings == 3 ? 1 : innings == 5 ? 2 : innings == 7 ? 3 : 4;
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_SEEDED, 1);
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_FORMAT, format);
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_INNINGS, code);
    // Has to follow the format field, because the records filled below are located through the
    // format selected here.
    PLAYOFF_SelectFormat(b);
    memset(b->slotteams, 0xFF, sizeof b->slotteams);
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) b->teamflags[t] = s.user[t] ? 1 : 0;

    for (int32_t league = 0; league < 2; ++league) {
        int32_t winner[3], second[3];
        for (int32_t d = 0; d < 3; ++d) {
            int32_t order[6], n = DivisionCount[league][d];
            for (int32_t k = 0; k < n; ++k) order[k] = DivisionFirst[league][d] + k;
            for (int32_t k = 0; k + 1 < n; ++k)
                for (int32_t m = k + 1; m < n; ++m)
                    if (ahead(s, order[m], order[k])) std::swap(order[m], order[k]);
            winner[d] = order[0];
            second[d] = order[1];
        }
        auto pct = [&s](int32_t t) { return PLAYOFF_SeedPct(s.records[t]); };
        // The wild card is the best second place by percentage, and a tie stays with the earlier
        // division.
        int32_t wc = 0;
        for (int32_t d = 1; d < 3; ++d)
            if (pct(second[d]) > pct(second[wc])) wc = d;
        int32_t top = -1;
        for (int32_t d = 0; d < 3; ++d) {
            // The winner of the wild card's own division is passed over, so the first series never
            // pairs two teams of one division.
            if (d == wc) continue;
            if (top < 0) {
                top = d;
                continue;
            }
            const TeamSeasonRecord &x = s.records[winner[d]], &y = s.records[winner[top]];
            int32_t px = pct(winner[d]), py = pct(winner[top]);
            if (px > py || (px == py && (x.runsscored > y.runsscored ||
                                         (x.runsscored == y.runsscored && x.streak > y.streak))))
                top = d;
        }
        int32_t rest[2], n = 0;
        for (int32_t d = 0; d < 3; ++d)
            if (d != top) rest[n++] = winner[d];
        // The weaker of the other two winners goes to slot 2 and the stronger to slot 3. One of
        // them may have a better record than top when it shares the wild card's division.
        if (pct(rest[0]) > pct(rest[1])) std::swap(rest[0], rest[1]);
        int8_t *slots = b->slotteams + 4 * league;
        slots[0] = int8_t(second[wc]);
        slots[1] = int8_t(winner[top]);
        slots[2] = int8_t(rest[0]);
        slots[3] = int8_t(rest[1]);
    }

    const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
    for (int32_t series = 0; series < f.series[0]; ++series)
        for (int32_t k = 0; k < f.games[0]; ++k) {
            int32_t index = PLAYOFF_Record(0, series, k);
            if (index < 0) continue;
            // Even slots become team b and odd slots team a; PLAYOFF_AdvanceRound relies on this
            // to find the slot a winner came from.
            int32_t tb = b->slotteams[2 * series], ta = b->slotteams[2 * series + 1];
            uint32_t &w = b->games[index].word;
            w = (w & ~0xFFFu) | (uint32_t(ta) & 0x3F) | (uint32_t(tb) & 0x3F) << 6;
            if (b->teamflags[ta] != 1 && b->teamflags[tb] != 1) w |= PGAME_CPU;
            if (series / 2 == 0) w |= PGAME_PARITY;
        }

    memset(Nvram->batting, 0, sizeof Nvram->batting);
    memset(Nvram->pitching, 0, sizeof Nvram->pitching);
}
