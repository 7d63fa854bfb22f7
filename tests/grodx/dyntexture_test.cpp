// The dynamic texture manager over a small fake driver whose texture memory
// holds a set number of slots; every texture call is logged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmn/capture.h"
#include "cmn/memory.h"
#include "grodx/dyntexture.h"
#include "grodx/fontdtex.h"
#include "grodx/grodex.h"
#include "support/catcher.h"
#include "win/window.h"

namespace {

// The members are static because the driver table holds plain function pointers, which carry no
// object. They outlive each test, so SetUp has to reset whatever the expectations count on.
struct FakeDriver {
    static inline std::vector<std::string> log;
    static inline int32_t slots = 0, used = 0;
    static inline uint32_t formats[GRODEX_TEXFORMATS] = {};
    static inline GrodexAbout about{};
    static inline std::vector<uint8_t> lastupload;
};

GrodexAbout *fakeabout() {
    FakeDriver::about.textureformats = FakeDriver::formats;
    return &FakeDriver::about;
}
GrodexValue faketalloc(int32_t w, int32_t h, int32_t f, int32_t p, int32_t m) {
    // Slots are not handed back one by one; faketreset empties the whole count. With slots at 2
    // the handles run 1, 2 and then 0, and 0 stands for failure.
    if (FakeDriver::used >= FakeDriver::slots)
        return 0;
    GrodexValue handle = ++FakeDriver::used;
    FakeDriver::log.push_back("talloc " + std::to_string(w) + "x" + std::to_string(h) + " f" + std::to_string(f) +
                              " p" + std::to_string(p) + " m" + std::to_string(m) + " -> " + std::to_string(handle));
    return handle;
}
void faketupdate(GrodexValue t, const void *texels, const void *) {
    FakeDriver::log.push_back("tupdate " + std::to_string(t));
    // Eight bytes are read whatever the texture's size, so the source must hold at least that
    // many.
    FakeDriver::lastupload.assign(static_cast<const uint8_t *>(texels), static_cast<const uint8_t *>(texels) + 8);
}
void fakesettexture(GrodexValue t) { FakeDriver::log.push_back("settexture " + std::to_string(t)); }
std::vector<MeshVertex> QuadsDrawn;
void fakedrawquadmesh(int32_t n, const MeshVertex *v, const uint32_t *) {
    FakeDriver::log.push_back("drawquadmesh " + std::to_string(n));
    // A quad is four vertices, so n quads span 4 * n of them. They are copied so that a test can
    // look at them after the draw call has returned; a later call replaces them.
    QuadsDrawn.assign(v, v + 4 * n);
}
void faketreset() {
    FakeDriver::log.push_back("treset");
    // Handles restart at 1 after a reset, and the handle numbers expected in the tests rely on it.
    FakeDriver::used = 0;
}

struct DynTextures : testing::Test {
    FatalCatcher catcher;
    void SetUp() override {
        // Entries that are not filled in below stay null instead of keeping a value from an
        // earlier test.
        GrodexDriverTable = {};
        GrodexDriverTable.about = fakeabout;
        GrodexDriverTable.talloc = faketalloc;
        GrodexDriverTable.tupdate = faketupdate;
        GrodexDriverTable.settexture = fakesettexture;
        GrodexDriverTable.treset = faketreset;
        GrodexDriverTable.drawquadmesh = fakedrawquadmesh;
        // The table is indexed by format, and a nonzero word marks that format as supported.
        memset(FakeDriver::formats, 0, sizeof FakeDriver::formats);
        FakeDriver::formats[TEXTURE_RGB_565] = 1;
        FakeDriver::formats[TEXTURE_ARGB_4444] = 1;
        FakeDriver::formats[TEXTURE_ARGB_8888] = 1;
        FakeDriver::slots = 100;
        ASSERT_EQ(DTEX_settextureramsize(1 << 20), 1);
        // The log and the slot count are cleared last, so a driver call made while the texture
        // memory is resized cannot shift the expected lines or handles.
        FakeDriver::log.clear();
        FakeDriver::used = 0;
    }
    void TearDown() override {
        // Textures are freed while the fake entries are still installed; with the table cleared
        // first, any driver call made on the way would go through a null pointer.
        DTEX_freeall();
        // The hook is global and one test's hook writes to a vector local to that test, so it must
        // not stay set for the next one.
        DTEX_sethook(nullptr);
        GrodexDriverTable = {};
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "tupdate 1" is kept, "settexture 1" is not.
    static std::vector<std::string> uploads() {
        std::vector<std::string> out;
        for (auto &l : FakeDriver::log)
            if (l.rfind("tupdate", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(DynTextures, CandidateFormatsFollowTheDriversTable) {
    struct Case { int32_t format; std::vector<int32_t> supported; int32_t expected; } cases[] = {
        {TEXTURE_RGB_565, {4}, 4},
        {TEXTURE_RGB_565, {11, 5}, 11},      // no 5-6-5: the 5-5-5 form with bit 15 set
        {TEXTURE_INDEX_8, {7}, 7},
        {TEXTURE_ARGB_8888, {6, 3}, 6},
        {TEXTURE_ALPHAINTENSITY_44, {3}, 3},
        {TEXTURE_RGB_555, {4, 10}, 0},       // no candidates
        {TEXTURE_INDEX_4, {}, 0},
    };
    for (auto &c : cases) {
        // Each row starts from an empty table, so a format enabled by an earlier row cannot be the
        // one chosen.
        memset(FakeDriver::formats, 0, sizeof FakeDriver::formats);
        for (int32_t f : c.supported) FakeDriver::formats[f] = 1;
        EXPECT_EQ(DTEX_driverformat(c.format), c.expected) << c.format;
    }
    // 1-5-5-5 skips a candidate whose capability word has bit 2 set.
    memset(FakeDriver::formats, 0, sizeof FakeDriver::formats);
    // 5 is binary 101, so bit 2 is set along with bit 0. The 1-5-5-5 lookup therefore passes over
    // format 3 and settles on 7, while the 5-6-5 lookup still accepts 3, which its list places
    // before 7.
    FakeDriver::formats[3] = 5;
    FakeDriver::formats[7] = 1;
    EXPECT_EQ(DTEX_driverformat(TEXTURE_ARGB_1555), 7);
    EXPECT_EQ(DTEX_driverformat(TEXTURE_RGB_565), 3);
    // A candidate list is in order of preference and ends with 0. Formats 3 and 7 are still
    // supported here, so getting 6 shows that the new list replaced the old one.
    const int32_t list[] = {6, 0};
    DTEX_setformatlist(TEXTURE_RGB_565, list);
    FakeDriver::formats[6] = 1;
    EXPECT_EQ(DTEX_driverformat(TEXTURE_RGB_565), 6);
    // The fixture does not set the lists itself, so the usual order is put back by hand for the
    // tests that follow.
    const int32_t standard[] = {4, 11, 5, 3, 7, 6, 0};
    DTEX_setformatlist(TEXTURE_RGB_565, standard);
}

TEST_F(DynTextures, CreateRefusesNonSquareAndBuildsTheImage) {
    // The first size has powers of two but is not square, the second is square but not a power of
    // two. Each is refused with its own error, hence the count of 2.
    EXPECT_EQ(DTEX_create(64, 32, TEXTURE_RGB_565, 0, "bad"), nullptr);
    EXPECT_EQ(DTEX_create(48, 48, TEXTURE_RGB_565, 0, "bad"), nullptr);
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.last(), "dyntexture.c - DTEX_create error, texture must be square power of 2\n");
    EXPECT_EQ(DynTextureCount, 0);

    DynTexture *t = DTEX_create(64, 64, TEXTURE_RGB_565, 2, "grasslong");
    ASSERT_NE(t, nullptr);
    // Nine letters are cut to eight. The length is passed explicitly so that the check does not
    // depend on a terminator after them.
    EXPECT_EQ(std::string(t->name, 8), "grasslon");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t->image) % 8, 0u);
    const ShapeHeader *h = reinterpret_cast<const ShapeHeader *>(t->image);
    EXPECT_EQ(h->type, 0x78);
    EXPECT_EQ(h->width, 64);
    EXPECT_EQ(h->height, 64);
    // The top four bits of the position word hold the number of mips, which leaves room for 0 to
    // 15.
    EXPECT_EQ(h->position >> 28, 2u);
    const DynTextureType &type = DynTextureTypes[t->type];
    // Two bytes a texel for the base and both mips: 64 x 64 gives 8192, 32 x 32 gives 2048 and 16
    // x 16 gives 512.
    EXPECT_EQ(type.bytes, 8192 + 2048 + 512);
    EXPECT_EQ(type.format, TEXTURE_RGB_565);
    DynTexture *u = DTEX_create(64, 64, TEXTURE_RGB_565, 2, "b");
    // Size, format and mip count all match, so the texture joins the existing type. Serials count
    // from 0, so the second texture gets 1.
    EXPECT_EQ(u->type, t->type);
    EXPECT_EQ(u->serial, 1);
    EXPECT_EQ(DynTextureTypes[t->type].list, u);   // newest first
    // Only the mip count differs, and that is enough to make a second type.
    DynTexture *other = DTEX_create(64, 64, TEXTURE_RGB_565, 0, "c");
    EXPECT_NE(other->type, t->type);
    EXPECT_EQ(DynTextureTypeCount, 2);

    int32_t serial = -1, driverformat = -1, format = -1;
    uint8_t *image = nullptr, *texels = nullptr, *palette = nullptr;
    EXPECT_EQ(DTEX_getinfo(nullptr, &serial, &image, &texels, &palette, &driverformat, &format), 0);
    EXPECT_EQ(DTEX_getinfo(u, &serial, &image, &texels, &palette, &driverformat, &format), 1);
    EXPECT_EQ(serial, 1);
    // The texels start 16 bytes into the image, and a 5-6-5 texture reports no palette.
    EXPECT_EQ(texels, image + 16);
    EXPECT_EQ(palette, nullptr);
}

TEST_F(DynTextures, RunningOutOfSystemMemoryIsReported) {
    // The texels of two such textures, 2 x 32768 bytes, would fill the 65536 exactly. Each image
    // also has 16 bytes ahead of its texels, so the second one cannot fit.
    ASSERT_EQ(DTEX_settextureramsize(64 * 1024), 1);
    EXPECT_NE(DTEX_create(128, 128, TEXTURE_RGB_565, 0, "a"), nullptr);   // 32 KB
    EXPECT_EQ(DTEX_create(128, 128, TEXTURE_RGB_565, 0, "b"), nullptr);
    ASSERT_GE(catcher.count(), 1u);
    EXPECT_NE(catcher.last().find("ran out of texture memory"), std::string::npos);
    EXPECT_STREQ(ErrorSite.file.load(), "grodx\\dyntexture");
}

TEST_F(DynTextures, UpdateConvertsToTheDriverFormat) {
    // The input bytes are the start of the source, low byte first, and the output is the first
    // converted texel. For example 1F F8 is 0xF81F, red 31 and blue 31; in 1-5-5-5 that is 0x8000
    // + 0x7C00 + 0x1F = 0xFC1F. Grey 0x80 becomes 16, 32 and 16 in 5-6-5, which packs to 0x8410.
    struct Case { int32_t format; std::vector<int32_t> supported; std::vector<uint8_t> in; uint16_t out; } cases[] = {
        {TEXTURE_RGB_565, {11}, {0xFF, 0xFF}, 0xFFFF},                 // 5-6-5 white -> 1-5-5-5
        {TEXTURE_RGB_565, {11}, {0x1F, 0xF8}, 0xFC1F},                 // red 31, blue 31
        {TEXTURE_ARGB_1555, {7}, {0x00, 0x80}, 0xF000},                // opaque black
        {TEXTURE_ARGB_1555, {7}, {0xFF, 0x7F}, 0x0FFF},                // transparent white
        {TEXTURE_ALPHAINTENSITY_44, {7}, {0xA5}, 0xA555},
        {TEXTURE_INDEX_8, {4}, {0xFF}, 0xFFFF},                         // grey without a palette
        {TEXTURE_INDEX_8, {4}, {0x80}, 0x8410},
    };
    for (auto &c : cases) {
        memset(FakeDriver::formats, 0, sizeof FakeDriver::formats);
        for (int32_t f : c.supported) FakeDriver::formats[f] = 1;
        DynTexture *t = DTEX_create(8, 8, c.format, 0, "conv");
        ASSERT_NE(t, nullptr);
        // Two bytes a texel covers the widest source format in the table; the 8-bit rows use only
        // the first half.
        std::vector<uint8_t> texels(8 * 8 * 2, 0);
        std::copy(c.in.begin(), c.in.end(), texels.begin());
        DTEX_update(t, texels.data(), nullptr);
        uint16_t first;
        memcpy(&first, t->texels, 2);
        EXPECT_EQ(first, c.out) << c.format;
        // An update leaves the texture marked as not clean, so the driver's copy is known to be
        // out of date.
        EXPECT_EQ(t->clean, 0);
    }
    // 8-bit through a palette of blue, green, red bytes.
    memset(FakeDriver::formats, 0, sizeof FakeDriver::formats);
    FakeDriver::formats[4] = 1;
    DynTexture *t = DTEX_create(8, 8, TEXTURE_INDEX_8, 0, "pal");
    std::vector<uint8_t> palette(1024, 0), texels(64, 3);
    // Palette entries are four bytes wide, so entry 3 starts at byte 12, and its first byte is
    // blue. Every texel is 3, so the result is blue 31 alone, 0x001F.
    palette[12] = 0xFF;   // entry 3: blue only
    DTEX_update(t, texels.data(), palette.data());
    uint16_t first;
    memcpy(&first, t->texels, 2);
    EXPECT_EQ(first, 0x001F);
    // 4-4-4-4 on a driver that only has 8-8-8-8 (the software one).
    memset(FakeDriver::formats, 0, sizeof FakeDriver::formats);
    FakeDriver::formats[6] = 1;
    DynTexture *f = DTEX_create(8, 8, TEXTURE_ARGB_4444, 0, "font");
    std::vector<uint8_t> nibbles(128, 0);
    // Low byte first this is 0xF35A: alpha F, red 3, green 5, blue A. Widening repeats each digit,
    // giving FF, 33, 55 and AA.
    nibbles[0] = 0x5A, nibbles[1] = 0xF3;
    DTEX_update(f, nibbles.data(), nullptr);
    uint32_t argb;
    memcpy(&argb, f->texels, 4);
    EXPECT_EQ(argb, 0xFF3355AAu);
}

TEST_F(DynTextures, UploadAllSharesSlotsRoundRobinByLevel) {
    DynTexture *a1 = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "a1");
    DynTexture *a2 = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "a2");
    DynTexture *b1 = DTEX_create(64, 64, TEXTURE_RGB_565, 0, "b1");
    DynTexture *b2 = DTEX_create(64, 64, TEXTURE_RGB_565, 0, "b2");
    EXPECT_EQ(DTEX_uploadall(), 4);
    // Each pass gives one slot to each type, in the order the types were created, and takes the
    // newest texture that has none yet. That is why the sizes alternate instead of both 32 x 32
    // textures going first.
    std::vector<std::string> expected = {"talloc 32x32 f4 p0 m0 -> 1", "tupdate 1", "talloc 64x64 f4 p0 m0 -> 2",
                                         "tupdate 2", "talloc 32x32 f4 p0 m0 -> 3", "tupdate 3",
                                         "talloc 64x64 f4 p0 m0 -> 4", "tupdate 4"};
    EXPECT_EQ(FakeDriver::log, expected);
    EXPECT_EQ(a2->handle, 1);   // the newer texture first
    EXPECT_EQ(b2->handle, 2);
    EXPECT_EQ(a1->handle, 3);
    EXPECT_EQ(b1->handle, 4);

    // Two slots asked for the second type at level 1: its older texture is
    // given one before the first type's (level 3).
    DTEX_reset();
    FakeDriver::log.clear();
    DTEX_requestslotcount(1, 2, 64, TEXTURE_RGB_565, 0, 0);
    // Level 3 is refused with an error, and the level 1 request above still decides the order
    // checked below.
    DTEX_requestslotcount(3, 2, 64, TEXTURE_RGB_565, 0, 0);
    EXPECT_EQ(catcher.last(), "DTEX_requestslotcount - requested an illegal level\n");
    EXPECT_EQ(DTEX_uploadall(), 4);
    EXPECT_EQ(b1->handle, 3);
    EXPECT_EQ(a1->handle, 4);
}

TEST_F(DynTextures, DriverMemoryRunningOutLeavesTexturesSharingSlots) {
    FakeDriver::slots = 2;
    DynTexture *a = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "a");
    DynTexture *b = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "b");
    DynTexture *c = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "c");
    DynTexture *lone = DTEX_create(16, 16, TEXTURE_RGB_565, 0, "lone");
    // Even a level 0 request for three slots does not cost the other type its first one: c gets 1,
    // lone gets 2, and only then is b turned down.
    DTEX_requestslotcount(0, 3, 32, TEXTURE_RGB_565, 0, 0);
    DTEX_uploadall();
    EXPECT_EQ(c->handle, 1);
    EXPECT_EQ(lone->handle, 2);
    EXPECT_EQ(b->handle, 0);   // talloc failed: memory ran out
    EXPECT_EQ(a->handle, 0);

    // a, b and c share one slot; the second type keeps its own.
    FakeDriver::log.clear();
    EXPECT_EQ(DTEX_settexture(a), 1);
    EXPECT_EQ(a->handle, 1);
    EXPECT_EQ(c->handle, 0);
    EXPECT_EQ(DTEX_settexture(b), 1);
    EXPECT_EQ(DTEX_settexture(a), 1);
    // Selecting a, b and a again takes the shared slot from the previous holder each time, so each
    // of the three selections uploads.
    EXPECT_EQ(uploads().size(), 3u);
    EXPECT_EQ(DTEX_settexture(a), 1);
    EXPECT_EQ(uploads().size(), 3u);   // selecting it twice uploads once
    EXPECT_EQ(FakeDriver::log.back(), "settexture 1");
    EXPECT_EQ(DTEX_settexture(lone), 1);
    EXPECT_EQ(FakeDriver::log.back(), "settexture 2");
}

TEST_F(DynTextures, TypeWithoutSlotTakesAFreeOneOrSkips) {
    FakeDriver::slots = 1;
    DynTexture *a = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "a");
    DynTexture *b = DTEX_create(16, 16, TEXTURE_RGB_565, 0, "b");
    // No uploadall: a takes the driver's one free slot, b finds none.
    EXPECT_EQ(DTEX_settexture(a), 1);
    EXPECT_EQ(a->handle, 1);
    // A failed selection returns 0 and selects handle 0 in the driver, so the texture chosen
    // before does not stay in effect.
    EXPECT_EQ(DTEX_settexture(b), 0);
    EXPECT_EQ(b->handle, 0);
    EXPECT_EQ(FakeDriver::log.back(), "settexture 0");
    EXPECT_EQ(DTEX_settexture(nullptr), 1);
}

TEST_F(DynTextures, LeastRecentlyUsedSlotIsTakenAndDirtyReuploads) {
    FakeDriver::slots = 2;
    DynTexture *a = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "a");
    DynTexture *b = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "b");
    DynTexture *c = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "c");
    std::vector<std::pair<std::string, std::string>> notes;
    // The hook is a plain function pointer, so its lambda cannot capture. A static pointer gives
    // it a way to reach the local vector.
    static std::vector<std::pair<std::string, std::string>> *seen;
    seen = &notes;
    // The first note is the texture being loaded and the second the one that loses its slot.
    // Either may be null, recorded as "-", and names are read up to eight characters because they
    // may have no terminator.
    DTEX_sethook([](const DynTextureNote *l, const DynTextureNote *e) {
        seen->emplace_back(l ? std::string(l->name, strnlen(l->name, 8)) : "-",
                           e ? std::string(e->name, strnlen(e->name, 8)) : "-");
    });
    DTEX_uploadall();   // c and b resident
    EXPECT_EQ(a->handle, 0);
    EXPECT_EQ(DTEX_settexture(b), 1);   // b newest, c oldest
    FakeDriver::log.clear();
    EXPECT_EQ(DTEX_settexture(a), 1);
    EXPECT_EQ(c->handle, 0);
    EXPECT_EQ(a->handle, 1);
    // Texture 0 is selected before the slot is overwritten, and the new texture only after its
    // upload. There is no talloc, since c's slot is reused.
    std::vector<std::string> expected = {"settexture 0", "tupdate 1", "settexture 1"};
    EXPECT_EQ(FakeDriver::log, expected);
    // Two notes come from uploadall and one from loading a. Selecting b, which was already
    // resident, adds none.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes.back(), std::make_pair(std::string("a"), std::string("c")));

    // Marked dirty: the next selection uploads again into the same slot.
    FakeDriver::log.clear();
    DTEX_markdirty(a);
    EXPECT_EQ(DTEX_settexture(a), 1);
    EXPECT_EQ(a->handle, 1);
    EXPECT_EQ(uploads().size(), 1u);

    // Made oldest: its slot is the next one taken.
    DTEX_makeoldest(a);
    // Texture a was selected last, so by recency alone b would have lost its slot here.
    EXPECT_EQ(DTEX_settexture(c), 1);
    EXPECT_EQ(c->handle, 1);
    EXPECT_EQ(a->handle, 0);
    EXPECT_EQ(b->handle, 2);

    // Reset: nothing resident, images kept; uploadall makes them resident again.
    DTEX_reset();
    EXPECT_EQ(b->handle, 0);
    EXPECT_EQ(c->handle, 0);
    // The type's list of slots must be emptied too, since its handles mean nothing once the driver
    // has dropped its textures.
    EXPECT_EQ(DynTextureTypes[a->type].newest, nullptr);
    EXPECT_EQ(FakeDriver::log.back(), "treset");
    DTEX_uploadall();
    EXPECT_NE(c->handle, 0);
    EXPECT_EQ(DynTextureCount, 3);
}

TEST_F(DynTextures, PrintInfoAndRouting) {
    static std::string printed;
    printed.clear();
    // The sink is a plain function pointer as well, hence the static string. The previous sink is
    // put back before the checks run.
    CaptureSink previous = setcapturesink([](const char *t) { printed += t; });
    DynTexture *a = DTEX_create(32, 32, TEXTURE_RGB_565, 0, "alpha");
    DTEX_create(32, 32, TEXTURE_RGB_565, 0, "beta");
    DTEX_settexture(a);
    DTEX_printinfo();
    setcapturesink(previous);
    EXPECT_NE(printed.find("Width 32 Format TEXTURE_RGB_565 ClutType 0 Size in Bytes 2048 Mips 0\n"),
              std::string::npos);
    EXPECT_NE(printed.find("Texture number 0 name alpha currently In VRAM\n"), std::string::npos);
    EXPECT_NE(printed.find("Texture number 1 name beta currently Not In VRAM\n"), std::string::npos);
    // A 32 x 32 texture at two bytes a texel is 2048 bytes. Two exist, giving 4096, and only alpha
    // was selected, giving 2048 loaded.
    EXPECT_NE(printed.find("Total RAM overall 4096 currently loaded in video mem 2048\n"), std::string::npos);

    // Routed: the driver-style calls make and select managed textures.
    DTEX_freeall();
    FakeDriver::log.clear();
    DTEX_enable();
    GrodexValue t = DTEX_talloc(16, 16, TEXTURE_RGB_565, 0, 0);
    ASSERT_NE(t, 0);
    // While routing is on, the value returned is the managed texture's address, not a driver
    // handle, so it must be selected through DTEX_tsettexture.
    EXPECT_EQ(std::string(reinterpret_cast<DynTexture *>(t)->name), "GRODEX");
    EXPECT_EQ(DTEX_tsettexture(t), 1);
    EXPECT_EQ(FakeDriver::log.back(), "settexture 1");
    DTEX_disable();
    // With routing off the call goes straight to the driver, which returns its next plain handle
    // after the 1 used above.
    EXPECT_EQ(DTEX_talloc(16, 16, TEXTURE_RGB_565, 0, 0), 2);
}

// A seventeenth kind of texture ends the program, after saying why.
TEST_F(DynTextures, SeventeenthTypeEndsTheProgram) {
    // The statement runs in a child process and the pattern is matched against its stderr, so the
    // sink sends the text there. Mips 0 to 15 make sixteen types, the loop's last round repeats
    // mips 0 and reuses one, and the 16 x 16 texture is the seventeenth.
    EXPECT_EXIT(
        {
            setcapturesink([](const char *t) { fputs(t, stderr); });
            for (int32_t mips = 0; mips < 17; ++mips) DTEX_create(8, 8, TEXTURE_RGB_565, mips % 16, "t");
            DTEX_create(16, 16, TEXTURE_RGB_565, 0, "t");
        },
        testing::ExitedWithCode(255), "too many different texture types");
}

// 3D text through dynamic textures: one 4-4-4-4 page per font, its
// coordinates made relative to the page, drawn through the driver.
TEST_F(DynTextures, FontPagesAreDynamicTextures) {
    initdefaultmem();
    // The ops must be in place before FONT_open, because the default font's page is made through
    // them.
    FONT_setops(&FontDtexOps);
    FONT_open();
    FontRecord *f = FONT_defaultfont();
    ASSERT_NE(f, nullptr);
    auto *page = static_cast<FontPage *>(f->page);
    ASSERT_NE(page, nullptr);
    // Textures must be square powers of two, so the larger side, 120, is rounded up to 128.
    EXPECT_EQ(page->size, 128);   // a 120 x 91 sheet
    DynTexture *t = page->texture;
    EXPECT_EQ(std::string(t->name), "FONT");
    EXPECT_EQ(DynTextureTypes[t->type].format, TEXTURE_ARGB_4444);
    // The ramp's opaque white where the sheet is fully covered, 0 elsewhere.
    FontChar a;
    ASSERT_TRUE(FONT_getcharacter(f, '|', &a));
    // The fixture's driver supports 4-4-4-4, so the texels are unconverted 16-bit words, with 128
    // to a row.
    auto *texels = reinterpret_cast<const uint16_t *>(t->texels);
    bool opaque = false;
    for (int32_t y = a.sheety; y < a.sheety + a.height; ++y)
        for (int32_t x = a.sheetx; x < a.sheetx + a.width; ++x) opaque |= texels[y * 128 + x] == 0xFFFF;
    EXPECT_TRUE(opaque);
    // The sheet's first texel is white with zero alpha; only the alpha digit is clear, not the
    // whole word.
    EXPECT_EQ(texels[0], 0x0FFF);

    FONT_drawtext(f, 10, 20, 0, "|");
    ASSERT_EQ(QuadsDrawn.size(), 4u);
    // Sheet positions are divided by the page size of 128, not by the sheet's own 120 x 91. The
    // third vertex lies eight rows further down.
    EXPECT_FLOAT_EQ(QuadsDrawn[0].u, float(a.sheetx) / 128);
    EXPECT_FLOAT_EQ(QuadsDrawn[2].v, float(a.sheety + 8) / 128);
    EXPECT_EQ(FakeDriver::log.back(), "drawquadmesh 1");
    EXPECT_EQ(t->handle, 1);   // made resident when first selected

    // No slot to be had: the text is skipped, not drawn with another texture.
    DTEX_reset();
    // After the reset the page needs a new slot, and with none to give, talloc returns 0 and the
    // selection fails.
    FakeDriver::slots = 0;
    FakeDriver::log.clear();
    FONT_drawtext(f, 10, 20, 0, "|");
    for (auto &l : FakeDriver::log) EXPECT_EQ(l.rfind("drawquadmesh", 0), std::string::npos) << l;
    // Closing the font needs its ops and the memory system, so both are taken down afterwards.
    FONT_close();
    FONT_setops(nullptr);
    deinitmem();
}

}  // namespace
