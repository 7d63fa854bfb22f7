// The pitch and the umpire's call: from the batter standing in until a
// pitch is called (states 3..10), with the per-pitch reset, the delivery,
// the release, the strike-zone cell and the contact. The ball in play, the
// walk and the end of a play follow in playend.h.
#pragma once
#include <cstdint>

void PLAY_InstallPitchStates();   // states 3..10 into the table

void PLAY_ResetPitch();
// The computer manager's order for the coming pitch (GameArea.pitchorder:
// 5 pitch-out, 7 intentional walk), set before each pitch by the computer
// manager; rules installed in these two seams take the place of his.
extern int32_t (*PLAY_PitchOutRule)();
extern int32_t (*PLAY_WalkRule)();
void PLAY_CpuPitchOrder();
void PLAY_StartDelivery(int32_t windup);
// The cell the pitch crossed: high nibble column 0..15 from the left edge,
// low nibble row 0..15 from the bottom.
uint8_t PLAY_StrikeZoneCell();
void PLAY_ShowPitchSpeed();
void PLAY_CallReaction();
void PLAY_Contact();

// Pick-off moves. The computer's choice of a runner to throw at from the
// runners' leads (distance off the base less its allowance; below -8 means
// not leading off) and the pitcher's pick-off rating 0..255: base 1..3, or
// 19 for none. PLAY_RunnerLead is the runner code's answer for a base (-99
// while no runner leads off there).
uint8_t PLAY_CpuPickoffChoice(const int32_t lead[3], int32_t rating, int32_t skill);
extern int32_t (*PLAY_RunnerLead)(int32_t base);
void PLAY_CpuPickoff();
// 1 when the throw before the pitch has started (and state 6 follows).
int32_t PLAY_PickoffCheck();
// The umpire's watch sequence for a runner on base 0..3.
int32_t PLAY_UmpireWatchSeq(int32_t base);

void PLAY_PrePitch();
void PLAY_PitchSelect();
void PLAY_Windup();
void PLAY_PickoffThrow();
void PLAY_PitchInFlight();
void PLAY_CallStrike();
void PLAY_CallBall();
void PLAY_AfterCall();
