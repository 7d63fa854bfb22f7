// Whole-file reads and writes for the shell's loaders, by the game's
// Windows-style paths. Stands in front of the library's file layer: it
// turns backslashes into slashes and nothing more.
#pragma once
#include <cstdint>
#include <vector>

// 1 with the file's bytes; 0 when it does not open, cannot be read whole or
// is longer than limit (a longer file is no file of that kind).
int32_t SHELL_LoadWhole(const char *path, std::vector<uint8_t> &bytes, uint32_t limit);
// Opens for reading and reads at most size bytes: the count read, -1 when
// the file does not open.
int32_t SHELL_ReadStart(const char *path, void *buffer, uint32_t size);
// Creates or opens for writing without truncating and writes the bytes at
// the start: 1 when all were written.
int32_t SHELL_WriteStart(const char *path, const void *buffer, uint32_t size);
