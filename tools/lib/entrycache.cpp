// The data tool's caches of slow-to-make entries (spoken clips, sound banks,
// the speech set): a count, then each entry's name and bytes, written to a
// temporary file and renamed over the old one, so that a run cut short
// leaves the last whole cache or none.
#include <unistd.h>

#include <cstdio>

#include "datatool.h"

bool TOOL_ReadEntryCache(const std::string &path, std::vector<ToolEntry> &out) {
    FILE *f = path.empty() ? nullptr : fopen(path.c_str(), "rb");
    if (!f) return false;
    uint32_t n = 0;
    bool ok = fread(&n, 4, 1, f) == 1 && n < 1000;
    for (uint32_t i = 0; ok && i < n; ++i) {
        uint32_t a = 0, b = 0;
        ok = fread(&a, 4, 1, f) == 1 && a < 256;
        std::string name(ok ? a : 0, ' ');
        ok = ok && fread(name.data(), 1, a, f) == a && fread(&b, 4, 1, f) == 1 && b < (1u << 30);
        ToolBytes data(ok ? b : 0);
        ok = ok && (b == 0 || fread(data.data(), 1, b, f) == b);
        if (ok) out.push_back({name, std::move(data)});
    }
    fclose(f);
    if (!ok) out.clear();
    return ok;
}

void TOOL_WriteEntryCache(const std::string &path, const std::vector<ToolEntry> &files) {
    if (path.empty()) return;
    std::string tmp = path + "." + std::to_string(getpid());
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f) return;
    uint32_t n = uint32_t(files.size());
    bool ok = fwrite(&n, 4, 1, f) == 1;
    for (const ToolEntry &e : files) {
        uint32_t a = uint32_t(e.name.size()), b = uint32_t(e.data.size());
        ok = ok && fwrite(&a, 4, 1, f) == 1 && fwrite(e.name.data(), 1, a, f) == a && fwrite(&b, 4, 1, f) == 1 &&
             (b == 0 || fwrite(e.data.data(), 1, b, f) == b);
    }
    if (fclose(f) == 0 && ok) rename(tmp.c_str(), path.c_str());
    else unlink(tmp.c_str());
}
