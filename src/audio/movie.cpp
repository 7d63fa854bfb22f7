#include "audio/movie.h"

#include <cstdio>

#include "plat/files.h"

const char *const MovieClipNames[MOVIE_CLIPS] = {"ZZLGE.MAD", "ZZMTN.MAD", "ZZSND.MAD", "ZZSTD.MAD"};

namespace {
char Folder[256] = "";
bool exists(const char *path) {
    PlatFile f = plat_fileopen(path, PLAT_READ, PLAT_SHAREREAD, PLAT_OPENEXISTING, 0);
    if (f == PLAT_NOFILE)
        return false;
    plat_fileclose(f);
    return true;
}
}  // namespace

void MOVIE_SetFolder(const char *folder) { snprintf(Folder, sizeof Folder, "%s", folder ? folder : ""); }

void MOVIE_PlayIntro() {}

int32_t MOVIE_PlayClip(int32_t n) {
    if (n < 0 || n >= MOVIE_CLIPS)
        return 1;
    char path[300];
    snprintf(path, sizeof path, "%s\\%s", Folder, MovieClipNames[n]);
    return Folder[0] && exists(path) ? 0 : 1;
}
