/*
 * Packs named entries into one archive in memory: a header, a directory of offset, size and name,
 * then the data in the order given. One pass over the entries sizes the archive and a second fills
 * it, so both must round alike. An empty result means a bad alignment or an archive too big for
 * its form.
 */
#include <cstring>

#include "cmn/bytes.h"
#include "datatool.h"

ToolBytes TOOL_WriteArchive(const std::vector<ToolEntry> &entries, uint32_t form) {
    return TOOL_WriteAlignedArchive(entries, form, 1);
}

ToolBytes TOOL_WriteAlignedArchive(const std::vector<ToolEntry> &entries, uint32_t form, uint32_t align) {
    if (align == 0 || (align & (align - 1)))
        return {};
    // Rounds up to a multiple of align by masking, which needs a power of two: with 4, 13 becomes
    // 16.
    auto up = [align](uint64_t v) { return (v + align - 1) & ~uint64_t(align - 1); };
    const bool compact = form == 1;
    uint64_t hlen = compact ? 6 : 16;
    for (const ToolEntry &e : entries)
        hlen += e.name.size() + (compact ? 7 : 9);
    uint64_t total = up(hlen);
    for (const ToolEntry &e : entries)
        total = up(total + e.data.size());
    // No offset or size exceeds total, so testing it covers each 24-bit field.
    if (compact && (hlen - 4 > 0xFFFF || total > 0xFFFFFF || entries.size() > 0xFFFF))
        return {};
    if (!compact && total > 0xFFFFFFFFull)
        return {};
    ToolBytes out(total);
    uint8_t *p = out.data();
    if (compact) {
        p[0] = 0xC0;
        p[1] = 0xFB;
        put_be16(p + 2, uint32_t(hlen - 4));
        put_be16(p + 4, uint32_t(entries.size()));
    } else {
        std::memcpy(p, "BIGF", 4);
        put_be32(p + 4, uint32_t(total));   // the archive's size; readers skip it
        put_be32(p + 8, uint32_t(entries.size()));
        put_be32(p + 12, uint32_t(hlen));
    }
    uint64_t at = compact ? 6 : 16, data = up(hlen);
    for (const ToolEntry &e : entries) {
        if (compact) {
            put_be24(p + at, uint32_t(data));
            put_be24(p + at + 3, uint32_t(e.data.size()));
            at += 6;
        } else {
            put_be32(p + at, uint32_t(data));
            put_be32(p + at + 4, uint32_t(e.data.size()));
            at += 8;
        }
        std::memcpy(p + at, e.name.c_str(), e.name.size() + 1);
        at += e.name.size() + 1;
        if (!e.data.empty())
            std::memcpy(p + data, e.data.data(), e.data.size());
        data = up(data + e.data.size());
    }
    return out;
}
