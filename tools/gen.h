// The data tool's generators: text tables from the text sources, the player
// file from a seed, and the registry store of a default install. Tests use
// the same routines for their fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A text table file: N little-endian offsets, then the NUL-terminated texts.
std::vector<uint8_t> GEN_TextTable(const std::vector<std::string> &texts);

// Reads a text source (see tools/text/README) and gives the texts of one
// language (0 English, 1 Spanish), one per id. False with a message when the
// source is malformed or a text is too long for its entry.
bool GEN_ReadTextSource(const std::string &path, int32_t language, std::vector<std::string> &texts,
                        std::string &error);

// A complete "zplayers.att" of 825 invented players, 363 of them pitchers
// with long records, spread over the built-in rosters; the same seed always
// gives the same bytes.
std::vector<uint8_t> GEN_PlayerFile(uint32_t seed);

// Writes a registry store holding the given values of one key: a value is
// (name, "s:text") or (name, "d:number").
bool GEN_WriteRegistry(const std::string &path, const std::string &key,
                       const std::vector<std::pair<std::string, std::string>> &values);
// The values of a default install in the given folder, everything installed.
std::vector<std::pair<std::string, std::string>> GEN_DefaultInstallValues(const std::string &folder);

bool GEN_WriteFile(const std::string &path, const std::vector<uint8_t> &bytes);
