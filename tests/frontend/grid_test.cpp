// Data grids: the block the parser asks for, fills by absolute row parity,
// reset, column fitting and layout (where spare pixels go), drawing and the
// pointer's hit test, with the built-in 8-pixel font.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/pagefixture.h"
#include "win/mouse.h"

namespace {

// DG name,shown,x,y,w,h,headerfont,headerrows,headercolumns,headerfill,colour,
//    cellfont,datarows,datacolumns,rowheight,textx,texty,evenfill,colour,oddfill,colour,
//    framed,frame,mark,secondmark,selectable,bits,level
std::string grid(int32_t w, int32_t h, int32_t hrows, int32_t hcols, int32_t rows, int32_t cols, int32_t height) {
    char line[256];
    snprintf(line, sizeof line,
             "SC root,1,0,0,640,480\n LF mono.ffn\n"
             " DG g,1,10,20,%d,%d,0,%d,%d,1,0 0 128,0,%d,%d,%d,1,1,1,0 128 0,1,128 0 0,1,255 255 0,255 255 0,0 0 0,"
             "0,0,100\nEND\n",
             w, h, hrows, hcols, rows, cols, height);
    return line;
}

FeNameEntry GridNames[] = {{"g", nullptr}, {nullptr, nullptr}};

struct DataGrid : FrontPage {
    FeElement *g = nullptr;
    void make(int32_t w, int32_t h, int32_t hrows, int32_t hcols, int32_t rows, int32_t cols, int32_t height = 10) {
        load(grid(w, h, hrows, hcols, rows, cols, height));
        g = named("g");
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->grid, nullptr);
        FEL_BindNames(root, GridNames);
    }
    void widths(std::initializer_list<int32_t> requested, std::initializer_list<int32_t> fixed) {
        int32_t c = 0;
        for (int32_t w : requested)
            g->grid->column[c++]->requested = int16_t(w);
        c = 0;
        for (int32_t f : fixed)
            g->grid->column[c++]->fixed = uint8_t(f);
    }
    std::vector<int32_t> drawn() {
        std::vector<int32_t> out;
        for (int32_t c = 0; c < g->grid->columns; ++c)
            out.push_back(g->grid->column[c]->drawn);
        return out;
    }
};

}  // namespace

// The block: counts, first visible slots at the header counts, every cell
// its own and zero.
TEST_F(DataGrid, AllocationLaysOutColumnsAndCells) {
    make(200, 100, 1, 2, 4, 3);
    const FeGrid *grid = g->grid;
    EXPECT_EQ(grid->columns, 5);
    EXPECT_EQ(grid->rows, 5);
    EXPECT_EQ(grid->firstcolumn, 2);
    EXPECT_EQ(grid->firstrow, 1);
    EXPECT_EQ(FE_GridRowCount(0), 5);
    EXPECT_EQ(FE_GridColumnCount(0), 5);
    EXPECT_EQ(FE_GridGetRowMarkColour(0), 0xFFFFFF00u);
    EXPECT_EQ(FE_GridRowCount(1), 0);
    FeGridCell *a = FE_GridCell(g, 4, 4), *b = FE_GridCell(g, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->chars[0], 0);
    EXPECT_EQ(FE_GridCell(g, 5, 0), nullptr);
    EXPECT_EQ(FE_GridCell(g, 0, -1), nullptr);
}

// Column layout: where the spare pixels go, and how many rows show.
TEST_F(DataGrid, ColumnLayoutSharesSparePixels) {
    struct Case {
        const char *what;
        int32_t width, hcols, dcols;
        std::vector<int32_t> requested, fixed, drawn;
        int32_t visible;
    } cases[] = {
        {"three loose data columns share 7 spare pixels", 97, 1, 3, {30, 20, 20, 20}, {1, 0, 0, 0},
         {30, 23, 22, 22}, 4},
        {"only the header column is loose: the last taken gets all", 97, 1, 3, {30, 20, 20, 20}, {0, 1, 1, 1},
         {30, 20, 20, 27}, 4},
        {"a column that does not fit stops the data columns", 75, 1, 3, {30, 20, 20, 20}, {1, 0, 0, 0},
         {30, 23, 22, 20}, 3},
        {"no data column fits: the first takes what is left, unseen", 40, 1, 2, {30, 20, 20}, {1, 1, 1},
         {30, 10, 20}, 1},
        {"fixed data columns only: the last taken gets all", 75, 1, 2, {30, 20, 20}, {1, 1, 1}, {30, 20, 25}, 3},
    };
    for (const Case &c : cases) {
        make(c.width, 100, 1, c.hcols, 2, c.dcols);
        for (size_t i = 0; i < c.requested.size(); ++i) {
            g->grid->column[i]->requested = int16_t(c.requested[i]);
            g->grid->column[i]->fixed = uint8_t(c.fixed[i]);
        }
        FE_GridLayoutColumns(g);
        EXPECT_EQ(drawn(), c.drawn) << c.what;
        EXPECT_EQ(g->grid->visiblecolumns, c.visible) << c.what;
    }
}

// Rows: a header row and five data rows in room for ten show all six; in
// room for three, three.
TEST_F(DataGrid, VisibleRowsAreWhatFits) {
    struct Case {
        int32_t height, visible;
    } cases[] = {{100, 6}, {30, 3}, {39, 3}, {5, 0}};
    for (const Case &c : cases) {
        make(100, c.height, 1, 0, 5, 1);
        FE_GridLayoutColumns(g);
        EXPECT_EQ(g->grid->visiblerows, c.visible) << c.height;
    }
    g->grid->firstrow = 4;   // scrolled: two data rows remain
    make(100, 100, 1, 0, 5, 1);
    g->grid->firstrow = 4;
    FE_GridLayoutColumns(g);
    EXPECT_EQ(g->grid->visiblerows, 3);
}

// Fitting: widest text + 9, in either measure; fixed columns keep theirs;
// texts are cut at 39 characters.
TEST_F(DataGrid, FitColumnsAndCellTexts) {
    make(300, 100, 1, 0, 2, 2);
    FE_GridSetCellText(0, 0, 0, "abcde");   // 40 pixels
    FE_GridSetCellText(0, 2, 0, "ab");
    FE_GridSetCellText(0, 1, 1, "a");
    FE_GridSetColumnWidthElem(g, 1, 77);
    FE_GridSetColumnWidthElem(g, 5, 77);   // outside: ignored
    FE_GridFitColumnsElem(g);
    EXPECT_EQ(g->grid->column[0]->requested, 49);
    EXPECT_EQ(g->grid->column[1]->requested, 77);
    g->grid->column[1]->fixed = 0;
    FE_GridFitColumns(0);
    EXPECT_EQ(g->grid->column[1]->requested, 17);

    std::string text39(39, 'q'), text50(50, 'r');
    FE_GridSetCellTextElem(g, 1, 0, text39.c_str());
    EXPECT_EQ(std::string(FE_GridCell(g, 1, 0)->chars), text39);
    FE_GridSetCellTextElem(g, 1, 0, text50.c_str());
    EXPECT_EQ(std::string(FE_GridCell(g, 1, 0)->chars), std::string(39, 'r'));
    FE_GridSetCellTextElem(g, 9, 0, "outside");   // nothing written, nothing broken
}

// Default fills count the absolute row: with one header row the first data
// row is odd. Reset fills rows opaque, paints header columns over them,
// sets the default text colours and every frame byte.
TEST_F(DataGrid, FillsByAbsoluteRowParityAndReset) {
    make(300, 100, 1, 1, 3, 2);
    FE_GridDefaultFills(0);
    struct Case {
        int32_t r, c;
        uint32_t fill;
        int32_t level;
    } fills[] = {
        {0, 1, 0xFF000080, 100},   // header row
        {1, 0, 0xFF000080, 100},   // header column
        {1, 1, 0xFF800000, 100},   // first data row: odd
        {2, 1, 0xFF008000, 100},   // even
        {3, 2, 0xFF800000, 100},
    };
    for (const Case &f : fills) {
        EXPECT_EQ(FE_GridCell(g, f.r, f.c)->fill, f.fill) << f.r << "," << f.c;
        EXPECT_EQ(FE_GridCell(g, f.r, f.c)->level, f.level) << f.r << "," << f.c;
    }
    g->area.grid.celltextcolour = 0xFFFFFFFF;
    g->area.grid.headertextcolour = 0xFF02C42E;
    g->area.grid.shadowcolour = 0xFF080808;
    g->flags |= FEF_FRAMED;
    FE_GridResetAll();
    for (const Case &f : fills) {
        EXPECT_EQ(FE_GridCell(g, f.r, f.c)->fill, f.fill) << f.r << "," << f.c;
        EXPECT_EQ(FE_GridCell(g, f.r, f.c)->level, 256) << f.r << "," << f.c;
        EXPECT_EQ(FE_GridCell(g, f.r, f.c)->framed, 1);
    }
    EXPECT_EQ(FE_GridCell(g, 0, 2)->text, 0xFF02C42Eu);
    EXPECT_EQ(FE_GridCell(g, 2, 0)->text, 0xFF02C42Eu);
    EXPECT_EQ(FE_GridCell(g, 2, 2)->text, 0xFFFFFFFFu);
    EXPECT_EQ(FE_GridCell(g, 2, 2)->shadow, 0xFF080808u);

    FE_GridSetRowTextColours(0, 2, 0xFF123456, 0);
    FE_GridSetColumnTextColoursElem(g, 1, 0xFF654321, 0);
    EXPECT_EQ(FE_GridCell(g, 2, 2)->text, 0xFF123456u);
    EXPECT_EQ(FE_GridCell(g, 2, 1)->text, 0xFF654321u);
    FE_GridSetColumnAlignElem(g, 2, 2);
    EXPECT_EQ(FE_GridCell(g, 3, 2)->align, 2);
    EXPECT_EQ(FE_GridCell(g, 3, 1)->align, 0);
    FE_GridSetAlignElem(g, 1);
    EXPECT_EQ(FE_GridCell(g, 3, 1)->align, 1);
}

// The pointer at a column's right edge (x + width, the first pixel after it)
// belongs to that column; the next starts one pixel later. Rows likewise;
// outside the grid answers 0 with -1, -1.
TEST_F(DataGrid, HitTestKeepsTheEdgePixel) {
    make(60, 100, 1, 0, 2, 2);   // x 10, y 20, row height 10
    widths({30, 30}, {1, 1});
    FE_GridLayoutColumns(g);
    struct Case {
        int32_t x, y, hit, r, c;
    } cases[] = {
        {10, 20, 1, 0, 0}, {40, 20, 1, 0, 0}, {41, 20, 1, 0, 1}, {70, 30, 1, 0, 1}, {71, 20, 0, -1, -1},
        {20, 30, 1, 0, 0}, {20, 31, 1, 1, 0}, {20, 50, 1, 2, 0}, {20, 51, 0, -1, -1}, {9, 25, 0, -1, -1},
        {20, 19, 0, -1, -1},
    };
    for (const Case &c : cases) {
        MouseRecord.x = c.x;
        MouseRecord.y = c.y;
        int32_t r = 7, col = 7;
        EXPECT_EQ(FE_GridHitTest(0, &r, &col), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(r, c.r) << c.x << "," << c.y;
        EXPECT_EQ(col, c.c) << c.x << "," << c.y;
    }
    MouseRecord = {};
}

// Drawing: opaque fills, cell frames one pixel wider and higher, the
// element frame, and the texts in the cells' colours.
TEST_F(DataGrid, DrawFillsFramesAndTexts) {
    make(60, 30, 1, 0, 2, 2);
    widths({30, 30}, {1, 1});
    g->area.grid.celltextcolour = 0xFFFFFFFF;
    g->area.grid.headertextcolour = 0xFFFFFFFF;
    FE_GridResetElem(g);
    FE_GridSetCellFrame(g, 1, 1, 1);
    FE_GridSetCellFill(g, 2, 0, 0xFF00FF00, 128);
    FE_GridSetCellTextElem(g, 1, 0, "W");
    FE_GridDraw(g);
    uint16_t header = argbto565(0xFF000080, false), odd = argbto565(0xFF800000, false);
    uint16_t frame = argbto565(0xFFFFFF00, false);
    EXPECT_EQ(pixel(15, 25), header);
    int32_t ink = 0;                          // the "W" at (10 + 1, 30 + 1), 8 x 8
    for (int32_t y = 30; y < 40; ++y)
        for (int32_t x = 11; x < 40; ++x)
            if (pixel(x, y) == 0xFFFF) {
                ++ink;
                EXPECT_TRUE(x < 19 && y >= 31 && y < 39) << x << "," << y;
            }
    EXPECT_GT(ink, 8);
    EXPECT_EQ(pixel(21, 38), odd);           // beside it
    EXPECT_EQ(pixel(40, 30), frame);         // the cell frame's top-left, cell (1, 1)
    EXPECT_EQ(pixel(70, 40), frame);         // its bottom-right, one pixel past the cell
    EXPECT_EQ(pixel(10, 49), frame);         // the element frame's bottom row
    uint16_t blended = pixel(20, 45);        // the half-blended green over black
    EXPECT_NE(blended, 0);
    EXPECT_NE(blended, argbto565(0xFF00FF00, false));
}

// A layout refused after its grids were made gives every grid block back.
TEST_F(DataGrid, RefusedLayoutGivesItsGridsBack) {
    int32_t before = getlargestfree();
    std::string text = crlf("SC root,1,0,0,640,480\n DG a,1,0,0,100,100,0,2,2,0,0 0 0,0,30,60\n ZZ bad\nEND\n");
    FeElement *tree = nullptr;
    char why[256] = {};
    EXPECT_EQ(FEL_Parse(text.data(), uint32_t(text.size()), "bad.fel", &tree, why, sizeof why), 0);
    EXPECT_STREQ(why, "layout \"bad.fel\", line 3: unknown keyword \"ZZ\"");
    EXPECT_EQ(getlargestfree(), before);
    EXPECT_EQ(validatememory(), 1);
}
