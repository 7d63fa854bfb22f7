// The end of a play (states 11..20 of the play machine): the batted ball
// followed until a fielder holds it, it goes foul or it leaves the park;
// the home run and its trot, the ground-rule double and the dead-ball
// advance; ball four and the walk; the live ball with its throws and tags
// until nothing more can happen; the play over and the field settling
// before the play is scored. Every state ends by itself: a live play that
// goes on past PLAY_LIVELIMIT ticks is over, and the play-over state goes
// on after PLAY_PLAYOVERLIMIT ticks whatever is still moving.
#pragma once
#include <cstdint>

constexpr uint32_t PLAY_FOULWAIT = 45;        // ticks a foul ball rolls before the call
constexpr uint32_t PLAY_PLAYOVERLIMIT = 600;
constexpr uint32_t PLAY_LIVELIMIT = 3600;     // ticks of a live play (states 11..18) before it is over
constexpr uint32_t PLAY_TROTLIMIT = 2700;
constexpr uint32_t PLAY_WALKWAIT = 240;       // ticks ball four and the walk wait for a motion's end

// The states into the table (the machine's own table holds them once base
// running and the scoring of a play are in).
void PLAY_InstallEndStates();

void PLAY_BallInPlay();        // 11
void PLAY_HomeRun();           // 12
void PLAY_HomeRunTrot();       // 13
void PLAY_WaitRunners();       // 14, the ground-rule double
void PLAY_DeadBallAdvance();   // 15
void PLAY_BallFour();          // 16
void PLAY_Walk();              // 17, after ball four or a hit batter
void PLAY_LiveBall();          // 18
void PLAY_PlayOver();          // 19
void PLAY_ResetField();        // 20

// "Foul": strike three stays two, a foul bunt with two strikes is a strikeout.
void PLAY_CallFoul();
// The batter hit by the pitch: his reaction, and when he was hit, "Walk",
// the fielders relax, the ball rebounds and the runners are forced.
void PLAY_HitByPitch();
// The crowd cues the controllers of a side (2: either) press.
void PLAY_ButtonCues(int32_t side);
// The director script that films a batted ball: 1 when one was started.
int32_t PLAY_ChooseBattedBallCamera();

// The play-over state's ticks (not part of the saved area: a save is taken
// between pitches, when it is 0) and the live play's.
void PLAY_ClearPlayCounters();
uint32_t PLAY_PlayOverTicks();
