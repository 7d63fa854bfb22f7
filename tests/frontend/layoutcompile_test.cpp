/*
 * Takes layout sources through the data tool: expansion of one source to text, compilation of a
 * folder into an archive, reading an entry back, and the dump of its parsed tree. The fixture
 * gives each test its own temporary folder and working memory; the tests write small sources there
 * or use the install's own. Output and faults are compared as whole strings, so a change of
 * wording, spacing or path form in the tool shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "cmn/memory.h"
#include "datatool.h"
#include "support/tempfolder.h"
#include "support/testpaths.h"

namespace {

struct LayoutCompile : ::testing::Test {
    TempFolder folder;
    void SetUp() override {
        // Memory set up by one test stays up for the next, as the fixture has no teardown; the
        // check keeps a second test from initialising it again.
        if (!memisinitialised())
            initdefaultmem();
    }
};

}  // namespace

// The tool's directives: symbols, "$$", includes indented by the blanks
// before them, and the faults that stop a source, each named with its file
// and line.
TEST_F(LayoutCompile, DirectivesExpandBeforeTheGameSeesThem) {
    // W is defined through WHITE, so the page's $W has to resolve through two definitions to reach
    // 255 255 255.
    folder.write("style.inc", "@define WHITE 255 255 255\n@define W $WHITE\n");
    folder.write("block.inc", "OV POP,1\n BU YES,1\n");
    // The one blank before the second include is added to each line of block.inc: "OV" ends up
    // with one blank and " BU" with two, which keeps BU one level below OV. "$$5" must come out as
    // "$5", not as a symbol. The "#" line passes through, while the directive lines leave nothing
    // behind.
    folder.write("page.fel", "# page\n@include style.inc\nSC A,1\n TX T,1,0,0,1,1,0,0,0,$$5,0,$W\n @include block.inc\nEND\n");
    std::string text, error;
    ASSERT_TRUE(GEN_ExpandLayout(folder.nativepath("page.fel"), text, error)) << error;
    EXPECT_EQ(text, "# page\r\nSC A,1\r\n TX T,1,0,0,1,1,0,0,0,$5,0,255 255 255\r\n OV POP,1\r\n  BU YES,1\r\nEND\r\n");

    folder.write("self.inc", "@include self.inc\n");
    // The expected messages are strings built at run time because they carry the temporary
    // folder's path. The first source has its fault on the second line, hence ":2:"; the last two
    // messages name the included file instead of bad.fel.
    struct Case {
        const char *source;
        std::string why;
    } cases[] = {
        {"SC A\n TX T,1,0,0,1,1,0,0,0,$NOPE\n", folder.nativepath("bad.fel") + ":2: unknown symbol \"$NOPE\""},
        {"@colour X\n", folder.nativepath("bad.fel") + ":1: unknown directive \"@colour\""},
        {"@define\n", folder.nativepath("bad.fel") + ":1: a definition without a name"},
        {"@include missing.inc\n", "cannot read " + folder.native + "/missing.inc"},
        {"@include self.inc\n", folder.native + "/self.inc: includes nested deeper than 8 (an include of itself?)"},
    };
    for (const Case &c : cases) {
        folder.write("bad.fel", c.source);
        EXPECT_FALSE(GEN_ExpandLayout(folder.nativepath("bad.fel"), text, error)) << c.source;
        // The same error string serves every case, so the call must replace the previous message,
        // not append to it.
        EXPECT_EQ(error, c.why);
    }
}

// The install's layouts compile into packed entries named ".qfe" that
// unpack to the CR LF text the parser takes, and dump as the page's tree.
TEST_F(LayoutCompile, InstallLayoutsCompileAndDump) {
    ToolBytes archive;
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(GEN_CompileLayouts(testsourcedir() + "/tools/layouts", archive, &names, error)) << error;
    ASSERT_FALSE(names.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), "stub.qfe"), names.end());
    std::string text, dump;
    // Layouts are asked for by their source name: "stub.fel" finds the entry "stub.qfe", and the
    // message for a missing one names the ".qfe" form.
    ASSERT_TRUE(GEN_LayoutText(archive, "stub.fel", text, error)) << error;
    // The first LF must sit right after the first CR, so this looks at the first line end only. A
    // text without line ends fails too, since npos + 1 wraps to 0.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // This holds only while the stub source has no "$$", which would rightly leave a "$" in the
    // text.
    EXPECT_EQ(text.find('$'), std::string::npos);
    EXPECT_EQ(text.find('@'), std::string::npos);
    ASSERT_TRUE(GEN_DumpLayout("stub.fel", text, dump, error)) << error;
    // An exact match: a change to the stub page, to the shared style values it uses or to the
    // dump's format needs the same change here.
    EXPECT_EQ(dump,
              "screen \"STUBSCREEN\" 0,0 640x480 flags 0x0000a0 value 0 event 0x0 help -1\n"
              "  fontline \"\" file \"fetitle.ffn\"\n"
              "  fontline \"\" file \"fehead.ffn\"\n"
              "  fontline \"\" file \"febody.ffn\"\n"
              "  fontline \"\" file \"fesmall.ffn\"\n"
              "  imageline \"\" file \"backgrnd\"\n"
              "  imageline \"\" file \"buttons\"\n"
              "  animimage \"BACKGROUND\" 0,0 640x480 flags 0x0000a0 value 0 event 0x0 help -1 image 0 count 9 "
              "level 256\n"
              "  rect \"BACKDROP\" 40,90 560x300 flags 0x0000b8 value 0 event 0x0 help -1 fill ff102848 frame 2,2 "
              "ffc8aa3c level 208\n"
              "  text \"TITLE\" 20,30 600x40 flags 0x0002a0 value 0 event 0x0 help -1 font 0 text 0,0 \"Screen\" "
              "colour ffffffff\n"
              "  text \"NOTE\" 60,200 520x80 flags 0x0502a0 value 0 event 0x0 help -1 font 2 text 0,0 \"This "
              "screen is not built yet.\" colour ffecece4\n"
              "  image \"BACKLOOK\" 40,420 120x30 flags 0x0000a1 value 0 event 0x0 help -1 image 1 shape \"SBN \" "
              "level 256 second 0 \"\"\n"
              "  image \"FORWARDLOOK\" 480,420 120x30 flags 0x0000a1 value 0 event 0x0 help -1 image 1 shape \"SBN "
              "\" level 256 second 0 \"\"\n"
              "  textbutton \"BACK\" 40,420 120x30 flags 0x0002a4 value 0 event 0x2000 help -1 font 1 text 0,6 "
              "\"Back\" colours ffffffff ffffe080 ffffffa0 ff787878\n"
              "  textbutton \"FORWARD\" 480,420 120x30 flags 0x0002a4 value 0 event 0x1000 help -1 font 1 text 0,6 "
              "\"Next\" colours ffffffff ffffe080 ffffffa0 ff787878\n"
              "  text \"HELPLINE\" 20,458 600x16 flags 0x0002a0 value 0 event 0x0 help -1 font 3 text 0,0 \"Back "
              "returns to the screen before; Next goes on.\" colour ff02c42e\n");
    EXPECT_FALSE(GEN_LayoutText(archive, "nosuch.fel", text, error));
    EXPECT_EQ(error, "no layout nosuch.qfe in the archive");
}

// A source the game would refuse stops the compile with the game's message.
TEST_F(LayoutCompile, RefusedSourcesStopTheCompile) {
    // These messages give the layout's file name without its folder, so they can be constants.
    struct Case {
        const char *source;
        const char *why;
    } cases[] = {
        {"SC A\n XX B\nEND\n", "layout \"page.fel\", line 2: unknown keyword \"XX\""},
        {"SC A\n\nEND\n", "layout \"page.fel\", line 2: an empty line"},
    };
    for (const Case &c : cases) {
        // Each case overwrites page.fel, so the folder handed to the compiler holds just the one
        // source.
        folder.write("page.fel", c.source);
        ToolBytes archive;
        std::string error;
        EXPECT_FALSE(GEN_CompileLayouts(folder.native, archive, nullptr, error)) << c.source;
        EXPECT_EQ(error, c.why);
    }
    std::string many = "SC A,1\n";
    // 1500 BU lines pass the limit of 1499 whether or not the SC line counts.
    for (int32_t i = 0; i < 1500; ++i)
        many += " BU B,1\n";
    std::string error;
    EXPECT_FALSE(GEN_CheckLayout("big.fel", many + "END\n", error));
    EXPECT_EQ(error, "layout \"big.fel\": more than 1499 shown elements");
}
