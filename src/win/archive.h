// Archive files (".viv", ".big"): a header listing named entries with their
// offsets and sizes, then the entries' bytes. Two header forms, lookups by
// name ignoring case or by number, a current archive through which
// openhandle and the scatter load read entries as if they were files, and
// archives held whole in memory. Every walk of a header is bounded by the
// bytes actually held and needs each name's NUL inside them.
#pragma once
#include <cstdint>

constexpr uint32_t BIG_COMPACT = 1;       // C0 FB, 16-bit length - 4 and count, 3-byte fields
constexpr uint32_t BIG_BIGF = 2;          // "BIGF", 32-bit fields
constexpr uint32_t BIG_NAMEBYTES = 128;
constexpr uint32_t BIG_BUFFERBYTES = 24000;
constexpr uint32_t BIG_FIRSTREAD = 2704;

using BigLookupRoutine = uint32_t (*)(const void *header, uint32_t bytes, const char *name);

struct BigFileState {
    char name[BIG_NAMEBYTES];   // empty when no archive is current
    uint8_t *header;            // a class-0 block; first byte 0 until read
    uint32_t headerbytes;       // bytes of it that were read
    BigLookupRoutine lookup;
    uint32_t size;              // of the entry the last bigentryoffset found
};
extern BigFileState BigFile;

const char *setbig(const char *name);
const char *currentbig();
void *loadbigfileheader(const char *name, uint32_t type);

// Header calls take the header and the number of its bytes the caller holds.
int32_t typeofbigfile(const void *header, uint32_t bytes);
uint32_t bigheaderlength(const void *header, uint32_t bytes);
uint32_t bigentrycount(const void *header, uint32_t bytes);
const char *findbigentry(const void *header, uint32_t bytes, const char *name, int32_t number, uint32_t *offset,
                         uint32_t *size);
const char *locatebigentry(const void *header, uint32_t bytes, const char *name, int32_t number, uint32_t *offset,
                           uint32_t *size);
uint32_t bigentryoffset(const void *header, uint32_t bytes, const char *name);
char *bigentryname(const void *header, uint32_t bytes, int32_t number, char *out, uint32_t outsize);

// Archives held whole in memory: entries outside the archive's bytes are
// refused like missing ones.
void *locatebigadr(const void *archive, uint32_t archivesize, const char *name);
void *locatebignum(const void *archive, uint32_t archivesize, int32_t number);
int32_t locatebigs(const void *archive, uint32_t archivesize, char *names, void **addresses);

int32_t scatterloadfileadr(int32_t count, const char *const *names, void **results, uint32_t type);
int32_t scatterloadfileadrquiet(int32_t count, const char *const *names, void **results, uint32_t type);

// Finds name (or entry number) in the current archive for openhandle: 1 with
// the archive open on handle, positioned at the entry, base and size set.
int32_t openbigentry(const char *name, uint32_t flags, int32_t *handle, uint32_t *base, uint32_t *size);
