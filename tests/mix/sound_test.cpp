// The sound library's core over the driver library and the headless main
// window: loading and refusing drivers, start-up and mode choice, the
// hand-shake on the window thread, focus, shut-down, the 100 Hz server and
// its clients, the channel laws and the sample converter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmn/cpu.h"
#include "cmn/fixmath.h"
#include "datatool.h"
#include "drivers/sounddriver.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "support/catcher.h"
#include "support/testpaths.h"
#include "support/wait.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

struct SoundLibrary : testing::Test {
    void SetUp() override {
        initthreads();
        setenv("VELMORA_AUDIO", "capture", 1);
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        plat_headlessreset();
        ASSERT_NE(openmainwindow(640, 480, 0), 0u);
        inittimer(100);
        SNDsetdriverfolder(VELMORA_DRIVER_DIR);
        SNDsetdrivername("kxcsnd");
    }
    void TearDown() override {
        if (SndLib.initialised)
            SNDrestore();
        stoptimer();
        AudioFocusRoutine = nullptr;
        closemainwindow();
        unsetenv("VELMORA_AUDIO");
        SndLib.maxvoices = 0;
    }
    // Mixed output captured so far, as 16-bit samples.
    static std::vector<int16_t> capture(uint32_t atleast) {
        std::vector<int16_t> all;
        waitfor([&] {
            int16_t buf[4096];
            uint32_t n = iSNDcapture(buf, sizeof buf);
            all.insert(all.end(), buf, buf + n / 2);
            return all.size() * 2 >= atleast;
        });
        return all;
    }
    // A looped tone on channel 0, started as the platform layer would.
    static std::vector<int16_t> &tone() {
        static std::vector<int16_t> t = TOOL_Tone(441, 22050, 2000, 12000);
        return t;
    }
    static void playtone(int32_t channel = 0) {
        SndLockHold hold;
        SndChannels[channel] = SndChannel{22050, 16, 1, 0, SND_MIXPAN, 1, 0, 0, 0, 0, 2000};
        MixStartArgs a{};
        a.channel = channel;
        a.format = MIX_16MONO;
        a.playtype = MIX_MEMORY;
        a.data = tone().data();
        a.databytes = 4000;
        a.frames = 2000;
        a.loopend = 1999;   // 20 periods of 441 Hz at 22050
        a.left = a.right = 127;
        a.step = iSNDpitchstep(0x1000, 22050, iSNDoutputrate());
        a.quality = 50;
        iSNDmixstart(&a);
    }
};

TEST_F(SoundLibrary, StartsPlaysAndShutsDown) {
    int32_t caps = SNDcaps(0);
    EXPECT_EQ(caps & 0x10000, 0x10000);
    EXPECT_EQ(caps & SNDCAP_FORMATS, SNDCAP_FORMATS);
    EXPECT_EQ(caps & SNDCAP_3D, 0);
    EXPECT_EQ(SNDsetvoices(24), 0);
    ASSERT_EQ(SNDinit(-1, 0), 0);
    EXPECT_EQ(SndLib.initialised, 1);
    EXPECT_EQ(SndLib.maxvoices, 24);
    EXPECT_EQ(SndLib.mastervolume, 127);
    // Everything the device has, by preference: 16-bit stereo at 22050 Hz.
    EXPECT_EQ(iSNDacceptedmode(), SNDCAP_16STEREO | SNDCAP_22050);
    EXPECT_EQ(iSNDoutputrate(), 22050);
    EXPECT_EQ(SNDinit(-1, 0), 0);   // twice changes nothing
    {
        FatalCatcher catcher;
        SNDsetvoices(8);
        EXPECT_EQ(catcher.last(), "SNDsetvoices - DO NOT CALL WHILE LIBRARY INITIALIZED.\n");
        EXPECT_EQ(SndLib.maxvoices, 24);
    }
    // The server runs at the timer's rate and the mixer fills a tick's frames each time.
    uint32_t ticks = SndLib.serverticks;
    EXPECT_TRUE(waitfor([&] { return SndLib.serverticks >= ticks + 5; }));
    playtone();
    std::vector<int16_t> out = capture(22050 * 4 / 2);
    // The tone's frames are in there, both sides alike, at about half scale doubled.
    int32_t loud = 0;
    size_t first = out.size();
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]);
        if (out[i] != 0 && first == out.size())
            first = i;
        loud = std::max<int32_t>(loud, std::abs(out[i]));
    }
    EXPECT_NEAR(loud, 12000, 200);
    ASSERT_LT(first + 4000, out.size());
    for (size_t i = first; i < first + 4000; i += 2) {
        int32_t t = tone()[((i - first) / 2 + 1) % 2000];   // tone[0] is 0
        ASSERT_EQ(out[i], MixStageTable.floating ? t : (t * 32512 >> 16) * 2) << i;
    }
    EXPECT_EQ(SNDrestore(), 0);
    EXPECT_EQ(SndLib.initialised, 0);
    EXPECT_EQ(SndLib.lock, nullptr);
    EXPECT_EQ(SNDrestore(), SND_NOTINIT);
    // And again from the start.
    ASSERT_EQ(SNDinit(SNDCAP_8MONO | SNDCAP_11025, 0), 0);
    EXPECT_EQ(iSNDacceptedmode(), SNDCAP_8MONO | SNDCAP_11025);
    std::vector<int16_t> again = capture(200);
    EXPECT_EQ(again[0], int16_t(0x8080));   // 8-bit silence
}

TEST_F(SoundLibrary, MissingOrWrongDriversLeaveTheGameSilent) {
    struct Case {
        const char *folder, *name;
        int32_t answer;
        const char *message;
    } cases[] = {
        {"/nonexistent", "kxcsnd", SND_NODRIVER,
         "iSNDloaddll - COULDN'T LOAD/FIND KXCSND.DLL. THIS SHOULD BE IN THE SAME DIRECTORY AS THE GAME.\n"},
        {VELMORA_DRIVER_DIR, "../drivers/kxcsnd", SND_NODRIVER,
         "iSNDloaddll - COULDN'T LOAD/FIND KXCSND.DLL. THIS SHOULD BE IN THE SAME DIRECTORY AS THE GAME.\n"},
        {VELMORA_OLDDRIVER_DIR, "kxcold", SND_VERSION,
         "iSNDloaddll - KXCSND.DLL VERSION MISMATCH. REQUIRED 18.4, FOUND 17.4.\n"},
    };
    for (const Case &c : cases) {
        FatalCatcher catcher;
        SNDsetdriverfolder(c.folder);
        SNDsetdrivername(c.name);
        EXPECT_EQ(SNDinit(-1, 0), c.answer) << c.name;
        EXPECT_EQ(SndLib.initialised, 0);
        ASSERT_GE(catcher.count(), 1u);
        EXPECT_EQ(catcher.messages.back(), c.message);
        EXPECT_EQ(SNDrestore(), SND_NOTINIT);
    }
    // A device that offers nothing: no format, no start.
    SNDsetdriverfolder(VELMORA_DRIVER_DIR);
    SNDsetdrivername("kxcsnd");
    setenv("VELMORA_AUDIO", "none", 1);
    {
        FatalCatcher catcher;
        EXPECT_LT(SNDinit(-1, 0), 0);
        EXPECT_EQ(SndLib.initialised, 0);
        EXPECT_EQ(catcher.messages.front(),
                  "SNDinit - NO FORMAT FLAG WAS SET, OR FORMAT IS NOT SUPPORTED BY HARDWARE.\n");
    }
    // An unknown output backend fails the driver's start with the choices named.
    setenv("VELMORA_AUDIO", "speakers", 1);
    EXPECT_EQ(SNDinit(-1, 0), SND_NODRIVER);
    EXPECT_EQ(SndLib.initialised, 0);
}

TEST_F(SoundLibrary, ModeChoiceAndItsRefusals) {
    FatalCatcher catcher;
    // A rate the device lacks: no rate bit, and no valid rate for the start.
    EXPECT_EQ(SNDinit(SNDCAP_16STEREO | SNDCAP_RATE0, 0), SND_INVALID);
    EXPECT_EQ(SndLib.initialised, 0);
    EXPECT_EQ(catcher.messages[0], "SNDinit - NO RATE FLAG WAS SET, OR RATE IS NOT SUPPORTED BY HARDWARE.\n");
    EXPECT_EQ(catcher.messages.back(), "SNDinit - NO VALID RATE PASSED IN.\n");
    EXPECT_EQ(iSNDverifymode(SNDCAP_8STEREO | SNDCAP_16MONO | SNDCAP_44100 | SNDCAP_16000, 0),
              SNDCAP_8STEREO | SNDCAP_16000);
    EXPECT_EQ(iSNDverifymode(SNDCAP_FORMATS | SNDCAP_44100 | SNDCAP_3D, 0), SNDCAP_16STEREO | SNDCAP_44100);
    catcher.messages.clear();
    SNDsetvoices(33);
    EXPECT_EQ(catcher.last(), "SNDsetvoices - MAX VOICES OUT OF RANGE.\n");
    // Without the timer, or without the main window.
    stoptimer();
    EXPECT_EQ(SNDinit(-1, 0), SND_ORDER);
    EXPECT_EQ(catcher.last(), "SNDinit - KXC TIMER MUST BE INITIALIZED BEFORE SNDINIT.\n");
    inittimer(100);
    closemainwindow();
    EXPECT_EQ(SNDcaps(0), SND_ORDER);
    EXPECT_EQ(catcher.last(), "SNDcaps - MAIN WINDOW HANDLE IS INVALID.\n");
    EXPECT_LT(SNDinit(-1, 0), 0);
    EXPECT_EQ(SndLib.initialised, 0);
    ASSERT_NE(openmainwindow(640, 480, 0), 0u);
}

TEST_F(SoundLibrary, FocusStopsAndRestartsTheOutput) {
    ASSERT_EQ(SNDinit(-1, 0), 0);
    EXPECT_EQ(AudioFocusRoutine, audiofocushandler);
    EXPECT_STREQ(SNDoutputname(), "capture (kept, not heard)");
    capture(1000);
    {
        // Focus regained while the output runs leaves it running: what was
        // mixed before is still there to be played (the service waits on
        // the lock meanwhile, so nothing new is mixed).
        uint32_t ticks = SndLib.serverticks;
        EXPECT_TRUE(waitfor([&] { return SndLib.serverticks >= ticks + 3; }));
        SndLockHold hold;
        audiofocushandler(1);
        int16_t buf[256];
        EXPECT_GT(iSNDcapture(buf, sizeof buf), 0u);
    }
    audiofocushandler(0);
    uint32_t ticks = SndLib.serverticks;
    EXPECT_TRUE(waitfor([&] { return SndLib.serverticks >= ticks + 3; }));
    int16_t buf[256];
    EXPECT_EQ(iSNDcapture(buf, sizeof buf), 0u);   // stopped: nothing mixed out
    // The restart takes the output found at start-up, whatever would be
    // found now (SDL's dummy device here).
    setenv("VELMORA_AUDIO", "sdl", 1);
    audiofocushandler(1);
    EXPECT_GE(capture(1000).size(), 500u);
    EXPECT_STREQ(SNDoutputname(), "capture (kept, not heard)");
}

// `make sound-test` plays through the mixing set the game takes on this
// processor (the game identifies the processor before sound starts).
TEST(SoundTestTool, MixesWithTheGamesSet) {
    identifycpu();
    std::string command = "VELMORA_AUDIO=capture " + testbuilddir() + "/tools/velmora-data sound-test " +
                          VELMORA_DRIVER_DIR + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[512];
    while (fgets(line, sizeof line, pipe))
        output += line;
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::string set = CpuFlags.mmx ? "the integer mixing set" : "the floating-point mixing set";
    EXPECT_NE(output.find(set + ", output capture"), std::string::npos) << output;
}

struct Server : testing::Test {
    void SetUp() override {
        SndLib = SndLibState{};
        SndLib.initialised = 1;
        SndLib.mastervolume = 127;
        for (SndVoice &v : SndVoices)
            v = SndVoice{};
        for (SndChannel &c : SndChannels)
            c = SndChannel{};
        iSNDmixinit(MIX_16STEREO, iSNDfreechan);
    }
    void TearDown() override {
        for (MixVoice &m : MixVoices)
            m.active = 0;
        SndLib = SndLibState{};
    }
    static inline std::vector<int16_t> silence = std::vector<int16_t>(1000, 0);
    // A playing voice on channel n with a mixer voice behind it.
    static SndVoice &voice(int32_t n, int32_t handle) {
        SndVoice &v = SndVoices[n];
        v = SndVoice{};
        v.handle = handle;
        v.state = 1;
        v.volume = 127;
        v.rampcurrent = v.ramptarget = 100 << 16;
        v.envlevel = 127 << 16;
        v.envticks = 0x7FFFFFFF;
        v.envcount = 1;
        v.pan = 64;
        v.basepitch = 0x1000;
        SndChannels[n].panmode = 1;
        MixStartArgs a{};
        a.channel = n, a.format = MIX_16MONO, a.playtype = MIX_MEMORY, a.data = silence.data();
        a.databytes = 2000, a.frames = 1000, a.loopend = 999, a.step = 0x10000;
        iSNDmixstart(&a);
        return v;
    }
};

TEST_F(Server, ClientsAtMostSixInOrder) {
    static std::vector<int> calls;
    calls.clear();
    SndClient clients[7] = {[] { calls.push_back(0); }, [] { calls.push_back(1); }, [] { calls.push_back(2); },
                            [] { calls.push_back(3); }, [] { calls.push_back(4); }, [] { calls.push_back(5); },
                            [] { calls.push_back(6); }};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(iSNDserveradd100hzclient(clients[i]), 0);
    FatalCatcher catcher;
    EXPECT_EQ(iSNDserveradd100hzclient(clients[6]), SND_NOSLOT);
    EXPECT_EQ(catcher.last(), "iSNDserveradd100hzclient - OUT OF LIST SPACE.\n");
    iSNDserver();
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(iSNDserverremove100hzclient(clients[2]), 0);
    EXPECT_EQ(iSNDserverremove100hzclient(clients[6]), SND_INVALID);
    EXPECT_EQ(catcher.last(), "iSNDserverremove100hzclient - COULDN'T FIND SERVER.\n");
    calls.clear();
    iSNDserver();
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_EQ(SndLib.serverticks, 2u);
}

TEST_F(Server, RampsEnvelopesAndLfos) {
    // A ramp towards -1 stops the sound once the current value falls below 0.
    SndVoice &a = voice(3, 0x40 | 3);
    a.ramptarget = -1 << 16;
    a.rampdelta = -(101 << 16) / 4;
    for (int i = 0; i < 3; ++i) {
        iSNDserver();
        EXPECT_EQ(a.state, 1) << i;
    }
    iSNDserver();
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(iSNDvalidhandle(0x43), SND_INVALID);
    // An envelope segment with a negative tick count holds its level for ever.
    static const SndEnvSegment env[2] = {{10, 60}, {-1, 0}};
    SndVoice &b = voice(4, 0x80 | 4);
    b.envelope = reinterpret_cast<const uint8_t *>(env);
    b.envcount = 2;
    b.envindex = 0;
    b.envticks = 10;
    b.envdelta = ((60 << 16) - b.envlevel) / 10;
    for (int i = 0; i < 10; ++i)
        iSNDserver();
    EXPECT_EQ(b.envlevel >> 16, 60);
    for (int i = 0; i < 500; ++i)
        iSNDserver();
    EXPECT_EQ(b.state, 1);
    EXPECT_EQ(b.envlevel >> 16, 60);
    EXPECT_EQ(b.finalvolume, 100 * 127 * 60 * 127 / 2048383);
    // Past the last segment the sound ends.
    static const SndEnvSegment once[1] = {{5, 127}};
    SndVoice &c = voice(5, 0xA0 | 5);
    c.envelope = reinterpret_cast<const uint8_t *>(once);
    c.envcount = 1;
    c.envticks = 5;
    for (int i = 0; i < 5; ++i)
        iSNDserver();
    EXPECT_EQ(c.state, 1);
    iSNDserver();
    EXPECT_EQ(c.state, 0);
    // A volume LFO scales the final volume by table / 127 and wraps.
    static const int8_t lfo[3] = {127, 0, 64};
    SndVoice &d = voice(6, 0xC0 | 6);
    d.volumelfo = lfo;
    d.vlfolength = 3;
    iSNDserver();
    EXPECT_EQ(d.vlfopos, 1);
    EXPECT_EQ(d.finalvolume, 0);
    iSNDserver();
    EXPECT_EQ(d.finalvolume, 100 * 127 * 127 * 127 / 2048383 * 64 / 127);
    iSNDserver();
    EXPECT_EQ(d.vlfopos, 0);
    EXPECT_EQ(MixVoices[6].targetleft, d.finalvolume);
}

TEST_F(Server, GroupsHoldTheMasterUntilTheLastLayerEnds) {
    SndVoice &a = voice(1, 0x21), &b = voice(2, 0x42), &m = voice(3, 0x63);
    a.group = b.group = m.group = 9;
    m.master = 1;
    iSNDfreechan(3);   // the master ends first: held
    EXPECT_EQ(m.state, 2);
    EXPECT_EQ(iSNDvalidhandle(0x63), 3);
    iSNDfreechan(1);
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(m.state, 2);
    iSNDfreechan(2);   // the last layer: it and the master go
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(m.state, 0);
    FatalCatcher catcher;
    iSNDfreechan(2);
    EXPECT_EQ(catcher.last(), "iSNDfreechan - CHANNEL 2 ALREADY FREE.\n");
    // Stopping a handle stops every voice of its group through the mixer.
    SndVoice &x = voice(7, 0xE7), &y = voice(8, 0x108);
    x.group = y.group = 4;
    y.master = 1;
    EXPECT_EQ(SNDstop(0xE7), 0);
    EXPECT_EQ(x.state, 0);
    EXPECT_EQ(y.state, 0);
    EXPECT_EQ(MixVoices[7].active, 0);
    EXPECT_EQ(MixVoices[8].active, 0);
    EXPECT_EQ(SNDstop(0xE7), SND_INVALID);
}

TEST_F(Server, PlayMethodsRouteOrRefuse) {
    // Methods 0 and 2 pan on the mixer voice; 1 encodes surround; 3 goes to
    // the driver's buffers (none loaded here: nothing happens); others are refused.
    SndVoice &v = voice(9, 0x129);
    v.pan = 0;
    v.finalvolume = 100;
    for (uint8_t method : {SND_MIXPAN, SND_MIXNO3D}) {
        SndChannels[9].method = method;
        EXPECT_EQ(iSNDvol(9, 100), 0);
        EXPECT_EQ(MixVoices[9].targetleft, 100);
        EXPECT_EQ(MixVoices[9].targetright, 0);
    }
    SndChannels[9].method = SND_MIXSURROUND;
    EXPECT_EQ(iSNDplatform3dpos(9, 0x8000, 0), 0);   // behind: one side inverted
    EXPECT_EQ(SndChannels[9].panmode, 0);
    EXPECT_LT(MixVoices[9].targetright, 0);
    SndChannels[9].method = SND_HW3D;
    EXPECT_EQ(iSNDvol(9, 50), 0);
    EXPECT_EQ(iSNDplatformpitch(9, 0x1000), 0);
    SndChannels[9].method = 4;
    FatalCatcher catcher;
    EXPECT_EQ(iSNDstop(9), SND_BADMETHOD);
    EXPECT_EQ(iSNDvol(9, 1), SND_BADMETHOD);
    EXPECT_EQ(iSNDplatform3dpos(9, 0, 0), SND_BADMETHOD);
    EXPECT_EQ(iSNDplatformpitch(9, 0x1000), SND_BADMETHOD);
    EXPECT_EQ(catcher.messages, (std::vector<std::string>{"iSNDstop - UNSUPPORTED 3D PLAYBACK METHOD.\n",
                                                          "iSNDvol - UNSUPPORTED 3D PLAYBACK METHOD.\n",
                                                          "iSNDplatform3dpos - UNSUPPORTED 3D PLAYBACK METHOD.\n",
                                                          "iSNDpitchbend - UNSUPPORTED 3D PLAYBACK METHOD.\n"}));
    // Pitch on the mixer: the step of the multiplier at the output rate.
    SndChannels[9].method = SND_MIXPAN;
    SndChannels[9].rate = 11025;
    iSNDplatformpitch(9, 0x2000);   // no driver running: the step stays
    EXPECT_EQ(MixVoices[9].resampler.step, 0x10000u);
    // The lock nests and counts.
    SndLib.lock = alloclock();
    iSNDenteraudio();
    iSNDenteraudio();
    EXPECT_EQ(SndLib.lockdepth, 2);
    iSNDleaveaudio();
    iSNDleaveaudio();
    EXPECT_EQ(SndLib.lockdepth, 0);
    freelock(SndLib.lock);
    SndLib.lock = nullptr;
}

TEST(SoundLaws, PanAzimuthAndPitch) {
    struct PanCase {
        int32_t pan, v, l, r;
    } pans[] = {{64, 100, 100, 100}, {0, 100, 100, 0}, {32, 100, 100, 50}, {127, 100, 0, 100}, {96, 127, 61, 127}};
    for (auto c : pans) {
        int32_t l, r;
        iSNDpanlaw(c.pan, c.v, &l, &r);
        EXPECT_EQ(l, c.l) << c.pan;
        EXPECT_EQ(r, c.r) << c.pan;
    }
    struct AzCase {
        int32_t az, v, l, r;
    } azs[] = {{0, 100, 100, 100}, {0x4000, 100, 0, 127}, {0xC000, 100, 127, 0}, {0x8000, 64, 64, 64},
               {0x2000, 100, int32_t((65536 - SineTable[128]) * 100LL >> 16), 127}};
    for (auto c : azs) {
        int32_t l, r;
        iSNDazimuthlaw(c.az, c.v, &l, &r);
        EXPECT_EQ(l, c.l) << c.az;
        EXPECT_EQ(r, c.r) << c.az;
    }
    // Pitch: m / 4096 x rate / output x 65536, truncated, at most 8.0.
    EXPECT_EQ(iSNDpitchstep(0x1000, 22050, 44100), 0x8000u);
    EXPECT_EQ(iSNDpitchstep(0x1000, 11025, 11025), 0x10000u);
    EXPECT_EQ(iSNDpitchstep(0x1800, 22050, 32000), uint32_t(0x1800ull * 22050 * 16 / 32000));
    EXPECT_EQ(iSNDpitchstep(0xFFFF, 44100, 11025), MIX_MAXSTEP);
    struct CentCase {
        int32_t cents;
        uint16_t m;
    } cents[] = {{0, 4096}, {1200, 8192}, {-1200, 2048}, {2400, 16384}, {700, 6144}, {-100, 3864}};
    for (auto c : cents)
        EXPECT_EQ(iSNDcentstomultiplier(c.cents), c.m) << c.cents;
}

TEST(SoundLaws, SurroundInvertsOneSideBehindTheListener) {
    SndChannel c{};
    int32_t l, r;
    iSNDsurround(&c, 0, 100, &l, &r);   // in front: both positive
    EXPECT_GT(l, 0);
    EXPECT_GT(r, 0);
    iSNDsurround(&c, 0x8000, 100, &l, &r);   // behind: right inverted
    EXPECT_GT(l, 0);
    EXPECT_LT(r, 0);
    iSNDsurround(&c, 0x9000, 100, &l, &r);   // still behind: the signs carry
    EXPECT_GT(l, 0);
    EXPECT_LT(r, 0);
    iSNDsurround(&c, 0x1000, 100, &l, &r);   // back in front: restored
    EXPECT_GT(l, 0);
    EXPECT_GT(r, 0);
    EXPECT_EQ(c.lastleft, l);
    EXPECT_EQ(c.lastright, r);
}

TEST(SoundConvert, SamplesToSixteenBitMono) {
    std::vector<int16_t> pcm = {100, -200, 300, 32767};
    int16_t out[8] = {};
    EXPECT_EQ(iSNDconvertsample(pcm.data(), 0, 1, 0, 0, 4, out, 0, 1), 4);
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), pcm);
    int8_t eight[4] = {1, -1, 127, -128};
    EXPECT_EQ(iSNDconvertsample(eight, 2, 1, 1, 2, 4, out, 0, 1), 2);   // frames 1..2 only
    EXPECT_EQ(out[0], -256);
    EXPECT_EQ(out[1], 127 * 256);
    int16_t stereo[4] = {1000, 3000, -50, -51};
    EXPECT_EQ(iSNDconvertsample(stereo, 0, 2, 0, 0, 2, out, 0, 1), 2);
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(out[1], -50);   // -50.5 to even
    std::vector<int16_t> tone = TOOL_Tone(500, 22050, 56, 10000);
    ToolBytes xa = TOOL_EncodeXa(tone.data(), 56, 1);
    int16_t decoded[56];
    EXPECT_EQ(iSNDconvertsample(xa.data(), 3, 1, 0, 0, 56, decoded, 0, 1), 56);
    for (int i = 0; i < 56; ++i)
        EXPECT_NEAR(decoded[i], tone[size_t(i)], 400) << i;
    FatalCatcher catcher;
    struct Bad {
        int32_t rep, channels, dstrep, dstchannels;
        const char *message;
    } bad[] = {
        {1, 1, 0, 1, "iSNDconvertsample - CAN'T HANDLE srcsamplerep 1\n"},
        {3, 3, 0, 1, "iSNDconvertsample - CAN'T CONVERT XA WITH 3 CHANNELS.\n"},
        {0, 1, 2, 1, "iSNDconvertsample - CAN'T HANDLE dstsamplerep 2\n"},
        {0, 1, 0, 2, "iSNDconvertsample - CAN'T HANDLE dstnumchan 2\n"},
    };
    for (auto b : bad) {
        EXPECT_LT(iSNDconvertsample(pcm.data(), b.rep, b.channels, 0, 0, 4, out, b.dstrep, b.dstchannels), 0);
        EXPECT_EQ(catcher.last(), b.message);
    }
}

}  // namespace
