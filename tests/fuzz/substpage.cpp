// fuzz-deps: menus
// The substitution page over a generated roster with holes: the first 40
// bytes give the roster count, each slot's card position (bit 7 a hole, bit
// 6 has appeared), the designated hitter, the side at bat, the page's side
// and whether it opens forced; then every two bytes are one key word. The
// walks end, and the page asks the line-up code only for what its rules
// allow: a present player who has not appeared, into a real place; a swap
// of two places; a warm-up for a fresh pitcher of the owner's side.
#include <cstdlib>
#include <cstring>

#include "ballgame/gamestate.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "fuzz.h"
#include "ingame/replay.h"
#include "menus/menu.h"
#include "menus/pause.h"
#include "menus/subst.h"

namespace {
int32_t Side;
bool usable(int32_t side, int32_t slot) {
    return side == Side && slot >= 0 && slot < GameArea.status.playercount[side] &&
           GameArea.rosterids[side][slot] != 821 && !(GameArea.batting[side][slot].flags & 1);
}
int32_t substitute(int32_t side, int32_t position, int32_t slot) {
    if (!usable(side, slot) || position < 0 || position > 9) std::abort();
    GameArea.batting[side][slot].flags |= 1;   // he has appeared now
    return 1;
}
void swappositions(int32_t side, int32_t a, int32_t b) {
    if (side != Side || a < 0 || a > 9 || b < 0 || b > 9 || a == b) std::abort();
}
void swaporder(int32_t side, int32_t a, int32_t b) {
    if (side != Side || a < 0 || a >= GAME_ROSTER || b < 0 || b >= GAME_ROSTER) std::abort();
}
int32_t warmup(int32_t mode, int32_t side, int32_t slot) {
    if (mode != 2 || !usable(side, slot) || !SUBS_IsPitcher(side, slot)) std::abort();
    return 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    uint8_t head[40] = {};
    memcpy(head, data, size < sizeof head ? size : sizeof head);
    memset(&GameArea, 0, sizeof GameArea);
    GameArea.status.runstate = 1;
    memset(ControllerSides, 2, sizeof ControllerSides);
    MenuState = {};
    MENU_Init();
    Side = head[3] & 1;
    ControllerSides[0] = uint8_t(Side);
    GameSetupBlock.dhflag = head[1] & 1;
    GameArea.status.battingside = (head[1] >> 1) & 1;
    GameArea.status.playercount[Side] = uint8_t(head[0] % 40);   // may pass the roster's 25
    GameArea.status.battingindex[Side] = head[2];
    for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) {
        const uint8_t b = head[4 + slot];
        GameArea.rosterids[Side][slot] = b & 0x80 ? 821 : uint16_t(slot + 1);
        PLAYERDB_SetCardField(&GameArea.cards[Side][slot], 9, b & 15);
        GameArea.batting[Side][slot].flags = (b >> 6) & 1;
    }
    for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
        GameArea.battingorder[Side][k] = uint8_t(head[29 + k % 11] % 12);   // some out of range
        ACTOR_SetSideSlot(&GameArea.actors[Side * 10 + k], Side, head[30 + k % 10] % 32);
        GameArea.actors[Side * 10 + k].position = uint8_t(k);
    }
    SubsLineup = {substitute, swappositions, swaporder, warmup};
    if (head[3] & 2) MENU_OpenSubstitutions(Side);
    else MENU_OpenPage(&RosterPage);
    MenuState.firstTick = 1;
    SUBS_Tick(1);
    for (size_t i = sizeof head; i + 1 < size && MENU_CurrentPage(); i += 2) {
        const uint32_t word = uint32_t(data[i] | data[i + 1] << 8);
        SUBS_Keys(word);
        const int32_t cursor = SubstitutionState.cursor;
        if (cursor < -1 || cursor >= GAME_ROSTER) std::abort();
        if (SubstitutionState.splitCounter < 0 || SubstitutionState.splitCounter >= SUBS_SPLITS) std::abort();
        if (SubstitutionState.columnPage < 0 || SubstitutionState.columnPage > 16) std::abort();
    }
    SubsLineup = SubsLineupDefault;
    MenuState.currentPage = nullptr;
    return 0;
}
