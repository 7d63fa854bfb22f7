#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plat/system.h"

// The large-page hint covers only whole large pages inside the block: a block
// holding none is refused, and an advised block keeps its bytes and stays
// writable whether the system takes the hint or not.
TEST(PlatLargePages, OnlyWholeLargePagesInsideTheBlockAreAdvised) {
    EXPECT_FALSE(plat_advisehugepages(nullptr, 4 * PLAT_LARGEPAGE));
    auto *block = static_cast<uint8_t *>(aligned_alloc(PLAT_LARGEPAGE, 2 * PLAT_LARGEPAGE));
    ASSERT_NE(block, nullptr);
    memset(block, 0x5A, 2 * PLAT_LARGEPAGE);
    // Short of a whole page, from its start or from just past it.
    EXPECT_FALSE(plat_advisehugepages(block, PLAT_LARGEPAGE - 1));
    EXPECT_FALSE(plat_advisehugepages(block + 1, 2 * PLAT_LARGEPAGE - 2));
    plat_advisehugepages(block, 2 * PLAT_LARGEPAGE);
    for (size_t i = 0; i < 2 * PLAT_LARGEPAGE; i += 4093)
        ASSERT_EQ(block[i], 0x5A) << i;
    block[PLAT_LARGEPAGE + 7] = 1;
    EXPECT_EQ(block[PLAT_LARGEPAGE + 7], 1);
    free(block);
}
