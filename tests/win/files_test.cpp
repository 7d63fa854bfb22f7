/*
 * Checks the file layer through real files: handles and their table, clamped reads and seeks,
 * writes, files over memory, whole-file loads and saves, and path and drive queries. Tests put
 * files into a temporary folder, seen as drive T:, and then reach them by drive-letter paths,
 * often spelt in another case, so name matching is exercised along the way. The fixture starts the
 * memory classes and a fresh file table before each test and stops them after it. Where error
 * messages matter, a FatalCatcher collects them, and its count shows which calls report and which
 * stay silent.
 */
#include "win/files.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmn/memory.h"
#include "support/catcher.h"
#include "support/tempfolder.h"
#include "win/archive.h"
#include "win/fileworld.h"
#include "win/threads.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The step of 3 is odd, so the bytes run through all 256 values before they repeat: index 84 gives
// 253 and index 85 wraps to 0. A read from a wrong offset therefore shows up unless it is off by a
// multiple of 256.
Bytes counting(uint32_t n) {
    Bytes b(n);
    for (uint32_t i = 0; i < n; i++)
        b[i] = uint8_t(i * 3 + 1);
    return b;
}

class Files : public ::testing::Test, public FileWorld {
protected:
    void SetUp() override {
        start();
        // Taken after start(), when the memory classes and the file table exist, so an equal
        // reading later means the calls in between gave back what they reserved.
        free0 = getlargestfree();
    }
    void TearDown() override { stop(); }
    int32_t free0 = 0;
};

}  // namespace

TEST_F(Files, HandlesAreComplementsOfSlots) {
    t.write("a.bin", counting(120));
    int32_t h1, h2;
    ASSERT_EQ(fileopen(t.path("a.bin").c_str(), FILE_OPENREAD, 0, &h1), 1);
    // The upper-case name finds the same file, and one file can be open under two handles at once.
    ASSERT_EQ(fileopen(t.path("A.BIN").c_str(), FILE_OPENREAD, 0, &h2), 1);
    // A handle is the bitwise complement of its slot index, so ~0 is -1, ~1 is -2 and every valid
    // handle is negative.
    EXPECT_EQ(h1, -1);   // slot 0
    EXPECT_EQ(h2, -2);
    // Drives count from A as 1, so T is 84 - 64 = 20.
    EXPECT_EQ(filedrive(h1), 'T' - 64);
    fileclose(h1);
    int32_t h3;
    ASSERT_EQ(fileopen(t.path("a.bin").c_str(), FILE_OPENREAD, 0, &h3), 1);
    EXPECT_EQ(h3, -1);   // the freed slot is taken again
    fileclose(h3);
    fileclose(h2);
    // Handles that name no slot in use touch nothing.
    char buf[4];
    // 0 and 1 are not negative. -1 names slot 0, which has just been closed, while -65 and -1000
    // complement to 64 and 999.
    for (int32_t bad : {0, 1, -1, -65, -1000}) {
        EXPECT_EQ(fileread(bad, buf, 4), 0u);
        EXPECT_EQ(fileseek(bad, 0), 0);
        EXPECT_EQ(fileclose(bad), 0);
        EXPECT_EQ(fileinfo(bad, nullptr, nullptr, nullptr, nullptr), 0);
    }
    // A full table refuses opens.
    initfiletable(2);
    int32_t a, b, c;
    EXPECT_EQ(fileopen(t.path("a.bin").c_str(), FILE_OPENREAD, 0, &a), 1);
    EXPECT_EQ(fileopen(t.path("a.bin").c_str(), FILE_OPENREAD, 0, &b), 1);
    // Both slots are taken by a and b, so the open returns 0 and also sets c to 0, which can never
    // be a handle. a and b stay open until closefiletable() in the tear-down.
    EXPECT_EQ(fileopen(t.path("a.bin").c_str(), FILE_OPENREAD, 0, &c), 0);
    EXPECT_EQ(c, 0);
    // The valid slots are 0 and 1, so 2 cannot be mistaken for one of them.
    EXPECT_EQ(allocfileslot(), 2);   // the slot count when full
    // Memory files take their slots from the same table, so they are refused too.
    EXPECT_EQ(openmemfile(buf, 4, 0, 0, &c), 0);
}

TEST_F(Files, ReadsClampToTheFile) {
    Bytes data = counting(120);
    t.write("a.bin", data);
    // Plain and mapped files must give the same positions and counts; only the mapped address may
    // differ.
    for (uint32_t flags : {FILE_OPENREAD, FILE_OPENMAP}) {
        int32_t h;
        ASSERT_EQ(fileopen(t.path("a.bin").c_str(), flags, 0, &h), 1);
        EXPECT_EQ(fileseek(h, 90), 1);
        Bytes buf(100);
        // Only 120 - 90 = 30 bytes are left, so a request for 100 is cut short and the position
        // stops at the end.
        EXPECT_EQ(fileread(h, buf.data(), 100), 30u);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 30, data.begin() + 90));
        EXPECT_EQ(filetell(h), 120u);
        // Seeks clamp at both ends: -5 becomes 0, and 1000 becomes 120, one past the last byte.
        fileseek(h, -5);
        EXPECT_EQ(filetell(h), 0u);
        fileseek(h, 1000);
        EXPECT_EQ(filetell(h), 120u);
        // seekhandle answers with the position reached, whereas fileseek answers 1 for success.
        EXPECT_EQ(seekhandle(h, 7), 7u);
        EXPECT_EQ(fileread(h, buf.data(), 3), 3u);
        EXPECT_EQ(buf[0], data[7]);
        EXPECT_EQ(filemapaddress(h) != nullptr, flags == FILE_OPENMAP);
        fileclose(h);
    }
}

TEST_F(Files, TransferUnitsAreWholeSectors) {
    // The size asked for is rounded up to whole sectors: 5000 needs three sectors of 2048, which
    // is 6144. A request of 0 or a sector size of 0 gives the default of 16384, and an exact
    // multiple such as 4096 stays as it is.
    struct Case {
        uint32_t asked, sector, unit;
    } cases[] = {{5000, 2048, 6144}, {1000, 2048, 2048}, {0, 512, 16384}, {4096, 0, 16384}, {4096, 512, 4096}};
    for (const Case &c : cases)
        EXPECT_EQ(filetransferunit(c.asked, c.sector), c.unit) << c.asked << " " << c.sector;
    t.write("a.bin", counting(10));
    int32_t h;
    uint32_t unit, size, cluster;
    // Asking for 1000 with 512-byte sectors takes two of them, hence the unit of 1024 below.
    ASSERT_EQ(fileopen(t.path("a.bin").c_str(), FILE_OPENREAD, 1000, &h), 1);
    EXPECT_EQ(fileinfo(h, nullptr, &unit, &size, &cluster), 1);
    EXPECT_EQ(unit, 1024u);   // 512-byte sectors here
    EXPECT_EQ(size, 10u);
    // The cluster size depends on the host's file system, so only a lower bound can be checked.
    EXPECT_GE(cluster, 512u);
    fileclose(h);
}

TEST_F(Files, WritesGrowTheFileAndShortWritesFail) {
    int32_t h;
    ASSERT_EQ(fileopen(t.path("w.bin").c_str(), FILE_OPENWRITE, 0, &h), 1);
    // With the default unit of 16384 this makes two full units and a rest of 7232 bytes.
    Bytes data = counting(40000);   // more than one unit
    EXPECT_EQ(filewrite(h, data.data(), 40000), 40000u);
    uint32_t size;
    fileinfo(h, nullptr, nullptr, &size, nullptr);
    EXPECT_EQ(size, 40000u);
    fileseek(h, 100);
    // The file is cut at the current position, 100, and not at the 5000 passed in; the position
    // itself does not move.
    EXPECT_EQ(filesetend(h, 5000), 1);
    fileinfo(h, nullptr, nullptr, &size, nullptr);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(filetell(h), 100u);
    fileclose(h);
    // Asks the host's file system after the close, so the new length is known to have reached the
    // real file and not just the table's record of it.
    EXPECT_EQ(std::filesystem::file_size(t.nativepath("w.bin")), 100u);
    // A device that takes nothing: the write is a failure, not a success.
    int32_t full;
    // On Linux, /dev/full refuses every write for lack of space. Where the path cannot be opened,
    // this check is skipped.
    if (fileopen("C:\\dev\\full", FILE_WRITE, 0, &full)) {
        EXPECT_EQ(filewrite(full, data.data(), 100), 0u);
        fileclose(full);
    }
}

TEST_F(Files, MemoryFilesReadFromTheRange) {
    Bytes data = counting(64);
    int32_t h;
    // The drive number is whatever the caller passes, here 5, since a memory range has no path to
    // take it from.
    ASSERT_EQ(openmemfile(data.data(), 64, 5, 16, &h), 1);
    EXPECT_EQ(filedrive(h), 5);
    Bytes buf(64);
    fileseek(h, 60);
    // From 60 to the end of the 64-byte range leaves 4 bytes.
    EXPECT_EQ(fileread(h, buf.data(), 10), 4u);
    EXPECT_EQ(buf[0], data[60]);
    // The handle points at the caller's own bytes and not at a copy, so the buffer has to outlive
    // the handle.
    EXPECT_EQ(filemapaddress(h), data.data());
    EXPECT_EQ(filesetend(h, 0), 0);   // mapped files keep their size
    EXPECT_EQ(filecancelread(h), 0);
    fileclose(h);
}

TEST_F(Files, WholeFileLoads) {
    Bytes data = counting(3000);
    t.write("Data/Table.BIN", data);
    t.write("Data/empty.bin", Bytes{});
    void *b = loadfileadr("T:\\DATA\\table.bin", 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memblocksize(b), 3000);
    // The block is named by the path as it was asked for, not by the spelling on disk.
    EXPECT_STREQ(memblockname(b), "T:\\DATA\\table.bin");
    EXPECT_EQ(std::memcmp(b, data.data(), 3000), 0);
    EXPECT_EQ(LastLoadSize, 3000u);
    purgememadr(b);
    EXPECT_EQ(sizeoffile("T:\\data\\TABLE.BIN"), 3000u);
    EXPECT_EQ(fileexists("T:\\data\\TABLE.BIN"), 1);

    // Empty and missing files load as 0 and leave nothing reserved.
    FatalCatcher catcher;
    // An empty file yields null without a message; the missing one below yields null with one.
    EXPECT_EQ(loadfileadr("T:\\data\\empty.bin", 0), nullptr);
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(loadfileadr("T:\\data\\none.bin", 0), nullptr);
    ASSERT_EQ(catcher.count(), 1u);
    // The message carries the name of the open routine, not of the loader that was called.
    EXPECT_EQ(catcher.last(), "openhandlea - OPEN FAILED ON `T:\\data\\none.bin`\n");
    // The quiet forms give the same answers but add no message, so the count is still 1 three
    // lines further on.
    EXPECT_EQ(loadfileadrquiet("T:\\data\\none.bin", 0), nullptr);
    EXPECT_EQ(fileexists("T:\\data\\none.bin"), 0);
    EXPECT_EQ(sizeoffilequiet("T:\\data\\none.bin"), 0u);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(sizeoffile("T:\\data\\none.bin"), 0u);   // reported whatever the switch says
    EXPECT_EQ(catcher.count(), 2u);
    // The one block that did load was purged above, so the failed loads must have left the free
    // space untouched.
    EXPECT_EQ(getlargestfree(), free0);

    Bytes buf(3000);
    EXPECT_EQ(loadfileat("T:\\data\\table.bin", buf.data(), 3000), buf.data());
    EXPECT_EQ(buf, data);
    EXPECT_EQ(loadfileat("T:\\data\\empty.bin", buf.data(), 3000), nullptr);
    // The limit is one byte short of the 3000 needed, and the load fails instead of filling the
    // buffer partly.
    EXPECT_EQ(loadfileatquiet("T:\\data\\table.bin", buf.data(), 2999), nullptr);   // does not fit
}

TEST_F(Files, SavesReplaceWholeOrNotAtAll) {
    Bytes first = counting(500), second = counting(900);
    EXPECT_EQ(savefileadr("T:\\save.bin", first.data(), 500), 500u);
    // The same name in another case must replace the first file; if case mattered, the folder
    // would hold two files and the count below would be 2.
    EXPECT_EQ(savefileadr("T:\\SAVE.BIN", second.data(), 900), 900u);
    void *b = loadfileadr("t:\\save.bin", 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memblocksize(b), 900);
    EXPECT_EQ(std::memcmp(b, second.data(), 900), 0);
    purgememadr(b);
    // Only the one file: the new bytes went in under the old name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.native), std::filesystem::directory_iterator()), 1);
    FatalCatcher catcher;
    // The folder does not exist, so the save fails at the open and returns 0 bytes written.
    EXPECT_EQ(savefileadr("T:\\nofolder\\x.bin", first.data(), 500), 0u);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "savefileadr - OPEN FAILED FOR FILE 'T:\\nofolder\\x.bin'\n");
    EXPECT_EQ(savefileadrquiet("T:\\nofolder\\x.bin", first.data(), 500), 0u);
    EXPECT_EQ(catcher.count(), 1u);
}

TEST_F(Files, SurfaceLockIsReportedOnTheMainThread) {
    t.write("a.bin", counting(4));
    initthreads();
    FatalCatcher catcher;
    GraphicsState = 1;
    DisplaySurfaceLocked = 1;
    int32_t h;
    uint32_t base, size;
    // The locked surface is reported, yet the open still succeeds and gives a usable handle.
    EXPECT_EQ(openhandle(t.path("a.bin").c_str(), &h, &base, &size), 1);   // goes on
    libclosehandle(h);
    // Both flags are globals, so they are put back before the assertion below, which can leave the
    // test early.
    DisplaySurfaceLocked = 0;
    GraphicsState = 0;
    // One message comes from the open and one from the close, in that order.
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.messages[0], "openhandle - DO NOT CALL WITH SURFACE LOCKED\n");
    EXPECT_EQ(catcher.messages[1], "closehandle - DO NOT CALL WITH SURFACE LOCKED\n");
}

TEST_F(Files, FoldersAndDrives) {
    // The mixed-case names on disk let the checks below tell the real spelling from the one passed
    // in.
    TempFolder d('D');
    d.write("Games/Velmora/x.dat", "x");
    struct RootCase {
        // A network root is the server and share with a closing backslash, and a drive root is
        // three characters. Other strings come back unchanged, including a network path written
        // with forward slashes.
        const char *path, *root;
    } roots[] = {{"\\\\srv\\data\\dir\\file", "\\\\srv\\data\\"}, {"D:\\games\\x", "D:\\"}, {"file.txt", "file.txt"},
                 {"//srv/share", "//srv/share"}};
    char out[FILE_MAXPATH];
    for (const RootCase &c : roots) {
        pathroot(c.path, out);
        EXPECT_STREQ(out, c.root) << c.path;
    }
    struct LetterCase {
        // An archive entry, marked by the bar, has no drive, and neither has a letter with no
        // drive behind it, such as Q. Lower case is raised, so d gives 'D'.
        const char *path;
        int32_t letter;
    } letters[] = {{"arc.big|entry", 0}, {"d:\\x", 'D'}, {"D:\\games\\velmora", 'D'}, {"Q:\\x", 0}};
    for (const LetterCase &c : letters)
        EXPECT_EQ(driveletter(c.path), c.letter) << c.path;
    EXPECT_EQ(drivenumber("d:\\x"), 4);
    EXPECT_EQ(drivenumber("arc|x"), 0);
    // Bit 0 stands for A, so D is bit 3, one less than its drive number of 4.
    EXPECT_NE(getdrives() & (1u << 3), 0u);
    EXPECT_EQ(pathdriveletter("d:\\games", out), 'D');
    EXPECT_STREQ(out, "D:\\");
    // Each part of the path is returned in its spelling on disk.
    EXPECT_EQ(fullpathname("d:\\GAMES\\velmora\\X.DAT", out, sizeof(out)), 1);
    EXPECT_STREQ(out, "D:\\Games\\Velmora\\x.dat");
    EXPECT_EQ(fullpathname("\\\\srv\\x", out, sizeof(out)), 0);
    EXPECT_STREQ(out, "\\\\srv\\x");   // copied unchanged

    char saved[PLAT_MAXPATH];
    // The working folder belongs to the whole process, so it is saved here and restored by chdir
    // below; otherwise later tests would run inside D:.
    ASSERT_TRUE(getcwd(saved, sizeof(saved)));
    EXPECT_EQ(setdirectory("D:\\GAMES\\velmora"), 1);
    char dir[512];
    // The length leaves out the terminator: 3 for the drive root, 5 for Games, 1 for the backslash
    // and 7 for Velmora.
    EXPECT_EQ(getdirectory(dir), 16u);
    EXPECT_STREQ(dir, "D:\\Games\\Velmora");
    // A null path stands for the current folder, which is now on D:.
    EXPECT_EQ(driveletter(nullptr), 'D');
    EXPECT_EQ(fileexists("x.dat"), 1);   // relative to the current folder
    FatalCatcher catcher;
    AbortOnError = 0;
    EXPECT_EQ(setdirectory("D:\\nowhere"), 0);   // reported whatever the switch says
    AbortOnError = 1;
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "setdirectory - FAILED ON 'D:\\nowhere'\n");
    ASSERT_EQ(chdir(saved), 0);

    EXPECT_GT(diskfree("D:\\"), 0u);
    EXPECT_EQ(diskfree("Q:\\"), 0u);
    // Above 4 GiB the product does not wrap.
    EXPECT_EQ(freebytes(uint64_t(1) << 22, 8, 512), uint64_t(1) << 34);
}
