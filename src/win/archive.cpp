/*
 * Finds and loads entries of big files, archives whose header lists an offset, a size and a name
 * for each entry, in a compact or a BIGF layout. BigWalk steps through a header, findbigentry
 * searches with it, and the other lookups build on that search. One set of functions works on an
 * archive already in memory; the other works on the current archive held in BigFile, which setbig
 * must choose before openbigentry or scatterloadfileadr can succeed. BigFile.size also carries the
 * size of the last entry looked up by bigentryoffset to its caller.
 */
#include "win/archive.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "win/files.h"
#include "win/quiet.h"

BigFileState BigFile = {};

namespace {

// Does nothing while AbortOnError is off, so callers still clean up and return their own failure
// value after calling it.
void report(const char *function, const char *format, const char *text) {
    if (!AbortOnError.load())
        return;
    ERROR_SITE("win\\archive", function);
    MAIN_FatalExit(format, text);
}

// One entry of a header walk.
struct BigEntry {
    const char *name;
    uint32_t offset, size;
};

enum WalkResult { WALK_ENTRY, WALK_END, WALK_BAD };

// Walks entries of a header of which bytes are held. The list ends at the
// header length; an entry that crosses it, or a name without its NUL, makes
// the header bad. Where fewer bytes are held than the header claims (a
// header buffer read only in part), the walk ends quietly at the last whole
// entry.
struct BigWalk {
    const uint8_t *h;
    uint32_t hlen, bound, pos, field;

    bool begin(const void *header, uint32_t bytes) {
        h = static_cast<const uint8_t *>(header);
        int32_t form = typeofbigfile(header, bytes);
        if (!form)
            return false;
        hlen = bigheaderlength(header, bytes);
        // Reads stay below bound, while hlen still tells where the list really ends; next needs
        // both to tell a partly held header from a bad one.
        bound = hlen < bytes ? hlen : bytes;
        // Entries follow the fixed fields: 6 bytes with 3-byte numbers in the compact layout, 16
        // bytes with 4-byte numbers in the other.
        pos = form == BIG_COMPACT ? 6 : 16;
        field = form == BIG_COMPACT ? 3 : 4;
        return true;
    }
    WalkResult next(BigEntry *e) {
        if (pos >= hlen)
            return WALK_END;
        uint32_t namestart = pos + 2 * field;
        const void *nul = nullptr;
        // Finding the NUL below bound also proves that the two numbers before the name are held,
        // so they can be read without a further check.
        if (namestart < bound)
            nul = std::memchr(h + namestart, 0, bound - namestart);
        if (!nul)
            return bound < hlen ? WALK_END : WALK_BAD;
        e->offset = field == 3 ? get_be24(h + pos) : get_be32(h + pos);
        e->size = field == 3 ? get_be24(h + pos + 3) : get_be32(h + pos + 4);
        e->name = reinterpret_cast<const char *>(h + namestart);
        // The next entry starts right after the NUL. In a compact header an entry at 6 has its
        // name at 12; a three-letter name has its NUL at 15, so the next entry is at 16.
        pos = static_cast<uint32_t>(static_cast<const uint8_t *>(nul) - h) + 1;
        return WALK_ENTRY;
    }
};

// The entry's bytes must lie inside the archive.
bool insidearchive(uint32_t offset, uint32_t size, uint64_t archivesize) {
    // Compared by subtraction because offset + size could wrap in 32 bits. With offset 100, size
    // 20 and an archive of 110 bytes, 20 exceeds the 10 left and the entry is refused.
    return offset <= archivesize && size <= archivesize - offset;
}

}  // namespace

int32_t typeofbigfile(const void *header, uint32_t bytes) {
    const uint8_t *h = static_cast<const uint8_t *>(header);
    if (!h) {
        report("typeofbigfile", "typeofbigfile - NO BIG FILE SET (NULL POINTER)\n%s", "");
        return 0;
    }
    // The least sizes, 6 and 16, cover the fixed fields that bigheaderlength and bigentrycount
    // read once the type is known.
    if (bytes >= 6 && h[0] == 0xC0 && h[1] == 0xFB)
        return BIG_COMPACT;
    if (bytes >= 16 && std::memcmp(h, "BIGF", 4) == 0)
        return BIG_BIGF;
    report("typeofbigfile", "typeofbigfile - FILE IS NOT A BIG FILE\n%s", "");
    return 0;
}

uint32_t bigheaderlength(const void *header, uint32_t bytes) {
    const uint8_t *h = static_cast<const uint8_t *>(header);
    switch (typeofbigfile(header, bytes)) {
    // The stored compact length leaves out the first four bytes, so a stored 32 means a header of
    // 36 bytes.
    case BIG_COMPACT: return get_be16(h + 2) + 4;
    case BIG_BIGF: return get_be32(h + 12);
    default: return 0;
    }
}

// Gives the count the header states; the walk does not use it and goes by the header length
// instead.
uint32_t bigentrycount(const void *header, uint32_t bytes) {
    const uint8_t *h = static_cast<const uint8_t *>(header);
    switch (typeofbigfile(header, bytes)) {
    case BIG_COMPACT: return get_be16(h + 4);
    case BIG_BIGF: return get_be32(h + 8);
    default: return 0;
    }
}

// A name takes precedence over number, is compared without regard to case, and the first match
// wins; numbers start at 0. An entry that is not there gives null without a report. The returned
// name points into the header, so it lasts only as long as that buffer.
const char *findbigentry(const void *header, uint32_t bytes, const char *name, int32_t number, uint32_t *offset,
                         uint32_t *size) {
    if (offset)
        *offset = 0;
    if (size)
        *size = 0;
    BigWalk w;
    if (!w.begin(header, bytes))
        return nullptr;
    BigEntry e;
    int32_t index = 0;
    for (;;) {
        WalkResult r = w.next(&e);
        if (r == WALK_BAD) {
            report("findbigentry", "findbigentry - BAD HEADER\n%s", "");
            return nullptr;
        }
        if (r == WALK_END)
            return nullptr;
        if (name ? strcasecmp(e.name, name) == 0 : index == number) {
            if (offset)
                *offset = e.offset;
            if (size)
                *size = e.size;
            return e.name;
        }
        index++;
    }
}

// Same search, but a failure ends in MAIN_FatalExit while AbortOnError is on.
const char *locatebigentry(const void *header, uint32_t bytes, const char *name, int32_t number, uint32_t *offset,
                           uint32_t *size) {
    const char *found = findbigentry(header, bytes, name, number, offset, size);
    if (!found && AbortOnError.load()) {
        ERROR_SITE("win\\archive", "locatebigentry");
        if (name)
            MAIN_FatalExit("locatebigentry: ENTRY \"%s\" NOT FOUND\n", name);
        else
            MAIN_FatalExit("locatebigentry: ENTRY #%d NOT FOUND\n", int(number));
    }
    return found;
}

// Has room to return only the offset, with 0 for failure, so the size goes into BigFile.size. Read
// it before another lookup replaces it.
uint32_t bigentryoffset(const void *header, uint32_t bytes, const char *name) {
    uint32_t offset = 0, size = 0;
    BigFile.size = 0;
    if (!name || !locatebigentry(header, bytes, name, 0, &offset, &size))
        return 0;
    BigFile.size = size;
    return offset;
}

char *bigentryname(const void *header, uint32_t bytes, int32_t number, char *out, uint32_t outsize) {
    if (!out || !outsize)
        return out;
    const char *found = locatebigentry(header, bytes, nullptr, number, nullptr, nullptr);
    std::snprintf(out, outsize, "%s", found ? found : "");
    return out;
}

// The result points into the caller's archive and is not a copy, so it must not be freed on its
// own. archivesize bounds both the header walk and the entry's bytes.
void *locatebigadr(const void *archive, uint32_t archivesize, const char *name) {
    uint32_t offset, size;
    if (!name || !locatebigentry(archive, archivesize, name, 0, &offset, &size))
        return nullptr;
    if (!insidearchive(offset, size, archivesize)) {
        report("locatebigadr", "locatebigadr - ENTRY '%s' OUTSIDE THE ARCHIVE\n", name);
        return nullptr;
    }
    return const_cast<uint8_t *>(static_cast<const uint8_t *>(archive)) + offset;
}

void *locatebignum(const void *archive, uint32_t archivesize, int32_t number) {
    uint32_t offset, size;
    const char *name = locatebigentry(archive, archivesize, nullptr, number, &offset, &size);
    if (!name)
        return nullptr;
    if (!insidearchive(offset, size, archivesize)) {
        report("locatebignum", "locatebignum - ENTRY '%s' OUTSIDE THE ARCHIVE\n", name);
        return nullptr;
    }
    return const_cast<uint8_t *>(static_cast<const uint8_t *>(archive)) + offset;
}

// Each comma is overwritten with a NUL during its lookup and then put back, so names must be
// writable. addresses needs one slot more than there are commas: "a,b" fills two. A missing entry
// gets null and makes the result 0, but the rest are still looked up.
int32_t locatebigs(const void *archive, uint32_t archivesize, char *names, void **addresses) {
    if (!names || !addresses)
        return 0;
    int32_t all = 1, i = 0;
    char *start = names;
    for (;;) {
        char *comma = std::strchr(start, ',');
        if (comma)
            *comma = 0;
        uint32_t offset, size;
        void *address = nullptr;
        if (findbigentry(archive, archivesize, start, 0, &offset, &size) && insidearchive(offset, size, archivesize))
            address = const_cast<uint8_t *>(static_cast<const uint8_t *>(archive)) + offset;
        if (!address) {
            report("locatebigs", "locatebigs - FILE NOT FOUND '%s'\n", start);
            all = 0;
        }
        addresses[i++] = address;
        if (!comma)
            break;
        *comma = ',';
        start = comma + 1;
    }
    return all;
}

// Drops the previous archive's header first, so a null or overlong name leaves no archive
// selected.
const char *setbig(const char *name) {
    BigFile.lookup = bigentryoffset;
    if (BigFile.header)
        purgememadr(BigFile.header);
    BigFile.header = nullptr;
    BigFile.headerbytes = 0;
    BigFile.name[0] = 0;
    if (!name)
        return BigFile.name;
    // A name without a dot gets the extension, so "park" becomes "park.viv"; the length check
    // counts it as well.
    const char *ext = std::strchr(name, '.') ? "" : ".viv";
    if (std::strlen(name) + std::strlen(ext) >= BIG_NAMEBYTES) {
        report("setbig", "setbig - NAME TOO LONG '%s'\n", name);
        return BigFile.name;
    }
    BigFile.header = static_cast<uint8_t *>(
        reservememadr("bigfile buf", static_cast<int32_t>(BIG_BUFFERBYTES), DefaultMemType ^ MEM_HIGH));
    // A zero first byte marks the buffer as not yet filled, which scatterloadfileadr tests for.
    if (BigFile.header)
        BigFile.header[0] = 0;
    std::snprintf(BigFile.name, sizeof(BigFile.name), "%s%s", name, ext);
    return BigFile.name;
}

const char *currentbig() { return BigFile.name; }

// Reads a first piece of fixed size, learns the header length from it and fetches the rest only if
// the header is longer. The caller owns the returned block.
void *loadbigfileheader(const char *name, uint32_t type) {
    int32_t h;
    uint32_t base, size;
    if (!openhandle(name, &h, &base, &size))
        return nullptr;
    uint8_t *block = static_cast<uint8_t *>(reservememadr(name, static_cast<int32_t>(BIG_FIRSTREAD), type));
    if (!block) {
        libclosehandle(h);
        return nullptr;
    }
    uint32_t want = size < BIG_FIRSTREAD ? size : BIG_FIRSTREAD;
    uint32_t got = readhandle(h, block, want);
    uint32_t hlen = got == want ? bigheaderlength(block, got) : 0;
    // A short read gives length 0 and is refused here, as is a header said to be longer than its
    // file.
    bool ok = hlen != 0 && hlen <= size && (hlen <= got || hlen > BIG_FIRSTREAD);
    if (ok && hlen > BIG_FIRSTREAD) {
        uint8_t *whole = static_cast<uint8_t *>(reservememadr(name, static_cast<int32_t>(hlen), type));
        if (whole) {
            // The first piece is copied rather than read again, since the handle already stands
            // just after it.
            std::memcpy(whole, block, BIG_FIRSTREAD);
            ok = readhandle(h, whole + BIG_FIRSTREAD, hlen - BIG_FIRSTREAD) == hlen - BIG_FIRSTREAD;
            if (!ok)
                purgememadr(whole);
        }
        // The first piece goes whether or not the longer read worked; block is null after a
        // failure, so the cleanup below does not free it twice.
        purgememadr(block);
        block = ok && whole ? whole : nullptr;
        ok = block != nullptr;
    }
    libclosehandle(h);
    if (!ok) {
        if (block)
            purgememadr(block);
        report("loadbigfileheader", "loadbigfileheader - INVALID BIG FILE HEADER REQUESTED\n%s", "");
        return nullptr;
    }
    return block;
}

// On success the caller owns the open handle; on failure the file is closed again and the outputs
// stay 0.
int32_t openbigentry(const char *name, uint32_t flags, int32_t *handle, uint32_t *base, uint32_t *size) {
    *handle = 0;
    *base = *size = 0;
    if (!BigFile.lookup || !BigFile.name[0] || !name)
        return 0;
    int32_t h;
    if (!fileopen(BigFile.name, flags, 0, &h))
        return 0;
    uint32_t archivesize = 0, offset = 0;
    fileinfo(h, nullptr, nullptr, &archivesize, nullptr);
    if (flags & FILE_MAPPED) {
        const void *view = filemapaddress(h);
        if (view)
            offset = BigFile.lookup(view, archivesize, name);
    } else if (BigFile.header) {
        // At most the buffer's size is read, so in a longer header only the entries that fit whole
        // can be found.
        uint32_t capacity = static_cast<uint32_t>(memblocksize(BigFile.header));
        BigFile.headerbytes = fileread(h, BigFile.header, capacity);
        offset = BigFile.lookup(BigFile.header, BigFile.headerbytes, name);
    }
    // If no lookup ran, this size is left from an earlier one, but offset is still 0 and the entry
    // is refused below.
    uint32_t entrysize = BigFile.size;
    if (!offset || !insidearchive(offset, entrysize, archivesize)) {
        if (offset)
            report("openhandle", "openhandle - ENTRY '%s' OUTSIDE THE ARCHIVE\n", name);
        fileclose(h);
        return 0;
    }
    // An unmapped handle is left at the entry's first byte, ready for reading.
    if (!(flags & FILE_MAPPED))
        fileseek(h, static_cast<int32_t>(offset));
    *handle = h;
    *base = offset;
    *size = entrysize;
    return 1;
}

// Loads several entries through one open handle. A failed entry leaves null in its slot and makes
// the result 0, while the others still load, so callers must check each slot and free the blocks
// they got.
int32_t scatterloadfileadr(int32_t count, const char *const *names, void **results, uint32_t type) {
    for (int32_t i = 0; i < count; i++)
        results[i] = nullptr;
    if (!BigFile.name[0]) {
        ERROR_SITE("win\\archive", "scatterloadfileadr");
        MAIN_FatalExit("Scatterload - must call setbig first.\n");
        return 0;
    }
    // The buffer from setbig may still be unfilled; it is then replaced by the full header, which
    // stays in BigFile for later calls.
    if (!BigFile.header || BigFile.header[0] == 0) {
        if (BigFile.header)
            purgememadr(BigFile.header);
        BigFile.header = static_cast<uint8_t *>(loadbigfileheader(BigFile.name, MEM_HIGH));
        BigFile.headerbytes = BigFile.header ? static_cast<uint32_t>(memblocksize(BigFile.header)) : 0;
    }
    if (!BigFile.headerbytes)
        return 0;
    int32_t h;
    uint32_t base, archivesize;
    if (!openhandle(BigFile.name, &h, &base, &archivesize))
        return 0;
    int32_t all = 1;
    for (int32_t i = 0; i < count; i++) {
        uint32_t offset = bigentryoffset(BigFile.header, BigFile.headerbytes, names[i]);
        uint32_t size = BigFile.size;
        if (!offset || !insidearchive(offset, size, archivesize)) {
            report("scatterloadfileadr", "scatterload - FILE NOT FOUND '%s'\n", names[i] ? names[i] : "");
            all = 0;
            continue;
        }
        // Entry offsets count from the start of the archive, so the archive's own base is added:
        // base 2048 and offset 100 seek to 2148.
        seekhandle(h, static_cast<int32_t>(base + offset));
        ERROR_SITE("win\\archive", "scatterloadfileadr");
        void *block = reservememadr(names[i], static_cast<int32_t>(size), type);
        if (block && readhandle(h, block, size) != size) {
            purgememadr(block);
            block = nullptr;
            report("scatterloadfileadr", "scatterload - READ FAILED '%s'\n", names[i]);
        }
        // The callback may hand back a different block, which is the one stored. If it returns
        // null, the loaded block is freed here and the entry counts as failed.
        if (block && LoadFileCallback) {
            void *kept = LoadFileCallback(block, names[i], type);
            if (!kept)
                purgememadr(block);
            block = kept;
        }
        results[i] = block;
        if (!block)
            all = 0;
    }
    libclosehandle(h);
    return all;
}

// With the abort setting at 0, report returns at once and a missing entry shows only as a null
// slot and a 0 result.
int32_t scatterloadfileadrquiet(int32_t count, const char *const *names, void **results, uint32_t type) {
    return withabortonerror(0, [&] { return scatterloadfileadr(count, names, results, type); });
}
