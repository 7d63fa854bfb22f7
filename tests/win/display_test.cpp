// The display over the headless window and display backends: the mode
// search through the window thread, surfaces, locks, flips, palettes, video
// windows and zones.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <chrono>
#include <thread>

#include "plat/clock.h"

#include "cmn/bytes.h"
#include "datatool.h"
#include "plat/display.h"
#include "support/catcher.h"
#include "support/golden.h"
#include "win/display.h"
#include "win/files.h"
#include "win/fill.h"
#include "win/gfxworld.h"
#include "win/threads.h"
#include "win/videowin.h"

namespace {

// Starts the display with initgraphics on a headless backend and judges it by the pixels of the
// frame shown, by the library's global state and by reports caught from misuse. Cases that list
// display modes, built by mode16 or by hand, set DisplayFlags to 21 and let the search choose
// among them; the others keep the fixture's 20 and draw in a window. Much of the state is global,
// such as CurrentWindow, the palettes and the zone lists, so a case selects its window before it
// draws or reads, and the fixture puts the display back before it frees the heap.
PlatDisplayMode mode16(int32_t w, int32_t h) { return {w, h, 16, 16, 60, w * 2, 2, PLAT_MODE_FLIP}; }

// SetUp makes the heap and the threads before the backends and clears what an earlier case left in
// them. TearDown goes the other way and also runs for cases that made no zones, table or display.
struct Display : ::testing::Test {
    void SetUp() override {
        initdefaultmem();
        initthreads();
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        plat_headlessreset();
        ASSERT_TRUE(plat_selectdisplaybackend("headless"));
        plat_ddheadlessmodes(nullptr, 0);
        DisplayFlags = 20;
        DisplayPages = 2;
        testpalette();
    }
    void TearDown() override {
        zonefree();
        restoregraphics();
        freeinversetable();
        DisplayFlags = 0;
        DisplayChangeHook = nullptr;
        // Checked after the parts have been freed but while the heap still exists, so damage done
        // by a case shows up in that case.
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
    static uint32_t frame(int32_t x, int32_t y) {
        int32_t w, h;
        const uint32_t *f = plat_ddheadlessframe(&w, &h);
        // No frame, or a point past its right or lower edge, gives a value that no shown pixel
        // has, since those carry 0xFF on top. The width and height are read only when there is a
        // frame; x and y must not be negative.
        return f && x < w && y < h ? f[y * w + x] : 0xDEADBEEF;
    }
};

}  // namespace

TEST_F(Display, LargerModeCentresThePicture) {
    PlatDisplayMode modes[] = {mode16(640, 480), mode16(1024, 768)};
    // 640 x 480 is too small for the picture, which leaves 1024 x 768. The margins are (1024 -
    // 800) / 2 = 112 and (768 - 600) / 2 = 84.
    plat_ddheadlessmodes(modes, 2);
    DisplayFlags = 21;
    ASSERT_EQ(initgraphics(800, 600, 16), 1);
    PlatDisplayMode got;
    ASSERT_TRUE(plat_ddcurrentmode(&got));
    EXPECT_EQ(got.width, 1024);
    EXPECT_EQ(got.height, 768);
    EXPECT_EQ(LibDisplay.clientx, 112);
    EXPECT_EQ(LibDisplay.clienty, 84);
    EXPECT_EQ(DisplayWidth.load(), 800);
    EXPECT_EQ(DisplayHeight.load(), 600);
    EXPECT_EQ(DisplayDepth, 16);
    EXPECT_EQ(DisplayPages, 2);
    EXPECT_EQ(GraphicsState.load(), 7);
    // A picture drawn into the drawing page shows at the origin after the flip.
    selectlibrarywindow();
    // The window has the size of the picture, not of the mode.
    EXPECT_EQ(CurrentWindow.width, 800);
    fillclip(0xF800);
    pageflip();
    // 0xF800 is full red in 5:6:5, and its five bits become 0xF8 with the low bits left at 0. The
    // picture covers columns 112 to 911 and rows 84 to 683, so the four points lie just inside and
    // just outside two opposite corners.
    EXPECT_EQ(frame(112, 84), 0xFFF80000u);
    EXPECT_EQ(frame(111, 84), 0xFF000000u);
    EXPECT_EQ(frame(911, 683), 0xFFF80000u);
    EXPECT_EQ(frame(912, 684), 0xFF000000u);
}

TEST_F(Display, SearchFallsBackStepByStep) {
    // Only 8-bit modes: 800 x 600 x 16 finds nothing in 16 bits at any size,
    // then 800 x 600 in 8 bits.
    PlatDisplayMode modes[] = {{640, 480, 8, 8, 60, 640, 2, PLAT_MODE_FLIP}, {800, 600, 8, 8, 60, 800, 2, PLAT_MODE_FLIP},
                               mode16(640, 480)};
    plat_ddheadlessmodes(modes, 3);
    // Removes the only 16-bit mode, which is listed third and so is modes[2] below.
    plat_ddheadlessfailmode(640, 480, 16);
    DisplayFlags = 21;
    ASSERT_EQ(initgraphics(800, 600, 16), 1);
    PlatDisplayMode got;
    ASSERT_TRUE(plat_ddcurrentmode(&got));
    EXPECT_EQ(got.bits, 8);
    EXPECT_EQ(got.width, 800);
    EXPECT_TRUE(LibDisplay.modes[2].caps & MODE_FAILED) << "the failed 640 x 480 x 16 is not tried again";
    restoregraphics();
    // Nothing works at all: the emulation is tried once, then the start fails.
    plat_ddheadlessmodes(modes, 3);
    // With each listed mode failing, no step of the search is left to succeed.
    for (auto &m : modes)
        plat_ddheadlessfailmode(m.width, m.height, m.bits);
    DisplayFlags = 21;
    EXPECT_EQ(initgraphics(800, 600, 16), 0);
    EXPECT_TRUE(DisplayFlags.load() & DISPLAY_EMULATION);
    EXPECT_EQ(GraphicsState.load(), 0);
}

TEST_F(Display, PostponedRequestRunsOnceActive) {
    PlatDisplayMode modes[] = {mode16(640, 480)};
    plat_ddheadlessmodes(modes, 1);
    plat_ddheadlessnoexclusive(2);   // "try later" twice, then the mode sets
    DisplayFlags = 21;
    // The two refusals are sat out inside the call, so its answer is already the final one.
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    EXPECT_EQ(DisplayWidth.load(), 640);
}

TEST_F(Display, RequestWhileInactiveWaitsForActivation) {
    ASSERT_EQ(initgraphics(64, 48, 16), 1);
    // The application goes inactive: a request is postponed until it is
    // active again, then carried out.
    WinDisplay.active = 0;
    // The activation has to come from another thread, because the request below blocks this one
    // until it happens.
    std::thread wake([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WinDisplay.active = 1;
    });
    uint32_t started = plat_milliseconds();
    EXPECT_EQ(setgraphicsmode(-1), 1);
    // The clock is read after the thread has started, so part of its 300 ms may have passed
    // already; 250 leaves room for that.
    EXPECT_GE(plat_milliseconds() - started, 250u);
    // A thread that is still joinable when it is destroyed ends the program.
    wake.join();
    EXPECT_EQ(DisplayWidth.load(), 64);
}

TEST_F(Display, WindowedPagesLocksAndLostSurfaces) {
    ASSERT_EQ(initgraphics(64, 48, 16), 1);
    EXPECT_EQ(DisplayDepth, 16);
    ASSERT_NE(LibDisplay.back, 0u);
    EXPECT_EQ(LibDisplay.flipchain, 1);
    // Locks: the same surface twice is one lock; another one unlocks it.
    ASSERT_EQ(locksurface(nullptr, LibDisplay.back, nullptr), 1);
    EXPECT_EQ(DisplaySurfaceLocked.load(), 1);
    EXPECT_EQ(locksurface(nullptr, LibDisplay.back, nullptr), 1);
    EXPECT_EQ(LibDisplay.locked, LibDisplay.back);
    EXPECT_EQ(locksurface(nullptr, LibDisplay.primary, nullptr), 1);
    EXPECT_EQ(LibDisplay.locked, LibDisplay.primary);
    // One unlock is enough after four lock calls, since locks do not nest and only one surface is
    // held at a time.
    unlocksurface(nullptr);
    EXPECT_EQ(DisplaySurfaceLocked.load(), 0);
    // A lost surface is restored by the next lock, and the display counts a change.
    int32_t changes = DisplayChangeCount.load();
    plat_ddlosesurfaces();
    // Selecting the window locks its surface, and this is the lock that brings the lost one back.
    selectlibrarywindow();
    EXPECT_EQ(CurrentWindow.kind, WIN_VIDEO);
    EXPECT_NE(CurrentWindow.shape, nullptr);
    EXPECT_GT(DisplayChangeCount.load(), changes);
    // The shapes draw through the video window, re-locking as they go.
    Window *art = createwindow(64, 48, 16, 0);
    setcurrentwindow(art);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // Red rises from 0 to 31 across and green from 0 to 63 down, with blue fixed at 12.
            // The last pixel, at 63,47, is 0xF800 + 0x07E0 + 0x0C = 0xFFEC.
            uint16_t v = uint16_t((x * 31 / 63) << 11 | (y * 63 / 47) << 5 | 12);
            memcpy(windowpixel(CurrentWindow, x, y), &v, 2);
        }
    selectlibrarywindow();
    // Far below the shape's 64 x 48 = 3072 pixels, so the budget runs out while the shape is being
    // drawn. It is global and is put back right after.
    PixelBudget = 100;
    drawshape(reinterpret_cast<ShapeHeader *>(art->shape), 0, 0);
    PixelBudget = 40000;
    pageflip();
    setcurrentwindow(art);
    EXPECT_TRUE(matchesgolden("display-gradient"));
    // Samples 7 rows by 8 columns. The two bytes of a pixel are joined low byte first and
    // converted before they are compared with the frame.
    for (int32_t y = 0; y < 48; y += 7)
        for (int32_t x = 0; x < 64; x += 9)
            ASSERT_EQ(frame(x, y), getargb(uint32_t(windowpixel(*art, x, y)[0] | windowpixel(*art, x, y)[1] << 8)))
                << x << "," << y;
    removewindow(art);
    // Blits and fills of the surfaces.
    ASSERT_EQ(fillsurface(LibDisplay.back, 2, 2, 4, 4, 0x001F), 1);
    // 60 + 10 is past the width of 64 and 40 + 10 past the height of 48; the fill is refused, not
    // cut to fit.
    EXPECT_EQ(fillsurface(LibDisplay.back, 60, 40, 10, 10, 0), 0) << "a rectangle outside the surface";
    PlatRect from{2, 2, 4, 4}, to{10, 10, 4, 4};
    // The primary surface is what is shown, so the result can be read without a flip. Blue 0x1F
    // widens to 0xF8.
    ASSERT_EQ(blitsurface(LibDisplay.back, &from, LibDisplay.primary, &to, 0), 1);
    EXPECT_EQ(frame(10, 10), 0xFF0000F8u);
}

TEST_F(Display, PalettesAndTheInverseTable) {
    uint8_t vga[] = {63, 32, 1};
    vgapalette(7, 1, vga);
    // Six-bit values widen by v << 2 | v >> 4: 63 gives 0xFF, 32 gives 128 + 2 = 0x82, and 1 gives
    // 4.
    EXPECT_EQ(CurrentPalette[7], 0xFFFF8204u);
    // The default palette holds three bytes per entry, and these values are only shifted: 21 << 2
    // is 0x54, 42 << 2 is 0xA8 and 63 << 2 is 0xFC.
    EXPECT_EQ(DefaultPalette[3 * 8], 0x54);
    EXPECT_EQ(DefaultPalette[3 * 15], 0xFC);
    EXPECT_EQ(DefaultPalette[3 * 1 + 2], 0xA8);
    // On a 16-bit display only CurrentPalette changes.
    ASSERT_EQ(initgraphics(32, 32, 16), 1);
    uint8_t before[1024], after[1024];
    plat_ddgetpalette(before);
    uint8_t red[] = {255, 0, 0};
    setpalette(3, 1, red);
    EXPECT_EQ(CurrentPalette[3], 0xFFFF0000u);
    plat_ddgetpalette(after);
    EXPECT_EQ(memcmp(before, after, 1024), 0);
    restoregraphics();
    // On an 8-bit display the entries reach the display's palette.
    PlatDisplayMode modes[] = {{320, 200, 8, 8, 60, 320, 2, PLAT_MODE_FLIP}};
    plat_ddheadlessmodes(modes, 1);
    DisplayFlags = 21;
    ASSERT_EQ(initgraphics(320, 200, 8), 1);
    uint8_t green[] = {0, 255, 0};
    setpalette(9, 1, green);
    plat_ddgetpalette(after);
    // Four bytes per entry with green in the second.
    EXPECT_EQ(after[4 * 9 + 1], 255);
    EXPECT_EQ(LibDisplay.changedlast, 0xFFFF) << "handed over, the range is empty again";
    // A colour table loads into its range.
    std::vector<uint32_t> ramp(16);
    for (int32_t i = 0; i < 16; ++i)
        ramp[size_t(i)] = 0xFF000000u | uint32_t(i * 16);
    ToolBytes t = TOOL_Clut(CLUT_RGB, ramp);
    // Writes the count, 16, and the first entry, 240, into the header, so the ramp lands on 240 to
    // 255. Entry 241 gets 1 * 16 = 0x10 and entry 255 gets 15 * 16 = 0xF0.
    put_le16(&t[8], 16);
    put_le16(&t[10], 240);
    setclut(reinterpret_cast<const ShapeHeader *>(t.data()));
    EXPECT_EQ(CurrentPalette[241], 0xFF000010u);
    EXPECT_EQ(CurrentPalette[255], 0xFF0000F0u);
    // The inverse table agrees with the nearest colour, never 254 or 255.
    std::mt19937 random(7);
    for (int32_t i = 0; i < 256; ++i)
        CurrentPalette[i] = 0xFF000000u | (random() & 0xFFFFFF);
    // White is made the closest match for the brightest cell, so the last check fails if entry 255
    // is ever considered.
    CurrentPalette[255] = 0xFFFFFFFF;
    buildinversetable();
    ASSERT_NE(InverseTable, nullptr);
    // A step of 97 samples 338 cells and varies all three channels, but misses the last cell,
    // which is checked on its own below.
    for (int32_t cell = 0; cell < 32768; cell += 97) {
        // Five bits per channel, taken at the middle of the cell's 8 steps. Cell 97 is red 0,
        // green 3, blue 1, which gives 4, 28, 12.
        int32_t r = (cell >> 10) * 8 + 4, g = (cell >> 5 & 31) * 8 + 4, b = (cell & 31) * 8 + 4;
        int32_t best = -1, bestd = 0;
        for (int32_t i = 0; i < 254; ++i) {
            int32_t dr = int32_t(CurrentPalette[i] >> 16 & 255) - r, dg = int32_t(CurrentPalette[i] >> 8 & 255) - g,
                    db = int32_t(CurrentPalette[i] & 255) - b;
            int32_t d = dr * dr + dg * dg + db * db;
            // A strict comparison, so of equally near entries the lowest index wins, and the table
            // must settle ties the same way.
            if (best < 0 || d < bestd) {
                best = i;
                bestd = d;
            }
        }
        ASSERT_EQ(InverseTable[cell], best) << cell;
    }
    EXPECT_LT(InverseTable[32767], 254);
}

TEST_F(Display, VideoWindows) {
    initrow();
    FatalCatcher catcher;
    EXPECT_EQ(makevideowindow(2401, 480, 4802, 16, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(catcher.last(), "makevideowindow - INVALID WINDOW DIMENSIONS\nrequested: 2401x480 maximum: 2400x1600\n");
    // Room for ten rows at the larger pitch of 64 used further down.
    uint8_t pixels[64 * 10];
    Window *v = makevideowindow(20, 10, 40, 16, 0, pixels, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(memblockname(v), "VIDWIND");
    // The tables hold byte offsets: row 3 starts at 3 * 40 = 120 and column 3 at 3 * 2 = 6.
    EXPECT_EQ(v->rows[3], 120);
    EXPECT_EQ(v->columns[3], 6);
    int32_t *rows = v->rows;
    updatevideowindow(v, 40, pixels + 2);
    EXPECT_EQ(v->rows, rows) << "an unchanged pitch keeps the table";
    EXPECT_EQ(v->shape, pixels + 2);
    // Spoils the clip on purpose: a changed pitch rebuilds the row table, now 3 * 64 = 192, and
    // also sets the clip back to the window's width.
    v->maxx = 500;
    updatevideowindow(v, 64, pixels);
    EXPECT_EQ(v->rows[3], 192);
    EXPECT_EQ(v->maxx, 20);
    Window *odd = makevideowindow(8, 2, 24, 15, 0, pixels, nullptr);
    // 15 bits still take two bytes per pixel.
    EXPECT_EQ(odd->columns[1], 2);
    removevideowindow(odd);
    removevideowindow(v);
    movevideowindow(&DisplayWindowRecord, nullptr, 0, 0, 0);
    EXPECT_EQ(catcher.last(), "movevideowindow - MUST BE CALLED WITH TWO VIDEO WINDOWS");
    freerow();
}

TEST_F(Display, ZonesCopyWhatChanged) {
    ASSERT_EQ(initgraphics(32, 24, 16), 1);
    Window *draw = createwindow(32, 24, 16, 0);
    setcurrentwindow(draw);
    // A lambda passed as a plain function pointer cannot capture locals, so the counter is static,
    // and it is zeroed by hand in case the case runs again.
    static int32_t clears;
    clears = 0;
    zoneinit([] { ++clears; }, 16);
    fillclip(0x1111);
    zoneflip();
    EXPECT_EQ(clears, 1);
    zoneflip();
    EXPECT_EQ(clears, 2);
    // Frame three copies only the rectangle drawn in it, and clears only it.
    fillvideowindow(&DisplayWindowRecord, 0, 0, 32, 24, 0);
    setcurrentwindow(draw);
    fillclip(0x2222);
    zonerect(10, 10, 5, 5);
    // Zone edges are inclusive: 10 + 5 - 1 = 14.
    EXPECT_EQ(zonelist(0)[zonecount(0) - 1].maxx, 14);
    zoneflip();
    EXPECT_EQ(clears, 3);
    EXPECT_EQ(CurrentWindow.shape, draw->shape) << "the drawing window is current again";
    displaywindow();
    // Reads from the current window, so the display window must be selected first.
    auto at = [](int32_t x, int32_t y) {
        uint16_t v;
        memcpy(&v, windowpixel(CurrentWindow, x, y), 2);
        return v;
    };
    EXPECT_EQ(at(10, 10), 0x2222);
    EXPECT_EQ(at(14, 14), 0x2222);
    EXPECT_EQ(at(15, 14), 0);
    EXPECT_EQ(at(9, 10), 0);
    // Overlapping zones merge into pieces that never overlap (after a frame
    // without zones, so only these two take part).
    setcurrentwindow(draw);
    zoneflip();
    EXPECT_EQ(clears, 3) << "a frame without zones clears nothing";
    zonenew();   // an empty zone copies nothing
    // Inclusive, the two are 0 to 9 and 5 to 14 both ways. The first stays whole and the second
    // loses the shared 5 x 5 corner, leaving a strip below and a block to the right: 100 + 50 + 25
    // = 175 pixels, the same as 100 + 100 - 25.
    zonerect(0, 0, 10, 10);
    zonerect(5, 5, 10, 10);
    zonemerge();
    // List 2 receives the merged pieces, while list 0 collects the zones of the frame being drawn.
    // The empty zone adds no piece.
    ASSERT_EQ(zonecount(2), 3);
    const ZoneRect *m = zonelist(2);
    auto same = [](const ZoneRect &r, ZoneRect w) {
        return r.minx == w.minx && r.miny == w.miny && r.maxx == w.maxx && r.maxy == w.maxy;
    };
    EXPECT_TRUE(same(m[0], {0, 0, 9, 9}));
    EXPECT_TRUE(same(m[1], {5, 10, 14, 14}));
    EXPECT_TRUE(same(m[2], {10, 5, 14, 9}));
    // A full list never overflows: the last zone grows instead.
    zoneinit(nullptr, 4);
    for (int32_t i = 0; i < 10; ++i)
        zonerect(i * 3, i, 2, 2);
    EXPECT_EQ(zonecount(0), 4);
    EXPECT_GT(zonesdropped(), 0);
    // Started without a clear routine, and the flip must cope with that.
    zoneflip();
    removewindow(draw);
    FatalCatcher catcher;
    zonefree();
    zoneflip();
    EXPECT_EQ(catcher.last(), "zoneflip - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n");
}

TEST_F(Display, ZonesOfTheLibraryWindowReachTheDisplay) {
    ASSERT_EQ(initgraphics(32, 24, 16), 1);
    zoneinit([] {}, 8);
    selectlibrarywindow();
    // The first two flips after a start treat the whole window as changed; they are used up here
    // so that the third copies only its zone.
    zoneflip();
    zoneflip();
    // Drawn in the library window (a video window): the zones are blitted
    // from it to the display window.
    fillvideowindow(&DisplayWindowRecord, 0, 0, 32, 24, 0);
    selectlibrarywindow();
    fillclip(0x4321);
    // Covers columns 4 to 6 and rows 6 to 7, so 7,7 is just to the right of it and 4,8 just below.
    zonerect(4, 6, 3, 2);
    zoneflip();
    EXPECT_EQ(CurrentWindow.surface, LibraryWindowRecord.surface);
    displaywindow();
    auto at = [](int32_t x, int32_t y) {
        uint16_t v;
        memcpy(&v, windowpixel(CurrentWindow, x, y), 2);
        return v;
    };
    EXPECT_EQ(at(4, 6), 0x4321);
    EXPECT_EQ(at(6, 7), 0x4321);
    EXPECT_EQ(at(7, 7), 0);
    EXPECT_EQ(at(4, 8), 0);
    EXPECT_EQ(DisplayWindowRecord.maxx, 32) << "the display window's clip is whole again";
}

TEST_F(Display, TextStateStartsOnce) {
    static int32_t cleared;
    cleared = 0;
    TextClearHook = [] { ++cleared; };
    inittext();
    inittext();
    // The second start does nothing. The first stop clears once more, which makes 2, and a stop
    // without a start leaves the count alone.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(textstarted(), 1);
    deinittext();
    EXPECT_EQ(textstarted(), 0);
    EXPECT_EQ(cleared, 2);
    deinittext();
    EXPECT_EQ(cleared, 2);
    // TearDown does not reset this global hook, so later cases would still call the counter.
    TextClearHook = nullptr;
}
