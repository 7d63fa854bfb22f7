// The situation panel: two pages of sliders over the running game's count,
// score, runners and the pitcher. Each tick a page reloads its values from
// the game, lets the framework move the selected slider, and stores every
// value back, so a change takes effect on the tick it is made.
#include <cstdio>

#include "ballgame/atbat.h"
#include "ballgame/gamestate.h"
#include "menus/pause.h"
#include "shell/lang.h"

// Puts live game state behind menu sliders through one shared record, Situation: the sliders point
// at its cells, the load functions fill it from GameArea and the tick functions write it back. The
// key hooks load before a slider can move, and a page's first tick only loads, so cells left from
// an earlier visit are not stored. Runners have no slider; they travel as batting-order rows and
// are turned back into actors on the store. The pitcher's figures have their own page, reached
// from the main one.
SituationCells Situation;

namespace {

// A batting-order row that means no runner: SITPAGE_Load starts from it for each base, and
// SITPAGE_Tick empties the base for this or a larger value.
constexpr int32_t NOROW = 10;
constexpr int32_t CAPTIONBYTES = 96;
char VisitorCaption[CAPTIONBYTES], HomeCaption[CAPTIONBYTES], PitcherCaption[CAPTIONBYTES];

// The page tables below pick these by index, 0 to 5 for the main page and 6 to 9 for the
// pitcher's, so the order here and there must change together.
MenuSlider Sliders[10] = {
    {1, 16, 1, 5, SLIDER_PLAIN, &Situation.inning},   {0, 2, 1, 1, SLIDER_PLAIN, &Situation.outs},
    {0, 3, 1, 1, SLIDER_PLAIN, &Situation.balls},     {0, 2, 1, 1, SLIDER_PLAIN, &Situation.strikes},
    {0, 100, 1, 5, SLIDER_PLAIN, &Situation.visitors}, {0, 100, 1, 5, SLIDER_PLAIN, &Situation.home},
    {0, 1000, 1, 5, SLIDER_PLAIN, &Situation.pitches}, {0, 100, 1, 5, SLIDER_PLAIN, &Situation.endurance},
    {0, 500, 1, 5, SLIDER_PLAIN, &Situation.hits},     {0, 500, 1, 5, SLIDER_PLAIN, &Situation.runs},
};

int32_t batting() { return GameArea.status.battingside & 1; }

const char *teamname(int32_t side) {
    const int32_t id = GameArea.status.teams[side];
    // Team names are read from entry 161 on, so id 5 reads entry 166; an id that runs past the
    // table gives an empty name.
    return (161 + id < LANG_GAMECOUNT) ? GameTextTable[161 + id] : "";
}

void teamcaption(char *out, const char *word, int32_t side) {
    std::snprintf(out, CAPTIONBYTES, "%s%s%s Score:", word, teamname(side), batting() == side ? " (Up)" : "");
}

// The half-inning counts are 8-bit: a value past 255 is kept as 255.
uint8_t byte(int32_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

MenuPage PitcherSituationPage = {4, 0, 1, 0, nullptr, SITPAGE_PitcherKeys, SITPAGE_PitcherTick, nullptr, nullptr,
                                 {{PitcherCaption, MENU_SLIDER, &Sliders[6], nullptr},
                                  {"Endurance Left (%):", MENU_SLIDER, &Sliders[7], nullptr},
                                  {"Hits This Inning:", MENU_SLIDER, &Sliders[8], nullptr},
                                  {"Runs This Inning:", MENU_SLIDER, &Sliders[9], nullptr}}};
MenuPage SituationPage = {7, 0, 1, 0, nullptr, SITPAGE_Keys, SITPAGE_Tick, nullptr, nullptr,
                          {{"Inning:", MENU_SLIDER, &Sliders[0], nullptr},
                           {"Outs:", MENU_SLIDER, &Sliders[1], nullptr},
                           {"Balls:", MENU_SLIDER, &Sliders[2], nullptr},
                           {"Strikes:", MENU_SLIDER, &Sliders[3], nullptr},
                           {VisitorCaption, MENU_SLIDER, &Sliders[4], nullptr},
                           {HomeCaption, MENU_SLIDER, &Sliders[5], nullptr},
                           {"Pitcher-Related", MENU_SUBPAGE, &PitcherSituationPage, nullptr}}};

void SITPAGE_Load() {
    const GameStatus &s = GameArea.status;
    Situation.inning = s.inning;
    Situation.outs = s.outs;
    Situation.balls = s.balls;
    Situation.strikes = s.strikes;
    Situation.visitors = s.runs[1];
    Situation.home = s.runs[0];
    teamcaption(VisitorCaption, "Visitor ", 1);
    teamcaption(HomeCaption, "Home ", 0);
    const int32_t side = batting();
    for (int32_t b = 1; b <= 3; ++b) {
        int32_t row = NOROW;
        if (const FieldActor *r = GAME_Actor(GameArea.runners[b])) {
            // The pointer difference gives the runner's place in the batting side's block of
            // actors, the same number the batting order holds; the block's third actor gives 2. A
            // runner not found in the order keeps NOROW.
            const int32_t slot = int32_t(r - &GameArea.actors[side * GAME_FIELDSLOTS]);
            for (int32_t i = 0; i < GAME_FIELDSLOTS; ++i)
                if (GameArea.battingorder[side][i] == slot) {
                    row = i;
                    break;
                }
        }
        Situation.runnerrows[b - 1] = row;
    }
}

void SITPAGE_LoadPitcher() {
    const GameStatus &s = GameArea.status;
    const PitchingCard *card = ATBAT_PitcherCard();
    Situation.endurance = card ? card->energy * 100 / 255 : 0;
    Situation.hits = s.halfhits;
    // Runs this half are the total less the total at its start, kept to 8 bits: 7 now and 5 at the
    // start give 2.
    Situation.runs = uint8_t(GameArea.totals[batting()][0] - s.halfstartruns);
    Situation.pitches = s.pitchcount[1 - batting()];
    const FieldActor *p = GAME_Actor(GameArea.roles.pitcher);
    const char *name = "";
    if (p) {
        const int32_t side = ACTOR_Side(p), slot = ACTOR_RosterSlot(p);
        if (side >= 0 && side < GAME_SIDES && slot >= 0 && slot < GAME_ROSTER) name = GameArea.names[side][slot];
    }
    char kept[33];
    std::snprintf(kept, sizeof kept, "%.32s", name);
    std::snprintf(PitcherCaption, CAPTIONBYTES, "Pitches by %s:", kept);
}

int32_t SITPAGE_Keys(uint32_t) {
    SITPAGE_Load();
    return 1;
}
int32_t SITPAGE_PitcherKeys(uint32_t) {
    SITPAGE_LoadPitcher();
    return 1;
}

void SITPAGE_Tick(uint8_t first) {
    if (first) {
        SITPAGE_Load();
        return;
    }
    GameStatus &s = GameArea.status;
    s.inning = uint8_t(Situation.inning);
    s.outs = uint8_t(Situation.outs);
    s.balls = uint8_t(Situation.balls);
    s.strikes = uint8_t(Situation.strikes);
    s.runs[1] = Situation.visitors;
    s.runs[0] = Situation.home;
    const int32_t side = batting();
    for (int32_t b = 1; b <= 3; ++b) {
        const int32_t row = Situation.runnerrows[b - 1];
        if (row >= NOROW || row < 0) {
            // The flag on the old runner goes first, because the offset cleared next is the link
            // that finds him.
            if (FieldActor *old = GAME_Actor(GameArea.runners[b])) old->onbase = 0;
            GameArea.runners[b] = 0;
            continue;
        }
        const int32_t slot = GameArea.battingorder[side][row];
        if (slot < 0 || slot >= GAME_FIELDSLOTS) continue;
        FieldActor *runner = &GameArea.actors[side * GAME_FIELDSLOTS + slot];
        // The base holds the actor's offset, with 0 for an empty base; the actor's own base fields
        // are set to match, so both records agree.
        GameArea.runners[b] = GAME_ActorOffset(runner);
        runner->base = uint8_t(b);
        runner->startBase = uint8_t(b);
        runner->onbase = 1;
    }
}

void SITPAGE_PitcherTick(uint8_t first) {
    if (first) {
        SITPAGE_LoadPitcher();
        return;
    }
    GameStatus &s = GameArea.status;
    if (PitchingCard *card = ATBAT_PitcherCard()) card->energy = uint8_t(Situation.endurance * 255 / 100);
    s.halfhits = byte(Situation.hits);
    // Inverse of the load, wrapping in 8 bits: a total of 2 with 5 runs asked for stores 253, and
    // the next load gets 2 - 253 = 5 again.
    s.halfstartruns = uint8_t(GameArea.totals[batting()][0] - byte(Situation.runs));
    s.pitchcount[1 - batting()] = uint16_t(Situation.pitches);
}

void SITPAGE_Open() {
    if (!MENU_IsOpen()) return;
    MENU_OpenPage(&SituationPage);
    // Makes the next tick a loading one, so the cells are filled before any are stored.
    MenuState.firstTick = 1;
}
