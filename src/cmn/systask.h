// System tasks: short routines that every wait loop of the program runs when
// they are due, on whatever thread is waiting. There is no thread for them,
// so a routine that waits keeps the background work alive.
#pragma once
#include <atomic>
#include <cstdint>

// Called with runsystemtasks' argument and how many ticks late it runs;
// the results of one run are ORed together.
using SystemTaskRoutine = uint32_t (*)(uint32_t argument, uint32_t late);

// The main thread and network threads run the table at once, so every word
// is atomic and a task is entered only by the thread that wins its busy flag.
struct SystemTask {
    std::atomic<SystemTaskRoutine> routine{nullptr};   // null: empty slot
    std::atomic<uint32_t> period{0};                   // ticks of TaskTicks, 0 = every run
    std::atomic<uint32_t> due{0};                      // TaskTicks value it is next due at
    std::atomic<uint32_t> busy{0};                     // 1 while it runs (or its slot is filled)
};
constexpr int SYSTEMTASK_SLOTS = 16;
extern SystemTask SystemTaskTable[SYSTEMTASK_SLOTS];

// Adding a routine again reschedules it in its own slot.
void addsystemtask(SystemTaskRoutine routine, uint32_t period, uint32_t delay);
void removesystemtask(SystemTaskRoutine routine);
// Runs the due tasks at most once per TaskTicks value and answers the OR of
// their results, 0 when nothing ran.
uint32_t runsystemtasks(uint32_t argument);
// Runs the tasks until TimerTicks has moved on by ticks; answers the first
// nonzero result, else 0.
uint32_t waitsystemtasks(uint32_t ticks);
