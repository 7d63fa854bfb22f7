// A fresh folder for one test, reachable as a drive letter the way the game
// spells paths, removed again afterwards.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/files.h"

struct TempFolder {
    std::string native;
    char letter;
    explicit TempFolder(char drive = 'T') : letter(drive) {
        char pattern[] = "/tmp/velmora-XXXXXX";
        native = mkdtemp(pattern);
        plat_setdriveroot(letter, native.c_str());
    }
    ~TempFolder() {
        plat_setdriveroot(letter, nullptr);
        std::error_code ec;
        std::filesystem::remove_all(native, ec);
    }
    // "T:\name" for a name relative to the folder (backslashes as given).
    std::string path(const std::string &name) const { return std::string(1, letter) + ":\\" + name; }
    std::string nativepath(const std::string &name) const { return native + "/" + name; }
    void write(const std::string &name, const std::vector<uint8_t> &bytes) const {
        std::filesystem::path p = nativepath(name);
        std::filesystem::create_directories(p.parent_path());
        FILE *f = std::fopen(p.c_str(), "wb");
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void write(const std::string &name, const std::string &text) const {
        write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
};
