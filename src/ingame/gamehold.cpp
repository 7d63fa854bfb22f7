#include "ingame/gamehold.h"

#include <atomic>

#include "ballgame/services.h"

namespace {
std::atomic<int32_t> Held{0};
}

void STATLINE_HoldGame() { Held.store(1, std::memory_order_relaxed); }
void STATLINE_ReleaseGame() { Held.store(0, std::memory_order_relaxed); }
int32_t STATLINE_GameHeld() { return Held.load(std::memory_order_relaxed); }

void STATLINE_MergeHoldServices() {
    GameServices hold{};
    hold.statlinegameheld = STATLINE_GameHeld;
    hold.statlinereleasegame = STATLINE_ReleaseGame;
    GAME_MergeServices(&hold);
}
