// The library's page allocator: committed pages straight from the system, for
// the lock pool and the file layer, which must not depend on memory classes.
#pragma once
#include <cstdint>

// Rounds *count up to whole pages, writes it back and answers a committed,
// read-write block of that size, or null.
void *allocpages(uint32_t *count);
void freepages(void *block);
