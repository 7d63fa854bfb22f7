// The small operations through which screens change what a page shows:
// visibility and flags, geometry, texts and colours, callbacks, help lines,
// word wrap and ordinals. Most come by name-table row (the current FeNames
// table; an empty or unknown row does nothing and answers 0 or null), by
// element pointer ("Elem"; null does nothing) and by name under a root
// ("ByName").
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

constexpr int32_t FE_TEXTCHARS = 80;   // characters an element's own text buffer holds

FeElement *FE_Elem(int32_t row);

// Visibility and flags.
int32_t FE_IsShown(int32_t row);
int32_t FE_IsShownElem(const FeElement *e);
// A hidden element becomes shown and changed; a shown one is left alone.
void FE_Show(int32_t row);
void FE_ShowByName(FeElement *root, const char *name);
void FE_ShowElem(FeElement *e);
// A shown element is hidden and its area (with its subtree) added to the
// zones at once; it stops being the previous focus or sub-focus, and a
// slider's timed state ends.
void FE_Hide(int32_t row);
void FE_HideByName(FeElement *root, const char *name);
void FE_HideElem(FeElement *e);
void FE_SetDirty(int32_t row);
void FE_SetDirtyElem(FeElement *e);
int32_t FE_WasActivated(int32_t row);
int32_t FE_IsActivatedElem(const FeElement *e);
void FE_ClearActivatedElem(FeElement *e);
void FE_SetActivatedElem(FeElement *e);
void FE_MakeSelectableElem(FeElement *e);
void FE_MakeUnselectableElem(FeElement *e);
int32_t FE_IsSelectableElem(const FeElement *e);
void FE_MakeEditableElem(FeElement *e);
void FE_MakeNotEditableElem(FeElement *e);
int32_t FE_IsEditableElem(const FeElement *e);
int32_t FE_IsFramedElem(const FeElement *e);
int32_t FE_IsFramed(int32_t row);

// Geometry.
int32_t FE_GetX(int32_t row);
int32_t FE_GetY(int32_t row);
int32_t FE_GetWidth(int32_t row);
int32_t FE_GetHeight(int32_t row);
int32_t FE_ElemWidth(int32_t row);
int32_t FE_GetXElem(const FeElement *e);
int32_t FE_GetYElem(const FeElement *e);
int32_t FE_GetWidthElem(const FeElement *e);
int32_t FE_GetHeightElem(const FeElement *e);
int32_t FE_GetImageWidth(int32_t row);    // of the element's current shape, 0 without one
int32_t FE_GetImageHeight(int32_t row);
// An image button (type 6) moves its first three children (its looks) too.
void FE_SetPos(int32_t row, int32_t x, int32_t y);
void FE_SetPosElem(FeElement *e, int32_t x, int32_t y);
// The element and its whole child subtree.
void FE_MoveBy(int32_t row, int32_t dx, int32_t dy);
void FE_MoveTo(int32_t row, int32_t x, int32_t y);

// Texts and colours; each marks the element changed.
void FE_SetTextId(int32_t row, int32_t n);          // entry n of the front-end text table
void FE_SetTextIdElem(FeElement *e, int32_t n);
void FE_SetTextPtr(int32_t row, const char *text);  // the caller's buffer, kept alive by the caller
// Copies into the element's own text buffer (its pool entry), at most 80
// characters, and points the text there. Elements that are not texts or
// text buttons have no buffer: nothing is copied.
void FE_CopyText(int32_t row, const char *text);
void FE_CopyTextElem(FeElement *e, const char *text);
// The element's own text buffer, or null.
char *FE_OwnText(const FeElement *e);
// The text into buffer (size bytes, always terminated); empty for an empty
// row; the element being edited loses its last character (the cursor).
void FE_GetText(int32_t row, char *buffer, uint32_t size);
const char *FE_Text(int32_t row);
void FE_SetColourElem(FeElement *e, uint32_t argb);
void FE_SetNormalColour(int32_t row, uint32_t argb);
void FE_SetHighlightColour(int32_t row, uint32_t argb);
// The element's page font becomes the current text font.
void FE_SelectFont(int32_t row);
void FE_SelectFontElem(const FeElement *e);
void FE_SetHelpId(int32_t row, int32_t id);

// Callbacks.
void FE_OnSelect(int32_t row, FeElementHook fn);
void FE_OnChange(int32_t row, FeElementHook fn);
void FE_SetUserData(int32_t row, void *p);

// Help lines: up to three name-table rows, -1 none; with a -1 and b not, b
// is the only line.
struct FeHelpState {
    int32_t rows[3];
    const FeElement *shown;   // the element the lines were last filled for
};
extern FeHelpState FeHelp;
void FE_SetHelpLines(int32_t a, int32_t b, int32_t c);
void FE_UpdateHelp(const FeElement *e);

// Splits text at blanks into at most n lines no wider than maxwidth in the
// current font (the first word of a line is taken however wide); at most 128
// words, 255 characters a line; lines left over are empty. text is only read.
void FE_WordWrap(char (*lines)[256], int32_t n, int32_t maxwidth, const char *text);
// n with its ordinal suffix from the front-end text table; a static buffer.
const char *FE_Ordinal(int32_t n);
// Steps the page's "BACKGROUND" animation: a counter kept across pages,
// starting at 6, goes to (counter + 1) mod 9.
void FE_NextBackground();
extern int32_t FeBackgroundCounter;
// The frame of an animated image: its value and shape; marked changed.
void FE_SetFrameElem(FeElement *e, int32_t frame);

// Text entry's character filter: 0 any, 1 digits and point, 2 digits, minus,
// comma and blank, 3 digits only.
extern int32_t FeEditFilter;
void FE_SetEditFilter(int32_t mode);
// The shape drawn as the pointer on pages.
extern const void *FePointerShape;
void FE_SetPointerShape(const void *shape);
void FE_Nop();
