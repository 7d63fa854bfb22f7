/*
 * Fills the game area for two teams and picks who starts. SETUP_StartGame drives it: schedule data
 * and team numbers go in first, the actors are bound provisionally, the roster cards are loaded,
 * the pitchers recover for their days off, and the orders are built last because they weigh the
 * loaded cards and the recovered energy. An actor refers to its player by side, roster slot and
 * card offset, so the offsets are computed again once slots are reassigned. The home-run contest
 * takes the same steps without the recovery, then overwrites part of the result with its
 * contestants.
 */
#include "lineup/setup.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include "ballgame/atbat.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/loop.h"
#include "ballgame/manager.h"
#include "ballgame/playstate.h"
#include "ballgame/services.h"
#include "cmn/bytes.h"
#include "cmn/random.h"
#include "comms/comms.h"
#include "data/charts.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "data/roster.h"
#include "league/schedule.h"
#include "lineup/lineup.h"
#include "league/season.h"

SetupInfo GameSetupInfo;
int32_t SetupTradeWaitMs = 60 * 1000;

namespace {

// Stored in rosterids for a slot without a player; SETUP_PositionValue tests for it before it
// reads the card.
constexpr int32_t NO_PLAYER = 821;
constexpr int32_t AVAILABLE_BELOW = 11;   // status (card field 25) of a player fit to start

GameState &g() { return GameArea; }

bool goodside(int32_t side) { return side == 0 || side == 1; }
bool goodslot(int32_t slot) { return slot >= 0 && slot < GAME_ROSTER; }

FieldActor *actorat(int32_t side, int32_t fieldslot) { return &GameArea.actors[side * GAME_FIELDSLOTS + fieldslot]; }

uint32_t field(const PlayerCard *c, int32_t f) { return PLAYERDB_CardField(c, f); }
bool ispitcher(const PlayerCard *c) { return field(c, 9) == 1; }
bool available(const PlayerCard *c) { return field(c, 25) < uint32_t(AVAILABLE_BELOW); }

// The rating steps 0..7 of a 0..99 rating.
int32_t step(uint32_t r) { return int32_t(r * 255 / 99) / 32; }

// Teams 0..13, 30 and 32 play with the designated hitter; 14..29 and 31
// without; -1 for a team of neither league.
int32_t dhrule(int32_t team) {
    if ((team >= 0 && team <= 13) || team == 30 || team == 32) return 1;
    if ((team >= 14 && team <= 29) || team == 31) return 0;
    return -1;
}

// Scaled stamina: what a rested pitcher's energy comes back to.
int32_t fullenergy(const PitchingCard *p) { return int32_t(PLAYERDB_PitchCardField(p, 53)) * 255 / 99; }

// A non-pitcher's map entry is 0, so he yields the first pitcher's card and not null; callers have
// to test the player's position as well.
PitchingCard *pitchingcard(int32_t side, int32_t slot) {
    uint32_t p = GameArea.status.pitchermap[side][slot];
    return p < uint32_t(GAME_PITCHERS) ? &GameArea.pitchingcards[side][p] : nullptr;
}

// The roster slot of a player id on the side's team, -1 when he is not on it.
int32_t slotof(int32_t side, int32_t id) {
    // A negative id is refused before the search, so that an unfilled chart place cannot match a
    // hole in the roster.
    if (id < 0) return -1;
    int32_t team = GameArea.status.teams[side], count = GameArea.status.playercount[side];
    for (int32_t slot = 0; slot < count; ++slot)
        if (ROSTER_PlayerAt(team, slot) == id) return slot;
    return -1;
}

// The result is a byte offset from the start of GameState, not a pointer. Cards lie in rows of
// GAME_ROSTER, so side 1, slot 3 is card GAME_ROSTER + 3.
uint32_t cardoffset(int32_t side, int32_t slot) {
    return uint32_t(offsetof(GameState, cards) + (size_t(side) * GAME_ROSTER + size_t(slot)) * sizeof(PlayerCard));
}

// Has to run after a change of an actor's side or roster slot, because the stored offset does not
// follow by itself.
void pointcards() {
    for (int32_t k = 0; k < GAME_SIDES * GAME_FIELDSLOTS; ++k) {
        FieldActor &a = g().actors[k];
        a.card = cardoffset(ACTOR_Side(&a), ACTOR_RosterSlot(&a) % GAME_ROSTER);
    }
}

// The designated hitter's value: last season's home runs, runs batted in
// and batting average (thousandths), each capped and scaled to 100.
int32_t hittervalue(int32_t team, int32_t slot) {
    BattingRecord r = {};
    ROSTER_BattingSplits(team, slot, &r, 1);
    auto stat = [&](int32_t index) { return int32_t(STATS_BattingStat(&r, index, 0)); };
    int32_t atbats = stat(1), hits = stat(2) + stat(3) + stat(4) + stat(5);
    int32_t homers = std::min(stat(5), 52), rbi = std::min(stat(10), 150);
    // Without at-bats the average counts as 0, which also avoids a division by zero.
    int32_t average = atbats > 0 ? std::min(hits * 1000 / atbats, 357) : 0;
    // Each part gives at most 100, so the sum stays within 300. For example 26 home runs, 75
    // batted in and a .300 average give 50 + 50 + 84 = 184.
    return 100 * homers / 52 + 100 * rbi / 150 + 100 * average / 357;
}

void orderfrommap(int32_t side, const uint8_t *positions) {
    // The map names the fielding slot of each batting position; a chart that
    // names a slot twice or past the ten falls back to the slots in turn, so
    // the order stays one batter per slot.
    uint8_t *order = g().battingorder[side];
    bool used[GAME_FIELDSLOTS] = {};
    bool good = true;
    // Only the first nine entries are read; the tenth place is worked out below. The loop stops at
    // the first bad entry, before it could index used out of range.
    for (int32_t b = 0; b < 9 && good; ++b) {
        good = positions[b] < GAME_FIELDSLOTS && !used[positions[b]];
        if (good) used[positions[b]] = true;
    }
    if (!good) {
        bool dh = GameSetupBlock.dhflag != 0;
        for (int32_t b = 0, s = 0; b < 9; ++b, ++s) {
            // With the designated hitter the pitcher's slot 1 is skipped, which gives 0, 2, 3 ..
            // 9; without him the order is 0 .. 8. The slot left out goes to the tenth place.
            if (s == (dh ? 1 : 9)) ++s;
            order[b] = uint8_t(s);
        }
        order[9] = uint8_t(dh ? 1 : 9);
        return;
    }
    for (int32_t b = 0; b < 9; ++b) order[b] = positions[b];
    // Nine different slots out of ten leave exactly one unused, and that one does not bat.
    for (int32_t s = 0; s < GAME_FIELDSLOTS; ++s)
        if (!used[s]) order[9] = uint8_t(s);
}

}  // namespace

// Index 13 becomes side 1, position 3. The roster slot equals the fielding slot only for now;
// SETUP_BuildOrders puts the chosen player's slot in its place.
void SETUP_BindActors() {
    for (int32_t k = 0; k < GAME_SIDES * GAME_FIELDSLOTS; ++k) {
        FieldActor &a = g().actors[k];
        a.position = uint8_t(k % GAME_FIELDSLOTS);
        ACTOR_SetSideSlot(&a, k / GAME_FIELDSLOTS, k % GAME_FIELDSLOTS);
    }
}

void SETUP_LoadTeam(int32_t side, int32_t team) {
    if (!goodside(side)) return;
    GameState &a = g();
    GameStatus &s = a.status;
    // Every slot up to the last player: the game's slots are the roster's,
    // and a hole among them stays a slot with no player (821).
    int32_t count = std::clamp(ROSTER_SlotSpan(team), 0, GAME_ROSTER);
    s.playercount[side] = uint8_t(count);
    // Chooses the splits for the GAMEREC_SEASON records: last season's in a playoff or when mode
    // is not 1. The GAMEREC_PLAYOFF records are read with 0 in either case.
    bool lastseason = GameSetupBlock.gametype == GAMETYPE_PLAYOFF || GameSetupBlock.mode != 1;
    int32_t pitchers = 0;
    for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) {
        PlayerCard &card = a.cards[side][slot];
        GameBattingSlot &bat = a.batting[side][slot];
        s.pitchermap[side][slot] = 0;   // the map holds a pitcher slot for every entry
        // A hole leaves the loop early and its batting record untouched, so SETUP_BuildLineups
        // zeroes the records before it loads the teams.
        if (slot >= count || ROSTER_PlayerAt(team, slot) == NVRAM_EMPTY) {
            memset(a.names[side][slot], 0, sizeof a.names[side][slot]);
            a.rosterids[side][slot] = NO_PLAYER;
            card = PlayerCard{};
            continue;
        }
        ROSTER_PlayerName(team, slot, a.names[side][slot], sizeof a.names[side][slot]);
        a.rosterids[side][slot] = uint16_t(ROSTER_PhotoId(team, slot));
        ROSTER_DescribePlayer(team, slot, &card);
        SEASON_AdjustCard(team, slot, &card);
        ROSTER_BattingSplits(team, slot, &bat.record[GAMEREC_SEASON], lastseason ? 1 : 0);
        ROSTER_BattingSplits(team, slot, &bat.record[GAMEREC_PLAYOFF], 0);
        // Pitchers are numbered in roster order: if the first two sit in slots 3 and 7, these map
        // to 0 and 1. The limit keeps the writes inside the pitching arrays.
        if (ispitcher(&card) && pitchers < GAME_PITCHERS) {
            int32_t p = pitchers++;
            s.pitchermap[side][slot] = uint8_t(p);
            GamePitchingSlot &pit = a.pitching[side][p];
            ROSTER_PitchingSplits(team, slot, &pit.record[GAMEREC_SEASON], lastseason ? 1 : 0);
            ROSTER_PitchingSplits(team, slot, &pit.record[GAMEREC_PLAYOFF], 0);
            ROSTER_PitchingCard(team, slot, &a.pitchingcards[side][p]);
            SEASON_AdjustPitchingCard(team, slot, &a.pitchingcards[side][p]);
        }
        STATS_ClearAppearance(side, slot);
    }
}

// Needs status.teams set and the actors bound, since the closing pointcards reads each actor's
// side and slot.
void SETUP_BuildLineups() {
    GameState &a = g();
    memset(a.batting, 0, sizeof a.batting);
    memset(a.pitching, 0, sizeof a.pitching);
    SETUP_LoadTeam(0, a.status.teams[0]);
    SETUP_LoadTeam(1, a.status.teams[1]);
    pointcards();
}

int32_t SETUP_PositionValue(int32_t side, int32_t slot, int32_t position) {
    // One row for each position 0..8 and one column for each card field 19..23. The designated
    // hitter has no row because position 9 returns before the table is used.
    static constexpr uint8_t weights[9][5] = {
        {7, 6, 3, 6, 4}, {2, 2, 2, 0, 1}, {0, 2, 3, 4, 3}, {2, 2, 2, 3, 3}, {3, 1, 5, 3, 5},
        {4, 3, 2, 1, 6}, {2, 2, 2, 2, 1}, {2, 2, 2, 2, 1}, {2, 2, 2, 2, 1},
    };
    if (!goodside(side) || !goodslot(slot) || position < 0 || position >= SETUP_POSITIONS) return -1;
    const GameState &a = g();
    if (slot >= a.status.playercount[side] || a.rosterids[side][slot] == NO_PLAYER) return -1;   // nobody there
    const PlayerCard *c = &a.cards[side][slot];
    int32_t natural = int32_t(field(c, 9));
    // Pitchers are considered for position 1 only, and nobody else is; this also keeps a pitcher
    // from being the designated hitter.
    if ((position == 1) != (natural == 1)) return -1;
    if (position == 9) return hittervalue(a.status.teams[side], slot);
    int32_t batting = 5 * step(field(c, 15)) + 4 * step(field(c, 16)) + 5 * step(field(c, 17)) + 2 * step(field(c, 22));
    // A pitcher's batting counts a third when he has to bat and nothing under the
    // designated-hitter rule.
    if (position == 1) batting = GameSetupBlock.dhflag == 0 ? batting / 3 : 0;
    int32_t value = batting;
    if (natural == position) value += 70;
    // The bonus goes to the first of neighbouring slots with the same natural position, so roster
    // order matters: of two shortstops in slots 4 and 5 only slot 4 gets it.
    if (slot == 0 || int32_t(field(&a.cards[side][slot - 1], 9)) != natural) value += 20;
    for (int32_t i = 0; i < 5; ++i) value += weights[position][i] * step(field(c, 19 + i));
    if (position == 1) {
        const PitchingCard *pc = pitchingcard(side, slot);
        if (!pc) return value;
        auto p = [&](int32_t t) { return ATBAT_PitchRatingScaled(pc, t) / 32; };
        value += pc->energy / 2;
        // From step 5 of rating 0 upwards five ratings count, with weights adding up to 28; below
        // it all eight count, with weights adding up to 25. Steps of 5 throughout add 140, steps
        // of 4 throughout add 100.
        if (p(0) >= 5) value += 6 * p(0) + 6 * p(5) + 5 * p(1) + 6 * p(4) + 5 * p(3);
        else value += 3 * p(0) + 4 * p(5) + 3 * p(1) + 3 * p(4) + 3 * p(2) + 2 * p(7) + 2 * p(6) + 5 * p(3);
    }
    return value;
}

int32_t SETUP_BestForPosition(int32_t side, const uint8_t *taken, int32_t position) {
    int32_t best = 0, bestvalue = -1;
    if (!goodside(side)) return 0;
    for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) {
        if (taken[slot]) continue;
        int32_t v = SETUP_PositionValue(side, slot, position);
        if (v < 0) continue;
        // The cut comes before the comparison: an unavailable player worth 120 counts 30 and loses
        // to an available one worth 31.
        if (!available(&g().cards[side][slot])) v /= 4;
        // The strict comparison leaves a tie with the lower slot, and the start at -1 lets a value
        // of 0 win.
        if (v > bestvalue) bestvalue = v, best = slot;
    }
    return best;
}

void SETUP_BuildOrders(int32_t which) {
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        if (which != 2 && which != side) continue;
        GameState &a = g();
        int32_t team = a.status.teams[side], count = a.status.playercount[side];
        int32_t ids[GAME_FIELDSLOTS];
        ROSTER_ChartBattingOrder(side, ids);
        uint8_t taken[GAME_ROSTER] = {};
        // Slots past the team's count are marked taken so that the search passes over them.
        for (int32_t slot = count; slot < GAME_ROSTER; ++slot) taken[slot] = 1;
        int32_t chart[GAME_FIELDSLOTS];
        for (int32_t fs = 0; fs < GAME_FIELDSLOTS; ++fs) {
            chart[fs] = slotof(side, ids[fs]);
            // Available charted players are reserved before any place is filled; otherwise a
            // replacement for an early place could be the man charted for a later one. Place 1 is
            // left out because the rotation decides it.
            if (fs != 1 && chart[fs] >= 0 && available(&a.cards[side][chart[fs]])) taken[chart[fs]] = 1;
        }
        // A chart that names one player twice gets him once: the second place
        // goes to the best of the rest.
        bool placed[GAME_ROSTER] = {};
        for (int32_t fs = 0; fs < GAME_FIELDSLOTS; ++fs) {
            int32_t chosen;
            if (fs == 1) {
                int32_t sp = slotof(side, ROSTER_StartingPitcher(team));
                const PitchingCard *pc = sp >= 0 ? pitchingcard(side, sp) : nullptr;
                // Rested enough: 0.8 of his scaled stamina, in 16.16.
                bool fresh = pc && ispitcher(&a.cards[side][sp]) && !placed[sp] &&
                             pc->energy >= int32_t((int64_t(fullenergy(pc)) * 0xCCCC) >> 16);
                // With stamina 70 full energy is 180 and the limit 143, so a starter at 142 gives
                // way to the best untaken pitcher.
                chosen = fresh ? sp : SETUP_BestForPosition(side, taken, 1);
            } else if (chart[fs] >= 0 && available(&a.cards[side][chart[fs]]) && !placed[chart[fs]]) {
                chosen = chart[fs];
            } else {
                chosen = SETUP_BestForPosition(side, taken, fs);
                // The replacement is written back so that the expanded chart names the player who
                // takes the field.
                if (side < 2) ExpandedCharts[side].ids[fs] = int16_t(ROSTER_PlayerAt(team, chosen));
            }
            taken[chosen] = 1;
            // Unlike taken, which includes men only reserved, placed marks those already given a
            // position; the test for a charted player needs that difference.
            placed[chosen] = true;
            ACTOR_SetSideSlot(actorat(side, fs), side, chosen);
        }
        uint8_t positions[GAME_FIELDSLOTS];
        ROSTER_ChartPositions(side, positions);
        orderfrommap(side, positions);
    }
    pointcards();
}

void SETUP_PreparePitchers(int32_t side) {
    if (!goodside(side)) return;
    GameState &a = g();
    // Past four days every pitcher is back to full: no need to count on.
    int32_t days = std::clamp(GameSetupInfo.restdays[side], 1, 8);
    for (int32_t d = 0; d < days; ++d)
        for (int32_t slot = 0; slot < a.status.playercount[side]; ++slot) {
            PitchingCard *pc = pitchingcard(side, slot);
            if (!ispitcher(&a.cards[side][slot]) || !pc) continue;
            pc->role &= ~1u;
            int32_t full = fullenergy(pc), e = pc->energy;
            // A day adds 64 but stops one short of full, and only the next day completes it: with
            // full at 200, energy 150 becomes 199, then 200. Energy above full drops to full.
            e = e + 64 < full ? e + 64 : e < full - 1 ? full - 1 : full;
            pc->energy = uint8_t(std::clamp(e, 0, 255));
        }
}

int32_t SETUP_TradeValue(CommsLink *link, int32_t mine, int32_t *theirs, int32_t waitms) {
    uint8_t out[4], in[4];
    // A fixed byte order lets both machines read the same number whatever their own order is.
    put_le32(out, uint32_t(mine));
    if (!link || COMMS_SendOn(link, out, sizeof out) != sizeof out) return 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitms);
    for (;;) {
        if (COMMS_LinkLostOn(link)) return 0;
        if (COMMS_PeekOn(link, in, sizeof in) > 0) {
            if (COMMS_ReceiveOn(link, in, sizeof in) != sizeof in) return 0;   // a short message is no value
            *theirs = int32_t(get_le32(in));
            return 1;
        }
        // The time is checked after the look for a message, so even a wait of 0 looks once.
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SETUP_StartingLineups(int32_t teama, int32_t teamb) {
    const int32_t teams[2] = {teama, teamb};
    for (int32_t i = 1; i >= 0; --i) {
        uint8_t team = 0, slot = 0;
        PlayerCard card = {};
        int32_t id = ROSTER_StartingPitcher(teams[i]);
        if (id >= 0 && ROSTER_FindPlayer(id, &team, &slot)) ROSTER_DescribePlayer(team, slot, &card);
        GameSetupInfo.starterright[i] = field(&card, 11) == 0 ? 1 : 0;
    }
    if (GameLoop.network) {
        // Nothing reads the peer's value; a failed trade leaves ours.
        bool host = Services.nethost() != 0;
        int32_t *theirs = &GameSetupInfo.starterright[host ? 1 : 0];
        SETUP_TradeValue(CommsCurrent, GameSetupInfo.starterright[host ? 0 : 1], theirs, SetupTradeWaitMs);
    }
    int32_t dh = dhrule(teama);
    // For a team of neither league the dhflag and the expanded charts stay as they were.
    if (dh < 0) return;
    // The game is played by team A's league's rule, on both charts.
    GameSetupBlock.dhflag = uint8_t(dh);
    ROSTER_ExpandChart(0, teama, dh);
    ROSTER_ExpandChart(1, teamb, dh);
}

void SETUP_StartCpuExhibition(int32_t home, int32_t visitors) {
    // Clearing comes first because SETUP_StartGame resets only parts of the area. Mode and game
    // type must also precede that call, which picks the splits and the line-up path from them.
    memset(&GameArea, 0, sizeof GameArea);
    GameSetupBlock.mode = 0;
    GameSetupBlock.gametype = GAMETYPE_EXHIBITION;
    GameSetupBlock.options = 0x40;   // game speed 1
    GameLoop.innings = 4;
    GAME_SetServices(nullptr);
    PLAY_InstallStates();
    SETUP_StartGame(home, visitors);
}

void SETUP_StartGame(int32_t home, int32_t visitors) {
    GameStatus &s = g().status;
    CpuMgrHooks.substitute = LINEUP_SetPosition;   // the computer manager's changes go through the line-up rules
    GameSetupInfo.gameday = SCHEDULE_GameDay();
    GameSetupInfo.restdays[0] = SCHEDULE_DaysSinceLastGame(home);
    GameSetupInfo.restdays[1] = SCHEDULE_DaysSinceLastGame(visitors);
    s.teams[0] = uint8_t(home);
    s.teams[1] = uint8_t(visitors);
    uint8_t type = GameSetupBlock.gametype;
    // Season and all-star games skip this step and so use the dhflag and charts already in place.
    if (type != GAMETYPE_SEASON && type != GAMETYPE_ALLSTAR) SETUP_StartingLineups(home, visitors);
    SETUP_BindActors();
    SETUP_BuildLineups();
    // Recovery works on the energy just loaded with the cards and must come before
    // SETUP_BuildOrders, which judges from it whether the starter is fresh.
    SETUP_PreparePitchers(0);
    SETUP_PreparePitchers(1);
    ROSTER_ValidateRotation(home);
    ROSTER_ValidateRotation(visitors);
    SETUP_BuildOrders(2);
}

void SETUP_StartHomeRunContest(const uint8_t *d) {
    GameState &a = g();
    GameStatus &s = a.status;
    s.teams[0] = 0;
    // A network game takes a fixed team, so the two machines need not agree on a random draw.
    s.teams[1] = uint8_t(GameLoop.network ? 1 : getrandom() % 30);
    SETUP_BindActors();
    SETUP_BuildLineups();
    SETUP_BuildOrders(2);
    memcpy(&a.contestblock, d, SETUP_CONTESTBYTES);
    int32_t count = std::min<int32_t>(d[1], 2), kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t team = d[4 + i], slot = d[6 + i];
        if (team >= NVRAM_TEAMS || ROSTER_PlayerAt(team, slot) < 0) continue;
        // Valid contestants close up: if the first is refused, the second takes entry 0. The
        // block's team, slot and count bytes are rewritten to match.
        int32_t e = kept++;
        s.teams[e == 0 ? 1 : 0] = uint8_t(team);
        a.contestblock.setup[4 + e] = uint8_t(team);
        a.contestblock.setup[6 + e] = uint8_t(slot);
        // Both contestants go into side 0, rows 0 and 1, over the players loaded there, although
        // their teams go to sides 1 and 0.
        ROSTER_PlayerName(team, slot, a.names[0][e], sizeof a.names[0][e]);
        a.rosterids[0][e] = uint16_t(ROSTER_PhotoId(team, slot));
        ROSTER_DescribePlayer(team, slot, &a.cards[0][e]);
        ROSTER_BattingSplits(team, slot, &a.batting[0][e].record[GAMEREC_SEASON], 1);
    }
    a.contestblock.setup[1] = uint8_t(kept);
    for (int32_t k = 0; k < GAME_SIDES * GAME_FIELDSLOTS; ++k) {
        FieldActor &f = a.actors[k];
        // Undoes the choices of SETUP_BuildOrders, so that side 0's actors 0 and 1 point at the
        // contestants' cards.
        ACTOR_SetSideSlot(&f, (k / GAME_FIELDSLOTS) & 1, k % GAME_FIELDSLOTS);
    }
    pointcards();
}
