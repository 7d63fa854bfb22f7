// The data tool's library: writers for the formats the game reads (archives
// in both header forms, packed data, the data-file trailer). The command-line
// tool builds the install folder with it; tests build their fixtures with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using ToolBytes = std::vector<uint8_t>;

struct ToolEntry {
    std::string name;
    ToolBytes data;
};

// An archive of the entries in order, in BIG_COMPACT (1) or BIG_BIGF (2)
// form; empty when the entries do not fit the form (the compact form holds
// offsets and sizes below 16 MiB and a header below 64 KiB).
ToolBytes TOOL_WriteArchive(const std::vector<ToolEntry> &entries, uint32_t form);

// Packers; each answers a whole packed block that unpack turns back into the
// data. Huffman takes the code 0x30, 0x32 or 0x34 (with running-sum passes).
ToolBytes TOOL_PackLZ(const uint8_t *data, uint32_t length);
ToolBytes TOOL_PackRLE(const uint8_t *data, uint32_t length);
ToolBytes TOOL_PackHuff(const uint8_t *data, uint32_t length, uint32_t code);
ToolBytes TOOL_PackBTree(const uint8_t *data, uint32_t length);
inline ToolBytes TOOL_PackLZ(const ToolBytes &d) { return TOOL_PackLZ(d.data(), uint32_t(d.size())); }
inline ToolBytes TOOL_PackRLE(const ToolBytes &d) { return TOOL_PackRLE(d.data(), uint32_t(d.size())); }
inline ToolBytes TOOL_PackHuff(const ToolBytes &d, uint32_t code) {
    return TOOL_PackHuff(d.data(), uint32_t(d.size()), code);
}
inline ToolBytes TOOL_PackBTree(const ToolBytes &d) { return TOOL_PackBTree(d.data(), uint32_t(d.size())); }

// The data followed by its "CRCF" trailer.
ToolBytes TOOL_AddCrcTrailer(const ToolBytes &data);

// Bit writer for the Huffman stream, most significant bit first.
struct ToolBits {
    ToolBytes bytes;
    uint32_t acc = 0;
    int32_t count = 0;
    void put(uint32_t value, int32_t n);
    void number(uint32_t value);   // k zeros, a one, k + 2 bits
    void flush();
};

// Native file helpers of the tool.
bool TOOL_ReadFile(const char *path, ToolBytes *data);
bool TOOL_WriteFile(const char *path, const ToolBytes &data);
