// A park read from its archive: the drawing's shape file and texture list
// are kept beside the model when the archive holds them, are absent without
// any refusal when it does not, and go with the park on a refusal or an
// unload.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "datatool.h"
#include "shell/paths.h"
#include "stadium/stadium.h"
#include "support/tempfolder.h"
#include "win/files.h"

namespace {

struct StadiumLoad : ::testing::Test {
    TempFolder art{'S'};
    void SetUp() override {
        ASSERT_NE(initdefaultmem(), 0u);
        initfiletable(0);
        strcpy(StadiumArtFolder1, "S:");
    }
    void TearDown() override {
        STADIUM_Unload();
        StadiumArtFolder1[0] = 0;
        closefiletable();
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
    // Park 3's archive with its two files and the extra entries given.
    void write(const std::vector<ToolEntry> &extra, bool objects = true) {
        std::string code = StadiumRecords[3].code;
        std::vector<ToolEntry> entries = {{code + "D.3lt", GEN_StadiumLights(3)}};
        if (objects) entries.push_back({code + "D.3ob", GEN_StadiumObjects(3)});
        for (const ToolEntry &e : extra) entries.push_back(e);
        art.write("x" + code + ".viv", TOOL_WriteArchive(entries, 2));
    }
    std::vector<uint8_t> shapes() const {
        std::vector<uint8_t> b(StadiumShapesSize);
        if (!b.empty()) memcpy(b.data(), StadiumShapes.data(), b.size());
        return b;
    }
};

}  // namespace

TEST_F(StadiumLoad, TheDrawingsEntriesAreKeptWhenPresent) {
    std::string code = StadiumRecords[3].code;
    ToolBytes shape = {'S', 'H', 'P', 'I', 1, 2, 3, 4, 5, 6, 7};   // not a word multiple
    ToolBytes list = {'N', ' ', '0', '\n'};
    struct Case {
        const char *what;
        std::vector<ToolEntry> extra;
        ToolBytes shapes, list;
    } cases[] = {
        {"both", {{code + ".FSH", shape}, {code + ".3tx", list}}, shape, list},
        {"the shapes only", {{code + ".FSH", shape}}, shape, {}},
        {"the list only", {{code + ".3tx", list}}, {}, list},
        {"neither", {}, {}, {}},
        {"another park's", {{"pk04.FSH", shape}, {"pk04.3tx", list}}, {}, {}},
    };
    // Each load replaces what the one before kept.
    for (const Case &c : cases) {
        write(c.extra);
        ASSERT_EQ(STADIUM_Load(StadiumRecords[3], 'D', nullptr), 1) << c.what << ": " << STADIUM_Error;
        EXPECT_EQ(shapes(), c.shapes) << c.what;
        EXPECT_EQ(StadiumShapes.size() * 4 >= StadiumShapesSize && StadiumShapes.size() * 4 < StadiumShapesSize + 4,
                  true)
            << c.what;
        EXPECT_EQ(StadiumTextureList, c.list) << c.what;
        EXPECT_FALSE(Stadium.classes[0].count == 0 && Stadium.classes[1].count == 0 && StadiumRender.polygons.empty())
            << c.what;
    }
}

TEST_F(StadiumLoad, ARefusalOrAnUnloadDropsThem) {
    std::string code = StadiumRecords[3].code;
    std::vector<ToolEntry> extra = {{code + ".FSH", ToolBytes(8, 1)}, {code + ".3tx", ToolBytes(3, 'x')}};
    struct Case {
        const char *what;
        bool objects;
        bool unload;
    } cases[] = {{"the object file missing", false, false}, {"an unload", true, true}};
    for (const Case &c : cases) {
        write(extra);
        ASSERT_EQ(STADIUM_Load(StadiumRecords[3], 'D', nullptr), 1) << c.what;
        ASSERT_EQ(StadiumShapesSize, 8u) << c.what;
        write(extra, c.objects);
        if (c.unload) STADIUM_Unload();
        else EXPECT_EQ(STADIUM_Load(StadiumRecords[3], 'D', nullptr), 0) << c.what;
        EXPECT_EQ(StadiumShapesSize, 0u) << c.what;
        EXPECT_TRUE(StadiumShapes.empty()) << c.what;
        EXPECT_TRUE(StadiumTextureList.empty()) << c.what;
    }
    // Without an install the field is empty and has neither.
    write(extra);
    ASSERT_EQ(STADIUM_Load(StadiumRecords[3], 'D', nullptr), 1);
    StadiumArtFolder1[0] = 0;
    ASSERT_EQ(STADIUM_Load(StadiumRecords[3], 'D', nullptr), 1);
    EXPECT_EQ(StadiumShapesSize, 0u);
    EXPECT_TRUE(StadiumTextureList.empty());
}
