// One running copy of the game: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the system's temporary folder), held until the
// process ends. A second copy asks the first to raise its window and ends.
#pragma once
#include <cstdint>

enum : int32_t { PLAT_INSTANCE_FIRST = 1, PLAT_INSTANCE_RUNNING = 0, PLAT_INSTANCE_NOLOCK = -1 };

// FIRST when this process now holds the lock named by title; RUNNING when
// another process holds it (that process has been asked to raise its
// window); NOLOCK when no lock file could be made (the caller goes on as
// the only copy). Calling it again in the holding process answers FIRST.
int32_t plat_singleinstance(const char *title);
// True once after another copy asked this one to come to the front.
bool plat_raiserequested();
// The lock file's path of the last call, "" before one.
const char *plat_instancelockpath();
