// Shared by the save readers' targets: a save file is large, so an input
// either is the file itself (first byte 0) or patches a sound file that the
// target builds (first byte 1: with the checksum put right after, so the
// checks behind it are reached; 2: without). A patch is a 3-byte big-endian
// offset (taken modulo the file's size) and the byte to put there.
#pragma once
#include <cstdint>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "fuzz.h"

inline void fuzzsaves() {
    fuzzquiet();
    if (!memisinitialised()) initdefaultmem();
}

// The file an input stands for; fixsum says whether to put the trailing
// byte-sum right.
inline bool fuzzsavefile(const uint8_t *data, size_t size, const std::vector<uint8_t> &base,
                         std::vector<uint8_t> *file, bool *fixsum) {
    if (size == 0) return false;
    *fixsum = data[0] == 1;
    if (data[0] == 0) {
        file->assign(data + 1, data + size);
        return true;
    }
    if (data[0] > 2) return false;
    *file = base;
    for (size_t i = 1; i + 4 <= size; i += 4) {
        uint32_t at = get_be24(data + i) % uint32_t(file->size());
        (*file)[at] = data[i + 3];
    }
    return true;
}

inline void fuzzfixsum(std::vector<uint8_t> &file) {
    if (file.size() < 4) return;
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < file.size(); ++i) sum += file[i];
    put_le32(file.data() + file.size() - 4, sum);
}

// One input of a save target: the set-up, and the file it stands for (its
// checksum put right when asked and the file has one).
inline bool fuzzsaveinput(const uint8_t *data, size_t size, const std::vector<uint8_t> &base, bool checksummed,
                          std::vector<uint8_t> *file) {
    fuzzsaves();
    bool fix;
    if (!fuzzsavefile(data, size, base, file, &fix)) return false;
    if (fix && checksummed) fuzzfixsum(*file);
    return true;
}
