// Until batting is built there are no swing tables and nobody swings.
#include "ballgame/batting.h"

#include <cstring>

#include "ballgame/gamestate.h"

void BATTING_BuildSwingTimers() {}
void BATTING_ZoneDefaults() {}
void BATTING_ClearSwing() { memset(GameArea.timing.swing, 0, sizeof GameArea.timing.swing); }
void BATTING_Free() {}

void BATTING_SetAction(int32_t) {}
int32_t BATTING_SwingKind() { return 1; }
