// Reading the timer's ticks, the single time-out, and waits in ticks. Every
// wait sleeps a millisecond at a time and runs the system tasks meanwhile.
// While no timer runs the ticks stand still, so a wait then counts ticks of
// the assumed 100 Hz on the millisecond clock instead of hanging.
#pragma once
#include <cstdint>

uint32_t getmilliseconds();
uint32_t gettimerticks();
uint32_t tickssincelast();      // ticks since its previous call
void resettimerticks();         // TimerTicks, the last-call tick and the time-out to 0
void settimeout(uint32_t ticks);
int32_t timeoutexpired();
void waittimeout();
// Waits until TimerTicks has moved on by ticks; answers by how many it overshot.
int32_t waitticks(uint32_t ticks);

// The progress of a wait in ticks, counted as described above.
struct TickWait {
    uint32_t ticks;    // TimerTicks at the start
    uint32_t ms;       // the millisecond clock at the start
};
TickWait startwait();
int32_t tickswaited(const TickWait &wait);
// One pause of a wait loop: a step on the stepping thread in step mode, else
// a millisecond's sleep.
void waitpause();

// Step mode, the deterministic clock of network tests: while it is on the
// ticks move only when the stepping thread (the one that switched it on)
// calls the step routine, which advances TimerTicks and TaskTicks by one and
// runs the timer's handlers on that thread. A wait on the stepping thread
// steps; on any other thread it sleeps until the steps reach its deadline,
// so two peers in one process share one sequence of ticks.
using StepRoutine = void (*)();
void setstepmode(StepRoutine step);   // null: off
int32_t stepmodeon();
int32_t isstepthread();               // 1 on the stepping thread while step mode is on
void stepticks(uint32_t count);       // the stepping thread only; elsewhere nothing
// A thread that takes part (a peer's own thread in a test) joins; each step
// then waits until every participant is parked in a wait for a later tick,
// so the order of what the threads do is the same on every run.
constexpr int32_t STEP_PARTICIPANTS = 8;
int32_t stepjoin();                   // 0 when all places are taken
void stepleave();
int32_t stepparked();                 // 1 while every participant is parked
int32_t stepparticipant();            // 1 on a thread that has joined
// A wait in step mode off the stepping thread: until TimerTicks reaches deadline.
void stepparkuntil(uint32_t deadline);
