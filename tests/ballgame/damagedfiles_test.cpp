// A game's files damaged one at a time, each read through the game's own
// start: the warning names the file at fault, and the game goes on where it
// can (another park, no decisions of a table, the deliveries it has), or does
// not start, with a message, when even the default park is refused. Nothing
// stays reserved either way.
#include <functional>
#include <string>
#include <vector>

#include "ballgame/filewarn.h"
#include "ballgame/gamefixture.h"
#include "ballgame/manager.h"
#include "ballgame/park.h"
#include "ballgame/walls.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "shell/paths.h"
#include "stadium/stadium.h"
#include "support/catcher.h"

namespace {

// The entries of a generated park's archive, for damaging one of them.
std::vector<ToolEntry> parkentries(int32_t park) {
    // The entry names are the park's code plus a suffix, so park 7 gives pk07D.3ob and pk07D.3lt,
    // the names its rows look for in the warning.
    std::string code = StadiumRecords[park].code;
    return {{code + "D.3ob", GEN_StadiumObjects(park)}, {code + "D.3lt", GEN_StadiumLights(park)}};
}
// Swaps the data of the entry whose name ends in the suffix and packs the archive anew, so the
// archive itself stays readable and only that entry is bad. A suffix that matches nothing gives
// back an undamaged archive.
ToolBytes withentry(int32_t park, const std::string &suffix, const ToolBytes &bytes) {
    std::vector<ToolEntry> entries = parkentries(park);
    for (ToolEntry &e : entries)
        if (e.name.ends_with(suffix)) e.data = bytes;
    return TOOL_WriteArchive(entries, 2);
}
// Packs the archive with the matching entry left out, so the archive opens and only the search for
// that name can fail.
ToolBytes without(int32_t park, const std::string &suffix) {
    std::vector<ToolEntry> entries = parkentries(park), kept;
    for (ToolEntry &e : entries)
        if (!e.name.ends_with(suffix)) kept.push_back(e);
    return TOOL_WriteArchive(kept, 2);
}
ToolBytes cut(ToolBytes bytes, size_t keep) {
    // The length kept must be below the full size, since resize would pad a longer one with zeros
    // instead of cutting.
    bytes.resize(keep);
    return bytes;
}

// One row of the table: the park asked for, what is done to the files, and what the game must then
// say and do.
struct Damage {
    const char *what;
    int32_t park;                                   // the game's park
    std::function<void(TempFolder &art, MotionSet &set)> damage;
    // Each string must occur somewhere in the text. An empty list means that no warning and no
    // fatal message may come at all.
    std::vector<std::string> named;                 // in the warning or the message
    bool starts;                                    // the game goes on
    // Compared only when the game starts, so its value has no effect in the refused rows.
    int32_t playedin;                               // the park it is played in
};

}  // namespace

struct DamagedFilesTest : GameFixture {
    TempFolder art{'S'};
    // Every file sound again.
    void soundfiles() {
        set.write();
        // The drive letter matches the one given to the art folder above.
        strcpy(StadiumArtFolder1, "S:");
        art.write("xpk00.viv", GEN_StadiumArchive(0));
        art.write("xpk07.viv", GEN_StadiumArchive(7));
        // The tables go into the motion set's folder, which is why the table rows do their damage
        // through the set and not through the art folder.
        for (const ToolEntry &t : GEN_ManagerTables()) set.folder.write(t.name, t.data);
    }
    void TearDown() override {
        // The path is a global and would otherwise outlive this fixture's folder.
        StadiumArtFolder1[0] = 0;
        GameFixture::TearDown();
    }
};

TEST_F(DamagedFilesTest, EachDamagedFileIsNamedAndTheGameGoesOnWhereItCan) {
    const ToolBytes garbage(64, 0xEE);
    const std::vector<Damage> rows = {
        {"sound files", 7, [](TempFolder &, MotionSet &) {}, {}, true, 7},
        {"park archive missing", 7, [](TempFolder &a, MotionSet &) { std::remove(a.nativepath("xpk07.viv").c_str()); },
         {"pk07", "xpk07.viv", "missing", "pk00 instead"}, true, 0},
        {"park archive not an archive", 7, [&](TempFolder &a, MotionSet &) { a.write("xpk07.viv", garbage); },
         {"pk07", "xpk07.viv", "not an archive", "pk00 instead"}, true, 0},
        {"object file missing from the archive", 7,
         [](TempFolder &a, MotionSet &) { a.write("xpk07.viv", without(7, ".3ob")); },
         {"pk07", "pk07D.3ob", "missing", "pk00 instead"}, true, 0},
        {"light bank missing from the archive", 7,
         [](TempFolder &a, MotionSet &) { a.write("xpk07.viv", without(7, ".3lt")); },
         {"pk07", "pk07D.3lt", "missing", "pk00 instead"}, true, 0},
        {"object file with a wrong signature", 7,
         [&](TempFolder &a, MotionSet &) { a.write("xpk07.viv", withentry(7, ".3ob", garbage)); },
         {"pk07", "pk07D.3ob", "signature", "pk00 instead"}, true, 0},
        {"object file cut short", 7,
         [](TempFolder &a, MotionSet &) { a.write("xpk07.viv", withentry(7, ".3ob", cut(GEN_StadiumObjects(7), 200))); },
         {"pk07D.3ob", "past the end", "pk00 instead"}, true, 0},
        {"light bank cut short", 7,
         [](TempFolder &a, MotionSet &) { a.write("xpk07.viv", withentry(7, ".3lt", cut(GEN_StadiumLights(7), 40))); },
         {"pk07D.3lt", "light bank", "pk00 instead"}, true, 0},
        {"the default park refused too", 7,
         [&](TempFolder &a, MotionSet &) {
             // With both parks bad, the fallback from park 7 to park 0 fails as well, and the
             // message must name the default park's object file.
             a.write("xpk07.viv", garbage);
             a.write("xpk00.viv", withentry(0, ".3ob", garbage));
         },
         {"pk00", "pk00D.3ob", "signature"}, false, 0},
        {"the default park's own archive missing", 0,
         [](TempFolder &a, MotionSet &) { std::remove(a.nativepath("xpk00.viv").c_str()); },
         {"pk00", "xpk00.viv", "missing"}, false, 0},
        {"decision table of the wrong size", 7,
         [](TempFolder &, MotionSet &s) { s.folder.write("ZIBB.AIT", ToolBytes(12, 1)); },
         {"ZIBB.AIT", "12 bytes, not 1170", "decisions"}, true, 7},
        {"two decision tables missing", 7,
         [](TempFolder &, MotionSet &s) {
             // Two files are at fault, but the count below may rise by one only, so a single
             // warning has to name both.
             std::remove(s.folder.nativepath("ZSTEAL.AIT").c_str());
             s.folder.write("ZBUNT.AIT", ToolBytes());
         },
         {"ZSTEAL.AIT", "ZBUNT.AIT", "missing"}, true, 7},
        {"matchup motion bank damaged", 7,
         [](TempFolder &, MotionSet &s) { s.folder.write("zzp0006.mot", ToolBytes(3, 0)); },
         {"zzp0006.mot", "refused", "deliveries"}, true, 7},
    };
    for (const Damage &row : rows) {
        SCOPED_TRACE(row.what);
        // Damage stays on disk from row to row, so all files are rewritten before the next one is
        // damaged.
        soundfiles();
        row.damage(art, set);
        cleargame();
        GameArea.status.ballpark = uint8_t(row.park);
        GameSetupBlock.timeofday = 1;
        // Measured before the start, as the baseline for the comparison that ends the row.
        uint32_t free0 = getlargestfree();
        // The count runs on across rows, so only its rise is checked. The text is emptied so that
        // an earlier row's warning can't satisfy this one.
        int32_t warnings = GAME_WarningCount;
        GAME_LastWarning[0] = 0;
        FatalCatcher fatal;
        EXPECT_EQ(GAME_Begin(0, 0), row.starts ? 1 : 0);
        if (row.starts) {   // the first batter's pitcher reads his bank, as the play states have him do
            // The load comes before the checks, so a warning about the motion bank is counted
            // together with those of the start.
            GameArea.roles.pitcher = GAME_ActorOffset(&GameArea.actors[11]);
            ANIM_LoadMatchup(1);
        }
        // A refused start that raised no message leaves this empty, and the searches for the
        // expected names then fail.
        std::string said = row.starts ? GAME_LastWarning : fatal.count() ? fatal.last() : "";
        if (row.named.empty()) {
            EXPECT_EQ(GAME_WarningCount, warnings) << GAME_LastWarning;
            EXPECT_EQ(fatal.count(), 0u);
        } else if (row.starts) {
            EXPECT_EQ(GAME_WarningCount, warnings + 1) << GAME_LastWarning;
            EXPECT_EQ(fatal.count(), 0u);
        }
        for (const std::string &n : row.named) EXPECT_NE(said.find(n), std::string::npos) << n << " in: " << said;
        if (row.starts) {
            // A refused park shows here as a changed number, 7 becoming 0, while damaged tables or
            // motions leave it at 7.
            EXPECT_EQ(GameArea.status.ballpark, row.playedin);
            EXPECT_GT(Wall.count, 40);   // a park with its walls, never an open field
            GAME_End(0);
        } else {
            // GAME_End is not called on this path, so the refused start itself must have given
            // back whatever it took for the two checks below to hold.
            EXPECT_EQ(GameArea.status.runstate, 4);
        }
        EXPECT_EQ(Wall.count, 0);
        EXPECT_EQ(getlargestfree(), free0);
    }
}
