// Warnings about the game's files that do not stop a game: a refused park
// played elsewhere, a refused decision table or motion bank played without.
// Each goes to stderr as one line naming the file, and the last is kept for
// whoever wants to show it.
#pragma once
#include <cstdint>

void GAME_FileWarning(const char *format, ...) __attribute__((format(printf, 1, 2)));
extern char GAME_LastWarning[1024];
extern int32_t GAME_WarningCount;   // since the program started
