/*
 * Computes the CRC a byte at a time from a 256-entry table built at compile time.
 */
#include "cmn/crc.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> maketable() {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint16_t c = static_cast<uint16_t>(i);
        // Eight shifts fold one byte: entry 128 reaches 1 after seven and becomes 0xA001 on the
        // eighth.
        for (int b = 0; b < 8; b++)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint16_t, 256> CrcTable = maketable();

}  // namespace

// A length of 0 answers crc unchanged.
uint16_t crcupdate(uint16_t crc, const void *buffer, uint32_t length) {
    const uint8_t *p = static_cast<const uint8_t *>(buffer);
    for (uint32_t i = 0; i < length; i++)
        crc = static_cast<uint16_t>((crc >> 8) ^ CrcTable[(crc ^ p[i]) & 0xFF]);
    return crc;
}

uint16_t crcblock(const void *buffer, uint32_t length) { return crcupdate(CRC_START, buffer, length); }
