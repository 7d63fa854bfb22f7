/*
 * Writes bytes to disk as they are or a registry store as text, and builds the list of values a
 * default install puts in such a store; both writers replace an existing file and return false on
 * failure.
 */
#include <cstdio>
#include <fstream>

#include "gen.h"

bool GEN_WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first so that it runs even after a short write, and a failure to flush the
    // buffered bytes counts too.
    return fclose(f) == 0 && ok;
}

bool GEN_WriteRegistry(const std::string &path, const std::string &key,
                       const std::vector<std::pair<std::string, std::string>> &values) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    out << "[" << key << "]\n";
    for (auto &[name, value] : values) out << name << "=" << value << "\n";
    return bool(out.flush());
}

std::vector<std::pair<std::string, std::string>> GEN_DefaultInstallValues(const std::string &folder) {
    std::vector<std::pair<std::string, std::string>> v = {
        {"CD Drive", "s:D:\\"},
        {"Install Dir", "s:" + folder},
        {"Language", "s:english"},
        {"Grodex Driver", "s:softtri"},
        {"3D Card", "s:software"},
    };
    for (const char *flag : {"Hardware", "Frontend", "Music", "Pa", "Photo", "Sfx", "Speech", "Video"})
        v.emplace_back(flag, "d:1");
    return v;
}
