// The built-in bank: its scripts written here in the short notation the
// director's authors use, compiled by a small helper and compared token for
// token with the bank; the bank registers 68 scripts in 992 tokens; and the
// commands five of its scripts carry out under a fixed random state.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ballgame/random.h"
#include "ingame/gamehold.h"
#include "scene/cue.h"
#include "tokscript/tokscript.h"
#include "replayfixture.h"

namespace {

// Keeps the built-in scripts in readable form and checks the bank's token array against them.
// Compiler turns each string into 16-bit tokens, from script down through command to value, and
// the first test compares the result with AutoReplayTokens. Later tests look at registration in
// the shared script table, the source of random draws and the re-reading of a command, then play
// whole scripts through the director and compare the commands it traces. The order of the strings
// is part of the data: the first is script 1 and goto names a script by that position, so
// inserting one shifts those after it.
const char *const Listing[] = {
    "flag0; nofilter; cam -1; end",
    "nofilter; P=0; cam -1; wait rnd(300,400); p(10): goto 47; remark; wait rnd(100,300); goto 3",
    "filter; remark; if(P): end; nop21; p(33): goto 4; p(50): goto 5; goto 6",
    "cam rnd(32,34); wait rnd(300,400); goto 2",
    "camside; wait rnd(300,400); goto 2",
    "variant rnd(0,5); wait rnd(300,400); goto 2",
    "p(30): goto 11; p(30): goto 8; await -13; hold; park",
    "p(50): cue0; lockwait 10; if(leftbox): goto 9; cam 18; p(50): cam 79; goto 10",
    "cam 19; p(50): cam 80; goto 10",
    "slow 64; start -19+5; replay -2+0; await -13; hold; park",
    "p(50): cue1; lockwait 10; A=-13; cam 76; p(30): goto 12; p(60): A=-15; cam 77; p(50): cam 78; goto 12",
    "slow 64; start -19+0; replay -2+0; await A; hold; park",
    "if(contest): goto 14; ifeq(B,123): goto 16; goto rnd(15,18)",
    "lockwait 20; ifeq(B,123): goto 30; p(33): goto 30; p(50): goto 29; goto 28",
    "wait 20; cam 18; slow 128; start -19+5; replay -2+0; lockwait 50; goto 25",
    "wait 20; cam 20; slow 64; start -19+10; replay -2+0; await -16; while inplay; lockwait 30; goto 20",
    "sceneon; wait 20; cam 38; unlockflags; slow 128; start -19+10; replay -2+0; lockwait 110; sceneoff; goto 25",
    "pbphold; lockwait 25; slow 128; cam 39; startmax -20-15,-19+0; replay -20+10; cam 40; startmax -20-15,-19+0; replay -20+10; slow 64; cam 41; start -19+0; replay -20+0; start -20+0; pbprelease; replay -2+0; lockwait 80; slow 0; hold; await -16; release; slow 64; startmax -16-80,-20+20; cam 42; replay -2+0; while inplay; lockwait 30; goto 20",
    "lockwait 20; startmax -20-30,-19+5; cam A; slow 64; replay -2+0; await -16; while inplay; lockwait 30; goto 20",
    "slow 0; if(contest): goto 21; goto 22",
    "hold; await -14; release",
    "slow 0; p(70): goto 23; holdfor rnd(100,400); goto 24",
    "hold; await -18; release; holdfor rnd(20,80); cam 53; p(50): cam 22; await -13; hold; park",
    "cam 53; p(50): cam 54; await -13; hold; park",
    "slow 0; cam 49; if(A): cam 50; await -16; while inplay; lockwait 30; goto 20",
    "slow 0; if(mark(-16)): goto 27; hold; await -16; release; goto 27",
    "cam 49; if(A): cam 50; startmax -2-80,-20+20; replay -2+0; await -15; cam 0",
    "startmax -20-10,-19+5; cam 49; if(A): cam 50; replay -2+0; nop 2222; await -15; cam 0",
    "sceneon; slow 64; start -19+0; cam 38; replay -2+0; lockwait 110; sceneoff; goto 26",
    "cam 20; slow 64; start -19+10; replay -2+0; lockwait 100; goto 26",
    "clearend; lockwait 20; startmax -20-30,-19+5; B=64; goto A",
    "slow B; replay -2+0; await -17; slow 0; if(contest): end; hold; await -14; release",
    "cam 47; goto 32",
    "p(30): goto 35; cam 43; goto 32",
    "cam 46; goto 32",
    "cam 46; goto 32",
    "B=0; cam 46; goto 32",
    "cam 48; goto 32",
    "cam 44; goto 32",
    "cam 45; goto 32",
    "B=0; cam 45; goto 32",
    "lock; await -15; cam 0",
    "lockwait 20; cam 52; if(A): cam 51; await -15; cam 0",
    "ifeq(cam,76): goto 45; ifeq(cam,19): goto 46; ifeq(cam,18): goto 46; ifeq(cam,80): goto 46; ifeq(cam,79): goto 46; p(50): goto 45; goto 46",
    "cam 19; ifeq(leftbox,0): cam 18; nocam; lockwait 200",
    "cam 75; nocam; lockwait 200",
    "if(roofpark): goto 2; wait rnd(100,300); A=55; p(50): A=57; B=56; p(50): swap; cam A; trans A 1; trans B 600; sayonce; wait 500; transreset; goto 2",
    "goto rnd(49,52)",
    "filter; transreset; trans 63 50; trans 64 300; trans 61 200; trans 59 200; trans 62 300; trans 72 200; cam 63; B=2; park",
    "filter; transreset; trans 68 50; trans 69 400; trans 70 400; trans 71 300; cam 68; B=1; park",
    "filter; transreset; trans 84 50; trans 85 300; trans 86 200; trans 59 300; trans 71 300; cam 84; B=1; park",
    "filter; transreset; trans 87 50; trans 88 300; trans 62 500; trans 72 400; cam 87; B=2; park",
    "filter; transreset; trans 69 50; goto 54",
    "trans 70 400; trans 71 600; trans 72 600; trans 62 600; trans 59 600; cam 69; park",
    "goto 56",
    "nop B; cam 71; p(50): cam 72; ifeq(B,1): cam 71; ifeq(B,2): cam 72; park",
    "p(70): goto 58; if(leftbox): goto 58; cam 22; start -19+10; replay -2+0; lockwait 220; ifnot(A): goto 60; park",
    "cam 18; if(leftbox): cam 19; p(40): cam 76; start -19+10; replay -2+0; lockwait 180; if(A): goto 59; p(80): goto 60; cam 21; holdfor rnd(20,100); park",
    "cam 22; await -15; park",
    "hold; park",
    "cam 21; holdfor rnd(50,120); park",
    "lockwait 30; cam 1; p(30): cam 2; p(30): cam 5; goto 65",
    "lockwait 30; cam 3; goto 65",
    "lockwait 30; cam 4; goto 65",
    "start -2-15; replay -2+0; wait 170",
    "transreset; nop A; trans 69 50; trans 70 300; if(A): trans 81 700; ifnot(A): trans 82 700; cam 69; park",
    "nop 1111; if(A): cam 81; ifnot(A): cam 82; park",
    "nop 2222; cam 83; park",
};

// The notation: "name args" commands separated by semicolons; prefixes
// "p(v): ", "if(v): ", "ifnot(v): ", "ifeq(a,b): "; values are numbers,
// registers, conditions, rnd(lo,hi) and mark(m); "m+o" and "m-o" are a mark
// and an offset.
struct Compiler {
    // Collects the tokens of all scripts compiled so far, since the bank is one flat array; a
    // single Compiler must take the whole listing in order.
    std::vector<int16_t> out;
    // Tokens written as 0x80xx are stored signed: 0x8059 becomes -32679, far from the small
    // command numbers and from marks such as -19.
    static int16_t t(uint16_t v) { return int16_t(v); }

    // Cuts only where the separator stands outside parentheses: "5,rnd(1,2)" at commas gives "5"
    // and "rnd(1,2)". The last piece is kept even when empty, so the result has at least one part.
    static std::vector<std::string> split(const std::string &s, char at) {
        std::vector<std::string> parts;
        std::string cur;
        int32_t depth = 0;
        for (char c : s) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (c == at && depth == 0) parts.push_back(cur), cur.clear();
            else cur += c;
        }
        parts.push_back(cur);
        return parts;
    }
    // Cutting at semicolons leaves a space in front of later commands, and the lookups by exact
    // name or by the first two characters would miss with it there.
    static std::string trim(std::string s) {
        while (!s.empty() && s.front() == ' ') s.erase(s.begin());
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Appends one value, which may be several tokens: "rnd(300,400)" becomes 0x8057, 300, 400.
    // Arguments of rnd and mark go through this method again, so they may themselves be registers
    // or nested values.
    void value(std::string v) {
        v = trim(v);
        static const std::map<std::string, uint16_t> named = {
            {"A", 0x8045}, {"B", 0x8046}, {"P", 0x8047}, {"contest", 0x8048}, {"roofpark", 0x8049},
            {"inplay", 0x804A}, {"leftbox", 0x804B}, {"cam", 0x804C}};
        // Names are tried before numbers because std::stoi throws on a word; a misspelt name
        // therefore ends the test with an exception instead of compiling to something else.
        if (auto n = named.find(v); n != named.end()) return out.push_back(t(n->second));
        if (v.rfind("rnd(", 0) == 0) {
            out.push_back(t(0x8057));
            // Dropping four characters in front and one behind leaves the bare arguments: 12
            // characters of "rnd(300,400)" give the 7 of "300,400".
            for (const std::string &a : split(v.substr(4, v.size() - 5), ',')) value(a);
            return;
        }
        if (v.rfind("mark(", 0) == 0) {
            out.push_back(t(0x804D));
            return value(v.substr(5, v.size() - 6));
        }
        out.push_back(int16_t(std::stoi(v)));
    }
    void markoffset(const std::string &v) {
        // The search starts at the second character so that the mark's own minus sign is not taken
        // for the operator. In "-2-80" it stops at position 2, giving the mark -2 and the offset
        // -80; stoi accepts the sign left in front of the offset, plus or minus.
        size_t at = v.find_first_of("+-", 1);
        out.push_back(int16_t(std::stoi(v.substr(0, at))));
        out.push_back(int16_t(std::stoi(v.substr(at))));
    }
    // Appends one command with its prefixes, in the order the notation has them. Prefixes are
    // peeled off one at a time by recursion: "p(50): cam 79" becomes 0x8058, 50, 2, 79.
    void command(std::string c) {
        c = trim(c);
        static const std::map<std::string, uint16_t> prefixes = {
            {"p", 0x8058}, {"if", 0x805B}, {"ifnot", 0x805C}, {"ifeq", 0x805D}};
        size_t paren = c.find('(');
        // A parenthesis alone does not make a prefix: in "wait rnd(300,400)" the text before it is
        // "wait rnd", which is not in the table, so the command is read as a plain one below.
        if (paren != std::string::npos && prefixes.count(c.substr(0, paren))) {
            // Finds the parenthesis that matches the first one, not the next closing one;
            // "if(mark(-16)): goto 27" would otherwise lose the end of its condition.
            size_t close = paren, depth = 0;
            for (; close < c.size(); ++close) {
                depth += c[close] == '(' ? 1 : c[close] == ')' ? -1 : 0;
                if (depth == 0) break;
            }
            out.push_back(t(prefixes.at(c.substr(0, paren))));
            for (const std::string &a : split(c.substr(paren + 1, close - paren - 1), ',')) value(a);
            // The colon is looked for after the closing parenthesis, and what follows is a
            // complete command again, possibly with a prefix of its own.
            return command(c.substr(c.find(':', close) + 1));
        }
        static const std::map<std::string, uint16_t> regs = {{"A=", 0x804F}, {"B=", 0x8050}, {"P=", 0x8051}};
        // An assignment has no space to split a name at, so it is recognised by its first two
        // characters: "A=-13" becomes 0x804F, -13.
        if (auto r = regs.find(c.substr(0, 2)); r != regs.end()) {
            out.push_back(t(r->second));
            return value(c.substr(2));
        }
        std::string name = c.substr(0, c.find(' ')), rest = c.find(' ') == std::string::npos ? "" : c.substr(c.find(' ') + 1);
        // These words have tokens of their own in the 0x80xx range, while the table after them
        // holds the client commands, numbered from 0.
        static const std::map<std::string, uint16_t> own = {
            {"swap", 0x804E}, {"flag0", 0x8055}, {"end", 0x8044}, {"goto", 0x8056}, {"nop", 0x805A}};
        static const std::map<std::string, int16_t> commands = {
            {"wait", 0}, {"lockwait", 1}, {"cam", 2}, {"unlock", 4}, {"lock", 5}, {"start", 6}, {"startmax", 7},
            {"replay", 8}, {"slow", 10}, {"camside", 11}, {"variant", 12}, {"cue0", 13}, {"cue1", 14},
            {"unlockflags", 15}, {"park", 16}, {"while", 17}, {"filter", 18}, {"nofilter", 19}, {"nop21", 21},
            {"remark", 23}, {"sayonce", 24}, {"sceneoff", 25}, {"sceneon", 26}, {"hold", 27}, {"release", 28},
            {"await", 29}, {"pbphold", 30}, {"pbprelease", 31}, {"holdfor", 32}, {"clearend", 33}, {"trans", 34},
            {"transreset", 35}, {"nocam", 38}};
        if (auto o = own.find(name); o != own.end()) {
            out.push_back(t(o->second));
            // The whole rest is a single value, so "goto rnd(15,18)" works as well as "goto 4";
            // words such as swap and end have no rest and add nothing.
            if (!rest.empty()) value(rest);
            return;
        }
        // An unknown name makes at() throw, so a typing error in the listing cannot pass as a
        // command.
        int16_t cmd = commands.at(name);
        out.push_back(cmd);
        if (cmd == 6 || cmd == 8) return markoffset(rest);
        // startmax takes two mark and offset pairs: "-20-15,-19+0" becomes 7, -20, -15, -19, 0.
        if (cmd == 7) {
            for (const std::string &m : split(rest, ',')) markoffset(trim(m));
            return;
        }
        // The other commands separate their arguments by spaces, "trans 63 50" becoming 34, 63,
        // 50. An rnd must therefore be written without spaces inside, or it would be cut in two.
        std::istringstream args(rest);
        for (std::string a; args >> a;) value(a);
    }
    void script(const std::string &s) {
        // A semicolon after the last command would leave an empty one, which the command table
        // refuses with an exception.
        for (const std::string &c : split(s, ';')) command(c);
        out.push_back(t(0x8059));
    }
};

TEST(ReplayScripts, TheBankIsTheListing) {
    ASSERT_EQ(std::size(Listing), size_t(REPLAYDIR_SCRIPTS));
    Compiler c;
    for (const char *s : Listing) c.script(s);
    // Each script already closes with an end token; one more directly after it closes the bank,
    // and it counts towards the bank's size.
    c.out.push_back(int16_t(0x8059));
    ASSERT_EQ(c.out.size(), size_t(REPLAYDIR_TOKENS));
    // Stops at the first difference, because one token too many or too few shifts everything
    // behind it.
    for (size_t i = 0; i < c.out.size(); ++i) ASSERT_EQ(AutoReplayTokens[i], c.out[i]) << "token " << i;
    // Every client command the bank uses takes the arguments it is given.
    const uint8_t counts[REPLAYDIR_COMMANDS] = {1, 1, 1, 1, 0, 0, 2, 4, 2, 4, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0,
                                                1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0};
    // The compiler writes as many arguments as a string has and checks no counts, so the table of
    // counts is compared separately.
    EXPECT_EQ(memcmp(AutoReplayArgs, counts, sizeof counts), 0);
}

using BuiltInScripts = ReplayField;

TEST_F(BuiltInScripts, RegisterAsSixtyEightScripts) {
    const TokScriptBank *bank = REPLAYDIR_Bank();
    EXPECT_STREQ(bank->name, "AUTOREPLAY");
    EXPECT_EQ(bank->scripts, REPLAYDIR_SCRIPTS);
    EXPECT_EQ(bank->size, uint32_t(REPLAYDIR_TOKENS));
    EXPECT_GE(TOKSCRIPT_TableCount(), REPLAYDIR_SCRIPTS);
    // Registered once a run, however many games, and beside the figures'
    // cues in the one shared table.
    int32_t used = TOKSCRIPT_TableCount();
    // A reset for a new game must find the bank already registered and leave the table's count
    // alone.
    REPLAYDIR_Reset();
    EXPECT_EQ(TOKSCRIPT_TableCount(), used);
    const TokScriptBank *cues = MODEL_RegisterScripts();
    ASSERT_NE(cues, nullptr);
    EXPECT_GT(cues->scripts, 0);
    EXPECT_LE(TOKSCRIPT_TableCount(), TOKSCRIPT_TABLESIZE);
    EXPECT_EQ(bank->scripts, REPLAYDIR_SCRIPTS);
}

// The director's random values come from the game's generator (its draws
// are part of the game), the cues' from the library's.
TEST_F(BuiltInScripts, TheDirectorsBankDrawsFromTheGamesGenerator) {
    auto before = GameRandomState;
    int32_t v = TOKSCRIPT_Random(REPLAYDIR_Bank(), 0, 99);
    EXPECT_NE(GameRandomState, before);
    // Putting the state back lets the same draw be repeated by hand: 0 to 99 is 100 values, so the
    // result must be the raw draw modulo 100.
    GameRandomState = before;
    EXPECT_EQ(int32_t(RAND_Get() % 100), v);
}

// A command read again (the director's waits) is decided again from its
// prefixes: the cursor goes back to where they began.
TEST_F(BuiltInScripts, ACommandReadAgainIsDecidedAgain) {
    static const uint8_t args[] = {0, 1};
    // In the notation: "if(A): 1(7); 0", then the script's end and the bank's end. The table above
    // gives command 0 no argument and command 1 one.
    static const int16_t tokens[] = {int16_t(TOK_IF), int16_t(TOK_REGA), 1, 7, 0, int16_t(TOK_END), int16_t(TOK_END)};
    TokScriptBank b{};
    const int32_t used = TOKSCRIPT_TableCount();
    ASSERT_EQ(TOKSCRIPT_RegisterBank(&b, tokens, 7, "AGAIN", args, 2), 1);
    TokScriptCursor c{};
    TOKSCRIPT_Restart(&c, &b);
    c.a = 1;
    int16_t got[TOKSCRIPT_MAXARGS] = {};
    EXPECT_EQ(TOKSCRIPT_NextCommand(&c, &b, got), 1);
    EXPECT_EQ(got[0], 7);
    TOKSCRIPT_Again(&c);
    c.a = 0;   // the condition no longer holds: the guarded command is skipped
    // The prefix, command 1 and its argument 7 are all passed over. Going back only to the command
    // would have returned 1 again, whatever A holds.
    EXPECT_EQ(TOKSCRIPT_NextCommand(&c, &b, got), 0);
    EXPECT_EQ(TOKSCRIPT_TableCount(), used + 1);
}

// Filled by the trace hook, which captures nothing and so needs a place outside the fixture; run()
// empties it before each script.
std::string Trace;

// Runs a script the way the game would: its waits counted down a tick at a
// time, the marks set at the ticks given, a director replay shown frame by
// frame, until it ends or the ticks run out.
struct ScriptTraces : ReplayField {
    void SetUp() override {
        ReplayField::SetUp();
        STATLINE_ReleaseGame();
        // Writes one word per command, with its arguments as already worked out: "await A" with A
        // at -13 shows as 29(-13). A word has no space inside, which run() relies on when it
        // splits the trace again.
        ReplayDirHooks.trace = [](int32_t c, const int16_t *a, int32_t n) {
            std::string s = c < 0 ? "end" : std::to_string(c);
            for (int32_t i = 0; i < n; ++i) s += (i ? "," : "(") + std::to_string(a[i]);
            Trace += (n ? s + ")" : s) + " ";
        };
        // The expected traces rest on this state. A draw added, removed or moved in a script's
        // path can change the waits and p() choices after it.
        for (size_t k = 0; k < 6; ++k) GameRandomState[k] = 0x9E3779B9u * uint32_t(k + 7);
        REPLAY_MarkStart();
        REPLAYDIR_Mark(0, 2);
        // Many scripts start their replay from the mark -19, so it is set before any of them runs;
        // later marks come from each case's own table.
        REPLAYDIR_MarkOnce(-19);
    }
    void TearDown() override {
        STATLINE_ReleaseGame();
        ReplayField::TearDown();
    }
    // The marks map a tick to the mark set then, with 0 standing for the ball going out of play.
    // The tick limit ends scripts that would go on for good, so a trace may stop without "end".
    std::string run(int32_t script, int32_t a, int32_t b, std::map<int32_t, int32_t> marks, int32_t ticks = 3000) {
        Trace.clear();
        play(40);   // the play, recorded
        REPLAYDIR_StartAt(script, a, b);
        for (int32_t t = 0; t < ticks; ++t) {
            // Applied before the director's tick, so the script sees it in the same tick. With -16
            // at tick 60 and the ball dead at 120, "while inplay" reads true 60 times: 17(1)*60,
            // then 17(0).
            if (auto m = marks.find(t); m != marks.end()) {
                if (m->second == 0) GameArea.ball.active = 0;
                else REPLAYDIR_MarkOnce(m->second);
            }
            // Only one clock moves per tick: the replay's while one is shown, otherwise that of
            // the play.
            if (GameArea.status.replayviewing) {
                ++ReplayPlayClock;
                REPLAY_PlayTick();
            } else {
                ++head().clock;
            }
            REPLAYDIR_Tick(1);
            if (!(head().control.flags & REPLAYDIRF_RUNNING)) break;
        }
        // Runs of one command (a parked one, a tick at a time) as "c*n".
        std::istringstream in(Trace);
        std::vector<std::pair<std::string, int32_t>> runs;
        // Only neighbouring equal words are joined, so the order of commands stays visible and a
        // command that comes back later gets its own entry.
        for (std::string w; in >> w;) {
            if (!runs.empty() && runs.back().first == w) ++runs.back().second;
            else runs.push_back({w, 1});
        }
        std::string out;
        for (auto &[w, n] : runs) out += (out.empty() ? "" : " ") + w + (n > 1 ? "*" + std::to_string(n) : "");
        return out;
    }
};

TEST_F(ScriptTraces, UnderAFixedRandomState) {
    // The waits of the first case before its last add up to 2505 ticks, so the limit of 3000 falls
    // inside 0(500) and the trace ends there. The closing "19 2(-1) end" of two others matches
    // script 1, whose flag0 is a reader token and leaves no word.
    struct Case { int32_t script, a, b; std::map<int32_t, int32_t> marks; const char *trace; } cases[] = {
        // The tour: rnd waits, the remark, a named camera, a camera variant,
        // and at last (p(10)) the transition of script 47 with A and B swapped.
        {2, 0, 0, {}, "19 2(-1) 0(341) 23 0(273) 18 23 21 11 0(326) 19 2(-1) 0(354) 23 0(288) 18 23 21 12(4) 0(319) "
                      "19 2(-1) 0(316) 0(288) 2(56) 34(56,1) 34(57,600) 24 0(500)"},
        // Through script 11 (p(60) did not set A = -15) into 12's replay,
        // then the mark -13 holds and parks.
        {7, 0, 0, {{200, -13}}, "14 1(10) 2(76) 2(77) 2(78) 10(64) 6(-19,0) 8(-2,0) 29(-13) 27 16"},
        // B = 123 goes to 16: a replay, the ball in play a tick at a time,
        // then 20 and 22 into 23, whose mark -18 never comes.
        {13, 45, 123, {{60, -16}, {120, 0}},
         "0(20) 2(20) 10(64) 6(-19,10) 8(-2,0) 29(-16) 17(1)*60 17(0) 1(30) 10(0)*2 27 29(-18) 19 2(-1) end"},
        {18, 0, 0, {{10, -20}, {300, -16}, {400, 0}, {700, -14}},
         "30 1(25) 10(128) 2(39) 7(-20,-15,-19,0) 8(-20,10) 2(40) 7(-20,-15,-19,0) 8(-20,10) 10(64) 2(41) 6(-19,0) "
         "8(-20,0) 6(-20,0) 31 8(-2,0) 1(80) 10(0) 27 29(-16) 28 10(64) 7(-16,-80,-20,20) 2(42) 8(-2,0) 17(1)*100 "
         "17(0) 1(30) 10(0)*2 27 29(-18) 19 2(-1) end"},
        // One of the four batter-up flights (rnd(49,52)), parked on its last camera.
        {48, 0, 0, {}, "18 35 34(87,50) 34(88,300) 34(62,500) 34(72,400) 2(87) 16"},
    };
    for (const Case &c : cases) {
        std::string got = run(c.script, c.a, c.b, c.marks);
        EXPECT_EQ(got, c.trace) << "script " << c.script;
        // All cases share one test body, so the fixture is rebuilt by hand to give each the same
        // random state and marks. The last SetUp pairs with the TearDown that googletest itself
        // calls.
        TearDown();
        SetUp();
    }
}

}  // namespace
