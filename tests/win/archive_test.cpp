/*
 * Writes small archives and data files into a temporary folder and checks that the loaders read
 * them back, or refuse them with the right report. The parameterised tests run once for each
 * archive form, compact and BIGF, through the Archive fixture. They go from searching a header in
 * memory, through the current archive chosen by setbig, to loads that check a CRC trailer or
 * unpack the data. That current archive is shared state, so a test must set it before it asks for
 * an entry by bare name. Loaded blocks belong to the test, which gives them back with purgememadr.
 */
#include "win/archive.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/crc.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "support/catcher.h"
#include "support/tempfolder.h"
#include "win/files.h"
#include "win/fileworld.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the characters without a closing NUL, so sizes in the tests are plain text lengths.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// The data are 16, 4 and 3 bytes long, so a size alone tells which entry was found. Names are
// lower case here and often upper case in the lookups, to show that case does not matter.
std::vector<ToolEntry> threeentries() {
    return {{"front.fsh", text("front end shapes")}, {"a.bin", text("AAAA")}, {"b.bin", text("bee")}};
}

// The parameter is the archive form. Setup and teardown go through FileWorld's start and stop
// around each test.
class Archive : public ::testing::TestWithParam<uint32_t>, public FileWorld {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
    uint32_t form() const { return GetParam(); }
    // Returns the drive-letter path the game code takes, not the native one.
    std::string mkarchive(const std::string &name, const std::vector<ToolEntry> &e) {
        t.write(name, TOOL_WriteArchive(e, form()));
        return t.path(name);
    }
};

}  // namespace

TEST(ArchiveHeader, CompactFields) {
    Bytes a = TOOL_WriteArchive(threeentries(), BIG_COMPACT);
    ASSERT_GE(a.size(), 6u);
    // The length field 0x2A is 42, the bytes after the first four: 42 + 4 gives the 46 expected
    // below. That is 6 fixed bytes plus, for each entry, 6 bytes and the name with its NUL: 16 +
    // 12 + 12.
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 6), (Bytes{0xC0, 0xFB, 0x00, 0x2A, 0x00, 0x03}));
    EXPECT_EQ(typeofbigfile(a.data(), uint32_t(a.size())), 1);
    EXPECT_EQ(bigheaderlength(a.data(), uint32_t(a.size())), 46u);
    EXPECT_EQ(bigentrycount(a.data(), uint32_t(a.size())), 3u);
    Bytes b = TOOL_WriteArchive(threeentries(), BIG_BIGF);
    EXPECT_EQ(typeofbigfile(b.data(), uint32_t(b.size())), 2);
    // Here the fixed part is 16 bytes and each entry has 8 before its name, so the three take 18 +
    // 14 + 14 = 46, the same as 19 + 27.
    EXPECT_EQ(bigheaderlength(b.data(), uint32_t(b.size())), 16u + 19 + 27);
    EXPECT_EQ(bigentrycount(b.data(), uint32_t(b.size())), 3u);
    FatalCatcher catcher;
    EXPECT_EQ(typeofbigfile(nullptr, 0), 0);
    EXPECT_EQ(catcher.last(), "typeofbigfile - NO BIG FILE SET (NULL POINTER)\n");
    EXPECT_EQ(typeofbigfile("BIGX and more bytes", 19), 0);
    EXPECT_EQ(catcher.last(), "typeofbigfile - FILE IS NOT A BIG FILE\n");
}

TEST_P(Archive, FindByNameAndNumber) {
    Bytes a = TOOL_WriteArchive(threeentries(), form());
    uint32_t n = uint32_t(a.size()), off, size;
    const char *name = findbigentry(a.data(), n, "FRONT.FSH", 0, &off, &size);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "front.fsh");
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::memcmp(a.data() + off, "front end shapes", 16), 0);
    // With a null name the entry is chosen by number, counted from 0.
    EXPECT_STREQ(findbigentry(a.data(), n, nullptr, 0, &off, &size), "front.fsh");
    EXPECT_STREQ(findbigentry(a.data(), n, nullptr, 2, &off, &size), "b.bin");
    EXPECT_EQ(findbigentry(a.data(), n, nullptr, 3, &off, &size), nullptr);   // the count is past the end
    // A failed search clears both results, so the values of the search before do not linger.
    EXPECT_EQ(off, 0u);
    EXPECT_EQ(size, 0u);
    char out[16];
    EXPECT_STREQ(bigentryname(a.data(), n, 1, out, sizeof(out)), "a.bin");
    EXPECT_EQ(std::memcmp(locatebigadr(a.data(), n, "A.Bin"), "AAAA", 4), 0);
    EXPECT_EQ(std::memcmp(locatebignum(a.data(), n, 2), "bee", 3), 0);
    FatalCatcher catcher;
    EXPECT_EQ(locatebigadr(a.data(), n, "c.bin"), nullptr);
    EXPECT_EQ(catcher.last(), "locatebigentry: ENTRY \"c.bin\" NOT FOUND\n");
    EXPECT_EQ(locatebignum(a.data(), n, 7), nullptr);
    EXPECT_EQ(catcher.last(), "locatebigentry: ENTRY #7 NOT FOUND\n");
    EXPECT_STREQ(bigentryname(a.data(), n, 9, out, sizeof(out)), "");

    // The list is a writable array, and the check after the call shows that it comes back
    // unchanged. Addresses follow the order of the list, not the order in the archive.
    char names[] = "b.bin,FRONT.FSH,a.bin";
    void *addr[3];
    EXPECT_EQ(locatebigs(a.data(), n, names, addr), 1);
    EXPECT_STREQ(names, "b.bin,FRONT.FSH,a.bin");
    EXPECT_EQ(std::memcmp(addr[0], "bee", 3), 0);
    EXPECT_EQ(std::memcmp(addr[1], "front", 5), 0);
    EXPECT_EQ(std::memcmp(addr[2], "AAAA", 4), 0);
    // One missing name makes the result 0 and its own address null.
    char some[] = "a.bin,zz";
    EXPECT_EQ(locatebigs(a.data(), n, some, addr), 0);
    EXPECT_EQ(addr[1], nullptr);
    EXPECT_EQ(catcher.last(), "locatebigs - FILE NOT FOUND 'zz'\n");
}

// Walks stop at the bytes held and need every name's NUL; entries outside
// the archive are refused.
TEST_P(Archive, BadHeadersAreRefused) {
    Bytes a = TOOL_WriteArchive(threeentries(), form());
    // The header ends with the NUL of "b.bin", so hlen - 1 is that NUL and holding hlen - 2 bytes
    // leaves only "b.bi".
    uint32_t hlen = bigheaderlength(a.data(), uint32_t(a.size())), off, size;
    FatalCatcher catcher;
    // Held only up to the middle of the last name: the earlier ones are found.
    EXPECT_NE(findbigentry(a.data(), hlen - 2, "a.bin", 0, &off, &size), nullptr);
    EXPECT_EQ(findbigentry(a.data(), hlen - 2, "b.bin", 0, &off, &size), nullptr);
    // The last NUL overwritten: the name runs past the header.
    Bytes nonul = a;
    nonul[hlen - 1] = 'x';
    EXPECT_EQ(findbigentry(nonul.data(), uint32_t(nonul.size()), "b.bin", 0, &off, &size), nullptr);
    EXPECT_EQ(catcher.last(), "findbigentry - BAD HEADER\n");
    // A header length beyond the bytes: bounded by the bytes.
    Bytes longer = a;
    // The length field is 16 bits at offset 2 in the compact form and 32 bits at offset 12 in the
    // other. Searching for "zz", which no entry has, makes the walk pass all the entries.
    if (form() == BIG_COMPACT)
        put_be16(longer.data() + 2, 0xFFF0);
    else
        put_be32(longer.data() + 12, 0x7FFFFFFF);
    EXPECT_EQ(findbigentry(longer.data(), uint32_t(longer.size()), "zz", 0, &off, &size), nullptr);
    // An entry whose bytes lie past the archive's end.
    Bytes outside = a;
    // Skips the fixed header and the first entry's offset, 3 bytes or 4, to reach its size. In the
    // 32-bit form offset plus size would wrap: 62 + 0xFFFFFFF0 is 46, which looks as if it were
    // inside the archive, so a plain sum is no sufficient check.
    uint32_t sizefield = form() == BIG_COMPACT ? 6 + 3 : 16 + 4;
    if (form() == BIG_COMPACT)
        put_be24(outside.data() + sizefield, 0xFFFFFF);
    else
        put_be32(outside.data() + sizefield, 0xFFFFFFF0);
    EXPECT_EQ(locatebigadr(outside.data(), uint32_t(outside.size()), "front.fsh"), nullptr);
    EXPECT_NE(catcher.count(), 0u);
}

TEST_P(Archive, CurrentArchiveServesOpenhandle) {
    std::string arc = mkarchive("Music.big", threeentries());
    // A name without an extension gets ".viv", one with an extension is kept. The name is accepted
    // although no such file was written.
    EXPECT_STREQ(setbig("music"), "music.viv");
    EXPECT_STREQ(setbig("music.big"), "music.big");
    EXPECT_STREQ(setbig(arc.c_str()), arc.c_str());
    EXPECT_STREQ(currentbig(), arc.c_str());
    int32_t h;
    uint32_t base, size;
    ASSERT_EQ(openhandle("A.BIN", &h, &base, &size), 1);
    EXPECT_EQ(size, 4u);
    // An entry lies behind the header, so its base is above 0. The handle already stands at the
    // entry, and the read below needs no seek.
    EXPECT_GT(base, 0u);
    // Zero-filled, so the four bytes read end in a NUL for the string compare.
    char buf[8] = {};
    EXPECT_EQ(readhandle(h, buf, size), 4u);
    EXPECT_STREQ(buf, "AAAA");
    libclosehandle(h);
    EXPECT_EQ(fileexists("front.fsh"), 1);   // an entry counts as existing
    EXPECT_EQ(fileexists("c.bin"), 0);
    void *b = loadfileadr("b.bin", 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memblocksize(b), 3);
    EXPECT_EQ(std::memcmp(b, "bee", 3), 0);
    purgememadr(b);
    // The view is compared before its handle is closed.
    void *view = openmaphandle("front.fsh", &h, &base, &size);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::memcmp(view, "front end shapes", 16), 0);
    libclosehandle(h);
    // Without a current archive the bare name is looked for as an ordinary file, and none was
    // written.
    setbig(nullptr);
    EXPECT_EQ(fileexists("a.bin"), 0);
}

TEST_P(Archive, ScatterLoads) {
    std::string arc = mkarchive("stad.viv", threeentries());
    FatalCatcher catcher;
    void *r[2];
    const char *both[] = {"b.bin", "FRONT.FSH"};
    // Turned off around this one call to show that the missing archive is reported even so, then
    // set back for the rest of the test.
    AbortOnError = 0;
    EXPECT_EQ(scatterloadfileadr(2, both, r, 0), 0);   // no archive: reported always
    AbortOnError = 1;
    EXPECT_EQ(catcher.last(), "Scatterload - must call setbig first.\n");
    setbig(arc.c_str());
    ASSERT_EQ(scatterloadfileadr(2, both, r, 0), 1);
    EXPECT_EQ(std::memcmp(r[0], "bee", 3), 0);
    EXPECT_EQ(memblocksize(r[1]), 16);
    // The block carries the name as the caller spelled it, not as the archive stores it.
    EXPECT_STREQ(memblockname(r[1]), "FRONT.FSH");
    purgememadr(r[0]);
    purgememadr(r[1]);
    const char *onemissing[] = {"a.bin", "c.bin"};
    EXPECT_EQ(scatterloadfileadr(2, onemissing, r, 0), 0);
    // A failed scatter load keeps what it did load: the first block is still the caller's to
    // purge, and the missing one is null.
    ASSERT_NE(r[0], nullptr);
    EXPECT_EQ(r[1], nullptr);
    EXPECT_EQ(catcher.last(), "scatterload - FILE NOT FOUND 'c.bin'\n");
    purgememadr(r[0]);
    // The quiet form gives the same result and the same loaded block, but must add no report.
    size_t reports = catcher.count();
    EXPECT_EQ(scatterloadfileadrquiet(2, onemissing, r, 0), 0);
    EXPECT_EQ(catcher.count(), reports);
    purgememadr(r[0]);
}

// A header longer than the first read is read whole.
TEST_P(Archive, LongHeaders) {
    // Each entry takes 18 bytes plus its digits for the name, and 6 or 8 more for the numbers,
    // which makes headers of 7996 and 8606 bytes.
    std::vector<ToolEntry> many;
    for (int i = 0; i < 300; i++)
        many.push_back({"entry_number_" + std::to_string(i) + ".dat", text(std::to_string(i))});
    std::string arc = mkarchive("many.big", many);
    void *h = loadbigfileheader(arc.c_str(), 0);
    ASSERT_NE(h, nullptr);
    uint32_t bytes = uint32_t(memblocksize(h)), off, size;
    EXPECT_GT(bytes, BIG_FIRSTREAD);
    // The last entry is at the end of the header, so finding it shows that the later part was read
    // too.
    EXPECT_NE(findbigentry(h, bytes, "ENTRY_NUMBER_299.DAT", 0, &off, &size), nullptr);
    EXPECT_EQ(size, 3u);
    purgememadr(h);
    setbig(arc.c_str());
    const char *last[] = {"entry_number_299.dat"};
    void *r[1];
    ASSERT_EQ(scatterloadfileadr(1, last, r, 0), 1);
    EXPECT_EQ(std::memcmp(r[0], "299", 3), 0);
    purgememadr(r[0]);
    // Not an archive, and an archive cut inside its header.
    t.write("plain.txt", text(std::string(3000, 'p')));
    FatalCatcher catcher;
    EXPECT_EQ(loadbigfileheader(t.path("plain.txt").c_str(), 0), nullptr);
    EXPECT_EQ(catcher.last(), "loadbigfileheader - INVALID BIG FILE HEADER REQUESTED\n");
    Bytes cut = TOOL_WriteArchive(many, form());
    // 3000 bytes end inside the header in both forms.
    cut.resize(3000);
    t.write("cut.big", cut);
    EXPECT_EQ(loadbigfileheader(t.path("cut.big").c_str(), 0), nullptr);
}

// Covers the parameterised tests below this line as well as those above; the plain ArchiveHeader
// test runs once.
INSTANTIATE_TEST_SUITE_P(BothForms, Archive, ::testing::Values(BIG_COMPACT, BIG_BIGF));

// ---- the CRC trailer ----

TEST_P(Archive, CrcTrailerChecks) {
    // Called before the loads that are expected to check a trailer and drop it, here and in the
    // data tool test.
    setloadfilecallback();
    Bytes data = text("player table");
    Bytes good = TOOL_AddCrcTrailer(data);
    // The trailer is 12 bytes with the CRC in the last four, low byte first; over no data the CRC
    // is 0xFBEA.
    Bytes onlytrailer = TOOL_AddCrcTrailer({});
    EXPECT_EQ(get_le32(onlytrailer.data() + 8), 0xFBEAu);
    Bytes offbyone = good;
    // Flips the lowest bit of the stored CRC.
    offbyone[good.size() - 4] ^= 1;
    Bytes highhalf = good;
    // Sets the highest byte of the CRC field, so a compare of the low 16 bits alone would miss it.
    highhalf[good.size() - 1] = 1;
    Bytes unread = good;
    // Changes the four bytes just before the CRC, which the loader is expected to ignore.
    std::memcpy(unread.data() + good.size() - 8, "\xde\xad\xbe\xef", 4);
    // One byte shorter than a trailer, so it loads whole even though it begins with "CRCF".
    Bytes eleven = text("CRCF1234567");
    t.write("good.dat", good);
    t.write("trailer.dat", onlytrailer);
    t.write("bad.dat", offbyone);
    t.write("high.dat", highhalf);
    t.write("unread.dat", unread);
    t.write("eleven.dat", eleven);
    struct Case {
        const char *name;
        int32_t size;   // -1: refused
    } cases[] = {{"good.dat", 12}, {"trailer.dat", 0}, {"bad.dat", -1}, {"high.dat", -1}, {"unread.dat", 12},
                 {"eleven.dat", 11}};
    FatalCatcher catcher;
    // Taken before the loads and compared after them, when each accepted block has been purged.
    int32_t free0 = getlargestfree();
    for (const Case &c : cases) {
        void *b = loadfileadr(t.path(c.name).c_str(), 0);
        if (c.size < 0) {
            EXPECT_EQ(b, nullptr) << c.name;
            continue;
        }
        // A file that is only a trailer gives an empty block, not a null pointer.
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(memblocksize(b), c.size) << c.name;
        purgememadr(b);
    }
    EXPECT_EQ(getlargestfree(), free0);   // refused files leave nothing behind
    // Only bad.dat and high.dat are refused, in table order, so message 0 is about bad.dat.
    ASSERT_EQ(catcher.count(), 2u);
    char expect[200];
    // The file is 12 data bytes and a 12-byte trailer, hence length 24 and the stored CRC at
    // offset 20. The calculated CRC covers the data alone.
    std::snprintf(expect, sizeof(expect),
                  "loadfile - CRC FOR FILE '%s' DOES NOT MATCH CALCULATION.\nfilelen 24, crcfile %x,crccalc %x\n",
                  t.path("bad.dat").c_str(), unsigned(get_le32(offbyone.data() + 20)), unsigned(crcblock(data.data(), 12)));
    EXPECT_EQ(catcher.messages[0], expect);
    // Through an archive too.
    std::string arc = mkarchive("crc.big", {{"ok", good}, {"bad", offbyone}});
    setbig(arc.c_str());
    void *r[2];
    const char *names[] = {"ok", "bad"};
    // The result is 0 because of "bad", while "ok" still arrives with its trailer gone: 12 bytes,
    // not 24.
    EXPECT_EQ(scatterloadfileadrquiet(2, names, r, 0), 0);
    ASSERT_NE(r[0], nullptr);
    EXPECT_EQ(memblocksize(r[0]), 12);
    EXPECT_EQ(r[1], nullptr);
    purgememadr(r[0]);
}

// ---- packed files ----

TEST_P(Archive, PackedFilesLoadUnpacked) {
    // Six of seven bytes are 0 and the seventh is the low byte of its index, which gives the
    // packers long runs with some variety between them.
    Bytes plain;
    for (int i = 0; i < 5000; i++)
        plain.push_back(uint8_t(i % 7 == 0 ? i : 0));
    t.write("lz.dat", TOOL_PackLZ(plain));
    t.write("huff.dat", TOOL_PackHuff(plain, 0x34));
    t.write("pair.dat", TOOL_PackBTree(plain));
    t.write("plain.dat", text("not packed"));
    // Half the packed data, so unpacking runs out of input.
    Bytes broken = TOOL_PackLZ(plain);
    broken.resize(broken.size() / 2);
    t.write("broken.dat", broken);
    // One loader reads three packings, and the file names give no hint of which is which.
    for (const char *n : {"lz.dat", "huff.dat", "pair.dat"}) {
        void *b = loadpackadr(t.path(n).c_str(), 0);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_EQ(memblocksize(b), 5000);
        EXPECT_EQ(std::memcmp(b, plain.data(), 5000), 0) << n;
        purgememadr(b);
    }
    // Data that is not packed comes back as it is, all 10 bytes.
    void *b = loadpackadr(t.path("plain.dat").c_str(), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memblocksize(b), 10);
    purgememadr(b);
    int32_t free0 = getlargestfree();
    EXPECT_EQ(loadpackadrquiet(t.path("broken.dat").c_str(), 0), nullptr);
    // The failed load must give back the memory it took on the way.
    EXPECT_EQ(getlargestfree(), free0);
}

// The command-line tool builds an archive of packed files that the loaders
// read back.
TEST_P(Archive, DataToolBuildsWhatTheLoadersRead) {
    // Set by the shared test main unless the environment already has it.
    const char *build = std::getenv("VELMORA_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string tool = std::string(build) + "/tools/velmora-data";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    t.write("src/Shapes.dat", text(std::string(4000, 's') + "end"));
    t.write("src/notes.txt", text("pitchers and catchers"));
    // The tool is an ordinary program, so it gets native paths, while the loaders below get
    // drive-letter paths.
    std::string src = t.native + "/src/";
    // The steps are joined with &&, so the first failure stops the chain and shows in the result
    // of system.
    std::string cmd = tool + " pack --lz " + src + "Shapes.dat " + src + "SHAPES.QFS && " + tool + " crc " + src +
                      "notes.txt " + src + "notes.crc && " + tool + (form() == BIG_COMPACT ? " archive --compact " : " archive --bigf ") +
                      t.native + "/game.viv " + src + "SHAPES.QFS " + src + "notes.crc";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    setloadfilecallback();
    // "GAME" must find game.viv: the extension is added and case is ignored. The entries are asked
    // for without their folder, so the archive must hold bare file names.
    setbig(t.path("GAME").c_str());
    void *shapes = loadpackadr("shapes.qfs", 0);
    ASSERT_NE(shapes, nullptr);
    // 4000 letters and "end", the size before packing.
    EXPECT_EQ(memblocksize(shapes), 4003);
    purgememadr(shapes);
    void *notes = loadfileadr("NOTES.CRC", 0);
    ASSERT_NE(notes, nullptr);
    // 21 is the length of the text alone, so the trailer added by the tool has been dropped.
    EXPECT_EQ(memblocksize(notes), 21);
    EXPECT_EQ(std::memcmp(notes, "pitchers and catchers", 21), 0);
    purgememadr(notes);
}
