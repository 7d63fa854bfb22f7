/*
 * Pins the CRC to known values.
 */
#include "cmn/crc.h"

#include <gtest/gtest.h>

TEST(Crc, KnownValuesAndPieces) {
    EXPECT_EQ(crcblock("abc", 3), 0x535A);
    EXPECT_EQ(crcblock("", 0), 0xFBEA);   // nothing: the start value
    const char text[] = "The quick brown fox jumps over the lazy dog";
    uint16_t whole = crcblock(text, sizeof(text) - 1);
    // The remaining 33 characters, without the terminating zero, continue from the first ten's
    // result.
    EXPECT_EQ(crcupdate(crcblock(text, 10), text + 10, sizeof(text) - 11), whole);
    EXPECT_NE(crcblock("abd", 3), 0x535A);
}
