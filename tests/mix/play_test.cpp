// Banks and the patch player over the driver and the capture backend:
// bank images accepted and refused, patch resolution, handles, timbre
// layers by key and velocity, voice stealing, and a constant patch mixing
// to exactly what the volume and pan formulas give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "cmn/bytes.h"
#include "datatool.h"
#include "drivers/sounddriver.h"
#include "mix/effects.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "mix/stream.h"
#include "support/catcher.h"
#include "support/wait.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

ToolSampleData constant(int16_t value, int32_t frames, bool looped) {
    ToolSampleData s;
    s.frames = frames;
    if (looped)
        s.loopstart = 0, s.loopend = frames - 1;
    for (int32_t i = 0; i < frames; ++i)
        s.data.push_back(uint8_t(uint16_t(value))), s.data.push_back(uint8_t(uint16_t(value) >> 8));
    return s;
}

struct Player : testing::Test {
    std::vector<ToolBytes> images;   // banks must outlive their handles
    void SetUp() override {
        initthreads();
        setenv("VELMORA_AUDIO", "capture", 1);
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        ASSERT_NE(openmainwindow(640, 480, 0), 0u);
        inittimer(100);
        SNDsetdriverfolder(VELMORA_DRIVER_DIR);
        SNDsetdrivername("kxcsnd");
        SNDsetvoices(24);
        ASSERT_EQ(SNDinit(SNDCAP_16STEREO | SNDCAP_22050, 0), 0);
    }
    void TearDown() override {
        SNDrestore();
        stoptimer();
        AudioFocusRoutine = nullptr;
        closemainwindow();
        SndLib.maxvoices = 0;
    }
    int8_t add(const std::vector<ToolPatch> &patches, const std::vector<ToolSampleData> &samples, int32_t want = 8) {
        images.push_back(TOOL_WriteBank(patches, samples));
        int8_t bank = -1;
        EXPECT_EQ(SNDbankadd(&bank, images.back().data(), uint32_t(images.back().size())), want);
        return bank;
    }
    static SndPlayOpts opts(int8_t bank, int32_t patch) {
        SndPlayOpts o;
        SNDplaysetdef(&o);
        o.bank = bank;
        o.patch = patch;
        return o;
    }
    static std::vector<int16_t> capture(uint32_t bytes) {
        std::vector<int16_t> all;
        waitfor([&] {
            int16_t buf[4096];
            uint32_t n = iSNDcapture(buf, sizeof buf);
            all.insert(all.end(), buf, buf + n / 2);
            return all.size() * 2 >= bytes;
        });
        return all;
    }
};

ToolPatch simplepatch(int32_t sample, const ToolSampleData &s, int32_t priority = 0) {
    ToolPatch p;
    if (priority)
        p.tag(6, priority);
    p.sample(sample, s);
    return p;
}

TEST_F(Player, ConstantPatchMixesToTheFormulas) {
    ToolSampleData s = constant(8000, 2000, true);
    ToolPatch p = simplepatch(0, s);
    int8_t bank = add({p}, {s});
    SndPlayOpts o = opts(bank, 0);
    o.vol = 100;
    o.pan = 32;
    int16_t drain[4096];
    while (iSNDcapture(drain, sizeof drain) > 0) {   // what came before the sound
    }
    int32_t h = SNDplay(&o);
    ASSERT_GE(h, 0);
    EXPECT_EQ(h & 31, 0);
    // Final volume 100 x 127 x 127 x 127 / 2048383 = 100; pan 32 gives
    // left 100 and right 32 x 100 >> 6 = 50.
    EXPECT_EQ(SndVoices[0].finalvolume, 100);
    std::vector<int16_t> out = capture(22050);
    ASSERT_GT(out.size(), 4000u);
    bool floating = MixStageTable.floating;
    int16_t left = floating ? 6299 : 6250, right = floating ? 3150 : 3124;
    size_t i = out.size() - 200;
    EXPECT_EQ(out[i], left);
    EXPECT_EQ(out[i + 1], right);
    EXPECT_EQ(SNDplayingmask(), 1u);
    // The master volume and SNDvol recompute it.
    SNDvol(h, 50);
    EXPECT_EQ(SndVoices[0].finalvolume, 50);
    SNDmastervol(64);
    EXPECT_EQ(SndVoices[0].finalvolume, 50 * 127 * 127 * 64 / 2048383);
    EXPECT_EQ(SNDstop(h), 0);
    EXPECT_EQ(SNDdone(h), 1);
    EXPECT_EQ(SNDplayingmask(), 0u);
}

TEST_F(Player, BanksAcceptedRefusedAndRemoved) {
    ToolSampleData s = constant(100, 50, false);
    int8_t bank = add({simplepatch(0, s), ToolPatch{}, simplepatch(0, s)}, {s});
    EXPECT_EQ(bank, 0);
    EXPECT_NE(iSNDpatchheader(bank, 0, nullptr), nullptr);
    EXPECT_EQ(iSNDpatchheader(bank, 1, nullptr), nullptr);   // empty entry
    EXPECT_EQ(SNDplay(&(const SndPlayOpts &)opts(bank, 1)), SND_INVALID);
    EXPECT_EQ(SNDplay(&(const SndPlayOpts &)opts(bank, 3)), SND_INVALID);
    EXPECT_EQ(SNDbankheadersize(bank), int32_t(get_le32(images[0].data() + 8)));
    {
        // The same image again is the caller's mistake: reported once, and
        // no second handle.
        FatalCatcher catcher;
        int8_t again = -1;
        EXPECT_EQ(SNDbankadd(&again, images[0].data(), uint32_t(images[0].size())), SND_INVALID);
        EXPECT_EQ(again, -1);
        EXPECT_EQ(catcher.count(), 1u);
        EXPECT_EQ(catcher.last(),
                  "iSNDresolvetaggedpatch - PATCH IS ALREADY IN A RESOLVED STATE - DO NOT ADD TWICE WITHOUT REMOVING.\n");
    }
    // A bank of empty patches needs nothing of its image.
    add({ToolPatch{}, ToolPatch{}}, {}, 7);
    // Damaged images are refused whole, with no handle taken and nothing
    // reported to the fatal exit (a damaged file must not end the game):
    // the fault is kept for the caller's message.
    ToolBytes good = TOOL_WriteBank({simplepatch(0, s)}, {s});
    size_t patch = 12 + get_le32(good.data() + 12);
    auto withsample = [&](auto change) {
        ToolSampleData d = s;
        change(d);
        return TOOL_WriteBank({simplepatch(0, d)}, {d});
    };
    ToolSampleData big = constant(1, 50, false), claim = big;
    claim.frames = 100000;
    struct Bad {
        const char *fault;
        size_t at;
        uint8_t value;
        size_t size;
        ToolBytes image;
    } bads[] = {
        {"it is not a sound bank (no \"BNKl\" mark)", 0, 'X', 0, good},
        {"it is not a sound bank (no \"BNKl\" mark)", 0, 'B', 3, good},
        {"its header is cut short (8 bytes)", 0, 'B', 8, good},
        {"its version 3 is not one this game reads (2 or 4)", 4, 3, 0, good},
        {"patch 0 lies outside the header", 12, 0xF0, 0, good},
        {"its header of", 10, 0x10, 0, good},
        {"its header of", 0, 'B', 40, good},
        {"patch 0 is not marked \"PT\"", patch + 1, 'X', 0, good},
        {"patch 0 is made for another platform (2)", patch + 2, 2, 0, good},
        {"patch 0 is marked as set up already", patch + 3, 1, 0, good},
        {"patch 0 has a sample whose data lies outside the file", 0, 'B', 0,
         TOOL_WriteBank({simplepatch(0, claim)}, {big})},
        {"patch 0 has a sample of 12 bits (8 or 16 play)", 0, 'B', 0, withsample([](auto &d) { d.bits = 12; })},
        {"patch 0 has a sample of play method 5 (0 to 3 play)", 0, 'B', 0,
         withsample([](auto &d) { d.method = 5; })},
        {"patch 0 has a stereo sample for surround play", 0, 'B', 0,
         withsample([](auto &d) { d.method = 1, d.channels = 2, d.frames /= 2; })},
    };
    for (Bad &b : bads) {
        FatalCatcher catcher;
        ToolBytes img = b.image;
        img[b.at] = b.value;
        if (b.size)
            img.resize(b.size);
        int8_t h = -1;
        EXPECT_EQ(SNDbankadd(&h, img.data(), uint32_t(img.size())), SND_INVALID) << b.fault;
        EXPECT_EQ(h, -1) << b.fault;
        EXPECT_EQ(catcher.count(), 0u) << b.fault;
        EXPECT_EQ(std::string(SNDbankfault()).rfind(b.fault, 0), 0u) << b.fault << ": " << SNDbankfault();
    }
    // Handles run out at 64.
    for (int i = 2; i < SND_BANKS; ++i)
        add({ToolPatch{}}, {}, 7);
    {
        FatalCatcher catcher;
        int8_t h = -1;
        EXPECT_EQ(SNDbankadd(&h, good.data(), uint32_t(good.size())), SND_NOSLOT);
        EXPECT_EQ(catcher.last(), "iSNDbankalloc - COULDN'T ALLOCATE A BANK HANDLE.\n");
    }
    EXPECT_EQ(cSNDbankremove(-1), 0);
    for (const SndBank &b : SndBanks)
        EXPECT_EQ(b.used, 0);
    EXPECT_EQ(cSNDbankremove(5), SND_INVALID);
    // Removed, the image can be added again; a header copy plays the same.
    bank = -1;
    EXPECT_EQ(SNDbankadd(&bank, images[0].data(), uint32_t(images[0].size())), 8);
    std::vector<uint8_t> copy(size_t(SNDbankheadersize(bank)));
    EXPECT_EQ(SNDbankheadercopy(copy.data(), bank), 0);
    EXPECT_EQ(iSNDpatchheader(bank, 0, nullptr), copy.data() + 12 + get_le32(copy.data() + 12));
    EXPECT_GE(SNDplay(&(const SndPlayOpts &)opts(bank, 0)), 0);
    cSNDbankremove(bank);   // before the copy goes
}

TEST_F(Player, TimbresByKeyAndVelocityAndLayers) {
    ToolSampleData a = constant(1000, 400, false), b = constant(2000, 4000, false), c = constant(3000, 3000, true);
    ToolPatch p;
    p.tag(3, 0), p.tag(4, 59);   // low keys: sample a
    p.sample(0, a);
    p.endtimbre();
    p.tag(3, 60), p.tag(4, 127), p.tag(1, 0), p.tag(2, 99);   // high keys, soft: sample b
    p.sample(1, b);
    p.endtimbre();
    p.tag(3, 60), p.tag(4, 127), p.tag(1, 100), p.tag(2, 127);   // high keys, hard: b and c layered
    p.sample(1, b);
    p.endtimbre();
    p.tag(3, 60), p.tag(4, 127), p.tag(1, 100), p.tag(2, 127), p.tag(0x0e, 100);
    p.sample(2, c);
    ToolPatch none;
    none.tag(3, 0), none.tag(4, 10);
    none.sample(0, a);
    int8_t bank = add({p, none}, {a, b, c});
    SndPlayOpts o = opts(bank, 0);
    o.keynum = 40;
    int32_t low = SNDplay(&o);
    ASSERT_GE(low, 0);
    EXPECT_EQ(SndVoices[low & 31].group, 0);   // a single timbre has no group
    EXPECT_EQ(SndVoices[low & 31].pitch, -2000);   // 20 semitones below the root key 60
    o.keynum = 70;
    o.velocity = 50;
    int32_t soft = SNDplay(&o);
    ASSERT_GE(soft, 0);
    EXPECT_EQ(__builtin_popcount(SNDplayingmask()), 2);
    o.velocity = 120;
    int32_t hard = SNDplay(&o);
    ASSERT_GE(hard, 0);
    EXPECT_EQ(__builtin_popcount(SNDplayingmask()), 4);
    int32_t m = hard & 31;
    EXPECT_EQ(SndVoices[m].master, 1);
    EXPECT_NE(SndVoices[m].group, 0);
    EXPECT_EQ(SndVoices[m].volume, 100 * 120 / 127);   // the layer's own volume scaled by velocity
    // Keys outside every timbre play nothing.
    o.keynum = 100;
    o.patch = 1;
    EXPECT_EQ(SNDplay(&o), SND_NOSLOT);
    // The layered sound stays valid until its last layer ends: c loops, so
    // stopping the handle ends both.
    EXPECT_EQ(SNDdone(hard), 0);
    EXPECT_TRUE(waitfor([&] { return SNDdone(low) == 1; }));   // a ended by itself
    EXPECT_EQ(SNDdone(hard), 0);
    EXPECT_EQ(SNDstop(hard), 0);
    EXPECT_EQ(SNDdone(hard), 1);
    SNDstop(soft);
    EXPECT_EQ(SNDplayingmask(), 0u);
}

TEST_F(Player, EnvelopeTablesFromTheBankEndTheSound) {
    // A version-4 bank whose patch fades to 0 over 5 ticks and then ends;
    // another holds for ever at a lower level; a third scales by its LFO.
    ToolSampleData s = constant(6000, 2000, true);
    ToolPatch fade, hold, lfo;
    fade.table(0x19, TOOL_Envelope({{5, 0}})), fade.tag(9, 1);
    fade.sample(0, s);
    hold.table(0x19, TOOL_Envelope({{3, 64}, {-1, 0}})), hold.tag(9, 2);
    hold.sample(0, s);
    lfo.table(0x1d, ToolBytes{127, 0}), lfo.tag(0x1e, 2);
    lfo.sample(0, s);
    images.push_back(TOOL_WriteBank({fade, hold, lfo}, {s}, 4));
    int8_t bank = -1;
    ASSERT_EQ(SNDbankadd(&bank, images.back().data(), uint32_t(images.back().size())), 8);
    SndPlayOpts o = opts(bank, 0);
    int32_t a = SNDplay(&o);
    o.patch = 1;
    int32_t b = SNDplay(&o);
    o.patch = 2;
    int32_t c = SNDplay(&o);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    EXPECT_TRUE(waitfor([&] { return SNDdone(a) == 1; }));
    EXPECT_TRUE(waitfor([&] { return (SndVoices[b & 31].envlevel >> 16) == 64; }));
    uint32_t t0 = SndLib.serverticks;
    EXPECT_TRUE(waitfor([&] { return SndLib.serverticks > t0 + 20; }));
    EXPECT_EQ(SNDdone(b), 0);
    EXPECT_EQ(SndVoices[b & 31].envlevel >> 16, 64);
    // The LFO alternates the final volume between full and nothing.
    std::vector<int32_t> seen;
    waitfor([&] {
        SndLockHold lock;
        int32_t v = SndVoices[c & 31].finalvolume;
        if (seen.empty() || seen.back() != v)
            seen.push_back(v);
        return seen.size() >= 3;
    });
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE((seen[1] == 0 && seen[2] == 127) || (seen[1] == 127 && seen[2] == 0));
}

TEST_F(Player, StealingByAgeAndPriority) {
    ToolSampleData s = constant(10, 100, true);
    int8_t bank = add({simplepatch(0, s, 110), simplepatch(0, s, 50)}, {s});
    SndPlayOpts high = opts(bank, 0), low = opts(bank, 1);
    std::vector<int32_t> handles;
    for (int i = 0; i < 24; ++i) {
        handles.push_back(SNDplay(&high));
        ASSERT_GE(handles.back(), 0) << i;
    }
    EXPECT_EQ(SNDplayingmask(), 0xFFFFFFu);   // 24 voices
    EXPECT_EQ(SNDplay(&low), SND_NOSLOT);     // every voice above priority 102
    for (int i = 0; i < 12; ++i)
        SNDstop(handles[size_t(i)]);
    std::vector<int32_t> lows;
    for (int i = 0; i < 12; ++i)
        lows.push_back(SNDplay(&low));
    // Full again: a new sound takes the oldest of the lowest priority.
    int32_t stolen = SNDplay(&low);
    ASSERT_GE(stolen, 0);
    EXPECT_EQ(SNDdone(lows[0]), 1);
    EXPECT_EQ(stolen & 31, lows[0] & 31);
    EXPECT_NE(stolen, lows[0]);   // a new serial
}

TEST_F(Player, FadesBendsAndPositions) {
    ToolSampleData s = constant(5000, 1000, true);
    ToolPatch bendy = simplepatch(0, s);
    ToolPatch plain = simplepatch(0, s);
    bendy.tag(0x0a, 2);   // two semitones of bend
    int8_t bank = add({bendy, plain}, {s});
    SndPlayOpts o = opts(bank, 0);
    int32_t h = SNDplay(&o);
    int32_t n = h & 31;
    uint16_t before = SndVoices[n].finalpitch;
    SNDpitchbend(h, 127);
    EXPECT_GT(SndVoices[n].finalpitch, before);
    o.patch = 1;
    int32_t p = SNDplay(&o);
    uint16_t flat = SndVoices[p & 31].finalpitch;
    SNDpitchbend(p, 0);   // bend range 0: nothing changes
    EXPECT_EQ(SndVoices[p & 31].finalpitch, flat);
    EXPECT_EQ(SndVoices[p & 31].bend, 64);
    SND3dpos(p, 0x14000, 99999);   // azimuth modulo a turn, elevation clamped
    EXPECT_EQ(SndChannels[p & 31].azimuth, 0x4000);
    EXPECT_EQ(SndChannels[p & 31].panmode, 0);
    // A fade to -1 over 0 ticks ends the sound within a server tick.
    EXPECT_EQ(SNDautovol(h, 0, -1), 0);
    EXPECT_TRUE(waitfor([&] { return SNDdone(h) == 1; }));
    EXPECT_EQ(SNDdone(p), 0);
    FatalCatcher catcher;
    SNDvol(p, 200);
    EXPECT_EQ(catcher.last(), "SNDvol - vol OF 200 IS OUT OR RANGE.\n");
    SndPlayOpts bad = o;
    bad.pan = 200;
    EXPECT_EQ(iSNDcheckplayopts(&bad), SND_INVALID);
    EXPECT_EQ(catcher.last(), "iSNDcheckplayopts - PAN OF -56 OUT OF RANGE 0..127.\n");
    EXPECT_EQ(SNDplay(nullptr), SND_INVALID);
}

TEST(SoundTags, SyntaxAndStreamHeaders) {
    // Padding, a long length, sign extension, the no-value marks, the end.
    const uint8_t list[] = {0xFC, 0x05, 0x01, 0xFF, 0x06, 0x02, 0xFF, 0x00, 0xFD, 0x84, 0xFF, 0, 0, 0, 4,
                            0, 0, 0x56, 0x22, 0xFE, 0x07, 0x03, 0x80, 0x00, 0x01, 0xFF, 0x99};
    const uint8_t *p = list, *end = list + sizeof list;
    SndTag t;
    EXPECT_EQ(iSNDnexttag(&p, end, &t), 5);
    EXPECT_EQ(t.value, -1);
    EXPECT_EQ(iSNDnexttag(&p, end, &t), 6);
    EXPECT_EQ(t.value, -256);
    EXPECT_EQ(iSNDnexttag(&p, end, &t), 0xFD);
    EXPECT_EQ(iSNDnexttag(&p, end, &t), 0x84);
    EXPECT_EQ(t.value, 22050);
    EXPECT_EQ(iSNDnexttag(&p, end, &t), 0xFE);
    EXPECT_EQ(iSNDnexttag(&p, end, &t), 7);
    EXPECT_EQ(t.value, int32_t(0xFF800001));
    EXPECT_EQ(iSNDnexttag(&p, end, &t), 0xFF);
    // A value running past the bytes ends the list.
    const uint8_t cut[] = {0x05, 0x04, 0x01};
    p = cut;
    EXPECT_EQ(iSNDnexttag(&p, cut + 3, &t), 0xFF);
    // Stream headers and data rates.
    ToolPatch h;
    h.tag(0x83, 7), h.tag(0x82, 2), h.tag(0x84, 32000, 4), h.tag(0x85, 12345, 4), h.tag(6, 9);
    h.tags.push_back(0xFF);
    SndStreamFormat f;
    SndStreamDefaults d;
    int32_t count = 0;
    EXPECT_EQ(iSNDpatchtohdr(h.tags.data(), h.tags.data() + h.tags.size(), &f, &d, &count), 0);
    EXPECT_EQ(f.representation, 0x0C << 2 | 2);
    EXPECT_EQ(count, 12345);
    EXPECT_EQ(d.priority, 9);
    EXPECT_EQ(iSNDplatformcalcdatarate(&f), 32000 * 2 * 136 / 256);
    SndStreamFormat pcm{22050, 1, 0 << 2 | 1};
    EXPECT_EQ(iSNDplatformcalcdatarate(&pcm), 44100);
    FatalCatcher catcher;
    SndStreamFormat odd{22050, 1, 0x18 << 2 | 1};
    EXPECT_LT(iSNDplatformcalcdatarate(&odd), 0);
    EXPECT_EQ(catcher.last(), "iSNDplatformcalcdatarate - UNRECOGNIZED SAMPLE REPRESENTATION 24.\n");
}

}  // namespace

namespace {

struct PacketPlayer : Player {
    static inline std::vector<const uint8_t *> released;
    static inline int32_t playedframes = 0;
    alignas(16) uint8_t memory[4096];
    int32_t slot = -1;
    void SetUp() override {
        Player::SetUp();
        released.clear();
        playedframes = 0;
        slot = SNDPKTPLAY_create(memory, sizeof memory, [](const uint8_t *d) { released.push_back(d); },
                                 [](int32_t, int32_t f) { playedframes += f; });
        ASSERT_GE(slot, 0);
    }
    void TearDown() override {
        SNDPKTPLAY_destroy(slot);
        Player::TearDown();
    }
};

TEST_F(PacketPlayer, PacketsPlayInOrderAndComeBack) {
    SndStreamFormat f{22050, 1, 0 << 2 | 1};
    SndStreamDefaults d{-1, 0, 0, 127, 64, 0, 0, 50};
    SndPlayOpts o;
    SNDplaysetdef(&o);
    {
        FatalCatcher catcher;
        SndPacket early{10, nullptr, 0};
        EXPECT_EQ(SNDPKTPLAY_submit(slot, &early), SND_ORDER);
        EXPECT_EQ(catcher.last(), "SNDPKTPLAY_submit - DO NOT SUBMIT PACKETS BEFORE STARTING.\n");
    }
    int32_t h = SNDPKTPLAY_start(slot, &f, &d, &o);
    ASSERT_GE(h, 0);
    std::vector<std::vector<int16_t>> data = {std::vector<int16_t>(3000, 4000), std::vector<int16_t>(2000, -6000),
                                              std::vector<int16_t>(1000, 2000)};
    int16_t drain[4096];
    {
        SndLockHold hold;   // all three queued before the mixer sees any
        for (size_t i = 0; i < data.size(); ++i) {
            // The last packet claims more frames than its payload holds.
            SndPacket p{int32_t(i == 2 ? 5000 : data[i].size()), reinterpret_cast<const uint8_t *>(data[i].data()),
                        uint32_t(data[i].size() * 2)};
            EXPECT_EQ(SNDPKTPLAY_submit(slot, &p), int32_t(i));
        }
        while (iSNDcapture(drain, sizeof drain) > 0) {
        }
    }
    EXPECT_TRUE(waitfor([&] { return released.size() == 2; }));
    EXPECT_TRUE(waitfor([&] { return playedframes == 6000; }));
    EXPECT_EQ(released[0], reinterpret_cast<const uint8_t *>(data[0].data()));
    EXPECT_EQ(released[1], reinterpret_cast<const uint8_t *>(data[1].data()));
    // The capture holds the three levels in order, nothing between them.
    std::vector<int16_t> out;
    for (uint32_t n; (n = iSNDcapture(drain, sizeof drain)) > 0;)
        out.insert(out.end(), drain, drain + n / 2);
    bool floating = MixStageTable.floating;
    auto level = [&](int32_t v) { return int16_t(floating ? v : ((v * 32512) >> 16) * 2); };
    std::vector<int16_t> runs;
    for (size_t i = 0; i < out.size(); i += 2)
        if (out[i] != 0 && (runs.empty() || runs.back() != out[i]))
            runs.push_back(out[i]);
    EXPECT_EQ(runs, (std::vector<int16_t>{level(4000), level(-6000), level(2000)}));
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(slot), 0);
    EXPECT_EQ(SNDPKTPLAY_stop(slot), 0);
    EXPECT_EQ(released.size(), 3u);   // the current one comes back at the stop
    EXPECT_EQ(SNDdone(h), 1);
}

TEST_F(PacketPlayer, RingLimitsPurgeAndFormats) {
    SndStreamFormat xa{22050, 2, 0x0C << 2 | 2};
    SndStreamDefaults d{-1, 0, 0, 127, 64, 0, 0, 50};
    SndPlayOpts o;
    SNDplaysetdef(&o);
    SndLockHold hold;   // nothing is mixed while the ring is filled
    ASSERT_GE(SNDPKTPLAY_start(slot, &xa, &d, &o), 0);
    int32_t space = SNDPKTPLAY_submitspace(slot);
    int32_t capacity = SndPacketPlayers[slot]->capacity;
    EXPECT_EQ(space, capacity - 1);
    uint8_t payload[8 + 30] = {};
    SndPacket p{28, payload, sizeof payload};
    for (int32_t i = 0; i < space; ++i)
        ASSERT_GE(SNDPKTPLAY_submit(slot, &p), 0);
    EXPECT_EQ(SNDPKTPLAY_submit(slot, &p), SND_FULL);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(slot), 28 * space);
    EXPECT_EQ(SNDPKTPLAY_purge(slot, 0, 9), 0);
    EXPECT_EQ(released.size(), 10u);
    EXPECT_EQ(SNDPKTPLAY_submitspace(slot), 10);
    SNDPKTPLAY_stop(slot);
    // A representation packet playback cannot play.
    FatalCatcher catcher;
    SndStreamFormat odd{22050, 1, 0x18 << 2 | 1};
    EXPECT_EQ(SNDPKTPLAY_start(slot, &odd, &d, &o), SND_BADREP);
    EXPECT_EQ(catcher.last(), "iSNDplatformpacketplay - UNSUPPORTED SAMPLE REPRESENTATION.\n");
    EXPECT_EQ(SNDplayingmask(), 0u);
}

}  // namespace

namespace {

struct SoundStreams : Player {
    std::vector<uint8_t> memory = std::vector<uint8_t>(96 * 1024);
    int32_t stream = -1;
    void SetUp() override {
        Player::SetUp();
        SndPlayOpts o;
        SNDplaysetdef(&o);
        stream = SNDSTRM_create(&o, 4, 16, memory.data(), uint32_t(memory.size()));
        ASSERT_GE(stream, 0);
    }
    void TearDown() override {
        SNDSTRM_destroy(stream);
        Player::TearDown();
    }
};

TEST_F(SoundStreams, ClipsPlayInTurnAndANewFormatWaitsForTheDrain) {
    std::vector<int16_t> a(4000, 5000), b(3000 * 2, -7000);
    ToolBytes clipa = TOOL_WriteSoundStream(a.data(), 4000, 1, 22050, 0, 500);
    ToolBytes clipb = TOOL_WriteSoundStream(b.data(), 3000, 2, 22050, 0, 700);   // stereo: a new format
    int16_t drain[4096];
    int32_t ida, idb;
    {
        SndLockHold hold;
        ida = SNDSTRM_queue(stream, 0, clipa.data(), 0, 1);
        idb = SNDSTRM_queue(stream, 0, clipb.data(), 0, 1);
        while (iSNDcapture(drain, sizeof drain) > 0) {
        }
    }
    ASSERT_GE(ida, 0);
    ASSERT_GE(idb, 0);
    EXPECT_EQ(ida & 0xFF, stream);
    std::vector<int16_t> out;
    int32_t status[4] = {};
    EXPECT_TRUE(waitfor([&] {
        iSNDstreamservice();
        for (uint32_t n; (n = iSNDcapture(drain, sizeof drain)) > 0;)
            out.insert(out.end(), drain, drain + n / 2);
        SNDSTRM_requeststatus(idb, status);
        return status[0] == 3;
    }));
    SNDSTRM_requeststatus(ida, status);
    EXPECT_EQ(status[0], 3);
    bool floating = MixStageTable.floating;
    auto level = [&](int32_t v) { return int16_t(floating ? v : ((v * 32512) >> 16) * 2); };
    std::vector<int16_t> runs;
    size_t countb = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        if (out[i] != 0 && (runs.empty() || runs.back() != out[i]))
            runs.push_back(out[i]);
        countb += out[i] == level(-7000);
    }
    // The first clip whole, then the second: never the two at once.
    EXPECT_EQ(runs, (std::vector<int16_t>{level(5000), level(-7000)}));
    EXPECT_GE(countb, 3000u);
    int32_t st[3];
    EXPECT_EQ(SNDSTRM_status(stream, st), 0);
    EXPECT_EQ(st[0], 0);
}

TEST_F(SoundStreams, TableLimitsVolumesAndStop) {
    std::vector<int16_t> a(20000, 3000);
    ToolBytes clip = TOOL_WriteSoundStream(a.data(), 20000, 1, 22050, 7, 1400);
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(SNDSTRM_queue(stream, 0, clip.data(), 0, 1), 0) << i;
    EXPECT_EQ(SNDSTRM_queue(stream, 0, clip.data(), 0, 1), SND_FULL);
    EXPECT_TRUE(waitfor([&] {
        iSNDstreamservice();
        return SndStreams[stream]->voice >= 0;
    }));
    EXPECT_EQ(SNDSTRM_vol(stream, 80), 0);
    EXPECT_EQ(SNDSTRM_currentvol(stream), 80);
    SNDSTRM_autovol(stream, 0, 10);
    EXPECT_TRUE(waitfor([&] { return SNDSTRM_currentvol(stream) == 10; }));
    FatalCatcher catcher;
    SNDSTRM_vol(stream, 300);
    EXPECT_EQ(catcher.last(), "SNDSTRM_vol - VOLUME OF 300 IS OUT OF RANGE.\n");
    EXPECT_EQ(SNDSTRM_stop(stream), 0);
    EXPECT_EQ(SNDplayingmask(), 0u);
    int32_t st[3];
    SNDSTRM_status(stream, st);
    EXPECT_EQ(st[0], 0);
    EXPECT_EQ(SNDSTRM_vol(40, 1), SND_INVALID);
}

}  // namespace

namespace {

TEST_F(Player, PrebufferHoldsTheStreamUntilEnoughWaits) {
    // A chunk stream of our own, so the test decides what has arrived.
    std::vector<uint8_t> chunks(STREAM_controlsize(3, 1, 1) + STREAM_MINBUFFER + 4096), memory(32 * 1024);
    StreamHandle h = STREAM_create(3, 1, 1, chunks.data(), uint32_t(chunks.size()));
    ASSERT_NE(h, nullptr);
    SndPlayOpts o;
    SNDplaysetdef(&o);
    int32_t s = iSNDstreamcreate(&o, 2, 16, memory.data(), uint32_t(memory.size()), h, 1);
    ASSERT_GE(s, 0);
    // 16-bit mono at 22,050 Hz: 44,100 bytes a second, so 100 ms is 4,410 bytes.
    std::vector<int16_t> a(4410, 1000);
    ToolBytes clip = TOOL_WriteSoundStream(a.data(), 4410, 1, 22050, 0, 1000);
    // The header and the first packet (2,000 bytes, about 45 ms) arrive first.
    size_t first = get_le32(clip.data() + 4);   // sizes count their own header
    first += get_le32(clip.data() + first + 4);
    uint32_t id = STREAM_queuemem(h, clip.data(), uint32_t(first), 0);
    ASSERT_NE(id, 0u);
    ASSERT_GE(SNDSTRM_queue(s, 100, nullptr, id, 2), 0);
    for (int i = 0; i < 5; ++i)
        iSNDstreamservice();
    EXPECT_GE(SndStreams[s]->voice, 0);             // the header started the voice
    EXPECT_EQ(SndStreams[s]->requests[0].packets, 0);   // but nothing was fed
    // The rest arrives: well over 100 ms waits, and feeding begins.
    ASSERT_NE(STREAM_queuemem(h, clip.data() + first, uint32_t(clip.size() - first), 0), 0u);
    iSNDstreamservice();
    EXPECT_GT(SndStreams[s]->requests[0].packets, 0);
    EXPECT_EQ(SndStreams[s]->requests[0].prebuffer, 0);
    SNDSTRM_destroy(s);
    STREAM_destroy(h);
}

}  // namespace

namespace {

// A short burst through the effect bus: with a send scale the reverb rings
// on after the sound has stopped; without one nothing follows it.
TEST_F(Player, ASoundWithASendLeavesAReverbTail) {
    ASSERT_EQ(SNDfxinitbus(0, 127, 13, -1, -1), 0);
    struct Case {
        int32_t sendscale;
        bool tail;
    } cases[] = {{127, true}, {0, false}};
    for (const Case &c : cases) {
        ToolSampleData s = constant(12000, 1500, false);
        ToolPatch p;
        if (c.sendscale)
            p.tag(0x13, c.sendscale);
        p.sample(0, s);
        int8_t bank = add({p}, {s});
        SndPlayOpts o = opts(bank, 0);
        int16_t drain[4096];
        while (iSNDcapture(drain, sizeof drain) > 0) {
        }
        int32_t h = SNDplay(&o);
        ASSERT_GE(h, 0);
        // The burst is 1500 frames at 22,050 Hz; from frame 3000 on only the
        // reverb can be heard.
        std::vector<int16_t> out = capture(4 * 12000);
        ASSERT_GE(out.size(), 2u * 12000);
        int32_t during = 0, after = 0;
        for (size_t i = 0; i < 2 * 1200; ++i) during = std::max(during, std::abs(int32_t(out[i])));
        for (size_t i = 2 * 3000; i < out.size(); ++i) after = std::max(after, std::abs(int32_t(out[i])));
        EXPECT_GT(during, 5000) << c.sendscale;
        EXPECT_EQ(after > 50, c.tail) << c.sendscale << ": loudest after the burst " << after;
        SNDstop(h);
        cSNDbankremove(bank);
        // Let a tail die before the next case.
        capture(4 * 22050);
    }
}

}  // namespace
