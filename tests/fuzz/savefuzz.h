// Shared by the save readers' targets: a save file is large, so an input
// either is the file itself (first byte 0) or patches a sound file that the
// target builds (first byte 1: with the checksum put right after, so the
// checks behind it are reached; 2: without). A patch is a 3-byte big-endian
// offset (taken modulo the file's size) and the byte to put there.
//
// Patches go into one working copy of the sound file, kept in a memory
// block as a load holds it, and are taken back after the input; the
// checksum is moved by the patches' differences. So an input costs what the
// checks behind it cost, not a copy and a sum of the whole file.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "fuzz.h"

inline void fuzzsaves() {
    fuzzquiet();
    if (!memisinitialised()) initdefaultmem();
}

// The byte-sum checksum of the saves: the sum of every byte before the
// file's last four, stored in them.
inline uint32_t fuzzbytesum(const uint8_t *bytes, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < size; ++i) sum += bytes[i];
    return sum;
}

inline void fuzzfixsum(std::vector<uint8_t> &file) {
    if (file.size() < 4) return;
    put_le32(file.data() + file.size() - 4, fuzzbytesum(file.data(), file.size()));
}

struct FuzzSaveFile {
    uint8_t *work = nullptr;      // the sound file, patched during one input
    uint32_t size = 0;
    uint32_t sum = 0;             // of the sound file
    std::vector<std::pair<uint32_t, uint8_t>> undo;
    std::vector<uint8_t> whole;   // an input that is the file itself

    explicit FuzzSaveFile(const std::vector<uint8_t> &sound) {
        size = uint32_t(sound.size());
        work = static_cast<uint8_t *>(reservememadr("fuzzsave", size ? size : 1, 0));
        if (size) memcpy(work, sound.data(), size);
        sum = size >= 4 ? fuzzbytesum(work, size) : 0;
    }

    // The file an input stands for, or null for an input of no form.
    // checksummed: the file ends in the byte-sum, to be kept right when
    // the input asks for it.
    const uint8_t *begin(const uint8_t *data, size_t n, bool checksummed, uint32_t *length) {
        undo.clear();
        if (n == 0 || data[0] > 2 || !work) return nullptr;
        if (data[0] == 0) {
            whole.assign(data + 1, data + n);
            *length = uint32_t(whole.size());
            return whole.data();
        }
        uint32_t moved = 0;
        for (size_t i = 1; i + 4 <= n; i += 4) {
            uint32_t at = get_be24(data + i) % size;
            undo.emplace_back(at, work[at]);
            if (at + 4 < size) moved += uint32_t(data[i + 3]) - work[at];
            work[at] = data[i + 3];
        }
        if (checksummed && data[0] == 1 && size >= 4) {
            for (uint32_t k = 0; k < 4; ++k) undo.emplace_back(size - 4 + k, work[size - 4 + k]);
            put_le32(work + size - 4, sum + moved);
        }
        *length = size;
        return work;
    }

    // Puts the sound file back after an input, in reverse order.
    void end() {
        for (size_t i = undo.size(); i-- > 0;) work[undo[i].first] = undo[i].second;
        undo.clear();
    }
};
