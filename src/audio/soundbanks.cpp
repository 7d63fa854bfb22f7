/*
 * Seeds sound from the game's random generator before loading the banks.
 */
#include "audio/soundbanks.h"

#include "audio/gamesound.h"
#include "cmn/random.h"

void SOUND_LoadBanks() {
    SOUND_SeedRandom(getrandom());
    SOUND_Entry(SE_LoadBanks);
}
