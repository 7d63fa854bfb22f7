// The movie player over fixture clips of 64 x 48 on the manual clock, its
// frames recorded instead of drawn: the quality by processor clock, missing
// files, keys in the logo and the intro, the two drop rules and skip mode,
// the clock's pull toward the sound, the pre-roll, broken and refused files,
// and every block freed after each movie.
#include <gtest/gtest.h>

#include <vector>

#include "audio/movie.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "madwriter.h"
#include "mix/mad.h"
#include "plat/clock.h"
#include "support/tempfolder.h"
#include "win/filedev.h"
#include "win/files.h"
#include "win/keyboard.h"
#include "win/threads.h"

namespace {

struct Shown {
    uint32_t time;
    uint32_t luma;   // the first pixel's luma: tells frames apart
};
std::vector<Shown> Frames;
int32_t Method = 0;
uint32_t StallAt = 0xFFFFFFFF, StallBy = 0;   // advance the clock once, at the show of that frame time
int32_t KeyAtFrame = -1;

void tbegin() {}
void topen(int32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t tmethod() { return Method; }
void tshow(const uint32_t *picture, int32_t, uint32_t time) {
    Frames.push_back(Shown{time, picture[0] >> 24});
    if (time >= StallAt) {
        StallAt = 0xFFFFFFFF;
        plat_manualclockadvance(StallBy);
    }
}
void tclose() {}
uint32_t keyreader() {
    return KeyAtFrame >= 0 && int32_t(Frames.size()) >= KeyAtFrame ? (KeyAtFrame = -1, 0x1C) : 0;
}

std::vector<ToolBytes> chunksof(const ToolBytes &file) {
    std::vector<ToolBytes> out;
    for (size_t at = 0; at + 8 <= file.size();) {
        uint32_t size = get_le32(&file[at + 4]);
        out.emplace_back(file.begin() + long(at), file.begin() + long(at + size));
        at += size;
    }
    return out;
}
ToolBytes joined(const std::vector<ToolBytes> &chunks) {
    ToolBytes out;
    for (const ToolBytes &c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}
uint32_t tagof(const ToolBytes &c) { return get_le32(c.data()); }

struct Movies : testing::Test {
    TempFolder t;
    const PlatClockBackend *previous = nullptr;
    int32_t freebefore = 0;
    void SetUp() override {
        initthreads();
        ASSERT_NE(initdefaultmem(), 0u);
        initfiletable(0);
        ASSERT_EQ(FILE_init(0, 0), 1);
        previous = plat_setclockbackend(plat_manualclock());
        plat_manualclockreset(1000);
        MovieOutput = MovieOutputTable{tbegin, topen, tmethod, tshow, tclose};
        Frames.clear();
        Method = 0;
        StallAt = 0xFFFFFFFF;
        KeyAtFrame = -1;
        setkeyreader(keyreader);
        freebefore = getlargestfree();
    }
    void TearDown() override {
        EXPECT_EQ(getlargestfree(), freebefore) << "every block of the movie is freed";
        EXPECT_EQ(validatememory(), 1);
        setkeyreader(nullptr);
        MovieOutput = MovieDisplayOutput;
        MOVIE_SetFolder("");
        plat_setclockbackend(previous);
        FILE_shutdown();
        closefiletable();
        deinitmem();
    }
    // A clip of 45 frames: keys at 0 and 30 (keyevery 30), every third a "MADe".
    static ToolBytes clip(int32_t frames = 45, int32_t dropevery = 3) {
        MadEncodeOptions o;
        o.dropevery = dropevery;
        std::vector<int16_t> sound(size_t(22050) * frames / 15, 0);
        for (size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t((i % 50) * 400 - 10000);
        return MAD_FixtureMovie(64, 48, frames, o, &sound);
    }
    std::string put(const std::string &name, const ToolBytes &bytes) {
        t.write(name, bytes);
        return t.path(name);
    }
};

TEST(MovieQuality, ByProcessorClock) {
    struct Case {
        uint64_t hz;
        int32_t quality;
    } cases[] = {{132999999, 1}, {133000000, 2}, {199999999, 2}, {200000000, 3}, {0, 1}, {3000000000ull, 3}};
    for (const Case &c : cases) EXPECT_EQ(MOVIE_Quality(c.hz), c.quality) << c.hz;
}

TEST(MovieClock, PulledTowardTheSoundPastItsLimit) {
    struct Case {
        const char *name;
        int32_t ahead;   // sound position minus system clock at the first reading
        int32_t moved;   // how far the clock jumps
    } cases[] = {{"300 ahead", 300, 37}, {"264 ahead", 264, 0}, {"265 ahead", 265, 33}, {"300 behind", -300, -37},
                 {"no sound", -10000, 0}};
    for (const Case &c : cases) {
        MovieClockRecord clock;
        MOVIE_ClockStart(&clock, 5000);
        int32_t position = c.ahead == -10000 ? -1 : 1000 + c.ahead;
        if (c.ahead < 0 && position >= 0) {
            // The sound behind: a position that has grown but lags.
            MOVIE_ClockRead(&clock, 5000 + 1000, 0);
        }
        int32_t t = MOVIE_ClockRead(&clock, 5000 + 1000, position);
        EXPECT_EQ(t - 1000, c.moved) << c.name;
        EXPECT_EQ(MOVIE_ClockRead(&clock, 5000 + 1000, position), t) << c.name << ": the same reading changes nothing";
    }
}

TEST_F(Movies, MissingFilesAndClipNumbers) {
    MOVIE_SetFolder(t.path("").c_str());
    EXPECT_EQ(MOVIE_PlayClip(4), 1);
    EXPECT_EQ(MOVIE_PlayClip(-1), 1);
    EXPECT_EQ(MOVIE_PlayClip(0), 1) << "missing";
    EXPECT_EQ(MovieLast.result, 1);
    put(MovieClipNames[2], clip(10));
    EXPECT_EQ(MOVIE_PlayClip(2), 0);
    EXPECT_EQ(MovieLast.result, 0);
    EXPECT_FALSE(Frames.empty());
}

TEST_F(Movies, PlaysEveryKeptFrameInTimeAndDropsDroppableOnesInSkipMode) {
    struct Case {
        int32_t method;
        int32_t shown, droppedlate;
        uint32_t last;   // the last frame shown
    } cases[] = {{0, 45, 0, 44}, {2, 32, 13, 43}};   // skip mode: the "MADe" after the pre-roll go
    std::string path = put("A.MAD", clip());
    for (const Case &c : cases) {
        Frames.clear();
        Method = c.method;
        EXPECT_EQ(MOVIE_PlayFile(path.c_str(), 0), 0);
        EXPECT_EQ(MovieLast.preroll, 6) << "the pre-roll fills the six buffers";
        EXPECT_EQ(MovieLast.shown, c.shown) << c.method;
        EXPECT_EQ(MovieLast.droppedlate, c.droppedlate) << c.method;
        EXPECT_EQ(MovieLast.droppedtokey, 0);
        ASSERT_EQ(int32_t(Frames.size()), c.shown);
        for (size_t i = 1; i < Frames.size(); ++i) EXPECT_GT(Frames[i].time, Frames[i - 1].time);
        // 15 frames a second: frame 44 is due at 2933 ms.
        EXPECT_EQ(Frames.back().time, c.last * 0x0042AAABu >> 16);
        EXPECT_GT(MovieLast.drained, 0) << "without sound the sound chunks are released";
    }
}

TEST_F(Movies, LateFramesAreDropped) {
    // The display stalls once, after the pre-roll, for longer and longer:
    // first nothing is lost, then only droppable frames (due within 133 ms),
    // then everything up to the next key (another frame due within 67 ms;
    // this clip has no second key, so the rest of it goes).
    MadEncodeOptions o;
    o.dropevery = 2;
    o.keyevery = 0;
    std::string path = put("B.MAD", MAD_FixtureMovie(64, 48, 24, o));
    bool none = false, droppableonly = false, tokey = false;
    for (uint32_t at : {7u, 8u})   // the frame pending at the stall is one kind or the other
    for (uint32_t stall = 0; stall <= 600; stall += 40) {
        Frames.clear();
        StallAt = at * 0x0042AAABu >> 16;
        StallBy = stall;
        EXPECT_EQ(MOVIE_PlayFile(path.c_str(), 0), 0);
        const MovieStats &m = MovieLast;
        EXPECT_EQ(m.decoded + m.droppedlate + m.droppedtokey, 24) << stall << ": every frame is decoded or dropped";
        none = none || (m.droppedlate == 0 && m.droppedtokey == 0);
        droppableonly = droppableonly || (m.droppedlate > 0 && m.droppedtokey == 0);
        tokey = tokey || m.droppedtokey > 0;
        if (stall == 0)
            EXPECT_EQ(m.shown, 24);
        if (m.droppedtokey)
            EXPECT_LE(Frames.back().time, (at * 0x0042AAABu >> 16) + stall) << "nothing after the stall";
    }
    EXPECT_TRUE(none);
    EXPECT_TRUE(droppableonly);
    EXPECT_TRUE(tokey);
}

TEST_F(Movies, KeysEndTheIntroButNotTheLogo) {
    MOVIE_SetFolder(t.path("").c_str());
    put(MovieLogoName, clip(30));
    put(MovieIntroName, clip(45));
    KeyAtFrame = 3;
    MOVIE_PlayIntro();
    // The logo played whole and took the key; the intro ran to its end.
    EXPECT_EQ(MovieLast.shown, 45);
    EXPECT_EQ(Frames.size(), 30u + 45u);
    Frames.clear();
    put(MovieLogoName, ToolBytes{});   // an empty logo: nothing to show
    KeyAtFrame = 3;
    MOVIE_PlayIntro();
    EXPECT_EQ(int32_t(Frames.size()), 3) << "the key ends the intro before its next frame is shown";
    EXPECT_LT(MovieLast.shown, 45);
}

TEST_F(Movies, BadFilesAreRefusedOrSkippedWithoutCrashing) {
    std::vector<ToolBytes> good = chunksof(clip(20, 0));
    auto firstvideo = [&](std::vector<ToolBytes> &c) -> ToolBytes & {
        for (ToolBytes &b : c)
            if (tagof(b) == MAD_KEY)
                return b;
        return c[0];
    };
    struct Case {
        const char *name;
        void (*edit)(std::vector<ToolBytes> &, ToolBytes &first);
        int32_t result;
        int32_t shownbelow;   // fewer frames than this are shown
    } cases[] = {
        {"width 0", [](std::vector<ToolBytes> &, ToolBytes &f) { put_le16(&f[16], 0); }, 2, 1},
        {"width 321", [](std::vector<ToolBytes> &, ToolBytes &f) { put_le16(&f[16], 321); }, 2, 1},
        {"height negative", [](std::vector<ToolBytes> &, ToolBytes &f) { put_le16(&f[18], 0xFFF0); }, 2, 1},
        {"period 0", [](std::vector<ToolBytes> &, ToolBytes &f) { put_le32(&f[12], 0); }, 2, 1},
        {"period over a second", [](std::vector<ToolBytes> &, ToolBytes &f) { put_le32(&f[12], 1001u << 16); }, 2, 1},
        {"a short video chunk is skipped",
         [](std::vector<ToolBytes> &c, ToolBytes &) {
             ToolBytes s(16, 0);
             put_le32(&s[0], MAD_KEY);
             put_le32(&s[4], 16);
             c.insert(c.begin() + 1, s);
         }, 0, 21},
        {"a truncated frame breaks until the next key",
         [](std::vector<ToolBytes> &c, ToolBytes &) {
             int32_t n = 0;
             for (ToolBytes &b : c)
                 if (tagof(b) == MAD_REF && ++n == 3) {
                     b.resize(32);
                     put_le32(&b[4], 32);
                 }
         }, 0, 20},
        {"inter frames with no reference",
         [](std::vector<ToolBytes> &, ToolBytes &f) { put_le32(&f[0], MAD_REF); }, 0, 1},
    };
    for (const Case &c : cases) {
        std::vector<ToolBytes> chunks = good;
        c.edit(chunks, firstvideo(chunks));
        Frames.clear();
        std::string path = put("BAD.MAD", joined(chunks));
        EXPECT_EQ(MOVIE_PlayFile(path.c_str(), 0), 0) << c.name;
        EXPECT_EQ(MovieLast.result, c.result) << c.name;
        EXPECT_LT(MovieLast.shown, c.shownbelow) << c.name;
        if (c.result == 0 && c.shownbelow == 20)
            EXPECT_GT(MovieLast.broken, 0) << c.name;
    }
}

}  // namespace
