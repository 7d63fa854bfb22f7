#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "data/nvram.h"
#include "frontend/femain.h"
#include "frontend/screen.h"
#include "saves/slots.h"
#include "saves/world.h"

namespace {

// What a scripted screen does when it runs.
enum Action { NEXT, BACK, FINISH, NOTHING, SELECT };
struct Step {
    Action action;
    int32_t id = 0;   // SELECT's screen
};

struct Flow {
    std::vector<int32_t> ran;        // screen ids in the order they ran
    std::vector<int32_t> returns;    // SCREEN_GetReturn as each saw it
    std::vector<int32_t> answers;    // SCREEN_Next's or SCREEN_Back's answer
    std::map<int32_t, std::vector<Step>> script;   // per screen id, one step a visit
    int32_t exits = 0, posts = 0, demos = 0, toptens = 0, formats = 0, records = 0;
    int32_t postcode = 0;
};
Flow *Current;

int32_t scripted() {
    Flow &f = *Current;
    int32_t id = FeState.runningid;
    f.ran.push_back(id);
    f.returns.push_back(SCREEN_GetReturn());
    std::vector<Step> &steps = f.script[id];
    Step s = steps.empty() ? Step{FINISH} : steps.front();
    if (!steps.empty())
        steps.erase(steps.begin());
    switch (s.action) {
    case NEXT:
        f.answers.push_back(SCREEN_Next());
        break;
    case BACK:
        f.answers.push_back(SCREEN_Back());
        break;
    case FINISH:
        FeState.finished = 1;
        break;
    case NOTHING:
        break;
    case SELECT:
        SCREEN_Select(s.id);
        break;
    }
    if (f.ran.size() > 50)   // a script that loops: stop it
        FeState.finished = 1;
    return 0;
}

struct ScreenFlow : ::testing::Test {
    Flow flow;
    ScreenEntry saved[FE_SCREENS + 2];
    FeFlowServices services;
    void (*visit)(int32_t);
    void (*exitroutine)();
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        Current = &flow;
        memcpy(saved, ScreenTable, sizeof saved);
        services = FeFlow;
        visit = FeVisitHook;
        exitroutine = FeFlowExit;
        FeVisitHook = nullptr;
        FeFlowExit = [] { ++Current->exits; };
        FeFlow.postgame = [] {
            ++Current->posts;
            return Current->postcode;
        };
        FeFlow.selectformat = [](PlayoffBracket *) { ++Current->formats; };
        FeFlow.recordresult = [](PlayoffBracket *) { ++Current->records; };
        FeFlow.topten = [](const uint8_t *, const uint8_t *, const uint8_t *) { ++Current->toptens; };
        FeFlow.demogame = [] {
            ++Current->demos;
            return int32_t(FE_ATTRACT);
        };
        for (ScreenEntry &e : ScreenTable)
            if (e.id > 0 && e.run != saved[e.id - 1].run)
                ADD_FAILURE() << "screen " << e.id << " left replaced";
        installscripted();
        FeState = FeStateBlock{};
        FePostedMark = 0;
        GameSetupBlock.mode = GameSetupBlock.gametype = 0;
        GameArea.contestblock.setup[3] = 0;
    }
    // Every screen that selects one runs the script; the empty routines and
    // id 15 stay as the table has them.
    void installscripted() {
        for (ScreenEntry &e : ScreenTable)
            if (e.id > 0 && e.layout)
                e.run = scripted;
    }
    void TearDown() override {
        memcpy(ScreenTable, saved, sizeof saved);
        FeFlow = services;
        FeVisitHook = visit;
        FeFlowExit = exitroutine;
        FeState = FeStateBlock{};
        FePostedMark = 0;
        SAVE_FreeReplay();
    }
};

}  // namespace

TEST_F(ScreenFlow, TableAndSequences) {
    for (int32_t id = 1; id <= FE_SCREENS; ++id)
        EXPECT_EQ(ScreenTable[id - 1].id, id);
    EXPECT_EQ(ScreenTable[FE_SCREENS].id, -1);
    EXPECT_EQ(ScreenTable[FE_SCREENS + 1].id, -1);
    // The empty routines select nothing; id 15 answers 1.
    for (int32_t id : {4, 5, 6, 7, 8, 9, 10, 19, 28, 34, 37}) {
        FeState = FeStateBlock{};
        EXPECT_EQ(saved[id - 1].run(), 0) << id;
        EXPECT_EQ(FeState.nextfunction, 0) << id;
        EXPECT_EQ(FeState.finished, 0) << id;
        EXPECT_EQ(ScreenTable[id - 1].layout, nullptr) << id;
    }
    EXPECT_EQ(saved[14].run(), 1);
    // Every list starts at the main menu, holds only screens that choose a
    // next one, and ends with -1.
    const int32_t lengths[FE_SEQUENCES] = {2, 2, 3, 4, 3, 4, 1, 4, 4, 6, 4, 5, 3, 4, 1, 1, 1};
    for (int32_t s = 0; s < FE_SEQUENCES; ++s) {
        EXPECT_EQ(SCREEN_SequenceLength(s), lengths[s]) << s;
        EXPECT_EQ(ScreenSequence[s][0], 1) << s;
        for (int32_t i = 0; i < lengths[s]; ++i)
            EXPECT_NE(ScreenTable[ScreenSequence[s][i] - 1].layout, nullptr) << s << " " << i;
    }
    EXPECT_EQ(ScreenSequence[SEQ_NEWSEASON][4], 21);
    EXPECT_EQ(ScreenSequence[SEQ_SEASONEND][3], 22);
}

// Where the screens start: by the mode byte, the game type, fresh or after
// a game, and the contest's show-results byte.
TEST_F(ScreenFlow, PickSequenceByModeAndGame) {
    struct Case {
        uint8_t mode, gametype;
        int32_t fresh;
        uint8_t showresults;
        int32_t sequence, index, screen;
        int32_t formats;
    } cases[] = {
        {0, 0, 1, 0, SEQ_EXHIBITION, 0, 1, 0},
        {0, 0, 0, 0, SEQ_EXHIBITIONAFTER, 1, 36, 0},   // after an exhibition game: the box score
        {0, 4, 0, 0, SEQ_EXHIBITIONAFTER, 1, 36, 0},   // after the All-Star game
        {0, 4, 1, 0, SEQ_EXHIBITION, 0, 1, 0},
        {0, 5, 0, 1, SEQ_CONTEST, 2, 24, 0},            // contest results shown
        {0, 5, 0, 0, SEQ_CONTEST, 1, 18, 0},            // no results: the set-up, not the end mark
        {0, 5, 1, 1, SEQ_EXHIBITION, 0, 1, 0},
        {1, 1, 1, 0, SEQ_NEWSEASON, 4, 21, 0},          // the season hub
        {1, 1, 0, 0, SEQ_SEASONAFTER, 1, 36, 0},
        {2, 2, 1, 0, SEQ_PLAYOFFS, 2, 22, 1},           // the playoff hub, its format chosen first
        {2, 2, 0, 0, SEQ_PLAYOFFSAFTER, 1, 36, 1},
        {3, 0, 1, 0, SEQ_SINGLEB, 0, 1, 0},
    };
    for (const Case &c : cases) {
        FeState = FeStateBlock{};
        FeState.returnfunction = FeState.returnid = FeState.runningid = 7;
        FeState.finished = FeState.demo = 1;
        FeState.league = 99;
        flow.formats = 0;
        GameSetupBlock.mode = c.mode;
        GameSetupBlock.gametype = c.gametype;
        GameArea.contestblock.setup[3] = c.showresults;
        SCREEN_PickSequence(c.fresh);
        std::string what = std::to_string(c.mode) + "/" + std::to_string(c.gametype) + "/" + std::to_string(c.fresh);
        EXPECT_EQ(FeState.sequence, c.sequence) << what;
        EXPECT_EQ(FeState.index, c.index) << what;
        EXPECT_EQ(FeState.nextid, c.screen) << what;
        EXPECT_EQ(FeState.nextfunction, c.screen) << what;
        EXPECT_EQ(flow.formats, c.formats) << what;
        EXPECT_EQ(FeState.returnfunction + FeState.returnid + FeState.runningid, 0) << what;
        EXPECT_EQ(FeState.finished + FeState.demo, 0) << what;
        EXPECT_EQ(FeState.league, 99) << what;   // the words screens own stay
    }
    // A replay waiting to be shown is freed, and the screens start at the
    // main menu whatever the mode.
    auto *replay = static_cast<ReplaySaveBlock *>(reservememadr("replay", 64, 0));
    SAVE_SetReplay(replay, 64);
    GameSetupBlock.mode = 1;
    SCREEN_PickSequence(0);
    EXPECT_EQ(SAVE_GetReplay(), nullptr);
    EXPECT_EQ(FeState.sequence, SEQ_EXHIBITION);
    EXPECT_EQ(FeState.index, 0);
    EXPECT_EQ(FeState.nextid, 1);
}

// Screens walk the list forward and back; each sees the screen that opened
// it as its return; stepping past the last finishes the sequence.
TEST_F(ScreenFlow, RunLoopWalksTheList) {
    flow.script[1] = {{NEXT}, {NEXT}};
    flow.script[2] = {{BACK}, {NEXT}};
    GameSetupBlock.sideteam[0] = 3, GameSetupBlock.sideteam[1] = 9;
    GameSetupBlock.inningskept = 2, GameSetupBlock.inningsoption = 4;
    GameArea.replay = 77;
    SCREEN_PickSequence(1);
    // A screen changes the teams and innings through the game status and
    // the current option; they go back into the set-up at the end.
    flow.script[2][1] = {NEXT};
    ScreenTable[0].run = [] {
        if (!Current->ran.empty())
            return scripted();
        EXPECT_EQ(GameArea.status.teams[0], 3);
        EXPECT_EQ(GameArea.status.teams[1], 9);
        EXPECT_EQ(GameSetupBlock.inningsoption, 2);
        GameArea.status.teams[0] = 12;
        GameSetupBlock.inningsoption = 1;
        return scripted();
    };
    EXPECT_EQ(SCREEN_RunLoop(), 1);
    EXPECT_EQ(flow.ran, (std::vector<int32_t>{1, 2, 1, 2}));
    EXPECT_EQ(flow.returns, (std::vector<int32_t>{0, 1, 2, 1}));
    EXPECT_EQ(flow.answers, (std::vector<int32_t>{1, 1, 1, 0}));
    EXPECT_EQ(FeState.finished, 1);
    EXPECT_EQ(FeState.index, 2);
    EXPECT_EQ(FeState.returnfunction, 2);
    EXPECT_EQ(FeState.nextfunction, 0);
    EXPECT_EQ(GameArea.replay, 0u);
    EXPECT_EQ(GameSetupBlock.sideteam[0], 12);
    EXPECT_EQ(GameSetupBlock.sideteam[1], 9);
    EXPECT_EQ(GameSetupBlock.inningskept, 1);
    EXPECT_EQ(flow.demos, 0);
    EXPECT_EQ(flow.exits, 0);
}

// The demo request of a screen sets the demo game up once the screens end.
TEST_F(ScreenFlow, DemoRequestSetsUpTheDemoGame) {
    ScreenTable[0].run = [] {
        FeState.demo = 1;
        FeState.finished = 1;
        return 0;
    };
    SCREEN_PickSequence(1);
    EXPECT_EQ(SCREEN_RunLoop(), 1);
    EXPECT_EQ(flow.demos, 1);
}

// The switch operations at the ends of a list, and jumps.
TEST_F(ScreenFlow, SwitchAtTheEnds) {
    FeState.sequence = SEQ_PLAYOFFS;
    FeState.index = 0;
    // Back at the start: 0, nothing chosen.
    EXPECT_EQ(SCREEN_Back(), 0);
    EXPECT_EQ(FeState.nextfunction, 0);
    EXPECT_EQ(FeState.index, 0);
    // Next at the last real id: finished, nothing chosen; again: it stays
    // on the end mark.
    FeState.index = 3;
    EXPECT_EQ(SCREEN_Next(), 0);
    EXPECT_EQ(FeState.finished, 1);
    EXPECT_EQ(FeState.nextfunction, 0);
    EXPECT_EQ(FeState.index, 4);
    EXPECT_EQ(SCREEN_Next(), 0);
    EXPECT_EQ(FeState.index, 4);
    // Back from the end mark: the last screen.
    EXPECT_EQ(SCREEN_Back(), 1);
    EXPECT_EQ(FeState.nextid, 38);
    // Select: any id 1..42; outside it the exit path.
    SCREEN_Select(42);
    EXPECT_EQ(FeState.nextfunction, 42);
    for (int32_t id : {0, 43, -1}) {
        flow.exits = 0;
        SCREEN_Select(id);
        EXPECT_EQ(flow.exits, 1) << id;
        EXPECT_EQ(FeState.nextfunction, 42) << id;
    }
}

// A screen that chooses nothing, or an empty routine selected from a
// screen, ends the program through the exit path, saying which screen.
TEST_F(ScreenFlow, EmptyRoutineEndsTheProgram) {
    flow.script[1] = {{SELECT, 5}};
    SCREEN_PickSequence(1);
    SCREEN_RunLoop();
    EXPECT_EQ(flow.ran, std::vector<int32_t>{1});
    EXPECT_EQ(flow.exits, 1);

    flow = Flow{};
    flow.script[1] = {{NOTHING}};
    SCREEN_PickSequence(1);
    SCREEN_RunLoop();
    EXPECT_EQ(flow.exits, 1);

    FeFlowExit = exitroutine;
    flow = Flow{};
    flow.script[1] = {{SELECT, 37}};
    EXPECT_EXIT(
        {
            SCREEN_PickSequence(1);
            SCREEN_RunLoop();
        },
        ::testing::ExitedWithCode(0), "screen 37: returned without choosing the next screen");
}

// After a game: the contest's results go into the top ten before any
// screen; a season post's codes; the playoffs record the result.
TEST_F(ScreenFlow, AfterGamePostsTheResult) {
    struct Case {
        uint8_t mode, gametype;
        int32_t postcode, answer;
        int32_t posts, toptens, formats, records;
        uint8_t modeafter;
    } cases[] = {
        {0, 5, 0, 0, 0, 1, 0, 0, 0},   // a contest, in any mode
        {1, 5, 3, 0, 0, 1, 0, 0, 1},
        {1, 1, 0, 0, 1, 0, 0, 0, 1},
        {1, 1, 3, 3, 1, 0, 0, 0, 1},
        {1, 1, 4, 4, 1, 0, 0, 0, 1},
        {1, 1, 1, 5, 1, 0, 0, 0, 0},   // the season is over: back to an exhibition
        {1, 1, 2, 5, 1, 0, 0, 0, 0},
        {1, 1, 9, 0, 1, 0, 0, 0, 1},
        {2, 2, 0, 0, 0, 0, 1, 1, 2},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        flow = Flow{};
        flow.postcode = c.postcode;
        GameSetupBlock.mode = c.mode;
        GameSetupBlock.gametype = c.gametype;
        GameSetupBlock.seasonactive = 1;
        std::string what = std::to_string(c.mode) + "/" + std::to_string(c.gametype) + "/" + std::to_string(c.postcode);
        EXPECT_EQ(FE_AfterGame(), c.answer) << what;
        EXPECT_EQ(flow.posts, c.posts) << what;
        EXPECT_EQ(flow.toptens, c.toptens) << what;
        EXPECT_EQ(flow.formats, c.formats) << what;
        EXPECT_EQ(flow.records, c.records) << what;
        EXPECT_EQ(GameSetupBlock.mode, c.modeafter) << what;
        if (c.answer == 5) {
            EXPECT_EQ(GameSetupBlock.gametype, 0);
            EXPECT_EQ(GameSetupBlock.seasonactive, 0);
        }
    }
}

// FE_Main by entry code; a result handed back is posted once.
TEST_F(ScreenFlow, MainByEntry) {
    // 0: the exhibition list from the main menu, after setting an exhibition.
    GameSetupBlock.mode = 1;
    GameSetupBlock.gametype = 1;
    EXPECT_EQ(FE_Main(0), FE_PLAYGAME);
    EXPECT_EQ(flow.ran, std::vector<int32_t>{1});
    EXPECT_EQ(GameSetupBlock.mode, 0);

    // 1 after a season game whose post answers 3: no screen runs, 3 goes
    // back; entered again with 1, the box score comes without a second post.
    flow = Flow{};
    GameSetupBlock.mode = 1;
    GameSetupBlock.gametype = 1;
    flow.postcode = 3;
    EXPECT_EQ(FE_Main(1), 3);
    EXPECT_TRUE(flow.ran.empty());
    EXPECT_EQ(FE_Main(1), FE_PLAYGAME);
    EXPECT_EQ(flow.posts, 1);
    EXPECT_EQ(flow.ran, std::vector<int32_t>{36});
    // The mark is spent: the next game's result is posted.
    flow = Flow{};
    flow.postcode = 0;
    EXPECT_EQ(FE_Main(1), FE_PLAYGAME);
    EXPECT_EQ(flow.posts, 1);
    EXPECT_EQ(flow.ran, std::vector<int32_t>{36});

    // 1 after an exhibition game: nothing posted, the box score; 5 the same
    // without the posting step.
    for (int32_t entry : {1, 5}) {
        flow = Flow{};
        GameSetupBlock.mode = 0;
        GameSetupBlock.gametype = 0;
        EXPECT_EQ(FE_Main(entry), FE_PLAYGAME) << entry;
        EXPECT_EQ(flow.posts + flow.toptens + flow.formats + flow.records, 0) << entry;
        EXPECT_EQ(flow.ran, std::vector<int32_t>{36}) << entry;
    }

    // 1 after a contest: the top ten first, then the results screen.
    flow = Flow{};
    GameSetupBlock.mode = 0;
    GameSetupBlock.gametype = 5;
    GameArea.contestblock.setup[3] = 1;
    ScreenTable[23].run = [] {
        EXPECT_EQ(Current->toptens, 1);
        return scripted();
    };
    EXPECT_EQ(FE_Main(1), FE_PLAYGAME);
    EXPECT_EQ(flow.ran, std::vector<int32_t>{24});

    // 2: as from the main menu; 3: the next demo game, no screen.
    flow = Flow{};
    GameSetupBlock.mode = 2;
    EXPECT_EQ(FE_Main(2), FE_PLAYGAME);
    EXPECT_EQ(flow.ran, std::vector<int32_t>{22});
    flow = Flow{};
    EXPECT_EQ(FE_Main(3), FE_ATTRACT);
    EXPECT_EQ(flow.demos, 1);
    EXPECT_TRUE(flow.ran.empty());
}

// The stand-ins of screens not built go back to the screen that opened
// them, or to the main menu; the main menu's asks for the demo game.
TEST_F(ScreenFlow, StandInsReturnToTheirOpener) {
    memcpy(ScreenTable, saved, sizeof saved);
    ScreenTable[0].run = scripted;
    flow.script[1] = {{SELECT, 20}, {FINISH}};
    GameSetupBlock.mode = 0;
    SCREEN_PickSequence(1);
    SCREEN_RunLoop();
    EXPECT_EQ(flow.ran, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(FeState.returnfunction, 1);
    EXPECT_EQ(FeState.returnid, 20);
    // Opened first, a stand-in goes to the main menu.
    flow = Flow{};
    GameSetupBlock.mode = 1;
    SCREEN_PickSequence(0);   // the box score
    SCREEN_RunLoop();
    EXPECT_EQ(flow.ran, std::vector<int32_t>{1});
    EXPECT_EQ(flow.returns, std::vector<int32_t>{36});
}

// The state block's check: each fault alone, and a sound block.
TEST_F(ScreenFlow, StateCheck) {
    struct Case {
        size_t word;
        int32_t value;
        const char *why;   // null: accepted
    } cases[] = {
        {0, 42, nullptr},
        {0, 43, "the return screen 43 is no screen"},
        {1, -1, "the return id -1 is no screen"},
        {2, 99, "the running id 99 is no screen"},
        {3, 43, "the next screen 43 is no screen"},
        {4, 43, "the next id 43 is no screen"},
        {5, 17, "the screen list 17 does not exist"},
        {5, -1, "the screen list -1 does not exist"},
        {6, 2, nullptr},   // the exhibition list's end mark
        {6, 3, "position 3 is past the end of screen list 0"},
        {6, -1, "position -1 is past the end of screen list 0"},
        {7, 1, nullptr},
        {7, 2, "the finished word is 2"},
        {8, 12345, nullptr},   // any demo request
        {21, 3, nullptr},
        {21, 4, "the season length option 4 is outside 0..3"},
        {22, 5, "the season innings option 5 is outside 0..4"},
        {23, -1, "the season series option -1 is outside 0..3"},
        {26, 2, "the draft option 2 is outside 0..1"},
        {12, -7, nullptr},   // hand-over words are the screens'
    };
    // An area every other check accepts.
    memset(Nvram, 0, sizeof(NVRAM));
    memset(Nvram->rosters, 0xFF, sizeof Nvram->rosters);
    memset(Nvram->createdlist, 0xFF, sizeof Nvram->createdlist);
    for (const Case &c : cases) {
        int32_t words[31] = {};
        words[c.word] = c.value;
        char why[128] = {};
        EXPECT_EQ(FE_CheckState(reinterpret_cast<const uint8_t *>(words), why, sizeof why), c.why ? 0 : 1)
            << c.word << " " << c.value;
        EXPECT_STREQ(why, c.why ? c.why : "") << c.word << " " << c.value;
        // Through the area's check, once the front end has handed it in.
        SetupServices hooks = SetupHooks;
        SetupHooks.checkfestate = FE_CheckState;
        memcpy(Nvram->festate, words, sizeof words);
        EXPECT_EQ(NVRAM_Check(Nvram), c.why ? 0 : 1) << c.word;
        if (c.why)
            EXPECT_EQ(std::string(NVRAM_Error), std::string("the front end's state: ") + c.why);
        memset(Nvram->festate, 0, sizeof words);
        SetupHooks = hooks;
        // A refused block in use starts afresh.
        memcpy(&FeState, words, sizeof words);
        EXPECT_EQ(FE_CheckStateOrReset(), c.why ? 0 : 1);
        if (c.why)
            EXPECT_EQ(FeState.sequence + FeState.index + FeState.draft + FeState.returnid, 0);
    }
}

// Through a game save and its load: a sound block goes out and its words
// 11..30 come back; a block the check refuses is not saved at all.
TEST_F(ScreenFlow, StateThroughAGameSave) {
    SaveWorld world;
    memset(Nvram->festate, 0, sizeof Nvram->festate);
    SetupServices hooks = SetupHooks;
    SetupHooks.checkfestate = FE_CheckState;
    SAVE_FeState = reinterpret_cast<uint8_t *>(&FeState);
    FeState.sequence = SEQ_SEASONAFTER;
    FeState.index = 2;
    FeState.seasonlength = 2;
    FeState.handover[3] = 28;
    FeState.draft = 1;
    ASSERT_EQ(SAVE_Write(SAVE_SEASON, 0, "season"), 1);
    FeStateBlock saved = FeState;
    FeState.index = 1;
    FeState.seasonlength = 0;
    FeState.handover[3] = 0;
    FeState.draft = 0;
    ASSERT_EQ(SAVE_Read(SAVE_SEASON, 0), 1);
    EXPECT_EQ(FeState.index, 1);   // words before 11 stay the running flow's
    EXPECT_EQ(FeState.seasonlength, 2);
    EXPECT_EQ(FeState.handover[3], 28);
    EXPECT_EQ(FeState.draft, 1);
    EXPECT_EQ(memcmp(&FeState.league, &saved.league, sizeof(FeStateBlock) - offsetof(FeStateBlock, league)), 0);

    FeState.seasonseries = 9;
    EXPECT_EQ(SAVE_Write(SAVE_SEASON, 1, "refused"), -8);
    FeState.seasonseries = 0;
    SetupHooks = hooks;
}
