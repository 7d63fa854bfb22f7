/*
 * Turns a registry text into an exhibition game with an optional human side. The parser checks the
 * text and fills a record; the hand-over reads the registry, calls the parser, starts the
 * exhibition and then assigns controllers and ballpark. One flag makes the hand-over a single
 * attempt until the rearm function clears it.
 */
#include "app/devgame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ballgame/gamestate.h"
#include "ingame/controlsvc.h"
#include "ingame/replay.h"
#include "lineup/setup.h"
#include "shell/paths.h"

namespace {

constexpr int32_t LASTTEAM = 32;   // the hidden extra team is the last a game may name
constexpr int32_t ARTTEAM = 10;    // whose park the All-Star squads and the extra team play in
bool Handed = false;

// The end pointer rejects a word without digits as well as trailing characters, so "12x" fails. An
// overflowing number saturates in strtol and lands outside 0 to 32. out is written only on
// success.
bool team(const char *word, int32_t *out) {
    char *end = nullptr;
    long v = strtol(word, &end, 10);
    if (end == word || *end || v < 0 || v > LASTTEAM) return false;
    *out = int32_t(v);
    return true;
}

}  // namespace

int32_t APP_ParseDevGame(const char *text, DevGame *out, char *why, size_t whysize) {
    char side[16] = {}, home[16] = {}, away[16] = {}, extra[2] = {};
    // The fourth field only catches surplus text: "home 3 7 x" gives 4 conversions and is refused,
    // as "home 3" is with 2.
    int n = text ? sscanf(text, "%15s %15s %15s %1s", side, home, away, extra) : 0;
    if (n != 3) {
        snprintf(why, whysize, "\"%s\" is not SIDE HOME AWAY", text ? text : "");
        return 0;
    }
    DevGame g{};
    if (!strcmp(side, "home")) g.side = 0;
    else if (!strcmp(side, "away")) g.side = 1;
    else if (!strcmp(side, "none")) g.side = INPUT_NOSIDE;
    else {
        snprintf(why, whysize, "the side \"%s\" is not home, away or none", side);
        return 0;
    }
    if (!team(home, &g.home) || !team(away, &g.visitors)) {
        snprintf(why, whysize, "a team must be a number from 0 to %d (\"%s\", \"%s\")", LASTTEAM, home, away);
        return 0;
    }
    if (g.home == g.visitors) {
        snprintf(why, whysize, "team %d cannot play itself", g.home);
        return 0;
    }
    *out = g;
    return 1;
}

bool APP_DevGameHandOver() {
    if (Handed) return false;
    // Set before the value is read, so a missing or bad value also uses up the attempt and the
    // warning is not repeated at each visit.
    Handed = true;
    char text[64] = {};
    if (!APP_RegRead("Development Game", text, sizeof text - 1) || !text[0]) return false;
    DevGame g{};
    char why[160];
    if (!APP_ParseDevGame(text, &g, why, sizeof why)) {
        fprintf(stderr, "velmora: the registry's \"Development Game\": %s; the front end idles instead\n", why);
        return false;
    }
    SETUP_StartCpuExhibition(g.home, g.visitors);
    // The keyboard (controller 0) and every pad (2 and up) play the person's
    // side; the mouse's record stays unassigned.
    memset(ControllerSides, INPUT_NOSIDE, sizeof ControllerSides);
    if (g.side != INPUT_NOSIDE)
        for (int32_t i = 0; i < INPUT_CONTROLLERS; ++i)
            if (i != 1) ControllerSides[i] = uint8_t(g.side);
    // Home team 12 plays in park 12; home team 31 gets park 10.
    GameArea.status.ballpark = uint8_t(g.home < 30 ? g.home : ARTTEAM);
    GameArea.status.demo = 0;
    INPUT_InstallServices();
    printf("velmora: the development game: team %d at team %d, %s\n", g.visitors, g.home,
           g.side == 0 ? "you play the home side" : g.side == 1 ? "you play the visitors" : "the computer plays both");
    fflush(stdout);
    return true;
}

void APP_DevGameRearm() { Handed = false; }
