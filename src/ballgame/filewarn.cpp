/*
 * Keeps the latest warning in one shared buffer, cut at 1023 characters, before counting it and
 * printing that copy.
 */
#include "ballgame/filewarn.h"

#include <cstdarg>
#include <cstdio>

char GAME_LastWarning[1024];
int32_t GAME_WarningCount;

void GAME_FileWarning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(GAME_LastWarning, sizeof GAME_LastWarning, format, args);
    va_end(args);
    ++GAME_WarningCount;
    fprintf(stderr, "velmora: warning: %s\n", GAME_LastWarning);
}
