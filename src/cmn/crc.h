// The CRC that guards data files: CRC-16 of the reflected polynomial 0xA001,
// started at 0xFBEA, no final XOR. A file's trailer stores it over every byte
// before the trailer.
#pragma once
#include <cstdint>

constexpr uint16_t CRC_START = 0xFBEA;

uint16_t crcblock(const void *buffer, uint32_t length);
// Continues a CRC over more bytes, for data that arrives in pieces.
uint16_t crcupdate(uint16_t crc, const void *buffer, uint32_t length);
