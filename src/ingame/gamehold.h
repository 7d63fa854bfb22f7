// The game hold: while it is set the game's tick adds no game time, the loop
// polls no controllers and the game sound plays nothing. The replay
// director's commands and the end of its scripts set and release it; the
// game's start releases it. The flag is read by the 100 Hz tick on the timer
// thread, so it is one atomic word written by the main thread only.
//
// The skippable wait follows a spoken tip: the next 99 timer ticks add no
// game time whatever the player does, then the logic ticks wait while the
// speech plays, and the skip button cuts the speech short. The timer side
// (pass and wait) is written by the timer thread once a wait has started.
#pragma once
#include <cstdint>

void STATLINE_HoldGame();
void STATLINE_ReleaseGame();
int32_t STATLINE_GameHeld();   // 1 while held

void STATLINE_StartSkipWait();
void STATLINE_CancelSkipWait();
int32_t STATLINE_SkipWaitTimerTick(int32_t n);   // non-zero: this timer tick adds no game time
int32_t STATLINE_SkipWaitActive();               // non-zero: skip this logic tick
int32_t STATLINE_SkipWaitStep();
// The speech stream the wait watches, filled by the commentary (which lives
// above); the defaults have nothing playing.
struct StatlineSpeechOps {
    int32_t (*idle)();   // non-zero: nothing left to play
    void (*stop)();
};
extern StatlineSpeechOps StatlineSpeech;
extern const StatlineSpeechOps StatlineSpeechDefaults;

// Puts the hold's and the wait's entries into the ball game's service
// table (after the game's set-up, which puts back the headless defaults).
void STATLINE_MergeHoldServices();
