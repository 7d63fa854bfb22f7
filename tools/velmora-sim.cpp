// velmora-sim: plays ball games headless on a default install, for tests,
// benchmarks and anyone curious; not a game feature.
//
//   velmora-sim game --seed N [--home T --away T] [--ticks L] [--install FOLDER] [--commentary]
//   velmora-sim games --seed N --count C [--ticks L] [--install FOLDER]
//   velmora-sim contest --seed N [--rounds R] [--install FOLDER]
//   velmora-sim season --seed N [--install FOLDER]
//   velmora-sim league --seed N [--games 15|30|60|162] [--install FOLDER]
//   velmora-sim contact --seed N [--count C] [--install FOLDER]
//   velmora-sim netgame --seed N (--host PORT | --join ADDRESS:PORT) [--ticks L] [--period MS] [--install FOLDER]
//
// game plays one computer-against-computer game and prints each plate
// appearance's result, the box score and what the computer managers did;
// games plays C of them (teams in turn) and prints the league's totals per
// team-game and the managers' totals; contest
// runs a home-run contest of two computer contestants to its winner; season
// simulates a whole 162-game regular season statistically (fielding errors
// on) and prints the standings and the league's totals per team-game; league
// plays a whole league year (season, awards, playoffs, draft) and prints its
// outcome; contact plays C games (1 by default) and prints the pitch speeds, the
// batted balls and how the fielders' work would decide them; netgame plays
// one game as one of two machines of a network game over TCP (the host
// listens, 0 for any free port, and prints the port), in lockstep on real
// time for L ticks (20000 by default; the timer ticks every MS milliseconds,
// 10 by default, 1 to 10 to run a test faster), and prints the ticks, the
// event log's digest and the box score so far, which the other machine's
// must match. FOLDER is the install that `make run` builds (by default the one beside this
// program's build: ../install).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/boxscore.h"
#include "ballgame/contest.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestats.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/manager.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "cmn/memory.h"
#include "comms/comms.h"
#include "comms/tcplink.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpentries.h"
#include "gamesound/pbptables.h"
#include "ingame/controlsvc.h"
#include "ingame/lockstep.h"
#include "ingame/replay.h"
#include "plat/clock.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "data/roster.h"
#include "league/leagueyear.h"
#include "league/schedule.h"
#include "league/season.h"
#include "league/sim.h"
#include "league/standings.h"
#include "lineup/lineup.h"
#include "cmn/random.h"
#include "lineup/setup.h"
#include "plat/files.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "scriptedplayer.h"
#include "simcontact.h"

namespace {

// Returns 2 so that main can end with return usage(); a run that fails after the command line was
// accepted returns 1 instead.
int usage() {
    std::fprintf(stderr, "usage: velmora-sim game --seed N [--home T --away T] [--ticks L] [--install FOLDER] [--commentary]\n"
                         "       velmora-sim games --seed N --count C [--ticks L] [--install FOLDER]\n"
                         "       velmora-sim contest --seed N [--rounds R] [--install FOLDER]\n"
                         "       velmora-sim season --seed N [--install FOLDER]\n"
                         "       velmora-sim league --seed N [--games 15|30|60|162] [--install FOLDER]\n"
                         "       velmora-sim contact --seed N [--count C] [--install FOLDER]\n"
                         "       velmora-sim netgame --seed N (--host PORT | --join ADDRESS:PORT) [--ticks L] [--period MS] [--install FOLDER]\n"
                         "       teams 0..29, 1..1000 games, 0..4 (1, 3 .. 9 rounds); the install is the one `make run` builds\n");
    return 2;
}

// A club's name from the install's texts, its number when they have none.
std::string teamname(int32_t team) {
    // The range test comes first, so a team outside 0..34, such as the -1 of an empty place, never
    // indexes the table. An empty text or a lone "E" counts as no name. Team 3 reads entry 11.
    if (team >= 0 && team < 35 && FeTextTable[8 + team][0] && std::strcmp(FeTextTable[8 + team], "E") != 0)
        return FeTextTable[8 + team];
    return "team " + std::to_string(team);
}

// The buffer starts empty and a negative id skips the lookup, so both an empty place and an id
// that yields no text print as "(nobody)". The result is a string by value, so a c_str() taken
// inside a printf call lasts until that call returns.
std::string name(int32_t id) {
    char text[40] = "";
    if (id >= 0) ROSTER_NameById(id, text, sizeof text);
    return text[0] ? text : "(nobody)";
}

// A negative team marks an award without a winner; its id and score are then not read.
void award(const char *what, const LeagueAward &a) {
    if (a.team < 0) {
        std::printf("  %-22s nobody qualified\n", what);
        return;
    }
    std::printf("  %-22s %-24s %-22s score %d\n", what, name(a.id).c_str(), teamname(a.team).c_str(), a.score);
}

// The league year's outcome: standings, awards, playoffs, the draft's first
// round and the league's batting and pitching totals.
void printyear(const LeagueYearResult &r, uint32_t seed, int32_t games) {
    static const char *leagues[2] = {"Harbor League", "Summit League"};
    static const char *divisions[3] = {"West", "Central", "East"};
    // Two buffers, because the percentage and the games-behind text are both arguments of one
    // printf and must exist at the same time.
    char pct[12], gb[12];
    std::printf("league year, seed %u, %d games a team\n\nFINAL STANDINGS\n", seed, games);
    for (int32_t l = 0; l < 2; ++l) {
        for (int32_t d = 0; d < 3; ++d) {
            std::printf("%s %s\n     team                     W   L   PCT    GB   RS   RA\n", leagues[l], divisions[d]);
            for (const LeagueTeamLine &t : r.standings[l][d]) {
                // A division's lines are filled from the front, so the first negative team ends
                // the list.
                if (t.team < 0) break;
                // A zero gb2 prints a dash and leaves the gb buffer unused.
                std::printf("  %d.  %-22.22s %3d %3d %5s %5s %4d %4d\n", t.divrank, teamname(t.team).c_str(),
                            t.record.wins, t.record.losses,
                            STANDINGS_PctText(pct, t.pct), t.gb2 ? STANDINGS_GamesBehindText(gb, t.gb2) : "-",
                            t.record.runsscored, t.record.runsallowed);
            }
        }
        std::printf("%s wild-card race:", leagues[l]);
        // The separator is empty before the first name and a comma after it, so skipped places
        // leave no stray commas. The seeds below are joined in the same way.
        const char *comma = "";
        for (int32_t t : r.wildcard[l])
            if (t >= 0) std::printf("%s %s", comma, teamname(t).c_str()), comma = ",";
        std::printf("\n\n");
    }
    std::printf("AWARDS\n");
    for (int32_t l = 0; l < 2; ++l) {
        std::printf(" %s\n", leagues[l]);
        award("most valuable player", r.mvp[l]);
        award("best pitcher", r.pitcher[l]);
    }
    std::printf("\nPLAYOFFS (seeds:");
    const char *comma = "";
    for (int32_t s : r.seeds) std::printf("%s %s", comma, teamname(s).c_str()), comma = ",";
    std::printf(")\n");
    // Indexed by each series' round, which must therefore be 0, 1 or 2.
    static const char *rounds[3] = {"first round", "league final", "final"};
    for (const LeagueSeries &s : r.series)
        std::printf("  %-13s %s %d, %s %d\n", rounds[s.round], teamname(s.teama).c_str(), s.winsa,
                    teamname(s.teamb).c_str(), s.winsb);
    std::printf("  champion: %s\n", teamname(r.champion).c_str());
    award("final's best player", r.finalmvp);
    std::printf("\nDRAFT, FIRST ROUND\n");
    for (int32_t i = 0; i < 30; ++i) {
        const LeagueDraftPick &p = r.firstround[i];
        std::printf("  %2d. %-22s %-24s from %s, rated %d\n", i + 1, teamname(p.team).c_str(), name(p.id).c_str(),
                    teamname(p.fromteam).c_str(), p.rating);
    }
    const LeagueTotals &t = r.totals;
    // With no team-games the divisor is 1, so the averages print as zero instead of dividing by
    // zero.
    double g = t.teamgames ? double(t.teamgames) : 1.0;
    std::printf("\nLEAGUE TOTALS (regular season, per team-game)\n");
    std::printf("  runs %.2f  hits %.2f  home runs %.2f  walks %.2f  strikeouts %.2f\n", t.runs / g, t.hits / g,
                t.homeruns / g, t.walks / g, t.strikeouts / g);
    // Earned-run average is earned runs per 27 outs, the outs of nine innings: 3 earned runs over
    // 54 outs give 27 * 3 / 54 = 1.50. Having no at-bats or no outs prints zero.
    std::printf("  batting average %.3f  earned-run average %.2f\n", t.atbats ? double(t.hits) / t.atbats : 0.0,
                t.outs ? 27.0 * double(t.earnedruns) / double(t.outs) : 0.0);
    std::printf("\nCOMPUTER TRADES (%d; the log keeps the last %d)\n", r.tradesmade, r.tradeslogged);
    // The count of trades made can exceed what the array holds, so the loop is bounded by both.
    for (int32_t i = 0; i < r.tradesmade && i < int32_t(std::size(r.trades)); ++i) {
        const LeagueYearResult::Trade &t = r.trades[i];
        // A trade is eight numbers in two groups of four: w[0] is a team and w[1..3] the players
        // it sends, w[4] is the other team and w[5..7] its players. The argument is the index of a
        // group's team; negative ids are unused places and are left out.
        auto players = [&](int32_t from) {
            std::string list;
            for (int32_t k = from + 1; k < from + 4; ++k)
                if (t.w[k] >= 0) list += (list.empty() ? "" : ", ") + name(t.w[k]);
            return list;
        };
        // Days are counted from 0 in the log and printed from 1.
        std::printf("  day %3d: %s send %s to %s for %s\n", t.day + 1, teamname(t.w[0]).c_str(), players(0).c_str(),
                    teamname(t.w[4]).c_str(), players(4).c_str());
    }
}

// Replaces the whole of out. False means that the file could not be opened; an empty file gives
// true and an empty vector.
bool readfile(const std::string &path, std::vector<uint8_t> &out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Accepts the text only when all of it is one decimal number within lo..hi: "12x" is refused
// because the conversion stops at the x, and an empty text because it does not move at all. *out
// is written on success alone, so a refused option leaves the caller's default in place.
bool number(const char *text, long lo, long hi, long *out) {
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Null means that the event does not end a plate appearance. printgame and GamesTotals::add rely
// on that to pick the results out of the log, so a new result code has to be added here to be
// printed and counted.
const char *resultname(int32_t code) {
    switch (code) {
    case EVT_SINGLE: return "single";
    case EVT_DOUBLE: return "double";
    case EVT_TRIPLE: return "triple";
    case EVT_HOMERUN: return "home run";
    case EVT_WALK: return "walk";
    case EVT_HITBYPITCH: return "hit by pitch";
    case EVT_STRUCKLOOKING: return "struck out looking";
    case EVT_STRUCKSWINGING: return "struck out swinging";
    case EVT_FLYOUT: return "flied out";
    case EVT_LINEOUT: return "lined out";
    case EVT_OTHEROUT: return "grounded out";
    default: return nullptr;
    }
}

// Fills the game generator's six words from the seed, in 32-bit arithmetic that wraps. Seed 0
// gives 1, 40504, 81007 and so on, so it does not leave the words all zero. The callers run it
// after the set-up and before the game begins, which overwrites whatever the set-up left in the
// generator.
void seedgame(long seed) {
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = uint32_t(seed) * 2654435761u + uint32_t(k) * 40503u + 1;
}

// The last fatal message, stored by the handler that main installs; playgame and netgame print it
// when GAME_Begin fails.
std::string fatal;

// One game from the set-up to its end: whether it finished, and its ticks.
long TickLimit = 5000000;   // --ticks: a game still going then is reported unfinished

// True means that the game started and was run, not that it reached its end: the loop also stops
// at TickLimit, and the callers tell the two apart by comparing runstate with 5. The game is left
// open, because the printing and the totals read GameArea; the caller calls GAME_End afterwards.
bool playgame(long home, long away, long seed, uint32_t *ticks) {
    SETUP_StartCpuExhibition(int32_t(home), int32_t(away));
    seedgame(seed);
    if (!GAME_Begin(0, 0)) {
        std::fprintf(stderr, "velmora-sim: the game did not start: %s\n", fatal.c_str());
        return false;
    }
    // One tick a frame, matching the single tick passed to PBP_Update below, so the commentary
    // advances in step with the game.
    GameArea.timing.frameTicks = 1;
    *ticks = 0;
    for (; *ticks < uint32_t(TickLimit) && GameArea.status.runstate == 1; ++*ticks) {
        GAME_LogicTick();
        PBP_Update(1);   // a headless frame of one tick
    }
    return true;
}

void printmanagers(const CpuMgrCounts &c, int32_t games) {
    std::printf("managers over %d game%s: %d pitching changes, %d pinch hitters, %d pinch runners, %d fielders "
                "replaced, %d steal orders, %d bunt orders (%d bunts offered, %d bunted), %d hit-and-runs, "
                "%d pitch-outs, %d intentional walks\n",
                games, games == 1 ? "" : "s", c.pitchingchanges, c.pinchhitters, c.pinchrunners, c.fielderchanges,
                c.steals, c.bunts, c.buntattempts, c.buntsbunted, c.hitandruns, c.pitchouts, c.walks);
}

// Reads the finished game from the globals, so it has to run before GAME_End and before another
// game is started.
void printgame(long home, long away, long seed, uint32_t ticks) {
    // Each plate appearance: the batter's record, then its result; each
    // half-inning's end carries the score after it.
    int32_t at = 0, batter = -1, pitches = 0;
    // A long game's log keeps its last innings only: the first half-inning
    // printed is the one its first half-inning end names.
    int32_t first = 0, probe = 0;
    // After First or Next the cursor stands on the event's operand bytes, so Byte(probe) is the
    // number of the half-inning that ended. If the log has no such event, first stays 0 and the
    // heading is the top of the first.
    for (int32_t code = EVENTLOG_First(&probe); code != EVENTLOG_END; code = EVENTLOG_Next(&probe))
        if (code == EVT_HALFINNING) {
            first = EVENTLOG_Byte(probe);
            break;
        }
    std::printf("%s at %s, seed %ld\n", teamname(int32_t(away)).c_str(), teamname(int32_t(home)).c_str(), seed);
    if (EVENTLOG_KeptFrom() > 0) std::printf("(the event log no longer holds the half-innings before this one)\n");
    // Half-innings are numbered from 0, even for the top and odd for the bottom: 5 is the bottom
    // of inning 5 / 2 + 1 = 3.
    std::printf("-- %s %d\n", first % 2 ? "bottom" : "top", first / 2 + 1);
    for (int32_t code = EVENTLOG_First(&at); code != EVENTLOG_END; code = EVENTLOG_Next(&at)) {
        // The batter and pitch count set here stay in force until the next batter event, and the
        // result line further down uses both.
        if (code == EVT_BATTER) {
            batter = EVENTLOG_Byte(at);
            pitches = 0;
        } else if (code >= EVT_PITCH && code <= EVT_PITCH + 8) {
            ++pitches;
        } else if (code == EVT_HALFINNING) {
            int32_t next = EVENTLOG_Byte(at) + 1;
            std::printf("   visitors %d, home %d\n", EVENTLOG_Byte(at + 1), EVENTLOG_Byte(at + 2));
            // A half-inning event has three operand bytes: its number, the visitors' runs and the
            // home side's runs. The byte after them is the next event's code, and when that is the
            // end of the game no heading for another half-inning is printed.
            int32_t peek = at + 3;
            if (EVENTLOG_Byte(peek) != EVT_GAMEOVER)
                std::printf("-- %s %d\n", next % 2 ? "bottom" : "top", next / 2 + 1);
        } else if (const char *what = resultname(code)) {
            // The batter byte holds the side in its top bit and the roster slot in the lower
            // seven: 0x85 is side 1, slot 5. Before any batter event the value is -1, and the next
            // line then prints "?" instead of indexing the names.
            int32_t side = (batter >> 7) & 1, slot = batter & 0x7F;
            const char *name = batter >= 0 && slot < GAME_ROSTER ? GameArea.names[side][slot] : "?";
            std::printf("   %-24.24s %s (%d pitch%s)\n", name, what, pitches, pitches == 1 ? "" : "es");
        }
    }
    std::printf("\n%s", BOXSCORE_Text(teamname(int32_t(away)).c_str(), teamname(int32_t(home)).c_str()).c_str());
    // 3600 ticks make a minute of play, so 7200 ticks print as 2.0 minutes.
    std::printf("%u logic ticks (%.1f minutes of play)\n", ticks, ticks / 3600.0);
    printmanagers(CpuMgrTally, 1);
}

// The games' totals per team-game, from each game's box-score figures.
struct GamesTotals {
    // teamgames grows by two a game, one for each side, while innings, extra and decided grow per
    // game; print allows for the difference.
    int64_t teamgames = 0, runs = 0, hits = 0, homeruns = 0, walks = 0, strikeouts = 0, atbats = 0, errors = 0;
    int64_t innings = 0, extra = 0, decided = 0;
    int64_t doubles = 0, triples = 0, steals = 0, caught = 0, pitches = 0, appearances = 0;
    // Adds the game now in GameArea, so it must be called once per game, after playgame and before
    // GAME_End. Games stopped by the tick limit are added too.
    void add() {
        const GameState &g = GameArea;
        // Pitches and plate appearances as far back as the event log reaches.
        int32_t at = 0;
        for (int32_t code = EVENTLOG_First(&at); code != EVENTLOG_END; code = EVENTLOG_Next(&at)) {
            // Pitches and plate appearances come from the same stretch of the log, so their ratio
            // holds even when that stretch is not the whole game.
            if (code >= EVT_PITCH && code <= EVT_PITCH + 8) ++pitches;
            else if (resultname(code)) ++appearances;
        }
        for (int32_t side = 0; side < GAME_SIDES; ++side) {
            ++teamgames;
            // The third argument selects the batting figure, with the same numbers printseason
            // uses: 1 at-bats, 3 doubles, 4 triples, 5 home runs, 6 walks, 12 steals, 13 caught
            // stealing, 14 strikeouts.
            doubles += STATS_TeamTotal(side, GAMEREC_GAME, 3, SPLIT_BATTOTAL);
            triples += STATS_TeamTotal(side, GAMEREC_GAME, 4, SPLIT_BATTOTAL);
            steals += STATS_TeamTotal(side, GAMEREC_GAME, 12, SPLIT_BATTOTAL);
            caught += STATS_TeamTotal(side, GAMEREC_GAME, 13, SPLIT_BATTOTAL);
            runs += g.status.runs[side];
            hits += g.totals[side][1];
            errors += g.totals[side][2];
            homeruns += STATS_TeamTotal(side, GAMEREC_GAME, 5, SPLIT_BATTOTAL);
            walks += STATS_TeamTotal(side, GAMEREC_GAME, 6, SPLIT_BATTOTAL);
            strikeouts += STATS_TeamTotal(side, GAMEREC_GAME, 14, SPLIT_BATTOTAL);
            atbats += STATS_TeamTotal(side, GAMEREC_GAME, 1, SPLIT_BATTOTAL);
        }
        innings += g.status.inning;
        // The comparison adds 1 when the game went past its scheduled innings. The next line works
        // the same way and counts the games that have a winning side.
        extra += g.status.inning > g.status.innings;
        decided += STATS_WinningSide() >= 0;
    }
    void print() const {
        double n = teamgames ? double(teamgames) : 1.0;
        std::printf("LEAGUE TOTALS (%lld games, per team-game)\n", static_cast<long long>(teamgames / 2));
        std::printf("runs %.2f, hits %.2f, home runs %.2f, walks %.2f, strikeouts %.2f, errors %.2f\n", runs / n,
                    hits / n, homeruns / n, walks / n, strikeouts / n, errors / n);
        // innings is summed once a game but n counts two team-games for each, hence the factor 2:
        // 93 innings over 10 games give 2 * 93 / 20 = 9.30.
        std::printf("batting average %.3f; %.2f innings a game, %lld extra-inning games, %lld decided\n",
                    atbats ? double(hits) / double(atbats) : 0.0, teamgames ? 2.0 * double(innings) / n : 0.0,
                    static_cast<long long>(extra), static_cast<long long>(decided));
        std::printf("doubles %.2f, triples %.2f, stolen bases %.2f, caught stealing %.2f; %.2f pitches a plate "
                    "appearance\n",
                    doubles / n, triples / n, steals / n, caught / n,
                    appearances ? double(pitches) / double(appearances) : 0.0);
    }
};

// Runs one contest and prints each contestant's figures before checking that it ended, so an
// unfinished contest still shows how far it got. Returns the program's exit status.
int contest(long seed, long rounds) {
    uint8_t d[SETUP_CONTESTBYTES] = {};
    // The number of contestants; the printing loop below reads it back from the contest block's
    // setup[1].
    d[1] = 2;
    // The seed picks two values for each contestant. Seed 25 gives 25 and 7 to the first, and (25
    // + 7) % 30 = 2 and (25 + 3) % 9 = 1 to the second. Shifts of 7 in 30 and 3 in 9 are never
    // whole turns, so the two contestants always differ in both values.
    d[4] = uint8_t(seed % 30), d[6] = uint8_t(seed % 9);
    d[5] = uint8_t((seed + 7) % 30), d[7] = uint8_t((seed + 3) % 9);
    d[8] = d[9] = 0xFF;   // both batted by the computer
    // Cleared ahead of the set-up calls, since clearing afterwards would wipe anything they had
    // put in GameArea.
    std::memset(&GameArea, 0, sizeof GameArea);
    GAME_SetServices(nullptr);
    PLAY_InstallStates();
    SETUP_StartHomeRunContest(d);
    // Set after the set-up, so the command line's choice is the one in force. It is a code from 0
    // to 4 and not a count: by the usage text 0 is one round and 1 is three.
    GameLoop.innings = uint8_t(rounds);
    seedgame(seed);
    uint32_t ticks = GAME_RunHeadless(1, 5000000);
    const GameStatus &s = GameArea.status;
    std::printf("home-run contest, seed %ld, %d round%s played\n", seed, s.inning, s.inning == 1 ? "" : "s");
    for (int32_t i = 0; i < GameArea.contestblock.setup[1]; ++i) {
        int32_t longest = 0, total = HRD_Distances(i, &longest);
        std::printf("   %-24.24s %3d home runs, longest %d ft, best streak %d, %d ft in all\n", GameArea.names[0][i],
                    HRD_TotalHomeRuns(i), longest, HRD_Streak(i), total);
    }
    int32_t w = HRD_Winner();
    // Both tests are needed: runstate 5 says the contest ended, and a negative winner must not
    // reach the names index below.
    if (s.runstate != 5 || w < 0) {
        std::fprintf(stderr, "velmora-sim: the contest did not finish (%u ticks)\n", ticks);
        return 1;
    }
    std::printf("winner: %s (%u logic ticks)\n", GameArea.names[0][w], ticks);
    return 0;
}

// The season's standings by division and the league's totals per
// team-game, from the team records and the players' season statistics.
void printseason(long seed) {
    const SeasonState *s = SEASON_State();
    static const char *divisions[6] = {"Harbor West", "Harbor Central", "Harbor East",
                                       "Summit West", "Summit Central", "Summit East"};
    std::printf("season of %d games, seed %ld\n", int(s->gamesperteam), seed);
    for (int32_t d = 0; d < 6; ++d) {
        std::vector<int32_t> teams;
        for (int32_t t = Divisions[d].first; t <= Divisions[d].last; ++t) teams.push_back(t);
        // Orders by wins minus losses, so 90-72 (18) stands above 88-74 (14). The sort is stable,
        // so level teams keep the order of their numbers. The cast makes the difference signed, as
        // a losing team's is negative.
        std::stable_sort(teams.begin(), teams.end(), [s](int32_t a, int32_t b) {
            return int32_t(s->teams[a].wins) - s->teams[a].losses > int32_t(s->teams[b].wins) - s->teams[b].losses;
        });
        std::printf("\n%-22s   W   L  pct   RS   RA\n", divisions[d]);
        for (int32_t t : teams) {
            const TeamSeasonRecord &r = s->teams[t];
            int32_t decided = r.wins + r.losses;
            // The percentage is built from whole thousandths, cut and not rounded: 90-72 gives
            // 90000 / 162 = 555, printed as .555. An unbeaten team gives 1000, which becomes 000
            // after the "1." prefix. A team with no decisions prints .000.
            std::printf("  %-22.22s %3d %3d %s%03d %4d %4d\n", teamname(t).c_str(), r.wins, r.losses,
                        decided && r.wins == decided ? "1." : " .", decided ? (r.wins * 1000 / decided) % 1000 : 0,
                        r.runsscored, r.runsallowed);
        }
    }
    int64_t teamgames = 0, runs = 0, ab = 0, hits = 0, hr = 0, bb = 0, k = 0, outs = 0, er = 0, sb = 0, cs = 0,
            errors = 0;
    // The leaders, and the relievers' heaviest loads: a batter qualifies with
    // 3.1 plate appearances a team game (counted as 2.7 at-bats), a pitcher
    // with an inning a team game.
    struct Leader {
        double value = 0;
        int32_t id = -1, team = -1;
        // The first offer is taken whatever its value; otherwise the starting 0 could never be
        // beaten when the lowest value leads. Later offers must be strictly better, so a tie stays
        // with the player met first.
        void offer(double v, int32_t who, int32_t t, bool lowest) {
            if (id < 0 || (lowest ? v < value : v > value)) value = v, id = who, team = t;
        }
    } wins, era, average, homers, relieflosses, reliefgames;
    int64_t starterwins = 0, starterlosses = 0, reliefwins = 0, relieflosscount = 0;
    int32_t games = s->gamesperteam;
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) {
        // Each team's own games are summed, so a game between two teams counts twice, as a
        // per-team-game divisor needs.
        teamgames += s->teams[t].played;
        runs += s->teams[t].runsscored;
        for (int32_t slot = 0; slot < NVRAM_SLOTS; ++slot) {   // past holes: trades leave them
            int32_t id = ROSTER_PlayerAt(t, slot);
            if (id < 0) continue;
            BattingRecord b = {};
            ROSTER_BattingSplits(t, slot, &b, 0);
            int32_t atbats = int32_t(STATS_BattingStat(&b, 1, 0)), safe = 0;
            ab += atbats;
            // Figures 2 to 5 are the four kinds of hit, so their sum is the player's hits.
            for (int32_t i = 2; i <= 5; ++i) safe += int32_t(STATS_BattingStat(&b, i, 0));
            hits += safe;
            hr += STATS_BattingStat(&b, 5, 0);
            bb += STATS_BattingStat(&b, 6, 0);
            k += STATS_BattingStat(&b, 14, 0);
            sb += STATS_BattingStat(&b, 12, 0);
            cs += STATS_BattingStat(&b, 13, 0);
            errors += STATS_BattingStat(&b, 20, 0);
            homers.offer(STATS_BattingStat(&b, 5, 0), id, t, false);
            // The limit of 2.7 at-bats a game is kept in whole numbers by multiplying by ten: over
            // 162 games it is 4374, so 438 at-bats (4380) qualify and 437 (4370) do not.
            if (atbats * 10 >= 27 * games) average.offer(double(safe) / atbats, id, t, false);
            PitchingRecord p = {};
            ROSTER_PitchingSplits(t, slot, &p, 0);
            int32_t o = int32_t(STATS_PitchingStat(&p, 48, 9)), e = int32_t(STATS_PitchingStat(&p, 49, 9));
            outs += o;
            er += e;
            int32_t w = int32_t(STATS_PitchingStat(&p, 41, 9)), l = int32_t(STATS_PitchingStat(&p, 42, 9));
            int32_t g = int32_t(STATS_PitchingStat(&p, 0, 9)), gs = int32_t(STATS_PitchingStat(&p, 45, 9));
            wins.offer(w, id, t, false);
            // An inning is three outs, so 162 games ask for 486 outs. This is the one list in
            // which the lowest value leads. The test also keeps the division away from zero outs
            // as long as games is positive.
            if (o >= 3 * games) era.offer(27.0 * e / o, id, t, true);
            // A pitcher counts as a reliever when fewer than half of his games were starts: 9 of
            // 20 makes a reliever, 10 of 20 a starter. His whole record then goes to that group,
            // including decisions from games in the other role.
            if (g > 0 && 2 * gs < g) {
                relieflosses.offer(l, id, t, false);
                reliefgames.offer(g, id, t, false);
                reliefwins += w, relieflosscount += l;
            } else if (g > 0) {
                starterwins += w, starterlosses += l;
            }
        }
    }
    double g = teamgames ? double(teamgames) : 1.0;
    std::printf("\nper team-game over %lld team-games: runs %.2f, hits %.2f, home runs %.2f, walks %.2f, "
                "strikeouts %.2f\nbatting average %.3f, earned-run average %.2f, stolen bases %.2f, caught stealing "
                "%.2f, errors %.2f\n",
                static_cast<long long>(teamgames), runs / g, hits / g, hr / g, bb / g, k / g,
                ab ? double(hits) / double(ab) : 0.0, outs ? 27.0 * double(er) / double(outs) : 0.0, sb / g, cs / g,
                errors / g);
    // The format must take exactly one double, since l.value is the only argument given to it. A
    // list nobody qualified for prints 0, "(nobody)" and no team.
    auto leader = [](const char *what, const Leader &l, const char *format) {
        char value[16];
        std::snprintf(value, sizeof value, format, l.value);
        std::printf("  %-22s %-8s %-24s %s\n", what, value, name(l.id).c_str(),
                    l.team >= 0 ? teamname(l.team).c_str() : "");
    };
    std::printf("\nLEADERS\n");
    leader("wins", wins, "%.0f");
    leader("earned-run average", era, "%.2f");
    leader("batting average", average, "%.3f");
    leader("home runs", homers, "%.0f");
    leader("reliever's losses", relieflosses, "%.0f");
    leader("reliever's games", reliefgames, "%.0f");
    std::printf("  starters %lld-%lld, relievers %lld-%lld\n", static_cast<long long>(starterwins),
                static_cast<long long>(starterlosses), static_cast<long long>(reliefwins),
                static_cast<long long>(relieflosscount));
}

// Sets the options, hooks and seed before the season is created, plays it day by day and prints
// it. main frees the schedule afterwards whether this succeeds or fails.
int season(long seed) {
    GameSetupBlock.mode = 1;
    GameSetupBlock.errorsoption = 1;
    // These hooks link the day simulation to the line-up code's manager moves, so they have to be
    // in place before the first SIM_PlayDay; the league command sets the same ones.
    SimHooks = {LINEUP_ManagerMoves, LINEUP_ManagerMovesAll, nullptr};
    // Seeds through seedrandom and not seedgame, and does so before SEASON_Create, so that draws
    // made while the season is built also follow the seed.
    seedrandom(uint32_t(seed));
    SeasonChoices c = {};
    // Length code 3 is the 162-game season, the same code main derives from --games 162.
    c.length = 3;
    c.innings = 4;
    c.playoff = 3;
    if (!SEASON_Create(&c)) {
        std::fprintf(stderr, "velmora-sim: no season: %s\n", SCHEDULE_Error);
        return 1;
    }
    // The limit of 400 days keeps a season that never reports its end from looping forever. That
    // case and a negative result from SIM_PlayDay are both caught by the check after the loop.
    for (int32_t guard = 0; guard < 400 && !SCHEDULE_IsSeasonOver(); ++guard)
        if (SIM_PlayDay(nullptr) < 0) break;
    if (!SCHEDULE_IsSeasonOver()) {
        std::fprintf(stderr, "velmora-sim: the season did not end\n");
        return 1;
    }
    printseason(seed);
    return 0;
}
// One machine of a network game: the link, the set-up (the joining
// machine's generator is replaced by the host's in the start handshake), then
// the 100 Hz timer's exchange steps and the logic ticks the lockstep allows.
int netgame(long seed, long home, long away, bool host, const std::string &address, long port, long ticks,
            long period) {
    char error[160] = {};
    CommsLink *link = nullptr;
    if (host) {
        // Receives the port actually bound, which is the only way to learn it when port 0 was
        // asked for.
        uint16_t bound = 0;
        int32_t fd = COMMS_TcpListen(uint16_t(port), 0, &bound, error, sizeof error);
        if (fd >= 0) {
            std::printf("velmora-sim: listening on port %u\n", unsigned(bound));
            // Flushed before the wait for the other machine, because output to a pipe or file is
            // buffered and whoever starts the joining machine needs the port now.
            std::fflush(stdout);
            link = COMMS_TcpAccept(fd, 60000, error, sizeof error);
        }
    } else {
        link = COMMS_TcpConnect(address.c_str(), uint16_t(port), 60000, error, sizeof error);
    }
    // Reached with a null link when listening, accepting or connecting failed; each of those calls
    // was given the error buffer printed here.
    if (!link) {
        std::fprintf(stderr, "velmora-sim: no link: %s\n", error);
        return 1;
    }
    CommsCurrent = link;
    // Each machine's player is its keyboard, worked by a scripted person:
    // the host's plays the home side, the joining machine's the visitors,
    // and each machine's set-up shows the other's player as controller 3.
    // The keys travel in the lockstep records.
    std::memset(ControllerSides, INPUT_NOSIDE, sizeof ControllerSides);
    // The host has side 0 on controller 0 and side 1 on controller 3, and the joining machine has
    // them the other way round, so both machines describe the same pairing.
    ControllerSides[0] = host ? 0 : 1;
    ControllerSides[3] = host ? 1 : 0;
    SETUP_StartCpuExhibition(int32_t(home), int32_t(away));
    // The joining machine starts from a different seed, so the two digests can agree only if the
    // handshake really replaced its generator.
    seedgame(host ? seed : seed + 12345);
    INPUT_InstallServices();
    // The network mode, cleared rings and players, and each machine's role are all set before
    // GAME_Begin, so the game starts with the lockstep already configured.
    GameLoop.network = 1;
    INPUT_NetResetRings();
    INPUT_NetResetPlayers();
    INPUT_NetSetHost(host ? 1 : 0);
    INPUT_NetSetPlayer(0);
    int rc = 0;
    if (!GAME_Begin(0, 0)) {
        std::fprintf(stderr, "velmora-sim: the game did not start: %s\n", fatal.c_str());
        // netgame owns the link from here on, so this early return has to free it just as the
        // normal end does.
        COMMS_FreeTcp(link);
        return 1;
    }
    GameArea.timing.frameTicks = 1;
    ScriptedPlayer person{host ? 0 : 1, host ? 0u : 3u};
    // next is a running deadline, not a pause length. It moves on by one period a round, so a
    // round that ends 4 ms late with a 10 ms period is followed by a wait of 6 ms and the average
    // rate holds.
    uint32_t run = 0, next = plat_milliseconds();
    while (run < uint32_t(ticks) && GameArea.status.runstate == 1 && !COMMS_LinkLost()) {
        next += uint32_t(period);
        // The signed difference stays right when the 32-bit millisecond count wraps: next 5 and a
        // clock of 0xFFFFFFFB give 10. A result of zero or less means the loop is behind, and it
        // goes on without sleeping.
        int32_t wait = int32_t(next - plat_milliseconds());
        if (wait > 0) plat_clocksleep(uint32_t(wait));
        INPUT_NetTimerTick();
        INPUT_NetStart();
        // Compared with all the ticks run so far, so this is used as a tick number to reach and
        // not as a count of new ticks.
        uint32_t target = INPUT_NetPending();
        // The limit is tested again here because one exchange can allow several ticks; stopping
        // exactly at the limit lets the two machines compare the same moment.
        while (run < target && run < uint32_t(ticks) && GameArea.status.runstate == 1) {
            person();
            // The scripted keys are set before each call, and only calls that report a tick are
            // counted, so run stays comparable with the lockstep's target.
            if (GAME_LogicTick()) ++run;
        }
    }
    // A lost link is an error only if it cut the run short; one that drops after the last tick or
    // after the game's end leaves the status at 0.
    if (run < uint32_t(ticks) && GameArea.status.runstate == 1) {
        std::fprintf(stderr, "velmora-sim: the link went down after %u ticks\n", run);
        rc = 1;
    }
    // A 32-bit FNV-1a hash of the event log: each byte is XORed in, then the value is multiplied,
    // so the order of the bytes matters. The loop is bounded by the array as well as by the
    // recorded length.
    uint32_t digest = 2166136261u;
    for (uint32_t i = 0; i < GameArea.eventloglength && i < sizeof GameArea.eventlog; ++i)
        digest = (digest ^ GameArea.eventlog[i]) * 16777619u;
    std::printf("ticks %u, inning %d, play state %u, event log %u bytes, digest %08x, exchange %d records\n%s", run,
                GameArea.status.inning, GameArea.playstate, unsigned(GameArea.eventloglength), digest,
                NetRing.available.load(), BOXSCORE_Text().c_str());
    std::fflush(stdout);
    // The printing above needs the game's data, so the clean-up comes last: the scripted keys,
    // then the game, then the link.
    ScriptedPlayer::clear();
    GAME_End(0);
    COMMS_FreeTcp(link);
    return rc;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command != "game" && command != "games" && command != "contest" && command != "season" &&
        command != "league" && command != "contact" && command != "netgame")
        return usage();
    bool nethost = false;
    std::string netaddress;
    // A port of -1 means that neither --host nor --join was given, which is checked when the
    // command runs; 0 cannot serve for that, as it is a valid --host value.
    long netport = -1, netticks = 20000, netperiod = 10;
    // seed -1 and count 0 also stand for "not given": the seed is required, and count is judged
    // against the command once all options are read.
    long seed = -1, home = 3, away = 20, count = 0, rounds = 1, games = 162;
    std::string install;
    bool commentary = false;
    {
        // The default install is found from the program's own path: build/velmora-sim gives
        // build/../install, and a name without a slash gives ./../install.
        std::string self = argv[0];
        size_t cut = self.rfind('/');
        std::string dir = cut == std::string::npos ? std::string(".") : self.substr(0, cut);
        install = dir + "/../install";
    }
    // Every option but --commentary takes a value. An accepted option continues with the next one;
    // an unknown name, a bad value or an option its command does not take falls through to usage
    // at the bottom.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--commentary" && command == "game") {
            commentary = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char *v = argv[++i];
        if (a == "--seed" && number(v, 0, 0x7FFFFFFF, &seed)) continue;
        if (a == "--home" && number(v, 0, 29, &home)) continue;
        if (a == "--away" && number(v, 0, 29, &away)) continue;
        if (a == "--count" && number(v, 1, 1000, &count)) continue;
        // Tied to game and games, so that --ticks for netgame falls through to its own test below,
        // which has another range and another variable.
        if (a == "--ticks" && (command == "game" || command == "games") && number(v, 1000, 5000000, &TickLimit)) continue;
        if (a == "--rounds" && number(v, 0, 4, &rounds)) continue;
        // The range alone would let 100 through, so the four season lengths are also checked by
        // name.
        if (a == "--games" && command == "league" && number(v, 15, 162, &games) &&
            (games == 15 || games == 30 || games == 60 || games == 162))
            continue;
        if (a == "--install") {
            install = v;
            continue;
        }
        if (command == "netgame" && a == "--host" && number(v, 0, 65535, &netport)) {
            nethost = true;
            continue;
        }
        if (command == "netgame" && a == "--join") {
            std::string hp = v;
            // Split at the last colon, so an address that contains colons itself stays whole:
            // localhost:4000 gives "localhost" and 4000. Unlike --host, port 0 is refused, since
            // there is nothing to connect to.
            size_t colon = hp.rfind(':');
            if (colon != std::string::npos && number(hp.c_str() + colon + 1, 1, 65535, &netport)) {
                netaddress = hp.substr(0, colon);
                continue;
            }
        }
        if (command == "netgame" && a == "--ticks" && number(v, 1, 5000000, &netticks)) continue;
        if (command == "netgame" && a == "--period" && number(v, 1, 10, &netperiod)) continue;
        return usage();
    }
    // A seed is required and a club cannot play itself. --count is required for games, optional
    // for contact and refused for the other commands.
    if (seed < 0 || home == away || ((command == "games") != (count > 0) && command != "contact")) return usage();
    // The drive root must be absolute: the game's paths are looked up from it.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(install, ec);
    // If the absolute path cannot be formed, the folder is used as it was given.
    std::string root = ec ? install : full.lexically_normal().string(), data = root + "/Data";
    std::vector<uint8_t> players, lineup[2];
    // All three files are read before any game state is set up, so a wrong folder ends with one
    // clear message. The order of the line-up files matters: index 0 is applied below with dh 0
    // and index 1 with dh 1.
    if (!readfile(data + "/zplayers.att", players) || !readfile(data + "/zlc_vrhp.dat", lineup[0]) ||
        !readfile(data + "/zlcrhpdh.dat", lineup[1])) {
        std::fprintf(stderr, "velmora-sim: no default install in %s (make run builds one, or name it with --install)\n",
                     install.c_str());
        return 1;
    }
    if (!memisinitialised()) initdefaultmem();
    if (!PLAYERDB_LoadBuffer(players.data(), uint32_t(players.size()))) {
        std::fprintf(stderr, "velmora-sim: %s\n", PLAYERDB_Error);
        return 1;
    }
    // Has to come before the line-up files, which are applied to what it initialises.
    NVRAM_Init();
    for (int32_t dh = 0; dh < 2; ++dh)
        if (!NVRAM_ApplyLineupFile(lineup[dh].data(), uint32_t(lineup[dh].size()), dh)) {
            std::fprintf(stderr, "velmora-sim: the line-up file %d of %s was refused\n", dh, data.c_str());
            return 1;
        }
    // The game names its files by drive letter: M stands for the install's Data folder, and
    // DataFolder points the game there.
    plat_setdriveroot('M', data.c_str());
    std::strcpy(DataFolder, "M:");
    if (commentary) {
        // The play-by-play as text: each utterance as it starts, with its
        // tick and class and the words of its clips.
        plat_setdriveroot('N', (root + "/Audio/Speech").c_str());
        std::strcpy(SpeechFolder, "N:");
        CommentaryOn = 1;
        PBP_Install();
        // Called as an utterance starts, with n clip offsets. Each is turned into its clip's
        // words, clips without words are skipped and the rest are joined by spaces; when nothing
        // is left the line reads "(a pause)".
        PBP_StartedHook = [](int32_t cls, const int32_t *offsets, int32_t n) {
            std::string line;
            for (int32_t k = 0; k < n; ++k) {
                char words[256] = "";
                PBP_ClipWords(PBP_ClipOfOffset(offsets[k]), words, sizeof words);
                if (words[0]) line += (line.empty() ? "" : " ") + std::string(words);
            }
            std::printf("[commentary] tick %u class %d: %s\n", GameArea.timing.clock, cls, line.empty() ? "(a pause)" : line.c_str());
        };
    }
    // teamname takes the clubs' names from these texts, so they are loaded before any command
    // prints.
    LANG_LoadFrontEnd(LANG_ENGLISH);
    // The parks' files: without them a park has no outfield wall (no ball
    // leaves it, and a fielder may chase one 500 ft out).
    std::string parks = root + "/Art/Grodex/Stadium";
    plat_setdriveroot('S', parks.c_str());
    std::strcpy(StadiumArtFolder1, "S:");
    // Keeps the message for the "did not start" lines; a null message is stored as "fatal" so that
    // those lines are not left blank.
    setfatalexithandler([](const char *m) { fatal = m ? m : "fatal"; });

    int rc = 0;
    if (command == "netgame") {
        if (netport < 0) return usage();
        rc = netgame(seed, home, away, nethost, netaddress, netport, netticks, netperiod);
    } else if (command == "season") {
        rc = season(seed);
        SCHEDULE_Free();
    } else if (command == "league") {
        SimHooks = {LINEUP_ManagerMoves, LINEUP_ManagerMovesAll, nullptr};
        // The length is passed as a code: 15, 30, 60 and 162 games become 0, 1, 2 and 3. The 4 and
        // 3 after it are the innings and playoff values season uses as well.
        LeagueYearChoices choices = {uint32_t(seed), games == 15 ? 0 : games == 30 ? 1 : games == 60 ? 2 : 3, 4, 3, 1, 0};
        LeagueYearResult result;
        if (LEAGUE_PlayYear(&choices, &result)) {
            printyear(result, uint32_t(seed), int32_t(games));
        } else {
            std::fprintf(stderr, "velmora-sim: no season: %s\n", SCHEDULE_Error);
            rc = 1;
        }
        SCHEDULE_Free();
    } else if (command == "contest") {
        rc = contest(seed, rounds);
    } else if (command == "contact") {
        // The callback starts one game in the same order as playgame (set-up, seed, begin, one
        // tick a frame) but runs no ticks, leaving those to SIM_Contact. False tells it that the
        // game did not start.
        rc = SIM_Contact(seed, count ? count : 1, [](long home, long away, long s) {
            SETUP_StartCpuExhibition(int32_t(home), int32_t(away));
            seedgame(s);
            if (!GAME_Begin(0, 0)) return false;
            GameArea.timing.frameTicks = 1;
            return true;
        });
    } else if (command == "game") {
        uint32_t ticks = 0;
        if (!playgame(home, away, seed, &ticks)) return 1;
        // Printing and the runstate test both come before GAME_End, while the game's data is still
        // in place.
        printgame(home, away, seed, ticks);
        bool finished = GameArea.status.runstate == 5;
        GAME_End(0);
        if (!finished) {
            const GameStatus &st = GameArea.status;
            std::fprintf(stderr, "velmora-sim: the game did not finish (state %u, inning %d, outs %d)\n",
                         GameArea.playstate, st.inning, st.outs);
            rc = 1;
        }
    } else {
        CpuMgrCounts sum = {};
        GamesTotals league;
        int32_t unfinished = 0;
        for (long k = 0; k < count; ++k) {
            // The home club moves on by one a game and the visitors by eleven, so 30 games in a
            // row give each club one home and one away game. With seed 1, game k = 2 has home (1 +
            // 2) % 30 = 3 and visitors (1 + 22 + 7) % 30 = 0.
            long h = (seed + k) % 30, v = (seed + 11 * k + 7) % 30;
            if (v == h) v = (v + 1) % 30;
            uint32_t ticks = 0;
            // Each game gets its own seed, seed + k. One that cannot start ends the whole run
            // without printing totals.
            if (!playgame(h, v, seed + k, &ticks)) return 1;
            unfinished += GameArea.status.runstate != 5;
            league.add();
            // The managers' tally is added to the sum after every game, before the next one
            // starts.
            const CpuMgrCounts &c = CpuMgrTally;
            sum.pitchingchanges += c.pitchingchanges, sum.pinchhitters += c.pinchhitters;
            sum.pinchrunners += c.pinchrunners, sum.fielderchanges += c.fielderchanges, sum.steals += c.steals;
            sum.bunts += c.bunts, sum.hitandruns += c.hitandruns, sum.pitchouts += c.pitchouts, sum.walks += c.walks;
            sum.buntattempts += c.buntattempts, sum.buntsbunted += c.buntsbunted;
            GAME_End(0);
        }
        league.print();
        printmanagers(sum, int32_t(count));
        // Unfinished games are part of the totals above, so the message and the exit status are
        // what tell the reader that some were cut short.
        if (unfinished) {
            std::fprintf(stderr, "velmora-sim: %d game%s did not finish\n", unfinished, unfinished == 1 ? "" : "s");
            rc = 1;
        }
    }
    PLAYERDB_Free();
    return rc;
}
