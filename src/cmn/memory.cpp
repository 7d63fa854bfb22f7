#include "cmn/memory.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>

#include "cmn/abort.h"
#include "cmn/lock.h"
#include "plat/system.h"
#include "plat/threads.h"

static_assert(offsetof(MemBlock, flags) == 2 && offsetof(MemBlock, size) == 4);
static_assert(offsetof(MemBlock, next) == 8 && offsetof(MemBlock, prev) == 12);
static_assert(offsetof(MemClass, first) == 8 && offsetof(MemClass, last) == 12);
static_assert(offsetof(MemClass, head) == 16 && offsetof(MemClass, freelist) == 32);
static_assert(offsetof(MemClass, granularity) == 40 && offsetof(MemClass, alignment) == 44);
static_assert(offsetof(MemClass, trailersize) == 48 && offsetof(MemClass, options) == 52);
static_assert(offsetof(MemClass, lock) == 56);

uint32_t DefaultMemType = 0;
MemClass *MemClassTable[MEM_CLASSES];
void *MemPool = nullptr;

namespace {

constexpr const char *SITE = "cmn\\memory";
constexpr uint32_t HEADER = sizeof(MemBlock);
// The head sits inside the record, which is the first block's data.
constexpr uint32_t HEADOFFSET = HEADER + offsetof(MemClass, head);
constexpr uint32_t HEADSIZE = 2147483647;
constexpr uint32_t MINROOM = sizeof(MemFreeLinks);
constexpr uint32_t SPARE = 64;              // a remainder up to this stays with the block
constexpr uint32_t RESIZEALL = 1073741824;  // what resizing to -1 asks for before clamping
constexpr uint32_t FIRSTROOM = HEADER + sizeof(MemClass) + 32;
constexpr uint32_t LASTROOM = 32;
// Bits of a memory type that describe the block to its owner. The trailer
// bits come from the class and the free and boundary bits belong to the
// class's own bookkeeping, so a caller's type can never make a block in use
// look free or lie about its trailer.
constexpr uint32_t TYPEBITS = 0xFFFF & ~(MB_NAMED | MB_GUARD | MB_FILELINE | MB_FREE | MB_BOUNDARY);
constexpr uint32_t CLASSTRAILERBITS = MB_NAMED | MB_GUARD | MB_FILELINE;

// --- source paths recorded in trailers ------------------------------------
// A trailer has a 32-bit word for the allocation's source file, too small for
// a pointer, so it holds an index into this table of the path texts that
// ErrorSite has carried (string literals, kept for the life of the program).
// Index 0 means none. Entries are only ever added, without a lock.
constexpr uint32_t SOURCEPATHS = 512;
std::atomic<const char *> g_sourcepaths[SOURCEPATHS];

uint32_t lookupsource(const char *path) {
    for (uint32_t i = 0; i < SOURCEPATHS; ++i) {
        const char *entry = g_sourcepaths[i].load(std::memory_order_acquire);
        if (!entry && g_sourcepaths[i].compare_exchange_strong(entry, path, std::memory_order_acq_rel))
            return i + 1;
        if (entry == path || strcmp(entry, path) == 0)
            return i + 1;
    }
    return 0;
}

uint32_t internsource(const char *path) {
    if (!path)
        return 0;
    // A thread reserves from one site many times over, so its last answer is
    // kept at hand.
    thread_local const char *lastpath = nullptr;
    thread_local uint32_t lastindex = 0;
    if (path == lastpath)
        return lastindex;
    uint32_t index = lookupsource(path);
    if (index) {
        lastpath = path;
        lastindex = index;
    }
    return index;
}

const char *sourcepath(uint32_t index) {
    if (index == 0 || index > SOURCEPATHS)
        return nullptr;
    return g_sourcepaths[index - 1].load(std::memory_order_acquire);
}

// --- block arithmetic -------------------------------------------------------
uint8_t *classbase(MemClass *c) { return reinterpret_cast<uint8_t *>(c) - HEADER; }
MemBlock *blockat(MemClass *c, uint32_t offset) { return reinterpret_cast<MemBlock *>(classbase(c) + offset); }
uint32_t offsetof_block(MemClass *c, const MemBlock *b) {
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t *>(b) - classbase(c));
}
uint8_t *dataof(MemBlock *b) { return reinterpret_cast<uint8_t *>(b + 1); }
MemFreeLinks *linksof(MemClass *c, uint32_t offset) {
    return reinterpret_cast<MemFreeLinks *>(dataof(blockat(c, offset)));
}
// The free list in walk order, upward or with high downward: the block it
// starts at and the block after at; the head closes it either way.
uint32_t walkfirst(MemClass *c, bool high) { return high ? c->freelist.prevfree : c->freelist.nextfree; }
uint32_t walknext(MemClass *c, uint32_t at, bool high) {
    return high ? linksof(c, at)->prevfree : linksof(c, at)->nextfree;
}
// Where the class's range ends: the last boundary block and its room.
uint64_t classend(MemClass *c) { return uint64_t(c->last) + LASTROOM + c->trailersize; }

// A signature as the 16-bit word its two characters make (little-endian),
// and a header's signature and flags as the 32-bit word they make, so that
// a test of both is one compare.
constexpr uint32_t sigword(char first) { return first ? uint32_t(uint8_t(first)) | uint32_t('B') << 8 : 0; }
static_assert(offsetof(MemBlock, signature) == 0 && offsetof(MemBlock, flags) == 2);
uint32_t headword(const MemBlock *b) {
    uint32_t word;
    memcpy(&word, b, sizeof word);
    return word;
}
void setheadword(MemBlock *b, uint32_t word) { memcpy(b, &word, sizeof word); }
constexpr uint32_t SIGNATUREBITS = 0xFFFF;

bool signature(const MemBlock *b, char first) { return (headword(b) & SIGNATUREBITS) == sigword(first); }
void setsignature(MemBlock *b, char first) {
    uint16_t word = static_cast<uint16_t>(sigword(first));
    memcpy(b->signature, &word, sizeof word);
}
bool isfree(const MemBlock *b) {
    return (headword(b) & (SIGNATUREBITS | MB_FREE << 16)) == (sigword('F') | MB_FREE << 16);
}

uint64_t roundup(uint64_t value, uint64_t multiple) {
    // Granularities and alignments are nearly always powers of two, where a
    // mask does what the division would.
    if ((multiple & (multiple - 1)) == 0)
        return (value + multiple - 1) & ~(multiple - 1);
    return (value + multiple - 1) / multiple * multiple;
}

// The name's length with its zero. Names are mostly a few bytes, for which
// the library call costs more than the look: where the 16 bytes from the
// name's start lie in one page (the page the name starts in, so the read
// cannot fault), they are compared at once; a longer name, or one at a
// page's end, is measured by the library. The bytes beyond the zero are
// looked at but not used, hence no address check on this read.
constexpr uintptr_t NAMEPAGE = 4096;    // the smallest page of the machine
[[gnu::no_sanitize_address]] inline uint32_t namelength(const char *name) {
    if ((reinterpret_cast<uintptr_t>(name) & (NAMEPAGE - 1)) <= NAMEPAGE - 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(name));
        auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        if (zeros)
            return static_cast<uint32_t>(__builtin_ctz(zeros)) + 1;
    }
    return static_cast<uint32_t>(strlen(name)) + 1;
}

// value modulo the class's granularity, by a mask where it is a power of two.
uint32_t granularityremainder(const MemClass *c, uint32_t value) {
    uint32_t g = c->granularity;
    return (g & (g - 1)) == 0 ? value & (g - 1) : value % g;
}

// Names are mostly a few bytes, for which a library call costs more than the
// copy: up to 16 bytes go as two units that overlap in the middle, reading
// and writing exactly count bytes.
[[gnu::always_inline]] inline void copyname(uint8_t *to, const char *name, uint32_t count) {
    auto two = [&](auto unit) {
        decltype(unit) head, tail;
        memcpy(&head, name, sizeof unit);
        memcpy(&tail, name + count - sizeof unit, sizeof unit);
        memcpy(to, &head, sizeof unit);
        memcpy(to + count - sizeof unit, &tail, sizeof unit);
    };
    if (count >= 8 && count <= 16)
        two(uint64_t{});
    else if (count >= 4 && count < 8)
        two(uint32_t{});
    else if (count > 16)
        memcpy(to, name, count);
    else
        for (uint32_t i = 0; i < count; ++i)
            to[i] = static_cast<uint8_t>(name[i]);
}

// The data room a block must have: the room for the caller's bytes and the
// overhead, so that the extent (header included) is a multiple of the class's
// granularity.
uint64_t needfor(MemClass *c, uint64_t room, uint64_t overhead) {
    return roundup(room + overhead + HEADER, c->granularity) - HEADER;
}

// The class's lock. A class is taken twice for every reservation and purge
// and is almost never contended, so it is held through one word per class
// rather than the lock record's re-entrant section, whose library calls
// cost more than the list work of a small reservation: 0 free, 1 held,
// 2 held with a thread asleep on it. The owner and depth keep it re-entrant
// for the thread holding it. The record stays the class's mark of being
// locked; it is what the class was made with and what it gives back.
struct ClassGate {
    std::atomic<uint32_t> state{0};
    std::atomic<const void *> owner{nullptr};
    uint32_t depth = 0;
};
ClassGate g_gate[MEM_CLASSES];
thread_local char t_self;

struct ClassLock {
    ClassGate *gate;
    // A class is held for a fraction of a microsecond, so a thread that
    // finds it taken tries again for a moment before it sleeps on it. While
    // the process has one thread nobody can race for it, and the two atomic
    // operations (which wait for every store before them) are left out; the
    // first thread started can only come from a caller outside the class.
    // That is asked first, so a single thread does not look at the record.
    explicit ClassLock(MemClass *c)
        : gate(!plat_singlethreaded() && c->lock ? &g_gate[c->options & MEM_CLASSMASK] : nullptr) {
        if (!gate)
            return;
        if (gate->owner.load(std::memory_order_relaxed) == &t_self) {
            gate->depth++;
            return;
        }
        uint32_t expected = 0;
        if (!gate->state.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            wait();
        gate->owner.store(&t_self, std::memory_order_relaxed);
        gate->depth = 1;
    }
    static constexpr int32_t SPINS = 256;
    void wait() {
        for (int32_t i = 0; i < SPINS; ++i) {
            __builtin_ia32_pause();
            uint32_t expected = 0;
            if (gate->state.load(std::memory_order_relaxed) == 0 &&
                gate->state.compare_exchange_weak(expected, 1, std::memory_order_acquire))
                return;
        }
        // Marked as slept on, so that the holder wakes a sleeper as it leaves.
        while (gate->state.exchange(2, std::memory_order_acquire) != 0)
            gate->state.wait(2, std::memory_order_relaxed);
    }
    // Reports are made with the lock released, so a fatal-exit routine that
    // looks at memory does not find the class held.
    void leave() {
        if (!gate)
            return;
        ClassGate *g = gate;
        gate = nullptr;
        if (--g->depth)
            return;
        g->owner.store(nullptr, std::memory_order_relaxed);
        if (g->state.exchange(0, std::memory_order_release) == 2)
            g->state.notify_one();
    }
    ~ClassLock() { leave(); }
};

// --- the index of free blocks ------------------------------------------------
// Beside its list, a class keeps an index of its free blocks in a table from
// the runtime heap, so that the first, last or largest block that fits, and
// the list position of a block being freed, are found without walking the
// list. The class's range is cut into at most 4,096 equal stretches; the
// index holds the first and last free block starting in each and, in a tree
// over the stretches, a bound on the largest room in each stretch and each
// run of stretches. A search goes down the tree to the stretch and then
// along the few free blocks of that stretch. The blocks
// themselves, their headers and the list are exactly what the walk would
// leave; a class whose table could not be had (or of 2 GiB or more) walks,
// and the walk is also the reference that tests hold the index to.
constexpr uint32_t MAXSTRETCHES = 4096;
constexpr int32_t QUICKLOOKS = 4;
constexpr uint32_t MINSTRETCHSHIFT = 8;

// The tree is 16-way, so a node's children fill one cache line: level 0
// holds a bound for each stretch, each level above a bound for 16 entries
// below, up to one entry for the whole class. Every level is padded with
// zeros to whole groups of 16.
constexpr uint32_t FANOUT = 16;
constexpr uint32_t MAXLEVELS = 8;

// The lowest and highest free block starting in a stretch, side by side so
// that one line holds both: first is MEM_NONE and last 0 when the stretch
// holds none (no free block starts at 0, where the first block is). Where
// known, holder is a block whose room is exactly the stretch's entry and
// second is no less than any other block's room there, so that the entry
// can come down when that block shrinks or goes without a look at the
// stretch's blocks; holder is MEM_NONE where unknown.
struct StretchEnds {
    uint32_t first;
    uint32_t last;
    uint32_t holder;
    uint32_t second;
};
constexpr StretchEnds NOENDS{MEM_NONE, 0, MEM_NONE, 0};

struct MemIndex {
    MemClass *owner;    // the record this index belongs to
    bool walk;          // find blocks by walking the list
    uint32_t shift;     // a stretch is 1 << shift bytes of the class
    uint32_t levels;
    uint32_t *level[MAXLEVELS];
    StretchEnds *ends;  // of each stretch
    uint32_t *table;    // the one allocation holding all of them
    uint32_t stretches;
    // While the list is short, walking it is quicker than keeping the index:
    // the index sleeps at SLEEPAT free blocks and is filled again from the
    // list at WAKEAT.
    uint32_t freeblocks;
    bool dormant;
    // The owner while the index counts free blocks (dormant or not), and
    // so answers searches while it is awake; null otherwise. Every operation
    // asks, so the answer is kept ready by settle.
    MemClass *counted;
};
constexpr uint32_t SLEEPAT = 32;
constexpr uint32_t WAKEAT = 96;
// By the class number the record was made with: memory type 1 shares class
// 0's record and so its index.
MemIndex g_index[MEM_CLASSES];

// The class's index, dormant or not, or null when it has none. A
// reservation or purge looks it up once, with the class held, and hands it
// to every step; whether it answers searches is asked of it at each step,
// since a step before may have put it to sleep or woken it.
MemIndex *counting(MemClass *c) {
    MemIndex &x = g_index[c->options & MEM_CLASSMASK];
    return x.counted == c ? &x : nullptr;
}

// From what counting gave, the index while it is awake.
MemIndex *answering(MemIndex *x) { return x && !x->dormant ? x : nullptr; }

// The class's index while it answers searches, or null when it walks.
MemIndex *indexof(MemClass *c) { return answering(counting(c)); }

void settle(MemIndex &x) { x.counted = !x.walk && x.table ? x.owner : nullptr; }

void dropindex(MemIndex &x) {
    free(x.table);
    x = MemIndex{};
}

uint32_t stretchof(const MemIndex &x, uint32_t offset) { return offset >> x.shift; }

// Conditional moves written out. The index's upkeep chooses by rooms and
// by which block of a stretch it meets, which no predictor foresees, and
// each choice waits on a stretch's record that the block traffic has
// pushed out of the first-level cache: a mispredicted branch there costs
// the load's latency and the work after it. The compiler turns chains of
// such choices back into branches; these keep them as moves.
// a where l < r (unsigned), else b.
[[gnu::always_inline]] inline uint32_t choosebelow(uint32_t l, uint32_t r, uint32_t a, uint32_t b) {
    asm("cmp %[r], %[l]\n\tcmovb %[a], %[b]" : [b] "+r"(b) : [l] "r"(l), [r] "r"(r), [a] "r"(a) : "cc");
    return b;
}
// a where l == r, else b.
[[gnu::always_inline]] inline uint32_t chooseequal(uint32_t l, uint32_t r, uint32_t a, uint32_t b) {
    asm("cmp %[r], %[l]\n\tcmove %[a], %[b]" : [b] "+r"(b) : [l] "r"(l), [r] "r"(r), [a] "r"(a) : "cc");
    return b;
}
[[gnu::always_inline]] inline uint32_t larger(uint32_t a, uint32_t b) { return choosebelow(a, b, b, a); }
// No room in the class is larger than this; the room may be smaller.
uint32_t classbound(const MemIndex &x) { return x.level[x.levels - 1][0]; }

// The largest of a group of 16, four at a time. SSE2 compares signed words;
// an indexed class is under 2 GiB, so every room is below the sign bit.
uint32_t groupmost(const uint32_t *group) {
    static_assert(FANOUT == 16);
    auto load = [&](uint32_t j) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(group + j)); };
    auto most = [](__m128i a, __m128i b) {
        __m128i greater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
    };
    __m128i m = most(most(load(0), load(4)), most(load(8), load(12)));
    m = most(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = most(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(m));
}

// Every entry is a bound: never below the largest room under it, and at
// level 0 zero exactly when the stretch holds no free block. A room that
// grows raises the entries above it while they are smaller; one that
// shrinks leaves them, and a search that finds a bound too high on its way
// lowers it then. Blocks are cut and merged far more often than searches
// pass the same entries, so a shrink costs nothing and a stretch's blocks
// are looked at again only when a search needs them. This raises the
// entries above a stretch to at least room. Whether level 1 must rise
// depends on the rooms and cannot be foreseen, so it takes the larger of
// the two without a branch (its line stays cached); above it a rise is
// rare.
[[gnu::always_inline]] inline void raiseabove(MemIndex &x, uint32_t stretch, uint32_t room) {
    if (x.levels < 2)
        return;
    uint32_t i = stretch / FANOUT;
    uint32_t &entry = x.level[1][i];
    const uint32_t was = entry;
    entry = larger(room, was);
    if (room <= was)
        return;
    for (uint32_t k = 2; k < x.levels; ++k) {
        i /= FANOUT;
        if (x.level[k][i] >= room)
            break;
        x.level[k][i] = room;
    }
}

// Which of a group of 16 entries are at least need (need above 0 and below
// the sign bit, as every room is), as a 16-bit mask, four at a time.
uint32_t groupatleast(const uint32_t *group, uint32_t need) {
    const __m128i below = _mm_set1_epi32(static_cast<int32_t>(need - 1));
    auto fits = [&](uint32_t j) {
        return _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(group + j)), below);
    };
    __m128i low = _mm_packs_epi32(fits(0), fits(4));
    __m128i high = _mm_packs_epi32(fits(8), fits(12));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}

uint32_t lowbit(uint32_t mask) { return static_cast<uint32_t>(__builtin_ctz(mask)); }
uint32_t highbit(uint32_t mask) { return 31 - static_cast<uint32_t>(__builtin_clz(mask)); }

// Down from entry i of level k to the lowest (or with High, the highest)
// stretch whose bound is at least need (above 0), where leaf(stretch)
// answers, or MEM_NONE. A leaf that finds nothing in its stretch lowers the
// stretch's entry below need, and the search goes on beside it. Each level's
// group is compared whole, once: the entries that fit are kept as a mask per
// level, and a child that finds nothing only leaves its mask. Where no entry
// of a group is left, the bound above it was too high and takes the group's
// largest.
template <bool High, typename Leaf>
[[gnu::always_inline]] inline uint32_t descend(MemIndex &x, uint32_t k, uint32_t i, uint32_t need, Leaf leaf) {
    if (k == 0)
        return leaf(i);
    const uint32_t root = k;
    uint32_t masks[MAXLEVELS];
    uint32_t mask = groupatleast(x.level[k - 1] + i * FANOUT, need);
    for (;;) {
        if (!mask) {
            x.level[k][i] = groupmost(x.level[k - 1] + i * FANOUT);
            if (k == root)
                return MEM_NONE;
            uint32_t j = i % FANOUT;
            i /= FANOUT;
            ++k;
            mask = masks[k] & ~(1u << j);
            continue;
        }
        uint32_t j = High ? highbit(mask) : lowbit(mask);
        uint32_t child = i * FANOUT + j;
        if (k == 1) {
            uint32_t found = leaf(child);
            if (found != MEM_NONE)
                return found;
            mask &= ~(1u << j);
            continue;
        }
        masks[k] = mask;
        --k;
        i = child;
        mask = groupatleast(x.level[k - 1] + i * FANOUT, need);
    }
}

// From stretch s on in walk order (upward, or with High downward), the first
// stretch whose bound is at least need and where leaf answers, or MEM_NONE:
// up the levels from s's group until one holds a fitting entry beyond the
// path, then down that entry. A search starts at the stretch of the list's
// first block in walk order, before which every stretch is empty, so the
// answer is usually in the group around it and the levels above are not
// looked at.
template <bool High, typename Leaf>
uint32_t beyond(MemIndex &x, uint32_t s, uint32_t need, Leaf leaf) {
    uint32_t i = s;
    // At level 0 the stretch itself is looked at; above it, its group has
    // been, so only the entries after it are.
    uint32_t from = High ? (2u << (i % FANOUT)) - 1 : ~0u << (i % FANOUT);
    for (uint32_t k = 0; k < x.levels; ++k) {
        uint32_t g = i / FANOUT;
        uint32_t mask = groupatleast(x.level[k] + g * FANOUT, need) & from;
        while (mask) {
            uint32_t j = High ? highbit(mask) : lowbit(mask);
            uint32_t found = k == 0 ? leaf(g * FANOUT + j) : descend<High>(x, k, g * FANOUT + j, need, leaf);
            if (found != MEM_NONE)
                return found;
            mask &= ~(1u << j);
        }
        i = g;
        from = High ? (1u << (i % FANOUT)) - 1 : ~1u << (i % FANOUT);
    }
    return MEM_NONE;
}

// The highest stretch below limit holding any free block, or MEM_NONE: up
// the levels from limit's group until one holds a nonzero entry before the
// path, then down that entry. Level 0 is zero exactly where a stretch is
// empty, which is all this search asks.
uint32_t stretchbelow(MemIndex &x, uint32_t limit) {
    auto any = [](uint32_t stretch) { return stretch; };
    uint32_t i = limit;
    for (uint32_t k = 0; k < x.levels; ++k) {
        uint32_t g = i / FANOUT;
        uint32_t mask = groupatleast(x.level[k] + g * FANOUT, 1) & ((1u << (i % FANOUT)) - 1);
        while (mask) {
            uint32_t j = highbit(mask);
            uint32_t found = k == 0 ? g * FANOUT + j : descend<true>(x, k, g * FANOUT + j, 1, any);
            if (found != MEM_NONE)
                return found;
            mask &= ~(1u << j);
        }
        i = g;
    }
    return MEM_NONE;
}

// The largest and the next largest room of a stretch and the first block
// with the largest, found by a walk over all its blocks.
struct StretchRooms {
    uint32_t most = 0;
    uint32_t second = 0;
    uint32_t holder = MEM_NONE;
    void add(uint32_t at, uint32_t room) {
        if (room > most) {
            second = most;
            most = room;
            holder = at;
        } else if (room > second) {
            second = room;
        }
    }
};

// A walk has seen every block of the stretch: its entry becomes exact.
void stretchknown(MemIndex &x, uint32_t stretch, const StretchRooms &r) {
    x.level[0][stretch] = r.most;
    x.ends[stretch].holder = r.holder;
    x.ends[stretch].second = r.second;
}

// The largest room among a stretch's free blocks, which becomes its entry.
uint32_t stretchexact(MemClass *c, MemIndex &x, uint32_t stretch) {
    StretchRooms r;
    const StretchEnds e = x.ends[stretch];
    if (e.first != MEM_NONE)
        for (uint32_t at = e.first;; at = linksof(c, at)->nextfree) {
            r.add(at, blockat(c, at)->size);
            if (at == e.last)
                break;
        }
    stretchknown(x, stretch, r);
    return r.most;
}

// A block of the stretch has now the given room: one that has come in, or
// one that grew or shrank, in its place or in that of the block at was
// (offset itself when it did not move). The entry rises with it, and comes
// down where the block held it.
[[gnu::always_inline]] inline void stretchroom(MemIndex &x, uint32_t s, uint32_t was, uint32_t offset, uint32_t room) {
    // Without a branch: whether the block held the entry, falls below the
    // rest or raises the entry cannot be foreseen. The levels above are
    // raised in every case, which leaves them where room does not rise.
    StretchEnds &e = x.ends[s];
    uint32_t &entry = x.level[0][s];
    const uint32_t old = entry;
    const uint32_t holder = e.holder;
    const uint32_t bound = e.second;
    // Where the block held the entry, the entry is the larger of its room
    // and the others' bound, and the block keeps it only when it is its
    // room; elsewhere the entry rises to the room, which takes it.
    const uint32_t most = larger(room, bound);
    e.second = chooseequal(was, holder, bound, choosebelow(old, room, old, most));
    e.holder = chooseequal(was, holder, choosebelow(room, bound, MEM_NONE, offset), choosebelow(old, room, offset, holder));
    entry = chooseequal(was, holder, most, larger(room, old));
    raiseabove(x, s, room);
}

// The largest room in the class, exactly: the bound at the top is tried
// until a stretch holds it, each miss lowering a bound.
uint32_t classlargest(MemClass *c, MemIndex &x) {
    for (;;) {
        uint32_t bound = classbound(x);
        if (bound == 0)
            return 0;
        auto holds = [&](uint32_t s) { return stretchexact(c, x, s) >= bound ? s : MEM_NONE; };
        if (descend<false>(x, x.levels - 1, 0, bound, holds) != MEM_NONE)
            return bound;
    }
}

// A free block on the list enters the index.
[[gnu::always_inline]] inline void indexinsert(MemClass *c, MemIndex &x, uint32_t offset) {
    uint32_t s = stretchof(x, offset);
    StretchEnds &e = x.ends[s];
    const uint32_t first = e.first, last = e.last;
    e.first = choosebelow(offset, first, offset, first);
    e.last = larger(offset, last);
    stretchroom(x, s, offset, offset, blockat(c, offset)->size);
}

// Fills the index from the list.
void fillindex(MemClass *c, MemIndex &x) {
    memset(x.table, 0, size_t(reinterpret_cast<uint32_t *>(x.ends) - x.table) * sizeof(uint32_t));
    for (uint32_t i = 0; i < x.stretches; ++i)
        x.ends[i] = NOENDS;
    x.dormant = false;
    settle(x);
    for (uint32_t at = c->freelist.nextfree; at != HEADOFFSET; at = linksof(c, at)->nextfree)
        indexinsert(c, x, at);
}

// A free block has just gone on the list.
[[gnu::always_inline]] inline void indexin(MemClass *c, MemIndex *x, uint32_t offset) {
    if (!x)
        return;
    x->freeblocks++;
    if (!x->dormant)
        indexinsert(c, *x, offset);
    else if (x->freeblocks >= WAKEAT)
        fillindex(c, *x);
}

// A free block leaves the index of its stretch; next and prev are its
// neighbours on the list (the head at either end). Its own links may
// already be gone from the list. The list is in address order, so a block
// that is its stretch's first but not its last has its next in the stretch,
// and the other way round. The stretch's bound stays unless it is left empty
// or the block held it.
[[gnu::always_inline]] inline void indexremove(MemIndex &x, uint32_t offset, uint32_t next, uint32_t prev) {
    uint32_t s = stretchof(x, offset);
    StretchEnds &e = x.ends[s];
    const uint32_t first = e.first, last = e.last;
    // The stretch is left empty: one test of both ends.
    if (((first ^ offset) | (last ^ offset)) == 0) {
        e = NOENDS;
        x.level[0][s] = 0;
        return;
    }
    // Which end the block is, if any, cannot be foreseen.
    e.first = chooseequal(first, offset, next, first);
    e.last = chooseequal(last, offset, prev, last);
    const uint32_t holder = e.holder;
    x.level[0][s] = chooseequal(holder, offset, e.second, x.level[0][s]);
    e.holder = chooseequal(holder, offset, MEM_NONE, holder);
}

// A free block leaves the index while it is still on the list.
[[gnu::always_inline]] inline void indexout(MemClass *c, MemIndex *x, uint32_t offset) {
    if (!x)
        return;
    x->freeblocks--;
    if (x->dormant)
        return;
    if (x->freeblocks <= SLEEPAT) {
        x->dormant = true;
        settle(*x);
        return;
    }
    const MemFreeLinks *l = linksof(c, offset);
    indexremove(*x, offset, l->nextfree, l->prevfree);
}

// A free block on the list has been replaced, in its place on the list, by
// one at offset. One leaves and one enters, so the count stays; in one
// stretch only its room is looked at.
[[gnu::always_inline]] inline void indexreplaced(MemClass *c, MemIndex *counted, uint32_t oldoffset, uint32_t offset) {
    MemIndex *x = answering(counted);
    if (!x)
        return;
    uint32_t s = stretchof(*x, offset);
    if (stretchof(*x, oldoffset) != s) {
        const MemFreeLinks *l = linksof(c, offset);
        indexremove(*x, oldoffset, l->nextfree, l->prevfree);
        indexinsert(c, *x, offset);
        return;
    }
    // Between the same neighbours on the list, the new block is its
    // stretch's first or last exactly where the old one was.
    StretchEnds &e = x->ends[s];
    const uint32_t first = e.first, last = e.last;
    e.first = chooseequal(first, oldoffset, offset, first);
    e.last = chooseequal(last, oldoffset, offset, last);
    stretchroom(*x, s, oldoffset, offset, blockat(c, offset)->size);
}

// A free block's size word changed while it kept its start and its place on
// the list.
[[gnu::always_inline]] inline void indexresized(MemClass *c, MemIndex *counted, uint32_t offset) {
    MemIndex *x = answering(counted);
    if (!x)
        return;
    uint32_t s = stretchof(*x, offset);
    stretchroom(*x, s, offset, offset, blockat(c, offset)->size);
}

// Makes the index of a class from its list; false when the runtime heap has
// no room for it, and the class then walks.
bool buildindex(MemClass *c, uint64_t range) {
    MemIndex &x = g_index[c->options & MEM_CLASSMASK];
    dropindex(x);
    // The tree compares rooms as signed words.
    if (range > uint64_t(INT32_MAX))
        return false;
    // Every free block starts below the end of the range, so the last
    // stretch is the one holding range - 1.
    uint32_t shift = MINSTRETCHSHIFT;
    while (((range - 1) >> shift) >= MAXSTRETCHES)
        ++shift;
    uint32_t stretches = static_cast<uint32_t>(((range - 1) >> shift) + 1);
    uint32_t counts[MAXLEVELS], levels = 0;
    size_t entries = 0;
    for (uint32_t n = stretches;; n = (n + FANOUT - 1) / FANOUT) {
        counts[levels] = (n + FANOUT - 1) / FANOUT * FANOUT;
        entries += counts[levels++];
        if (n == 1)
            break;
    }
    auto *table = static_cast<uint32_t *>(malloc(entries * sizeof(uint32_t) + size_t(stretches) * sizeof(StretchEnds)));
    if (!table)
        return false;
    x.owner = c;
    x.shift = shift;
    x.levels = levels;
    x.stretches = stretches;
    x.table = table;
    for (uint32_t k = 0; k < levels; ++k) {
        x.level[k] = table;
        table += counts[k];
    }
    x.ends = reinterpret_cast<StretchEnds *>(table);
    x.freeblocks = 0;
    for (uint32_t at = c->freelist.nextfree; at != HEADOFFSET; at = linksof(c, at)->nextfree)
        x.freeblocks++;
    x.dormant = true;
    settle(x);
    if (x.freeblocks >= WAKEAT)
        fillindex(c, x);
    return true;
}

// The free block the list holds just below offset, or the head.
[[gnu::always_inline]] inline uint32_t freebelow(MemClass *c, MemIndex &x, uint32_t offset) {
    // Below or above every free block (or with none) the list's ends
    // answer, and the tree would be climbed to its top for nothing.
    if (offset < c->freelist.nextfree)
        return HEADOFFSET;
    if (offset > c->freelist.prevfree)
        return c->freelist.prevfree;
    uint32_t s = stretchof(x, offset);
    const StretchEnds e = x.ends[s];
    // An empty stretch's first is MEM_NONE, above every offset.
    if (e.first < offset) {
        if (e.last < offset)
            return e.last;
        // Between the two ends: the walk starts from the end nearer by
        // address, which is nearly always the one fewer blocks away.
        if (offset - e.first <= e.last - offset) {
            uint32_t after = e.first;
            for (uint32_t at = linksof(c, after)->nextfree; at < offset; at = linksof(c, at)->nextfree)
                after = at;
            return after;
        }
        uint32_t at = linksof(c, e.last)->prevfree;
        while (at > offset)
            at = linksof(c, at)->prevfree;
        return at;
    }
    uint32_t below = stretchbelow(x, s);
    return below == MEM_NONE ? HEADOFFSET : x.ends[below].last;
}

// --- the free list ----------------------------------------------------------
[[gnu::always_inline]] inline void unlinkfree(MemClass *c, MemIndex *x, MemBlock *b) {
    indexout(c, x, offsetof_block(c, b));
    MemFreeLinks *l = reinterpret_cast<MemFreeLinks *>(dataof(b));
    linksof(c, l->prevfree)->nextfree = l->nextfree;
    linksof(c, l->nextfree)->prevfree = l->prevfree;
    setsignature(b, 0);
    b->flags &= ~MB_FREE;
}

void linkfreeafter(MemClass *c, uint32_t after, uint32_t offset) {
    MemFreeLinks *l = linksof(c, offset);
    MemFreeLinks *a = linksof(c, after);
    l->prevfree = after;
    l->nextfree = a->nextfree;
    linksof(c, a->nextfree)->prevfree = offset;
    a->nextfree = offset;
}

void markfree(MemClass *c, MemBlock *b) {
    b->size = b->next - offsetof_block(c, b) - HEADER;
    setsignature(b, 'F');
    b->flags |= MB_FREE;
}

// The list stays in address order. The index finds the insert point; the
// reference walk searches it from the end nearer to the block. The head lies
// below every block that can be free, so it closes both walks.
[[gnu::always_inline]] inline void putfree(MemClass *c, MemIndex *counted, MemBlock *b) {
    markfree(c, b);
    uint32_t offset = offsetof_block(c, b);
    uint32_t after;
    if (MemIndex *x = answering(counted)) {
        after = freebelow(c, *x, offset);
    } else {
        uint32_t first = c->freelist.nextfree;
        uint32_t last = c->freelist.prevfree;
        if (offset <= (uint64_t(first) + last) / 2) {
            uint32_t at = first;
            while (at != HEADOFFSET && at < offset)
                at = linksof(c, at)->nextfree;
            after = linksof(c, at)->prevfree;
        } else {
            after = last;
            while (after != HEADOFFSET && after > offset)
                after = linksof(c, after)->prevfree;
        }
    }
    linkfreeafter(c, after, offset);
    indexin(c, counted, offset);
}

// A new free block takes the list position of the one it was cut from or
// merged into; the order by address is the same, and no walk is needed.
[[gnu::always_inline]] inline void replacefree(MemClass *c, MemIndex *x, MemBlock *old, MemBlock *b) {
    MemFreeLinks l = *reinterpret_cast<MemFreeLinks *>(dataof(old));
    uint32_t offset = offsetof_block(c, b);
    *reinterpret_cast<MemFreeLinks *>(dataof(b)) = l;
    linksof(c, l.prevfree)->nextfree = offset;
    linksof(c, l.nextfree)->prevfree = offset;
    if (old != b) {
        setsignature(old, 0);
        old->flags &= ~MB_FREE;
    }
    indexreplaced(c, x, offsetof_block(c, old), offset);
}

int32_t largestfree(MemClass *c) {
    if (MemIndex *x = indexof(c))
        return static_cast<int32_t>(classlargest(c, *x));
    uint32_t best = 0;
    for (uint32_t at = c->freelist.nextfree; at != HEADOFFSET; at = linksof(c, at)->nextfree)
        if (blockat(c, at)->size > best)
            best = blockat(c, at)->size;
    return static_cast<int32_t>(best);
}

// The index's answer for findfree: the first block in walk order (upward,
// or with High downward) of at least need, MEM_NONE when none. need is above 0.
// Kept out of line: inside the reservation it would crowd the registers of
// the whole call.
template <bool High>
[[gnu::noinline]] uint32_t indexfind(MemClass *c, MemIndex &x, uint32_t need, bool largest) {
    auto step = [c](uint32_t at) { return walknext(c, at, High); };
    uint32_t want = largest ? classlargest(c, x) : need;
    if (want < need)
        return MEM_NONE;
    const uint32_t edge = walkfirst(c, High);
    // A stretch whose bound was too high gets its true room from the walk
    // along its blocks. Its bound is above 0, so it holds a block; the walk
    // goes from one end to the other.
    auto fits = [&](uint32_t s) {
        const StretchEnds e = x.ends[s];
        // Where no other block of the stretch reaches want, the one holding
        // its entry is the only one that fits.
        if (e.holder != MEM_NONE && want > e.second)
            return e.holder;
        uint32_t at = High ? e.last : e.first;
        const uint32_t end = High ? e.first : e.last;
        uint32_t most = 0;
        for (;;) {
            uint32_t room = blockat(c, at)->size;
            if (room >= want)
                return at;
            most = room > most ? room : most;
            if (at == end)
                break;
            at = step(at);
        }
        // Which block has the largest room is left unknown: keeping it
        // here costs every walk more than it saves.
        x.level[0][s] = most;
        x.ends[s].holder = MEM_NONE;
        return MEM_NONE;
    };
    if (largest)
        return descend<High>(x, x.levels - 1, 0, want, fits);
    return beyond<High>(x, stretchof(x, edge), want, fits);
}

// The free block a reservation takes: the first that fits in walk order
// (upward, or with high downward), or with largest the largest, the first
// met of equal ones. MEM_NONE when none fits.
uint32_t findfree(MemClass *c, MemIndex *counted, uint64_t need, bool high, bool largest) {
    if (MemIndex *x = answering(counted)) {
        if (need > classbound(*x))
            return MEM_NONE;
        // The first few blocks in walk order answer many first-fit requests
        // at once; beyond them the index is quicker than the walk. They are
        // looked at here, so that those requests do not pay the call.
        if (!largest) {
            uint32_t at = walkfirst(c, high);
            for (int32_t i = 0; i < QUICKLOOKS && at != HEADOFFSET; ++i) {
                if (blockat(c, at)->size >= need)
                    return at;
                at = walknext(c, at, high);
            }
        }
        return high ? indexfind<true>(c, *x, static_cast<uint32_t>(need), largest)
                    : indexfind<false>(c, *x, static_cast<uint32_t>(need), largest);
    }
    uint32_t found = MEM_NONE;
    uint32_t best = 0;
    for (uint32_t at = walkfirst(c, high); at != HEADOFFSET; at = walknext(c, at, high)) {
        uint32_t here = blockat(c, at)->size;
        if (here < need)
            continue;
        if (!largest)
            return at;
        if (found == MEM_NONE || here > best) {
            found = at;
            best = here;
        }
    }
    return found;
}

// Makes a block in memory between b and its next block, at the given offset.
MemBlock *insertafter(MemClass *c, MemBlock *b, uint32_t offset) {
    MemBlock *n = blockat(c, offset);
    n->next = b->next;
    n->prev = offsetof_block(c, b);
    blockat(c, b->next)->prev = offset;
    b->next = offset;
    return n;
}

// b absorbs the block after it in memory.
void absorbnext(MemClass *c, MemBlock *b) {
    MemBlock *n = blockat(c, b->next);
    b->next = n->next;
    blockat(c, n->next)->prev = offsetof_block(c, b);
    setsignature(n, 0);
}

// --- trailers -----------------------------------------------------------------
// namebytes is the name's length with its zero, measured once by the caller.
// flags are the block's own, as just written to its header.
[[gnu::always_inline]] inline void writetrailer(MemClass *c, MemBlock *b, uint32_t flags, const char *name,
                                                uint32_t namebytes) {
    uint8_t *t = dataof(b) + b->size;
    if (flags & MB_GUARD)
        memcpy(t, "BEND", 4);
    if (flags & MB_FILELINE) {
        uint32_t file = internsource(ErrorSite.file.load(std::memory_order_relaxed));
        int32_t line = ErrorSite.line.load(std::memory_order_relaxed);
        memcpy(t + 4, &file, 4);
        memcpy(t + 8, &line, 4);
    }
    if ((flags & MEM_ZEROWORD) && c->trailersize >= 16)
        memset(t + 12, 0, 4);
    if (flags & MB_NAMED)
        copyname(t + c->trailersize, name, namebytes);
}

// Overhead of a block in use: its trailer and its stored name. The name is
// measured only within the block's room, so a smashed name cannot lead the
// count out of the block.
uint32_t overheadof(MemClass *c, MemBlock *b) {
    uint32_t overhead = c->trailersize;
    if (b->flags & MB_NAMED) {
        uint32_t offset = offsetof_block(c, b);
        uint64_t at = uint64_t(offset) + HEADER + b->size + c->trailersize;
        uint64_t room = b->next > at ? b->next - at : 0;
        overhead += static_cast<uint32_t>(strnlen(reinterpret_cast<char *>(classbase(c) + at), room)) + 1;
    }
    return overhead;
}

// --- finding blocks -------------------------------------------------------------
// The class whose range holds the header below data, found from the address
// alone, so that nothing outside a class is read: the header lies above the
// first block and below the last, 0 < offset < last, which one unsigned
// compare of offset - 1 against last - 1 tells (last is above 0 in every
// class).
MemClass *classholding(const void *data) {
    uintptr_t header = reinterpret_cast<uintptr_t>(data) - HEADER;
    for (MemClass *c : MemClassTable) {
        if (!c)
            continue;
        uintptr_t base = reinterpret_cast<uintptr_t>(classbase(c));
        if (header - base - 1 < uintptr_t(c->last) - 1)
            return c;
    }
    return nullptr;
}

// A block in use of class c at that offset, which lies inside the class's
// range (0 < offset < c->last, as classholding found it): its signature,
// its class, and its neighbours in memory agreeing on where it is. A stale
// header left inside a merged free block, a boundary block or bytes inside
// some block's data fail. The tests on the header's words are taken
// together, with one branch; only the neighbours' words wait for them,
// since they are read through the links.
[[gnu::always_inline]] inline bool blockinuse(MemClass *c, uint32_t offset) {
    if (offset % alignof(MemBlock) != 0)
        return false;
    MemBlock *b = blockat(c, offset);
    const uint32_t word = headword(b);
    const uint32_t next = b->next;
    const uint32_t prev = b->prev;
    // In use: signature 'MB', neither free nor a boundary, of this class.
    bool bad = (word & (SIGNATUREBITS | (MB_FREE | MB_BOUNDARY) << 16)) != sigword('M');
    bad |= MemClassTable[(word >> 16) & MEM_CLASSMASK] != c;
    // Both links on the headers' alignment.
    bad |= ((next | prev) % alignof(MemBlock)) != 0;
    // offset < next <= last: with offset below last, next - offset - 1
    // (unsigned) is below last - offset exactly then.
    bad |= next - offset - 1 >= c->last - offset;
    bad |= prev >= offset;
    // The caller's bytes and the trailer fit before the next block (the
    // room in 32 bits, as it always was measured).
    bad |= uint64_t(b->size) + c->trailersize > next - offset - HEADER;
    if (bad)
        return false;
    return (blockat(c, next)->prev == offset) & (blockat(c, prev)->next == offset);
}

void reportnotblock(const void *data, const char *header) {
    if (!AbortOnError.load())
        return;
    // Outside every class nothing is read; the signature shows as empty.
    char sig[3] = {0, 0, 0};
    if (header)
        memcpy(sig, header, 2);
    unsigned value = (unsigned(uint8_t(sig[0])) << 8) | uint8_t(sig[1]);
    ERROR_SITE(SITE, "purgememadr");
    MAIN_FatalExit("purgememadr - NOT A MEMBLOCK.  BLOCK @ 0x%08lx, SIGNATURE '%2.2s' (0x%02x)\n",
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)), sig, value);
}

const char *nametext(const char *name) { return name ? name : "(null)"; }

// A reservation that cannot be made, reported with what the class has left
// (c and held null where the type names no class). Out of line and cold,
// so that the reservation's own path stays short.
[[gnu::noinline, gnu::cold]] void *reservefailed(MemClass *c, ClassLock *held, const char *name, int32_t size,
                                                 uint32_t type) {
    int32_t available = c ? largestfree(c) : 0;
    if (held)
        held->leave();
    if (AbortOnError.load()) {
        ERROR_SITE(SITE, "reservememadr");
        if (size < 0 && c)
            MAIN_FatalExit(
                "reservememadr - INVALID SIZE REQUESTED\nrequested '%s': %d\navailable: %d. type %04lx MB_LOW\n",
                nametext(name), size, available, static_cast<unsigned long>(type));
        else
            MAIN_FatalExit("reservememadr - OUT OF MEMORY\nrequested '%s': %d\navailable: %d. type %04lx\n",
                           nametext(name), size, available, static_cast<unsigned long>(type));
    }
    return nullptr;
}

// --- copies and fills ------------------------------------------------------------
inline void moveunit(const uint8_t *&s, uint8_t *&d, uint32_t size) {
    uint8_t unit[8];
    memcpy(unit, s, size);
    memcpy(d, unit, size);
    s += size;
    d += size;
}

// Single bytes, then a 2- and a 4-byte unit, until the destination is a
// multiple of align (4 or 8); unit(size) stores and advances.
template <typename Unit>
inline void aligndestination(const uint8_t *d, uint32_t &count, uint32_t align, Unit unit) {
    for (uint32_t size = 1; size < align; size *= 2)
        if ((reinterpret_cast<uintptr_t>(d) & size) && count >= size) {
            unit(size);
            d += size;
            count -= size;
        }
}

template <typename Unit>
inline void tailunits(uint32_t count, Unit unit) {
    for (uint32_t size = 4; size; size /= 2)
        if (count & size)
            unit(size);
}

// Passes of the given number of bytes, each in units of unitsize bytes.
template <typename Unit>
inline void runpasses(uint32_t &count, uint32_t passbytes, uint32_t unitsize, Unit unit) {
    for (; count >= passbytes; count -= passbytes)
        for (uint32_t i = 0; i < passbytes / unitsize; ++i)
            unit(unitsize);
}

// The forward copies, in 4- or 8-byte units. Each unit is read whole before
// it is written, so a destination below an overlapping source copies
// correctly.
void forwardcopy(const void *source, void *destination, uint32_t count, uint32_t unitsize) {
    auto *s = static_cast<const uint8_t *>(source);
    auto *d = static_cast<uint8_t *>(destination);
    auto unit = [&](uint32_t size) { moveunit(s, d, size); };
    aligndestination(d, count, unitsize, unit);
    if (unitsize == 8)
        runpasses(count, 128, 8, unit);
    runpasses(count, 32, unitsize, unit);
    runpasses(count, 8, unitsize, unit);
    tailunits(count, unit);
}

}  // namespace

// --- classes ---------------------------------------------------------------------------

uint32_t creatememclass(int32_t classnumber, const char *name, void *base, uint32_t size, uint32_t granularity,
                        uint32_t alignment, uint32_t trailersize, int32_t guard, int32_t fileline, int32_t names,
                        int32_t locked) {
    if (classnumber < 0 || classnumber >= MEM_CLASSES) {
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "creatememclass");
            MAIN_FatalExit("creatememclass - CLASS NUMBER OF %d IS OUT OF RANGE. SHOULD BE 0..%d\n", classnumber,
                           MEM_CLASSES);
        }
        return 0;
    }
    if (!base)
        return 0;
    // Headers hold 32-bit words and the record a pointer: the base is taken up
    // to a multiple of 8, and block extents and the first data position to
    // multiples of 4, so every header is aligned for its fields.
    uintptr_t start = roundup(reinterpret_cast<uintptr_t>(base), 8);
    uint64_t skipped = start - reinterpret_cast<uintptr_t>(base);
    if (skipped >= size)
        return 0;
    uint64_t range = size - skipped;
    granularity = granularity ? static_cast<uint32_t>(roundup(granularity, 4)) : 4;
    alignment = alignment ? static_cast<uint32_t>(roundup(alignment, 4)) : 4;
    // A guard needs 4 bytes of trailer and the file and line 12; a flag the
    // trailer cannot hold is dropped rather than written past it.
    uint32_t options = uint32_t(classnumber);
    if (names)
        options |= MB_NAMED;
    if (guard && trailersize >= 4)
        options |= MB_GUARD;
    if (fileline && trailersize >= 12)
        options |= MB_FILELINE;

    uint64_t freedata = roundup(start + FIRSTROOM + trailersize, alignment) - start;
    uint64_t freeoffset = freedata - HEADER;
    if (range < uint64_t(LASTROOM) + trailersize)
        return 0;
    uint64_t lastoffset = (start + range - LASTROOM - trailersize) / alignof(MemBlock) * alignof(MemBlock) - start;
    if (lastoffset < freedata + MINROOM)
        return 0;

    auto *first = reinterpret_cast<MemBlock *>(start);
    auto *c = reinterpret_cast<MemClass *>(first + 1);
    memset(c, 0, sizeof *c);
    snprintf(c->name, sizeof c->name, "%s", name ? name : "");
    c->first = 0;
    c->last = static_cast<uint32_t>(lastoffset);
    setsignature(&c->head, 'S');
    c->head.size = HEADSIZE;
    c->head.next = c->head.prev = MEM_NONE;
    c->freelist.nextfree = c->freelist.prevfree = HEADOFFSET;
    // An index left from a record that lay here before is dropped first.
    dropindex(g_index[classnumber]);
    c->granularity = granularity;
    c->alignment = alignment;
    c->trailersize = trailersize;
    c->options = options;

    char boundaryname[32];
    setsignature(first, 'M');
    first->flags = static_cast<uint16_t>(options | MB_BOUNDARY);
    first->size = sizeof(MemClass);
    first->next = static_cast<uint32_t>(freeoffset);
    first->prev = MEM_NONE;
    snprintf(boundaryname, sizeof boundaryname, "%s LOW", c->name);
    writetrailer(c, first, first->flags, boundaryname, namelength(boundaryname));

    MemBlock *last = blockat(c, c->last);
    setsignature(last, 'M');
    last->flags = static_cast<uint16_t>(options | MB_BOUNDARY | MEM_HIGH);
    last->size = 0;
    last->next = MEM_NONE;
    last->prev = static_cast<uint32_t>(freeoffset);
    snprintf(boundaryname, sizeof boundaryname, "%s HIGH", c->name);
    writetrailer(c, last, last->flags, boundaryname, namelength(boundaryname));

    MemBlock *space = blockat(c, first->next);
    space->flags = static_cast<uint16_t>(options);
    space->next = c->last;
    space->prev = 0;
    putfree(c, counting(c), space);
    buildindex(c, classend(c));

    c->lock = locked ? alloclock() : nullptr;
    MemClassTable[classnumber] = c;
    return space->size;
}

int32_t getfreememclass() {
    for (int32_t i = 1; i < MEM_CLASSES; ++i)
        if (!MemClassTable[i])
            return i;
    if (AbortOnError.load()) {
        ERROR_SITE(SITE, "getfreememclass");
        MAIN_FatalExit("getfreememclass - NO FREE CLASSES.  %d IS MAXIMUM\n", MEM_CLASSES);
    }
    return MEM_CLASSES;
}

int32_t deletememclass(int32_t classnumber) {
    if (classnumber < 0 || classnumber >= MEM_CLASSES || !MemClassTable[classnumber])
        return 0;
    MemClass *c = MemClassTable[classnumber];
    MemClassTable[classnumber] = nullptr;
    // A record that another slot still names (type 1 shares class 0's) stays
    // alive; only its last slot takes it down.
    for (MemClass *other : MemClassTable)
        if (other == c)
            return 1;
    freelock(c->lock);
    if (g_index[c->options & MEM_CLASSMASK].owner == c)
        dropindex(g_index[c->options & MEM_CLASSMASK]);
    memset(c, 0, sizeof *c);
    return 1;
}

uint32_t initmem(uint32_t size) {
    deinitmem();
    // Aligned, so that class 0's layout is the same in every run, and on
    // large pages where the system gives them: the blocks of a busy class
    // are spread over megabytes, which small pages cover with many more
    // address translations. The pool is the same without them.
    void *pool = aligned_alloc(PLAT_LARGEPAGE, roundup(size ? size : 1, PLAT_LARGEPAGE));
    if (!pool)
        return 0;
    plat_advisehugepages(pool, size);
    uint32_t free = creatememclass(0, "RAM", pool, size, 8, 32, 16, 1, 1, 1, 1);
    if (!free) {
        std::free(pool);
        return 0;
    }
    MemPool = pool;
    MemClassTable[1] = MemClassTable[0];
    return free;
}

uint32_t initdefaultmem() { return initmem(16777216); }

// The class that lives in the pool goes with it: a slot left naming freed
// memory would hand out blocks from it.
void deinitmem() {
    if (!MemPool)
        return;
    MemClass *c = MemClassTable[0];
    if (c && reinterpret_cast<void *>(classbase(c)) == MemPool) {
        for (int32_t i = MEM_CLASSES - 1; i >= 0; --i)
            if (MemClassTable[i] == c)
                deletememclass(i);
    }
    free(MemPool);
    MemPool = nullptr;
}

bool memisinitialised() { return MemPool != nullptr; }

// --- blocks -------------------------------------------------------------------------------

void *reservememadr(const char *name, int32_t size, uint32_t type) {
    MemClass *c = MemClassTable[type & MEM_CLASSMASK];
    if (!c)
        return reservefailed(nullptr, nullptr, name, size, type);
    ClassLock held(c);
    if (size < 0)
        return reservefailed(c, &held, name, size, type);
    const uint32_t options = c->options;
    bool named = name && (options & MB_NAMED);
    uint64_t room = size < int32_t(MINROOM) ? MINROOM : uint32_t(size);
    uint32_t namebytes = named ? namelength(name) : 0;
    uint64_t need = needfor(c, room, c->trailersize + namebytes);

    bool high = type & MEM_HIGH;
    MemIndex *x = counting(c);
    uint32_t found = findfree(c, x, need, high, type & MEM_LARGEST);
    if (found == MEM_NONE)
        return reservefailed(c, &held, name, size, type);

    MemBlock *f = blockat(c, found);
    uint32_t rest = f->size - static_cast<uint32_t>(need);
    bool split = rest > SPARE;
    if (split && high) {
        rest -= granularityremainder(c, rest);
        // Only a granularity above the spare can leave too little for a free block.
        split = rest >= HEADER + MINROOM;
    }
    MemBlock *b = f;
    if (!split) {
        unlinkfree(c, x, f);
    } else if (high) {
        // The free block keeps its start and its place on the list.
        b = insertafter(c, f, found + rest);
        f->size = rest - HEADER;
        indexresized(c, x, found);
    } else {
        // The rest takes the block's place on the list; its links lie in
        // the block's first bytes, beyond reach of the new header.
        MemBlock *space = insertafter(c, f, static_cast<uint32_t>(found + HEADER + need));
        space->flags = static_cast<uint16_t>(options);
        markfree(c, space);
        replacefree(c, x, f, space);
    }

    uint32_t flags = (type & TYPEBITS) | (options & CLASSTRAILERBITS);
    if (!named)
        flags &= ~MB_NAMED;
    setheadword(b, sigword('M') | flags << 16);
    b->size = static_cast<uint32_t>(size);
    writetrailer(c, b, flags, name, namebytes);
    return dataof(b);
}

int32_t purgememadr(void *block) {
    if (!block)
        return 1;
    MemClass *c = classholding(block);
    if (!c) {
        reportnotblock(block, nullptr);
        return 0;
    }
    ClassLock held(c);
    auto *b = reinterpret_cast<MemBlock *>(static_cast<uint8_t *>(block) - HEADER);
    if (!blockinuse(c, offsetof_block(c, b))) {
        char sig[2];
        memcpy(sig, b->signature, 2);
        held.leave();
        reportnotblock(block, sig);
        return 0;
    }
    // A free block before it absorbs it (and the one after, when free) and
    // keeps its place on the list; a free block after it gives it its place.
    MemIndex *x = counting(c);
    MemBlock *prev = blockat(c, b->prev);
    MemBlock *next = blockat(c, b->next);
    if (isfree(prev)) {
        absorbnext(c, prev);
        if (isfree(next)) {
            unlinkfree(c, x, next);
            absorbnext(c, prev);
        }
        markfree(c, prev);
        indexresized(c, x, b->prev);
    } else if (isfree(next)) {
        absorbnext(c, b);
        markfree(c, b);
        replacefree(c, x, next, b);
    } else {
        putfree(c, x, b);
    }
    return 1;
}

void *resizememadr(void *block, int32_t newsize) {
    if (!block)
        return nullptr;
    MemClass *c = classholding(block);
    if (!c)
        return nullptr;
    ClassLock held(c);
    auto *b = reinterpret_cast<MemBlock *>(static_cast<uint8_t *>(block) - HEADER);
    uint32_t offset = offsetof_block(c, b);
    if (!blockinuse(c, offset))
        return nullptr;
    if (newsize < -1) {
        // Refused before anything is touched: the block keeps its room and size.
        held.leave();
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "resizememadr");
            MAIN_FatalExit("resize - BAD RESIZE VALUE %d\n", newsize);
        }
        return block;
    }
    MemIndex *x = counting(c);
    if (isfree(blockat(c, b->next))) {
        unlinkfree(c, x, blockat(c, b->next));
        absorbnext(c, b);
    }
    uint64_t size = newsize == -1 ? RESIZEALL : uint32_t(newsize);
    uint64_t room = size < MINROOM ? MINROOM : size;
    uint32_t overhead = overheadof(c, b);
    uint64_t need = needfor(c, room, overhead);
    uint64_t available = b->next - offset - HEADER;
    if (need > available) {
        size = available - overhead;
        need = available;
    }
    memmove(dataof(b) + size, dataof(b) + b->size, overhead);
    b->size = static_cast<uint32_t>(size);
    if (available - need > SPARE) {
        MemBlock *space = insertafter(c, b, static_cast<uint32_t>(offset + HEADER + need));
        space->flags = static_cast<uint16_t>(c->options);
        putfree(c, x, space);
    }
    return block;
}

int32_t memblocksize(const void *block) {
    return block ? static_cast<int32_t>(static_cast<const MemBlock *>(block)[-1].size) : 0;
}

uint32_t memblocktype(const void *block) { return block ? static_cast<const MemBlock *>(block)[-1].flags : 0; }

const char *memblockname(const void *block) {
    if (!block)
        return nullptr;
    const MemBlock *b = static_cast<const MemBlock *>(block) - 1;
    MemClass *c = MemClassTable[b->flags & MEM_CLASSMASK];
    if (!c || !(b->flags & MB_NAMED))
        return nullptr;
    return static_cast<const char *>(block) + b->size + c->trailersize;
}

void *findmemblock(const void *address) {
    auto at = reinterpret_cast<uintptr_t>(address);
    for (int32_t i = 0; i < MEM_CLASSES; ++i) {
        MemClass *c = MemClassTable[i];
        if (!c || (i > 0 && c == MemClassTable[i - 1]))
            continue;
        uintptr_t base = reinterpret_cast<uintptr_t>(classbase(c));
        if (at < base || at >= base + c->last)
            continue;
        ClassLock held(c);
        for (uint32_t offset = c->first; offset != MEM_NONE;) {
            MemBlock *b = blockat(c, offset);
            auto data = reinterpret_cast<uintptr_t>(dataof(b));
            if (signature(b, 'M') && !(b->flags & (MB_FREE | MB_BOUNDARY)) && at >= data && at < data + b->size)
                return dataof(b);
            if (b->next == MEM_NONE || b->next <= offset)
                break;
            offset = b->next;
        }
    }
    return nullptr;
}

namespace {
// The trailer's file and line words, when the block has them.
const uint8_t *filelineof(const void *block) {
    if (!block)
        return nullptr;
    const MemBlock *b = static_cast<const MemBlock *>(block) - 1;
    if (!(b->flags & MB_FILELINE) || !MemClassTable[b->flags & MEM_CLASSMASK])
        return nullptr;
    return static_cast<const uint8_t *>(block) + b->size;
}
}  // namespace

const char *memblockfile(const void *block) {
    const uint8_t *t = filelineof(block);
    if (!t)
        return nullptr;
    uint32_t index;
    memcpy(&index, t + 4, 4);
    return sourcepath(index);
}

int32_t memblockline(const void *block) {
    const uint8_t *t = filelineof(block);
    if (!t)
        return 0;
    int32_t line;
    memcpy(&line, t + 8, 4);
    return line;
}

int32_t getlargestfreeinclass(uint32_t type) {
    MemClass *c = MemClassTable[type & MEM_CLASSMASK];
    if (!c)
        return 0;
    ClassLock held(c);
    return largestfree(c);
}

void setmemclasswalk(int32_t classnumber, int32_t walk) {
    if (classnumber < 0 || classnumber >= MEM_CLASSES || !MemClassTable[classnumber])
        return;
    MemClass *c = MemClassTable[classnumber];
    ClassLock held(c);
    MemIndex &x = g_index[c->options & MEM_CLASSMASK];
    if (walk)
        dropindex(x);
    else if (!indexof(c))
        buildindex(c, classend(c));
    x.walk = walk != 0;
    settle(x);
}

int32_t getlargestfree() { return getlargestfreeinclass(DefaultMemType); }

int32_t validatememclass(int32_t classnumber) {
    if (classnumber < 0 || classnumber >= MEM_CLASSES || !MemClassTable[classnumber])
        return 1;
    MemClass *c = MemClassTable[classnumber];
    ClassLock held(c);
    uint8_t *base = classbase(c);
    uint32_t offset = c->first;
    for (;;) {
        MemBlock *b = blockat(c, offset);
        // A link that does not lead forward inside the class counts as a
        // break in this block as well: the walk cannot go on from it.
        bool linked = b->next == MEM_NONE ? offset == c->last
                                          : b->next > offset && b->next <= c->last && b->next % 4 == 0;
        uint64_t guard = uint64_t(offset) + HEADER + b->size;
        bool broken = !linked;
        if (signature(b, 'M') && !(b->flags & MB_BOUNDARY) && (b->flags & MB_GUARD))
            broken = broken || guard + 4 > b->next || memcmp(base + guard, "BEND", 4) != 0;
        if (broken) {
            char found[5] = {'?', '?', '?', '?', 0};
            if (guard + 4 <= classend(c))
                memcpy(found, base + guard, 4);
            char name[64] = "(null)";
            if ((b->flags & MB_NAMED) && guard + c->trailersize < classend(c)) {
                uint64_t at = guard + c->trailersize;
                size_t room = static_cast<size_t>(classend(c) - at);
                snprintf(name, sizeof name, "%.*s", int(room < sizeof name ? room : sizeof name - 1),
                         reinterpret_cast<char *>(base + at));
            }
            held.leave();
            if (AbortOnError.load()) {
                ERROR_SITE(SITE, "validatememclass");
                MAIN_FatalExit("validatemem - SENTINEL CORRUPTED.  BLOCK '%s' ADR 0x%lx, LENGTH %ld\n"
                               "Sentinel ADR 0x%lx, VALUE '%4.4s'\n",
                               name, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(dataof(b))),
                               static_cast<long>(b->size),
                               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(base + guard)), found);
            }
            return 0;
        }
        if (b->next == MEM_NONE)
            return 1;
        offset = b->next;
    }
}

int32_t validatememory() {
    int32_t result = 1;
    for (int32_t i = 0; i < MEM_CLASSES && result; ++i)
        if (MemClassTable[i])
            result = validatememclass(i);
    return result;
}

// --- copies and fills -----------------------------------------------------------------------

void memcopy32(const void *source, void *destination, uint32_t count) {
    forwardcopy(source, destination, count, 4);
}

// The three 8-byte members differ only in the register that carries a unit
// on the original processors; here every unit moves as a 64-bit integer,
// which keeps every byte pattern unchanged.
void memcopyfpu(const void *source, void *destination, uint32_t count) { forwardcopy(source, destination, count, 8); }
void memcopyfild(const void *source, void *destination, uint32_t count) { forwardcopy(source, destination, count, 8); }
void memcopymmx(const void *source, void *destination, uint32_t count) { forwardcopy(source, destination, count, 8); }

void movememory(const void *source, void *destination, uint32_t count) {
    auto s = reinterpret_cast<uintptr_t>(source);
    auto d = reinterpret_cast<uintptr_t>(destination);
    if (d > s && d < s + count) {
        // An overlapping destination above the source is copied from the end.
        auto *sp = static_cast<const uint8_t *>(source);
        auto *dp = static_cast<uint8_t *>(destination);
        while (count--)
            dp[count] = sp[count];
        return;
    }
    // Every x86-64 processor has the 8-byte registers.
    forwardcopy(source, destination, count, 8);
}

void fillmemory32(void *destination, uint32_t count, uint32_t pattern) {
    auto *d = static_cast<uint8_t *>(destination);
    uint64_t wide = (uint64_t(pattern) << 32) | pattern;
    // Little-endian: every store takes the pattern's low bytes.
    auto unit = [&](uint32_t size) {
        memcpy(d, &wide, size);
        d += size;
    };
    aligndestination(d, count, 8, unit);
    runpasses(count, 32, 8, unit);
    runpasses(count, 8, 8, unit);
    tailunits(count, unit);
}

void fillmemory(void *destination, uint32_t count, uint8_t value) {
    fillmemory32(destination, count, value * 0x01010101u);
}

void fillmemory16(void *destination, uint32_t count, uint16_t value) {
    fillmemory32(destination, count, (uint32_t(value) << 16) | value);
}

void clearmemory(void *destination, uint32_t count) { fillmemory32(destination, count, 0); }
