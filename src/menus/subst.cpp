// The substitution page's modes, keys and rules: who may replace whom, the
// position swap, the double switch and the bullpen. Every list walk is
// bounded by the line-up or the roster count, and a roster hole (no player)
// is never listed, so its card is never read.
#include "menus/subst.h"

#include <algorithm>
#include <cstdio>

#include "audio/audio.h"
#include "ballgame/align.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "ingame/replay.h"
#include "menus/menu.h"
#include "menus/menupaint.h"
#include "menus/pause.h"
#include "shell/lang.h"

// Runs the substitution page as a small state machine: S.mode says which list is shown and whether
// S.cursor counts line-up rows or roster slots. SUBS_Tick sets the page up for a normal opening
// and SUBS_OpenForced for a required change; after that SUBS_Keys moves the cursor and steps
// between modes. SUBS_LineupRowSelectable and SUBS_RosterRowEligible hold the rules, and the
// cursor walk, the key handling and the drawing all ask them. Confirmed changes go through the
// SubsLineup table, while half-made choices wait in replacedRow, switchPlayer and switchRow.
SubstitutionStateRecord SubstitutionState = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0};

// The bullpen call of the line-up rules, under its own name.
int32_t CPUMGR_BullpenWarmup(int32_t mode, int32_t side, int32_t slot) { return STATS_SetWarming(mode, side, slot); }

const SubsLineupOps SubsLineupDefault = {ALIGN_Substitute, ALIGN_SwapPositions, ALIGN_SwapBattingOrder,
                                         CPUMGR_BullpenWarmup};
// Changes are called through this writable copy, so the functions can be exchanged in one place;
// SubsLineupDefault keeps the normal set.
SubsLineupOps SubsLineup = SubsLineupDefault;

namespace {
#define TX(n) GameTextTable[n]
const char G84[] = "\x84", G85[] = "\x85", G80[] = "\x80", G8988[] = "\x89\x88", G8687[] = "\x86\x20\x87";
const char G8485[] = "\x84/\x85";
constexpr uint16_t NOPLAYER = 821;
constexpr int32_t STATUSCOLUMN = 8;

SubstitutionStateRecord &S = SubstitutionState;
GameState &g() { return GameArea; }
void sound(int32_t n) { AUDIO_Event(n, -1, -1, -1); }
}  // namespace

// Entries shared by the legends below. They are macros because each expands to a braced
// initializer, and they are undefined once the tables are done.
#define ESC {G84, G84, TX(239), TX(1)}
#define DEL {G85, G85, TX(238), TX(231)}
#define UPDOWN {G8988, G8988, G8988, TX(232)}
#define LEFTRIGHT {G8687, G8687, G8687, TX(325)}
#define HELP {G80, G80, TX(240), TX(233)}
#define CANCEL {G8485, G8485, TX(336), TX(41)}
// The leading number is the count of entries that follow and must change with them.
const MenuLegend SubsLineupBatting = {10, {ESC, DEL, UPDOWN, LEFTRIGHT, {"2", "2", "R1", TX(326)},
                                           {"3", "3", "L2", TX(328)}, {"4", "4", "R2", TX(327)},
                                           {"S", "S", TX(335), TX(333)}, {"A", "A", TX(260), TX(332)}, HELP}};
// Adds the D entry to the batting legend, since SUBS_Keys lets positions be swapped only while the
// side is in the field.
const MenuLegend SubsLineupFielding = {
    11, {ESC, DEL, UPDOWN, LEFTRIGHT, {"2", "2", "R1", TX(326)}, {"3", "3", "L2", TX(328)}, {"4", "4", "R2", TX(327)},
         {"D", "D", TX(243), TX(334)}, {"S", "S", TX(335), TX(333)}, {"A", "A", TX(260), TX(332)}, HELP}};
// Has neither S nor D, because replacing and swapping both require the page owner's own side.
const MenuLegend SubsLineupOpponent = {9, {ESC, DEL, UPDOWN, LEFTRIGHT, {"2", "2", "R1", TX(326)},
                                           {"3", "3", "L2", TX(328)}, {"4", "4", "R2", TX(327)},
                                           {"A", "A", TX(260), TX(332)}, HELP}};
const MenuLegend SubsRosterLegend = {10, {ESC, DEL, UPDOWN, LEFTRIGHT, {"2", "2", "R1", TX(326)},
                                          {"4", "4", "R2", TX(327)}, {"3", "3", "L2", TX(328)},
                                          {"A", "A", TX(260), TX(329)}, {"D", "D", TX(243), TX(330)}, HELP}};
const MenuLegend SubsRosterOpponent = {9, {ESC, DEL, UPDOWN, LEFTRIGHT, {"2", "2", "R1", TX(326)},
                                           {"4", "4", "R2", TX(327)}, {"3", "3", "L2", TX(328)},
                                           {"A", "A", TX(260), TX(329)}, HELP}};
const MenuLegend SubsSwapLegend = {7, {{"S", "S", TX(335), TX(334)}, CANCEL, UPDOWN, LEFTRIGHT,
                                       {"2", "2", "R1", TX(326)}, {"4", "4", "R2", TX(327)}, HELP}};
const MenuLegend SubsSubstituteLegend = {7, {{"S", "S", TX(335), TX(333)}, CANCEL, UPDOWN, LEFTRIGHT,
                                             {"2", "2", "R1", TX(326)}, {"4", "4", "R2", TX(327)}, HELP}};
const MenuLegend SubsSubstitutePitcher = {8, {{"S", "S", TX(335), TX(333)}, {"D", "D", TX(243), TX(330)}, CANCEL,
                                              UPDOWN, LEFTRIGHT, {"2", "2", "R1", TX(326)},
                                              {"4", "4", "R2", TX(327)}, HELP}};
#undef ESC
#undef DEL
#undef UPDOWN
#undef LEFTRIGHT
#undef HELP
#undef CANCEL

MenuPage RosterPage = {0, 0, 1, 0, nullptr, SUBS_Keys, SUBS_Tick, SUBS_Draw, &SubsLineupBatting, {}};

namespace {
int32_t side() { return S.side & 1; }
bool present(int32_t slot) {
    return slot >= 0 && slot < SUBS_RosterCount() && g().rosterids[side()][slot] != NOPLAYER;
}
bool fresh(int32_t slot) { return present(slot) && !STATS_HasAppeared(side(), slot); }
bool pitcher(int32_t slot) { return present(slot) && SUBS_IsPitcher(side(), slot); }
// The batting index is held to the last row in use: an index of 9 with nine rows gives row 8.
int32_t batterrow(int32_t s) { return std::min<int32_t>(g().status.battingindex[s & 1], SUBS_LineupRows() - 1); }
bool batting() { return side() == g().status.battingside; }
// An owner without a side is 2, which never equals side(), so such an owner can look at both teams
// but start no change.
bool ownside() { return side() == SUBS_OwnerSide(); }
// In these modes the cursor is a roster slot; in the others it is a line-up row.
bool rostermode() { return S.mode == SUBS_SUBSTITUTE || S.mode == SUBS_ROSTER || S.mode == SUBS_NEWPITCHER; }
// The whole roster lists every slot, a hole as an empty row.
bool listed(int32_t slot) {
    if (S.mode == SUBS_ROSTER) return slot >= 0 && slot < SUBS_RosterCount();
    return SUBS_RosterRowEligible(slot) != 0;
}
// Answers for the current S.mode and S.replacedRow, so both are set before the call; -1 means that
// nobody qualifies.
int32_t firsteligible() {
    for (int32_t slot = 0; slot < SUBS_RosterCount(); ++slot)
        if (SUBS_RosterRowEligible(slot)) return slot;
    return -1;
}
// The fielding slot of a line-up row's player (the row's position).
int32_t rowposition(int32_t row) { return SUBS_LineupPosition(row); }
}  // namespace

int32_t SUBS_RosterCount() { return std::clamp<int32_t>(g().status.playercount[side()], 0, GAME_ROSTER); }
int32_t SUBS_IsPitcher(int32_t s, int32_t slot) {
    if (s < 0 || s > 1 || slot < 0 || slot >= GAME_ROSTER || g().rosterids[s][slot] == NOPLAYER) return 0;
    return PLAYERDB_CardField(&g().cards[s][slot], 9) == 1;
}
int32_t SUBS_OwnerSide() {
    const int32_t owner = MENU_Owner();
    const int32_t s = owner >= 0 && owner < INPUT_CONTROLLERS ? ControllerSides[owner] : 2;
    return s <= 1 ? s : 2;
}
int32_t SUBS_LineupRows() { return GameSetupBlock.dhflag ? 10 : 9; }
// The result indexes both the side's actors and PositionNames, with 1 for the pitcher and 9 for
// the DH; -1 stands for a bad row or order entry.
int32_t SUBS_LineupPosition(int32_t row) {
    if (row < 0 || row >= SUBS_LineupRows()) return -1;
    const int32_t p = g().battingorder[side()][row];
    return p < GAME_FIELDSLOTS ? p : -1;
}

int32_t SUBS_LineupRowSelectable(int32_t row) {
    if (row < 0 || row >= SUBS_LineupRows()) return 0;
    const int32_t p = SUBS_LineupPosition(row);
    // A row naming no real place, or the same place as the row it would
    // swap with (an order that came damaged), is never offered.
    if (S.mode == SUBS_SWAP)
        return row != S.replacedRow && p != 1 && p != 9 && p >= 0 && p != rowposition(S.replacedRow);
    if (S.mode == SUBS_OTHERFIELDER) return row <= 8 && p != 1 && p >= 0;
    return 1;
}

int32_t SUBS_HasFreshPitcher() {
    for (int32_t slot = 0; slot < SUBS_RosterCount(); ++slot)
        if (pitcher(slot) && fresh(slot)) return 1;
    return 0;
}

// Batting, it looks for a non-pitcher holding position 1, as after a pinch hitter for the pitcher.
// In the field it only asks, while a substitute is being chosen, whether a fresh pitcher is left.
// With the DH it is always 0.
int32_t SUBS_MoundNeedsPitcher() {
    if (GameSetupBlock.dhflag) return 0;
    if (batting()) {
        for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
            const FieldActor &a = g().actors[side() * GAME_FIELDSLOTS + k];
            if (a.position == 1 && !SUBS_IsPitcher(side(), ACTOR_RosterSlot(&a))) return 1;
        }
        return 0;
    }
    return S.mode == SUBS_SUBSTITUTE ? SUBS_HasFreshPitcher() : 0;
}

int32_t SUBS_RosterRowEligible(int32_t slot) {
    // Here the argument is a line-up row, not a roster slot.
    if (S.mode == SUBS_OTHERFIELDER) return slot >= 0 && slot <= 8;
    if (!present(slot)) return 0;
    const bool candidatepitcher = pitcher(slot);
    if (S.mode == SUBS_NEWPITCHER) return candidatepitcher && fresh(slot);
    // A forced change must bring a pitcher in, whichever row was picked to leave.
    if (S.mode == SUBS_SUBSTITUTE && S.forced) return candidatepitcher && fresh(slot);
    // When the pitcher leaves, a fresh pitcher qualifies. Without the DH a fresh fielder does too,
    // as long as a fresh pitcher remains to take the mound: as a pinch hitter while batting, or in
    // the field as the start of a double switch while a substitute is being chosen.
    if (rowposition(S.replacedRow) == 1) {
        if (candidatepitcher) return fresh(slot);
        if (batting() && !GameSetupBlock.dhflag && SUBS_HasFreshPitcher()) return fresh(slot);
        return fresh(slot) && SUBS_MoundNeedsPitcher() && !batting();
    }
    return !candidatepitcher && fresh(slot);
}

int32_t SUBS_PrevRow(int32_t row) {
    if (S.mode == SUBS_ROSTER) return row - 1 >= 0 ? row - 1 : row;
    if (S.mode == SUBS_SUBSTITUTE || S.mode == SUBS_NEWPITCHER) {
        for (int32_t r = std::min(row, SUBS_RosterCount()) - 1; r >= 0; --r)
            if (SUBS_RosterRowEligible(r)) return r;
        return row;
    }
    // One lap of the line-up at most: with no other selectable row the cursor stays.
    const int32_t n = SUBS_LineupRows();
    int32_t r = row;
    for (int32_t i = 0; i < n; ++i) {
        // The line-up wraps: with nine rows, up from row 0 goes to row 8.
        r = r - 1 < 0 ? n - 1 : r - 1;
        if (SUBS_LineupRowSelectable(r)) return r;
    }
    return row;
}

int32_t SUBS_NextRow(int32_t row) {
    if (S.mode == SUBS_ROSTER) return row + 1 < SUBS_RosterCount() ? row + 1 : row;
    if (S.mode == SUBS_SUBSTITUTE || S.mode == SUBS_NEWPITCHER) {
        for (int32_t r = std::max(row + 1, 0); r < SUBS_RosterCount(); ++r)
            if (SUBS_RosterRowEligible(r)) return r;
        return row;
    }
    const int32_t n = SUBS_LineupRows();
    int32_t r = row;
    for (int32_t i = 0; i < n; ++i) {
        r = r + 1 >= n || r + 1 < 0 ? 0 : r + 1;
        if (SUBS_LineupRowSelectable(r)) return r;
    }
    return row;
}

// Takes the two ends in either order and counts both; slots outside the roster array are cut off
// first.
int32_t SUBS_CountListed(int32_t a, int32_t b) {
    const int32_t lo = std::max(std::min(a, b), 0), hi = std::min(std::max(a, b), GAME_ROSTER - 1);
    int32_t n = 0;
    for (int32_t slot = lo; slot <= hi; ++slot) n += listed(slot);
    return n;
}

// Keeps the cursor near the middle of the window. Steps count listed slots only: with a half
// window of 3, cursor 10 and slots 9 and 7 unlisted, the walk back passes 8, 6 and 5 and the
// window starts at 5.
void SUBS_ScrollToCursor() {
    constexpr int32_t h = SUBS_SHOWNROWS / 2;
    if (SUBS_CountListed(0, S.cursor) < h) {
        S.firstShown = 0;
        return;
    }
    // Near the end the window stays where it was, so that it does not run on into empty rows.
    if (SUBS_CountListed(S.cursor, SUBS_RosterCount() - 1) < h) return;
    int32_t first = S.cursor, stepped = 0;
    while (first > 0 && stepped < h) {
        --first;
        if (listed(first)) ++stepped;
    }
    S.firstShown = first;
}

int32_t SUBS_StatusColumnPage() { return STATUSCOLUMN; }

// The legend depends on S.side, and for a substitution on S.replacedRow, so callers set those
// before the call. Calling it with the current mode refreshes the legend.
void SUBS_SetMode(int32_t mode) {
    S.mode = uint8_t(std::clamp(mode, 0, 5));
    const MenuLegend *legend = &SubsSubstituteLegend;
    switch (S.mode) {
    case SUBS_LINEUP:
        legend = !ownside() ? &SubsLineupOpponent : batting() ? &SubsLineupBatting : &SubsLineupFielding;
        break;
    case SUBS_SWAP: legend = &SubsSwapLegend; break;
    case SUBS_SUBSTITUTE:
        legend = rowposition(S.replacedRow) == 1 ? &SubsSubstitutePitcher : &SubsSubstituteLegend;
        break;
    case SUBS_ROSTER: legend = ownside() ? &SubsRosterLegend : &SubsRosterOpponent; break;
    default: break;
    }
    RosterPage.legend = legend;
}

// Until the ticks run out SUBS_Keys ignores all input and SUBS_Draw shows the message in place of
// the list.
void SUBS_ShowMessage(int32_t n) {
    S.message = uint8_t(n);
    S.messageTicks = SUBS_MESSAGETICKS;
}

void SUBS_Reset() {
    S.cursor = S.firstShown = S.columnPage = S.scope = S.splitCounter = 0;
    S.switchPlayer = S.switchRow = -1;
    S.forced = 0;
    S.message = 0;
    S.messageTicks = 0;
}

void SUBS_Tick(uint8_t firstTick) {
    // The forced page has set itself up; the pause page's opening starts here.
    if (!firstTick || S.forced) return;
    const int32_t own = SUBS_OwnerSide();
    // An owner without a side gets the batting team's line-up.
    S.side = uint8_t(own <= 1 ? own : g().status.battingside & 1);
    S.cursor = batterrow(S.side);
    S.scope = GameSetupBlock.gametype == GAMETYPE_PLAYOFF ? 2 : 0;
    SUBS_SetMode(SUBS_LINEUP);
    S.firstShown = 0;
    S.columnPage = 0;
}

void SUBS_OpenForced(int32_t s) {
    // This flag makes SUBS_Tick leave the set-up alone and SUBS_Keys refuse to leave the line-up
    // by the cancel keys.
    S.forced = 1;
    S.replacedRow = 0;
    S.columnPage = 0;
    S.side = uint8_t(s & 1);
    S.firstShown = 0;
    SUBS_SetMode(SUBS_LINEUP);
    S.cursor = 0;
}

namespace {
void tolineup() {
    S.firstShown = 0;
    SUBS_SetMode(SUBS_LINEUP);
    S.cursor = 0;
}
}  // namespace

// Each bit of pressed is one key and several can act in one call. Returns 0 where the page is left
// and -1 where it stays.
int32_t SUBS_Keys(uint32_t pressed) {
    if (S.message) {
        if (--S.messageTicks < 0) S.message = 0, S.messageTicks = 0;
        return -1;
    }
    if (pressed & 0x0001) {
        sound(MENU_SOUNDMOVE);
        S.cursor = SUBS_PrevRow(S.cursor);
        if (rostermode()) SUBS_ScrollToCursor();
    }
    if (pressed & 0x0002) {
        sound(MENU_SOUNDMOVE);
        S.cursor = SUBS_NextRow(S.cursor);
        if (rostermode()) SUBS_ScrollToCursor();
    }
    if (pressed & 0x0008) {
        sound(MENU_SOUNDMOVE);
        // Twenty columns in pages of four, wrapping: 0 goes to 16 here, and 16 goes to 0 with the
        // opposite key.
        S.columnPage = S.columnPage - 4 < 0 ? S.columnPage - 4 + 20 : S.columnPage - 4;
    }
    if (pressed & 0x0004) {
        sound(MENU_SOUNDMOVE);
        S.columnPage = S.columnPage + 4 > 19 ? S.columnPage + 4 - 20 : S.columnPage + 4;
    }
    if (pressed & 0x2000) {
        S.splitCounter = S.splitCounter + 1 >= SUBS_SPLITS ? 0 : S.splitCounter + 1;
        sound(MENU_SOUNDMOVE);
    }
    // Other modes hold a choice made for the current side, so the side can change only in these
    // two.
    if ((pressed & 0x1000) && (S.mode == SUBS_LINEUP || S.mode == SUBS_ROSTER)) {
        S.side = uint8_t(1 - side());
        S.cursor = S.mode == SUBS_LINEUP ? batterrow(S.side) : 0;
        sound(MENU_SOUNDMOVE);
        SUBS_SetMode(S.mode);
    }
    if ((pressed & 0x0400) || ((pressed & 0x0200) && rostermode())) {
        sound(MENU_SOUNDMOVE);
        S.scope = S.scope != 1 ? 1 : GameSetupBlock.gametype == GAMETYPE_PLAYOFF ? 2 : 0;
    }
    // An equality test, so leaving works only when the key is pressed alone, unlike the bit tests
    // around it.
    if (pressed == 0x0080 || pressed == 0x0100) {
        if (S.forced && S.mode != SUBS_SUBSTITUTE) return -1;
        sound(MENU_SOUNDCHOOSE);
        if (S.mode == SUBS_LINEUP || S.mode == SUBS_ROSTER) {
            if (pressed == 0x0080) MENU_CloseAll();
            S.switchPlayer = S.switchRow = -1;
            return 0;
        }
        tolineup();
        S.switchPlayer = S.switchRow = -1;
    }
    if (pressed & 0x0010) {
        sound(MENU_SOUNDMOVE);
        if (S.mode == SUBS_LINEUP) {
            SUBS_SetMode(SUBS_ROSTER);
            S.firstShown = 0;
            S.cursor = 0;
        } else if (S.mode == SUBS_ROSTER) {
            S.cursor = batterrow(side());
            SUBS_SetMode(SUBS_LINEUP);
        }
    }
    if (pressed & 0x0800) {
        // A row whose order entry names no real place cannot be replaced.
        if (S.mode == SUBS_LINEUP && ownside() && rowposition(S.cursor) >= 0) {
            sound(MENU_SOUNDCHOOSE);
            if (rowposition(S.cursor) == 1) S.columnPage = SUBS_StatusColumnPage();
            S.replacedRow = S.cursor;
            SUBS_SetMode(SUBS_SUBSTITUTE);
            // Mode and replaced row must be set by now, as eligibility reads both. With no
            // candidate the line-up comes back with the cursor on the same row and a message: 1
            // for the pitcher, 2 for others.
            S.cursor = firsteligible();
            if (S.cursor < 0) {
                S.cursor = S.replacedRow;
                SUBS_ShowMessage(rowposition(S.replacedRow) == 1 ? 1 : 2);
                SUBS_SetMode(SUBS_LINEUP);
            }
        } else if (S.mode == SUBS_SUBSTITUTE) {
            sound(MENU_SOUNDCHOOSE);
            S.switchPlayer = S.switchRow = -1;
            // Only a listed player comes in: the cursor may stand on no one
            // when the list emptied under it.
            if (!SUBS_RosterRowEligible(S.cursor)) return -1;
            const int32_t replaced = rowposition(S.replacedRow);
            if (replaced < 0) return -1;
            const bool chosenpitcher = pitcher(S.cursor);
            // A fielder chosen for the pitcher's row in the field starts a double switch. Nothing
            // changes yet: the choice waits in S.switchPlayer while S.cursor goes on to pick the
            // fielder who leaves, then the new pitcher.
            if (!batting() && replaced == 1 && !chosenpitcher) {
                S.switchPlayer = S.cursor;
                S.firstShown = 0;
                SUBS_SetMode(SUBS_OTHERFIELDER);
                S.cursor = 0;
                return -1;
            }
            // The new pitcher comes in at the leaver's position and then trades places with
            // whoever stands at 1: for a leaver at 4, substitute at 4, then swap 4 with 1.
            if (SUBS_MoundNeedsPitcher() && replaced != 1 && chosenpitcher) {
                SubsLineup.substitute(side(), replaced, S.cursor);
                SubsLineup.swappositions(side(), replaced, 1);
            } else {
                SubsLineup.substitute(side(), replaced, S.cursor);
            }
            tolineup();
            if (S.forced) {
                S.forced = 0;
                MENU_CloseAll();
                return 0;
            }
        } else if (S.mode == SUBS_OTHERFIELDER) {
            sound(MENU_SOUNDCHOOSE);
            if (!SUBS_LineupRowSelectable(S.cursor) || rowposition(S.cursor) < 0) return -1;
            S.switchRow = S.cursor;
            S.firstShown = 0;
            SUBS_SetMode(SUBS_NEWPITCHER);
            S.cursor = firsteligible();
            if (S.cursor < 0) {   // no fresh pitcher after all: the switch is off
                tolineup();
                S.switchPlayer = S.switchRow = -1;
                SUBS_ShowMessage(1);
            }
        } else if (S.mode == SUBS_NEWPITCHER) {
            sound(MENU_SOUNDCHOOSE);
            if (!SUBS_RosterRowEligible(S.cursor) || S.switchPlayer < 0 || S.switchRow < 0) return -1;
            const int32_t leaving = rowposition(S.switchRow);
            if (leaving < 0) return -1;
            // With the center fielder leaving, position 7 goes to S.switchPlayer and position 1 to
            // the new pitcher. Both substitutions come before the order swap, which names the two
            // newcomers by roster slot.
            SubsLineup.substitute(side(), leaving, S.switchPlayer);
            SubsLineup.substitute(side(), 1, S.cursor);
            // The order holds the players' places: the incoming fielder takes
            // the old pitcher's row, the new pitcher the leaving fielder's.
            SubsLineup.swaporder(side(), S.switchPlayer, S.cursor);
            tolineup();
            S.forced = 0;
            S.switchPlayer = S.switchRow = -1;
            MENU_CloseAll();
            return 0;
        }
    }
    if (pressed & 0x0040) {
        const int32_t p = rowposition(S.cursor);
        if (S.mode == SUBS_LINEUP && ownside() && !batting() && p != 1 && p != 9 && p >= 0) {
            sound(MENU_SOUNDCHOOSE);
            SUBS_SetMode(SUBS_SWAP);
            // Set before SUBS_NextRow, which skips this row and lands on the first one it can swap
            // with.
            S.replacedRow = S.cursor;
            S.cursor = SUBS_NextRow(S.cursor);
            // Without this return the test below would see the new mode and confirm the swap in
            // the same call.
            return -1;
        }
        if (S.mode == SUBS_SWAP) {
            sound(MENU_SOUNDCHOOSE);
            // With no other row to swap with, the cursor still stands on the replaced row, and the
            // swap is skipped.
            if (SUBS_LineupRowSelectable(S.cursor))
                SubsLineup.swappositions(side(), rowposition(S.replacedRow), rowposition(S.cursor));
            SUBS_SetMode(SUBS_LINEUP);
            return -1;
        }
        // The same key starts a fresh pitcher warming from the roster lists; the sound comes only
        // if the call answers nonzero.
        if ((S.mode == SUBS_SUBSTITUTE || S.mode == SUBS_ROSTER) && ownside() && pitcher(S.cursor) && fresh(S.cursor)) {
            S.columnPage = SUBS_StatusColumnPage();
            if (SubsLineup.warmup(2, side(), S.cursor)) sound(MENU_SOUNDCHOOSE);
        }
    }
    return -1;
}

// ---- drawing ----

namespace {
const char *const PositionNames[11] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH", "PH"};
constexpr uint32_t WHITE = 0xffffffffu, YELLOW = 0xffffff50u, GREY = 0xff808080u;
}  // namespace

// A plain list of the rows the mode shows, the cursor's row in yellow.
void SUBS_Draw() {
    const int32_t w = MPAINT_ScreenWidth(), lh = MPAINT_LinePitch();
    // The panel is three quarters of the screen and centred: at 640 wide it starts at 80 and is
    // 480 wide.
    const int32_t x = w / 8, width = 3 * w / 4, top = MPAINT_ScreenHeight() / 6;
    MPAINT_GreyPanel(x, top, width, (SUBS_SHOWNROWS + 2) * lh + 8);
    const char *title = S.forced && ownside() ? "New Pitcher Needed"
                        : S.mode == SUBS_SUBSTITUTE ? "Substitute"
                        : S.mode == SUBS_OTHERFIELDER ? "Other Fielder"
                        : S.mode == SUBS_NEWPITCHER ? "New Pitcher"
                        : ownside() ? "Your Team" : "Opponent's Team";
    MPAINT_Text(x + 8, top + 4, title, WHITE);
    if (S.message) {
        MPAINT_Text(x + 8, top + 4 + 2 * lh, TX(S.message == 1 ? 153 : 154), WHITE);
        return;
    }
    int32_t y = top + 4 + 2 * lh, rows = 0;
    char line[64];
    if (!rostermode()) {
        for (int32_t row = 0; row < SUBS_LineupRows() && (S.mode != SUBS_OTHERFIELDER || row <= 8); ++row, y += lh) {
            const int32_t p = rowposition(row);
            const FieldActor *a = p >= 0 ? &g().actors[side() * GAME_FIELDSLOTS + p] : nullptr;
            const int32_t slot = a ? ACTOR_RosterSlot(a) : 0;
            snprintf(line, sizeof line, "%d. %-3s %.31s", row + 1, p >= 0 ? PositionNames[p] : "-",
                     a && slot < GAME_ROSTER ? g().names[side()][slot] : "");
            // Grey marks rows the cursor skips in this mode.
            MPAINT_Text(x + 8, y, line, row == S.cursor ? YELLOW : SUBS_LineupRowSelectable(row) ? WHITE : GREY);
        }
        return;
    }
    // slot walks the roster while rows counts the lines drawn, so skipped slots use no space in
    // the window.
    for (int32_t slot = std::max(S.firstShown, 0); slot < SUBS_RosterCount() && rows < SUBS_SHOWNROWS; ++slot) {
        if (!listed(slot)) continue;
        // A hole can get here only in the full roster; a star marks players who have appeared.
        if (present(slot))
            snprintf(line, sizeof line, "%-3s %.31s%s", SUBS_IsPitcher(side(), slot) ? "P" : "",
                     g().names[side()][slot], STATS_HasAppeared(side(), slot) ? " *" : "");
        else snprintf(line, sizeof line, "-");
        MPAINT_Text(x + 8, y, line, slot == S.cursor ? YELLOW : WHITE);
        y += lh;
        ++rows;
    }
}
