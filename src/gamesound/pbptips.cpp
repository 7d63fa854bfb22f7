/*
 * Holds the at-bat's tip stage, reset by PBPT_BatterUp and raised by PBPT_RaiseStage, and has
 * PBPT_TipFinished weigh it against the speech still buffered to tell whether play may go on.
 */
#include "gamesound/pbptips.h"

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "data/nvram.h"
#include "gamesound/pbp.h"
#include "ingame/pad.h"

PbpTipState PbpTips = {0, 19};

namespace {
constexpr int32_t SKIP = 27;   // the skip condition of the general test
constexpr int32_t HEARDMS = 25;

int32_t buffered() {
    if (PbpStream.buffered) return PbpStream.buffered();
    // Without a buffered callback a busy stream counts as 1000, well above HEARDMS, so the wait
    // lasts until it is idle.
    return PbpStream.idle() ? 0 : 1000;
}
}  // namespace

int32_t PBP_TipsPossible() {
    if (GameArea.status.network || !CommentaryOn || !AudioOptions) return 0;
    return SETUP_Tips(GameSetupBlock) != 0 && PBP_CommentaryVolume() > 0 ? 1 : 0;
}

int32_t PBPT_TipFinished(int32_t stage) {
    if (!PBP_TipsPossible() || PbpTips.stage > stage) return 1;
    if (INPUT_AnySide(0, TEST_GENERAL, SKIP) || INPUT_AnySide(1, TEST_GENERAL, SKIP)) PbpStream.stop();
    return buffered() < HEARDMS ? 1 : 0;
}

void PBPT_BatterUp() { PbpTips = {0, 19}; }

void PBPT_RaiseStage(int32_t stage) {
    if (stage > PbpTips.stage) PbpTips.stage = stage;
}
