#include "audio/soundbanks.h"

void SOUND_LoadBanks() {}
