// Whole headless games with the menus in them: keys pause the game and go
// through the option pages, the instant replay and its save, and quit
// keeping the game, which restores and plays on; and a game paused and
// resumed with nothing changed plays exactly as one never paused.
#include <gtest/gtest.h>

#include <vector>

#include "ballgame/eventlog.h"
#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "data/nvram.h"
#include "ingame/controlsvc.h"
#include "ingame/devices.h"
#include "ingame/replay.h"
#include "lineup/gamerun.h"
#include "lineup/setup.h"
#include "menufixture.h"
#include "saves/savegame.h"
#include "saves/slots.h"
#include "shell/paths.h"
#include "support/tempfolder.h"

namespace {

// Bounds finish(): a game that never ends stops here with runstate still 1 and fails the check for
// 5 instead of hanging.
constexpr uint32_t TICKLIMIT = 400000;

// The shell's side of an interrupted game, kept in this test.
SaveGameBlock Kept;
bool Waiting;
// The hooks pass one game from a GAME_End to a later GAME_Begin: writing fills Kept and raises
// Waiting, and restoring reads Kept back.
GameServices shell() {
    GameServices s{};
    // Waiting is raised only when the write returned a block, so a failed write offers nothing to
    // restore.
    s.writesnapshot = [] { Waiting = SAVEGAME_Write("savegame", &Kept) != nullptr; };
    s.snapshotwaiting = [] { return Waiting ? 1 : 0; };
    s.restoresnapshot = [] {
        SAVEGAME_Read(&Kept);
        // A kept game is restored once; with the flag still up, the next start would resume it
        // again.
        Waiting = false;
    };
    s.isgamesaved = SAVE_IsGameSaved;
    s.setgamesaved = [](int32_t saved) { saved ? SAVE_SetGameSaved() : SAVE_ClearGameSaved(); };
    return s;
}

// Reports so much room that lack of space never decides a test. The constant is 64 bits wide
// because a shift by 40 does not fit an int.
uint64_t bigdisk(const char *) { return 1ull << 40; }

struct MenuSession : ::testing::Test, GameRun {
    // The folder takes the drive letter used in the save and replay paths set in SetUp.
    TempFolder folder{'R'};
    ReplayRecord record{};
    uint32_t ticks = 0;
    void SetUp() override {
        set.write();
        std::snprintf(SaveFolder, sizeof SaveFolder, "R:\\Save");
        std::snprintf(ReplayFolder, sizeof ReplayFolder, "R:\\Replay");
        SAVE_SetFreeSpaceRoutine(bigdisk);
        SAVE_Init();
        initkeybuffer(64);
        setkeyreader(nullptr);
        MenuWorld = {};
        MenuPaint = MenuPaintDefault;
        Waiting = false;
    }
    void TearDown() override {
        ScriptedKeys(0);
        // The record is a member of the fixture, so the pointer to it must be dropped before the
        // fixture goes away.
        REPLAY_SetRecord(nullptr);
        SAVE_FreeReplay();
        SAVE_SetFreeSpaceRoutine(nullptr);
        SaveFolder[0] = ReplayFolder[0] = 0;
        INPUT_ResetHooks();
        MenuState.currentPage = nullptr;
    }
    // Leaves at most one key down; scan 0 releases them all.
    static void ScriptedKeys(int32_t scan) {
        for (auto &k : KeyStates) k = 0;
        if (scan) KeyStates[scan] = 1;
    }
    void start(uint32_t seed) {
        std::memset(ControllerSides, INPUT_NOSIDE, sizeof ControllerSides);
        SETUP_StartCpuExhibition(3, 20);
        GameLoop.innings = 1;
        GameSetupBlock.inningsoption = 1;
        INPUT_InstallServices();
        MENU_InstallServices();
        GameServices s = shell();
        GAME_MergeServices(&s);
        // The same seed gives the same six words, which the comparison of a paused and an unpaused
        // game rests on. The arithmetic wraps at 32 bits, and the 1 keeps the first word from
        // being zero for seed 0, which gives 1, 40504, 81007 and so on.
        for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = seed * 2654435761u + uint32_t(k) * 40503u + 1;
        ticks = 0;
    }
    void tick() {
        GAME_LogicTick();
        ++ticks;
    }
    void run(uint32_t n) {
        // Stops early once the game leaves runstate 1, so fewer than n ticks may pass.
        for (uint32_t i = 0; i < n && GameArea.status.runstate == 1; ++i) tick();
    }
    // Costs two ticks. The second one shows the key released, so that tapping the same key again
    // counts as a new press.
    void tap(int32_t scan) {
        ScriptedKeys(scan);
        tick();
        ScriptedKeys(0);
        tick();
    }
    // Presses down until the page highlights the item, then enter.
    void choose(MenuPage *page, int32_t item) {
        for (int32_t i = 0; i < 40 && page->selected != item; ++i) tap(KEY_DOWN);
        // A failed ASSERT returns only from this helper and the test goes on, so the callers check
        // the page they expect for themselves.
        ASSERT_EQ(page->selected, item);
        tap(KEY_ENTER);
    }
    void pause() {
        // A pause asked for while the ball flies waits for it to land, hence up to 400 taps, or
        // 800 ticks.
        for (int32_t i = 0; i < 400 && !MENU_IsOpen(); ++i) tap(KEY_ESC);
        ASSERT_EQ(MENU_CurrentPage(), &PausePage);
        ASSERT_EQ(GameArea.status.menuopen, 1);
    }
    std::vector<uint8_t> finish() {
        run(TICKLIMIT);
        // A copy, because the next game started by the test reuses the area's log.
        std::vector<uint8_t> log(GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength);
        return log;
    }
};

TEST_F(MenuSession, KeysGoThroughThePagesAndAGameQuitKeptPlaysOn) {
    start(7);
    // The replay's recorder stands in for the one the game fills.
    record.head.ring = sizeof(ReplayHead);
    // Equal fill and write positions describe 900 bytes recorded from the start of the ring
    // without wrapping.
    record.head.capacity = REPLAY_RINGBYTES;
    record.head.fill = record.head.write = 900;
    for (uint32_t i = 0; i < 900; ++i) record.ring[i] = uint8_t(i * 13);
    ASSERT_TRUE(GAME_Begin(0, 0));
    GameArea.timing.frameTicks = 1;
    REPLAY_SetRecord(&record.head);
    run(2500);
    pause();

    const uint32_t options = GameSetupBlock.options;
    choose(&PausePage, 6);
    ASSERT_EQ(MENU_CurrentPage(), &PlayOptionsPage);
    choose(&PlayOptionsPage, 5);   // enter steps the game speed
    // Only the two speed bits are compared, since they are what item 5 steps.
    EXPECT_NE(GameSetupBlock.options & 0xC0u, options & 0xC0u);
    tap(KEY_DEL);
    ASSERT_EQ(MENU_CurrentPage(), &PausePage);

    const uint32_t crowd = GameSetupBlock.crowdvolume;
    choose(&PausePage, 7);
    ASSERT_EQ(MENU_CurrentPage(), &GameOptionsPage);
    // choose() would press enter on the item, but the slider is to be moved with the left key
    // alone.
    for (int32_t i = 0; i < 10 && GameOptionsPage.selected != 7; ++i) tap(KEY_DOWN);
    tap(KEY_LEFT);
    // One step is 0x800 and stops at zero: 0x2000 becomes 0x1800, and 0x400 becomes 0.
    EXPECT_EQ(GameSetupBlock.crowdvolume, crowd >= 0x800 ? crowd - 0x800 : 0);
    tap(KEY_DEL);

    // The instant replay, then its save button as the playback picks it.
    for (int32_t i = 0; i < 30 && PausePage.selected != 0; ++i) tap(KEY_UP);
    tap(KEY_ENTER);
    EXPECT_FALSE(MENU_IsOpen());
    EXPECT_EQ(GameArea.status.replayviewing, 1);
    const uint32_t eventsbefore = GameArea.eventloglength;
    run(60);
    EXPECT_EQ(GameArea.eventloglength, eventsbefore);   // the game stands still
    // The button is held for one tick and then released; the page follows some ticks later, so the
    // loop below waits for it.
    MENU_SetReplayButton(RB_SAVE);
    tick();
    MENU_SetReplayButton(0);
    for (int32_t i = 0; i < 20 && !MENU_IsOpen(); ++i) tick();
    ASSERT_EQ(MENU_CurrentPage(), &SlotPage);
    EXPECT_EQ(GameArea.status.replayviewing, 0);
    tap(KEY_ENTER);
    ASSERT_EQ(MENU_CurrentPage(), &SlotEditPage);
    for (char c : std::string("Opening day")) {
        // The edit page takes one key a tick and drops the rest of the buffer, so each character
        // gets its own tick.
        putkey(uint8_t(c), 0, 0);
        tick();
    }
    tap(KEY_ENTER);
    EXPECT_EQ(MENU_CurrentPage(), &SlotPage);
    EXPECT_STREQ(SlotNames[0], "Opening day");
    EXPECT_EQ(SAVE_SlotExists(SAVE_REPLAY, 0), 1);
    tap(KEY_ESC);
    EXPECT_FALSE(MENU_IsOpen());
    EXPECT_EQ(GameArea.status.menuopen, 0);

    // Play on to a break between plays, then quit keeping the game.
    run(600);
    // Quitting with the game kept is disabled during a live play, and a flying ball would delay
    // the pause, so both have to be over.
    for (int32_t i = 0; i < 20000 && (MENU_PlayIsLive() || GameArea.status.ballphysics); ++i) tick();
    pause();
    choose(&PausePage, 10);
    ASSERT_EQ(MENU_CurrentPage(), &QuitPage);
    choose(&QuitPage, 4);
    EXPECT_EQ(GameArea.status.runstate, 4);
    // Noted before the game ends, to be compared with the restored one.
    const uint8_t inning = GameArea.status.inning;
    const int32_t runs[2] = {GameArea.status.runs[0], GameArea.status.runs[1]};
    const uint16_t logged = GameArea.eventloglength;
    GAME_End(0);
    ASSERT_TRUE(Waiting);   // the interrupted game was kept

    // start() leaves Kept and Waiting alone, so GAME_Begin finds the kept game. Another seed makes
    // sure that the old score does not come from replaying the same game.
    start(9);
    ASSERT_TRUE(GAME_Begin(0, 0));
    GameArea.timing.frameTicks = 1;
    EXPECT_EQ(GameArea.status.inning, inning);
    EXPECT_EQ(GameArea.status.runs[0], runs[0]);
    EXPECT_EQ(GameArea.status.runs[1], runs[1]);
    EXPECT_GE(GameArea.eventloglength, logged);
    finish();
    EXPECT_EQ(GameArea.status.runstate, 5) << "after " << ticks << " ticks";
    GAME_End(0);
}

TEST_F(MenuSession, APauseWithNothingChangedLeavesTheGameAsItWas) {
    start(11);
    ASSERT_TRUE(GAME_Begin(0, 0));
    GameArea.timing.frameTicks = 1;
    const std::vector<uint8_t> plain = finish();
    const int32_t runs[2] = {GameArea.status.runs[0], GameArea.status.runs[1]};
    ASSERT_EQ(GameArea.status.runstate, 5);
    GAME_End(0);

    start(11);
    ASSERT_TRUE(GAME_Begin(0, 0));
    GameArea.timing.frameTicks = 1;
    int32_t pauses = 0;
    for (uint32_t at : {1200u, 5000u, 9000u}) {
        // ticks counts the paused ticks too, and the subtraction is unsigned, so each mark must
        // lie beyond the pause before it. A pause takes at most 800 + 150 + 4 ticks, so the one at
        // 1200 is over by 2154, well before 5000.
        run(at - ticks);
        if (GameArea.status.runstate != 1) break;
        pause();
        ++pauses;
        run(150);   // paused: only the menu runs
        // Moving the highlight changes no option, so the pause still counts as one with nothing
        // changed.
        tap(KEY_DOWN);
        tap(KEY_ESC);
        ASSERT_FALSE(MENU_IsOpen());
    }
    const std::vector<uint8_t> paused = finish();
    // With fewer pauses the equal logs below would prove less than the test claims.
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(GameArea.status.runstate, 5);
    EXPECT_EQ(paused, plain);
    EXPECT_EQ(GameArea.status.runs[0], runs[0]);
    EXPECT_EQ(GameArea.status.runs[1], runs[1]);
    GAME_End(0);
}

}  // namespace
