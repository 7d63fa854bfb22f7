// One running copy of the game: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the system's temporary folder), held until the
// process ends. A second copy asks the first to raise its window and ends;
// the first answers from its window thread, so a copy that holds the lock
// but no longer runs its window is found out.
#pragma once
#include <cstdint>

enum : int32_t {
    PLAT_INSTANCE_FIRST = 1,
    PLAT_INSTANCE_RUNNING = 0,
    PLAT_INSTANCE_NOLOCK = -1,
    PLAT_INSTANCE_UNANSWERED = -2,
};
// How long a second copy waits for the first one's answer.
constexpr uint32_t PLAT_INSTANCE_WAITMS = 3000;

// FIRST when this process now holds the lock named by title; RUNNING when
// another process holds it and answered the request to raise its window;
// UNANSWERED when the holder did not answer within PLAT_INSTANCE_WAITMS (or
// cannot be reached); NOLOCK when no lock file could be made (the caller
// goes on as the only copy). Calling it again in the holding process
// answers FIRST.
int32_t plat_singleinstance(const char *title);
// True once after another copy asked this one to come to the front.
bool plat_raiserequested();
// Answers a waiting second copy that this one is alive (the window thread
// calls it as it runs); nothing when none waits.
void plat_answerraise();
// The lock file's path of the last call, "" before one.
const char *plat_instancelockpath();
// The process that held the lock at the last call that found it held, else 0.
int32_t plat_instanceholder();
