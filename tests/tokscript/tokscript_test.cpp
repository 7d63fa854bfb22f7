/*
 * Builds small token banks in memory and checks the commands the script runner gives back for
 * them. A test hands raw tokens to Bank, which registers them in the shared script table and sets
 * a cursor to the start. The test then steps with TOKSCRIPT_NextCommand, directly or through run,
 * and compares the flattened commands and arguments with a written list. Random draws come from a
 * queue the test fills, so the results are fixed.
 */
#include "tokscript/tokscript.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <vector>

#include "cmn/random.h"

namespace {

// Client commands 0..3 take 0, 1, 2 and 1 arguments.
const uint8_t Args[] = {0, 1, 2, 1};

// Building a Bank empties this queue, so a test must fill it after the Bank is made, not before.
std::deque<uint32_t> Draws;
// Once the queue is empty every further draw is 0, so a script that draws more often than the test
// planned still gets a fixed value.
uint32_t scripted() {
    if (Draws.empty()) return 0;
    const uint32_t v = Draws.front();
    Draws.pop_front();
    return v;
}

// Keeps the tokens beside the bank and cursor for as long as a test steps through them. Tokens are
// written as uint16_t and stored as int16_t, so 0xFFFD reaches the script as -3.
struct Bank {
    std::vector<int16_t> tokens;
    TokScriptBank bank = {};
    TokScriptCursor cursor = {};
    explicit Bank(std::vector<uint16_t> t) {
        for (uint16_t v : t) tokens.push_back(int16_t(v));
        TOKSCRIPT_ClearTable();
        Draws.clear();
        EXPECT_EQ(TOKSCRIPT_RegisterBank(&bank, tokens.data(), uint32_t(tokens.size()), "TEST", Args, sizeof Args), 1);
        bank.random = scripted;
        TOKSCRIPT_Restart(&cursor, &bank);
    }
    // The commands up to the end, each followed by its arguments.
    std::vector<int32_t> run(int32_t limit = 64) {
        // The limit counts commands, not values: run(3) over commands of one argument gives six
        // values. It also bounds a script that loops.
        std::vector<int32_t> out;
        for (int32_t i = 0; i < limit; ++i) {
            int16_t a[TOKSCRIPT_MAXARGS];
            const int16_t t = TOKSCRIPT_NextCommand(&cursor, &bank, a);
            // A negative result ends the script; leaving here also keeps t from indexing Args
            // below zero.
            if (t < 0) break;
            out.push_back(t);
            for (int32_t k = 0; k < Args[t]; ++k) out.push_back(a[k]);
        }
        return out;
    }
};

TEST(TokScriptBank, RegistersOneEntryPerScriptAndStopsAtTheDoubleEnd) {
    // An end token where a script should begin stops the walk. The first case therefore has no
    // script at all, and the second counts "0" and "1 5" but not the "2 1 1" after the double end.
    struct Case { std::vector<uint16_t> tokens; int32_t scripts; } cases[] = {
        {{TOK_END, 0, TOK_END}, 0},
        {{0, TOK_END, 1, 5, TOK_END, TOK_END, 2, 1, 1, TOK_END}, 2},
        {{0, TOK_END, 0}, 2},                // a last script without its end still counts
        {{}, 0},
    };
    for (const Case &c : cases) {
        Bank b(c.tokens);
        EXPECT_EQ(b.bank.scripts, c.scripts);
        EXPECT_EQ(TOKSCRIPT_TableCount(), c.scripts);
    }
    // No script: selecting script 1 leaves the empty script, whose next command is its end.
    Bank none({TOK_END, 0, TOK_END});
    int16_t a[TOKSCRIPT_MAXARGS];
    TOKSCRIPT_Select(&none.cursor, &none.bank, 1);
    EXPECT_EQ(uint16_t(TOKSCRIPT_NextCommand(&none.cursor, &none.bank, a)), TOK_LITERALEND);
}

TEST(TokScriptBank, ATableTooFullRefusesTheWholeBank) {
    TOKSCRIPT_ClearTable();
    std::vector<int16_t> many;
    // Each script is command 0 and its end token, so 300 tokens make 150 scripts.
    for (int32_t i = 0; i < 150; ++i) {
        many.push_back(0);
        many.push_back(int16_t(TOK_END));
    }
    TokScriptBank first = {}, second = {};
    ASSERT_EQ(TOKSCRIPT_RegisterBank(&first, many.data(), uint32_t(many.size()), "A", Args, 4), 1);
    // Another 150 do not fit beside the first. The refusal is whole: the second bank has no
    // scripts and the count stays at 150.
    EXPECT_EQ(TOKSCRIPT_RegisterBank(&second, many.data(), uint32_t(many.size()), "B", Args, 4), 0);
    EXPECT_EQ(second.scripts, 0);
    EXPECT_EQ(TOKSCRIPT_TableCount(), 150);
    // More than 255 scripts in one bank: the walk stops at 255.
    TOKSCRIPT_ClearTable();
    many.insert(many.end(), many.begin(), many.end());
    TokScriptBank big = {};
    EXPECT_EQ(TOKSCRIPT_RegisterBank(&big, many.data(), uint32_t(many.size()), "C", Args, 4), 0);
}

TEST(TokScriptRun, ValuesRegistersAndControlTokens) {
    // Some cases traced: the sum is 5 + (10 - 3) = 12, since an operand may itself be an
    // operation. In the skipped command, command 2 takes ADD 1 1 as one argument and 9 as the
    // other, so the next command is the 0 after them.
    struct Case { const char *what; std::vector<uint16_t> tokens; std::vector<int32_t> commands; } cases[] = {
        {"literals and registers", {TOK_SETA, 7, TOK_SETB, 0xFFFD, 2, TOK_REGA, TOK_REGB, TOK_END}, {2, 7, -3}},
        {"swap", {TOK_SETA, 1, TOK_SETB, 2, TOK_SWAP, 2, TOK_REGA, TOK_REGB, TOK_END}, {2, 2, 1}},
        {"sums nest", {1, TOK_ADD, 5, TOK_SUB, 10, 3, TOK_END}, {1, 12}},
        {"parameter", {TOK_SETP, 9, 3, TOK_REGP, TOK_END}, {3, 9}},
        {"nop reads its argument", {TOK_NOP, 1, 0, TOK_END}, {0}},
        {"if and unless", {TOK_IF, 0, 1, 1, TOK_IF, 4, 1, 2, TOK_UNLESS, 0, 1, 3, TOK_UNLESS, 2, 1, 4, TOK_END},
         {1, 2, 1, 3}},
        {"equal and different", {TOK_IFEQUAL, 2, 2, 1, 1, TOK_IFEQUAL, 2, 3, 1, 2, TOK_IFDIFFERENT, 2, 3, 1, 3,
                                 TOK_IFDIFFERENT, 4, 4, 1, 4, TOK_END},
         {1, 1, 1, 3}},
        {"a skipped prefix takes its command with it", {TOK_IF, 0, TOK_IF, 1, 1, 5, 1, 6, TOK_END}, {1, 6}},
        {"a skipped command takes its arguments", {TOK_IF, 0, 2, TOK_ADD, 1, 1, 9, 0, TOK_END}, {0}},
        {"a value token as a command ends the script", {0, TOK_REGA, 0, TOK_END}, {0}},
        {"flags", {TOK_FLAGOFF, 0, TOK_END}, {0}},
    };
    for (Case &c : cases) {
        Bank b(c.tokens);
        EXPECT_EQ(b.run(), c.commands) << c.what;
    }
    // Flag tokens are carried out on the way to the next command, so the flag is looked at after
    // each single step.
    Bank f({TOK_FLAGOFF, 0, TOK_FLAGON, 0, TOK_END});
    int16_t a[TOKSCRIPT_MAXARGS];
    TOKSCRIPT_NextCommand(&f.cursor, &f.bank, a);
    EXPECT_EQ(f.cursor.flag, 0);
    TOKSCRIPT_NextCommand(&f.cursor, &f.bank, a);
    EXPECT_EQ(f.cursor.flag, 1);
}

TEST(TokScriptRun, PercentPrefixRunsWhenTheDrawIsAtMostItsValue) {
    // The draw 199 counts like 99, and equality still runs the command: 30 runs at 30 and not at
    // 31.
    struct Case { uint16_t percent; uint32_t draw; bool runs; } cases[] = {
        {99, 99, true}, {99, 199, true}, {0, 0, true}, {0, 1, false}, {30, 30, true}, {30, 31, false},
    };
    for (const Case &c : cases) {
        Bank b({TOK_PERCENT, c.percent, 1, 8, 0, TOK_END});
        Draws = {c.draw};
        const std::vector<int32_t> want = c.runs ? std::vector<int32_t>{1, 8, 0} : std::vector<int32_t>{0};
        EXPECT_EQ(b.run(), want) << c.percent << " " << c.draw;
    }
}

TEST(TokScriptRun, GotoRestartsTheScriptAndKeepsRegisters) {
    // Script 1 counts A up through sums and jumps back to itself; script 2 is reached by number.
    Bank b({TOK_SETA, TOK_ADD, TOK_REGA, 1, 1, TOK_REGA, TOK_GOTO, 1, TOK_END, 3, 77, TOK_END});
    // A starts at 0 and each pass adds 1 before passing it to command 1. The jump keeps A, which
    // gives 1, 2, 3; a reset would give 1 three times.
    EXPECT_EQ(b.run(3), (std::vector<int32_t>{1, 1, 1, 2, 1, 3}));
    EXPECT_EQ(b.cursor.flag, 1);
    TOKSCRIPT_Select(&b.cursor, &b.bank, 2);
    EXPECT_EQ(b.run(), (std::vector<int32_t>{3, 77}));
    // Gotos outside the bank, 257 included (script 1 once narrowed to a byte), end the script.
    for (uint16_t target : {uint16_t(0), uint16_t(3), uint16_t(257), uint16_t(0xFFFF)}) {
        // This bank has scripts 1 and 2, so 0 and 3 lie just outside it. Cut to its low byte, 257
        // would be 1, and the output would repeat 1, 5 up to the limit.
        Bank g({1, 5, TOK_GOTO, target, 1, 6, TOK_END, 2, 1, 1, TOK_END});
        EXPECT_EQ(g.run(), (std::vector<int32_t>{1, 5})) << target;
    }
}

TEST(TokScriptRun, RandomUsesTheBanksSourceOnly) {
    Bank b({1, TOK_RANDOM, 10, 12, 1, TOK_RANDOM, 5, 2, TOK_END});
    Draws = {4};
    // The game's own generator state is copied to show that running the script leaves it
    // unchanged.
    const std::array<uint32_t, 6> before = RandomState;
    EXPECT_EQ(b.run(), (std::vector<int32_t>{1, 11, 1, 5}));   // 10 + 4 % 3; hi below lo answers lo
    EXPECT_EQ(RandomState, before);
    EXPECT_EQ(TOKSCRIPT_Random(&b.bank, 7, 7), 7);
    // The range holds 65536 values, a count that becomes 0 in 16 bits and could not serve as a
    // divisor.
    EXPECT_EQ(TOKSCRIPT_Random(&b.bank, -32768, 32767), -32768);   // draw 0 over the whole 16-bit range
}

TEST(TokScriptRun, HostileBanksEndTheirScript) {
    // Command 1 needs one argument, and each ADD has the next ADD as its first operand, so reading
    // it would nest 5000 deep.
    std::vector<uint16_t> deep = {1};
    for (int32_t i = 0; i < 5000; ++i) deep.push_back(TOK_ADD);
    std::vector<uint16_t> prefixes;
    for (int32_t i = 0; i < 5000; ++i) prefixes.insert(prefixes.end(), {TOK_IF, 0});
    struct Case { const char *what; std::vector<uint16_t> tokens; } cases[] = {
        {"operands nested past the bound", deep},
        {"skipped prefixes nested past the bound", prefixes},
        {"a script that only jumps to itself", {TOK_SETA, 1, TOK_GOTO, 1, TOK_END}},
    };
    // None of these reaches a command, so run's limit cannot help: the single call must give up by
    // itself and leave the cursor on the empty script.
    for (Case &c : cases) {
        Bank b(c.tokens);
        int16_t a[TOKSCRIPT_MAXARGS];
        const int16_t t = TOKSCRIPT_NextCommand(&b.cursor, &b.bank, a);
        EXPECT_LT(t, 0) << c.what;
        EXPECT_EQ(b.cursor.pos, TOKSCRIPT_EMPTY) << c.what;
    }
    // Past the bank's last token every read is the end token.
    Bank cut({2, 5});
    // Command 2 wants two arguments but only the 5 is there, so the end token is read as the
    // second one.
    EXPECT_EQ(cut.run(), (std::vector<int32_t>{2, 5, int16_t(TOK_END)}));
    EXPECT_EQ(cut.cursor.pos, TOKSCRIPT_EMPTY);
}

}  // namespace
