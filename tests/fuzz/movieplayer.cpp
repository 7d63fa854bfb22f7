// fuzz-deps: audio
// A whole ".MAD" file from outside (tags, chunk sizes, headers, coded
// pictures, sound chunks) played headless on the manual clock with its
// frames thrown away: the player ends, and every block it reserved is free.
#include "audio/movie.h"
#include "cmn/memory.h"
#include "fuzz.h"
#include "fuzzdisk.h"
#include "plat/clock.h"
#include "win/filedev.h"
#include "win/files.h"
#include "win/threads.h"

namespace {
void none() {}
void open(int32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t method() { return 0; }
void show(const uint32_t *, int32_t, uint32_t) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static bool started = [] {
        initthreads();
        initdefaultmem();
        initfiletable(0);
        FILE_init(0, 0);
        plat_setclockbackend(plat_manualclock());
        MovieOutput = MovieOutputTable{none, open, method, show, none};
        return true;
    }();
    (void)started;
    std::string path = fuzzdiskwrite("movie.mad", data, size);
    int32_t before = getlargestfree();
    MOVIE_PlayFile(path.c_str(), 0);
    if (getlargestfree() != before)
        __builtin_trap();
    return 0;
}
