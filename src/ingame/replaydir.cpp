/*
 * Runs one script at a time over the replay record: each command lets the run go on or stops it,
 * and a later tick picks the script up again. REPLAYDIR_Start selects a script and flags it;
 * REPLAYDIR_Run fetches commands and hands them to REPLAYDIR_Command until one stops it or the end
 * is reached, where endofscript undoes the settings. REPLAYDIR_Tick counts down the waits and
 * resumes the run. The cursor, waits and flags lie in the record's head; the marks, cues and tour
 * state lie in Dir. The bank must be registered before a script is selected, which REPLAYDIR_Reset
 * sees to.
 */
#include "ingame/replaydir.h"

#include <cstdio>
#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/park.h"
#include "ballgame/random.h"
#include "stadium/stadium.h"
#include "ingame/gamehold.h"
#include "tokscript/tokscript.h"

ReplayDirHooksRecord ReplayDirHooks;

namespace {

// A mark's place in Dir.marks is its distance from FIRSTMARK: -20 is entry 0, -15 entry 5, -13
// entry 7. The three constants must change together.
constexpr int32_t MARKS = 8, FIRSTMARK = -20, LASTMARK = -13;
constexpr int32_t RUNCOMMANDS = 4096;   // commands one run may carry out before the script is ended

struct Director {
    TokScriptBank bank{};
    uint8_t registered = 0;
    // -1 stands for unset, because 0 is a real time on the replay clock.
    int32_t marks[MARKS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t camera = 0;         // the named camera set last
    uint8_t trigger = 0;        // the camera tour's trigger is pending
    uint8_t armed = 0;          // command 37: keeps the tour alive
    // The mouse reading when the trigger was raised; a different reading later counts as input.
    int32_t savedmouse[2] = {};
    uint8_t suspend = 0;        // 0 none, 1 suspended, 2 suspended during a director replay
    uint16_t resumestart = 0;   // 16 bits, as the start time it feeds
    int32_t savedmode = -1;     // the camera mode before the script's first replay
    // lastseen is endflag as the last REPLAYDIR_TakeEndFlag found it.
    uint8_t endflag = 1, lastseen = 1;
    uint8_t saidonce = 0;
    uint8_t keep = 0;
    uint8_t sceneflag = 0;
    uint8_t cues[4] = {};
} Dir;

ReplayHead *head() { return REPLAY_Current(); }

uint32_t gamerandom() { return RAND_Get(); }

// The game's conditions the scripts read.
int32_t contest() { return GameArea.status.contest; }
// Parks 1, 2, 4 and 10 count as roofed even when the current park's roof field is 0.
int32_t roofed() {
    const int32_t park = GameArea.status.ballpark;
    return PARK_Current().roof != 0 || park == 1 || park == 2 || park == 4 || park == 10;
}
int32_t ballinplay() { return GameArea.ball.active != 0; }
int32_t leftbox() { return GameArea.status.battinghand != 0; }
int32_t camera() { return Dir.camera; }

void lock() { if (ReplayDirHooks.cameralock) ReplayDirHooks.cameralock(); }
void unlock() { if (ReplayDirHooks.cameraunlock) ReplayDirHooks.cameraunlock(); }
void transition(int32_t on, int32_t cam, int32_t ticks) {
    if (ReplayDirHooks.cameratransition) ReplayDirHooks.cameratransition(on, cam, ticks);
}
void filterend() { if (ReplayDirHooks.overlayfilterend) ReplayDirHooks.overlayfilterend(); }
void pbpclearhold() { if (ReplayDirHooks.pbpclearhold) ReplayDirHooks.pbpclearhold(); }
void call(void (*f)()) { if (f) f(); }

int32_t later(int32_t a, int32_t b) { return a > b ? a : b; }
// A mark's time plus an offset: a mark stored at 200 with offset -30 gives 170. A number outside
// the stored marks counts from the current replay clock.
int32_t at(int32_t mark, int32_t offset) { return REPLAYDIR_Mark(mark, 1) + offset; }

// The end token as a command: everything the script set goes back.
void endofscript() {
    // The head is used unchecked, as REPLAYDIR_Run has already found a record. Dir.camera and the
    // marks are left alone, so a later script can still read them.
    ReplayHead *h = head();
    if (ReplayDirHooks.trace) ReplayDirHooks.trace(-1, nullptr, 0);
    transition(0, 0, 0);
    Dir.armed = 0;
    ReplayControl &c = h->control;
    c.slowmotion = 0;
    // With the waits and the running flag cleared, REPLAYDIR_Tick has nothing left to resume.
    c.markwait = c.pausecountdown = c.holdcountdown = 0;
    c.flags &= uint8_t(~REPLAYDIRF_RUNNING);
    REPLAYDIR_SceneOp(3);
    Dir.endflag = 1;
    STATLINE_ReleaseGame();
    TOKSCRIPT_ResetCursor(&h->cursor);
    REPLAYDIR_SetCameraLocked(0);
    filterend();
    pbpclearhold();
    // Set only if a director replay was asked for. Going back to -1 keeps the next script's end
    // from stopping playback or setting the mode again.
    if (Dir.savedmode != -1) {
        REPLAY_EndPlayback();
        if (ReplayHooks.camerasetmode) ReplayHooks.camerasetmode(Dir.savedmode);
        Dir.savedmode = -1;
    }
}

// Commands 8 and 9: 1 when the replay began.
int32_t directorreplay(int32_t end) {
    // Only the first replay stores the mode; a second one in the same script could otherwise save
    // a mode that belongs to the replay itself.
    if (Dir.savedmode == -1) Dir.savedmode = ReplayHooks.cameramode ? ReplayHooks.cameramode() : 0;
    REPLAY_SetDirectorWindow(0, end, 0);
    return REPLAY_BeginDirected(end);
}

}  // namespace

// A record must be set, since the head is not checked. Answering 1 leaves the cursor where it
// stands for a later run; 0 lets the next command follow within the same run. Commands 7 and 9
// read four arguments, the most of any here.
int32_t REPLAYDIR_Command(int32_t cmd, const int16_t *a) {
    ReplayHead *h = head();
    ReplayControl &c = h->control;
    switch (cmd) {
    // The wait must be above 0, because REPLAYDIR_Tick counts down and resumes only from a
    // positive one.
    case 0: unlock(); c.pausecountdown = a[0]; return 1;
    case 1: lock(); c.pausecountdown = a[0]; return 1;
    // -1 and 0 both mean no camera, here and in command 3.
    case 2: REPLAYDIR_SetCamera(a[0] == -1 ? 0 : a[0]); return 0;
    case 3: REPLAYDIR_SetCameraLocked(a[0] == -1 ? 0 : a[0]); return 0;
    case 4: unlock(); return 0;
    case 5: lock(); return 0;
    case 6: h->dirstart = uint16_t(at(a[0], a[1])); return 0;
    // The later of two moments: marks at 200 and 150 with offsets -30 and 40 give 170 and 190, so
    // the start is 190. With equal offsets an unset mark, being -1, loses to a set one.
    case 7: h->dirstart = uint16_t(later(at(a[0], a[1]), at(a[2], a[3]))); return 0;
    case 8: return directorreplay(at(a[0], a[1]));
    case 9: return directorreplay(later(at(a[0], a[1]), at(a[2], a[3])));
    // Slow motion is a single byte, so the value is clamped: 300 becomes 255, where a plain cast
    // would give 44.
    case 10: c.slowmotion = uint8_t(a[0] < 0 ? 0 : a[0] > 255 ? 255 : a[0]); return 0;
    case 11: REPLAYDIR_SetCameraLocked(GameArea.status.battinghand ? 35 : 31); return 0;
    case 12:
        if (ReplayDirHooks.cameraloadvariant) ReplayDirHooks.cameraloadvariant(a[0]);
        REPLAYDIR_SetCameraLocked(36);
        return 0;
    case 13: REPLAYDIR_CommentCue(1, 0); return 0;
    case 14: if (GameArea.status.inning > 3) REPLAYDIR_CommentCue(1, 1); return 0;
    // Drops only the lock flags; unlike command 3 with 0, the camera and its request stay as they
    // are.
    case 15: c.flags &= uint8_t(~REPLAYDIRF_LOCKED); return 0;
    case 16:
        lock();
        c.pausecountdown = 30000;
        TOKSCRIPT_Again(&h->cursor);
        return 1;
    case 17:
        // A zero argument lets the run go on at once. Otherwise the script waits a single tick
        // before REPLAYDIR_Tick runs it again.
        if (!a[0]) return 0;
        lock();
        c.pausecountdown = 1;
        TOKSCRIPT_Again(&h->cursor);
        return 1;
    case 18: call(ReplayDirHooks.overlayfilterbegin); return 0;
    case 19: filterend(); return 0;
    case 20: if (ReplayDirHooks.overlayfilteradd) ReplayDirHooks.overlayfilteradd(a[0]); return 0;
    case 23: call(ReplayDirHooks.pbpremarkidle); return 0;
    case 24: REPLAYDIR_SayOnce(); return 0;
    case 25: REPLAYDIR_SceneOp(3); return 0;
    case 26: REPLAYDIR_SceneOp(2); return 0;
    case 27: STATLINE_HoldGame(); return 0;
    case 28: STATLINE_ReleaseGame(); return 0;
    case 29:
        // If the mark is already stored, script 1 replaces this script and runs on the next tick.
        // If not, this script goes on when the mark comes, or gives way to script 1 when the
        // countdown runs out.
        if (REPLAYDIR_IsMarked(a[0])) {
            REPLAYDIR_Start(1);
        } else {
            c.markwait = a[0];
            c.markcountdown = REPLAYDIR_MARKWAIT;
        }
        return 1;
    case 30: call(ReplayDirHooks.pbpsethold); return 0;
    case 31: pbpclearhold(); return 0;
    case 32:
        // REPLAYDIR_Tick releases the game when the count runs out. The count must not be 0, which
        // reads there as no hold.
        lock();
        STATLINE_HoldGame();
        c.holdcountdown = a[0];
        return 1;
    case 33: Dir.endflag = 0; return 0;
    case 34: transition(1, a[0], a[1]); return 0;
    case 35: transition(0, 0, 0); return 0;
    case 36: if (ReplayDirHooks.camerasetparams) ReplayDirHooks.camerasetparams(a[0], a[1]); return 0;
    case 37: Dir.armed = 1; return 0;
    case 38: Dir.camera = 0; return 0;
    default: return 0;   // 21, 22 and 39 on do nothing
    }
}

namespace {

bool markindex(int32_t mark) { return mark >= FIRSTMARK && mark <= LASTMARK; }
int32_t clock() { return head() ? head()->clock : 0; }
bool humanpitcher() {
    const FieldActor *p = GAME_Actor(GameArea.roles.pitcher);
    return p && p->controller != 0;
}
void mouse(int32_t out[2]) {
    out[0] = out[1] = 0;
    if (ReplayDirHooks.mouseraw) ReplayDirHooks.mouseraw(&out[0], &out[1]);
}

}  // namespace

TokScriptBank *REPLAYDIR_Bank() { return &Dir.bank; }

void REPLAYDIR_Register() {
    // The hooks are set on every call, before the test; only the bank's registration is kept to
    // once.
    TokScriptHooks.contest = contest;
    TokScriptHooks.roofed = roofed;
    TokScriptHooks.ballinplay = ballinplay;
    TokScriptHooks.leftbox = leftbox;
    TokScriptHooks.camera = camera;
    TokScriptHooks.mark = REPLAYDIR_MarkValue;
    if (Dir.registered) return;
    // The shared table is the figures' cues' too; a bank that found no room
    // has no scripts, and every script it is asked for is the empty one.
    TOKSCRIPT_RegisterBank(&Dir.bank, AutoReplayTokens, REPLAYDIR_TOKENS, "AUTOREPLAY", AutoReplayArgs, REPLAYDIR_COMMANDS);
    Dir.bank.random = gamerandom;
    Dir.registered = 1;
}

void REPLAYDIR_Reset() {
    ReplayHead *h = head();
    if (!h) return;
    h->dirstart = h->dirleft = 0;
    memset(&h->cursor, 0, sizeof h->cursor);
    memset(&h->control, 0, sizeof h->control);
    Dir.saidonce = 0;
    // Cleared before script 1 runs below, so its end neither stops playback nor sets a camera mode
    // left from an earlier game.
    Dir.savedmode = -1;
    Dir.trigger = Dir.armed = 0;
    Dir.suspend = 0;
    Dir.endflag = Dir.lastseen = 1;
    Dir.camera = 0;
    memset(Dir.cues, 0, sizeof Dir.cues);
    REPLAYDIR_Mark(0, 2);
    REPLAYDIR_Register();
    TOKSCRIPT_Restart(&h->cursor, &Dir.bank);
    REPLAYDIR_Start(1);
    REPLAYDIR_Run();
}

void REPLAYDIR_Start(int32_t script) {
    ReplayHead *h = head();
    if (!h) return;
    // Another script ends the running one through script 1 first.
    if ((h->control.flags & REPLAYDIRF_RUNNING) && script != 1) {
        // The inner call passes 1 and so cannot nest again. Script 1 runs at once, so that its end
        // can undo the old script's settings before the new script is selected.
        REPLAYDIR_Start(1);
        REPLAYDIR_Run();
    }
    h->control.flags |= REPLAYDIRF_RUNNING;
    h->control.holdcountdown = 0;
    TOKSCRIPT_Select(&h->cursor, &Dir.bank, script);
    h->control.flags |= REPLAYDIRF_STARTED;
}

void REPLAYDIR_StartAt(int32_t script, int32_t a, int32_t b) {
    ReplayHead *h = head();
    if (!h) return;
    h->cursor.a = int16_t(a), h->cursor.b = int16_t(b);
    REPLAYDIR_Start(script);
}

void REPLAYDIR_SetParam(int32_t p) {
    if (head()) head()->cursor.p = int16_t(p);
}

void REPLAYDIR_StartEnd() {
    // Script 1 runs within this call instead of waiting for the next tick.
    REPLAYDIR_Start(1);
    REPLAYDIR_Run();
}

void REPLAYDIR_Run() {
    ReplayHead *h = head();
    if (!h) return;
    // Cleared before the commands, so that a start made by one of them, as command 29 can do,
    // keeps its flag for the next tick.
    h->control.flags &= uint8_t(~REPLAYDIRF_STARTED);
    int16_t args[TOKSCRIPT_MAXARGS] = {};
    for (int32_t n = 0; n < RUNCOMMANDS; ++n) {
        int16_t cmd = TOKSCRIPT_NextCommand(&h->cursor, &Dir.bank, args);
        if (cmd < 0) {
            endofscript();
            return;
        }
        if (ReplayDirHooks.trace) {
            int32_t count = cmd < REPLAYDIR_COMMANDS ? AutoReplayArgs[cmd] : 0;
            ReplayDirHooks.trace(cmd, args, count);
        }
        if (REPLAYDIR_Command(cmd, args)) return;
        // A command may leave another record current; h and its cursor would then belong to the
        // old one.
        if (head() != h) return;
    }
    // A bank whose scripts never stop: the script ends.
    endofscript();
}

int32_t REPLAYDIR_Mark(int32_t mark, int32_t op) {
    if (!head()) return 0;
    switch (op) {
    case 0:
        if (markindex(mark)) Dir.marks[mark - FIRSTMARK] = clock();
        return 0;
    case 1: return markindex(mark) ? Dir.marks[mark - FIRSTMARK] : clock();
    case 2:
        for (int32_t &m : Dir.marks) m = -1;
        return 0;
    default: return 0;
    }
}

int32_t REPLAYDIR_MarkValue(int32_t mark) {
    // Other numbers give 0 here, though REPLAYDIR_Mark would read them as the clock.
    // REPLAYDIR_IsMarked therefore answers 1 for them, and 0 only for a stored mark still at -1.
    return markindex(mark) || mark == -2 ? REPLAYDIR_Mark(mark, 1) : 0;
}
int32_t REPLAYDIR_IsMarked(int32_t mark) { return REPLAYDIR_MarkValue(mark) != -1; }

int32_t REPLAYDIR_MarkOnce(int32_t mark) {
    // The first time stands: a mark stored at 120 stays 120 when asked for again at 300.
    if (markindex(mark) && head() && Dir.marks[mark - FIRSTMARK] == -1) REPLAYDIR_Mark(mark, 0);
    return REPLAYDIR_MarkValue(mark);
}

void REPLAYDIR_MarkAll() {
    for (int32_t m = FIRSTMARK; m <= LASTMARK; ++m) REPLAYDIR_MarkOnce(m);
}

void REPLAYDIR_SetCamera(int32_t cam) {
    ReplayHead *h = head();
    if (h) h->control.flags |= REPLAYDIRF_CAMERA;
    // The lock is lifted for the change and set again only for a named camera. Camera 0 leaves
    // Dir.camera at the last one named, which scripts go on reading until command 38 or a reset.
    unlock();
    if (cam) {
        Dir.camera = cam;
        if (ReplayDirHooks.camerarequest) ReplayDirHooks.camerarequest(cam, 0);
        lock();
    } else if (ReplayDirHooks.cameraisrequested && ReplayDirHooks.cameraisrequested()) {
        if (ReplayDirHooks.camerarequest) ReplayDirHooks.camerarequest(0, 0);
    }
}

void REPLAYDIR_SetCameraLocked(int32_t cam) {
    if (ReplayHead *h = head()) {
        if (cam) h->control.flags |= REPLAYDIRF_LOCKED;
        else h->control.flags &= uint8_t(~REPLAYDIRF_LOCKED);
    }
    REPLAYDIR_SetCamera(cam);
}

int32_t REPLAYDIR_CurrentCamera() { return Dir.camera; }

void REPLAYDIR_SceneOp(int32_t op) {
    auto flag = [](int32_t on) {
        Dir.sceneflag = uint8_t(on);
        if (ReplayDirHooks.scenereplayflag) ReplayDirHooks.scenereplayflag(on);
    };
    // After op 2, ops 0 and 1 leave the flag at 1; only op 3 lets go of it.
    switch (op) {
    case 0: flag(1); break;
    case 1: if (!Dir.keep) flag(0); break;
    case 2: Dir.keep = 1, flag(1); break;
    case 3: Dir.keep = 0, flag(0); break;
    case 4:
        call(ReplayHooks.resetpositiontrail);
        call(ReplayHooks.trailreset);
        break;
    default: break;
    }
}

int32_t REPLAYDIR_SceneFlag() { return Dir.sceneflag; }

void REPLAYDIR_SetEndFlag(int32_t v) { Dir.endflag = uint8_t(v); }

int32_t REPLAYDIR_TakeEndFlag() {
    // A return to 1 shows one call late: after a call that saw 0, the first call with endflag 1
    // answers 0 and the second answers 1. A change to 0 shows at once.
    int32_t answer = Dir.endflag == 1 ? Dir.lastseen != 0 : Dir.endflag != 0;
    Dir.lastseen = Dir.endflag;
    return answer;
}

void REPLAYDIR_SayOnce() {
    // While speech is running nothing is noted, so a later try can still say the line. Once said,
    // it stays unsaid until REPLAYDIR_Reset.
    bool idle = !ReplayDirHooks.speechidle || ReplayDirHooks.speechidle();
    if (!idle || Dir.saidonce) return;
    call(ReplayDirHooks.pbpsayreplaystart);
    Dir.saidonce = 1;
}

void REPLAYDIR_CommentCue(int32_t op, int32_t cue) {
    int32_t n = cue < 0 ? 0 : cue > 3 ? 3 : cue;
    if (op == 0) {
        Dir.cues[n] = 1;
    } else if (op == 1) {
        // A cue speaks only if op 0 set it before, and is used up by it. Cues 2 and 3 are cleared
        // without a line.
        if (!Dir.cues[n]) return;
        Dir.cues[n] = 0;
        if (n > 1) return;
        if (ReplayDirHooks.pbpsetpriority) ReplayDirHooks.pbpsetpriority(31);
        if (ReplayDirHooks.pbpreplaycue) ReplayDirHooks.pbpreplaycue(n);
    } else if (op == 2) {
        memset(Dir.cues, 0, sizeof Dir.cues);
    }
}

void REPLAYDIR_TakeTrigger() {
    if (!Dir.trigger) return;
    Dir.trigger = 0;
    Dir.armed = 0;
    REPLAYDIR_Start(1);
    REPLAYDIR_Run();
}

int32_t REPLAYDIR_Triggered() { return Dir.trigger; }

void REPLAYDIR_Suspend(int32_t op) {
    ReplayHead *h = head();
    if (!h) return;
    if (op == 0) {
        // A second op 0 is ignored, as it would overwrite the state that op 1 needs.
        if (!(h->control.flags & REPLAYDIRF_RUNNING) || Dir.suspend) return;
        if (GameArea.status.replayviewing && h->playmode == REPLAYPLAY_DIRECTED) {
            // The shown frame's clock is taken before playback ends, so that op 1 can hand it back
            // as the start time.
            Dir.resumestart = uint16_t(h->work.clock);
            REPLAY_EndPlayback();
            Dir.suspend = 2;
        } else {
            Dir.suspend = 1;
        }
        if (ReplayDirHooks.camerasaverestore) ReplayDirHooks.camerasaverestore(0);
        // Without the running flag REPLAYDIR_Tick returns early, so the script's waits stand still
        // until op 1 sets it again.
        h->control.flags &= uint8_t(~REPLAYDIRF_RUNNING);
    } else if (op == 1) {
        if (!Dir.suspend) return;
        int32_t state = Dir.suspend;
        Dir.suspend = 0;
        if (ReplayDirHooks.camerasaverestore) ReplayDirHooks.camerasaverestore(1);
        h->control.flags |= REPLAYDIRF_RUNNING;
        if (state == 2) REPLAY_SetDirectorWindow(1, 0, Dir.resumestart);
    }
}

int32_t REPLAYDIR_SuspendState() { return Dir.suspend; }
int32_t REPLAYDIR_ResumeStart() { return Dir.resumestart; }

void REPLAYDIR_AutoTrigger() {
    ReplayHead *h = head();
    const GameState &g = GameArea;
    if (!h || g.status.menuopen) return;
    constexpr uint8_t WINDUP = 6;
    // A script still awaiting a mark when this phase comes is ended through script 1.
    if (g.status.phase == WINDUP && h->control.markwait) {
        REPLAYDIR_Start(1);
        REPLAYDIR_Run();
    }
    bool online = GameLoop.network != 0;
    if (Dir.trigger || Dir.armed) {
        bool input = false;
        for (const ControllerRecord &c : g.controllers)
            if (c.held || c.direction != 0x400) input = true;
        // In a network game the mouse is left out and only the controller records count.
        if (!online) {
            int32_t m[2];
            mouse(m);
            if (m[0] != Dir.savedmouse[0] || m[1] != Dir.savedmouse[1]) input = true;
        }
        // Input ends the tour in any case. Without it, command 37 keeps the tour alive, and so
        // does a person's pitcher still in this phase; otherwise it ends too.
        if (input) REPLAYDIR_TakeTrigger();
        else if (Dir.armed) return;
        else if (humanpitcher() && g.status.phase == WINDUP) return;
        else REPLAYDIR_TakeTrigger();
        return;
    }
    if (!(h->control.flags & REPLAYDIRF_RUNNING) && !g.status.replayviewing && g.status.phase == WINDUP &&
        humanpitcher()) {
        // The trigger is raised in a network game as well, but script 2 is started only outside
        // one.
        mouse(Dir.savedmouse);
        if (!online) REPLAYDIR_Start(2);
        Dir.trigger = 1;
    }
}

void REPLAYDIR_Tick(int32_t ticks) {
    ReplayHead *h = head();
    const GameState &g = GameArea;
    // An open menu or another run state freezes the waits as well as the script.
    if (!h || g.status.runstate != 1 || g.status.menuopen || !(h->control.flags & REPLAYDIRF_RUNNING)) return;
    ReplayControl &c = h->control;
    // A wait set by this run is already counted below in the same tick.
    if (c.flags & REPLAYDIRF_STARTED) REPLAYDIR_Run();
    // Only one wait is served per tick: the mark first, then the hold, then the pause.
    if (c.markwait) {
        if (REPLAYDIR_IsMarked(c.markwait)) {
            // Cleared before the run, since the script may at once ask for another mark and that
            // wait must survive.
            c.markwait = 0;
            REPLAYDIR_Run();
        } else if ((c.markcountdown = int16_t(c.markcountdown - ticks)) <= 0) {
            c.markwait = 0;
            printf("done wait\n");
            fflush(stdout);
            REPLAYDIR_Start(1);
        }
    } else if (c.holdcountdown) {
        // With 2 ticks a call, a hold of 5 goes to 3, 1 and -1 and ends on the third call. It is
        // set to 0 before the run, so a new hold set there is kept.
        if ((c.holdcountdown = int16_t(c.holdcountdown - ticks)) <= 0) {
            STATLINE_ReleaseGame();
            c.holdcountdown = 0;
            REPLAYDIR_Run();
        }
    } else if (c.pausecountdown > 0) {
        if ((c.pausecountdown = int16_t(c.pausecountdown - ticks)) <= 0) {
            c.pausecountdown = 0;
            REPLAYDIR_Run();
        }
    }
}
