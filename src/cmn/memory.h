// Named blocks in memory classes: every allocation of the program is a block
// of a class the library manages itself, with a guard behind the caller's
// bytes and the block's name, so an overrun or a leak can be found by
// walking the class.
#pragma once
#include <cstdint>

// Memory type bits (the word passed to every allocating call).
constexpr uint32_t MEM_CLASSMASK = 0x0F;
constexpr uint32_t MEM_HIGH = 0x10;        // from the high end of the class
constexpr uint32_t MEM_LARGEST = 0x20;     // largest fit instead of first fit
constexpr uint32_t MEM_ZEROWORD = 0x800;   // the trailer's fourth word is 0

// Block flags beyond the type bits.
constexpr uint32_t MB_NAMED = 0x100;
constexpr uint32_t MB_GUARD = 0x200;
constexpr uint32_t MB_FILELINE = 0x400;
constexpr uint32_t MB_FREE = 0x4000;
constexpr uint32_t MB_BOUNDARY = 0x8000;

constexpr int32_t MEM_CLASSES = 16;

// Links between blocks are 32-bit offsets from the class's base (the header of
// its first block), not addresses, so the header stays 16 bytes on a 64-bit
// machine: the layout, the 64-byte split threshold and the guard right behind
// the caller's bytes all rest on that size. Offset 0 is the first block
// itself, so "no block" is MEM_NONE, which no header can start at.
constexpr uint32_t MEM_NONE = 0xFFFFFFFF;

struct MemBlock {
    char signature[2];      // 'M','B' in use, 'F','B' free, 'S','B' a class's free-list head
    uint16_t flags;
    uint32_t size;          // in use: the bytes asked for; free: the room up to the next block
    uint32_t next;          // next block in memory (MEM_NONE after the last)
    uint32_t prev;          // previous block in memory (MEM_NONE before the first)
};
static_assert(sizeof(MemBlock) == 16);

// A free block's data begins with its links on the class's free list.
struct MemFreeLinks {
    uint32_t nextfree;
    uint32_t prevfree;
};

struct LockRecord;

// The data of a class's first block.
struct MemClass {
    char name[8];
    uint32_t first;         // offset of the first block (0)
    uint32_t last;          // offset of the last boundary block
    MemBlock head;          // the free-list head; its links follow it
    MemFreeLinks freelist;  // circular: first free, last free; the head when empty
    uint32_t granularity;
    uint32_t alignment;
    uint32_t trailersize;
    uint32_t options;       // class number | MB_NAMED | MB_GUARD | MB_FILELINE
    LockRecord *lock;       // null for a class without a lock
};
static_assert(sizeof(MemClass) == 64);

extern uint32_t DefaultMemType;
extern MemClass *MemClassTable[MEM_CLASSES];
extern void *MemPool;               // the runtime-heap block under class 0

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
// The block in use whose bytes hold the address, or null.
void *findmemblock(const void *address);
// The allocation site recorded in the trailer (flag MB_FILELINE): the source
// path that ErrorSite held at the time, or null, and its line.
const char *memblockfile(const void *block);
int32_t memblockline(const void *block);
uint32_t memblocktype(const void *block);
int32_t getlargestfree();
int32_t getlargestfreeinclass(uint32_t type);
int32_t validatememclass(int32_t classnumber);
// Nonzero: the class finds its blocks by walking its free list, as the rules
// read, instead of through its index; 0 (the default) goes back to the index.
// The same blocks are chosen either way; the walk is the reference that
// tests hold the index to.
void setmemclasswalk(int32_t classnumber, int32_t walk);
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
