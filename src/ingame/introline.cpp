// Which introduction remark to make about a player, whether his numbers make
// it worth saying, and its text. The memories live in the actor's statLine
// bytes: two leader categories already evaluated, then the four kinds most
// recently shown (oldest first); 0xff is a free byte.
#include <cstdio>
#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "cmn/random.h"
#include "data/nvram.h"
#include "grodx/scenecalls.h"
#include "ingame/intro.h"
#include "ingame/overlay.h"
#include "ingame/overlayname.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"

// A weight is the number of draws in 100 that pick its entry, except that the first entry gets one
// more, because PickKind accepts sum >= r and r starts at 0. Here 22 comes up for r 0 to 35, 0 for
// 36 to 50, 2 for 51 to 65 and 23 for the rest.
const IntroPick IntroNextBatterTable[] = {{22, 35}, {0, 15}, {2, 15}, {23, 255}};
// Of these kinds body has a text for 0, 11 and 12; 1 asks for a leader remark, and the others end
// without a panel. The weights before the last add up to 68, which leaves r 69 to 99 to the silent
// 22.
const IntroPick IntroBatterTable[] = {{1, 25}, {0, 15}, {2, 10}, {3, 2}, {4, 2}, {5, 2}, {6, 2},
                                      {7, 2},  {8, 2},  {10, 2}, {11, 2}, {12, 2}, {22, 255}};
// The four kinds with a text share r 0 to 12, so 87 draws in 100 land on 32 and the pitcher gets
// no remark.
const IntroPick IntroPitcherTable[] = {{27, 3}, {28, 3}, {29, 3}, {30, 3}, {32, 255}};

namespace {

// It has to be a value that is no category and no kind. Zeroed memories would read as category 0
// already evaluated and kind 0 just shown.
constexpr uint8_t FREE = 0xff;
// A table whose leader pick keeps coming up (a source stuck on one value)
// must not hold the game: after this many draws the call makes no remark.
constexpr int32_t MAXDRAWS = 64;

bool seasongame() { return GameSetupBlock.gametype == GAMETYPE_SEASON; }
const char *period() { return seasongame() ? "so far this" : "last"; }
const char *verb() { return seasongame() ? "Has" : "Had"; }
const char *plural(int32_t n) { return n == 1 ? "" : "s"; }

struct Who {
    int32_t side, slot;
    int32_t stat(int32_t sub, int32_t index, uint32_t row) const { return STATS_GameStat(side, slot, sub, index, row); }
};
Who who(const FieldActor *a) { return {ACTOR_Side(a), ACTOR_RosterSlot(a)}; }

// The body of a remark into out (INTRO_BODY bytes); false when the player's
// numbers do not make it.
bool body(int32_t kind, const Who &p, char *out) {
    constexpr size_t N = INTRO_BODY;
    switch (kind) {
    case INTRO_TODAY: {
        const int32_t hits = p.stat(GAMEREC_GAME, 17, 0), ab = p.stat(GAMEREC_GAME, 1, 0);
        const int32_t width = 2 * DisplaySize().width / 3 - OVERLAY_LogoWidth(0) - 60;
        char line[65] = "";
        STATLINE_BuildGameLine(p.side, p.slot, line, sizeof line, 64, width, 1, OVTEXT_Width);
        // The game line is built before this test because its length is part of it. A line under
        // 12 characters drops the remark even where the playoff text below would not use the line.
        if (strlen(line) < 12 || ab < 1 || p.stat(GAMEREC_SEASON, 1, 0) < 4) return false;
        const int32_t type = GameSetupBlock.gametype;
        if ((type == 2 || type == 3) && p.stat(GAMEREC_PLAYOFF, 1, 0) >= 4) {
            char season[16], playoffs[16];
            STATS_BattingAverage(p.side, p.slot, season, GAMEREC_SEASON, 0);
            STATS_BattingAverage(p.side, p.slot, playoffs, GAMEREC_PLAYOFF, 0);
            snprintf(out, N, "Today  %d - %d\nSeason: %s  Playoffs: %s", hits, ab, season, playoffs);
        } else {
            snprintf(out, N, "Today  %d - %d\n%s", hits, ab, line);
        }
        return true;
    }
    case INTRO_HOMERUNS:
    case INTRO_RBI: {
        const bool hr = kind == INTRO_HOMERUNS;
        const int32_t ab = p.stat(GAMEREC_SEASON, 1, 0), g = p.stat(GAMEREC_SEASON, 0, 0);
        const int32_t n = p.stat(GAMEREC_SEASON, hr ? 5 : 10, 0);
        // The coin is tossed before the numbers are tested, so a refused remark still uses up a
        // draw of the generator.
        const bool atbats = (getrandom() & 1) != 0;
        const char *unit = atbats ? "at bat" : "game";
        const int32_t count = atbats ? ab : g;
        if (ab < 4 || n < (hr ? 3 : 2)) return false;
        if (!seasongame()) {
            if (hr) snprintf(out, N, "Hit %d homeruns last season in %d %s%s.", n, count, unit, plural(count));
            else snprintf(out, N, "%d RBI in %d %s%s last season.", n, count, unit, plural(count));
            return true;
        }
        char sentence[INTRO_BODY];
        snprintf(sentence, sizeof sentence, hr ? "Has %d homeruns in %d %s%s." : "%d RBI in %d %s%s.", n, count, unit,
                 plural(count));
        // The pace rests on the player's own games played. A result of -1 leaves the sentence
        // without its second half.
        const int32_t pace = STATLINE_OnPace(n, g, GameSetupBlock.seasongames);
        if (pace > 0)
            snprintf(out, N, hr ? "%s  On pace for %d homeruns this season." : "%s  On pace for %d RBI this season.",
                     sentence, pace);
        else snprintf(out, N, "%s", sentence);
        return true;
    }
    case INTRO_ERA:
    case INTRO_STRIKEOUTS: {
        // Integer division by 3 keeps whole innings: a count of 11 gives 3 and is refused, while
        // 12 to 14 all give 4.
        const int32_t innings = p.stat(GAMEREC_SEASON, 48, 9) / 3;
        if (innings < 4) return false;
        if (kind == INTRO_ERA) {
            char era[16];
            STATS_Era(p.side, p.slot, era, GAMEREC_SEASON, 9);
            snprintf(out, N, "%s %s ERA in %d innings %s season.", verb(), era, innings, period());
            return true;
        }
        const int32_t k = p.stat(GAMEREC_SEASON, 14, 15);
        if (k < 2) return false;
        snprintf(out, N, "%d strikeouts %s season in %d innings pitched.", k, period(), innings);
        return true;
    }
    case INTRO_WINS: {
        const int32_t g = p.stat(GAMEREC_SEASON, 0, 15), w = p.stat(GAMEREC_SEASON, 41, 9);
        // The games decide whether this is said, not the wins, so a player with none in 5 games
        // still gets "Had 0 wins in 5 games last season."
        if (g < 2) return false;
        snprintf(out, N, "%s %d win%s in %d games %s season.", verb(), w, plural(w), g, period());
        return true;
    }
    case INTRO_SAVES: {
        const int32_t s = p.stat(GAMEREC_SEASON, 43, 9), o = p.stat(GAMEREC_SEASON, 56, 9);
        if (o < 2) return false;
        snprintf(out, N, "%s %d save%s in %d opportunities %s season.", verb(), s, plural(s), o, period());
        return true;
    }
    default: return false;
    }
}

// The three callers differ only in their table and two kinds: the one that
// asks for a leader remark and the one that makes no remark.
void show(FieldActor *actor, const IntroPick *table, int32_t leaderpick, int32_t silentpick) {
    if (!actor) return;
    int32_t kind = STATLINE_PickKind(table);
    if (kind == leaderpick) {
        int32_t scope = 0, standing = 0, category = 0, leaderkind = 0;
        // LeaderCheck marks its category before the build is tried, so a leader remark that body
        // then refuses is not offered again while the memory lasts.
        if (STATLINE_LeaderCheck(actor, &scope, &standing, &category, &leaderkind) &&
            STATLINE_BuildIntro(leaderkind, actor)) {
            if (OverlayHooks.setpriority) OverlayHooks.setpriority(16);
            const Who p = who(actor);
            if (OverlayHooks.sayplayerintro)
                OverlayHooks.sayplayerintro(GameArea.rosterids[p.side][p.slot], scope, standing, category);
            // BuildIntro has just remembered this kind, so the recently-shown test below ends the
            // call. Without the assignment kind would still be the leader pick and go on to a
            // second build.
            kind = leaderkind;
        } else {
            int32_t draws = 0;
            do {
                if (++draws > MAXDRAWS) return;
                kind = STATLINE_PickKind(table);
            } while (kind == leaderpick);
        }
    }
    if (STATLINE_RecentlyShown(actor, kind) || kind == silentpick) return;
    STATLINE_BuildIntro(kind, actor);
}

}  // namespace

// The walk stops only when the running sum reaches r or at a weight of 255, so a table must end
// with that entry or be read past its end.
int32_t STATLINE_PickKind(const IntroPick *table) {
    const uint32_t r = getrandom() % 100;
    uint32_t sum = 0;
    for (const IntroPick *p = table;; ++p) {
        sum += p->weight;
        if (sum >= r || p->weight == 255) return p->kind;
    }
}

// Gives a projection only between 25 and 87 percent of the season, rounded down. With 20 in 81 of
// 162 games the percentage is 50 and the result 20 * 162 / 81 = 40; after 40 games it is 24 and
// the result -1.
int32_t STATLINE_OnPace(int32_t count, int32_t games, int32_t seasongames) {
    if (seasongames <= 0 || games <= 0) return -1;
    const int32_t pct = games * 100 / seasongames;
    if (pct < 25 || pct > 87 || count == 0) return -1;
    return count * seasongames / games;
}

int32_t STATLINE_League(int32_t team) { return team <= 13 || team == 30 ? 0 : 1; }

int32_t STATLINE_LeaderCheck(FieldActor *actor, int32_t *scope, int32_t *standing, int32_t *category, int32_t *kind) {
    const int32_t type = GameSetupBlock.gametype;
    if (!actor || (type != GAMETYPE_EXHIBITION && type != GAMETYPE_SEASON)) return 0;
    const Who p = who(actor);
    const int32_t league = STATLINE_League(GameArea.status.teams[p.side]), other = 1 - league;
    // The random start decides which of categories 0 and 1 is met first: from 0 it is home runs,
    // from 1 runs batted in. The others are walked over.
    const int32_t start = int32_t(getrandom() & 15);
    uint8_t *said = actor->statLine;
    for (int32_t i = 0; i < LEADER_CATEGORIES; ++i) {
        const int32_t c = (start + i) % LEADER_CATEGORIES;
        if (c > 1) continue;
        *kind = c == 0 ? INTRO_HOMERUNS : INTRO_RBI;
        const int32_t v = p.stat(GAMEREC_SEASON, c == 0 ? 5 : 10, 0);
        if (v <= 0) continue;
        const int16_t *mine = GameSetupBlock.leaders.value[league][c], *theirs = GameSetupBlock.leaders.value[other][c];
        int32_t sc = 0, st = 0;
        // Scope 1 spans both leagues, 2 and 3 are league 0 and 1 alone; the order of the tests
        // gives the best standing. With mine 40, 38, 35 and theirs 42, 39, 36 in league 0, a 40 is
        // first in scope 2, a 39 second in scope 2 and a 36 third in scope 1.
        if (v >= mine[0] && v >= theirs[0]) sc = 1, st = 1;
        else if (v >= mine[0]) sc = league + 2, st = 1;
        else if (v >= mine[1]) sc = league + 2, st = 2;
        else if (v >= mine[2] && v >= theirs[2]) sc = 1, st = 3;
        else if (v >= mine[2]) sc = league + 2, st = 3;
        if (said[0] == c || said[1] == c) continue;
        if (said[0] != FREE && said[1] != FREE) return 0;
        // The category is used up even when he has no standing in it; the walk then goes on to the
        // other one.
        said[said[0] == FREE ? 0 : 1] = uint8_t(c);
        if (st) {
            *scope = sc;
            *standing = st;
            *category = c;
            return 1;
        }
    }
    return 0;
}

int32_t STATLINE_RecentlyShown(const FieldActor *actor, int32_t kind) {
    // Kind 0xff is turned away because it would match the free bytes.
    if (!actor || kind < 0 || kind > 0xfe) return 0;
    const uint8_t *recent = actor->statLine + INTRO_LEADERBYTES;
    for (int32_t i = 0; i < INTRO_RECENTBYTES; ++i)
        if (recent[i] == kind) return 1;
    return 0;
}

// Fills the first free byte, and once all four are taken drops the oldest: 11, 12, 0, 27 followed
// by 28 becomes 12, 0, 27, 28.
void STATLINE_RememberKind(FieldActor *actor, int32_t kind) {
    if (!actor) return;
    uint8_t *recent = actor->statLine + INTRO_LEADERBYTES;
    for (int32_t i = 0; i < INTRO_RECENTBYTES; ++i)
        if (recent[i] == FREE) {
            recent[i] = uint8_t(kind);
            return;
        }
    memmove(recent, recent + 1, INTRO_RECENTBYTES - 1);
    recent[INTRO_RECENTBYTES - 1] = uint8_t(kind);
}

// The kind is remembered only after body has made a text, so a refused kind can be drawn again
// later. The text is laid out before the counters start, and nothing is built while the mouse is
// active.
int32_t STATLINE_BuildIntro(int32_t kind, FieldActor *actor) {
    if (!actor) return 0;
    if (OverlayHooks.mouseactive && OverlayHooks.mouseactive()) return 0;
    IntroPanel.player = GAME_ActorOffset(actor);
    char text[INTRO_BODY];
    if (!body(kind, who(actor), text)) return 0;
    OVERLAY_SetIntroPanelText(text);
    STATLINE_RememberKind(actor, kind);
    OVERLAY_StartIntroPanel();
    return 1;
}

// The same number can differ in meaning by table: 22 is the silent pick here but the leader pick
// for the next batter.
void STATLINE_ShowIntro(FieldActor *actor) { show(actor, IntroBatterTable, 1, 22); }
void STATLINE_ShowNextBatterIntro(FieldActor *actor) { show(actor, IntroNextBatterTable, 22, 23); }
// 26 does not occur in the pitcher table, so this call never reaches the leader check or its
// redraws.
void STATLINE_ShowPitcherIntro(FieldActor *actor) { show(actor, IntroPitcherTable, 26, 32); }
