// The start-up checks with machines of the tests' own, the driver and mode
// choice over the recording driver, and the mode loop's transitions with a
// front end, clips and games of the tests' own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/dispmode.h"
#include "app/modeloop.h"
#include "app/startup.h"
#include "ballgame/gamestate.h"
#include "cmn/abort.h"
#include "cmn/memory.h"
#include "cmn/random.h"
#include "data/nvram.h"
#include "frontend/standin3d.h"
#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "plat/clock.h"
#include "plat/instance.h"
#include "plat/messagebox.h"
#include "plat/window.h"
#include "shell/lang.h"
#include "support/catcher.h"
#include "win/display.h"
#include "plat/display.h"
#include "win/threads.h"

namespace {

struct Boxes {
    static inline std::vector<std::string> texts;
    static inline int32_t answer = PLAT_IDOK;
};
int32_t boxhook(const char *, const char *text, int32_t) {
    Boxes::texts.emplace_back(text);
    return Boxes::answer;
}

struct Machine {
    static inline int32_t depth = 16, major = 6, minor = 1;
    static inline bool known = true;
    static inline uint64_t disk = 1ull << 35, memory = 1ull << 32, pagefile = 1ull << 33;
};

struct StartupChecks : testing::Test {
    PlatMessageBoxHook previous = nullptr;
    void SetUp() override {
        Boxes::texts.clear();
        Boxes::answer = PLAT_IDOK;
        previous = plat_setmessageboxhook(boxhook);
        Machine::depth = 16, Machine::major = 6, Machine::minor = 1, Machine::known = true;
        Machine::disk = 1ull << 35, Machine::memory = 1ull << 32, Machine::pagefile = 1ull << 33;
        AppMachine = {[] { return Machine::depth; },
                      [](int32_t *a, int32_t *b) {
                          *a = Machine::major, *b = Machine::minor;
                          return int32_t(Machine::known);
                      },
                      [] { return Machine::disk; }, [] { return Machine::memory; }, [] { return Machine::pagefile; }};
    }
    void TearDown() override {
        plat_setmessageboxhook(previous);
        APP_DefaultMachine();
    }
};

TEST_F(StartupChecks, DesktopDepth) {
    struct Case { int32_t depth; int32_t answer; int32_t result; size_t boxes; } cases[] = {
        {8, PLAT_IDOK, 1, 0},  {15, PLAT_IDOK, 1, 0},    {16, PLAT_IDOK, 1, 0}, {0, PLAT_IDOK, 1, 0},
        {24, PLAT_IDOK, 1, 1}, {32, PLAT_IDCANCEL, 0, 1}, {4, PLAT_IDOK, 0, 1},
    };
    for (auto &c : cases) {
        Boxes::texts.clear();
        Machine::depth = c.depth;
        Boxes::answer = c.answer;
        EXPECT_EQ(APP_CheckDesktopDepth(), c.result) << c.depth;
        EXPECT_EQ(Boxes::texts.size(), c.boxes) << c.depth;
    }
    Machine::depth = 24;
    Boxes::texts.clear();
    APP_CheckDesktopDepth();
    EXPECT_NE(Boxes::texts[0].find("has detected that you have a 24 bit desktop."), std::string::npos);
}

TEST_F(StartupChecks, DisplayLibraryVersionDiskAndMemory) {
    struct Case { int32_t major, minor; bool known; int32_t result; } versions[] = {
        {4, 6, true, 1}, {4, 7, true, 1}, {4, 5, true, 0}, {5, 3, true, 1}, {6, 1, true, 1}, {6, 1, false, 0},
    };
    for (auto &c : versions) {
        Machine::major = c.major, Machine::minor = c.minor, Machine::known = c.known;
        EXPECT_EQ(APP_CheckDirectX(), c.result) << c.major << "." << c.minor;
    }
    // Whatever the answer to its box, a failed check ends this start.
    Machine::major = 3;
    Boxes::answer = PLAT_IDOK;
    EXPECT_EQ(APP_CheckDirectX(), 0);

    Machine::disk = 33554432;
    EXPECT_EQ(APP_CheckDiskSpace(33554432), 1);
    Machine::disk = 33554431;
    EXPECT_EQ(APP_CheckDiskSpace(33554432), 0);

    Machine::memory = 16000000;
    EXPECT_EQ(APP_CheckMemory(), 1);
    Machine::memory = 15999999;
    EXPECT_EQ(APP_CheckMemory(), 0);
    Machine::memory = 1ull << 32;
    Machine::pagefile = 33554431;
    EXPECT_EQ(APP_CheckMemory(), 0);
    Machine::pagefile = 33554432;
    EXPECT_EQ(APP_CheckMemory(), 1);
}

TEST_F(StartupChecks, HighDetailByMemory) {
    Machine::memory = 20971519;
    APP_SetHighDetail();
    EXPECT_EQ(HighDetailFlag, 0);
    Machine::memory = 20971520;
    APP_SetHighDetail();
    EXPECT_EQ(HighDetailFlag, 1);
}

// The display comes up headless, the library's run-time failures stop being
// reported, and the application's hooks are in.
TEST(InitDisplay, DropsAbortOnErrorAndInstallsTheHooks) {
    initdefaultmem();
    initthreads();
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    AbortOnError = 1;
    ASSERT_EQ(MAIN_InitDisplay(), 1);
    EXPECT_EQ(AbortOnError.load(), 0);
    EXPECT_EQ(DisplayWidth.load(), 640);
    EXPECT_EQ(DisplayDepth, 16);
    EXPECT_EQ(applicationquitfunc, APP_QueueQuit);
    EXPECT_EQ(getwinhandler(WM_ACTIVATEAPP), APP_OnActivateApp);
    EXPECT_EQ(APP_IsActive(), 1);
    uint32_t result = 0;
    // Another window's deactivation is not this game's.
    EXPECT_EQ(APP_OnActivateApp(&WinDisplay, 0, WM_ACTIVATEAPP, 0, 0, &result), 0u);
    EXPECT_EQ(APP_IsActive(), 1);
    EXPECT_EQ(APP_OnSetCursor(nullptr, 0, WM_SETCURSOR, 0, 0, &result), 1u);
    EXPECT_EQ(result, 1u);
    applicationquitfunc = nullptr;
    restoregraphics();
    AbortOnError = 1;
    deinitmem();
}

// With the software driver started and its hooks in, the display comes up
// through it: the stand-in's 2D picture and its cube, drawn by the driver
// into the same page, reach the headless screen together at the flip. A
// driver that cannot show its pages gives the display back to the library.
TEST(InitDisplay, RunsThroughTheDriverAndFallsBack) {
    initdefaultmem();
    initthreads();
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    ASSERT_EQ(GRODEX_setdriver("softtri"), 1);
    DisplayWidth = 640, DisplayHeight = 480;
    ASSERT_EQ(starthal(1), 1);
    inithal();
    ASSERT_EQ(MAIN_InitDisplay(), 1);
    EXPECT_EQ(DISPLAY_DriverShowsPages(), 1);
    ASSERT_TRUE(DEMO3D_Start());
    const uint16_t blue = 0x001F;
    int32_t before = plat_ddheadlessframes();
    selectlibrarywindow();
    fillclip(blue);
    DEMO3D_Draw(0, 420, 300);
    pageflip();
    EXPECT_EQ(plat_ddheadlessframes(), before + 1);
    int32_t w = 0, h = 0;
    const uint32_t *frame = plat_ddheadlessframe(&w, &h);
    ASSERT_TRUE(frame);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(frame[10 * w + 10] & 0xFFFFFF, 0x0000F8u);   // the 2D picture
    int32_t cube = 0, outside = 0;
    for (int32_t y = 300; y < 460; ++y)
        for (int32_t x = 420; x < 620; ++x) cube += (frame[y * w + x] & 0xFFFFFF) != 0x0000F8u;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            if (x < 420 || x >= 620 || y < 300 || y >= 460) outside += (frame[y * w + x] & 0xFFFFFF) != 0x0000F8u;
    EXPECT_GT(cube, 2000);   // the cube's faces and the 3D text, inside their box
    EXPECT_EQ(outside, 0);
    DEMO3D_Stop();
    applicationquitfunc = nullptr;
    restoregraphics();
    restorehal();

    // The driver cannot have the full screen: said, and the library's own
    // display, with no 3D part in the picture.
    ASSERT_EQ(starthal(0), 1);
    inithal();
    FullScreenFlag = 1;
    plat_ddheadlessnoexclusive(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MAIN_InitDisplay(), 1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot run the display; the display is the library's own"), std::string::npos) << said;
    EXPECT_EQ(DISPLAY_DriverShowsPages(), 0);
    EXPECT_FALSE(halstarted());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DEMO3D_Start());
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no cube"), std::string::npos) << said;
    FullScreenFlag = 0;
    applicationquitfunc = nullptr;
    restoregraphics();
    GRODEX_closedll();
    AbortOnError = 1;
    deinitmem();
}

// A second copy, as another process, finds the lock held: when the holder
// answers (its window thread runs) it ends quietly; when the holder holds
// the lock but answers nothing, it says so and ends with status 1.
TEST(SingleInstance, SecondCopyAsksTheFirstToRaise) {
    char pattern[] = "/tmp/velmora-instance-XXXXXX";
    std::string folder = mkdtemp(pattern);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ASSERT_EQ(plat_singleinstance("Velmora"), PLAT_INSTANCE_FIRST);
    EXPECT_EQ(std::string(plat_instancelockpath()), folder + "/velmora.lock");
    EXPECT_EQ(plat_singleinstance("Velmora"), PLAT_INSTANCE_FIRST);   // the holder asks again
    EXPECT_FALSE(plat_raiserequested());
    std::string command = "env XDG_RUNTIME_DIR=" + folder + " VELMORA_REGISTRY=" + folder + "/none " +
                          std::string(getenv("VELMORA_BUILD_DIR")) + "/src/app/velmora 2>&1";
    auto second = [&](int *status) {
        std::string out;
        FILE *p = popen(command.c_str(), "r");
        if (!p) return out;
        char line[256];
        while (fgets(line, sizeof line, p)) out += line;
        *status = pclose(p);
        return out;
    };

    std::atomic<bool> answering{true};
    std::thread window([&] {
        while (answering) {
            plat_answerraise();
            usleep(5000);
        }
    });
    int status = -1;
    std::string out = second(&status);
    answering = false;
    window.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out, "");   // quietly: not even the missing store is named
    EXPECT_TRUE(plat_raiserequested());

    uint32_t started = plat_milliseconds();
    out = second(&status);
    uint32_t waited = plat_milliseconds() - started;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_NE(out.find("another copy of Velmora (process " + std::to_string(getpid()) + ") holds the single-copy lock " +
                       folder + "/velmora.lock but does not answer"),
              std::string::npos)
        << out;
    EXPECT_GE(waited, PLAT_INSTANCE_WAITMS);
    EXPECT_TRUE(plat_raiserequested());
    unsetenv("XDG_RUNTIME_DIR");
}

// The driver and mode choice over the recording driver.
struct DriverChoice : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        unsetenv("GRODEX_DRIVERNAME");
        GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
        ASSERT_EQ(GRODEX_setdriver("gxrec"), 1);
    }
    void TearDown() override {
        stophal(1);
        GRODEX_closedll();
        DriverKind = 0;
        CardKind = -1;
    }
    static GrodexModeRecord *modes() {
        return reinterpret_cast<GrodexModeRecord *(*)()>(GRODEX_symbol("GRODEXREC_modes"))();
    }
};

TEST_F(DriverChoice, NamesCardsAndKinds) {
    struct Case { const char *name; const char *card; const char *file; int32_t kind; int32_t cardkind; } cases[] = {
        {"voodoo", "Super RUSH card", "voodoo2", DRIVER_VOODOO, 5},
        {"voodoo", "", "voodoo", DRIVER_VOODOO, -1},
        {"voodoo2", "", "voodoo2", DRIVER_VOODOO2, -1},
        {"d3d", "", "dx6", DRIVER_D3D, -1},
        {"dx6", "RIVA 128 and i740", "dx6", DRIVER_D3D, 2},
        {"softtri", "", "softtri", DRIVER_SOFTWARE, -1},
        {"Softtri", "", "softtri", DRIVER_SOFTWARE, -1},   // names are compared exactly
        {nullptr, "mpact", "softtri", DRIVER_SOFTWARE, 0},
    };
    for (auto &c : cases) {
        char file[16];
        int32_t cardkind = DISPLAY_CardKind(c.card);
        EXPECT_EQ(cardkind, c.cardkind) << c.card;
        EXPECT_EQ(DISPLAY_DriverFromName(c.name, cardkind, file, sizeof file), c.kind) << (c.name ? c.name : "-");
        EXPECT_STREQ(file, c.file);
    }
}

TEST_F(DriverChoice, ModeListTakesUsableModesOfTheKind) {
    GrodexModeRecord *m = modes();
    GrodexAbout *about = GrodexDriverTable.about();   // fills the recorder's table: 640, 800 (16), 1024 (15)
    // Add 320 x 240 and 1280 x 1024 at 16 bits, and an unusable 512 x 384.
    m[4] = {320, 240, 16, 0, 1, {2, 2}, {}};
    m[5] = {1280, 1024, 16, 0, 1, {2, 3}, {}};
    m[6] = {512, 384, 16, 0, 0, {2, 2}, {}};
    about->modecount = 6;
    DriverKind = DRIVER_SOFTWARE;
    DISPLAY_BuildModeList(about);
    ASSERT_EQ(DisplayModeList.count, 4);
    EXPECT_EQ(DisplayModeList.modes[0].width, 320);   // smallest first
    EXPECT_EQ(DisplayModeList.modes[0].mode, 4);      // numbered as the driver numbers them
    EXPECT_EQ(DisplayModeList.modes[1].width, 640);
    EXPECT_EQ(DisplayModeList.modes[1].mode, 1);
    EXPECT_EQ(DisplayModeList.index, 1);
    EXPECT_EQ(DisplayModeList.current.width, 640);
    EXPECT_EQ(DisplayModeList.modes[3].triple, 1);

    DriverKind = DRIVER_VOODOO;   // no 320 x 240, nothing wider than 800
    DISPLAY_BuildModeList(about);
    ASSERT_EQ(DisplayModeList.count, 2);
    EXPECT_EQ(DisplayModeList.modes[1].width, 800);

    CardKind = 5;   // this card shows only 640-wide modes
    DISPLAY_PruneCardModes(about);
    DISPLAY_BuildModeList(about);
    ASSERT_EQ(DisplayModeList.count, 1);
    EXPECT_EQ(DisplayModeList.modes[0].width, 640);
    CardKind = -1;
    DISPLAY_PruneCardModes(about);

    // Only 15-bit modes: the list holds them.
    for (int n = 1; n <= 6; ++n) m[n].depth = 15;
    DriverKind = DRIVER_SOFTWARE;
    DISPLAY_BuildModeList(about);
    EXPECT_EQ(DisplayModeList.count, 5);
    // None at all: the list is empty and the current mode is 640 x 480, not zeros.
    for (int n = 1; n <= 6; ++n) m[n].usable = 0;
    DISPLAY_BuildModeList(about);
    EXPECT_EQ(DisplayModeList.count, 0);
    EXPECT_EQ(DISPLAY_Find640x480(), 0);
    EXPECT_EQ(DisplayModeList.current.width, 640);
    EXPECT_EQ(DisplayModeList.current.height, 480);
    EXPECT_EQ(DisplayModeList.current.mode, 1);
}

TEST_F(DriverChoice, GameAndFrontEndModeSwitches) {
    GrodexAbout *about = GrodexDriverTable.about();
    DriverKind = DRIVER_VOODOO2;
    DISPLAY_BuildModeList(about);
    ASSERT_EQ(DisplayModeList.count, 2);   // 640 and 800 at 16 bits
    DisplayModeList.current = DisplayModeList.modes[1];
    GameSetupBlock.graphics[9] = 1;   // triple buffering on
    auto calls = [] {
        std::vector<std::string> out;
        std::string log = reinterpret_cast<const char *(*)()>(GRODEX_symbol("GRODEXREC_log"))();
        size_t at = 0;
        while ((at = log.find("setvideomode", at)) != std::string::npos) {
            out.push_back(log.substr(at, log.find('\n', at) - at));
            ++at;
        }
        reinterpret_cast<void (*)()>(GRODEX_symbol("GRODEXREC_clear"))();
        return out;
    };
    calls();
    // Textures resident before the switch are not after it: the restarted
    // driver has none.
    DTEX_settextureramsize(1 << 18);
    DynTexture *texture = DTEX_create(16, 16, TEXTURE_RGB_565, 0, "t");
    ASSERT_EQ(DTEX_settexture(texture), 1);
    EXPECT_NE(texture->handle, 0);
    EXPECT_EQ(DISPLAY_EnterGameMode(), 1);
    EXPECT_EQ(texture->handle, 0);
    DTEX_freeall();
    EXPECT_EQ(DisplayWidth.load(), 800);
    EXPECT_EQ(calls(), std::vector<std::string>{"setvideomode 2 3 0"});   // the driver's own number
    EXPECT_EQ(DISPLAY_SetFrontEndMode(), 1);
    EXPECT_EQ(DisplayWidth.load(), 640);
    EXPECT_EQ(calls(), std::vector<std::string>{"setvideomode 1 2 0"});
    EXPECT_EQ(DISPLAY_SetMode(0), 1);   // already shown: nothing
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(DISPLAY_SetMode(1), 1);
    EXPECT_EQ(DisplayModeList.index, 1);
    EXPECT_EQ(calls(), std::vector<std::string>{"setvideomode 2 3 0"});
    DISPLAY_NextMode();
    EXPECT_EQ(DisplayModeList.index, 0);
    DISPLAY_PrevMode();
    EXPECT_EQ(DisplayModeList.index, 1);
    GameSetupBlock.graphics[9] = 0;
}

// The mode loop with a front end, clips and games of the test's own.
struct ModeLoop : testing::Test {
    static inline std::vector<int32_t> answers, modes, clips, games;
    static inline size_t next = 0;
    static inline int32_t leave = 0;   // the run state a game ends with
    MainLoopServices saved{};
    void SetUp() override {
        saved = MainLoop;
        answers.clear(), modes.clear(), clips.clear(), games.clear();
        next = 0;
        leave = 5;
        MainFadeTicks = 0;
        AbortOnError = 0;
        MainLoop.frontend = [](int32_t mode) {
            modes.push_back(mode);
            int32_t r = next < answers.size() ? answers[next++] : 0;
            if (r == 2) GameArea.status.demo = 1;
            return r;
        };
        MainLoop.playclip = [](int32_t n) {
            clips.push_back(n);
            return n == 3 ? 1 : 0;   // clip 3 is missing
        };
        MainLoop.playgame = [](int32_t contest) {
            games.push_back(contest);
            GameArea.status.runstate = uint8_t(leave);
        };
        GameModeCode = 0;
        GameArea.status.demo = 0;
        GameSetupBlock.musiccounter = 0;
    }
    void TearDown() override {
        MainLoop = saved;
        MainFadeTicks = 300;
        AbortOnError = 1;
        GameArea.status.demo = 0;
    }
    static void passes(int32_t n) {
        for (int32_t i = 0; i < n; ++i) MAIN_ModePass();
    }
};

TEST_F(ModeLoop, AttractClipsInTurnAndModesAfterEach) {
    answers = {2, 2, 2, 0, 2, 2};
    passes(6);
    // Mode 0 first; after each demo game mode 3 (an answer of 0 keeps it);
    // clip 3 is missing: back in mode 2, from where the clips restart at 0.
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 3, 3, 3, 3, 2}));
    EXPECT_EQ(clips, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(games.size(), 4u);
    // Clips 1, 2 then 3 (missing) from mode 3.
    GameModeCode = 3;
    AttractClipIndex = 0;
    clips.clear();
    answers = {2, 2, 2};
    next = 0;
    passes(3);
    EXPECT_EQ(clips, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(GameModeCode, 2);
}

TEST_F(ModeLoop, GamesSetTheModeAndTheMusicCounter) {
    answers = {1, 1, 1, 1, 1, 1, 7};
    passes(7);
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 1, 1, 1, 1, 1}));   // 7 is read as 0: nothing changes
    EXPECT_EQ(GameSetupBlock.musiccounter, 1);   // 1, 2, 3, 4, 0, 1
    leave = 4;   // the user left the game
    answers = {1};
    next = 0;
    passes(1);
    EXPECT_EQ(GameModeCode, 2);
    // A demo flag left set after a game: the next pass is mode 3.
    GameModeCode = 1;
    GameArea.status.demo = 1;
    answers = {0};
    next = 0;
    modes.clear();
    passes(1);
    EXPECT_EQ(modes, std::vector<int32_t>{3});
}

TEST_F(ModeLoop, ContestFlagAndSeeds) {
    GameSetupBlock.gametype = 5;
    answers = {1};
    leave = 4;
    passes(1);
    EXPECT_EQ(games, std::vector<int32_t>{1});
    EXPECT_EQ(GameSetupBlock.contest, 0);   // left: cleared
    answers = {1};
    next = 0;
    leave = 5;
    passes(1);
    EXPECT_EQ(GameSetupBlock.contest, 1);   // finished: kept
    GameSetupBlock.gametype = 0;
    GameSetupBlock.contest = 0;

    seedrandom(1234);
    MAIN_SeedGameRandom();
    uint32_t first[6];
    memcpy(first, GameSetupBlock.seeds, sizeof first);
    seedrandom(1234);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(first[i], getrandom() ^ MAIN_SEEDKEYS[i]);
}

TEST(FatalExit, PrintsAndEndsNonzeroOnce) {
    static int32_t status = -1;
    void (*previous)(int32_t) = MainExit;
    MainExit = [](int32_t s) { status = s; };
    FatalExitEntered = 0;
    testing::internal::CaptureStderr();
    MAIN_FatalExitHandler("addtimer - LIST FULL\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("addtimer - LIST FULL"), std::string::npos);
    EXPECT_EQ(FatalExitEntered, 1);
    // A second entry while ending leaves at once without the exit list.
    EXPECT_EXIT(MAIN_FatalExitHandler("again\n"), testing::ExitedWithCode(1), "while ending");
    FatalExitEntered = 0;
    MainExit = previous;
}

}  // namespace
