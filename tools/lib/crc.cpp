/*
 * Appends a checksum trailer to a byte buffer, and reads or writes whole binary files, answering
 * false on failure.
 */
#include <cstdio>

#include "cmn/bytes.h"
#include "cmn/crc.h"
#include "datatool.h"

ToolBytes TOOL_AddCrcTrailer(const ToolBytes &data) {
    ToolBytes out = data;
    uint8_t trailer[12] = {'C', 'R', 'C', 'F', 0, 0, 0, 0};
    // The checksum covers the data alone; trailer bytes 4 to 7 stay zero.
    put_le32(trailer + 8, crcblock(data.data(), uint32_t(data.size())));
    out.insert(out.end(), trailer, trailer + 12);
    return out;
}

bool TOOL_ReadFile(const char *path, ToolBytes *data) {
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    data->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        data->insert(data->end(), buf, buf + n);
    // fread gives 0 at the end and on error alike; after an error, data keeps the bytes read so
    // far.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool TOOL_WriteFile(const char *path, const ToolBytes &data) {
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose stands first so it runs even after a short write; its flush can still fail.
    return std::fclose(f) == 0 && ok;
}
