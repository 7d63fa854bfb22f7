/*
 * Turns a text page layout into a tree of FeElement records, and writes such a tree back out as
 * readable text. A parse counts lines on a copy of the cursor, reserves one zeroed block for
 * elements and one for their texts, then walks the lines again, with each keyword's descriptor
 * list driving the reading of its values. One FelCursor carries the position, line number and
 * first refusal through the readers. The blocks, their sizes and the root live in the shared
 * FePage, so the old tree has to be released before a new one is reserved.
 */
#include "frontend/layout/fel.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/memory.h"

const char *(*FelTextEntry)(int32_t entry) = nullptr;
FeGrid *(*FelGridCreate)(FeElement *element) = nullptr;
void (*FelGridFree)(FeGrid *grid) = nullptr;

namespace {

constexpr FelDescriptor value(uint8_t kind, size_t offset) { return {kind, 0, 0, uint16_t(offset)}; }
// The offset stays 0 because FELV_FLAG values go into the element's flags word and not into a
// field of their own. A wider flag takes bits upward from the first: flag(11, 3) covers bits 11 to
// 13.
constexpr FelDescriptor flag(uint8_t bit, uint8_t bits = 1) { return {FELV_FLAG, bit, bits, 0}; }
constexpr FelDescriptor END = {FELV_END, 0, 0, 0};

#define AT(field) offsetof(FeElement, field)
// The values every element line begins with: name, shown, box.
#define HEAD                                                                                              \
    value(FELV_NAME, AT(name)), flag(7), value(FELV_INT16, AT(x)), value(FELV_INT16, AT(y)),              \
        value(FELV_INT16, AT(w)), value(FELV_INT16, AT(h))
#define SELECT flag(2), flag(11, 3)
#define HELP value(FELV_INT16, AT(help))

// The order of descriptors in these lists is the order of values on a line. Inserting or moving
// one shifts the meaning of every later value in layouts already written.
const FelDescriptor ScreenValues[] = {HEAD, flag(2), HELP, END};
const FelDescriptor OverlayValues[] = {HEAD, SELECT, HELP, END};
const FelDescriptor GroupValues[] = {HEAD, SELECT, flag(14), HELP, END};
const FelDescriptor ImageValues[] = {HEAD,
                                     value(FELV_INT16, AT(image)),
                                     value(FELV_TEXT4, AT(area.image.shape)),
                                     flag(0),
                                     SELECT,
                                     value(FELV_INT16, AT(level)),
                                     value(FELV_TEXT4, AT(area.image.secondshape)),
                                     flag(8),
                                     value(FELV_INT16, AT(secondimage)),
                                     flag(15),
                                     HELP,
                                     END};
const FelDescriptor SliderValues[] = {HEAD, value(FELV_INT8, AT(count)), SELECT, HELP, END};
// With this list "BU:ok,1,10,20,80,16,1,0,7" gives the name "ok", bit 7 set, the box 10,20 80x16,
// bit 2 set, bits 11 to 13 zero and help 7.
const FelDescriptor ButtonValues[] = {HEAD, SELECT, HELP, END};
#define TEXTHEAD                                                                                          \
    HEAD, value(FELV_INT8, AT(textx)), value(FELV_INT8, AT(texty)), value(FELV_INT8, AT(font)),           \
        value(FELV_DISPLAY, AT(text)), flag(9, 2)
#define TEXTTAIL SELECT, flag(1), HELP, flag(16), flag(17, 4)
// Each colour descriptor takes three numbers from the line, so these four read twelve numbers
// between the text flags and the closing values.
const FelDescriptor TextButtonValues[] = {TEXTHEAD,
                                          value(FELV_COLOUR, AT(area.button.textcolours[0])),
                                          value(FELV_COLOUR, AT(area.button.textcolours[1])),
                                          value(FELV_COLOUR, AT(area.button.textcolours[2])),
                                          value(FELV_COLOUR, AT(area.button.textcolours[3])),
                                          TEXTTAIL,
                                          END};
const FelDescriptor RectValues[] = {HEAD,
                                    flag(3),
                                    value(FELV_COLOUR, AT(colour)),
                                    flag(4),
                                    value(FELV_INT8, AT(framerows)),
                                    value(FELV_INT8, AT(framecolumns)),
                                    value(FELV_COLOUR, AT(secondcolour)),
                                    SELECT,
                                    value(FELV_INT16, AT(level)),
                                    HELP,
                                    END};
const FelDescriptor AnimValues[] = {HEAD, value(FELV_INT16, AT(image)), value(FELV_INT8, AT(count)), flag(0), SELECT,
                                    value(FELV_INT16, AT(level)), flag(15), HELP, END};
// Offsets need not rise along a list: textx, texty and secondcolour are fields of the element
// itself, read in between values that go into area.grid.
const FelDescriptor GridValues[] = {HEAD,
                                    value(FELV_INT8, AT(area.grid.headerfont)),
                                    value(FELV_INT16, AT(area.grid.headerrows)),
                                    value(FELV_INT16, AT(area.grid.headercolumns)),
                                    value(FELV_INT8, AT(area.grid.headerfill)),
                                    value(FELV_COLOUR, AT(area.grid.headerfillcolour)),
                                    value(FELV_INT8, AT(area.grid.cellfont)),
                                    value(FELV_INT16, AT(area.grid.datarows)),
                                    value(FELV_INT16, AT(area.grid.datacolumns)),
                                    value(FELV_INT8, AT(area.grid.rowheight)),
                                    value(FELV_INT8, AT(textx)),
                                    value(FELV_INT8, AT(texty)),
                                    value(FELV_INT8, AT(area.grid.evenfill)),
                                    value(FELV_COLOUR, AT(area.grid.evenfillcolour)),
                                    value(FELV_INT8, AT(area.grid.oddfill)),
                                    value(FELV_COLOUR, AT(area.grid.oddfillcolour)),
                                    flag(4),
                                    value(FELV_COLOUR, AT(secondcolour)),
                                    value(FELV_COLOUR, AT(area.grid.markcolour)),
                                    value(FELV_COLOUR, AT(area.grid.secondmarkcolour)),
                                    SELECT,
                                    value(FELV_INT16, AT(level)),
                                    HELP,
                                    END};
const FelDescriptor TextValues[] = {TEXTHEAD, value(FELV_COLOUR, AT(colour)), TEXTTAIL, END};
// File lines have no name, flags or box on them; the first value after the keyword is the file
// name.
const FelDescriptor FileValues[] = {value(FELV_WORD16, AT(area.filename)), END};
const FelDescriptor NoValues[] = {END};
#undef AT
#undef HEAD
#undef SELECT
#undef HELP
#undef TEXTHEAD
#undef TEXTTAIL

}  // namespace

// Several keywords may share a type and a list. TB and RB, like TX and RX, give elements that
// cannot be told apart after the parse, since the keyword itself is not stored.
const FelKeyword FelKeywords[FEL_KEYWORDS] = {
    {"SC", FE_SCREEN, ScreenValues},      {"OV", FE_OVERLAY, OverlayValues}, {"GR", FE_GROUP, GroupValues},
    {"SH", FE_IMAGE, ImageValues},        {"HS", FE_HSLIDER, SliderValues},  {"VS", FE_VSLIDER, SliderValues},
    {"BU", FE_BUTTON, ButtonValues},      {"TB", FE_TEXTBUTTON, TextButtonValues},
    {"RB", FE_TEXTBUTTON, TextButtonValues}, {"RT", FE_RECT, RectValues},   {"SL", FE_ANIMIMAGE, AnimValues},
    {"DG", FE_GRID, GridValues},          {"TX", FE_TEXT, TextValues},       {"RX", FE_TEXT, TextValues},
    {"LS", FE_IMAGELINE, FileValues},     {"LF", FE_FONTLINE, FileValues},   {"#", FEL_COMMENT, NoValues},
    {"END", FEL_END, NoValues},
};

namespace {

// Only the first refusal is kept, because later ones may just follow from it. The line number is
// the cursor's at that moment, so for a value continued over several lines it is the line the
// reading had reached.
__attribute__((format(printf, 2, 3))) void refuse(FelCursor *c, const char *format, ...) {
    if (c->failed)
        return;
    c->failed = true;
    char fault[160];
    va_list args;
    va_start(args, format);
    vsnprintf(fault, sizeof fault, format, args);
    va_end(args);
    snprintf(c->why, sizeof c->why, "layout \"%s\", line %d: %s", c->layout ? c->layout : "?", c->line, fault);
}

// A line ends in CR LF; a lone CR or LF ends one too, so a layout saved
// with other line ends cannot run two lines together.
bool lineend(const FelCursor *c) { return c->at >= c->end || *c->at == '\r' || *c->at == '\n'; }

// CR LF has to be passed as one line end. Taken as two, the LF would look like an empty line,
// which FEL_BuildTree refuses, and the line number would run ahead.
void stepline(FelCursor *c) {
    if (c->at >= c->end)
        return;
    if (*c->at == '\r' && c->end - c->at >= 2 && c->at[1] == '\n')
        c->at += 2;
    else
        ++c->at;
    ++c->line;
    c->first = false;
}

void nextline(FelCursor *c) {
    while (!lineend(c))
        ++c->at;
    stepline(c);
}

// Only the space character counts as indentation; a tab would be read as the start of the keyword.
int32_t blanks(const FelCursor *c) {
    const char *p = c->at;
    while (p < c->end && *p == ' ')
        ++p;
    return int32_t(p - c->at);
}

bool commentline(const FelCursor *c) {
    const char *p = c->at + blanks(c);
    return p < c->end && *p == '#';
}

enum Reader { WORD, TEXT4, DISPLAY };

// A comma ends every kind of value. A colon also ends words and 4-character texts, and a blank
// ends words only, so a display text may hold blanks and colons unescaped.
bool delimiter(Reader r, char ch) {
    if (ch == ',')
        return true;
    if (r == DISPLAY)
        return false;
    return ch == ':' || (r == WORD && ch == ' ');
}

// Reads one value into out (FEL_MAXWORD characters and a terminator): a
// backslash takes the next character literally, and a backslash at the line
// end continues the value on the next line after its blanks and line ends.
// At the line end nothing is read: the value is empty.
int32_t readvalue(FelCursor *c, Reader r, char (&out)[FEL_MAXWORD + 1]) {
    int32_t n = 0;
    // The buffer is terminated here and after each character, so the caller has a valid string
    // whichever way the loop is left.
    out[0] = 0;
    while (!lineend(c) && !c->failed) {
        char ch = *c->at;
        if (ch == '\\') {
            ++c->at;
            if (lineend(c)) {
                stepline(c);
                // Blank lines and indentation before the continued text are dropped. A blank
                // wanted at the join has to stand before the backslash.
                while (c->at < c->end && (*c->at == ' ' || lineend(c)))
                    *c->at == ' ' ? void(++c->at) : stepline(c);
                continue;
            }
            ch = *c->at;
        } else if (delimiter(r, ch)) {
            // One delimiter is consumed for each value, so two in a row enclose an empty value. In
            // a list of numbers "10, 20" reads as 10, then an empty value giving 0 for the blank,
            // then 20; no blank may follow the comma.
            ++c->at;
            break;
        }
        ++c->at;
        // The test comes before the store, so the 80th character is refused and the terminator
        // still has its place in the buffer.
        if (n == FEL_MAXWORD) {
            refuse(c, "a value longer than %d characters", FEL_MAXWORD);
            break;
        }
        out[n++] = ch;
        out[n] = 0;
    }
    return n;
}

// An optional minus, then decimal digits up to the first non-digit; the
// digits wrap in 32 bits rather than overflow.
int32_t readnumber(FelCursor *c) {
    // An empty word gives 0, so numbers left off the end of a line read as 0. "12ab" gives 12, and
    // "ab" gives 0.
    char word[FEL_MAXWORD + 1];
    readvalue(c, WORD, word);
    const char *p = word;
    bool minus = *p == '-';
    if (minus)
        ++p;
    uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v * 10 + uint32_t(*p - '0');
    // Negating in unsigned arithmetic keeps "-2147483648" free of signed overflow.
    return int32_t(minus ? 0u - v : v);
}

// No terminator is written. A text shorter than the field is ended by the zeros FEL_Parse filled
// the block with, and one of the full kept length may have none inside the kept bytes.
void copyfield(FeElement *e, uint16_t offset, const char *text, size_t keep) {
    size_t n = strnlen(text, keep);
    memcpy(reinterpret_cast<char *>(e) + offset, text, n);
}

// Numbers too large for the field are narrowed, not refused: 40000 in two bytes becomes -25536.
// The bytes are copied with memcpy because the field is known only by its offset.
void storenumber(FeElement *e, uint16_t offset, int32_t v, size_t width) {
    uint8_t *at = reinterpret_cast<uint8_t *>(e) + offset;
    if (width == 1) {
        int8_t b = int8_t(v);
        memcpy(at, &b, 1);
    } else if (width == 2) {
        int16_t h = int16_t(v);
        memcpy(at, &h, 2);
    } else {
        memcpy(at, &v, 4);
    }
}

// "0x" and the lower-case hex digits after it name a text-table entry;
// other characters are skipped, not ended on.
int32_t textreference(const char *text) {
    uint32_t entry = 0;
    for (const char *p = text + 2; *p; ++p) {
        uint32_t digit = *p >= '0' && *p <= '9' ? uint32_t(*p - '0') : *p >= 'a' && *p <= 'f' ? uint32_t(*p - 'a' + 10) : 16;
        // The bound keeps the result within 0x7FFFFFFF, so a reference cannot turn negative and be
        // mistaken for the -1 that means no reference. Digits that would pass it are dropped:
        // "0x9abcdef0" gives 0x9abcdef.
        if (digit < 16 && entry < 0x8000000)
            entry = entry * 16 + digit;
    }
    return int32_t(entry);
}

void storedisplay(FelCursor *c, FeElement *e, char **nextentry) {
    char text[FEL_MAXWORD + 1];
    readvalue(c, DISPLAY, text);
    // Every text element takes its own pool entry, a table reference too:
    // a later copy into the element's text then has a buffer of its own.
    char *pool = FePage.pool;
    // The counting pass looks at the raw text, so a keyword written with an escape, such as "T\X",
    // is a text line it did not count. This bound stops such lines from running past the pool.
    if (!nextentry || !*nextentry || !pool || *nextentry >= pool + FePage.entries * FEL_POOLENTRY) {
        refuse(c, "more texts than the text pool holds");
        return;
    }
    char *own = *nextentry;
    *nextentry += FEL_POOLENTRY;
    // Escapes are already resolved in the buffer, so "\0x12" is taken as a reference as well.
    if (text[0] == '0' && text[1] == 'x') {
        e->textentry = textreference(text);
        const char *entry = FelTextEntry ? FelTextEntry(e->textentry) : nullptr;
        e->text = entry ? entry : "";
        return;
    }
    // A value has at most FEL_MAXWORD characters, so with its terminator it takes at most 80 of
    // the entry's 81 bytes.
    memcpy(own, text, strlen(text) + 1);
    e->text = own;
}

const FelKeyword *findkeyword(const char *word) {
    for (const FelKeyword &k : FelKeywords)
        if (strcmp(k.keyword, word) == 0)
            return &k;
    return nullptr;
}

}  // namespace

// A reserved name wins over the flags: an element named "BACK" gets FE_EVBACK even when it is not
// selectable. Since the result depends on both name and flags, this has to run after they are
// stored, and again if either changes.
void FEL_SetEventCode(FeElement *e) {
    static const struct {
        const char *name;
        int32_t code;
    } named[] = {{"SU", FE_EVSCROLLUP},  {"SD", FE_EVSCROLLDOWN}, {"SL", FE_EVSCROLLLEFT},
                 {"SR", FE_EVSCROLLRIGHT}, {"BACK", FE_EVBACK},   {"FORWARD", FE_EVFORWARD}};
    for (auto &n : named)
        if (strncmp(e->name, n.name, sizeof e->name) == 0) {
            e->eventcode = n.code;
            return;
        }
    e->eventcode = e->flags & FEF_SELECTABLE ? FE_EVACTIVATE : 0;
}

void FEL_StoreValues(FelCursor *c, FeElement *e, const FelDescriptor *values, int32_t type, char **nextentry) {
    e->child = e->next = nullptr;
    // These defaults last only for types whose list lacks the field. Where help is in the list but
    // left off the line, it reads as 0 and replaces the -1.
    e->image = e->help = -1;
    e->font = -1;
    e->textentry = -1;
    e->type = uint8_t(type);
    // The bit is added to whatever flags holds, so the element has to arrive zeroed, as FEL_Parse
    // hands it over.
    e->flags |= FEF_CHANGED;
    if (type == FE_GRID)
        e->area.grid.headerfont = e->area.grid.cellfont = -1;
    e->eventcode = 0;
    char word[FEL_MAXWORD + 1];
    // The list sets how many values are read, not the line. At the line end readvalue answers
    // empty without moving on, so a short line fills its remaining fields with 0 or empty texts.
    for (const FelDescriptor *d = values; d->kind != FELV_END && !c->failed; ++d) {
        switch (d->kind) {
        case FELV_NAME:
        case FELV_WORD16:
            readvalue(c, WORD, word);
            copyfield(e, d->offset, word, d->kind == FELV_NAME ? 15 : 16);
            break;
        case FELV_TEXT4:
            readvalue(c, TEXT4, word);
            copyfield(e, d->offset, word, 4);
            break;
        case FELV_DISPLAY:
            storedisplay(c, e, nextentry);
            break;
        case FELV_INT32:
            storenumber(e, d->offset, readnumber(c), 4);
            break;
        case FELV_INT16:
            storenumber(e, d->offset, readnumber(c), 2);
            break;
        case FELV_INT8:
            storenumber(e, d->offset, readnumber(c), 1);
            break;
        case FELV_COLOUR: {
            // Separate declarators are evaluated in order, which keeps red, green and blue in the
            // order of the line; as arguments of one call they could be read in any order. Each
            // part keeps its low 8 bits and the top byte is set to 255, so "255,128,0" becomes
            // 0xFFFF8000.
            uint32_t r = uint32_t(readnumber(c)) & 255, g = uint32_t(readnumber(c)) & 255;
            uint32_t b = uint32_t(readnumber(c)) & 255;
            storenumber(e, d->offset, int32_t(0xFF000000u | r << 16 | g << 8 | b), 4);
            break;
        }
        case FELV_FLAG: {
            // For flag(11, 3) the mask is 0x3800. The number 5 sets 0x2800, while 9 loses its high
            // bit and sets 0x0800. Bits outside the mask keep their state.
            uint32_t mask = ((1u << d->bits) - 1) << d->bit;
            e->flags = (e->flags & ~mask) | ((uint32_t(readnumber(c)) << d->bit) & mask);
            break;
        }
        }
    }
    FEL_SetEventCode(e);
}

namespace {

// Blanks holds the exact indentation of an open level, which later lines have to match to join it;
// last is the element that the next sibling or child hangs from.
struct Level {
    int32_t blanks;
    FeElement *last;
};

// Runs before FelGridCreate, so the hook sees only row and column counts within the limits. Zero
// is allowed for each of them.
bool checkgrid(FelCursor *c, const FeElement *e) {
    const FeGridLayout &g = e->area.grid;
    for (int16_t rows : {g.headerrows, g.datarows})
        if (rows < 0 || rows > FEL_MAXROWS) {
            refuse(c, "a grid of %d rows (at most %d)", rows, FEL_MAXROWS);
            return false;
        }
    for (int16_t columns : {g.headercolumns, g.datacolumns})
        if (columns < 0 || columns > FEL_MAXCOLUMNS) {
            refuse(c, "a grid of %d columns (at most %d)", columns, FEL_MAXCOLUMNS);
            return false;
        }
    return true;
}

}  // namespace

int32_t FEL_BuildTree(FelCursor *c, FeElement **link, FeElement **nextelement, char **nextentry) {
    // The tree is built line by line with a stack of the open levels (the
    // depth in blanks of each and its last element), so neither a long
    // sibling chain nor deep nesting recurses.
    Level levels[FEL_MAXDEPTH + 1];
    int32_t open = 0;
    // The bound comes from FePage, so the block and its element count have to be set before this
    // is called.
    FeElement *limit = FePage.block + FePage.elements;
    while (c->at < c->end && !c->failed) {
        // On the first line a "#" goes through the keyword table instead, so there it has to stand
        // as a word of its own: "# page" is skipped, "#page" is refused as an unknown keyword.
        if (!c->first && commentline(c)) {
            nextline(c);
            continue;
        }
        int32_t depth = blanks(c);
        c->at += depth;
        // A line of blanks alone is refused too. A line end after the last element is harmless,
        // because the loop stops once the cursor is at the end.
        if (lineend(c)) {
            refuse(c, "an empty line");
            break;
        }
        char word[FEL_MAXWORD + 1];
        readvalue(c, WORD, word);
        if (c->failed)
            break;
        const FelKeyword *k = findkeyword(word);
        if (!k) {
            refuse(c, "unknown keyword \"%s\"", word);
            break;
        }
        if (k->type == FEL_END)
            return -1;
        if (k->type == FEL_COMMENT) {
            nextline(c);
            continue;
        }
        // Where the element hangs: below the last element of a shallower
        // level, or beside the last one of its own level.
        FeElement **at = link;
        // The first element sets the base indentation, which need not be 0. A later line indented
        // less than that closes all levels and is refused.
        if (!open) {
            levels[open++] = {depth, nullptr};
        } else if (depth > levels[open - 1].blanks) {
            if (open == FEL_MAXDEPTH + 1) {
                refuse(c, "nested deeper than %d levels", FEL_MAXDEPTH);
                break;
            }
            // The last element of an open level is set by now: the step that opens a level goes on
            // to store its element, or leaves the loop.
            at = &levels[open - 1].last->child;
            levels[open++] = {depth, nullptr};
        } else {
            // After lines indented 0, 2 and 4, a line at 2 closes the level at 4 and becomes the
            // sibling of the second line. A line at 3 also closes it, but then finds 2 and is
            // refused.
            while (open && levels[open - 1].blanks > depth)
                --open;
            if (!open || levels[open - 1].blanks != depth) {
                refuse(c, "an indentation of %d blanks that matches no open level", depth);
                break;
            }
            at = &levels[open - 1].last->next;
        }
        if (*nextelement >= limit) {
            refuse(c, "more elements than counted");
            break;
        }
        FeElement *e = (*nextelement)++;
        *at = e;
        levels[open - 1].last = e;
        // The element is linked before its values are read, so a refused line leaves a half-filled
        // element in the tree. FEL_Parse deals with that by releasing everything.
        FEL_StoreValues(c, e, k->values, k->type, nextentry);
        if (c->failed)
            break;
        if (k->type == FE_GRID) {
            if (!checkgrid(c, e))
                break;
            // The grid is made once the element's own values are complete, but before its children
            // or next sibling exist. On the refusals above, grid still holds the zero of the
            // cleared block, so FEL_FreeTree passes it over.
            e->grid = FelGridCreate ? FelGridCreate(e) : nullptr;
        } else {
            e->grid = nullptr;
        }
        if (k->type == FE_HSLIDER || k->type == FE_VSLIDER)
            e->holdrepeat = 1;
        // Values beyond those in the keyword's list are skipped here without a refusal.
        nextline(c);
    }
    return 0;
}

namespace {

void freeblocks() {
    if (FePage.block)
        purgememadr(FePage.block);
    if (FePage.pool)
        purgememadr(FePage.pool);
    FePage.block = nullptr;
    FePage.pool = nullptr;
    // Clearing the pointers and sizes makes a second call do nothing, and root must go with them
    // because it points into the block.
    FePage.elements = FePage.entries = 0;
    FePage.root = nullptr;
    FePage.drawcount = 0;
}

// The counting pass: one element for every line not starting with "#" and
// one text-pool entry for every text line, literal or not, so every text
// element owns its own buffer. Both start at 1.
bool count(FelCursor *text, int32_t *elements, int32_t *entries) {
    // Works on a copy, so the real cursor still stands at the start for the building pass; only a
    // refusal is written back, together with its line.
    FelCursor c = *text;
    *elements = *entries = 1;
    while (c.at < c.end) {
        // Only a "#" in the first column is left out. Indented comments and continuation lines are
        // counted as elements too, which merely reserves more than is used.
        if (*c.at != '#') {
            ++*elements;
            const char *p = c.at + blanks(&c);
            // The keyword has to end after its two letters, so "TX:" and "RB," count as texts and
            // "TXT" does not.
            if (c.end - p >= 2 && (p[0] == 'T' || p[0] == 'R') && (p[1] == 'X' || p[1] == 'B') &&
                (c.end - p == 2 || delimiter(WORD, p[2]) || p[2] == '\r' || p[2] == '\n'))
                ++*entries;
        }
        // The start value of 1 is part of the total, so at most 8191 lines can be counted. Entries
        // cannot exceed elements, which keeps the pool at 663552 bytes or less, well inside an
        // int32_t.
        if (*elements > FEL_MAXLINES) {
            text->line = c.line;
            refuse(text, "more than %d lines", FEL_MAXLINES);
            return false;
        }
        nextline(&c);
    }
    return true;
}

}  // namespace

int32_t FEL_Parse(const char *text, uint32_t length, const char *layout, FeElement **link, char *why,
                  uint32_t whysize) {
    if (link)
        *link = nullptr;
    // This happens before anything is read, so the old tree is gone even if the new layout is
    // refused. Neither text nor layout may point into that tree.
    FEL_FreeTree();   // one page's tree at a time
    FelCursor c{};
    c.at = text;
    // A null text becomes an empty range; it counts no lines and ends in the refusal for a layout
    // without elements.
    c.end = text ? text + length : text;
    c.layout = layout;
    c.line = 1;
    c.first = true;
    int32_t elements = 0, entries = 0;
    if (count(&c, &elements, &entries)) {
        FePage.block = static_cast<FeElement *>(
            reservememadr("FELAYSTRUCTS", int32_t(elements * sizeof(FeElement)), DefaultMemType));
        FePage.pool = static_cast<char *>(reservememadr("FEtxtstrings", entries * FEL_POOLENTRY, DefaultMemType));
        if (!FePage.block || !FePage.pool) {
            refuse(&c, "no memory for %d elements", elements);
        } else {
            // The zeros are relied on later: by copyfield for the ends of texts, by
            // FEL_StoreValues for the flags, and by FEL_FreeTree for grids not yet made.
            memset(static_cast<void *>(FePage.block), 0, elements * sizeof(FeElement));
            memset(FePage.pool, 0, size_t(entries) * FEL_POOLENTRY);
            // The element count is published only after the block is cleared. If one reservation
            // fails it is still 0, so FEL_FreeTree looks at no uncleared element and just gives
            // back the block that was obtained.
            FePage.elements = elements;
            FePage.entries = entries;
            FeElement *next = FePage.block;
            char *entry = FePage.pool;
            // The answer is not needed, since END and the end of the text both finish a layout; a
            // refusal shows in the cursor.
            FEL_BuildTree(&c, &FePage.root, &next, &entry);
            if (!c.failed && !FePage.root)
                refuse(&c, "no element before the end of the layout");
        }
    }
    if (c.failed) {
        FEL_FreeTree();   // the grids made before the refusal go too
        if (why && whysize)
            snprintf(why, whysize, "%s", c.why);
        return 0;
    }
    FeFocus.editing = nullptr;
    FeFocus.lastactivated = nullptr;
    FeFocus.textlimit = FEL_TEXTLIMIT;
    FeFocus.inputroot = FePage.root;
    if (link)
        *link = FePage.root;
    return 1;
}

void FEL_FreeTree() {
    // Walks the block and not the links, so elements of a half-built tree are reached as well.
    // Block order is line order, which is also tree order. The grids have to go first, as the only
    // pointers to them used here lie in the block.
    for (int32_t i = 0; FePage.block && i < FePage.elements; ++i) {
        FeElement &e = FePage.block[i];
        if (e.type == FE_GRID && e.grid && FelGridFree)
            FelGridFree(e.grid);
        e.grid = nullptr;
    }
    freeblocks();
}

int32_t FEL_BindNames(FeElement *root, FeNameEntry *table) {
    // The table is kept by pointer and written to below, so it has to stay alive as long as
    // FeNames is used.
    FeNames = table;
    FeElement *context = nullptr;
    int32_t bound = 0;
    for (int32_t row = 0; table && table[row].name; ++row) {
        // With the rows "A", "OK", "B", "OK", where A and B are overlays, the second "OK" is
        // looked for from B first. A name not found there is searched again from the root.
        FeElement *e = context ? FE_FindByName(context, table[row].name) : nullptr;
        if (!e)
            e = FE_FindByName(root, table[row].name);
        table[row].element = e;
        // An overlay or group row that is not found leaves the earlier context in force for the
        // rows after it.
        if (!e)
            continue;
        ++bound;
        if (e->type == FE_OVERLAY || e->type == FE_GROUP)
            context = e;
    }
    return bound;
}

namespace {

// Indexed by element type, so the names have to stay in the order of the type numbers.
const char *const TypeNames[FE_TYPES] = {"screen", "overlay",  "group", "image", "hslider",   "vslider",  "button",
                                         "textbutton", "rect", "animimage", "text", "grid", "imageline", "fontline"};

void appendf(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string &out, const char *format, ...) {
    // Each call adds at most 255 characters and cuts the rest, so a longer line has to be put
    // together from several calls.
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

std::string quoted(const char *text, size_t keep) {
    std::string q = "\"";
    // Stops at keep or at a zero, whichever comes first, so fields without a terminator can be
    // passed.
    for (size_t i = 0; i < keep && text && text[i]; ++i) {
        char ch = text[i];
        if (ch == '"' || ch == '\\')
            q += '\\';
        // Bytes from 0x80 up become "?" whether char is signed or not: as negative values they
        // fail the first test, as positive ones the second. The dump therefore stays printable
        // ASCII.
        q += ch >= 0x20 && ch < 0x7F ? ch : '?';
    }
    return q + "\"";
}

void dumpone(std::string &out, const FeElement *e, int32_t depth) {
    out.append(size_t(depth) * 2, ' ');
    appendf(out, "%s %s", e->type < FE_TYPES ? TypeNames[e->type] : "?", quoted(e->name, sizeof e->name).c_str());
    if (e->type == FE_IMAGELINE || e->type == FE_FONTLINE) {
        appendf(out, " file %s\n", quoted(e->area.filename, sizeof e->area.filename).c_str());
        return;
    }
    appendf(out, " %d,%d %dx%d flags 0x%06x value %d event 0x%x help %d", e->x, e->y, e->w, e->h, e->flags, e->value,
            e->eventcode, e->help);
    switch (e->type) {
    case FE_IMAGE:
        appendf(out, " image %d shape %s level %d second %d %s", e->image, quoted(e->area.image.shape, 4).c_str(),
                e->level, e->secondimage, quoted(e->area.image.secondshape, 4).c_str());
        break;
    case FE_ANIMIMAGE:
        appendf(out, " image %d count %u level %d", e->image, e->count, e->level);
        break;
    case FE_HSLIDER:
    case FE_VSLIDER:
        appendf(out, " count %u hold %d", e->count, e->holdrepeat);
        break;
    case FE_RECT:
        appendf(out, " fill %08x frame %d,%d %08x level %d", e->colour, e->framerows, e->framecolumns,
                e->secondcolour, e->level);
        break;
    case FE_GRID: {
        const FeGridLayout &g = e->area.grid;
        appendf(out,
                " header %dx%d font %d fill %d %08x cells %dx%d font %d row %d text %d,%d even %d %08x odd %d %08x"
                " frame %08x marks %08x %08x level %d",
                g.headerrows, g.headercolumns, g.headerfont, g.headerfill, g.headerfillcolour, g.datarows,
                g.datacolumns, g.cellfont, g.rowheight, e->textx, e->texty, g.evenfill, g.evenfillcolour, g.oddfill,
                g.oddfillcolour, e->secondcolour, g.markcolour, g.secondmarkcolour, e->level);
        break;
    }
    case FE_TEXT:
    case FE_TEXTBUTTON:
        appendf(out, " font %d text %d,%d", e->font, e->textx, e->texty);
        // Zero is a valid table entry; only the -1 set by FEL_StoreValues means the text was
        // written in the layout itself.
        if (e->textentry >= 0)
            appendf(out, " entry 0x%x", e->textentry);
        appendf(out, " %s", quoted(e->text, FEL_POOLENTRY).c_str());
        if (e->type == FE_TEXT)
            appendf(out, " colour %08x", e->colour);
        else
            appendf(out, " colours %08x %08x %08x %08x", e->area.button.textcolours[0], e->area.button.textcolours[1],
                    e->area.button.textcolours[2], e->area.button.textcolours[3]);
        break;
    }
    out += '\n';
}

}  // namespace

std::string FEL_DumpTree(const FeElement *root) {
    std::string out;
    struct Open {
        const FeElement *e;
        int32_t depth;
    };
    // The pending next siblings; a parsed tree is at most FEL_MAXDEPTH deep.
    Open stack[FEL_MAXDEPTH * 4];
    int32_t top = 0;
    Open at = {root, 0};
    while (at.e) {
        dumpone(out, at.e, at.depth);
        // A sibling is set aside only on the way down to a child, so at most one waits for each
        // level, and a parsed tree stays far below the 256 places. In a deeper tree made
        // otherwise, a full stack means children are left out while the siblings are still listed.
        if (at.e->child && top < int32_t(sizeof stack / sizeof *stack)) {
            if (at.e->next)
                stack[top++] = {at.e->next, at.depth};
            at = {at.e->child, at.depth + 1};
        } else if (at.e->next) {
            at.e = at.e->next;
        } else {
            // With no child and no sibling left, the walk resumes at the sibling set aside last,
            // which restores its depth; an empty stack gives a null element and ends the loop.
            at = top ? stack[--top] : Open{nullptr, 0};
        }
    }
    return out;
}
