// Named blocks in memory classes: every allocation of the program is a block
// of a class the library manages itself, with a guard behind the caller's
// bytes and the block's name, so an overrun or a leak can be found by
// walking the class.
#pragma once
#include <cstdint>

// Memory type bits (the word passed to every allocating call).
enum : uint32_t {
    MEM_CLASSMASK = 0x0F,
    MEM_HIGH = 0x10,        // from the high end of the class
    MEM_LARGEST = 0x20,     // largest fit instead of first fit
    MEM_ZEROWORD = 0x800,   // the trailer's fourth word is 0
};

// Block flags beyond the type bits.
enum : uint32_t {
    MB_NAMED = 0x100,
    MB_GUARD = 0x200,
    MB_FILELINE = 0x400,
    MB_FREE = 0x4000,
    MB_BOUNDARY = 0x8000,
};

constexpr int32_t MEM_CLASSES = 16;

extern uint32_t DefaultMemType;

uint32_t initmem(uint32_t size);
uint32_t initdefaultmem();          // initmem(16,777,216)
void deinitmem();
bool memisinitialised();            // MemPool exists

uint32_t creatememclass(int32_t classnumber, const char *name, void *base, uint32_t size, uint32_t granularity,
                        uint32_t alignment, uint32_t trailersize, int32_t guard, int32_t fileline, int32_t names,
                        int32_t locked);
int32_t getfreememclass();
int32_t deletememclass(int32_t classnumber);

void *reservememadr(const char *name, int32_t size, uint32_t type);
int32_t purgememadr(void *block);
void *resizememadr(void *block, int32_t newsize);
int32_t memblocksize(const void *block);
const char *memblockname(const void *block);
uint32_t memblocktype(const void *block);
int32_t getlargestfree();
int32_t getlargestfreeinclass(uint32_t type);
int32_t validatememclass(int32_t classnumber);
int32_t validatememory();

void movememory(const void *source, void *destination, uint32_t count);
void memcopy32(const void *source, void *destination, uint32_t count);
void memcopyfpu(const void *source, void *destination, uint32_t count);
void memcopyfild(const void *source, void *destination, uint32_t count);
void memcopymmx(const void *source, void *destination, uint32_t count);
void clearmemory(void *destination, uint32_t count);
void fillmemory(void *destination, uint32_t count, uint8_t value);
void fillmemory16(void *destination, uint32_t count, uint16_t value);
void fillmemory32(void *destination, uint32_t count, uint32_t pattern);
