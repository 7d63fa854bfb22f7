/*
 * Sizes page requests and passes them, and their release, straight to the platform layer.
 */
#include "cmn/pages.h"

#include "plat/system.h"

void *allocpages(uint32_t *count) {
    uint64_t page = plat_pagesize();
    uint64_t size = (uint64_t(*count) + page - 1) / page * page;
    if (size == 0)
        size = page;
    // The rounded size must still fit the 32-bit count.
    if (size > 0xFFFFFFFFu)
        return nullptr;
    void *block = plat_allocpages(size);
    if (block)
        *count = static_cast<uint32_t>(size);
    return block;
}

void freepages(void *block) { plat_freepages(block); }
