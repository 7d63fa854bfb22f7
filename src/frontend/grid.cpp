/*
 * Builds, styles, lays out, draws and hit-tests the tables held by grid elements. Setters address
 * cells by absolute row and column and only store values. The layout step turns requested column
 * widths into drawn widths and counts the columns and rows that fit; drawing runs it first, while
 * hit testing relies on what the last layout left. Functions taking a name-table row look up the
 * element and pass it on, and a null or non-grid element makes them do nothing or answer 0.
 */
#include "frontend/grid.h"

#include <cstdio>
#include <cstring>

#include "cmn/memory.h"
#include "font/font.h"
#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/images.h"
#include "frontend/layout/fel.h"
#include "win/mouse.h"
#include "win/pixels.h"

FeGrid *FE_GridCreate(FeElement *e) {
    const FeGridLayout &l = e->area.grid;
    int32_t columns = l.headercolumns + l.datacolumns, rows = l.headerrows + l.datarows;
    // The counts are checked one by one because a negative one could hide in a sum that still
    // looks in range.
    if (l.headercolumns < 0 || l.datacolumns < 0 || l.headerrows < 0 || l.datarows < 0 ||
        columns > FE_GRIDCOLUMNS || rows > FE_GRIDROWS)
        return nullptr;
    // Grid, column records and cells share one block, so freeing the grid pointer frees them all
    // and no part may be freed alone.
    size_t bytes = sizeof(FeGrid) + size_t(columns) * sizeof(FeGridColumn) +
                   size_t(columns) * size_t(rows) * sizeof(FeGridCell);
    auto *block = static_cast<uint8_t *>(reservememadr("FE DATAGRID", int32_t(bytes), DefaultMemType));
    if (!block)
        return nullptr;
    // Zeroing leaves every text empty, every level 0 (no fill), and every column with a requested
    // width of 0 and not fixed.
    memset(block, 0, bytes);
    auto *g = reinterpret_cast<FeGrid *>(block);
    g->columns = uint8_t(columns);
    g->rows = uint8_t(rows);
    // Scrolling starts at the first data column and row, right after the headers.
    g->firstcolumn = g->headercolumns = uint8_t(l.headercolumns);
    g->firstrow = g->headerrows = uint8_t(l.headerrows);
    auto *column = reinterpret_cast<FeGridColumn *>(block + sizeof(FeGrid));
    auto *cell = reinterpret_cast<FeGridCell *>(column + columns);
    for (int32_t c = 0; c < columns; ++c) {
        g->column[c] = column + c;
        // Cells are dealt out column by column: with 3 columns of 4 rows, column 1 owns cells 4 to
        // 7 of the array.
        for (int32_t r = 0; r < rows; ++r)
            column[c].cells[r] = cell++;
    }
    return g;
}

void FE_GridFree(FeGrid *grid) {
    if (grid)
        purgememadr(grid);
}

void FE_GridInstall() {
    FelGridCreate = FE_GridCreate;
    FelGridFree = FE_GridFree;
}

namespace {

// Answers null unless the row names a grid element whose grid exists, so callers may use e->grid
// without another check.
FeElement *gridelem(int32_t row) {
    FeElement *e = FE_Elem(row);
    return e && e->type == FE_GRID && e->grid ? e : nullptr;
}

FeGrid *gridof(const FeElement *e) { return e && e->type == FE_GRID ? e->grid : nullptr; }

bool headercell(const FeGrid *g, int32_t r, int32_t c) { return r < g->headerrows || c < g->headercolumns; }

// The default fill of a row by its absolute index.
void rowfill(const FeElement *e, int32_t r, uint32_t *fill, bool *filled) {
    const FeGridLayout &l = e->area.grid;
    *filled = true;
    // The stripe follows the absolute row, headers counted, so a row keeps its colour when the
    // grid scrolls. With one header row, the first data row is row 1 and takes the odd fill.
    if (r % 2 == 0 && l.evenfill)
        *fill = l.evenfillcolour;
    else if (r % 2 == 1 && l.oddfill)
        *fill = l.oddfillcolour;
    else
        *filled = false, *fill = 0;
}

// Calls f(r, c) with valid indices only, and not at all without a grid; callers may therefore use
// FE_GridCell's result unchecked.
template <typename F> void eachcell(FeElement *e, F f) {
    FeGrid *g = gridof(e);
    for (int32_t c = 0; g && c < g->columns; ++c)
        for (int32_t r = 0; r < g->rows; ++r)
            f(r, c);
}

// Font -1 keeps whichever font is already current.
void selectgridfont(int32_t font) {
    if (font != -1)
        FE_SetFont(FE_PageFont(font));
}

// Sets each column that is not fixed to its widest text plus FE_FITPAD, over all rows,
// scrolled-out ones included. A column of empty texts ends up FE_FITPAD wide if they measure 0.
// Only the requested width changes; the next layout brings it to the screen.
void fit(FeElement *e, bool extents) {
    FeGrid *g = gridof(e);
    if (!g)
        return;
    for (int32_t c = 0; c < g->columns; ++c) {
        FeGridColumn *col = g->column[c];
        if (col->fixed)
            continue;
        int32_t widest = 0;
        for (int32_t r = 0; r < g->rows; ++r) {
            selectgridfont(headercell(g, r, c) ? e->area.grid.headerfont : e->area.grid.cellfont);
            const char *text = col->cells[r]->chars;
            if (!TextState.font)
                continue;
            // The element version measures with FE_TextWidth and the name-table version with
            // textpixels, so the two need not give equal widths.
            int32_t w = extents ? FE_TextWidth(text) : textpixels(text);
            if (w > widest)
                widest = w;
        }
        col->requested = int16_t(widest + FE_FITPAD);
    }
}

}  // namespace

// The range check that the cell setters lean on: an index outside the grid gives null, and they
// then do nothing.
FeGridCell *FE_GridCell(const FeElement *e, int32_t r, int32_t c) {
    const FeGrid *g = gridof(e);
    if (!g || r < 0 || c < 0 || r >= g->rows || c >= g->columns)
        return nullptr;
    return g->column[c]->cells[r];
}

// A slot is a position on screen, counted from the left. Header slots stay put and the rest follow
// the scroll: with 1 header column and firstcolumn 4, slots 0, 1, 2 are columns 0, 4, 5. The
// result can pass the last column, so callers must check it.
int32_t FE_GridSlotColumn(const FeGrid *g, int32_t slot) {
    return slot < g->headercolumns ? slot : g->firstcolumn + (slot - g->headercolumns);
}
int32_t FE_GridSlotRow(const FeGrid *g, int32_t slot) {
    return slot < g->headerrows ? slot : g->firstrow + (slot - g->headerrows);
}

void FE_GridSetCellTextElem(FeElement *e, int32_t r, int32_t c, const char *text) {
    // The text is copied, cut to FE_CELLCHARS characters, so the caller may reuse its buffer; null
    // empties the cell.
    if (FeGridCell *cell = FE_GridCell(e, r, c))
        snprintf(cell->chars, sizeof cell->chars, "%.*s", FE_CELLCHARS, text ? text : "");
}
void FE_GridSetCellText(int32_t row, int32_t r, int32_t c, const char *text) {
    FE_GridSetCellTextElem(gridelem(row), r, c, text);
}

void FE_GridSetAlignElem(FeElement *e, int32_t align) {
    eachcell(e, [&](int32_t r, int32_t c) { FE_GridCell(e, r, c)->align = uint8_t(align); });
}
void FE_GridSetColumnAlignElem(FeElement *e, int32_t c, int32_t align) {
    const FeGrid *g = gridof(e);
    for (int32_t r = 0; g && r < g->rows; ++r)
        if (FeGridCell *cell = FE_GridCell(e, r, c))
            cell->align = uint8_t(align);
}

// Drawing reads level as strength: 0 or less draws no fill, 1 to 255 blends, 256 and above fills
// solid.
void FE_GridSetCellFill(FeElement *e, int32_t r, int32_t c, uint32_t fill, int32_t level) {
    if (FeGridCell *cell = FE_GridCell(e, r, c))
        cell->fill = fill, cell->level = int16_t(level);
}
void FE_GridSetCellColours(FeElement *e, int32_t r, int32_t c, uint32_t fg, uint32_t shadow) {
    if (FeGridCell *cell = FE_GridCell(e, r, c))
        cell->text = fg, cell->shadow = shadow;
}
void FE_GridSetCellFrame(FeElement *e, int32_t r, int32_t c, int32_t framed) {
    if (FeGridCell *cell = FE_GridCell(e, r, c))
        cell->framed = uint8_t(framed);
}

// Header cells fall back to the row stripes when the layout has no header fill. Fills take the
// element's own level, unlike a reset, which makes them solid.
void FE_GridDefaultFillsElem(FeElement *e) {
    const FeGrid *g = gridof(e);
    if (!g)
        return;
    const FeGridLayout &l = e->area.grid;
    eachcell(e, [&](int32_t r, int32_t c) {
        uint32_t fill = 0;
        bool filled = false;
        if (headercell(g, r, c) && l.headerfill)
            fill = l.headerfillcolour, filled = true;
        else
            rowfill(e, r, &fill, &filled);
        FE_GridSetCellFill(e, r, c, fill, filled ? e->level : 0);
    });
}
void FE_GridDefaultFills(int32_t row) { FE_GridDefaultFillsElem(gridelem(row)); }

void FE_GridSetTextColoursElem(FeElement *e, uint32_t fg, uint32_t shadow) {
    eachcell(e, [&](int32_t r, int32_t c) { FE_GridSetCellColours(e, r, c, fg, shadow); });
}
void FE_GridSetTextColours(int32_t row, uint32_t fg, uint32_t shadow) {
    FE_GridSetTextColoursElem(gridelem(row), fg, shadow);
}
void FE_GridSetRowTextColoursElem(FeElement *e, int32_t r, uint32_t fg, uint32_t shadow) {
    const FeGrid *g = gridof(e);
    for (int32_t c = 0; g && c < g->columns; ++c)
        FE_GridSetCellColours(e, r, c, fg, shadow);
}
void FE_GridSetRowTextColours(int32_t row, int32_t r, uint32_t fg, uint32_t shadow) {
    FE_GridSetRowTextColoursElem(gridelem(row), r, fg, shadow);
}
void FE_GridSetColumnTextColoursElem(FeElement *e, int32_t c, uint32_t fg, uint32_t shadow) {
    const FeGrid *g = gridof(e);
    for (int32_t r = 0; g && r < g->rows; ++r)
        FE_GridSetCellColours(e, r, c, fg, shadow);
}

void FE_GridSetColumnWidthElem(FeElement *e, int32_t c, int32_t w) {
    FeGrid *g = gridof(e);
    if (!g || c < 0 || c >= g->columns)
        return;
    g->column[c]->requested = int16_t(w);
    // Fixed keeps later column fitting away from this width. The layout also gives spare pixels to
    // other columns first, but stretches a fixed one when every visible data column is fixed.
    g->column[c]->fixed = 1;
}
void FE_GridSetColumnWidth(int32_t row, int32_t c, int32_t w) { FE_GridSetColumnWidthElem(gridelem(row), c, w); }

void FE_GridFitColumnsElem(FeElement *e) { fit(e, true); }
void FE_GridFitColumns(int32_t row) { fit(gridelem(row), false); }

// Restores fills, colours and frames from the layout and then lays out the columns again. Texts,
// alignments, requested widths and the scroll position stay as they are.
void FE_GridResetElem(FeElement *e) {
    const FeGrid *g = gridof(e);
    if (!g)
        return;
    const FeGridLayout &l = e->area.grid;
    eachcell(e, [&](int32_t r, int32_t c) {
        uint32_t fill = 0;
        bool filled = false;
        if (r < g->headerrows && l.headerfill)
            fill = l.headerfillcolour, filled = true;
        else
            rowfill(e, r, &fill, &filled);
        FE_GridSetCellFill(e, r, c, fill, filled ? 256 : 0);
    });
    // The first pass fills header rows only; this one paints header columns over the stripes, down
    // all rows.
    if (l.headerfill)
        for (int32_t c = 0; c < g->headercolumns; ++c)
            for (int32_t r = 0; r < g->rows; ++r)
                FE_GridSetCellFill(e, r, c, l.headerfillcolour, 256);
    eachcell(e, [&](int32_t r, int32_t c) {
        FE_GridSetCellColours(e, r, c, headercell(g, r, c) ? l.headertextcolour : l.celltextcolour, l.shadowcolour);
        FE_GridSetCellFrame(e, r, c, (e->flags & FEF_FRAMED) ? 1 : 0);
    });
    FE_GridLayoutColumns(e);
}
void FE_GridReset(int32_t row) { FE_GridResetElem(gridelem(row)); }

void FE_GridResetAll() {
    for (int32_t i = 0; FePage.block && i < FePage.elements; ++i)
        if (FePage.block[i].type == FE_GRID && FePage.block[i].grid)
            FE_GridResetElem(&FePage.block[i]);
}

void FE_GridLayoutColumns(FeElement *e) {
    FeGrid *g = gridof(e);
    if (!g)
        return;
    // Starting again from the requested widths matters because the steps below stretch the drawn
    // ones; otherwise columns would grow with every draw.
    for (int32_t c = 0; c < g->columns; ++c)
        g->column[c]->drawn = g->column[c]->requested;
    int32_t remaining = e->w, visible = 0;
    // A column that fits exactly still counts as visible.
    for (int32_t c = 0; c < g->headercolumns && remaining >= g->column[c]->drawn; ++c) {
        remaining -= g->column[c]->drawn;
        ++visible;
    }
    int32_t taken = 0, loose = 0, last = visible - 1;
    for (int32_t c = g->firstcolumn; c < g->columns && remaining >= g->column[c]->drawn; ++c) {
        remaining -= g->column[c]->drawn;
        ++taken;
        last = c;
        if (!g->column[c]->fixed)
            ++loose;
    }
    g->visiblecolumns = uint8_t(visible + taken);
    if (!taken) {
        if (g->firstcolumn < g->columns)
            g->column[g->firstcolumn]->drawn = int16_t(remaining);
    } else if (loose) {
        // Spare pixels go round the visible unfixed columns one at a time, leftmost first. With
        // 200 pixels, a header of 50 and two such columns of 60, the spare 30 makes both 75; a
        // 31st pixel would make the first 76. At least one unfixed column must be among them or
        // the loop would not end.
        for (int32_t c = g->firstcolumn; remaining > 0; c = c + 1 < g->firstcolumn + taken ? c + 1 : g->firstcolumn)
            if (!g->column[c]->fixed) {
                g->column[c]->drawn++;
                --remaining;
            }
    } else if (last >= 0) {
        // With only fixed columns in view, the last one takes all the spare width so the grid
        // still fills its element.
        g->column[last]->drawn = int16_t(g->column[last]->drawn + remaining);
    }
    int32_t height = e->area.grid.rowheight;
    // Only whole rows count, and a row height of 0 gives none instead of dividing by zero. An
    // element 100 high with rows of 15 has room for 6; with 20 rows, 1 header and firstrow 18,
    // just 3 are left to show.
    int32_t room = height > 0 ? e->h / height : 0;
    int32_t rows = g->headerrows + (g->rows > g->firstrow ? g->rows - g->firstrow : 0);
    g->visiblerows = uint8_t(room < rows ? (room > 0 ? room : 0) : rows);
}

void FE_GridDraw(FeElement *e) {
    FeGrid *g = gridof(e);
    if (!g)
        return;
    FE_GridLayoutColumns(e);
    const int32_t height = e->area.grid.rowheight;
    // One walk over the visible cells; pass 0 fills, 1 frames, 2 texts.
    auto each = [&](auto f) {
        int32_t x = e->x;
        for (int32_t cs = 0; cs < g->visiblecolumns; ++cs) {
            int32_t c = FE_GridSlotColumn(g, cs);
            if (c >= g->columns)
                break;
            int32_t w = g->column[c]->drawn, y = e->y;
            for (int32_t rs = 0; rs < g->visiblerows; ++rs) {
                int32_t r = FE_GridSlotRow(g, rs);
                if (r >= g->rows)
                    break;
                f(*g->column[c]->cells[r], x, y, w, cs, rs);
                y += height;
            }
            x += w;
        }
    };
    // Each pass covers the whole grid before the next, so a neighbour's fill cannot paint over a
    // frame or a text.
    each([&](const FeGridCell &cell, int32_t x, int32_t y, int32_t w, int32_t, int32_t) {
        if (cell.level >= 256)
            FE_FillRect(x, y, w, height, argbtopixel(cell.fill));
        else if (cell.level > 0)
            FE_BlendRect(x, y, w, height, fadeargb(cell.fill, cell.level));
    });
    uint32_t frame = argbtopixel(e->secondcolour);
    each([&](const FeGridCell &cell, int32_t x, int32_t y, int32_t w, int32_t, int32_t) {
        if (cell.framed)
            FE_FrameRect(x, y, w + 1, height + 1, frame);
    });
    if (e->flags & FEF_FRAMED)
        FE_FrameRect(e->x, e->y, e->w, e->h, frame);
    each([&](const FeGridCell &cell, int32_t x, int32_t y, int32_t w, int32_t cs, int32_t rs) {
        bool header = cs < g->headercolumns || rs < g->headerrows;
        selectgridfont(header ? e->area.grid.headerfont : e->area.grid.cellfont);
        FE_SetTextColour(argbtopixel(cell.text), argbtopixel(cell.shadow));
        FE_DrawText(cell.chars, x + e->textx, y + e->texty, w, height, cell.align, 0, 0);
    });
}

// Answers visible slots, not absolute indices; FE_GridSlotRow and FE_GridSlotColumn convert them.
// Either pointer may be null, and on a miss both outputs are -1, even when only the row missed.
int32_t FE_GridHitTestElem(const FeElement *e, int32_t *r, int32_t *c) {
    int32_t rr = -1, cc = -1;
    if (r) *r = -1;
    if (c) *c = -1;
    const FeGrid *g = gridof(e);
    if (!g || !g->visiblecolumns || !g->visiblerows)
        return 0;
    int32_t mx = MouseRecord.x, my = MouseRecord.y;
    if (mx < e->x || my < e->y)
        return 0;
    int32_t x = e->x, slot = 0;
    auto width = [&](int32_t s) {
        int32_t col = FE_GridSlotColumn(g, s);
        return col < g->columns ? int32_t(g->column[col]->drawn) : 0;
    };
    // A pixel on a shared edge belongs to the left column: from x 10 with widths 50 and 75, 60 is
    // slot 0 and 61 is slot 1. The walk stops at the last slot, so the test after it decides
    // whether the mouse is beyond the grid.
    while (slot < g->visiblecolumns - 1 && x + width(slot) < mx)
        x += width(slot++);
    if (mx > x + width(slot))
        return 0;
    cc = slot;
    int32_t y = e->y, height = e->area.grid.rowheight;
    slot = 0;
    while (slot < g->visiblerows - 1 && y + height < my)
        y += height, ++slot;
    if (my > y + height)
        return 0;
    rr = slot;
    if (r) *r = rr;
    if (c) *c = cc;
    return 1;
}
int32_t FE_GridHitTest(int32_t row, int32_t *r, int32_t *c) { return FE_GridHitTestElem(gridelem(row), r, c); }

uint32_t FE_GridGetRowMarkColour(int32_t row) {
    FeElement *e = gridelem(row);
    return e ? e->area.grid.markcolour : 0;
}
// Counts header rows too, matching the absolute indices the setters take.
int32_t FE_GridRowCount(int32_t row) {
    FeElement *e = gridelem(row);
    return e ? e->grid->rows : 0;
}
int32_t FE_GridColumnCount(int32_t row) {
    FeElement *e = gridelem(row);
    return e ? e->grid->columns : 0;
}
