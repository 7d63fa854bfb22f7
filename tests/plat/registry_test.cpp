// The registry store: values written by the writer are read back whole, a
// missing value reads as missing, a too-small buffer is an error, and a store
// that cannot be understood is refused and left as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "plat/registry.h"

namespace {

// Gives each test its own store in a new temporary folder, found through VELMORA_REGISTRY. The sub
// folder is not created here, so the first write has to make it.
struct Store : testing::Test {
    std::string folder, file;
    void SetUp() override {
        // Must be a writable array, because mkdtemp puts the real name in place of the X
        // characters.
        char pattern[] = "/tmp/velmora-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/sub/registry";
        setenv("VELMORA_REGISTRY", file.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VELMORA_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        EXPECT_FALSE(ec) << ec.message();
    }
    // Returns the raw bytes, NULs included, or an empty string when the file cannot be opened.
    std::string contents() {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

const char *const Key = "SOFTWARE\\Korvex\\Velmora";

TEST_F(Store, WrittenValuesReadBackWhole) {
    ASSERT_EQ(plat_regsetstring(REG_LOCALMACHINE, Key, "Install Dir", "C:\\Games\\Velmora"), REG_OK);
    ASSERT_EQ(plat_regsetnumber(REG_LOCALMACHINE, Key, "Video", 1), REG_OK);
    ASSERT_EQ(plat_regsetstring(REG_LOCALMACHINE, Key, "Empty", ""), REG_OK);
    // The same key and name under the other root must stay a separate value; both are read back
    // below.
    ASSERT_EQ(plat_regsetstring(REG_CURRENTUSER, Key, "Install Dir", "elsewhere"), REG_OK);
    // Rewriting replaces the value; names and keys ignore case.
    ASSERT_EQ(plat_regsetnumber(REG_LOCALMACHINE, "software\\korvex\\VELMORA", "video", 0xFFFFFFFF), REG_OK);

    PlatRegKey *key = nullptr;
    ASSERT_EQ(plat_regopenkey(REG_LOCALMACHINE, Key, &key), REG_OK);
    char text[130];
    EXPECT_EQ(plat_regquerystring(key, "INSTALL DIR", text, sizeof text), REG_OK);
    EXPECT_STREQ(text, "C:\\Games\\Velmora");
    uint32_t number = 0;
    EXPECT_EQ(plat_regquerynumber(key, "Video", &number), REG_OK);
    EXPECT_EQ(number, 0xFFFFFFFFu);
    // One byte is enough for an empty string: just its NUL.
    EXPECT_EQ(plat_regquerystring(key, "Empty", text, 1), REG_OK);
    EXPECT_STREQ(text, "");
    plat_regclosekey(key);
    ASSERT_EQ(plat_regopenkey(REG_CURRENTUSER, Key, &key), REG_OK);
    EXPECT_EQ(plat_regquerystring(key, "Install Dir", text, sizeof text), REG_OK);
    EXPECT_STREQ(text, "elsewhere");
    plat_regclosekey(key);
}

TEST_F(Store, MissingTooLongAndWrongType) {
    // Starts as a junk non-null pointer, so the null check below proves that a failed open clears
    // it.
    PlatRegKey *key = reinterpret_cast<PlatRegKey *>(1);
    // No store file at all reads as an empty store.
    EXPECT_EQ(plat_regopenkey(REG_LOCALMACHINE, Key, &key), REG_MISSING);
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(plat_regsetstring(REG_LOCALMACHINE, Key, "CD Drive", "D:\\"), REG_OK);
    // The parent of a stored key is not a key of its own and reads as missing.
    EXPECT_EQ(plat_regopenkey(REG_LOCALMACHINE, "SOFTWARE\\Korvex", &key), REG_MISSING);
    ASSERT_EQ(plat_regopenkey(REG_LOCALMACHINE, Key, &key), REG_OK);
    char text[8];
    // A known filler makes any write by a failing query visible.
    memset(text, 'x', sizeof text);
    EXPECT_EQ(plat_regquerystring(key, "Language", text, sizeof text), REG_MISSING);
    EXPECT_EQ(plat_regquerystring(key, "CD Drive", text, 3), REG_TOOLONG);   // 3 bytes + NUL
    EXPECT_EQ(text[0], 'x');                                                  // nothing written
    // Three characters and the NUL fit exactly.
    EXPECT_EQ(plat_regquerystring(key, "CD Drive", text, 4), REG_OK);
    EXPECT_STREQ(text, "D:\\");
    uint32_t number = 7;
    EXPECT_EQ(plat_regquerynumber(key, "CD Drive", &number), REG_WRONGTYPE);
    EXPECT_EQ(number, 7u);
    plat_regclosekey(key);
}

TEST_F(Store, UnreadableStoreIsRefusedAndKept) {
    // This valid write also creates the sub folder, which the ofstream below cannot do for itself.
    ASSERT_EQ(plat_regsetstring(REG_LOCALMACHINE, Key, "Language", "eng"), REG_OK);
    // Each is refused, and the fault names the line that is wrong.
    struct Bad { const char *text, *fault; } bad[] = {
        {"[HKEY_LOCAL_MACHINE\\A]\nvalue without type\n", "line 2 is not"},
        {"orphan=s:before any key\n", "line 1 is not"},
        {"# comment\n\n[HKEY_LOCAL_MACHINE\\A]\nn=n:4294967296\n", "line 4 is not"},
        {"[HKEY_LOCAL_MACHINE\\A]\nn=n:-1\n", "line 2 is not"},
        {"[HKEY_LOCAL_MACHINE\\A]\nn=x:1\n", "line 2 is not"},
        {"[unclosed\n", "line 1 is not"},
        {"[HKEY_LOCAL_MACHINE\\A]\nn=s:a\0b\n", "line 2 holds a NUL byte"},
    };
    for (auto [text, fault] : bad) {
        {
            std::ofstream out(file, std::ios::trunc | std::ios::binary);
            // strlen stops at the NUL inside the last case, so three bytes are added for it: the
            // NUL, the b and the newline. The stream closes at the end of this block, which puts
            // the text on disk before the store is opened.
            out.write(text, std::streamsize(strlen(text) + (strstr(text, "n=s:a") ? 3 : 0)));
        }
        PlatRegKey *key = nullptr;
        EXPECT_EQ(plat_regopenkey(REG_LOCALMACHINE, "A", &key), REG_BADSTORE) << text;
        EXPECT_NE(strstr(plat_regfault(), fault), nullptr) << plat_regfault();
        // Writing is refused as well, since replacing a store that cannot be parsed would lose
        // what it holds; the next check compares every byte.
        EXPECT_EQ(plat_regsetnumber(REG_LOCALMACHINE, "A", "n", 1), REG_BADSTORE) << text;
        EXPECT_EQ(contents(), std::string(text, strlen(text) + (strstr(text, "n=s:a") ? 3 : 0)));
    }
    // With the bad file gone the result goes back to missing, and the fault text changes with it.
    std::filesystem::remove(file);
    PlatRegKey *key = nullptr;
    EXPECT_EQ(plat_regopenkey(REG_LOCALMACHINE, "A", &key), REG_MISSING);
    EXPECT_STREQ(plat_regfault(), "the file does not exist");
}

// Each text would break the line format: an equals sign ends a name, an opening bracket starts a
// key line, a closing one ends it, and a newline splits the value.
TEST_F(Store, NamesTheStoreCannotHoldAreRefused) {
    EXPECT_EQ(plat_regsetstring(REG_LOCALMACHINE, Key, "a=b", "x"), REG_BADNAME);
    EXPECT_EQ(plat_regsetstring(REG_LOCALMACHINE, Key, "", "x"), REG_BADNAME);
    EXPECT_EQ(plat_regsetstring(REG_LOCALMACHINE, Key, "[x", "x"), REG_BADNAME);
    EXPECT_EQ(plat_regsetstring(REG_LOCALMACHINE, Key, "name", "two\nlines"), REG_BADNAME);
    EXPECT_EQ(plat_regsetstring(REG_LOCALMACHINE, "a]b", "name", "x"), REG_BADNAME);
    EXPECT_EQ(plat_regsetnumber(PlatRegRoot(5), Key, "name", 1), REG_BADNAME);
    // The folder is new for this test, so the file's absence shows that all six calls were refused
    // before writing.
    EXPECT_EQ(access(file.c_str(), F_OK), -1);   // nothing was written
}

// Checks the order of choice by removing one variable at a time: VELMORA_REGISTRY names the file
// itself, then XDG_CONFIG_HOME and last HOME give a folder to build on.
TEST(StorePath, EnvironmentChoosesTheFile) {
    char path[256];
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("VELMORA_REGISTRY", "/x/y", 1);
    EXPECT_STREQ(plat_regstorepath(path, sizeof path), "/x/y");
    unsetenv("VELMORA_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_STREQ(plat_regstorepath(path, sizeof path), "/cfg/velmora/registry");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_STREQ(plat_regstorepath(path, sizeof path), "/home/u/.config/velmora/registry");
    // The path needs 33 bytes with its NUL; a buffer of 10 gets null, not a shortened path.
    EXPECT_EQ(plat_regstorepath(path, 10), nullptr);
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
