/*
 * Runs typed editing of one front-end element, whose text carries a trailing underscore as the
 * cursor while FeFocus.editing points at it. Starting an edit saves the text and appends the
 * cursor; FE_PollTextEntry then turns keys into inserts, deletes or an end code. Inserts and
 * deletes follow a fixed order: strip the cursor, alter the text, put the cursor back.
 * FE_RemoveCursor cuts the last character without looking at it, so it must run once for each
 * cursor appended.
 */
#include "frontend/textentry.h"

#include <cstring>

#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/input.h"
#include "frontend/layout/fel.h"
#include "frontend/page.h"
#include "win/keyboard.h"

// Non-zero puts a space between Z and A when letters are stepped; zero wraps straight around.
int32_t FeLetterStepBlank = 1;

namespace {

char SavedText[84];

// The element's own pool text when it is the one shown, else null: entry
// never writes a text-table entry or a caller's buffer.
char *owntext(FeElement *e) {
    char *own = FE_OwnText(e);
    return own && e->text == own ? own : nullptr;
}

bool takes(int32_t filter, int32_t c) {
    bool digit = c >= '0' && c <= '9';
    switch (filter) {
    case 1: return digit || c == '.';
    case 2: return digit || c == '-' || c == ',' || c == ' ';
    case 3: return digit;
    default: return true;
    }
}

}  // namespace

void FE_StartTextEditElem(FeElement *e) {
    if (!e || e == FeFocus.editing || !(e->flags & FEF_EDITABLE))
        return;
    char *own = FE_OwnText(e);
    if (!own)
        return;   // no text of its own to edit
    // Text shown from elsewhere is copied in first, because owntext later refuses an element that
    // shows anything but its own text.
    if (e->text != own)
        FE_CopyTextElem(e, e->text);
    if (FeFocus.editing)
        FE_EndTextEdit(0);
    FeFocus.editing = e;
    // Saved before the cursor goes on, so a restore brings back no underscore.
    snprintf(SavedText, sizeof SavedText, "%s", own);
    flushkeys();
    FE_AppendCursor(e);
}
void FE_StartTextEdit(int32_t row) { FE_StartTextEditElem(FE_Elem(row)); }

void FE_EndTextEdit(int32_t restore) {
    FeElement *e = FeFocus.editing;
    if (!e)
        return;
    FE_RemoveCursor(e);
    if (restore)
        if (char *own = owntext(e))
            snprintf(own, FEL_POOLENTRY, "%.80s", SavedText);
    FeFocus.editing = nullptr;
}

FeElement *FE_GetEditElem() { return FeFocus.editing; }

void FE_SetMaxTextLength(int32_t n) { FeFocus.textlimit = n >= FE_MAXTEXTLIMIT + 1 ? FE_MAXTEXTLIMIT : n; }
int32_t FE_GetMaxTextLength() { return FeFocus.textlimit; }

void FE_AppendCursor(FeElement *e) {
    char *own = owntext(e);
    if (!own)
        return;
    size_t n = strlen(own);
    if (n < FE_TEXTCHARS) {
        own[n] = '_';
        own[n + 1] = 0;
    }
    e->flags |= FEF_CHANGED;
}

void FE_RemoveCursor(FeElement *e) {
    char *own = owntext(e);
    if (!own)
        return;
    size_t n = strlen(own);
    if (n)
        own[n - 1] = 0;
    e->flags |= FEF_CHANGED;
}

void FE_EditInsertChar(FeElement *e, int32_t c) {
    char *own = owntext(e);
    if (!own || !takes(FeEditFilter, c))
        return;
    // The width of the text includes the cursor. With w = 100, a text of 92 and a new character of
    // 8 are refused, because the sum must stay below w.
    if (e->font >= 0) {
        FE_SelectFontElem(e);
        char one[2] = {char(c), 0};
        if (FE_TextWidth(own) + FE_TextWidth(one) >= e->w)
            return;
    }
    FE_RemoveCursor(e);
    size_t n = strlen(own);
    if (n <= 79 && int32_t(n) < FeFocus.textlimit) {
        own[n] = char(c);
        own[n + 1] = 0;
    }
    FE_AppendCursor(e);
}

void FE_EditStepLetter(FeElement *e, int32_t delta) {
    char *own = owntext(e);
    if (!own)
        return;
    size_t n = strlen(own);
    if (n < 2)
        return;   // only the cursor
    // The cursor sits at n - 1, so the last typed character is at n - 2.
    char &c = own[n - 2];
    if (c == ' ') {
        c = delta > 0 ? 'A' : 'Z';
    } else {
        int32_t v = c + delta;
        if (delta > 0 && v > 'Z')
            c = FeLetterStepBlank ? ' ' : 'A';
        else if (delta <= 0 && v < 'A')
            c = FeLetterStepBlank ? ' ' : 'Z';
        else
            c = char(v);
    }
    e->flags |= FEF_CHANGED;
}

int32_t FE_PollTextEntry(FeInputRecord *s) {
    FE_PollKeys(s);
    if (FeFocus.lastactivated) {
        FeFocus.lastactivated->flags &= ~FEF_ACTIVATED;
        FeFocus.lastactivated = nullptr;
    }
    FeElement *e = FeFocus.editing;
    if (!e) {
        // With no edit running, a key is taken from the queue only outside a ball game; during one
        // the && leaves it unread.
        if (!FeInGame && (nextkey() & 0xFFFF))
            FE_ClearInput(s);
        return 0;
    }
    int32_t c = int32_t(nextkey() & 0xFFFF), result = 0;
    switch (c) {
    case 0: break;
    case 8:
        FE_RemoveCursor(e);
        if (char *own = owntext(e); own && *own)
            own[strlen(own) - 1] = 0;
        FE_AppendCursor(e);
        break;
    case 9:
    case 13:
        if (!FeInGame)
            FE_Sound(1007);
        FE_RemoveCursor(e);
        result = c == 9 ? FE_EVTEXTTAB : FE_EVTEXTENTER;
        break;
    case 27:
        if (!FeInGame)
            FE_Sound(1008);
        FE_RemoveCursor(e);
        if (char *own = owntext(e))
            snprintf(own, FEL_POOLENTRY, "%.80s", SavedText);
        e->flags |= FEF_CHANGED;
        result = FE_EVTEXTESCAPE;
        break;
    default:
        if (c >= 32 && c <= 122)
            FE_EditInsertChar(e, c);
        break;
    }
    if (c)
        FE_ClearInput(s);
    if (result) {
        if (FeFocus.focus)
            FeFocus.focus->flags &= ~FEF_ACTIVATED;
        // Cleared directly: the cursor is already gone, and FE_EndTextEdit would strip a real
        // character.
        FeFocus.editing = nullptr;
    }
    return result;
}
