#include "audio/movie.h"

#include "plat/files.h"
#include "shell/paths.h"

const char *const MovieClipNames[MOVIE_CLIPS] = {"ZZLGE.MAD", "ZZMTN.MAD", "ZZSND.MAD", "ZZSTD.MAD"};

namespace {
bool exists(const char *path) {
    PlatFile f = plat_fileopen(path, PLAT_READ, PLAT_SHAREREAD, PLAT_OPENEXISTING, 0);
    if (f == PLAT_NOFILE)
        return false;
    plat_fileclose(f);
    return true;
}
}  // namespace

void MOVIE_PlayIntro() {}

int32_t MOVIE_PlayClip(int32_t n) {
    if (n < 0 || n >= MOVIE_CLIPS)
        return 1;
    return exists(PATH_Intro(MovieClipNames[n])) ? 0 : 1;
}
