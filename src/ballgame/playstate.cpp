#include "ballgame/playstate.h"

#include "ballgame/gamestate.h"

PlayStateHandler PlayStates[PLAY_STATES];

void PLAY_SetState(uint32_t state, uint8_t phase) {
    GameArea.playstate = state < PLAY_STATES ? state : 0;
    GameArea.status.phase = phase;
}

void PLAY_Start() { PLAY_SetState(0, 0); }

void PLAY_RunState() {
    uint32_t state = GameArea.playstate;
    if (state < PLAY_STATES && PlayStates[state]) PlayStates[state]();
}

void PLAY_ClearFlags() { GameArea.status.playflags[0] = GameArea.status.playflags[1] = 0; }

// The event log and the trackers come with the play machine and the
// statistics bookkeeping.
void EVENTLOG_Add(int32_t) {}
void STATS_ResetTrackers() {}
void PLAY_ReleasePitch(const int32_t[3]) {}
