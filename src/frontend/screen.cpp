/*
 * Walks the front end from screen to screen. SCREEN_PickSequence turns the game mode into a list
 * and a position in it, and SCREEN_RunLoop then runs whatever FeState names as next until a screen
 * finishes the sequence. While it runs, a screen calls SCREEN_Next, SCREEN_Back or SCREEN_Select,
 * and these only write FeState; the loop makes the actual call through ScreenTable. FE_AfterGame
 * passes a finished game's result to the contest, season or playoff services. Faults end in
 * FeFlowExit, which may return when it has been replaced, so the code after each fault still has
 * to leave FeState usable.
 */
#include "frontend/screen.h"

#include <cstdio>
#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/abort.h"
#include "cmn/refuse.h"
#include "data/nvram.h"
#include "data/topten.h"
#include "frontend/femain.h"
#include "league/playoff.h"
#include "league/schedule.h"
#include "saves/slots.h"

FeStateBlock FeState;
int32_t FePostedMark = 0;

namespace {

// FeFlowExit is a plain function pointer, so the noreturn promise made here is lost to its
// callers.
[[noreturn]] void endprogram() { exitprogram(); }

// The lists hold screen ids, not table indexes: id 2 runs ScreenTable[1]. SCREEN_PickSequence
// enters some of them at fixed positions, so inserting an id near the front of a list also means
// changing the index used there.
const int32_t Exhibition[] = {1, 2, -1};
const int32_t ExhibitionAfter[] = {1, 36, -1};
const int32_t NetworkA[] = {1, 11, 12, -1};
const int32_t NetworkB[] = {1, 11, 13, 12, -1};
const int32_t NetContestA[] = {1, 11, 14, -1};
const int32_t NetContestB[] = {1, 11, 13, 14, -1};
const int32_t Single[] = {1, -1};
const int32_t Playoffs[] = {1, 16, 22, 38, -1};
const int32_t PlayoffsAfter[] = {1, 36, 22, 38, -1};
const int32_t NewSeason[] = {1, 20, 32, 30, 21, 38, -1};
const int32_t SeasonAfter[] = {1, 36, 21, 38, -1};
const int32_t SeasonEnd[] = {1, 23, 31, 22, 38, -1};
const int32_t ContestB[] = {1, 25, 18, -1};
const int32_t Contest[] = {1, 18, 24, 25, -1};

bool validsequence(int32_t sequence) { return sequence >= 0 && sequence < FE_SEQUENCES; }

}  // namespace

void (*FeFlowExit)() = endprogram;
FeFlowServices FeFlow = {SCHEDULE_PostGameResult, PLAYOFF_SelectFormat, PLAYOFF_RecordResult, TOPTEN_Insert,
                         GAMESETUP_DemoGame};

// Indexed by the SEQ_ numbers, so the order here must match that enum. Slots 6 and 14 to 16 share
// the one-screen list.
const int32_t *const ScreenSequence[FE_SEQUENCES] = {
    Exhibition, ExhibitionAfter, NetworkA, NetworkB, NetContestA, NetContestB, Single, Playoffs, PlayoffsAfter,
    NewSeason,  SeasonAfter,     SeasonEnd, ContestB, Contest,    Single,      Single, Single,
};

// Counts up to the -1 mark: NewSeason gives 6. An invalid number gives 0 rather than reading
// outside the table.
int32_t SCREEN_SequenceLength(int32_t sequence) {
    if (!validsequence(sequence))
        return 0;
    int32_t n = 0;
    while (ScreenSequence[sequence][n] != -1)
        ++n;
    return n;
}

namespace {

// The flow's faults: the running screen and what went wrong, then the exit
// path. A silent end would hide an authoring slip in a screen.
bool fault(const char *what, int32_t value) {
    // Flushed before the exit call, since that call normally does not come back. The false
    // returned afterwards reaches callers as 0, the same answer as a step that selected nothing.
    fprintf(stderr, "velmora: screen %d: %s %d; the program ends\n", FeState.runningid, what, value);
    fflush(stderr);
    FeFlowExit();
    return false;
}

}  // namespace

int32_t FE_CheckState(const uint8_t *block, char *why, uint32_t size) {
    // The caller's block is raw bytes, so it is copied into a real structure instead of being read
    // in place, where its alignment is not assured.
    FeStateBlock s;
    memcpy(&s, block, sizeof s);
    const struct {
        const char *name;
        int32_t value;
    } ids[] = {{"return screen", s.returnfunction}, {"return id", s.returnid}, {"running id", s.runningid},
               {"next screen", s.nextfunction},     {"next id", s.nextid}};
    // 0 passes here because it means that no screen is set; SCREEN_Select is stricter and takes
    // only 1 to 42.
    for (auto &id : ids)
        if (id.value < 0 || id.value > FE_SCREENS)
            return CMN_Refuse(why, size, "the %s %d is no screen", id.name, id.value);
    if (!validsequence(s.sequence))
        return CMN_Refuse(why, size, "the screen list %d does not exist", s.sequence);
    // An index equal to the length is accepted: SCREEN_Next leaves it on the end mark when a
    // sequence finishes. The list number is checked first because the length of an unknown list is
    // 0.
    if (s.index < 0 || s.index > SCREEN_SequenceLength(s.sequence))
        return CMN_Refuse(why, size, "position %d is past the end of screen list %d", s.index, s.sequence);
    if (s.finished != 0 && s.finished != 1)
        return CMN_Refuse(why, size, "the finished word is %d", s.finished);
    const struct {
        const char *name;
        int32_t value, most;
    } options[] = {{"season length", s.seasonlength, 3},
                   {"season innings", s.seasoninnings, 4},
                   {"season series", s.seasonseries, 3},
                   {"draft", s.draft, 1}};
    for (auto &o : options)
        if (o.value < 0 || o.value > o.most)
            return CMN_Refuse(why, size, "the %s option %d is outside 0..%d", o.name, o.value, o.most);
    return 1;
}

int32_t FE_CheckStateOrReset() {
    char why[128];
    if (FE_CheckState(reinterpret_cast<const uint8_t *>(&FeState), why, sizeof why))
        return 1;
    fprintf(stderr, "velmora: warning: the front end's state is refused (%s); it starts afresh\n", why);
    // After the reset no screen is selected, so SCREEN_PickSequence or SCREEN_Select has to come
    // before SCREEN_RunLoop, or the loop faults at once.
    FeState = FeStateBlock{};
    return 0;
}

void SCREEN_Select(int32_t id) {
    if (id < 1 || id > FE_SCREENS) {
        fault("selected the screen id", id);
        return;
    }
    // Both words are set together: the loop runs the screen from nextfunction and takes its
    // runningid from nextid.
    FeState.nextfunction = id;
    FeState.nextid = id;
}

int32_t SCREEN_GetReturn() { return FeState.returnid; }

int32_t SCREEN_Next() {
    if (!validsequence(FeState.sequence))
        return fault("stepped along the screen list", FeState.sequence);
    const int32_t *list = ScreenSequence[FeState.sequence];
    // Already at the end mark: the position stays there rather than run
    // past the list.
    if (FeState.index < 0 || FeState.index >= SCREEN_SequenceLength(FeState.sequence)) {
        FeState.finished = 1;
        return 0;
    }
    // In Exhibition, index 0 moves to 1 and selects screen 2; the next call moves to 2, finds -1
    // and finishes without selecting anything.
    ++FeState.index;
    if (list[FeState.index] == -1) {
        FeState.finished = 1;
        return 0;
    }
    SCREEN_Select(list[FeState.index]);
    return 1;
}

int32_t SCREEN_Back() {
    if (!validsequence(FeState.sequence))
        return fault("stepped along the screen list", FeState.sequence);
    if (FeState.index <= 0)
        return 0;
    int32_t length = SCREEN_SequenceLength(FeState.sequence);
    // From the end mark this steps to the last real screen. The other branch brings an index
    // beyond the mark back to that same screen.
    FeState.index = FeState.index > length ? length - 1 : FeState.index - 1;
    SCREEN_Select(ScreenSequence[FeState.sequence][FeState.index]);
    return 1;
}

void SCREEN_PickSequence(int32_t fresh) {
    // Clearing runningid makes the first screen see a return id of 0, so no screen of the previous
    // run counts as its opener.
    FeState.returnfunction = FeState.returnid = FeState.runningid = 0;
    FeState.finished = FeState.demo = 0;
    int32_t sequence = SEQ_EXHIBITION, index = 0;
    switch (GameSetupBlock.mode) {
    case 0:
        if (GameSetupBlock.gametype == GAMETYPE_CONTEST && !fresh) {
            // With results to show: the results screen; otherwise the
            // set-up screen, not the list's end mark.
            sequence = SEQ_CONTEST;
            // In the Contest list, index 2 is screen 24 and index 1 is screen 18.
            index = GameArea.contestblock.setup[3] == 1 ? 2 : 1;
        } else if ((GameSetupBlock.gametype == GAMETYPE_EXHIBITION || GameSetupBlock.gametype == GAMETYPE_ALLSTAR) &&
                   !fresh) {
            sequence = SEQ_EXHIBITIONAFTER, index = 1;
        }
        break;
    case 1:
        // A fresh season enters at index 4, screen 21, passing over screens 20, 32 and 30; after a
        // game it enters at screen 36.
        if (fresh)
            sequence = SEQ_NEWSEASON, index = 4;
        else
            sequence = SEQ_SEASONAFTER, index = 1;
        break;
    case 2:
        // The format is selected before any playoff screen can run, for a fresh entry as well as
        // after a game.
        FeFlow.selectformat(PLAYOFF_Bracket());
        if (fresh)
            sequence = SEQ_PLAYOFFS, index = 2;
        else
            sequence = SEQ_PLAYOFFSAFTER, index = 1;
        break;
    case 3:
        sequence = SEQ_SINGLEB;
        break;
    }
    // A pending replay overrides whatever the mode chose and starts at screen 1. It is freed here,
    // so it has this effect once.
    if (SAVE_GetReplay()) {
        SAVE_FreeReplay();
        sequence = SEQ_EXHIBITION, index = 0;
    }
    FeState.sequence = sequence;
    FeState.index = index;
    SCREEN_Select(ScreenSequence[sequence][index]);
}

// Needs a screen already selected. The finished word is tested only after a screen has run, so at
// least one runs even if the word was set on entry.
int32_t SCREEN_RunLoop() {
    // The screens work on these copies of the teams and the innings option; they are written back
    // below, also when a fault breaks the loop.
    GameArea.status.teams[0] = GameSetupBlock.sideteam[0];
    GameArea.status.teams[1] = GameSetupBlock.sideteam[1];
    GameSetupBlock.inningsoption = GameSetupBlock.inningskept;
    do {
        int32_t previous = FeState.runningid;
        int32_t function = FeState.nextfunction;
        FeState.runningid = FeState.nextid;
        // Cleared before the call so that a screen which returns without choosing a successor can
        // be told apart from one that did.
        FeState.nextfunction = FeState.nextid = 0;
        if (function < 1 || function > FE_SCREENS) {
            fault("was to run, but no next screen was chosen: screen id", function);
            break;
        }
        // The return id is the screen that ran before this one while this
        // one runs, so a screen can go back to the screen that opened it.
        FeState.returnid = previous;
        ScreenTable[function - 1].run();
        FeState.returnfunction = function;
        // Finishing needs no successor; a finished word of 1 ends the loop even if a next screen
        // was also selected.
        if (!FeState.finished && !FeState.nextfunction) {
            fault("returned without choosing the next screen; screen list", FeState.sequence);
            break;
        }
    } while (!FeState.finished);
    GameArea.replay = 0;
    GameSetupBlock.sideteam[0] = GameArea.status.teams[0];
    GameSetupBlock.sideteam[1] = GameArea.status.teams[1];
    GameSetupBlock.inningskept = GameSetupBlock.inningsoption;
    // Runs after the copying back, so the demo set-up has the last word on those settings.
    if (FeState.demo)
        FeFlow.demogame();
    return 1;
}

int32_t FE_AfterGame() {
    // The contest is tested before the mode, so its result goes to the top ten and never to the
    // season or playoff services.
    if (GameSetupBlock.gametype == GAMETYPE_CONTEST) {
        ContestBlock &c = GameArea.contestblock;
        FeFlow.topten(c.result, c.setup, reinterpret_cast<const uint8_t *>(c.names));
        return 0;
    }
    if (GameSetupBlock.mode == 1) {
        int32_t code = FeFlow.postgame();
        // Codes 1 and 2 both close the season: the mode returns to 0 and the caller gets 5. Codes
        // 3 and 4 pass through unchanged, and anything else becomes 0.
        if (code == 1 || code == 2) {
            GameSetupBlock.gametype = 0;
            GameSetupBlock.seasonactive = 0;
            GameSetupBlock.mode = 0;
            return 5;
        }
        return code == 3 || code == 4 ? code : 0;
    }
    if (GameSetupBlock.mode == 2) {
        PlayoffBracket *b = PLAYOFF_Bracket();
        // The format is selected again before the result is recorded in the same bracket.
        FeFlow.selectformat(b);
        FeFlow.recordresult(b);
    }
    return 0;
}
