// The replay director: after each play it picks cameras, shows the play again
// from chosen moments (through the replay record), times the commentary,
// holds the game for a moment, and while a person's pitcher waits it runs a
// camera tour. It runs the built-in "AUTOREPLAY" script bank. It draws from
// the game's random generator and holds the game, so it belongs to the
// game's course: it runs alike in drawn and headless games, and its hooks
// (cameras, overlays, commentary) only show what it decided.
#pragma once
#include <cstdint>

#include "ingame/replay.h"
#include "tokscript/tokscript.h"

constexpr int32_t REPLAYDIR_COMMANDS = 40;
constexpr int32_t REPLAYDIR_SCRIPTS = 68;
constexpr int32_t REPLAYDIR_TOKENS = 992;
constexpr int32_t REPLAYDIR_MARKWAIT = 2000;       // ticks a script waits for a mark
extern const int16_t AutoReplayTokens[REPLAYDIR_TOKENS];
extern const uint8_t AutoReplayArgs[REPLAYDIR_COMMANDS];

// What the director shows and asks (null entries do nothing; the speech
// stream counts as idle, no camera as requested, the mouse at 0, 0).
struct ReplayDirHooksRecord {
    void (*cameralock)();
    void (*cameraunlock)();
    void (*camerarequest)(int32_t camera, int32_t delay);
    int32_t (*cameraisrequested)();
    void (*cameraloadvariant)(int32_t variant);
    void (*cameratransition)(int32_t on, int32_t camera, int32_t ticks);
    void (*camerasetparams)(int32_t a, int32_t b);
    void (*camerasaverestore)(int32_t restore);
    void (*scenereplayflag)(int32_t on);         // the scene's replay drawing flag
    void (*overlayfilterbegin)();
    void (*overlayfilterend)();
    void (*overlayfilteradd)(int32_t overlay);
    void (*pbpremarkidle)();
    void (*pbpsethold)();
    void (*pbpclearhold)();
    void (*pbpsayreplaystart)();
    void (*pbpsetpriority)(int32_t priority);
    void (*pbpreplaycue)(int32_t cue);           // the replay cue line 0 or 1
    int32_t (*speechidle)();
    void (*mouseraw)(int32_t *x, int32_t *y);
    // Each command the director carries out, with its evaluated arguments
    // (-1 the end of a script), before it runs.
    void (*trace)(int32_t command, const int16_t *args, int32_t count);
};
extern ReplayDirHooksRecord ReplayDirHooks;

void REPLAYDIR_Register();              // once per run; again does nothing
void REPLAYDIR_Reset();                 // at each ball game (REPLAY_Create)
TokScriptBank *REPLAYDIR_Bank();
void REPLAYDIR_Start(int32_t script);   // runs on the next tick (or by REPLAYDIR_Run)
void REPLAYDIR_StartAt(int32_t script, int32_t a, int32_t b);
void REPLAYDIR_SetParam(int32_t p);
void REPLAYDIR_StartEnd();
void REPLAYDIR_Run();                   // carries out commands until one stops
// Carries out one command of the bank with its evaluated arguments: 1 when
// it stops the run.
int32_t REPLAYDIR_Command(int32_t command, const int16_t *args);
// Marks -20..-13 are stored; -2 is the replay clock. op 0 store, 1 read,
// 2 clear all.
int32_t REPLAYDIR_Mark(int32_t mark, int32_t op);
int32_t REPLAYDIR_MarkValue(int32_t mark);
int32_t REPLAYDIR_IsMarked(int32_t mark);
int32_t REPLAYDIR_MarkOnce(int32_t mark);
void REPLAYDIR_MarkAll();
void REPLAYDIR_SetCamera(int32_t camera);
void REPLAYDIR_SetCameraLocked(int32_t camera);
int32_t REPLAYDIR_CurrentCamera();
void REPLAYDIR_SceneOp(int32_t op);
int32_t REPLAYDIR_SceneFlag();          // the replay drawing flag as the director left it
void REPLAYDIR_SetEndFlag(int32_t v);
int32_t REPLAYDIR_TakeEndFlag();
void REPLAYDIR_SayOnce();
void REPLAYDIR_CommentCue(int32_t op, int32_t cue);
void REPLAYDIR_TakeTrigger();
int32_t REPLAYDIR_Triggered();
void REPLAYDIR_Suspend(int32_t op);     // 0 a menu replay starts, 1 it ends
void REPLAYDIR_AutoTrigger();           // per logic tick, after the controllers were polled
// The game loop's duty each logic tick: the started script, the awaited
// mark, the hold and the wait.
void REPLAYDIR_Tick(int32_t ticks);
int32_t REPLAYDIR_SuspendState();
int32_t REPLAYDIR_ResumeStart();
