// For targets whose parser reads a file from disk: one scratch folder for the
// run, reachable as drive F: the way the game spells paths, removed at exit.
// Each input is written to a file there before the target reads it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plat/files.h"

inline const std::string &fuzzdiskroot() {
    static const std::string root = [] {
        char pattern[] = "/tmp/velmora-fuzz-XXXXXX";
        std::string made = mkdtemp(pattern) ? pattern : "/tmp";
        plat_setdriveroot('F', made.c_str());
        static std::string removed = made;
        atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removed, ec);
        });
        return made;
    }();
    return root;
}

// Writes the bytes as F:\name (a name without folders) and answers that path.
inline std::string fuzzdiskwrite(const char *name, const uint8_t *data, size_t size) {
    std::string native = fuzzdiskroot() + "/" + name;
    if (FILE *f = std::fopen(native.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return std::string("F:\\") + name;
}
