#include "plat/files.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "plat/threads.h"
#include "support/tempfolder.h"

namespace {

std::string translated(const char *path) {
    char out[PLAT_MAXPATH];
    return plat_translatepath(path, out, sizeof(out)) ? out : "<refused>";
}

}  // namespace

// Windows spellings reach the files on disk whatever their case; names that
// are not there yet keep the caller's spelling so they are created as asked.
TEST(PathTranslation, TableOfCases) {
    TempFolder t;
    t.write("Data/Front.FSH", "x");
    t.write("Data/Saves/EXHIB.DIR", "x");
    const std::string n = t.native;
    struct Case {
        const char *path;
        std::string native;
    } cases[] = {
        {"T:\\data\\front.fsh", n + "/Data/Front.FSH"},
        {"t:/DATA/FRONT.fsh", n + "/Data/Front.FSH"},
        {"T:\\Data\\saves\\exhib.dir", n + "/Data/Saves/EXHIB.DIR"},
        {"T:\\data\\new.sav", n + "/Data/new.sav"},
        {"T:\\missing\\Deeper\\x.bin", n + "/missing/Deeper/x.bin"},
        {"T:\\data\\.\\saves\\..\\FRONT.FSH", n + "/Data/Front.FSH"},
        {"T:\\..\\..\\data", n + "/Data"},   // never above the drive's root
        {"T:\\", n},
        {"T:", n},
        {"T:data\\front.fsh", n + "/Data/Front.FSH"},
        {"\\\\server\\share\\x", "<refused>"},
        {"Q:\\x", "<refused>"},
        {"", "<refused>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translated(c.path), c.native) << c.path;
}

TEST(PathTranslation, RelativeAndRootedPathsFollowTheCurrentFolder) {
    TempFolder t;
    t.write("Game/Data/Front.FSH", "x");
    char saved[PLAT_MAXPATH];
    ASSERT_TRUE(getcwd(saved, sizeof(saved)));
    ASSERT_TRUE(plat_setcurrentdirectory("T:\\GAME"));
    EXPECT_EQ(translated("data\\front.fsh"), t.native + "/Game/Data/Front.FSH");
    EXPECT_EQ(translated("..\\game\\DATA"), t.native + "/Game/Data");
    // A rooted path without a letter starts at the current folder's drive;
    // the folder lies under both C: ("/") and T:, and the longer root wins.
    EXPECT_EQ(translated("\\game"), t.native + "/Game");
    char windows[PLAT_MAXPATH];
    EXPECT_EQ(plat_getcurrentdirectory(windows, sizeof(windows)), 7u);
    EXPECT_STREQ(windows, "T:\\Game");
    EXPECT_TRUE(plat_fullpathname("data\\FRONT.FSH", windows, sizeof(windows)));
    EXPECT_STREQ(windows, "T:\\Game\\Data\\Front.FSH");
    ASSERT_EQ(chdir(saved), 0);
}

TEST(PathTranslation, WindowsFormOfNativePaths) {
    TempFolder t;
    char out[PLAT_MAXPATH];
    ASSERT_TRUE(plat_windowspath((t.native + "/a/b").c_str(), out, sizeof(out)));
    EXPECT_STREQ(out, "T:\\a\\b");
    ASSERT_TRUE(plat_windowspath("/usr/lib", out, sizeof(out)));
    EXPECT_STREQ(out, "C:\\usr\\lib");
    EXPECT_FALSE(plat_windowspath("relative", out, sizeof(out)));
    EXPECT_FALSE(plat_windowspath((t.native + "/a/b").c_str(), out, 4));   // does not fit
    EXPECT_NE(plat_logicaldrives() & (1u << ('T' - 'A')), 0u);
    EXPECT_NE(plat_logicaldrives() & (1u << 2), 0u);
}

// Messages show the path on disk: a game path translated (stored case
// found), a native path and one that names no drive as given.
TEST(PathTranslation, ShownPathsAreNative) {
    TempFolder t;
    t.write("Save/EXHIB.DIR", "x");
    EXPECT_EQ(std::string(plat_shownpath("T:\\save\\exhib.dir")), t.native + "/Save/EXHIB.DIR");
    EXPECT_EQ(std::string(plat_shownpath("T:\\Save")), t.native + "/Save");
    EXPECT_STREQ(plat_shownpath("/usr/lib"), "/usr/lib");
    EXPECT_STREQ(plat_shownpath("Q:\\none"), "Q:\\none");
    EXPECT_STREQ(plat_shownpath(nullptr), "");
}

TEST(PlatFiles, DispositionsAndTransfers) {
    TempFolder t;
    std::string f = t.path("Dir\\File.bin");
    EXPECT_EQ(plat_fileopen(f.c_str(), PLAT_READ, 0, PLAT_OPENEXISTING, 0), PLAT_NOFILE);
    EXPECT_EQ(plat_fileopen(f.c_str(), PLAT_WRITE, 0, PLAT_TRUNCATEEXISTING, 0), PLAT_NOFILE);
    ASSERT_TRUE(plat_makedirectory(t.path("Dir").c_str()));
    PlatFile w = plat_fileopen(f.c_str(), PLAT_WRITE, 0, PLAT_CREATENEW, PLAT_SEQUENTIAL | PLAT_WRITETHROUGH);
    ASSERT_NE(w, PLAT_NOFILE);
    EXPECT_EQ(plat_filewrite(w, "0123456789", 10), 10);
    EXPECT_EQ(plat_filesize(w), 10);
    EXPECT_EQ(plat_fileseek(w, 4), 4);
    EXPECT_TRUE(plat_filesetend(w));
    EXPECT_EQ(plat_filesize(w), 4);
    plat_fileclose(w);
    EXPECT_EQ(plat_fileopen("T:\\dir\\FILE.BIN", PLAT_WRITE, 0, PLAT_CREATENEW, 0), PLAT_NOFILE);
    EXPECT_EQ(plat_lasterror(), uint32_t(EEXIST));

    PlatFile r = plat_fileopen("t:\\DIR\\file.BIN", PLAT_READ, PLAT_SHAREREAD, PLAT_OPENEXISTING, 0);
    ASSERT_NE(r, PLAT_NOFILE);
    char buf[16] = {};
    EXPECT_EQ(plat_fileread(r, buf, sizeof(buf)), 4);   // short only at the end
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(plat_filetell(r), 4);
    void *view = plat_filemap(r, 4, false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(static_cast<char *>(view), 4), "0123");
    plat_fileunmap(view, 4);
    plat_fileclose(r);

    char stored[64];
    EXPECT_TRUE(plat_findfirst("T:\\DIR\\FILE.BIN", stored, sizeof(stored)));
    EXPECT_STREQ(stored, "File.bin");
    EXPECT_FALSE(plat_findfirst("T:\\dir\\none", stored, sizeof(stored)));
    EXPECT_EQ(plat_fileopen("T:\\dir", PLAT_READ, 0, PLAT_OPENEXISTING, 0), PLAT_NOFILE);   // a folder
    EXPECT_TRUE(plat_filedelete("T:\\DIR\\FILE.BIN"));
    EXPECT_TRUE(plat_removedirectory("T:\\dir"));
    EXPECT_FALSE(std::filesystem::exists(t.native + "/Dir"));
}

// What the disk is asked to keep while a file is renamed over another: the
// new file's bytes before the rename (the old file still in place), the
// folder after it; a flush that fails renames nothing.
namespace {
struct SyncSeen {
    bool folder;
    int64_t size;          // of what was flushed (files only)
    std::string target;    // the target's bytes at that moment
};
std::vector<SyncSeen> Syncs;
std::string SyncTarget;
bool FailFileSync = false;
std::string contents(const std::string &native) {
    std::string s;
    if (FILE *f = std::fopen(native.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
        std::fclose(f);
    }
    return s;
}
bool recordsync(int32_t fd, bool folder) {
    struct stat st {};
    fstat(fd, &st);
    Syncs.push_back({folder, folder ? -1 : int64_t(st.st_size), contents(SyncTarget)});
    return folder || !FailFileSync;
}
}  // namespace

TEST(PlatFiles, RenameFlushesTheFileBeforeAndTheFolderAfter) {
    TempFolder t;
    t.write("Save/EXH00001.SAV", "old");
    t.write("Save/EXH00001.SAV.~new", "the new save");
    SyncTarget = t.nativepath("Save/EXH00001.SAV");
    plat_setsyncroutine(recordsync);
    Syncs.clear();
    EXPECT_TRUE(plat_filerename("T:\\save\\EXH00001.SAV.~new", "T:\\save\\exh00001.sav"));
    ASSERT_EQ(Syncs.size(), 2u);
    EXPECT_FALSE(Syncs[0].folder);
    EXPECT_EQ(Syncs[0].size, 12);
    EXPECT_EQ(Syncs[0].target, "old");
    EXPECT_TRUE(Syncs[1].folder);
    EXPECT_EQ(Syncs[1].target, "the new save");

    t.write("Save/EXH00001.SAV.~new", "newer");
    FailFileSync = true;
    Syncs.clear();
    EXPECT_FALSE(plat_filerename("T:\\save\\EXH00001.SAV.~new", "T:\\save\\EXH00001.SAV"));
    EXPECT_EQ(Syncs.size(), 1u);
    EXPECT_EQ(contents(SyncTarget), "the new save");
    EXPECT_TRUE(std::filesystem::exists(t.nativepath("Save/EXH00001.SAV.~new")));
    FailFileSync = false;
    plat_setsyncroutine(nullptr);
}

TEST(PlatFiles, VolumeAndFreeSpace) {
    TempFolder t;
    PlatVolumeInfo v;
    ASSERT_TRUE(plat_volumeinfo("T:\\", &v));
    EXPECT_EQ(v.bytespersector, 512u);
    EXPECT_GE(v.sectorspercluster, 1u);
    EXPECT_GT(plat_diskfree("T:\\"), 0u);
    EXPECT_FALSE(plat_volumeinfo("Q:\\", &v));
}
