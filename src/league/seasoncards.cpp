/*
 * Guards two roster loads: the status load hangs on the game mode, the energy load on the game
 * type, and a null card skips both.
 */
#include "data/playerdb.h"
#include "data/roster.h"
#include "league/season.h"

void SEASON_AdjustCard(int32_t team, int32_t slot, PlayerCard *card) {
    uint8_t mode = GameSetupBlock.mode;
    if (card && (mode == 1 || mode == 3)) ROSTER_LoadCardStatus(team, slot, card);
}

void SEASON_AdjustPitchingCard(int32_t team, int32_t slot, PitchingCard *card) {
    uint8_t type = GameSetupBlock.gametype;
    if (card && type != GAMETYPE_EXHIBITION && type != GAMETYPE_ALLSTAR) ROSTER_LoadPitcherEnergy(team, slot, card);
}
