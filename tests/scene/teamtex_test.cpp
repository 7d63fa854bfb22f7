/*
 * Exercises the team texture code: a fixed table of parts is filled from three shape packs (home,
 * visiting, in-game), jersey glyphs are copied mirrored into windows, and the uniform rules pick
 * which pack to load. Small packs built in memory, or written to temporary folders, go in through
 * TEAMTEX_FillTable, TEAMTEX_BuildJerseys or TEAMTEX_Load, and the results are read back from the
 * global table, jerseys and lettering flags. The fixture sets up memory, a recording driver, the
 * row buffer and the file table around its tests. Because the results are globals, tests empty the
 * table or free the load before their packs go away. The last tests run the generated packs and
 * inspect their painted texels.
 */
#include "scene/teamtex.h"
#include "scene/teamlayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "datatool.h"
#include "grodx/dyntexture.h"
#include "shell/paths.h"
#include "support/tempfolder.h"
#include "../grodx/driver_support.h"
#include "win/files.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

// The same 16-bit value fills the whole square, low byte first, so a test can tell pages apart by
// size or colour. The size has to be small enough for a pack but is otherwise free, since these
// tests read widths from the shape header.
ToolBytes page(int32_t size, uint16_t colour) {
    ToolBytes pixels(size_t(size) * size * 2);
    for (size_t i = 0; i < pixels.size(); i += 2) {
        pixels[i] = uint8_t(colour);
        pixels[i + 1] = uint8_t(colour >> 8);
    }
    return TOOL_Shape(126, size, size, pixels);
}
// A 32-bit image whose pixel x of row y is base + 16 y + x.
ToolBytes glyph(int32_t width, int32_t height, uint32_t base) {
    // Every pixel gets its own value as long as the width stays within 16, which is what lets a
    // test prove where a pixel moved. With base 0x100, pixel x 2 of row 1 is 0x112.
    ToolBytes pixels;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            const uint32_t v = base + uint32_t(16 * y + x);
            for (int32_t b = 0; b < 4; b++) pixels.push_back(uint8_t(v >> 8 * b));
        }
    return TOOL_Shape(125, width, height, pixels);
}
// Copies the four bytes out instead of casting the pointer, so the pixel address needs no 32-bit
// alignment.
uint32_t texel32(const Window *w, int32_t x, int32_t y) {
    uint32_t v;
    memcpy(&v, windowpixel(*w, x, y), 4);
    return v;
}
// The name is read for at most 8 characters because it may fill its field without a terminator. A
// missing texture gives "-", so the expected tables can hold it as plain text.
std::string texname(const DynTexture *t) { return t ? std::string(t->name, strnlen(t->name, 8)) : "-"; }

// A scripted random source: calls return Draws[0] and Draws[1] in turn, and DrawCount tells how
// many were made. Set DrawCount back to 0 before each use, or an odd number of earlier calls swaps
// the two values.
int32_t Draws[2], DrawCount;
int32_t draw() { return Draws[DrawCount++ % 2]; }

// Memory comes up first and goes down last because the driver, tables and textures between them
// allocate from it. Each test starts with empty tables and 4 MB (1 << 22) of texture memory.
struct TeamTextures : RecordingDriver {
    void SetUp() override {
        initdefaultmem();
        RecordingDriver::SetUp();
        initrow();
        initfiletable(0);
        ASSERT_EQ(DTEX_settextureramsize(1 << 22), 1);
    }
    void TearDown() override {
        // The team data goes before the textures, and both before the driver they were made with.
        // The heap is validated while it still exists, so a block damaged by a test shows up here.
        TEAMTEX_Free();
        DTEX_freeall();
        closefiletable();
        freerow();
        RecordingDriver::TearDown();
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
};

}  // namespace

// The rows the other parts of the game name by number, and the layout of
// sets and pages around them.
TEST(TeamTextureTable, TheRowsTheGameNamesByNumber) {
    // The cases sit on the borders of the layout: set 1 is rows 0 to 69, set 2 rows 70 to 139, and
    // set 3 starts at 140. Within a set they also mark where one page ends and the next begins,
    // such as 47 on TIL0 and 48 on TIL1.
    struct Case {
        int32_t row, set;
        const char *page, *part;
    } cases[] = {
        {0, 1, nullptr, "bac0"},   {1, 1, nullptr, "N00 "},  {10, 1, nullptr, "N09 "}, {14, 1, nullptr, "AAA "},
        {36, 1, nullptr, "III "},  {37, 1, "TIL0", "leg "},  {39, 1, "TIL0", "LOGO"},  {47, 1, "TIL0", "shoe"},
        {48, 1, "TIL1", "HEAD"},   {56, 1, "TIL1", "jerc"},  {58, 1, "TIL1", "back"},  {59, 1, "TIL2", "jerf"},
        {60, 1, "TIL2", "jers"},   {69, 1, "TIL2", "slvr"},  {70, 2, nullptr, "bac0"}, {109, 2, "TIL0", "LOGO"},
        {139, 2, "TIL2", "slvr"},  {140, 3, "TIL0", "Uleg"}, {147, 3, "TIL0", "base"}, {178, 3, "TIL0", "shdB"},
        {179, 3, "TIL1", "clod"},  {210, 3, "TIL1", "fl01"}, {211, 3, "TIL1", "ball"}, {238, 3, "TIL1", "bat0"},
        {239, 3, "TIL1", "bat1"},  {240, 3, "TIL1", "bat2"}, {278, 3, "TIL1", "MOPC"}, {279, 3, "TIL2", "chlk"},
    };
    for (const Case &c : cases) {
        const GameTexture &g = GameTextureTable[c.row];
        EXPECT_EQ(g.set, c.set) << c.row;
        // A null page, meaning a part with a shape of its own, is compared as an empty string,
        // since a std::string can't be built from null.
        EXPECT_EQ(g.page ? std::string(g.page) : "", c.page ? std::string(c.page) : "") << c.row;
        EXPECT_EQ(std::string(g.part), c.part) << c.row;
    }
    for (int32_t i = 0; i < TEAMTEX_PARTS; i++) {
        EXPECT_EQ(GameTextureTable[i].number, i);
        // Part names are four characters long, padded with blanks where needed, as in "N00 " or
        // "FLY ".
        EXPECT_EQ(strlen(GameTextureTable[i].part), 4u) << i;
        if (i >= 70 && i < 140) {   // the visiting set repeats the home set
            EXPECT_STREQ(GameTextureTable[i].part, GameTextureTable[i - 70].part) << i;
            // This compares pointers, not text: the two rows must share one page string or both
            // have none.
            EXPECT_EQ(GameTextureTable[i].page, GameTextureTable[i - 70].page) << i;
        }
    }
    // The 26 letters and 10 digits each once in a set; the pointer's parts
    // each once in the in-game set.
    std::set<std::string> glyphs;
    // Rows 1 to 10 are the digits and 11 to 36 the letters. A set drops duplicates, so 36 entries
    // mean that no two rows name the same glyph.
    for (int32_t i = 1; i < 37; i++) glyphs.insert(GameTextureTable[i].part);
    EXPECT_EQ(glyphs.size(), 36u);
    for (const char *part : {"PNTR", "STRK", "PBAL", "BUNT", "FLY ", "MID ", "GRND", "radr", "rdbs", "rdhm", "thov",
                             "thbs", "thhm", "thmd"}) {
        int32_t n = 0;
        for (int32_t i = 140; i < TEAMTEX_PARTS; i++) n += !strcmp(GameTextureTable[i].part, part);
        EXPECT_EQ(n, 1) << part;
    }
}

// Checks the rules that need no files: who wears the alternate, which teams show lettering, and
// what the pack is called.
TEST(TeamTextureTable, UniformsPacksAndLettering) {
    struct Alt {
        // On weekdays 0 to 6 the answer comes from the schedule without a draw. Weekday 7 takes
        // two draws even where contest 1 or team 3 rules the alternate out, so the count is
        // checked apart from the answer.
        int32_t contest, team, weekday, first, draws, wears;
    } alts[] = {
        {0, 0, 0, 0, 0, 1},  {0, 0, 4, 0, 0, 1},    {0, 0, 1, 0, 0, 0},  {0, 28, 4, 0, 0, 1},
        {0, 3, 0, 0, 0, 0},  {0, 29, 4, 0, 0, 0},   {1, 0, 0, 0, 0, 0},  {0, 0, 7, 10, 2, 1},
        {0, 0, 7, 11, 2, 0}, {1, 0, 7, 10, 2, 0},   {0, 3, 7, 10, 2, 0}, {0, 26, 7, 0, 2, 1},
    };
    for (const Alt &a : alts) {
        Draws[0] = a.first;
        // With a first draw of 11 the answer must be no, although a 5 would pass the one-in-five
        // choice; that shows the second draw is taken but not used.
        Draws[1] = 5;   // the unused draw never counts
        DrawCount = 0;
        EXPECT_EQ(TEAMTEX_WearsAlternate(a.contest, a.team, a.weekday, draw), a.wears)
            << a.contest << " " << a.team << " " << a.weekday << " " << a.first;
        EXPECT_EQ(DrawCount, a.draws) << a.weekday;
    }
    // About one game in five off the schedule.
    int32_t worn = 0;
    // Running the first draw through 0 to 999 makes the share exact instead of random: one value
    // in five gives 200. Draws[1] still holds the 5 from the loop above.
    for (int32_t value = 0; value < 1000; value++) {
        Draws[0] = value;
        DrawCount = 0;
        worn += TEAMTEX_WearsAlternate(0, 1, 7, draw);
    }
    EXPECT_EQ(worn, 200);
    // Without the ball game's draws, weekday 7 keeps the home uniform and the
    // schedule's days still choose.
    for (int32_t (*d)() : {SceneUniformDraw, static_cast<int32_t (*)()>(nullptr)}) {
        EXPECT_EQ(TEAMTEX_WearsAlternate(0, 0, 7, d), 0);
        EXPECT_EQ(TEAMTEX_WearsAlternate(0, 0, 4, d), 1);
    }

    // The side matters as well as the team: teams 4, 10 and 28 show no lettering at home but do as
    // visitors, while 8 and 11 show none on either side.
    struct Letter {
        int32_t side, team, shows;
    } letters[] = {{0, 4, 0}, {0, 8, 0}, {0, 10, 0}, {0, 11, 0}, {0, 28, 0}, {0, 0, 1}, {0, 9, 1},
                   {1, 8, 0}, {1, 11, 0}, {1, 4, 1}, {1, 10, 1}, {1, 28, 1}};
    for (const Letter &l : letters) EXPECT_EQ(TEAMTEX_Lettering(l.side, l.team), l.shows) << l.side << " " << l.team;

    // The alternate flag changes the last letter only for the home set, from h to i. The visiting
    // name ends in a with or without it, and the in-game pack has one name whatever the team.
    struct Name {
        int32_t set, team, alternate;
        const char *name;
    } names[] = {{1, 7, 0, "xytm07h.qfs"}, {1, 7, 1, "xytm07i.qfs"}, {2, 12, 0, "xytm12a.qfs"},
                 {2, 12, 1, "xytm12a.qfs"}, {3, 5, 0, "xingame.qfs"}};
    for (const Name &n : names) {
        // The longest name here is 11 characters plus the terminator, so 16 bytes hold it.
        char name[16];
        TEAMTEX_PackName(n.set, n.team, n.alternate, name);
        EXPECT_STREQ(name, n.name);
    }
}

// Each pack lacks some pages on purpose, so the table shows rows that share a texture, rows with a
// shape but no texture, and rows with neither.
TEST_F(TeamTextures, PagesAreSharedAndPartsOffAPageHaveNoTexture) {
    ToolBytes home = TOOL_ShapeFile({{"TIL0", page(16, 0x801F)}, {"TIL1", page(8, 0x83E0)}, {"bac0", page(4, 0x8000)}});
    ToolBytes visiting = TOOL_ShapeFile({{"TIL0", page(16, 0xFC00)}, {"TIL2", TOOL_PackShape(page(8, 0x8001), 0x10fb)}});
    ToolBytes ingame = TOOL_ShapeFile({{"TIL1", page(32, 0xFFFF)}});
    // The packs are checked before use, so a failure further down points at the table code and not
    // at a badly built pack.
    for (const ToolBytes *b : {&home, &visiting, &ingame}) ASSERT_EQ(checkshapefile(b->data(), uint32_t(b->size())), 1);
    const void *packs[3] = {home.data(), visiting.data(), ingame.data()};
    TEAMTEX_FillTable(packs);
    // Row 0 has its shape but no page, so it gets no texture. Row 59 lies on TIL2, which the home
    // pack lacks, so it has neither. Row 129 finds the visiting TIL2, but that is packed, so the
    // shape is noted and no texture is made.
    struct Case {
        int32_t row;
        const char *texture;      // "-" none
        int32_t sameas;           // the row whose texture it shares, -1 its own
        bool shape;
    } cases[] = {
        {0, "-", -1, true},        {1, "-", -1, false},       {37, "H_TILE0", -1, true}, {47, "H_TILE0", 37, true},
        {48, "H_TILE1", -1, true}, {58, "H_TILE1", 48, true}, {59, "-", -1, false},      {69, "-", -1, false},
        {107, "A_TILE0", -1, true}, {117, "A_TILE0", 107, true}, {118, "-", -1, false},
        {129, "-", -1, true},      // a packed page is not taken
        {140, "-", -1, false},     {179, "G_TILE1", -1, true}, {278, "G_TILE1", 179, true}, {279, "-", -1, false},
    };
    for (const Case &c : cases) {
        const GameTexture &g = GameTextureTable[c.row];
        EXPECT_EQ(texname(g.texture), c.texture) << c.row;
        if (c.sameas >= 0) {
            // Sharing means the very same texture object, not two with equal names: rows 37 and 47
            // both lie on TIL0 and need one upload.
            EXPECT_EQ(g.texture, GameTextureTable[c.sameas].texture) << c.row;
        }
        EXPECT_EQ(g.shape != nullptr, c.shape) << c.row;
        // The state is 2 even for rows that found nothing.
        EXPECT_EQ(g.state, 2) << c.row;
    }
    EXPECT_NE(GameTextureTable[37].texture, GameTextureTable[107].texture);   // each set its own pages
    // The texture's image starts with a shape header, so its width tells which page it came from:
    // 32 is used only by the in-game TIL1.
    EXPECT_EQ(reinterpret_cast<const ShapeHeader *>(GameTextureTable[179].texture->image)->width, 32);

    // Without packs nothing is read.
    const void *none[3] = {nullptr, nullptr, nullptr};
    // Filling again with null packs must wipe what the first fill left, not just skip the rows. It
    // also empties the table before the pack buffers leave scope.
    TEAMTEX_FillTable(none);
    for (const GameTexture &g : GameTextureTable) {
        EXPECT_EQ(g.texture, nullptr) << g.number;
        EXPECT_EQ(g.shape, nullptr) << g.number;
    }
}

// Mirroring is checked pixel by pixel with glyphs whose values give away their position.
TEST_F(TeamTextures, JerseyImagesAreMirroredCopiesOfThe32BitShapes) {
    ToolBytes home = TOOL_ShapeFile({{"N00 ", glyph(3, 2, 0x100)}, {"AAA ", glyph(2, 1, 0x200)},
                                     {"ZZZ ", page(4, 0x8000)}});
    ToolBytes visiting = TOOL_ShapeFile({{"N09 ", glyph(1, 1, 0x300)}});
    // Building draws through windows, so the caller's current window is saved whole and compared
    // afterwards; the build has to put it back.
    Window before = CurrentWindow;
    TEAMTEX_BuildJerseys(home.data(), visiting.data());
    EXPECT_EQ(memcmp(&before, &CurrentWindow, sizeof before), 0);
    const Window *n0 = TeamJerseys[0].mirroreddigits[0];
    ASSERT_NE(n0, nullptr);
    // Column x of the copy holds column 2 - x of the 3-pixel source, and rows stay in place. At x
    // 0, y 1 the value is 0x100 + 16 + 2 = 0x112.
    for (int32_t y = 0; y < 2; y++)
        for (int32_t x = 0; x < 3; x++) EXPECT_EQ(texel32(n0, x, y), 0x100u + uint32_t(16 * y + 2 - x)) << x << y;
    ASSERT_NE(TeamJerseys[0].mirroredletters[0], nullptr);
    // The source row is 0x200, 0x201, so the left pixel of the copy is the right one of the
    // source.
    EXPECT_EQ(texel32(TeamJerseys[0].mirroredletters[0], 0, 0), 0x201u);
    EXPECT_NE(TeamJerseys[0].letters[25], nullptr);         // found, but not a 32-bit image:
    EXPECT_EQ(TeamJerseys[0].mirroredletters[25], nullptr); // no copy
    // The pack has no "N01 ", so both the found shape and its copy stay null; code that draws a
    // jersey has to allow for that.
    EXPECT_EQ(TeamJerseys[0].digits[1], nullptr);
    EXPECT_EQ(TeamJerseys[0].mirroreddigits[1], nullptr);
    ASSERT_NE(TeamJerseys[1].mirroreddigits[9], nullptr);
    EXPECT_EQ(texel32(TeamJerseys[1].mirroreddigits[9], 0, 0), 0x300u);
    EXPECT_EQ(TeamJerseys[1].digits[0], nullptr);

    // The copy takes only a 32-bit image of the window's size.
    Window *w = createwindow(3, 2, 32, 0);
    ASSERT_NE(w, nullptr);
    // The window is 3 x 2 at 32 bits. "N00 " fits exactly, "AAA " is 32-bit but 2 x 1, and "ZZZ "
    // is a 16-bit page, so only the first is copied. A null shape, as from a failed search, is
    // refused too.
    struct Copy {
        const char *name;
        int32_t copied;
    } copies[] = {{"N00 ", 1}, {"AAA ", 0}, {"ZZZ ", 0}};
    for (const Copy &c : copies)
        EXPECT_EQ(TEAMTEX_CopyImage(findshape(home.data(), c.name), w), c.copied) << c.name;
    EXPECT_EQ(TEAMTEX_CopyImage(nullptr, w), 0);
    removewindow(w);
}

// Runs the load on real files twice without freeing in between, so the second call has to release
// what the first one made.
TEST_F(TeamTextures, TheLoadFallsBackToTheHomeUniformAndFreesWhatItHad) {
    TempFolder teams{'U'}, park{'S'};
    // The art folders are globals that the load reads its packs from, here pointed at the two
    // temporary drives.
    strcpy(TeamArtFolder1, "U:");
    strcpy(StadiumArtFolder1, "S:");
    teams.write("xytm00h.qfs", TOOL_ShapeFile({{"TIL0", page(8, 0x801F)}, {"N00 ", glyph(1, 1, 1)}}));
    teams.write("xytm03a.qfs", TOOL_ShapeFile({{"TIL0", page(8, 0xFC00)}}));
    park.write("xingame.qfs", TOOL_ShapeFile({{"TIL1", page(8, 0xFFFF)}}));
    // Measured before the first load and compared after the last free: the largest block comes
    // back to this size only if nothing is left behind.
    const int32_t free0 = getlargestfree();
    // Weekday 0: team 0 wears its alternate, which it does not have here.
    ASSERT_EQ(TEAMTEX_Load(TeamTexGame{0, 3, 0, 0, draw}), 1);
    EXPECT_EQ(texname(GameTextureTable[37].texture), "H_TILE0");
    EXPECT_EQ(texname(GameTextureTable[107].texture), "A_TILE0");
    EXPECT_EQ(texname(GameTextureTable[179].texture), "G_TILE1");
    EXPECT_NE(TeamJerseys[0].mirroreddigits[0], nullptr);
    EXPECT_EQ(TeamLettering[0], 1);
    // An alternate that is there is worn; a missing pack leaves its parts bare.
    teams.write("xytm00i.qfs", TOOL_ShapeFile({{"TIL0", page(4, 0x801F)}}));
    std::remove(park.nativepath("xingame.qfs").c_str());
    // Weekday 4 again puts team 0 in its alternate. Neither team 8's pack nor the in-game pack is
    // there, so the result is 0, yet the home set is still filled.
    EXPECT_EQ(TEAMTEX_Load(TeamTexGame{0, 8, 0, 4, draw}), 0);
    EXPECT_EQ(reinterpret_cast<const ShapeHeader *>(GameTextureTable[37].texture->image)->width, 4);
    EXPECT_EQ(GameTextureTable[179].texture, nullptr);
    // The alternate pack has no "N00 ", so a window here could only be left over from the first
    // load.
    EXPECT_EQ(TeamJerseys[0].mirroreddigits[0], nullptr);
    EXPECT_EQ(TeamLettering[1], 0);
    TEAMTEX_Free();
    DTEX_freeall();
    EXPECT_EQ(getlargestfree(), free0);
    // Empties the global folders so that later tests don't look on drives that are gone.
    TeamArtFolder1[0] = StadiumArtFolder1[0] = 0;
}

namespace {

// The generated packs load whole for every team of the league: their pages
// become the three sets' textures, every jersey digit and letter has its
// mirrored copy, and each paged part's rectangle lies inside its page,
// apart from every other part of that page.
TEST_F(TeamTextures, TheGeneratedPacksFillTheWholeTable) {
    // One set of corner positions for each set and page, indexed by set - 1 and the page's digit:
    // "TIL2" of set 3 goes to cells[2][2].
    std::set<std::string> cells[3][3];
    for (const GameTexture &g : GameTextureTable) {
        if (!g.page) continue;
        SCOPED_TRACE(g.number);
        // The coordinates are fractions of the page, so anything outside 0 to 1 would reach past
        // its edge.
        for (float v : g.rect) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
        // Entries 0 and 2 are the left and right edges, 1 and 5 the top and bottom. A part must
        // have some width and height.
        EXPECT_LT(g.rect[0], g.rect[2]);
        EXPECT_LT(g.rect[1], g.rect[5]);
        // The key is the part's top left corner as text. Inserting a corner that is already in the
        // set reports false, which fails the test.
        const std::string key = std::to_string(g.rect[0]) + "," + std::to_string(g.rect[1]);
        EXPECT_TRUE(cells[g.set - 1][g.page[3] - '0'].insert(key).second) << "two parts in one cell";
    }
    TempFolder teams{'U'}, park{'S'};
    strcpy(TeamArtFolder1, "U:");
    strcpy(StadiumArtFolder1, "S:");
    for (const ToolEntry &p : GEN_TeamPacks()) teams.write(p.name, p.data);
    const ToolEntry ingame = GEN_InGamePack();
    park.write(ingame.name, ingame.data);
    // The visitor is 34 - home, so the pairs are 0 and 34, 3 and 31, and 31 and 3; the last two
    // swap sides.
    for (int32_t home : {0, 3, 31}) {
        SCOPED_TRACE(home);
        ASSERT_EQ(TEAMTEX_Load(TeamTexGame{home, 34 - home, 0, 0, draw}), 1);
        for (const GameTexture &g : GameTextureTable)
            if (g.page) EXPECT_NE(g.texture, nullptr) << g.number;
        for (int32_t side = 0; side < 2; ++side) {
            for (Window *w : TeamJerseys[side].mirroreddigits) EXPECT_NE(w, nullptr);
            for (Window *w : TeamJerseys[side].mirroredletters) EXPECT_NE(w, nullptr);
        }
        // Windows and textures are dropped after each pair, so the next load can't pass on what
        // this one left.
        TEAMTEX_Free();
        DTEX_freeall();
    }
    TeamArtFolder1[0] = StadiumArtFolder1[0] = 0;
}

}  // namespace

namespace {

// The dust's clod is drawn as a soft patch of dirt, not a labelled box: its
// cell's corners clear, its middle opaque brown, its rim dithered.
TEST_F(TeamTextures, TheDustClodIsSoftDirt) {
    const ToolEntry ingame = GEN_InGamePack();
    // Only the in-game set is needed, and null packs for the teams are allowed.
    const void *packs[3] = {nullptr, nullptr, ingame.data.data()};
    TEAMTEX_FillTable(packs);
    const GameTexture &g = GameTextureTable[179];
    ASSERT_STREQ(std::string(g.part, 4).c_str(), "clod");
    ASSERT_NE(g.shape, nullptr);
    const ShapeHeader *page = g.shape;
    // The texel positions below are scaled by TEAMTEX_PAGESIZE, so they hold only if the page
    // really has that width.
    ASSERT_EQ(page->width, TEAMTEX_PAGESIZE);
    const uint8_t *pixels = reinterpret_cast<const uint8_t *>(page) + 16;
    auto at = [&](int32_t x, int32_t y) {
        // Pixels follow a 16-byte header. Rows are stepped by shaperowbytes, not by width times 2,
        // so any padding at the end of a row is skipped.
        const uint8_t *p = pixels + size_t(y) * size_t(shaperowbytes(page)) + size_t(x) * 2;
        return uint16_t(p[0] | p[1] << 8);
    };
    // Left, top, width and height in texels. Adding 0.5 rounds to the nearest; plain truncation
    // would turn a product such as 63.999 into 63.
    const int32_t c[4] = {int32_t(g.rect[0] * TEAMTEX_PAGESIZE + 0.5f), int32_t(g.rect[1] * TEAMTEX_PAGESIZE + 0.5f),
                          int32_t((g.rect[2] - g.rect[0]) * TEAMTEX_PAGESIZE + 0.5f),
                          int32_t((g.rect[5] - g.rect[1]) * TEAMTEX_PAGESIZE + 0.5f)};
    ASSERT_GE(c[2], 8);
    ASSERT_GE(c[3], 8);
    for (auto [x, y] : {std::pair{c[0], c[1]}, {c[0] + c[2] - 1, c[1]}, {c[0], c[1] + c[3] - 1}, {c[0] + c[2] - 1, c[1] + c[3] - 1}})
        EXPECT_EQ(at(x, y), 0) << x << "," << y;
    const uint16_t mid = at(c[0] + c[2] / 2, c[1] + c[3] / 2);
    ASSERT_TRUE(mid & 0x8000);
    // Red, green and blue are five bits each from the top down, below the opaque bit 0x8000.
    const int32_t r = mid >> 10 & 31, gr = mid >> 5 & 31, b = mid & 31;
    EXPECT_GT(r, gr);
    EXPECT_GT(gr, b);   // brown: more red than green, more green than blue
    int32_t clear = 0, solid = 0;
    for (int32_t x = c[0]; x < c[0] + c[2]; ++x) {
        // The row lies a third of the height above the middle: for a cell 32 high that is 16 - 10
        // = 6. It must cross both clear and opaque texels.
        const uint16_t v = at(x, c[1] + c[3] / 2 - c[3] / 3);   // a row through the rim
        (v & 0x8000 ? solid : clear)++;
    }
    EXPECT_GT(clear, 0);
    EXPECT_GT(solid, 0);
    // The array is all null pointers, so this empties the table before the pack it was filled from
    // is destroyed.
    TEAMTEX_FillTable(std::array<const void *, 3>{}.data());
}

}  // namespace

namespace {

// The score bug's pictures are painted, not labelled boxes: the radar at the
// size it is drawn, its bases where the runner dots of a man on each base
// land (the dots' area is the picture less 26 texels), foul ground clear; the
// dots round and clear around; every uniform's logo a shield clear at its
// corners, in the team's colours.
TEST_F(TeamTextures, TheScoreBugPicturesArePainted) {
    const ToolEntry ingame = GEN_InGamePack();
    const std::vector<ToolEntry> teams = GEN_TeamPacks();
    // Returns a pointer into the teams vector, which must therefore outlive the filled table. An
    // unknown name gives null, caught by the asserts below.
    auto pack = [&](const char *name) -> const void * {
        for (const ToolEntry &e : teams)
            if (e.name == name) return e.data.data();
        return nullptr;
    };
    const void *packs[3] = {pack("xytm03h.qfs"), pack("xytm04a.qfs"), ingame.data.data()};
    ASSERT_NE(packs[0], nullptr);
    ASSERT_NE(packs[1], nullptr);
    TEAMTEX_FillTable(packs);
    // A part's rectangle in texels, with at() taking positions from its own top left corner, so
    // the checks below don't depend on where the page puts it.
    struct Cell {
        const ShapeHeader *page;
        int32_t x, y, w, h;
        uint16_t at(int32_t u, int32_t v) const {
            const uint8_t *p = reinterpret_cast<const uint8_t *>(page) + 16 + size_t(y + v) * size_t(shaperowbytes(page)) +
                               size_t(x + u) * 2;
            return uint16_t(p[0] | p[1] << 8);
        }
    };
    auto cell = [](int32_t part) {
        const GameTexture &g = GameTextureTable[part];
        EXPECT_NE(g.shape, nullptr) << part;
        return Cell{g.shape, int32_t(g.rect[0] * TEAMTEX_PAGESIZE + 0.5f), int32_t(g.rect[1] * TEAMTEX_PAGESIZE + 0.5f),
                    int32_t((g.rect[2] - g.rect[0]) * TEAMTEX_PAGESIZE + 0.5f),
                    int32_t((g.rect[5] - g.rect[1]) * TEAMTEX_PAGESIZE + 0.5f)};
    };
    auto white = [](uint16_t v) { return v == 0xFFFF; };

    const Cell radar = cell(143);
    ASSERT_STREQ(std::string(GameTextureTable[143].part, 4).c_str(), "radr");
    ASSERT_EQ(radar.w, 64);
    ASSERT_EQ(radar.h, 64);
    // The dots move over 64 - 26 = 38 texels, 19 to each side of the centre. That puts home at
    // (32, 51), first at (51, 32), second at (32, 13) and third at (13, 32).
    const int32_t half = 32, reach = (64 - 26) / 2;
    // Home, first, second, third.
    for (auto [u, v] : {std::pair{half, half + reach}, {half + reach, half}, {half, half - reach}, {half - reach, half}})
        EXPECT_TRUE(white(radar.at(u, v))) << u << "," << v;
    for (auto [u, v] : {std::pair{0, 63}, {63, 63}, {2, 40}, {61, 40}}) EXPECT_EQ(radar.at(u, v), 0) << u << "," << v;
    // The grass sample is at (32, 9), four texels beyond second base, and the mound at the centre.
    const uint16_t grass = radar.at(half, half - reach - 4), mound = radar.at(half, half);
    EXPECT_GT(grass >> 5 & 31, grass >> 10 & 31);   // green beyond second base
    EXPECT_GT(mound >> 10 & 31, mound & 31);         // dirt on the mound

    int32_t area[2] = {0, 0};
    for (int32_t k = 0; k < 2; ++k) {
        const Cell dot = cell(k ? 164 : 161);
        EXPECT_EQ(dot.at(0, 0), 0);
        EXPECT_EQ(dot.at(dot.w - 1, dot.h - 1), 0);
        const uint16_t mid = dot.at(dot.w / 2, dot.h / 2);
        EXPECT_TRUE(mid & 0x8000);
        EXPECT_GT(mid >> 10 & 31, mid & 31);   // yellow
        // Shifting by 15 leaves just the opaque bit, so the sum is the number of opaque texels in
        // the dot.
        for (int32_t v = 0; v < dot.h; ++v)
            for (int32_t u = 0; u < dot.w; ++u) area[k] += dot.at(u, v) >> 15;
    }
    EXPECT_GT(area[0], area[1]);   // "runB" the bigger dot

    uint16_t centres[2];
    for (int32_t side = 0; side < 2; ++side) {
        const Cell logo = cell(side ? 109 : 39);
        ASSERT_STREQ(std::string(GameTextureTable[side ? 109 : 39].part, 4).c_str(), "LOGO");
        EXPECT_EQ(logo.at(0, 0), 0);
        EXPECT_EQ(logo.at(0, logo.h - 1), 0);
        EXPECT_EQ(logo.at(logo.w - 1, logo.h - 1), 0);
        // Sampled below the middle, at three quarters of the height, where the two teams' shields
        // must differ.
        centres[side] = logo.at(logo.w / 2, logo.h * 3 / 4);
        EXPECT_TRUE(centres[side] & 0x8000);
    }
    EXPECT_NE(centres[0], centres[1]);   // teams 3 and 4 wear different colours
    TEAMTEX_FillTable(std::array<const void *, 3>{}.data());
}

}  // namespace
