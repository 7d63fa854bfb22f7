/*
 * Checks how windows are created, validated, selected and removed, and how they share row tables.
 * A window addresses its pixels through two tables of byte offsets, one for rows and one for
 * columns, taken from a common space that initrow sets up; windows of equal geometry hold
 * references to the same chunk, and removing them gives the references back. Selecting a window
 * copies it into CurrentWindow, so clipping changes the copy and not the window. A short test of
 * the descending key sort closes the set.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/catcher.h"
#include "win/fill.h"
#include "win/gfxworld.h"

namespace {

struct Windows : GfxWorld {};

// The rows table as words: count, refcount of the chunk holding entries.
int32_t chunkcount(const int32_t *entries) { return entries[-2]; }
int32_t chunkrefs(const int32_t *entries) { return entries[-1]; }
// Gives the address in hexadecimal without a 0x prefix, as checkwindow prints it, so that whole
// messages can be compared.
std::string address(const void *p) {
    char b[32];
    snprintf(b, sizeof b, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    return b;
}

}  // namespace

TEST_F(Windows, GeometryPitchAndTypeByDepth) {
    // The pitch is the row's bits rounded up to whole bytes, with no further padding: 3 pixels of
    // 4 bits are 12 bits, so 2 bytes, and 7 pixels of 8 bits stay 7. Depth 15 is stored in 16
    // bits, so 640 pixels take 1280 bytes.
    struct Case { int32_t w, h, bpp, pitch, type; } cases[] = {
        {640, 480, 15, 1280, 126}, {3, 1, 4, 2, 122}, {10, 1, 1, 2, 121}, {7, 2, 8, 7, 123},
        {5, 1, 16, 10, 120},       {5, 1, 24, 15, 127}, {5, 1, 32, 20, 125},
    };
    for (auto c : cases) {
        Window *w = createwindow(c.w, c.h, c.bpp, 0);
        ASSERT_NE(w, nullptr) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(w->pitch, c.pitch) << c.bpp;
        EXPECT_EQ(w->bpp, c.bpp);
        EXPECT_EQ(w->type, c.type);
        EXPECT_EQ(w->id, WIN_ID);
        EXPECT_EQ(w->maxx, c.w);
        EXPECT_EQ(w->maxy, c.h);
        char name[32];
        snprintf(name, sizeof name, "%dx%dx%d", c.w, c.h, c.bpp);
        EXPECT_STREQ(memblockname(w), name);
        // The window's memory starts with a shape header and the pixels follow 16 bytes in, which
        // is why row offsets start at 16.
        auto *h = reinterpret_cast<ShapeHeader *>(w->shape);
        EXPECT_EQ(h->type, c.type);
        EXPECT_EQ(h->width, c.w);
        EXPECT_EQ(h->height, c.h);
        EXPECT_EQ(shapeattach(h), 0u);
        // Every pixel address is the base plus the two table entries.
        EXPECT_EQ(windowpixel(*w, 0, c.h - 1), w->shape + 16 + (c.h - 1) * c.pitch);
        int32_t s = c.bpp == 15 ? 16 : c.bpp;
        // Column entries are byte offsets, so pixels sharing a byte have equal entries: the last
        // of 10 one-bit pixels is at 9 / 8 = 1.
        EXPECT_EQ(w->columns[c.w - 1], (c.w - 1) * s / 8);
        removewindow(w);
    }
}

TEST_F(Windows, CreationRefusals) {
    FatalCatcher catcher;
    EXPECT_EQ(createwindow(16385, 10, 8, 0), nullptr);
    EXPECT_EQ(catcher.last(), "createwindow - INVALID WINDOW DIMENSIONS\nrequested: 16385x10x8 maximum: 16384x8192\n");
    EXPECT_EQ(createwindow(640, 480, 12, 0), nullptr);
    EXPECT_EQ(catcher.last(),
              "createwindow - INVALID DEPTH\nrequested: 640x480x12 BPP MUST BE 1,4,8,15,16,24,OR 32\n");
    size_t before = catcher.count();
    // The quiet variant refuses the same depth but reports nothing, hence the comparison of
    // message counts.
    EXPECT_EQ(createwindowquiet(640, 480, 12, 0), nullptr);
    EXPECT_EQ(catcher.count(), before);
    freerow();
    EXPECT_EQ(createwindow(8, 8, 8, 0), nullptr);
    EXPECT_EQ(catcher.last(), "createwindow - ROW TABLE MANAGER NOT INITIALIZED\ncall initrow or initgraphics "
                              "first.  requested: 8x8x8.\n");
    initrow();
    // Out of row space leaves the space as it was.
    RowTableWords = 300;
    // The space is set up again at the new size. The first window's two tables take 50 entries and
    // 2 header words each, 104 of the 300 words, which leaves too little for the 200 rows asked
    // for next.
    initrow();
    Window *small = createwindow(50, 50, 8, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(createwindow(200, 200, 16, 0), nullptr);
    EXPECT_EQ(catcher.last(), "createwindowblock - OUT OF ROW SPACE\nrequested: 200x200\n");
    Window *again = createwindow(50, 50, 8, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rows, small->rows);
    removewindow(again);
    removewindow(small);
}

TEST_F(Windows, RowTablesShareAndMerge) {
    Window *a = createwindow(100, 40, 8, 0);
    Window *b = createwindow(100, 40, 8, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rows, b->rows);
    EXPECT_EQ(a->columns, b->columns);
    EXPECT_EQ(chunkrefs(a->rows), 2);
    // A shorter window of the same pitch shares the taller one's table.
    Window *c = createwindow(100, 10, 8, 0);
    EXPECT_EQ(c->rows, a->rows);
    // Equal pitch is equal geometry, whatever the depth.
    Window *same = createwindow(50, 40, 16, 0);
    // 50 pixels of 16 bits make the same 100-byte pitch as 100 pixels of 8 bits, so the rows
    // match. The columns step by 2 instead of 1 and need a table of their own.
    EXPECT_EQ(same->rows, a->rows);
    EXPECT_NE(same->columns, a->columns);
    removewindow(same);
    Window *other = createwindow(60, 40, 16, 0);
    EXPECT_NE(other->rows, a->rows);
    EXPECT_EQ(other->rows[39], 16 + 39 * 120);
    // Four windows have held this chunk: a, b, c and same. With the last three removed one
    // reference is left, and the entries must still be intact because a uses them.
    int32_t *rows = a->rows;
    removewindow(b);
    removewindow(c);
    EXPECT_EQ(chunkrefs(rows), 1);
    EXPECT_EQ(rows[5], 16 + 5 * 100);
    removewindow(a);
    removewindow(other);
    // Every chunk given back: one free chunk over the whole space again.
    int32_t *all = getrows(0, 1, 0, RowTableWords - 2);
    ASSERT_NE(all, nullptr);
    // The two words not counted are the chunk's own count and reference count.
    EXPECT_EQ(chunkcount(all), RowTableWords - 2);
    removerow(all);
}

TEST_F(Windows, SmallRemainderTakesTheWholeChunk) {
    RowTableWords = 210;
    initrow();
    // 208 free entries; asking for 205 leaves fewer than 8: the chunk keeps all 208.
    int32_t *e = getrows(16, 4, 0, 205);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(chunkcount(e), 208);
    // The spare entries are filled in as well, not just the 205 asked for: 16 + 207 * 4 = 844.
    // That is what lets the request for 208 below share this chunk.
    EXPECT_EQ(e[207], 16 + 207 * 4);
    int32_t *taller = getrows(16, 4, 0, 208);
    EXPECT_EQ(taller, e);
    EXPECT_EQ(getrows(0, 1, 0, 1), nullptr);
    removerow(taller);
    removerow(e);
    FatalCatcher catcher;
    RowTableWords = 100;
    initrow();
    EXPECT_EQ(catcher.last(), "initrow - INSUFFICIENT ROW TABLE SPACE (100)\nMUST BE AT LEAST 204.\n");
    // The shortage is reported, yet the space is set up and usable: 100 words less the 2 header
    // words give 98 entries.
    int32_t *f = getrows(0, 1, 0, 98);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(chunkcount(f), 98);
    removerow(f);
    // The chunk's one reference went with the line above, so this second removal is reported as
    // corruption.
    removerow(f);
    EXPECT_EQ(catcher.last(), "removewindow - ROW SPACE CORRUPTED\n");
}

TEST_F(Windows, CheckReportsEveryBadField) {
    Window *w = createwindow(10, 10, 8, 0);
    FatalCatcher catcher;
    EXPECT_EQ(checkwindow(w), 1);
    // The damage is done to a copy, so the real window can still be removed properly at the end.
    Window bad = *w;
    bad.width = 0;
    bad.bpp = 40;
    bad.maxy = -1;
    EXPECT_EQ(checkwindow(&bad), 0);
    // Checking goes on after the first bad field, giving one message per field. The size quoted in
    // them comes from the damaged window itself, hence 0x10x40.
    ASSERT_EQ(catcher.count(), 3u);
    EXPECT_EQ(catcher.messages[0], "checkwindow - BAD WINDOW FIELD 'width'.\nVALUE IS 0.  SHOULD BE 1..16384.  0x10x40 @ " +
                                       address(&bad) + "\n");
    EXPECT_EQ(catcher.messages[1], "checkwindow - BAD WINDOW FIELD 'bpp'.\nVALUE IS 40.  SHOULD BE 1..32.  0x10x40 @ " +
                                       address(&bad) + "\n");
    // An rfind from position 0 that answers 0 means the message starts with this text; the rest is
    // not compared.
    EXPECT_EQ(catcher.messages[2].rfind("checkwindow - BAD WINDOW FIELD 'maxy'.\nVALUE IS -1.", 0), 0u);
    bad = *w;
    bad.id = WIN_REMOVED;
    EXPECT_EQ(checkwindow(&bad), 0);
    EXPECT_EQ(catcher.last(), "checkwindow - BAD WINDOW FIELD 'id'.\nVALUE IS 57494e6b.  SHOULD BE 57494e44.  10x10x8 @ " +
                                  address(&bad) + "\n");
    removewindow(w);
}

TEST_F(Windows, SelectionClipAndRemoval) {
    Window *a = createwindow(640, 480, 16, 0);
    Window *b = createwindow(32, 32, 8, 0);
    ASSERT_EQ(setcurrentwindow(a), 1);
    setclip(-5, -5, 10000, 10000);
    EXPECT_EQ(CurrentWindow.minx, 0);
    EXPECT_EQ(CurrentWindow.miny, 0);
    EXPECT_EQ(CurrentWindow.maxx, 640);
    EXPECT_EQ(CurrentWindow.maxy, 480);
    setclip(10, 20, 30, 40);
    EXPECT_EQ(a->maxx, 640) << "the clip belongs to the copy";
    fillclip(0x1234);
    uint16_t v;
    memcpy(&v, windowpixel(CurrentWindow, 10, 20), 2);
    EXPECT_EQ(v, 0x1234);
    // Column 30 is the clip's right edge, which is exclusive, so the fill has not touched it.
    memcpy(&v, windowpixel(CurrentWindow, 30, 20), 2);
    EXPECT_EQ(v, 0);
    setcurrentwindow(a);
    EXPECT_EQ(CurrentWindow.maxx, 640);
    // A removed window is refused and the previous one stays current.
    removewindow(b);
    FatalCatcher catcher;
    EXPECT_EQ(setcurrentwindow(b), 0);
    EXPECT_EQ(CurrentWindow.shape, a->shape);
    // Saved and restored around other work.
    Window saved[2];
    // A clip that differs from the window's full size shows that saving and restoring keep the
    // clip as well as the window.
    setclip(1, 2, 3, 4);
    savecurrentwindow(saved);
    clearcurrentwindow();
    EXPECT_EQ(CurrentWindow.shape, nullptr);
    restorecurrentwindow(saved);
    EXPECT_EQ(CurrentWindow.shape, a->shape);
    EXPECT_EQ(CurrentWindow.maxx, 3);
    removewindow(a);
    EXPECT_EQ(CurrentWindow.maxx, 0) << "nothing draws into a removed current window";
}

TEST_F(Windows, FailedLockSelectsTheDummy) {
    Window *a = createwindow(64, 64, 16, 0);
    HalSelectWindow = [](Window *) { return int32_t(0); };
    EXPECT_EQ(setcurrentwindow(a), 0);
    EXPECT_EQ(CurrentWindow.width, 8);
    EXPECT_EQ(CurrentWindow.height, 8);
    EXPECT_NE(CurrentWindow.shape, a->shape);
    fillclip(0xFFFF);   // lands in the dummy
    // The hook is taken off before selecting again, or the window would be refused once more and
    // the read below would look at the dummy's pixels.
    HalSelectWindow = nullptr;
    setcurrentwindow(a);
    uint16_t v;
    memcpy(&v, windowpixel(CurrentWindow, 0, 0), 2);
    EXPECT_EQ(v, 0);
    removewindow(a);
}

TEST(ShellSort, DescendingAndStable) {
    // The equal keys 9 carry different values, 91 and 92, so their order in the result shows
    // whether the sort is stable.
    int32_t keys[] = {3, 9, 9, 1}, values[] = {30, 91, 92, 10};
    shellsort(4, keys, values);
    EXPECT_EQ(std::vector<int32_t>(keys, keys + 4), (std::vector<int32_t>{9, 9, 3, 1}));
    EXPECT_EQ(std::vector<int32_t>(values, values + 4), (std::vector<int32_t>{91, 92, 30, 10}));
    std::vector<int32_t> k(500), v(500);
    for (int32_t i = 0; i < 500; ++i) {
        // 503 is prime and does not divide 7919, so the 500 keys are all different. A value of
        // three times its key shows that the pair moved together.
        k[i] = (i * 7919) % 503 - 250;
        v[i] = k[i] * 3;
    }
    shellsort(500, k.data(), v.data());
    for (int32_t i = 1; i < 500; ++i)
        ASSERT_GE(k[i - 1], k[i]);
    for (int32_t i = 0; i < 500; ++i)
        ASSERT_EQ(v[i], k[i] * 3);
}
