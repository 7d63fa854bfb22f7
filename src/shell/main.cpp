// The game's entry. Until the shell is built it starts the library's first
// rungs and says what it did.
#include <cstdio>

#include "cmn/memory.h"
#include "win/threads.h"

int main() {
    initthreads();
    printf("velmora: threads started\n");
    uint32_t free = initdefaultmem();
    if (free == 0) {
        fprintf(stderr, "velmora: could not reserve the 16 MB memory class\n");
        return 1;
    }
    printf("velmora: memory class 0 \"RAM\" ready, %u bytes free\n", free);
    void *block = reservememadr("hello", 1000, 0);
    printf("velmora: reserved a named block of %d bytes, %s\n", memblocksize(block),
           validatememory() ? "guards intact" : "guard broken");
    purgememadr(block);
    printf("velmora: nothing more to do yet; exiting\n");
    return 0;
}
