// The loaded saved replay's entries in the ball game's service table: a game
// started while a replay is loaded restores that replay's game and shows its
// recording.
#include "ballgame/services.h"
#include "saves/savegame.h"
#include "saves/slots.h"

namespace {
int32_t waiting() { return SAVE_GetReplay() ? 1 : 0; }
void restore() {
    if (ReplaySaveBlock *b = SAVE_GetReplay()) SAVEGAME_RestoreReplay(b, SAVE_GetReplaySize());
}
}  // namespace

void SAVEGAME_MergeReplayServices() {
    GameServices s{};
    s.replaywaiting = waiting;
    s.restorereplay = restore;
    GAME_MergeServices(&s);
}
