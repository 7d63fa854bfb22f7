#include "ingame/gamehold.h"

#include <atomic>

#include "ballgame/services.h"
#include "ingame/pad.h"

namespace {
std::atomic<int32_t> Held{0};

// pass counts the timer ticks still free to run (0 after a start: the very
// next one already waits), wait the timer ticks still to hold; enable keeps
// the logic ticks waiting for the speech once the timer side is done.
std::atomic<int32_t> Pass{0}, Wait{0}, Enable{0};

constexpr int32_t SKIP = 27;   // the skip condition of the general test

int32_t nothingplays() { return 1; }
void nostop() {}

int32_t pausestep(int32_t decrease) { return decrease ? STATLINE_SkipWaitTimerTick(1) : STATLINE_SkipWaitActive(); }
}  // namespace

const StatlineSpeechOps StatlineSpeechDefaults = {nothingplays, nostop};
StatlineSpeechOps StatlineSpeech = StatlineSpeechDefaults;

void STATLINE_HoldGame() { Held.store(1, std::memory_order_relaxed); }
void STATLINE_ReleaseGame() { Held.store(0, std::memory_order_relaxed); }
int32_t STATLINE_GameHeld() { return Held.load(std::memory_order_relaxed); }

void STATLINE_StartSkipWait() {
    Pass.store(0, std::memory_order_relaxed);
    Wait.store(100, std::memory_order_relaxed);
    Enable.store(1, std::memory_order_release);
}

void STATLINE_CancelSkipWait() { Enable.store(0, std::memory_order_relaxed); }

int32_t STATLINE_SkipWaitTimerTick(int32_t n) {
    int32_t pass = Pass.load(std::memory_order_relaxed) - n;
    if (pass >= 0) {
        Pass.store(pass, std::memory_order_relaxed);
        return 0;
    }
    Pass.store(-1, std::memory_order_relaxed);
    int32_t wait = Wait.load(std::memory_order_relaxed) - n;
    if (wait >= 0) {
        Wait.store(wait, std::memory_order_relaxed);
        return wait;
    }
    Wait.store(0, std::memory_order_relaxed);
    return 0;
}

int32_t STATLINE_SkipWaitActive() {
    if (Pass.load(std::memory_order_relaxed) >= 0) return 0;
    if (int32_t wait = Wait.load(std::memory_order_relaxed)) return wait;
    return STATLINE_SkipWaitStep();
}

int32_t STATLINE_SkipWaitStep() {
    if (!Enable.load(std::memory_order_acquire)) return 0;
    if (INPUT_AnySide(0, TEST_GENERAL, SKIP) || INPUT_AnySide(1, TEST_GENERAL, SKIP)) StatlineSpeech.stop();
    if (!StatlineSpeech.idle()) return 1;
    Enable.store(0, std::memory_order_relaxed);
    return 0;
}

void STATLINE_MergeHoldServices() {
    GameServices hold{};
    hold.statlinegameheld = STATLINE_GameHeld;
    hold.statlinereleasegame = STATLINE_ReleaseGame;
    hold.statlinepausestep = pausestep;
    GAME_MergeServices(&hold);
}
