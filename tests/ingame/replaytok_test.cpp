// The token-script reader on small banks of its own: selection, values and
// prefixes, gotos, the random draws, and the bounds that make any bank end.
#include <gtest/gtest.h>

#include <vector>

#include "ballgame/random.h"
#include "ingame/replaydir.h"
#include "ingame/replaytok.h"

namespace {

constexpr int16_t t(uint16_t v) { return int16_t(v); }
const int16_t END = t(0x8059), END0 = t(0x8044), REGA = t(0x8045), SETA = t(0x804F), SETB = t(0x8050);
const int16_t ADD = t(0x8052), GOTO = t(0x8056), RND = t(0x8057), PROB = t(0x8058), IF = t(0x805B), IFEQ = t(0x805D);
const uint8_t Args[3] = {0, 1, 2};   // command 0 takes none, 1 one, 2 two

std::vector<uint32_t> Draws;
size_t Drawn;
uint32_t scripted() { return Drawn < Draws.size() ? Draws[Drawn++] : 0; }

struct Bank {
    std::vector<int16_t> tokens;
    ReplayTokBank bank{};
    ReplayCursor cursor{};
    int16_t args[REPLAYTOK_MAXARGS] = {};
    explicit Bank(std::vector<int16_t> tk) : tokens(std::move(tk)) {
        bank = {.name = "TEST", .tokens = tokens.data(), .count = uint32_t(tokens.size()), .argcounts = Args,
                .commands = 3, .scripts = 0, .first = 0, .random = scripted, .condition = nullptr};
        Drawn = 0;
        Draws.clear();
    }
    bool registered() { return REPLAYTOK_RegisterBank(&bank) != 0; }
    int16_t next() { return REPLAYTOK_NextCommand(&cursor, &bank, args); }
    // The commands until the script ends, as "c(a,b)" words.
    std::string run(int32_t script) {
        REPLAYTOK_Select(&cursor, &bank, script);
        std::string out;
        for (int32_t n = 0; n < 50; ++n) {
            int16_t c = next();
            if (c < 0) return out + "end";
            out += std::to_string(c);
            for (int32_t i = 0; i < Args[c]; ++i) out += (i ? "," : "(") + std::to_string(args[i]);
            out += Args[c] ? ") " : " ";
        }
        return out + "...";
    }
};

TEST(ReplayTok, ScriptsSelectionAndValues) {
    Bank b({
        // 1: A=5; 2(A, 3+4); if(0): if(1): 0; 1(9)  -> the outer skip takes the inner prefix and its command
        SETA, 5, 2, REGA, ADD, 3, 4, IF, 0, IF, 1, 0, 1, 9, END,
        // 2: B=1; ifeq(A,5): 0; goto 3
        SETB, 1, IFEQ, REGA, 5, 0, GOTO, 3, END,
        // 3: 1(A); end; 0
        1, REGA, END0, 0, END,
        END,
        99, END,   // after the bank's end: never a script
    });
    ASSERT_TRUE(b.registered());
    EXPECT_EQ(b.bank.scripts, 3);
    EXPECT_EQ(b.run(1), "2(5,7) 1(9) end");
    // Registers keep their values across gotos.
    EXPECT_EQ(b.run(2), "0 1(5) end");
    EXPECT_EQ(b.run(4), "end") << "a script past the count resets the cursor";
    EXPECT_EQ(b.cursor.script, 0);
    EXPECT_EQ(b.run(0), "end");
    EXPECT_EQ(b.run(300), "end") << "not narrowed to a script number of 8 bits";
}

TEST(ReplayTok, GotosAreCheckedAndEnd) {
    Bank b({
        // 1: 1(A); A=A+1; ifeq(A,3): goto 2; goto 1   (restarts at its first token)
        1, REGA, SETA, ADD, REGA, 1, IFEQ, REGA, 3, GOTO, 2, GOTO, 1, END,
        GOTO, 0, END,     // 2: goto 0
        GOTO, 259, END,   // 3: goto 259 (3 in eight bits)
        GOTO, 4, END,     // 4: goto itself with no command in between
        END,
    });
    ASSERT_TRUE(b.registered());
    b.cursor.a = 0;
    EXPECT_EQ(b.run(1), "1(0) 1(1) 1(2) end");
    EXPECT_EQ(b.run(3), "end");
    EXPECT_EQ(b.run(4), "end") << "a loop of gotos ends the script";
}

TEST(ReplayTok, RandomValuesAndProbabilities) {
    Bank b({1, RND, 10, 12, 1, RND, 7, 7, 1, RND, 9, 3, END, PROB, 0, 0, END, PROB, 99, 0, END, END});
    ASSERT_TRUE(b.registered());
    Draws = {5};
    EXPECT_EQ(b.run(1), "1(12) 1(7) 1(9) end") << "10 + 5 mod 3; lo = hi and hi below lo draw nothing";
    EXPECT_EQ(Drawn, 1u);
    // p(0) runs one time in a hundred, p(99) always.
    for (int32_t p = 0; p < 2; ++p) {
        int32_t ran = 0;
        for (uint32_t r = 0; r < 100; ++r) {
            Draws = {r * 7 + 300};
            Drawn = 0;
            if (b.run(2 + p) == "0 end") ++ran;
        }
        EXPECT_EQ(ran, p ? 100 : 1) << "p(" << (p ? 99 : 0) << ")";
    }
    EXPECT_EQ(REPLAYTOK_Random(&b.bank, 4, -20), 4);
    EXPECT_EQ(REPLAYTOK_Random(&b.bank, -32768, 32767), -32768) << "the whole range, no overflow";
}

TEST(ReplayTok, AnyBankEnds) {
    // Values nested past any depth: the script ends, the stack is not used up.
    std::vector<int16_t> deep = {1};
    for (int32_t i = 0; i < 20000; ++i) deep.push_back(ADD);
    deep.push_back(END);
    deep.push_back(END);
    Bank d(deep);
    ASSERT_TRUE(d.registered());
    EXPECT_EQ(d.run(1), "end");
    // Prefixes in front of prefixes, likewise.
    std::vector<int16_t> prefixes;
    for (int32_t i = 0; i < 20000; ++i) prefixes.push_back(IF), prefixes.push_back(0);
    prefixes.push_back(0);
    prefixes.push_back(END);
    prefixes.push_back(END);
    Bank p(prefixes);
    ASSERT_TRUE(p.registered());
    EXPECT_EQ(p.run(1), "end");
    // A script whose bank ends in its middle.
    Bank cut({1});
    ASSERT_TRUE(cut.registered());
    EXPECT_EQ(cut.run(1), "1(-32679) end") << "the missing argument reads as the end token";
}

TEST(ReplayTok, RegistrationStopsAtTheTable) {
    Bank none({END, 0, END});
    ASSERT_TRUE(none.registered());
    EXPECT_EQ(none.bank.scripts, 0) << "a first end token ends the bank";
    EXPECT_EQ(none.run(1), "end");
    std::vector<int16_t> many;
    for (int32_t i = 0; i < 300; ++i) many.push_back(0), many.push_back(END);
    many.push_back(END);
    int32_t used = REPLAYTOK_TableUsed();
    Bank big(many);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(big.registered());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no room"), std::string::npos);
    EXPECT_EQ(REPLAYTOK_TableUsed(), used);
    EXPECT_EQ(big.run(1), "end");
}

TEST(ReplayTok, TheDirectorsBankDrawsFromTheGamesGenerator) {
    REPLAYDIR_Register();
    auto before = GameRandomState;
    int32_t v = REPLAYTOK_Random(REPLAYDIR_Bank(), 0, 99);
    EXPECT_NE(GameRandomState, before);
    GameRandomState = before;
    EXPECT_EQ(int32_t(RAND_Get() % 100), v);
}

}  // namespace
