/*
 * Checks the text tables from raw file bytes to the language in use. GEN_TextTable builds the
 * files, LANG_ParseTable is tried on them in memory, and the LangInstall tests then load them from
 * a scratch install by file name. The last test reads the text sources themselves and checks their
 * counts and that the Spanish texts fit their entries. A table slot with no text reads "E", and a
 * failure leaves its reason in LANG_Error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "fixture.h"
#include "shell/lang.h"
#include "support/testpaths.h"

namespace {

// Each text carries its own index, so a text found in the wrong slot shows which one it was.
std::vector<std::string> numbered(int32_t count, const char *prefix) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(i));
    return texts;
}

// A file that does not exist reads as no bytes. ChoosingTheLanguage relies on this to check that
// no zlang.dat was written.
std::vector<uint8_t> readfile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct LangInstall : ::testing::Test {
    ScratchInstall scratch;
    // The scratch install is a member, so its registry store already exists when the folders are
    // read from it.
    void SetUp() override { ASSERT_EQ(PATH_ReadInstall(0), 1); }
    void put(const std::string &name, const std::vector<uint8_t> &bytes) {
        ASSERT_TRUE(TOOL_WriteFile(scratch.data(name).c_str(), bytes));
    }
};

}  // namespace

TEST(LangTable, ShortLongAndRefusedFiles) {
    TextEntry table[5];
    auto three = GEN_TextTable({"zero", "one", "two"});
    // Three texts in a table of five: the two slots left over are filled with "E" and the load
    // still counts as good.
    EXPECT_EQ(LANG_ParseTable(three.data(), uint32_t(three.size()), table, 5), 1);
    const char *want[5] = {"zero", "one", "two", "E", "E"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(table[i], want[i]);

    auto seven = GEN_TextTable(numbered(7, "t"));
    // Seven texts in a table of five also succeed; the last two are dropped.
    EXPECT_EQ(LANG_ParseTable(seven.data(), uint32_t(seven.size()), table, 5), 1);
    EXPECT_STREQ(table[4], "t4");

    // Bad files: an offset outside the file, a text without its NUL, a text
    // longer than an entry, a table running past the end, nothing at all.
    auto outside = three;
    // The file opens with one four-byte offset per text, low byte first, so byte 4 belongs to text
    // 1 and moves its start to 240.
    outside[4] = 0xF0;
    auto nonul = three;
    nonul.pop_back();
    // An entry holds 126 bytes with its NUL. 126 characters are one too many, while the 125 of the
    // next table just fit.
    auto toolong = GEN_TextTable({"a", std::string(LANG_ENTRYSIZE, 'x')});
    auto fits = GEN_TextTable({"a", std::string(LANG_ENTRYSIZE - 1, 'x')});
    // The first offset is 64 in a file of 10 bytes, so even the list of offsets would run past the
    // end.
    std::vector<uint8_t> pasttheend = {0x40, 0, 0, 0, 8, 0, 0, 0, 'a', 0};
    std::vector<uint8_t> negative = {0xFC, 0xFF, 0xFF, 0xFF};
    struct Bad { std::vector<uint8_t> *bytes; const char *fault; } bads[] = {
        {&outside, "text 1 starts at byte 240, past its end"},
        {&nonul, "text 2 has no end"},
        {&toolong, "text 1 has 126 characters, more than the 125"},
        {&pasttheend, "text 0 starts at byte 64, past its end at byte 10"},
    };
    for (auto [bad, fault] : bads) {
        // An old text is put in first, because a refused file must clear the table to "E" and not
        // leave earlier wording behind.
        memcpy(table[0], "keep", 5);
        EXPECT_EQ(LANG_ParseTable(bad->data(), uint32_t(bad->size()), table, 5), 0);
        for (auto &entry : table) EXPECT_STREQ(entry, "E");
        EXPECT_NE(strstr(LANG_Error, fault), nullptr) << LANG_Error;
    }
    EXPECT_EQ(LANG_ParseTable(fits.data(), uint32_t(fits.size()), table, 2), 1);
    EXPECT_EQ(strlen(table[1]), LANG_ENTRYSIZE - 1);
    // A table that says it has no entries, or fewer than none, fills "E".
    EXPECT_EQ(LANG_ParseTable(negative.data(), 4, table, 5), 1);
    EXPECT_STREQ(table[0], "E");
    EXPECT_EQ(LANG_ParseTable(nullptr, 0, table, 5), 1);
    EXPECT_STREQ(table[4], "E");
}

TEST_F(LangInstall, TablesLoadByLanguageAndKeepTheirAddresses) {
    put("zfetext.eng", GEN_TextTable(numbered(LANG_FECOUNT, "fe")));
    put("zfetext.spa", GEN_TextTable(numbered(LANG_FECOUNT, "es")));
    put("zhlptext.eng", GEN_TextTable(numbered(10, "help")));
    // Taken before any load. Both languages must be written into the same storage, or a pointer
    // held from earlier would show old text.
    const char *kept = FeTextTable[1021];
    LANG_LoadFrontEnd(LANG_SPANISH);
    EXPECT_EQ(LANG_Current(), LANG_SPANISH);
    EXPECT_STREQ(kept, "es1021");
    LANG_LoadFrontEnd(LANG_ENGLISH);
    EXPECT_STREQ(kept, "fe1021");
    EXPECT_EQ(kept, FeTextTable[1021]);

    LANG_LoadFrontEnd(2);   // no such language: nothing changes
    EXPECT_EQ(LANG_Current(), LANG_ENGLISH);
    EXPECT_STREQ(kept, "fe1021");

    EXPECT_EQ(LANG_LoadHelp(LANG_ENGLISH), 1);
    EXPECT_STREQ(HelpTextTable[9], "help9");
    // A refused file is named with its fault.
    auto cut = GEN_TextTable(numbered(10, "help"));
    // Takes "p9" and the NUL from the last text, leaving "hel" with no end.
    cut.resize(cut.size() - 3);
    put("zhlptext.spa", cut);
    EXPECT_EQ(LANG_LoadHelp(LANG_SPANISH), 0);
    EXPECT_NE(strstr(LANG_Error, "zhlptext.spa is refused: text 9 has no end"), nullptr) << LANG_Error;
    EXPECT_EQ(LANG_LoadHelp(LANG_ENGLISH), 1);
    // The file has ten texts, 0 to 9, so slot 10 is the first one filled.
    EXPECT_STREQ(HelpTextTable[10], "E");
    EXPECT_EQ(LANG_LoadInGame(LANG_SPANISH), 0);   // missing file
    EXPECT_NE(strstr(LANG_Error, "zigtext.spa is missing"), nullptr) << LANG_Error;
    EXPECT_STREQ(GameTextTable[0], "E");
    EXPECT_STREQ(GameTextTable[LANG_GAMECOUNT - 1], "E");
    // The failed Spanish help and game loads have not changed the current language.
    EXPECT_EQ(LANG_Current(), LANG_ENGLISH);
}

TEST_F(LangInstall, ChoosingTheLanguage) {
    using Values = std::vector<std::pair<std::string, std::string>>;
    Values base = GEN_DefaultInstallValues(scratch.root + "/install");
    // Gives the default values with "Language" replaced, or left out for a null pointer.
    auto with = [&](const char *language) {
        Values v;
        for (auto &p : base)
            if (p.first != "Language") v.push_back(p);
        if (language) v.emplace_back("Language", language);
        return v;
    };
    // A zlang.dat decides before the registry does, and is not rewritten. Without one, a registry
    // value that can be read is used and saved, even when it is not recognised: "Spanish" with a
    // capital gives 0, and that 0 is written.
    struct Case { std::string registry; std::vector<uint8_t> zlang; bool haszlang; int32_t want; bool written; } cases[] = {
        {"s:spanish", {}, false, 1, true},
        {"s:Spanish", {}, false, 0, true},
        {"s:english", {}, false, 0, true},
        {"", {}, false, 0, false},   // no value
        {"s:" + std::string(64, 's'), {}, false, 0, false},   // longer than 64 bytes
        {"s:spanish", {1, 0, 0, 0}, true, 1, false},
        {"s:spanish", {7, 0, 0, 0}, true, 0, false},
        {"s:spanish", {1, 0, 0}, true, 0, false},                       // short: no registry
        {"s:spanish", {1, 0, 0, 0, 9}, true, 1, false},                 // the first word counts
    };
    for (auto &c : cases) {
        const std::string &registry = c.registry;
        scratch.store(with(registry.empty() ? nullptr : registry.c_str()));
        // The previous case may have saved its choice here, and that would decide this one.
        std::filesystem::remove(scratch.data("zlang.dat"));
        if (c.haszlang) put("zlang.dat", c.zlang);
        EXPECT_EQ(LANG_Choose(), c.want) << registry;
        EXPECT_EQ(LANG_Current(), c.want);
        auto after = readfile(scratch.data("zlang.dat"));
        if (c.written)
            EXPECT_EQ(after, (std::vector<uint8_t>{uint8_t(c.want), 0, 0, 0})) << registry;
        else
            EXPECT_EQ(after, c.zlang) << registry;   // left as it was, rewritten never
    }
    EXPECT_EQ(LANG_Save(1), 1);
    // The language is stored as one four-byte word, low byte first.
    EXPECT_EQ(readfile(scratch.data("zlang.dat")), (std::vector<uint8_t>{1, 0, 0, 0}));
}

// The text sources give every table its count and both languages, and the
// ids that screens are known to show their wording.
TEST(LangSources, DefaultTablesAreCompleteInBothLanguages) {
    std::string dir = testsourcedir() + "/tools/text/";
    struct Source { const char *file; int32_t count; std::vector<int32_t> named; } sources[] = {
        {"zfetext.txt", LANG_FECOUNT, {0, 1, 2, 3, 4, 6, 7, 8, 93, 380, 512, 945, 1021, 1022, 1034}},
        {"zigtext.txt", LANG_GAMECOUNT, {48, 161, 411, 414, 435, 436}},
        {"zhlptext.txt", LANG_HELPCOUNT, {178, 181, 182, 183}},
    };
    for (auto &s : sources) {
        std::vector<std::string> english, spanish;
        std::string error;
        ASSERT_TRUE(GEN_ReadTextSource(dir + s.file, 0, english, error)) << error;
        ASSERT_TRUE(GEN_ReadTextSource(dir + s.file, 1, spanish, error)) << error;
        // The ids below index these lists directly, so a wrong count has to stop the test first.
        ASSERT_EQ(int32_t(english.size()), s.count);
        for (int32_t id : s.named) {
            // More than one character rules out the filler "E" as well as an empty text.
            EXPECT_GT(english[id].size(), 1u) << s.file << " " << id;
            EXPECT_GT(spanish[id].size(), 1u) << s.file << " " << id;
        }
        TextEntry *table = new TextEntry[s.count];
        auto bytes = GEN_TextTable(spanish);
        // Parsing succeeds only if every Spanish text fits its entry, so a translation that is too
        // long fails here.
        EXPECT_EQ(LANG_ParseTable(bytes.data(), uint32_t(bytes.size()), table, s.count), 1);
        delete[] table;
    }
}
