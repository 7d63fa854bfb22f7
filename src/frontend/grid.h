// Data grids: a table of short texts with header rows and columns that stay
// in place and a window onto the data rows and columns. Every cell has its
// own text, fill, colours, alignment and frame. The parser asks for a grid's
// block right after its layout line, and the page frees it.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

constexpr int32_t FE_GRIDCOLUMNS = 64;
constexpr int32_t FE_GRIDROWS = 32;
constexpr int32_t FE_CELLCHARS = 39;
constexpr int32_t FE_FITPAD = 9;   // pixels a fitted column gets beyond its widest text

struct FeGridCell {
    uint32_t fill;        // ARGB
    uint32_t text;        // ARGB
    uint32_t shadow;      // ARGB: the text's background
    int16_t level;        // 256 opaque, 0 no fill, else blended
    uint8_t align;        // 0 left, 1 centred, 2 right
    uint8_t framed;
    char chars[FE_CELLCHARS + 1];
};

struct FeGridColumn {
    FeGridCell *cells[FE_GRIDROWS];
    int16_t requested, drawn;
    uint8_t fixed;
};

// One "FE DATAGRID" block: this head, the column records, then the cells of
// each column in turn. Rows and columns are absolute, headers first.
struct FeGrid {
    FeGridColumn *column[FE_GRIDCOLUMNS];
    uint8_t columns, rows;
    uint8_t firstcolumn, firstrow;   // first visible data column and row
    uint8_t headercolumns, headerrows;
    uint8_t visiblecolumns, visiblerows;
};

// The parser's hooks (FelGridCreate and FelGridFree point here).
FeGrid *FE_GridCreate(FeElement *e);
void FE_GridFree(FeGrid *grid);
// Points the parser's hooks at the two above.
void FE_GridInstall();

// The cell (r, c), or null outside the grid.
FeGridCell *FE_GridCell(const FeElement *e, int32_t r, int32_t c);
// The absolute column and row of a visible slot.
int32_t FE_GridSlotColumn(const FeGrid *g, int32_t slot);
int32_t FE_GridSlotRow(const FeGrid *g, int32_t slot);

// Texts are cut at 39 characters.
void FE_GridSetCellText(int32_t row, int32_t r, int32_t c, const char *text);
void FE_GridSetCellTextElem(FeElement *e, int32_t r, int32_t c, const char *text);
void FE_GridSetAlignElem(FeElement *e, int32_t align);
void FE_GridSetColumnAlignElem(FeElement *e, int32_t c, int32_t align);
// The default fill of every cell (header fill, else the even or odd row
// fill by absolute row, else none) at the element's level.
void FE_GridDefaultFills(int32_t row);
void FE_GridDefaultFillsElem(FeElement *e);
void FE_GridSetTextColours(int32_t row, uint32_t fg, uint32_t shadow);
void FE_GridSetTextColoursElem(FeElement *e, uint32_t fg, uint32_t shadow);
void FE_GridSetRowTextColours(int32_t row, int32_t r, uint32_t fg, uint32_t shadow);
void FE_GridSetRowTextColoursElem(FeElement *e, int32_t r, uint32_t fg, uint32_t shadow);
void FE_GridSetColumnTextColoursElem(FeElement *e, int32_t c, uint32_t fg, uint32_t shadow);
// One cell's settings; the row, column and grid forms loop over these.
void FE_GridSetCellFill(FeElement *e, int32_t r, int32_t c, uint32_t fill, int32_t level);
void FE_GridSetCellColours(FeElement *e, int32_t r, int32_t c, uint32_t fg, uint32_t shadow);
void FE_GridSetCellFrame(FeElement *e, int32_t r, int32_t c, int32_t framed);
// Requested width w and the fixed-width flag, for 0 <= c < columns.
void FE_GridSetColumnWidth(int32_t row, int32_t c, int32_t w);
void FE_GridSetColumnWidthElem(FeElement *e, int32_t c, int32_t w);
// Every column not fixed: its widest text + 9 pixels, each cell in its font;
// the element form by the font's extents, the row form by plain width.
void FE_GridFitColumns(int32_t row);
void FE_GridFitColumnsElem(FeElement *e);
// Opaque row fills, header columns over them, default text colours, every
// frame byte from the element's framed flag, then the column layout.
void FE_GridReset(int32_t row);
void FE_GridResetElem(FeElement *e);
void FE_GridResetAll();
// Drawn widths and visible counts from the element's box.
void FE_GridLayoutColumns(FeElement *e);
void FE_GridDraw(FeElement *e);
// 1 with the visible slot under the pointer (headers included), else 0 and
// -1, -1. The first pixel after a column or row still belongs to it.
int32_t FE_GridHitTest(int32_t row, int32_t *r, int32_t *c);
int32_t FE_GridHitTestElem(const FeElement *e, int32_t *r, int32_t *c);
uint32_t FE_GridGetRowMarkColour(int32_t row);
int32_t FE_GridRowCount(int32_t row);
int32_t FE_GridColumnCount(int32_t row);
