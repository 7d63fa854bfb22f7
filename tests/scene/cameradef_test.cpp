/*
 * Exercises the camera definitions on their way from the generated set, through their file form,
 * into the loaded table, then the phase rows that index that table and the single current copy
 * taken from it. Cases that load build a CameraFiles fixture, some alter its in-memory files, and
 * the results are read back through the CAMERA_ calls. The table, the rows, the current copy and
 * the warning counter outlive a load, so warnings are judged against a count taken just before it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "ballgame/filewarn.h"
#include "cmn/bytes.h"
#include "scene/camerafiles.h"
#include "support/catcher.h"

namespace {

// Stores the value as four little-endian bytes at a byte offset within one record. A negative
// value goes in as two's complement, so -1 becomes four FF bytes.
void putword(ToolBytes &file, int32_t record, int32_t offset, int32_t value) {
    put_le32(&file[size_t(record) * CAMERA_DEFBYTES + size_t(offset)], uint32_t(value));
}

}  // namespace

TEST(CameraSet, EveryNameTheGameAsksForIsDefinedOnceWithinTheLimit) {
    std::vector<CameraDef> defs = GEN_CameraDefs();
    ASSERT_LE(defs.size(), size_t(CAMERA_MAXDEFS));
    std::set<std::string> names;
    // insert() reports false for a name already in the set, so a duplicate fails here under its
    // own name.
    for (const CameraDef &d : defs) EXPECT_TRUE(names.insert(d.name).second) << d.name;
    // The named cameras come first, in number order.
    for (int32_t i = 1; i <= CAMERA_NAMED; ++i) EXPECT_STREQ(defs[size_t(i - 1)].name, CameraNames[i]) << i;
    // Zone cameras may stand anywhere in the set, so only their presence is checked, not their
    // number.
    for (const char *name : CameraZoneNames) EXPECT_TRUE(names.count(name)) << name;
    EXPECT_TRUE(names.count("BehindPlate") && names.count("RevSpec1"));
}

TEST(CameraSet, DefinitionsReadBackAsWritten) {
    std::vector<CameraDef> defs = GEN_CameraDefs();
    ToolBytes file = GEN_CameraDefFile(defs);
    // The size must match before the compare below, which takes its length from the file and would
    // otherwise run past one of the vectors.
    ASSERT_EQ(file.size(), defs.size() * CAMERA_DEFBYTES);
    std::vector<CameraDef> back(defs.size());
    int32_t total = 0;
    ASSERT_EQ(CAMERA_ReadDefs(file.data(), uint32_t(file.size()), back.data(), int32_t(back.size()), &total),
              int32_t(defs.size()));
    EXPECT_EQ(memcmp(back.data(), defs.data(), file.size()), 0);
}

TEST(CameraDefs, LoadingReadsPhasesThenDefinitionsAndShutdownFreesTheBlock) {
    CameraFiles files;
    files.write();
    // A table left over from an earlier case is freed first. Otherwise free0 would be measured
    // with that block in use and the last check would compare unlike states.
    CAMERA_FreeDefs();
    int32_t free0 = getlargestfree();
    GameArea.status.contest = 0;
    CAMERA_LoadPhases();
    EXPECT_EQ(CAMERA_DefCount(), int32_t(files.defs.size()));
    EXPECT_STREQ(memblockname(CameraDefs.block), "zgamecam.def");
    // A phase entry is an index into the definitions, so it is compared with the number of the
    // camera expected there.
    EXPECT_EQ(CAMERA_PhaseEntry(1, 0), files.number("AtBatCatcher"));
    EXPECT_EQ(CAMERA_PhaseEntry(2, 0), files.number("PlayHigh"));
    // Loaded once a game: a second call keeps the table.
    CameraDef *block = CameraDefs.block;
    CAMERA_LoadPhases();
    EXPECT_EQ(CameraDefs.block, block);
    CAMERA_FreeDefs();
    EXPECT_EQ(CAMERA_DefCount(), 0);
    EXPECT_EQ(CameraDefs.phasesloaded, 0);
    EXPECT_EQ(getlargestfree(), free0);
}

TEST(CameraDefs, TheContestTakesItsRowsFromItsOwnPhaseFile) {
    CameraFiles files;
    // The contest flag is set only around the load. The checks run with it cleared, so the contest
    // rows must come from what the load stored.
    GameArea.status.contest = 1;
    files.load();
    GameArea.status.contest = 0;
    EXPECT_EQ(CAMERA_PhaseEntry(2, 0), files.number("DerbyHRCenter"));
    EXPECT_EQ(CAMERA_PhaseEntry(3, 2), files.number("DerbyHRRight"));
    EXPECT_EQ(CAMERA_DefCount(), int32_t(files.defs.size()));
}

TEST(CameraDefs, CountIsTheWholeRecordsAndAtMost120) {
    CameraFiles files;
    // 578 bytes hold two whole records of 288 and two spare bytes, which are dropped without a
    // warning. 34853 bytes hold 121 records and five spare bytes, so the table stops at 120 and
    // warns.
    struct Case { size_t bytes; int32_t count; bool warned; } cases[] = {
        {289 * 2, 2, false},
        {288 * 120, 120, false},
        {288 * 121 + 5, 120, true},
    };
    for (const Case &c : cases) {
        ToolBytes def = *files.file("zgamecam.def");
        def.resize(c.bytes, 0);
        // Records past the generated ones copy the first, so the phase rows stay valid.
        for (size_t at = def.size() / 288 > files.defs.size() ? files.defs.size() * 288 : def.size();
             at + 288 <= def.size(); at += 288)
            memcpy(&def[at], &def[0], 288);
        *files.file("zgamecam.def") = def;
        int32_t warnings = GAME_WarningCount;
        files.load();
        EXPECT_EQ(CAMERA_DefCount(), c.count) << c.bytes;
        // Count and text are both needed. The text may be left from an earlier warning, and with
        // only two records loaded, phase entries beyond the table can raise a warning of their
        // own.
        bool toomany = strstr(GAME_LastWarning, "zgamecam.def holds") != nullptr;
        EXPECT_EQ(GAME_WarningCount > warnings && toomany, c.warned) << c.bytes;
    }
}

TEST(CameraDefs, EachRecordIsCheckedOnceAtLoad) {
    CameraFiles files;
    ToolBytes def = *files.file("zgamecam.def");
    // Values on both sides of each limit: anchor 28 is kept and 29 becomes 0, eye mode 11 is kept
    // and 12 becomes 0, yaw and pitch modes keep 12 and lose 13. Negative values become 0 as well.
    // Offset 0x30 is the third eye mode, eight bytes after the first.
    struct Case { int32_t offset, value, expect; size_t field; } cases[] = {
        {0x24, 29, 0, offsetof(CameraDef, anchor)},
        {0x24, 28, 28, offsetof(CameraDef, anchor)},
        {0x34, -1, 0, offsetof(CameraDef, look1)},
        {0x38, 1000, 0, offsetof(CameraDef, look2)},
        {0x28, 12, 0, offsetof(CameraDef, eyemode)},
        {0x30, 11, 11, offsetof(CameraDef, eyemode) + 8},
        {0x50, 13, 0, offsetof(CameraDef, yawmode)},
        {0x54, 12, 12, offsetof(CameraDef, pitchmode)},
        {0x54, -5, 0, offsetof(CameraDef, pitchmode)},
    };
    for (const Case &c : cases) {
        ToolBytes one(def.begin(), def.begin() + CAMERA_DEFBYTES);
        putword(one, 0, c.offset, c.value);
        CameraDef out;
        CAMERA_DecodeDef(one.data(), &out);
        int32_t got;
        // Copying by byte offset lets one table cover different members; it relies on each of them
        // being four bytes wide.
        memcpy(&got, reinterpret_cast<const uint8_t *>(&out) + c.field, 4);
        EXPECT_EQ(got, c.expect) << std::hex << c.offset << " " << std::dec << c.value;
    }
    ToolBytes one(def.begin(), def.begin() + CAMERA_DEFBYTES);
    // The name fills bytes 256 to 287, the end of the record. Decoding has to give up the last
    // character for the terminator, which leaves 31.
    memset(&one[256], 'A', 32);   // a name without its end
    CameraDef out;
    CAMERA_DecodeDef(one.data(), &out);
    EXPECT_EQ(strlen(out.name), 31u);
}

TEST(CameraDefs, FindIsExactAndCaseSensitive) {
    CameraFiles files;
    files.load();
    // "Strikeout B" stands before "Strikeout", so a search that accepted a prefix would return 17
    // for the shorter name. "RevSpec" is likewise only the start of a real name and finds nothing.
    struct Case { const char *name; int32_t number; } cases[] = {
        {"Close1st", 4}, {"close1st", -1}, {"Strikeout B", 17}, {"Strikeout", 18},
        {"RevSpec1", files.number("RevSpec1")}, {"RevSpec", -1}, {"", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(CAMERA_Find(c.name), c.number) << c.name;
}

TEST(CameraDefs, PhaseEntriesOutsideTheTableBecomeRevSpec1) {
    CameraFiles files;
    ToolBytes &pha = *files.file("zgamecam.pha");
    // Words 13 to 15 are the first three entries of phase 1. They get a negative number, the first
    // number past the table and the last valid one.
    put_le32(&pha[4 * 13], uint32_t(-3));
    put_le32(&pha[4 * 14], uint32_t(files.defs.size()));
    put_le32(&pha[4 * 15], uint32_t(files.defs.size() - 1));
    int32_t warnings = GAME_WarningCount;
    files.load();
    EXPECT_EQ(CAMERA_PhaseEntry(1, 0), files.number("RevSpec1"));
    EXPECT_EQ(CAMERA_PhaseEntry(1, 1), files.number("RevSpec1"));
    EXPECT_EQ(CAMERA_PhaseEntry(1, 2), int32_t(files.defs.size() - 1));
    // Two entries were replaced, yet the load warns once for the file and not once per entry.
    EXPECT_EQ(GAME_WarningCount, warnings + 1);
    EXPECT_NE(strstr(GAME_LastWarning, "zgamecam.pha"), nullptr);
}

TEST(CameraDefs, AMissingOrShortFileIsABrokenInstall) {
    // A keep of size_t(-1) leaves the file out altogether. 335 bytes end inside a four-byte word,
    // so the phase file is present but cut short.
    struct Case { const char *file; size_t keep; } cases[] = {
        {"zgamecam.def", size_t(-1)}, {"zgamecam.pha", size_t(-1)}, {"zgamecam.pha", 335},
    };
    for (const Case &c : cases) {
        CameraFiles files;
        std::vector<ToolEntry> kept;
        for (ToolEntry &f : files.files) {
            if (f.name == c.file && c.keep == size_t(-1)) continue;
            if (f.name == c.file) f.data.resize(c.keep);
            kept.push_back(f);
        }
        files.files = kept;
        FatalCatcher catcher;
        files.load();
        ASSERT_EQ(catcher.count(), 1u) << c.file;
        EXPECT_NE(catcher.last().find(c.file), std::string::npos) << catcher.last();
        // No definitions remain even when only the phase file is at fault.
        EXPECT_EQ(CAMERA_DefCount(), 0);
    }
}

TEST(CameraDefs, TheCurrentCopyIsRefilledOnlyWhenAllowed) {
    CameraFiles files;
    files.load();
    // Only -1 means no camera: it returns null and is remembered as the current number. Other
    // negative numbers, such as -7 below, select definition 0.
    EXPECT_EQ(CAMERA_LoadCurrent(-1), nullptr);
    EXPECT_EQ(CameraDefs.currentnumber, -1);
    CameraDef *copy = CAMERA_LoadCurrent(-7);   // a negative number reads as 0
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "Pick1st");
    copy->anchor = 27;   // a change to the copy lasts until it is refilled
    EXPECT_EQ(CAMERA_LoadCurrent(0)->anchor, 27);
    CAMERA_Lock();
    // While locked, a request for another number returns the copy already held, including the
    // changed anchor.
    EXPECT_STREQ(CAMERA_LoadCurrent(4)->name, "Pick1st");
    EXPECT_EQ(CAMERA_LoadCurrent(0)->anchor, 27);
    CameraDefs.reload = 1;   // the reload flag refills even while locked
    EXPECT_STREQ(CAMERA_LoadCurrent(4)->name, "Close1st");
    EXPECT_EQ(CameraDefs.reload, 0);
    CAMERA_Unlock();
    // The copy now holds camera 4, so asking for 0 refills it. The anchor is back to its loaded
    // value, which shows that the earlier change never reached the table.
    EXPECT_STREQ(CAMERA_LoadCurrent(0)->name, "Pick1st");
    EXPECT_EQ(CAMERA_LoadCurrent(0)->anchor, files.defs[0].anchor);
}
