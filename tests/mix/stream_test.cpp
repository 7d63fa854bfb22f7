// The chunk stream engine over the file devices: chunks of files and memory
// blocks arrive at their taps in order through a ring much smaller than the
// data, filters route and discard, requests are cancelled, and bad input
// (a chunk size that covers no header, a file that will not open) ends the
// request instead of hanging the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "mix/stream.h"
#include "support/catcher.h"
#include "support/tempfolder.h"
#include "support/wait.h"
#include "win/filedev.h"
#include "win/files.h"
#include "win/threads.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t tag4(const char *t) { return get_le32(reinterpret_cast<const uint8_t *>(t)); }

void chunk(Bytes &out, const char *tag, uint32_t payload, uint8_t fill) {
    size_t at = out.size();
    out.resize(at + 8 + payload, fill);
    memcpy(&out[at], tag, 4);
    put_le32(&out[at + 4], 8 + payload);
}

struct Streams : testing::Test {
    TempFolder t;
    std::vector<uint8_t> memory = std::vector<uint8_t>(STREAM_controlsize(4, 3, 2) + STREAM_MINBUFFER + 100);
    StreamHandle h = nullptr;
    void SetUp() override {
        initthreads();
        ASSERT_NE(initdefaultmem(), 0u);
        initfiletable(0);
        ASSERT_EQ(FILE_init(0, 0), 1);
        h = STREAM_create(4, 3, 2, memory.data(), uint32_t(memory.size()));
        ASSERT_NE(h, nullptr);
    }
    void TearDown() override {
        if (h && h->stream->tag == STREAM_TAG)
            STREAM_destroy(h);
        FILE_shutdown();
        closefiletable();
        deinitmem();
    }
    std::string file(const std::string &name, const Bytes &b) {
        t.write(name, b);
        return t.path(name);
    }
    // Takes every chunk that arrives at the tap until the stream is done.
    static std::vector<Bytes> drain(StreamHandle tap, size_t most = 100000) {
        std::vector<Bytes> got;
        waitfor([&] {
            while (uint8_t *c = STREAM_get(tap)) {
                got.emplace_back(c, c + get_le32(c + 4));
                STREAM_release(tap, c);
                if (got.size() >= most)
                    return true;
            }
            return STREAM_isendofstream(tap) != 0;
        });
        return got;
    }
};

TEST_F(Streams, FileChunksArriveInOrderThroughASmallRing) {
    // 120 chunks of growing sizes, far more than the ring holds, then the end tag.
    Bytes data;
    for (int i = 0; i < 120; ++i)
        chunk(data, "SCDl", uint32_t(100 + i * 37), uint8_t(i));
    chunk(data, "SCEl", 0, 0);
    chunk(data, "JUNK", 50, 0xEE);   // after the end tag: not read
    std::string name = file("music.asf", data);
    uint32_t id = STREAM_queuefile(h, name.c_str(), 0, tag4("SCEl"));
    ASSERT_NE(id, 0u);
    std::vector<Bytes> got = drain(h);
    ASSERT_EQ(got.size(), 121u);
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(got[size_t(i)].size(), size_t(108 + i * 37)) << i;
        EXPECT_EQ(got[size_t(i)][8], uint8_t(i)) << i;
        EXPECT_EQ(got[size_t(i)].back(), uint8_t(i)) << i;
    }
    EXPECT_EQ(get_le32(got.back().data()), tag4("SCEl"));
    EXPECT_EQ(STREAM_bufferusage(h), 0u);
    EXPECT_EQ(STREAM_state(h), 0);
    // The same file again from an offset: the chunks from there.
    size_t second = 8 + 100;
    STREAM_queuefile(h, name.c_str(), uint32_t(second), tag4("SCEl"));
    got = drain(h);
    ASSERT_EQ(got.size(), 120u);
    EXPECT_EQ(got[0][8], 1);
}

TEST_F(Streams, FiltersRouteToTapsAndDiscard) {
    ASSERT_EQ(STREAM_setfilter(h, 1, 0xFFFFFFFF, tag4("VIDk"), 2), 1);
    ASSERT_EQ(STREAM_setfilter(h, 2, 0xFFFFFFFF, tag4("PADd"), STREAM_DISCARD), 1);
    {
        FatalCatcher catcher;
        EXPECT_EQ(STREAM_setfilter(h, 3, 1, 1, 1), 0);
        EXPECT_EQ(catcher.last(), "STREAM_setfilter - last filter must be null\n");
        EXPECT_EQ(STREAM_setfilter(h, 1, 0, 0, 3), 0);
        EXPECT_EQ(catcher.last(), "STREAM_setfilter - invalid tap number\n");
    }
    Bytes data;
    for (int i = 0; i < 30; ++i) {
        chunk(data, i % 3 == 0 ? "VIDk" : i % 3 == 1 ? "SNDk" : "PADd", 500, uint8_t(i));
    }
    chunk(data, "ENDe", 0, 0);
    StreamHandle video = STREAM_taphandle(h, 2);
    EXPECT_EQ(STREAM_tapnum(video), 2);
    ASSERT_NE(STREAM_queuemem(h, data.data(), 0, tag4("ENDe")), 0u);
    std::vector<Bytes> v, a;
    waitfor([&] {
        while (uint8_t *c = STREAM_get(video))
            v.emplace_back(c, c + 8 + 1), STREAM_release(video, c);
        while (uint8_t *c = STREAM_get(h))
            a.emplace_back(c, c + 8 + 1), STREAM_release(h, c);
        return STREAM_isendofstream(h) && STREAM_isendofstream(video);
    });
    ASSERT_EQ(v.size(), 10u);
    ASSERT_EQ(a.size(), 11u);   // the sound chunks and the end chunk
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i][8], uint8_t(3 * i));
    EXPECT_EQ(a[0][8], 1);
    FatalCatcher catcher;
    uint8_t outside[16] = {};
    STREAM_release(h, outside);
    EXPECT_EQ(catcher.last(), "STREAM_release - chunk does not belong to specified stream\n");
}

TEST_F(Streams, CancelReleaseTwiceAndHandles) {
    Bytes data;
    for (int i = 0; i < 5; ++i)
        chunk(data, "SCDl", 1000, uint8_t(i));
    chunk(data, "SCEl", 0, 0);
    // The first request fills the ring's chunks; the second stays queued.
    uint32_t first = STREAM_queuemem(h, data.data(), uint32_t(data.size()), tag4("SCEl"));
    uint32_t second = STREAM_queuemem(h, data.data(), uint32_t(data.size()), tag4("SCEl"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first & 0xFF, 0u);
    uint8_t *c = STREAM_get(h);
    ASSERT_NE(c, nullptr);
    STREAM_release(h, c);
    {
        FatalCatcher catcher;
        STREAM_release(h, c);
        EXPECT_EQ(catcher.last(), "STREAM_release - chunk has already been released\n");
    }
    // Cancelling the started request drops what waits at the tap.
    STREAM_cancelrequest(h, first);
    EXPECT_EQ(STREAM_requeststate(h, second) == 2 || STREAM_requeststate(h, second) == 3, true);
    std::vector<Bytes> got = drain(h);
    EXPECT_EQ(got.size(), 6u);   // only the second request's chunks
    EXPECT_EQ(STREAM_requeststate(h, 12345), 0);
    STREAM_cancelrequest(h, 999);   // no such request: nothing
    FatalCatcher catcher;
    StreamTap bogus{};
    EXPECT_EQ(STREAM_get(&bogus), nullptr);
    EXPECT_EQ(catcher.last(), "STREAM_get - invalid stream handle\n");
}

TEST_F(Streams, BadInputEndsTheRequestAndDestroyReturns) {
    FatalCatcher catcher;
    // A chunk whose size covers no header.
    Bytes data;
    chunk(data, "SCDl", 100, 1);
    size_t bad = data.size();
    chunk(data, "SCDl", 100, 2);
    put_le32(&data[bad + 4], 4);
    std::string name = file("bad.asf", data);
    STREAM_queuefile(h, name.c_str(), 0, tag4("SCEl"));
    std::vector<Bytes> got = drain(h);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(catcher.last(), "STREAM - invalid chunk file (chunk too large)\n");
    EXPECT_EQ(STREAM_state(h), 0);
    // A file that is not there: the request completes, nothing waits.
    uint32_t id = STREAM_queuefile(h, t.path("missing.asf").c_str(), 0, tag4("SCEl"));
    EXPECT_TRUE(waitfor([&] { return STREAM_state(h) == 0; }));
    EXPECT_EQ(catcher.last(), std::string("STREAM - unable to open file '") + t.path("missing.asf") + "'\n");
    (void)id;
    STREAM_destroy(h);
    EXPECT_EQ(h->stream->tag, 0u);
    // Creation's checks.
    std::vector<uint8_t> small(1000);
    EXPECT_EQ(STREAM_create(4, 1, 1, small.data(), 1000), nullptr);
    EXPECT_EQ(catcher.last(), "STREAM_create - stream buffer too small\n");
    EXPECT_EQ(STREAM_create(1, 1, 1, memory.data(), uint32_t(memory.size())), nullptr);
    EXPECT_EQ(catcher.last(), "STREAM_create - a minimum of two requests is required\n");
    EXPECT_EQ(STREAM_create(4, 2, 3, memory.data(), uint32_t(memory.size())), nullptr);
    EXPECT_EQ(catcher.last(), "STREAM_create - invalid number of taps\n");
}

}  // namespace
