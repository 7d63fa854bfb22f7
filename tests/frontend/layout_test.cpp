#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmn/memory.h"
#include "frontend/layout/fel.h"
#include "frontend/layouttext.h"

namespace {

struct Parsed {
    int32_t ok = 0;
    FeElement *root = nullptr;
    std::string why;
    std::string dump;
};

Parsed parse(const std::string &text, bool withcrlf = true) {
    if (!memisinitialised())
        initdefaultmem();
    Parsed p;
    std::string bytes = withcrlf ? crlf(text) : text;
    char why[256] = {};
    p.ok = FEL_Parse(bytes.data(), uint32_t(bytes.size()), "test.fel", &p.root, why, sizeof why);
    p.why = why;
    if (p.ok)
        p.dump = FEL_DumpTree(p.root);
    return p;
}

// Each dump line cut after the element's name: the tree's outline.
std::string outline(const std::string &dump) {
    std::string out;
    size_t at = 0;
    while (at < dump.size()) {
        size_t end = dump.find('\n', at);
        std::string line = dump.substr(at, end - at);
        size_t open = line.find('"');
        size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        out += line.substr(0, close == std::string::npos ? line.size() : close + 1) + "\n";
        at = end == std::string::npos ? dump.size() : end + 1;
    }
    return out;
}

struct LayoutTest : ::testing::Test {
    void TearDown() override {
        FEL_FreeTree();
        FelTextEntry = nullptr;
        FelGridCreate = nullptr;
        FelGridFree = nullptr;
    }
};

const char *const Texts[] = {"zero", "one", "two"};

}  // namespace

// The value readers, one line each under a screen root: delimiters,
// escapes, continued values, numbers, colours, the 4-character and display
// texts, text references and the flag fields of every width.
TEST_F(LayoutTest, ReadersGiveTheValuesTheirLinesHold) {
    FelTextEntry = [](int32_t n) -> const char * { return n >= 0 && n < 3 ? Texts[n] : nullptr; };
    struct Case {
        const char *line;
        const char *dump;   // the child's dump line
    } cases[] = {
        // Every delimiter ends a word; a backslash keeps a colon in it.
        {"TX a\\:b 1:10,20 30 5", "text \"a:b\" 10,20 30x5 flags 0x0000a0 value 0 event 0x0 help 0 font 0 text 0,0 \"\" colour ff000000"},
        // A backslash at the line end continues the value after the blanks of the next line.
        {"TX ti\\\n      tle,1,0,0,9,9", "text \"title\" 0,0 9x9 flags 0x0000a0 value 0 event 0x0 help 0 font 0 text 0,0 \"\" colour ff000000"},
        // Numbers: -12 from "-12a", 0 from a leading letter and from nothing.
        {"RT r,1,-12a,a5,,7", "rect \"r\" -12,0 0x7 flags 0x0000a0 value 0 event 0x0 help 0 fill ff000000 frame 0,0 ff000000 level 0"},
        // Colours masked to 8 bits a channel; frame rows and columns as bytes.
        {"RT r,1,0,0,1,1,1,300,2,3,1,2,4,5,6",
         "rect \"r\" 0,0 1x1 flags 0x0000b8 value 0 event 0x0 help 0 fill ff2c0203 frame 2,4 ff050600 level 0"},
        // The 4-character text keeps blanks and four characters.
        {"SH s,1,0,0,8,8,3,ab cdef,1", "image \"s\" 0,0 8x8 flags 0x0000a1 value 0 event 0x0 help 0 image 3 shape \"ab c\" level 0 second 0 \"\""},
        // A display text keeps colons and blanks; alignment is two bits (7 keeps 3).
        {"TX t,1,0,0,1,1,2,3,1,Time: 7 pm,7,10,20,30",
         "text \"t\" 0,0 1x1 flags 0x0006a0 value 0 event 0x0 help 0 font 1 text 2,3 \"Time: 7 pm\" colour ff0a141e"},
        // "0x", 1 and an upper-case A: entry 1, the A skipped; a lower-case a counts.
        {"RX t,1,0,0,1,1,0,0,0,0x1A", "text \"t\" 0,0 1x1 flags 0x0000a0 value 0 event 0x0 help 0 font 0 text 0,0 entry 0x1 \"one\" colour ff000000"},
        {"RX t,1,0,0,1,1,0,0,0,0x1a", "text \"t\" 0,0 1x1 flags 0x0000a0 value 0 event 0x0 help 0 font 0 text 0,0 entry 0x1a \"\" colour ff000000"},
        // Selectable, bits 11-13 (three bits), editable, help, wrap and a
        // signed line spacing of -3 in bits 17-20.
        {"TX t,1,0,0,1,1,0,0,0,x,0,0,0,0,1,15,1,44,1,-3",
         "text \"t\" 0,0 1x1 flags 0x1b38a6 value 0 event 0x4000 help 44 font 0 text 0,0 \"x\" colour ff000000"},
        // A name keeps 15 characters; values past the list are ignored.
        {"BU abcdefghijklmnopqrstu,0,1,2,3,4,0,0,9,99,99", "button \"abcdefghijklmno\" 1,2 3x4 flags 0x000020 value 0 event 0x0 help 9"},
        // Sliders hold-repeat; their count is a byte.
        {"HS h,1,0,0,5,5,260", "hslider \"h\" 0,0 5x5 flags 0x0000a0 value 0 event 0x0 help 0 count 4 hold 1"},
    };
    for (const Case &c : cases) {
        Parsed p = parse(std::string("SC root,1,0,0,640,480\n ") + c.line + "\nEND\n");
        ASSERT_TRUE(p.ok) << c.line << ": " << p.why;
        std::string child = p.dump.substr(p.dump.find('\n') + 1);
        EXPECT_EQ(child, std::string("  ") + c.dump + "\n") << c.line;
        FEL_FreeTree();
    }
}

TEST_F(LayoutTest, LineSpacingReadsBackSigned) {
    for (int32_t spacing : {-8, -3, 0, 7}) {
        Parsed p = parse("TX t,1,0,0,1,1,0,0,0,x,0,0,0,0,0,0,0,0,0," + std::to_string(spacing) + "\nEND\n");
        ASSERT_TRUE(p.ok) << p.why;
        EXPECT_EQ(FE_LineSpacing(p.root->flags), spacing);
        FEL_FreeTree();
    }
}

// Every keyword makes its element type; the comment and end keywords make
// none.
TEST_F(LayoutTest, KeywordsMakeTheirElementTypes) {
    std::string text = "SC root,1\n";
    int32_t elements = 0;
    for (const FelKeyword &k : FelKeywords)
        if (k.type < FEL_COMMENT) {
            text += std::string(" ") + k.keyword + " " + k.keyword + "\n";
            ++elements;
        }
    Parsed p = parse(text + "END\n");
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(elements, 16);
    int32_t ordinal = 1;
    for (const FelKeyword &k : FelKeywords) {
        if (k.type >= FEL_COMMENT)
            continue;
        FeElement *e = FE_ElemAtOrdinalValue(p.root, ordinal++);
        ASSERT_NE(e, nullptr) << k.keyword;
        EXPECT_EQ(e->type, k.type) << k.keyword;
        EXPECT_EQ(e->grid, nullptr);
        EXPECT_EQ(e->holdrepeat, k.type == FE_HSLIDER || k.type == FE_VSLIDER) << k.keyword;
    }
    // Line files keep their 16 characters without a terminator.
    Parsed f = parse("LS abcdefghijklmnopqrs\nEND\n");
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.dump, "imageline \"\" file \"abcdefghijklmnop\"\n");
}

// Every keyword's values, each a different number, land in their fields in
// the keyword's order.
TEST_F(LayoutTest, KeywordsFillTheirFieldsInOrder) {
    struct Case {
        const char *line, *dump;
    } cases[] = {
        {"OV o,1,1,2,3,4,1,5,6", "overlay \"o\" 1,2 3x4 flags 0x0028a4 value 0 event 0x4000 help 6"},
        {"GR g,1,1,2,3,4,0,7,1,9", "group \"g\" 1,2 3x4 flags 0x0078a0 value 0 event 0x0 help 9"},
        {"SH s,1,1,2,3,4,5,abcd,1,1,2,100,wxyz,1,6,1,7",
         "image \"s\" 1,2 3x4 flags 0x0091a5 value 0 event 0x4000 help 7 image 5 shape \"abcd\" level 100 second 6 "
         "\"wxyz\""},
        {"VS v,1,1,2,3,4,9,0,3,8", "vslider \"v\" 1,2 3x4 flags 0x0018a0 value 0 event 0x0 help 8 count 9 hold 1"},
        {"TB b,1,1,2,3,4,5,6,7,Go,2,1 2 3,4 5 6,7 8 9,10 11 12,1,1,1,13,1,2",
         "textbutton \"b\" 1,2 3x4 flags 0x050ca6 value 0 event 0x4000 help 13 font 7 text 5,6 \"Go\" colours ff010203 "
         "ff040506 ff070809 ff0a0b0c"},
        {"SL a,1,1,2,3,4,5,6,1,0,4,200,1,7",
         "animimage \"a\" 1,2 3x4 flags 0x00a0a1 value 0 event 0x0 help 7 image 5 count 6 level 200"},
        {"DG d,1,1,2,3,4,5,6,7,1,1 2 3,8,9,10,11,12,13,1,4 5 6,0,7 8 9,1,10 11 12,13 14 15,16 17 18,1,6,50,19",
         "grid \"d\" 1,2 3x4 flags 0x0030b4 value 0 event 0x4000 help 19 header 6x7 font 5 fill 1 ff010203 cells 9x10 "
         "font 8 row 11 text 12,13 even 1 ff040506 odd 0 ff070809 frame ff0a0b0c marks ff0d0e0f ff101112 level 50"},
        {"LF font.ffn", "fontline \"\" file \"font.ffn\""},
    };
    std::string text = "SC r,1,0,0,640,480,1,3\n", dump = "screen \"r\" 0,0 640x480 flags 0x0000a4 value 0 event 0x4000 help 3\n";
    for (const Case &c : cases) {
        text += std::string(" ") + c.line + "\n";
        dump += std::string("  ") + c.dump + "\n";
    }
    Parsed p = parse(text + "END\n");
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(p.dump, dump);
}

// Depth by leading blanks, comment lines wherever they stand, the first-line
// rule, "END" and the given length.
TEST_F(LayoutTest, TreesFollowTheIndentation) {
    struct Case {
        const char *text;
        const char *outline;   // "" for a refusal
    } cases[] = {
        // Depths 0, 2, 2, 0: two children, and the last line the root's next sibling.
        {"SC a\n  GR b\n  GR c\nOV d\nEND\n", "screen \"a\"\n  group \"b\"\n  group \"c\"\noverlay \"d\"\n"},
        // A sibling line after a child group closes the group.
        {"SC a\n GR b\n   BU c\n   BU d\n GR e\nEND\n",
         "screen \"a\"\n  group \"b\"\n    button \"c\"\n    button \"d\"\n  group \"e\"\n"},
        // Any deeper indentation opens one level.
        {"SC a\n        BU b\n        BU c\nEND\n", "screen \"a\"\n  button \"b\"\n  button \"c\"\n"},
        // Comments are skipped wherever they stand, indented or not.
        {"SC a\n # note\n BU b\n# another\n BU c\nEND\n", "screen \"a\"\n  button \"b\"\n  button \"c\"\n"},
        // A first line of "#", a blank and words is skipped; so are "#:" and "#,".
        {"# a page: of words\nSC a\nEND\n", "screen \"a\"\n"},
        {"#:x\nSC a\nEND\n", "screen \"a\"\n"},
        {"#\nSC a\nEND\n", "screen \"a\"\n"},
        // The rest after "END" is ignored, however malformed.
        {"SC a\nEND\nXX\n\n", "screen \"a\"\n"},
        // Without "END" the layout ends at its length.
        {"SC a\n BU b", "screen \"a\"\n  button \"b\"\n"},
        // A first line of "#" glued to a word is no comment.
        {"#abc\nSC a\nEND\n", ""},
        // An indentation between two open levels matches neither.
        {"SC a\n    BU b\n  BU c\nEND\n", ""},
        // Shallower than the first element.
        {" SC a\nBU b\nEND\n", ""},
        // Nothing but the end.
        {"END\n", ""},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.ok != 0, *c.outline != 0) << c.text << p.why;
        EXPECT_EQ(outline(p.dump), c.outline) << c.text;
        EXPECT_EQ(p.ok ? p.root : nullptr, FePage.root);
        FEL_FreeTree();
    }
}

// What the parser refuses, with the layout's name, the line and the fault;
// nothing of the refused layout stays.
TEST_F(LayoutTest, RefusalsNameTheLayoutTheLineAndTheFault) {
    std::string deep = "SC a\n", deeper;
    for (int32_t d = 1; d <= FEL_MAXDEPTH; ++d)
        deep += std::string(size_t(d), ' ') + "GR g\n";
    deeper = deep + std::string(FEL_MAXDEPTH + 1, ' ') + "GR g\n";
    std::string many;
    for (int32_t i = 0; i < FEL_MAXLINES; ++i)
        many += "BU b\n";
    struct Case {
        std::string text;
        const char *why;
    } cases[] = {
        {"SC a\n XY b\nEND\n", "layout \"test.fel\", line 2: unknown keyword \"XY\""},
        {"SC a\n\n BU b\nEND\n", "layout \"test.fel\", line 2: an empty line"},
        {"SC a\n   \nEND\n", "layout \"test.fel\", line 2: an empty line"},
        {"SC a\n TX t,1,0,0,1,1,0,0,0," + std::string(80, 'x') + "\nEND\n",
         "layout \"test.fel\", line 2: a value longer than 79 characters"},
        {"SC " + std::string(80, 'n') + "\nEND\n", "layout \"test.fel\", line 1: a value longer than 79 characters"},
        {deeper + "END\n", "layout \"test.fel\", line 66: nested deeper than 64 levels"},
        {"SC a\n DG g,1,0,0,1,1,0,1,65\nEND\n", "layout \"test.fel\", line 2: a grid of 65 columns (at most 64)"},
        {"SC a\n DG g,1,0,0,1,1,0,1,1,0,0,0,0,0,33,2\nEND\n", "layout \"test.fel\", line 2: a grid of 33 rows (at most 32)"},
        {"SC a\n DG g,1,0,0,1,1,0,-1,1\nEND\n", "layout \"test.fel\", line 2: a grid of -1 rows (at most 32)"},
        {"SC a\n  BU b\n BU c\nEND\n", "layout \"test.fel\", line 3: an indentation of 1 blanks that matches no open level"},
        {many, "layout \"test.fel\", line 8192: more than 8192 lines"},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.why, c.why);
        EXPECT_EQ(p.root, nullptr);
        EXPECT_EQ(FePage.block, nullptr);
        EXPECT_EQ(FePage.pool, nullptr);
    }
    // Sixty-four levels below the root are taken.
    Parsed p = parse(deep + "END\n");
    EXPECT_TRUE(p.ok) << p.why;
}

// A lone LF ends a line as CR LF does.
TEST_F(LayoutTest, BareLineFeedsEndLines) {
    Parsed p = parse("SC a\n BU b\nEND\n", false);
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(outline(p.dump), "screen \"a\"\n  button \"b\"\n");
}

// Each element starts from the defaults the parser gives (no image or font
// where its line has none, marked changed; a value missing at the line's
// end reads 0); the event code comes from the name, or from being
// selectable.
TEST_F(LayoutTest, DefaultsAndEventCodes) {
    Parsed p = parse("SC root,1\n"
                     " BU SU,1,0,0,1,1,1\n BU SD,1\n BU SL\n BU SR\n BU BACK\n BU FORWARD\n"
                     " BU other,1,0,0,1,1,1\n BU plain,1,0,0,1,1,0\n BU FORWARDS\n"
                     "END\n");
    ASSERT_TRUE(p.ok) << p.why;
    struct Case {
        const char *name;
        int32_t code;
    } cases[] = {{"SU", 0x10},     {"SD", 0x20},        {"SL", 0x40},        {"SR", 0x80}, {"BACK", 0x2000},
                 {"FORWARD", 0x1000}, {"other", 0x4000}, {"plain", 0},       {"FORWARDS", 0}};
    for (const Case &c : cases) {
        FeElement *e = FE_FindByName(p.root, c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->eventcode, c.code) << c.name;
        EXPECT_EQ(e->image, -1);
        EXPECT_EQ(e->help, 0);
        EXPECT_EQ(e->font, -1);
        EXPECT_TRUE(e->flags & FEF_CHANGED);
    }
    // The page state a parse leaves.
    EXPECT_EQ(FeFocus.editing, nullptr);
    EXPECT_EQ(FeFocus.lastactivated, nullptr);
    EXPECT_EQ(FeFocus.textlimit, 39);
    EXPECT_EQ(FeFocus.inputroot, p.root);
}

// Every text element owns its pool entry, literal or not, so copying into
// one text never reaches another's; references take the table's texts.
TEST_F(LayoutTest, TextsOwnTheirPoolEntries) {
    FelTextEntry = [](int32_t n) -> const char * { return n >= 0 && n < 3 ? Texts[n] : nullptr; };
    Parsed p = parse("SC root\n TX a,1,0,0,1,1,0,0,0,alpha\n RX b,1,0,0,1,1,0,0,0,beta\n"
                     " TB c,1,0,0,1,1,0,0,0,gamma\n RB d,1,0,0,1,1,0,0,0,0x2\n RB e,1,0,0,1,1,0,0,0,0x9\nEND\n");
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(FePage.entries, 6);
    std::vector<const char *> texts;
    for (const char *name : {"a", "b", "c"}) {
        const char *t = FE_FindByName(p.root, name)->text;
        EXPECT_GE(t, FePage.pool);
        EXPECT_LT(t, FePage.pool + FePage.entries * FEL_POOLENTRY);
        EXPECT_EQ((t - FePage.pool) % FEL_POOLENTRY, 0);
        texts.push_back(t);
    }
    EXPECT_STREQ(texts[0], "alpha");
    EXPECT_STREQ(texts[1], "beta");
    EXPECT_STREQ(texts[2], "gamma");
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_NE(texts[1], texts[2]);
    EXPECT_STREQ(FE_FindByName(p.root, "d")->text, "two");
    EXPECT_STREQ(FE_FindByName(p.root, "e")->text, "");   // past the table
}

// Grids get their grid from the hook at parse time and give it back when
// the tree is freed, every one of them.
TEST_F(LayoutTest, GridsAreMadeAndFreedWithTheTree) {
    static int32_t made, freed;
    static FeGrid *const Token = reinterpret_cast<FeGrid *>(uintptr_t(0x1000));
    made = freed = 0;
    FelGridCreate = [](FeElement *) {
        ++made;
        return Token;
    };
    FelGridFree = [](FeGrid *g) { freed += g == Token; };
    Parsed p = parse("SC root\n DG a,1,0,0,1,1,0,1,3\n GR g\n  DG b,1,0,0,1,1,0,1,3\nEND\n");
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(made, 2);
    EXPECT_EQ(FE_FindByName(p.root, "b")->grid, Token);
    FEL_FreeTree();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(FePage.block, nullptr);
    // A new parse frees the tree before it with its grids.
    p = parse("SC root\n DG a,1,0,0,1,1,0,1,3\nEND\n");
    ASSERT_TRUE(p.ok);
    p = parse("SC root\nEND\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(freed, 3);
}
