#include "ballgame/scoring.h"

#include "ballgame/eventlog.h"
#include "ballgame/playstate.h"

uint8_t PLAY_PlateOutcome() { return EVENTLOG_END; }

void PLAY_ScorePlay() { PLAY_Go(PS_NEXTPITCH); }
