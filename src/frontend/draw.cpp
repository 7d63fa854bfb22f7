/*
 * Draws the current page's elements. FE_DrawAll walks the draw list, passes over elements that are
 * hidden, outside the window's clip or still marked changed, and sends the rest to their own hook
 * or to the routine for their type. Text elements select font and colour first and then go through
 * FE_DrawText, which measures with the font in TextState. While FeInGame is set the font and
 * colour setters do nothing, so text then comes out in whatever is already current.
 */
#include "frontend/draw.h"

#include <algorithm>

#include "font/font.h"
#include "frontend/elemops.h"
#include "frontend/grid.h"
#include "frontend/images.h"
#include "win/fill.h"
#include "win/pixels.h"
#include "win/shape.h"
#include "win/window.h"

int32_t FeInGame = 0;

int32_t FE_TextWidth(const char *text) {
    if (!text || !TextState.font)
        return 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    textextents(text, &x, &y, &w, &h);
    return w;
}

void FE_SetFont(const void *font) {
    if (FeInGame || !font || TextState.font == font)
        return;
    setfont(font);
}

void FE_SetTextColour(uint32_t foreground, uint32_t background) {
    if (FeInGame)
        return;
    textcolour(foreground, background);
}

void FE_BlendRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
    if (w > 0 && h > 0)
        blendrect(x, y, w, h, argb);
}

void FE_FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) { fillrect(x, y, w, h, pixel); }

void FE_FrameRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
    // FE_DrawRectElem relies on this test: its inner frames shrink with each pass and can reach a
    // size of zero or less.
    if (w > 0 && h > 0)
        framerect(x, y, x + w - 1, y + h - 1, pixel);
}

int32_t FE_IsOnScreen(const FeElement *e) {
    if (!e)
        return 0;
    const Window &c = CurrentWindow;
    int32_t x0 = std::max<int32_t>(e->x, c.minx), y0 = std::max<int32_t>(e->y, c.miny);
    // The right and bottom edges are exclusive, so a box that merely touches the clip is off
    // screen: x 90 with w 10 against a minx of 100 compares 100 > 100.
    int32_t x1 = std::min<int32_t>(e->x + e->w, c.maxx), y1 = std::min<int32_t>(e->y + e->h, c.maxy);
    return x1 > x0 && y1 > y0;
}

namespace {

// A text button's colour by its state; any other value draws it normal.
uint32_t buttoncolour(const FeElement *e) {
    int32_t state = e->value >= 0 && e->value <= 3 ? e->value : 0;
    return e->area.button.textcolours[state];
}

void drawtextelem(const FeElement *e, uint32_t argb) {
    // A font of -1 keeps both the current font and the current text colour; argb is then ignored.
    if (e->font != -1) {
        FE_SelectFontElem(e);
        FE_SetTextColour(argbtopixel(argb), 0);
    }
    if (e->text)
        FE_DrawText(e->text, e->x + e->textx, e->y + e->texty, e->w, e->h, FE_Alignment(e->flags),
                    (e->flags & FEF_WRAP) != 0, FE_LineSpacing(e->flags));
}

}  // namespace

void FE_DrawAll() {
    for (int32_t i = 0; i < FePage.drawcount && i < FE_MAXDRAW; ++i) {
        FeElement *e = FePage.drawlist[i];
        // A changed element waits until FE_FlushDirty has turned its flag into a zone and cleared
        // it.
        if (!e || (e->flags & FEF_CHANGED) || !(e->flags & FEF_SHOWN) || !FE_IsOnScreen(e))
            continue;
        if (e->draw) {
            e->draw(e);
            continue;
        }
        switch (e->type) {
        case FE_IMAGE:
        case FE_ANIMIMAGE:
            FE_DrawShapeElem(e);
            break;
        case FE_TEXTBUTTON:
            drawtextelem(e, buttoncolour(e));
            break;
        case FE_RECT:
            FE_DrawRectElem(e);
            break;
        case FE_TEXT:
            drawtextelem(e, e->colour);
            break;
        case FE_GRID:
            FE_GridDraw(e);
            break;
        default:   // sliders and image buttons are drawn by their child images
            break;
        }
    }
}

void FE_DrawShapeElem(const FeElement *e) {
    if (!e || e->image == -1 || !e->shape)
        return;
    const ShapeHeader *s = static_cast<const ShapeHeader *>(e->shape);
    // Centres the shape in the box, each half rounded down by itself: x 20, w 101 and a shape 40
    // wide give 20 + 50 - 20 = 50. Fading is tested first, so a level below 256 wins over the
    // stretched and alpha flags.
    int32_t x = e->x + e->w / 2 - s->width / 2, y = e->y + e->h / 2 - s->height / 2;
    if (e->level < 256)
        drawshapefaded(s, x, y, std::max<int32_t>(e->level, 0));
    else if (e->flags & FEF_STRETCHED)
        drawshapescaled(s, e->x, e->y, e->w, e->h);
    else if (e->flags & FEF_ALPHA)
        drawshapealpha(s, x, y);
    else
        drawshape(s, x, y);
}

void FE_DrawRectElem(const FeElement *e) {
    if (!e)
        return;
    if (e->flags & FEF_FILLED) {
        // From 256 up the fill is plain, 1 to 255 blends it, and 0 or less leaves it out. The
        // frame below does not depend on the level.
        if (e->level >= 256)
            FE_FillRect(e->x, e->y, e->w, e->h, argbtopixel(e->colour));
        else if (e->level > 0)
            FE_BlendRect(e->x, e->y, e->w, e->h, fadeargb(e->colour, e->level));
    }
    if (e->flags & FEF_FRAMED) {
        uint32_t pixel = argbtopixel(e->secondcolour);
        FE_FrameRect(e->x, e->y, e->w, e->h, pixel);
        // Thickens the frame inward, here at the top and bottom and in the next loop at the sides.
        // With h 20 and framerows 3 the extra frames are 18 and 16 high, at y + 1 and y + 2.
        for (int32_t i = 1; i < e->framerows; ++i)
            FE_FrameRect(e->x, e->y + i, e->w, e->h - 2 * i, pixel);
        for (int32_t i = 1; i < e->framecolumns; ++i)
            FE_FrameRect(e->x + i, e->y, e->w - 2 * i, e->h, pixel);
    }
}

int32_t FE_LineHeight() {
    if (!TextState.font)
        return 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    textextents("Mgjy", &x, &y, &w, &h);
    return h;
}

void FE_DrawText(const char *text, int32_t x, int32_t y, int32_t w, int32_t h, int32_t align, int32_t wrap,
                 int32_t spacing) {
    if (!text || !TextState.font)
        return;
    static char lines[FE_WRAPLINES][FE_LINECHARS + 1];
    int32_t count = 1, lineheight = h;
    const char *shown[FE_WRAPLINES] = {text};
    if (wrap) {
        lineheight = FE_LineHeight();
        FE_WordWrap(lines, FE_WRAPLINES, w, text);
        count = 0;
        // Empty lines are dropped, so the vertical centring counts only lines that hold text.
        for (int32_t i = 0; i < FE_WRAPLINES; ++i)
            if (lines[i][0])
                shown[count++] = lines[i];
        if (!count)
            return;
        // An h of 100 with three lines of 20 and a spacing of 5 gives (100 - 70) / 2 = 15. A block
        // taller than the box starts at its top and runs over the bottom.
        int32_t offset = (h - (lineheight * count + spacing * (count - 1))) / 2;
        y += std::max<int32_t>(offset, 0);
    }
    for (int32_t i = 0; i < count; ++i) {
        // Centring differs by a pixel in a ball game: x 0, w 100 and a width of 40 give 51 - 20 =
        // 31 there and 50 - 20 = 30 elsewhere.
        int32_t width = FE_TextWidth(shown[i]), at = x;
        if (align == 2)
            at = x + w - width;
        else if (align == 1)
            at = FeInGame ? x + (w + 1) / 2 + 1 - width / 2 : x + w / 2 - width / 2;
        fortextxy(shown[i], at, y);
        y += lineheight + spacing;
    }
}
