// The commentary's tips: when a tip may be spoken, the per-at-bat tip stage
// that lets each kind fire once, and whether the pitch may go on while a
// tip is still heard. The stage is the commentary's own word, never the
// ball game's: nothing this machine alone knows (its tips option, volume or
// buffered speech) may reach what the simulation reads.
#pragma once
#include <cstdint>

struct PbpTipState {
    int32_t stage;       // 0 new batter .. 5 ball fielded
    int32_t lastbaseplay;
};
extern PbpTipState PbpTips;

// The tips option is on, the commentary can be heard and the game is not
// played over the network (where both machines must play alike).
int32_t PBP_TipsPossible();
// 1 when the game may go on: tips are not possible, the stage is past the
// one asked, or less than 25 ms of speech remain. Either side's skip button
// stops the stream first.
int32_t PBPT_TipFinished(int32_t stage);
void PBPT_BatterUp();                  // stage 0, last base play 19
void PBPT_RaiseStage(int32_t stage);   // the stage never goes back within an at-bat
