/*
 * Checks how the install folders are read from the registry store and joined into file paths. Each
 * test writes a store through ScratchInstall, calls PATH_ReadInstall to fill the global folder
 * strings, and then looks at those strings or at the PATH_ functions that build on them. The
 * folders are shared by the whole program, so a test has to read its own store before it checks
 * them. Later tests cover values that are missing or too long, the per-user folder, and a store
 * written by the data tool.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "audio/audio.h"
#include "plat/files.h"
#include "fixture.h"
#include "support/catcher.h"
#include "support/testpaths.h"
#include "win/files.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Builds the values of a store, with "s:" before a text and "d:" before a number. A null hardware
// or video leaves that value out, which is how a test makes one missing.
Values install(const std::string &folder, const char *hardware = "d:1", const char *video = "d:1") {
    Values v = {{"CD Drive", "s:E:\\"}, {"Install Dir", "s:" + folder}};
    for (const char *flag : {"Hardware", "Frontend", "Music", "Pa", "Photo", "Sfx", "Speech", "Video"}) {
        const char *value = !strcmp(flag, "Hardware") ? hardware : !strcmp(flag, "Video") ? video : "d:1";
        if (value) v.emplace_back(flag, value);
    }
    return v;
}

}  // namespace

TEST(InstallPaths, FoldersFromTheStoreInstalledAndOnTheCd) {
    // With Hardware at 0 the team and stadium art is looked for on the CD drive E:, while the
    // folders whose flags are 1 stay on C:.
    Values v = install("C:\\Games\\Velmora", "d:0");
    ScratchInstall scratch(&v);
    // Cleared first, so the 1 expected below must come from reading the install.
    CommentaryOn = 0;
    ASSERT_EQ(PATH_ReadInstall(0), 1);
    EXPECT_EQ(CommentaryOn, 1);
    struct Case { const char *got; const char *want; } cases[] = {
        {DataFolder, "C:\\Games\\Velmora\\Data"},
        {SaveFolder, "C:\\Games\\Velmora\\Save"},
        {UserFolder, "C:\\Games\\Velmora\\User"},
        {FrontendFolder, "C:\\Games\\Velmora\\Art\\Frontend"},
        {IntroFolder, "C:\\Games\\Velmora\\Video\\Intro"},
        {TeamArtFolder1, "E:\\Art\\Grodex\\Team"},
        {TeamArtFolder2, "E:\\Art\\Grodex\\Team"},
        {StadiumArtFolder1, "E:\\Art\\Grodex\\Stadium"},
        {StadiumArtFolder2, "E:\\Art\\Grodex\\Stadium"},
        {EmptyFolder, ""},
    };
    for (auto c : cases) EXPECT_STREQ(c.got, c.want);
    EXPECT_STREQ(PATH_Data("zlang.dat"), "C:\\Games\\Velmora\\Data\\zlang.dat");
    EXPECT_STREQ(PATH_StadiumArt2("s01.fsh"), "E:\\Art\\Grodex\\Stadium\\s01.fsh");
    EXPECT_STREQ(PATH_Sfx("hit.wav"), "C:\\Games\\Velmora\\Audio\\Sfx\\hit.wav");
    // The separator is added even after an empty folder.
    EXPECT_STREQ(PATH_EmptyFolder("x"), "\\x");
    EXPECT_STREQ(PATH_DriverFile("softtri"), "C:\\Games\\Velmora\\GRODEX\\softtri");
}

TEST(InstallPaths, OneTrailingBackslashIsCut) {
    std::string with, without;
    // Both spellings must give the same paths, while InstallDirRaw keeps the text just as it was
    // stored.
    for (const char *folder : {"C:\\Velmora\\", "C:\\Velmora"}) {
        Values v = install(folder);
        ScratchInstall scratch(&v);
        ASSERT_EQ(PATH_ReadInstall(0), 1);
        (folder[strlen(folder) - 1] == '\\' ? with : without) = std::string(PATH_Music("a.mus")) + DataFolder;
        EXPECT_STREQ(InstallDirRaw, folder);
    }
    EXPECT_EQ(with, without);
    // The folder ends in two backslashes. One is cut and the other stays, so the joined path has
    // two before Data.
    Values v = install("C:\\Velmora\\\\");
    ScratchInstall scratch(&v);
    ASSERT_EQ(PATH_ReadInstall(0), 1);
    EXPECT_STREQ(DataFolder, "C:\\Velmora\\\\Data");
}

TEST(InstallPaths, MissingOrOverlongValuesFail) {
    {
        Values v = install("C:\\V", "d:1", nullptr);   // "Video" is read last
        ScratchInstall scratch(&v);
        EXPECT_EQ(PATH_ReadInstall(0), 0);
        EXPECT_STREQ(InstallFolder, "C:\\V");   // what was read stays
        EXPECT_NE(strstr(PATH_Error, "has no value \"Video\""), nullptr) << PATH_Error;
        EXPECT_NE(strstr(PATH_Error, scratch.root.c_str()), nullptr) << PATH_Error;
        // A malformed store is said to be one, with its line.
        std::ofstream(scratch.root + "/registry", std::ios::app) << "not a value\n";
        // The store now also has a line that is no value, and that is reported in place of the
        // missing "Video".
        EXPECT_EQ(PATH_ReadInstall(0), 0);
        EXPECT_NE(strstr(PATH_Error, "cannot be used: line"), nullptr) << PATH_Error;
    }
    {
        Values v = install(std::string(129, 'a'));   // fits the 130 bytes with its NUL
        ScratchInstall scratch(&v);
        char buffer[130];
        // 129 characters and the NUL fill the 130 bytes exactly.
        EXPECT_EQ(APP_RegRead("Install Dir", buffer, sizeof buffer), 1);
        EXPECT_EQ(PATH_ReadInstall(0), 1);
        // One byte more does not fit: refused, not cut.
        v = install(std::string(130, 'a'));
        scratch.store(v);
        // 130 characters need 131 bytes with the NUL.
        EXPECT_EQ(APP_RegRead("Install Dir", buffer, sizeof buffer), 0);
        EXPECT_EQ(PATH_ReadInstall(0), 0);
        EXPECT_NE(strstr(PATH_Error, "\"Install Dir\" of the registry store"), nullptr) << PATH_Error;
        EXPECT_NE(strstr(PATH_Error, "too long"), nullptr) << PATH_Error;
        EXPECT_EQ(APP_RegRead("No Such Value", buffer, sizeof buffer), 0);
        EXPECT_EQ(APP_RegRead("Hardware", buffer, 3), 0);
    }
    {
        Values v = install("C:\\" + std::string(120, 'b'));
        ScratchInstall scratch(&v);
        // A path past the shared buffer's 256 bytes is refused, not cut.
        ASSERT_EQ(PATH_ReadInstall(0), 1);
        // Has to exist before the call, so that the fatal message is collected and the test can go
        // on.
        FatalCatcher catcher;
        // The folder has 123 characters, "\Data\" adds 6 and the name 200. That makes 329, so the
        // result is an empty string and one fatal message.
        EXPECT_STREQ(PATH_Data(std::string(200, 'n').c_str()), "");
        EXPECT_EQ(catcher.count(), 1u);
        EXPECT_EQ(catcher.last(), "PATH_Data - PATH TOO LONG\n");
    }
    {
        // Without any store the install is simply not there.
        ScratchInstall scratch;
        // Must follow the constructor, which points the variable at its own store. The destructor
        // clears it again.
        setenv("VELMORA_REGISTRY", (scratch.root + "/none").c_str(), 1);
        EXPECT_EQ(PATH_ReadInstall(0), 0);
        EXPECT_EQ(std::string(PATH_Error), "the registry store " + scratch.root + "/none does not exist");
    }
}

TEST(InstallPaths, FolderFormatsWithAndWithoutParent) {
    Values v = install("D:\\G");
    ScratchInstall scratch(&v);
    ASSERT_EQ(PATH_ReadInstall(0), 1);
    char out[PATH_FOLDERSIZE];
    struct Case { const char *parent; int installed; const char *want; } cases[] = {
        {nullptr, 1, "D:\\G\\Sub"}, {nullptr, 0, "E:\\Sub"}, {"Par", 1, "D:\\G\\Par\\Sub"}, {"Par", 0, "E:\\Par\\Sub"},
    };
    // The installed flag chooses the install folder or the CD drive, and a null parent drops its
    // level without leaving a double backslash.
    for (auto c : cases) {
        EXPECT_EQ(PATH_Folder(out, c.parent, "Sub", c.installed), 1);
        EXPECT_STREQ(out, c.want);
    }
    // "D:\G\", the parent and "\Sub" come to 199 characters. That is refused, and out is emptied
    // so that no cut path can be used by mistake.
    EXPECT_EQ(PATH_Folder(out, std::string(190, 'p').c_str(), "Sub", 1), 0);
    EXPECT_STREQ(out, "");
}

TEST(InstallPaths, WritableFoldersMoveToThePerUserFolder) {
    char pattern[] = "/tmp/velmora-user-XXXXXX";
    // Only the outer folder exists so far; the two levels below it are left for PATH_UserFolders
    // to make.
    std::string user = std::string(mkdtemp(pattern)) + "/deeper/velmora";
    setenv("VELMORA_USERDATA", user.c_str(), 1);
    // These folders are globals that the call below redirects, so they are copied here and put
    // back at the end for the tests that follow.
    char saved[3][PATH_FOLDERSIZE];
    memcpy(saved[0], SaveFolder, PATH_FOLDERSIZE);
    memcpy(saved[1], ReplayFolder, PATH_FOLDERSIZE);
    memcpy(saved[2], UserFolder, PATH_FOLDERSIZE);
    ASSERT_EQ(PATH_UserFolders('U'), 1);
    EXPECT_TRUE(std::filesystem::is_directory(user));   // made when missing
    EXPECT_STREQ(SaveFolder, "U:\\Save");
    EXPECT_STREQ(ReplayFolder, "U:\\Replay");
    EXPECT_STREQ(UserFolder, "U:\\User");
    EXPECT_STREQ(PATH_Save("EXHIB.DIR"), "U:\\Save\\EXHIB.DIR");
    char native[PLAT_MAXPATH];
    // The drive letter must lead to the per-user folder on disk, with the backslashes turned into
    // slashes.
    ASSERT_TRUE(plat_translatepath(PATH_Save("EXHIB.DIR"), native, sizeof native));
    EXPECT_EQ(std::string(native), user + "/Save/EXHIB.DIR");
    // A setting that cannot be used is said to be one, not passed over for
    // another folder; without a per-user folder the folders stay.
    setenv("VELMORA_USERDATA", "relative", 1);
    // A failed call leaves the folders alone: SaveFolder is still "U:\Save" from the first call
    // when it is checked below.
    EXPECT_EQ(PATH_UserFolders('U'), 0);
    EXPECT_STREQ(PATH_Error, "VELMORA_USERDATA=relative is not an absolute path");
    // Copied into a string, because the pointer from getenv need not stay valid once the variable
    // is removed.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("HOME");
    const char *xdg = getenv("XDG_DATA_HOME");
    std::string xdgvalue = xdg ? xdg : "";
    // HOME and this variable both have to be gone, or one of them could still supply a per-user
    // folder.
    unsetenv("XDG_DATA_HOME");
    unsetenv("VELMORA_USERDATA");
    EXPECT_EQ(PATH_UserFolders('U'), 0);
    EXPECT_NE(strstr(PATH_Error, "HOME"), nullptr) << PATH_Error;
    EXPECT_STREQ(SaveFolder, "U:\\Save");
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    if (xdg) setenv("XDG_DATA_HOME", xdgvalue.c_str(), 1);
    unsetenv("VELMORA_USERDATA");
    // Takes drive U: away again before its folder is deleted.
    plat_setdriveroot('U', nullptr);
    memcpy(SaveFolder, saved[0], PATH_FOLDERSIZE);
    memcpy(ReplayFolder, saved[1], PATH_FOLDERSIZE);
    memcpy(UserFolder, saved[2], PATH_FOLDERSIZE);
    // Two steps up from "deeper/velmora" is the folder mkdtemp made, so everything below it goes
    // too.
    std::filesystem::remove_all(std::filesystem::path(user).parent_path().parent_path());
}

// An install made with a folder relative to where the tool ran is found by
// a program started anywhere else: the store names the folder whole.
TEST(InstallPaths, TheDataToolStoresTheInstallFolderWhole) {
    ScratchInstall scratch;
    // The cd happens in the shell that system() starts, so the test itself stays in another
    // folder. "./made/" therefore means something only to the tool, which has to store it as a
    // full path.
    std::string command = "cd " + scratch.root + " && VELMORA_REGISTRY=" + scratch.root + "/registry " +
                          testbuilddir() + "/tools/velmora-data install ./made/ " + testsourcedir() +
                          "/tools/text --no-movies >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(PATH_ReadInstall(0), 1);
    // The stored folder has lost both the "./" and the trailing slash.
    EXPECT_STREQ(plat_shownpath(InstallFolder), (scratch.root + "/made").c_str());
    // Opens a file by way of the stored path, which shows that the folder is usable from here and
    // not just spelled correctly.
    EXPECT_EQ(fileexists(PATH_Data("zplayers.att")), 1) << PATH_Data("zplayers.att");
}
