// The registry store as the game reads it: a text file of keys and values
// written by the data tool, opened read-only for each read.
//
//   [SOFTWARE\Korvex\Velmora]
//   Install Dir=s:/home/me/velmora
//   Hardware=d:1
//
// The file is $VELMORA_REGISTRY when set, else velmora/registry under
// $XDG_CONFIG_HOME (or ~/.config).
#pragma once
#include <cstdint>
#include <string>

std::string REG_StorePath();

// A text value is copied with its NUL, a number as four little-endian bytes.
// 1 when read; 0 when the store, the key or the value is missing, or the
// value does not fit the buffer whole.
int32_t REG_ReadValue(const char *key, const char *value, void *buffer, uint32_t size);
int32_t REG_ReadProgramValue(const char *value, void *buffer, uint32_t size);   // the program's key
