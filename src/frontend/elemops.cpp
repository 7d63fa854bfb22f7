/*
 * Reads and changes single elements of the current page, and holds the word wrap and the help
 * lines built on it. Rows are resolved by FE_Elem, which answers null for an unknown row, and the
 * element forms accept null, so a call for an absent element has no effect or returns a neutral
 * value. Changes of text, colour or frame raise FEF_CHANGED for the next FE_FlushDirty; the
 * position setters raise no flag and leave the redraw to the caller.
 */
#include "frontend/elemops.h"

#include <cstdio>
#include <cstring>

#include "font/font.h"
#include "frontend/draw.h"
#include "frontend/elemdirty.h"
#include "frontend/images.h"
#include "frontend/layout/fel.h"
#include "shell/lang.h"
#include "win/shape.h"

// A row of -1 ends the list of help rows, so three of them mean that no help is shown.
FeHelpState FeHelp = {{-1, -1, -1}, nullptr};
int32_t FeBackgroundCounter = 6;
int32_t FeEditFilter = 0;
const void *FePointerShape = nullptr;

FeElement *FE_Elem(int32_t row) {
    if (row < 0 || !FeNames)
        return nullptr;
    // The table ends at the first entry without a name. Walking up to the row keeps a row beyond
    // the end from being read, at a cost that grows with the row.
    for (int32_t i = 0; i <= row; ++i)
        if (!FeNames[i].name)
            return nullptr;
    return FeNames[row].element;
}

// ---- visibility and flags ----

int32_t FE_IsShownElem(const FeElement *e) { return e && (e->flags & FEF_SHOWN) ? 1 : 0; }
int32_t FE_IsShown(int32_t row) { return FE_IsShownElem(FE_Elem(row)); }

void FE_ShowElem(FeElement *e) {
    // Only a hidden element is marked changed, so showing one that is already shown causes no
    // redraw.
    if (e && !(e->flags & FEF_SHOWN))
        e->flags |= FEF_SHOWN | FEF_CHANGED;
}
void FE_Show(int32_t row) { FE_ShowElem(FE_Elem(row)); }
void FE_ShowByName(FeElement *root, const char *name) { FE_ShowElem(FE_FindByName(root, name)); }

void FE_HideElem(FeElement *e) {
    if (!e)
        return;
    // The focus memory is cleared before the test for an already hidden element, so that it lets
    // go of the element in either case.
    if (FeFocus.prevfocus == e)
        FeFocus.prevfocus = nullptr;
    if (FeFocus.prevsubfocus == e)
        FeFocus.prevsubfocus = nullptr;
    if (!(e->flags & FEF_SHOWN))
        return;
    e->flags &= ~FEF_SHOWN;
    if (e->type == FE_HSLIDER || e->type == FE_VSLIDER)
        e->area.button.timedticks = 0;
    // The zone is added at once, since the area the element leaves has to be drawn again without
    // it.
    FE_InvalidateElem(e);
}
void FE_Hide(int32_t row) { FE_HideElem(FE_Elem(row)); }
void FE_HideByName(FeElement *root, const char *name) { FE_HideElem(FE_FindByName(root, name)); }

void FE_SetDirtyElem(FeElement *e) {
    if (e)
        e->flags |= FEF_CHANGED;
}
void FE_SetDirty(int32_t row) { FE_SetDirtyElem(FE_Elem(row)); }

namespace {
int32_t has(const FeElement *e, uint32_t bit) { return e && (e->flags & bit) ? 1 : 0; }
void set(FeElement *e, uint32_t bit, bool on) {
    if (e)
        e->flags = on ? e->flags | bit : e->flags & ~bit;
}
}  // namespace

// Reading the flag does not clear it; that takes FE_ClearActivatedElem.
int32_t FE_WasActivated(int32_t row) { return has(FE_Elem(row), FEF_ACTIVATED); }
int32_t FE_IsActivatedElem(const FeElement *e) { return has(e, FEF_ACTIVATED); }
void FE_ClearActivatedElem(FeElement *e) { set(e, FEF_ACTIVATED, false); }
void FE_SetActivatedElem(FeElement *e) { set(e, FEF_ACTIVATED, true); }
void FE_MakeSelectableElem(FeElement *e) { set(e, FEF_SELECTABLE, true); }
void FE_MakeUnselectableElem(FeElement *e) { set(e, FEF_SELECTABLE, false); }
int32_t FE_IsSelectableElem(const FeElement *e) { return has(e, FEF_SELECTABLE); }
void FE_MakeEditableElem(FeElement *e) { set(e, FEF_EDITABLE, true); }
void FE_MakeNotEditableElem(FeElement *e) { set(e, FEF_EDITABLE, false); }
int32_t FE_IsEditableElem(const FeElement *e) { return has(e, FEF_EDITABLE); }
int32_t FE_IsFramedElem(const FeElement *e) { return has(e, FEF_FRAMED); }
int32_t FE_IsFramed(int32_t row) { return has(FE_Elem(row), FEF_FRAMED); }

// ---- geometry ----

int32_t FE_GetXElem(const FeElement *e) { return e ? e->x : 0; }
int32_t FE_GetYElem(const FeElement *e) { return e ? e->y : 0; }
int32_t FE_GetWidthElem(const FeElement *e) { return e ? e->w : 0; }
int32_t FE_GetHeightElem(const FeElement *e) { return e ? e->h : 0; }
int32_t FE_GetX(int32_t row) { return FE_GetXElem(FE_Elem(row)); }
int32_t FE_GetY(int32_t row) { return FE_GetYElem(FE_Elem(row)); }
int32_t FE_GetWidth(int32_t row) { return FE_GetWidthElem(FE_Elem(row)); }
int32_t FE_GetHeight(int32_t row) { return FE_GetHeightElem(FE_Elem(row)); }
int32_t FE_ElemWidth(int32_t row) { return FE_GetWidth(row); }

int32_t FE_GetImageWidth(int32_t row) {
    FeElement *e = FE_Elem(row);
    // This is the width of the picture itself, which can differ from the element's box.
    return e && e->shape ? static_cast<const ShapeHeader *>(e->shape)->width : 0;
}
int32_t FE_GetImageHeight(int32_t row) {
    FeElement *e = FE_Elem(row);
    return e && e->shape ? static_cast<const ShapeHeader *>(e->shape)->height : 0;
}

void FE_SetPosElem(FeElement *e, int32_t x, int32_t y) {
    if (!e)
        return;
    e->x = int16_t(x);
    e->y = int16_t(y);
    if (e->type != FE_BUTTON)
        return;
    FeElement *look = e->child;
    for (int32_t i = 0; i < 3 && look; ++i, look = look->next) {
        look->x = int16_t(x);
        look->y = int16_t(y);
    }
}
void FE_SetPos(int32_t row, int32_t x, int32_t y) { FE_SetPosElem(FE_Elem(row), x, y); }

namespace {
void movechain(FeElement *chain, int32_t dx, int32_t dy) {
    // Covers the whole sibling chain and everything below it. FE_MoveBy therefore passes the
    // element's child and moves the element itself separately, or the element's own siblings would
    // move too.
    for (FeElement *e = chain; e; e = e->next) {
        e->x = int16_t(e->x + dx);
        e->y = int16_t(e->y + dy);
        movechain(e->child, dx, dy);
    }
}
}  // namespace

void FE_MoveBy(int32_t row, int32_t dx, int32_t dy) {
    FeElement *e = FE_Elem(row);
    if (!e)
        return;
    e->x = int16_t(e->x + dx);
    e->y = int16_t(e->y + dy);
    movechain(e->child, dx, dy);
}

void FE_MoveTo(int32_t row, int32_t x, int32_t y) {
    FeElement *e = FE_Elem(row);
    // Moving by the difference keeps the children's offsets: when the element goes from x 10 to
    // 50, a child at 15 goes to 55.
    if (e)
        FE_MoveBy(row, x - e->x, y - e->y);
}

// ---- texts and colours ----

void FE_SetTextIdElem(FeElement *e, int32_t n) {
    if (!e)
        return;
    // An id outside the table gives an empty text, not null. The element points into the shared
    // table and owns no copy.
    e->text = n >= 0 && n < LANG_FECOUNT ? FeTextTable[n] : "";
    e->flags |= FEF_CHANGED;
}
void FE_SetTextId(int32_t row, int32_t n) { FE_SetTextIdElem(FE_Elem(row), n); }

void FE_SetTextPtr(int32_t row, const char *text) {
    if (FeElement *e = FE_Elem(row)) {
        // The pointer is kept without a copy, so the string must outlive its use by the element.
        // FE_CopyText suits temporary buffers.
        e->text = text;
        e->flags |= FEF_CHANGED;
    }
}

char *FE_OwnText(const FeElement *e) {
    if (!e || !FePage.block || !FePage.pool || (e->type != FE_TEXT && e->type != FE_TEXTBUTTON))
        return nullptr;
    // An element outside the page's block has no pool entry, and the count below would be
    // meaningless for it.
    if (e < FePage.block || e >= FePage.block + FePage.elements)
        return nullptr;
    // The parser gives every text element a pool entry, in block order.
    int32_t entry = 0;
    // The entry is the number of text elements before this one. In a block of rectangle, text,
    // text button, text, the last has two before it and gets entry 2, at 2 * FEL_POOLENTRY. The
    // two types counted here must match those the parser gives entries to, or elements would share
    // or miss their slots.
    for (const FeElement *p = FePage.block; p < e; ++p)
        if (p->type == FE_TEXT || p->type == FE_TEXTBUTTON)
            ++entry;
    return entry < FePage.entries ? FePage.pool + size_t(entry) * FEL_POOLENTRY : nullptr;
}

void FE_CopyTextElem(FeElement *e, const char *text) {
    char *own = FE_OwnText(e);
    if (!own)
        return;
    // Text beyond FE_TEXTCHARS characters or the entry's size is cut off, and null stores an empty
    // text. Elements without an entry of their own were left unchanged above.
    snprintf(own, FEL_POOLENTRY, "%.*s", FE_TEXTCHARS, text ? text : "");
    e->text = own;
    e->flags |= FEF_CHANGED;
}
void FE_CopyText(int32_t row, const char *text) { FE_CopyTextElem(FE_Elem(row), text); }

void FE_GetText(int32_t row, char *buffer, uint32_t size) {
    if (!buffer || !size)
        return;
    FeElement *e = FE_Elem(row);
    snprintf(buffer, size, "%s", e && e->text ? e->text : "");
    size_t n = strlen(buffer);
    // While the element is being edited, the last character copied is left off: "ABC_" is returned
    // as "ABC". An empty text has nothing to drop, hence the test of n.
    if (e && e == FeFocus.editing && n)
        buffer[n - 1] = 0;
}

const char *FE_Text(int32_t row) {
    FeElement *e = FE_Elem(row);
    return e ? e->text : nullptr;
}

void FE_SetColourElem(FeElement *e, uint32_t argb) {
    if (e) {
        e->colour = argb;
        e->flags |= FEF_CHANGED;
    }
}
void FE_SetNormalColour(int32_t row, uint32_t argb) {
    if (FeElement *e = FE_Elem(row)) {
        // Slot 0 is the colour for state 0, and drawing also falls back to it for a state outside
        // 0..3.
        e->area.button.textcolours[0] = argb;
        e->flags |= FEF_CHANGED;
    }
}
void FE_SetHighlightColour(int32_t row, uint32_t argb) {
    if (FeElement *e = FE_Elem(row)) {
        // Slot 2 is the colour drawn while the button's value is 2.
        e->area.button.textcolours[2] = argb;
        e->flags |= FEF_CHANGED;
    }
}

void FE_SelectFontElem(const FeElement *e) {
    if (e)
        FE_SetFont(FE_PageFont(e->font));
}
void FE_SelectFont(int32_t row) { FE_SelectFontElem(FE_Elem(row)); }

void FE_SetHelpId(int32_t row, int32_t id) {
    if (FeElement *e = FE_Elem(row))
        e->help = int16_t(id);
}

// ---- callbacks ----

void FE_OnSelect(int32_t row, FeElementHook fn) {
    if (FeElement *e = FE_Elem(row))
        e->onselect = fn;
}
void FE_OnChange(int32_t row, FeElementHook fn) {
    if (FeElement *e = FE_Elem(row))
        e->onchange = fn;
}
void FE_SetUserData(int32_t row, void *p) {
    if (FeElement *e = FE_Elem(row))
        e->userdata = p;
}

// ---- help lines ----

void FE_SetHelpLines(int32_t a, int32_t b, int32_t c) {
    // A lone second row moves up to the first place, because FE_UpdateHelp stops at the first -1:
    // (-1, 7, -1) is stored as 7, -1, -1.
    if (a == -1 && b != -1)
        FeHelp.rows[0] = b, FeHelp.rows[1] = -1, FeHelp.rows[2] = -1;
    else
        FeHelp.rows[0] = a, FeHelp.rows[1] = b, FeHelp.rows[2] = c;
    // Forgetting the last element makes the next FE_UpdateHelp fill the new rows even if it is
    // given the same element again.
    FeHelp.shown = nullptr;
}

void FE_UpdateHelp(const FeElement *e) {
    if (e == FeHelp.shown)
        return;
    // The rows are blanked while they are counted, so an element without a valid help id leaves
    // them empty.
    int32_t lines = 0;
    while (lines < 3 && FeHelp.rows[lines] != -1) {
        FE_CopyText(FeHelp.rows[lines], "");
        ++lines;
    }
    if (lines && e && e->help >= 0 && e->help < LANG_HELPCOUNT) {
        static char wrapped[3][256];
        FE_SelectFont(FeHelp.rows[0]);
        // The first row's font and width decide the wrap for all the rows.
        FE_WordWrap(wrapped, lines, FE_GetWidth(FeHelp.rows[0]), HelpTextTable[e->help]);
        for (int32_t i = 0; i < lines; ++i)
            FE_CopyText(FeHelp.rows[i], wrapped[i]);
        for (int32_t row : FeHelp.rows)
            FE_SetDirty(row);
    }
    FeHelp.shown = e;
}

// ---- word wrap ----

void FE_WordWrap(char (*lines)[256], int32_t n, int32_t maxwidth, const char *text) {
    // Works in two passes: the text is split into words measured once each, then every line takes
    // as many words as fit. Lines left over become empty strings, and words left over after line n
    // are dropped.
    if (!lines || n <= 0)
        return;
    struct Word {
        int32_t start, length, width;
    };
    static Word words[FE_MAXWORDS];
    int32_t count = 0;
    int32_t blank = FE_TextWidth(" ");
    if (text) {
        // Words lie between blanks (two blanks in a row make an empty word).
        int32_t at = 0;
        for (;;) {
            int32_t end = at;
            while (text[end] && text[end] != ' ')
                ++end;
            // Words beyond FE_MAXWORDS are left out of the wrap.
            if (count == FE_MAXWORDS)
                break;
            int32_t w = 0;
            if (end > at && TextState.font) {
                int32_t x, y, h;
                textnextents(text + at, end - at, &x, &y, &w, &h);
            }
            words[count++] = {at, end - at, w};
            if (!text[end])
                break;
            at = end + 1;
        }
        if (count == 1 && words[0].length == 0)
            count = 0;   // an empty text has no words
    }
    int32_t next = 0;
    for (int32_t line = 0; line < n; ++line) {
        char *out = lines[line];
        out[0] = 0;
        if (next >= count)
            continue;
        // The first word is taken whatever its width, so each line makes progress and a word wider
        // than the box stands alone and overruns it. Further words must keep the total strictly
        // below maxwidth: widths 30 and 40 with a blank of 10 make 80, which fits in 81 but not in
        // 80.
        int32_t first = next, width = words[next++].width;
        while (next < count && width + blank + words[next].width < maxwidth)
            width += blank + words[next++].width;
        int32_t used = 0;
        for (int32_t i = first; i < next; ++i) {
            if (i > first && used < FE_LINECHARS)
                out[used++] = ' ';
            int32_t take = words[i].length;
            // The cut leaves room for the terminator in the 256 characters of a line. The rest of
            // a cut word is lost and does not move to the next line.
            if (take > FE_LINECHARS - used)
                take = FE_LINECHARS - used;
            memcpy(out + used, text + words[i].start, size_t(take));
            used += take;
        }
        out[used] = 0;
    }
}

// ---- ordinals, background, filters ----

const char *FE_Ordinal(int32_t n) {
    // The result stays in this one buffer until the next call overwrites it, so a caller that
    // needs two ordinals must copy the first.
    static char buffer[32];
    if (n < 0) {
        snprintf(buffer, sizeof buffer, "%d", n);
        return buffer;
    }
    int32_t digit = n < 20 ? n : n % 10;
    int32_t text = digit == 1 ? 777 : digit == 2 ? 779 : digit == 3 ? 778 : 776;
    snprintf(buffer, sizeof buffer, "%d%s", n, FeTextTable[text]);
    return buffer;
}

void FE_SetFrameElem(FeElement *e, int32_t frame) {
    if (!e)
        return;
    e->value = int16_t(frame);
    const void *file =
        e->image >= 0 && e->image < FeFiles.imagecount ? FeFiles.images[e->image].file : nullptr;
    // The frame number is stored even if the file has no such frame. The shape is then null and
    // FE_DrawShapeElem draws nothing.
    e->shape = file && frame >= 0 && frame < shapefilecount(file) ? locateshapenum(file, frame) : nullptr;
    e->flags |= FEF_CHANGED;
}

void FE_NextBackground() {
    FeElement *e = FE_FindByName(FePage.root, "BACKGROUND");
    if (!e || e->type != FE_ANIMIMAGE)
        return;
    // Runs through frames 0 to 8 and wraps: the initial 6 makes the first call show 7, and 8 is
    // followed by 0. The counter is not part of the page, so the sequence continues on the next
    // page with a background.
    FeBackgroundCounter = (FeBackgroundCounter + 1) % 9;
    FE_SetFrameElem(e, FeBackgroundCounter);
}

// A mode outside 0..3 selects 0.
void FE_SetEditFilter(int32_t mode) { FeEditFilter = mode >= 0 && mode <= 3 ? mode : 0; }
void FE_SetPointerShape(const void *shape) { FePointerShape = shape; }
void FE_Nop() {}
