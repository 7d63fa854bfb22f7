// The replay's and the director's entries in the ball game's service table.
#include "ballgame/gamestate.h"
#include "ingame/gamehold.h"
#include "ingame/replay.h"
#include "ingame/replaydir.h"

namespace {

int32_t ticks() { return int32_t(GameArea.timing.frameTicks); }
void record() { REPLAY_Record(ticks()); }

// The pitch's release: an empty recording, the marks cleared and the
// release marked.
void markstart() {
    REPLAY_MarkStart();
    REPLAYDIR_Mark(0, 2);
    REPLAYDIR_MarkOnce(-19);
}

ReplayControl *control() {
    ReplayHead *h = REPLAY_Current();
    return h ? &h->control : nullptr;
}

// Each logic tick of a shown replay: the playback clock goes on by the
// step's ticks (slow motion slows the ticks themselves), then the frame.
void playtick() {
    if (!GameArea.status.replayviewing) return;
    ReplayPlayClock += ticks();
    REPLAY_PlayTick();
}

void mark(int32_t m) { REPLAYDIR_MarkOnce(m); }
void markonce(int32_t m) { REPLAYDIR_MarkOnce(m); }
// 0 and 1 arm a commentary cue, 2 disarms them all.
void cue(int32_t c) { REPLAYDIR_CommentCue(c == 2 ? 2 : 0, c); }
void startat(int32_t script, int32_t a, int32_t b) { REPLAYDIR_StartAt(script, a, b); }

}  // namespace

void REPLAY_MergeServices() {
    STATLINE_MergeHoldServices();
    GameServices s{};
    s.replaycreate = REPLAY_Create;
    s.replayfree = REPLAY_Free;
    s.replayrecordtick = record;
    s.replaymarkstart = markstart;
    s.replaycontrol = control;
    s.replaydirautotrigger = REPLAYDIR_AutoTrigger;
    s.replaydirrun = REPLAYDIR_Run;
    s.replaydirismarked = REPLAYDIR_IsMarked;
    s.replaydirstart = REPLAYDIR_Start;
    s.replaydirmark = mark;
    s.replaydircue = cue;
    s.replayviewprepare = REPLAY_BeginPlayback;
    s.replaymenutick = playtick;
    s.replaydirstartat = startat;
    s.replaydirmarkonce = markonce;
    GAME_MergeServices(&s);
}
