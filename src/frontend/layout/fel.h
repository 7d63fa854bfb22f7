// The page layout format: plain text, one line per element, CR LF line ends,
// leading blanks giving the tree's depth, a keyword giving the element type,
// then the element's values in the keyword's fixed order. The parser builds
// the page's element tree (element.h) in one block and its literal texts in
// a second. A layout is untrusted: one it cannot take whole is refused,
// naming the layout, the line and the fault, and leaves no tree.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/layout/element.h"

constexpr int32_t FEL_MAXWORD = 79;     // characters in a word or text
constexpr int32_t FEL_MAXDEPTH = 64;    // nesting levels below the root
constexpr int32_t FEL_MAXCOLUMNS = 64;  // grid columns
constexpr int32_t FEL_MAXROWS = 32;     // grid rows
constexpr int32_t FEL_POOLENTRY = 81;   // bytes of a text-pool entry
constexpr int32_t FEL_MAXLINES = 8192;  // counted lines a layout may have
constexpr int32_t FEL_TEXTLIMIT = 39;   // text entry's limit after a parse

// The keyword table's non-element types.
enum : int32_t { FEL_COMMENT = 14, FEL_END = 15 };

// Value kinds of a descriptor list.
enum : uint8_t {
    FELV_NAME,      // word, 15 characters kept
    FELV_WORD16,    // word, 16 characters kept
    FELV_TEXT4,     // 4-character text
    FELV_DISPLAY,   // display text
    FELV_INT32,
    FELV_INT16,
    FELV_INT8,
    FELV_COLOUR,
    FELV_FLAG,      // the number's low bits into the flag word
    FELV_END,
};

// One descriptor: a value kind, the FeElement field it fills (its byte
// offset) and, for flags, the first bit and the number of bits.
struct FelDescriptor {
    uint8_t kind;
    uint8_t bit, bits;
    uint16_t offset;
};

struct FelKeyword {
    const char *keyword;
    int32_t type;
    const FelDescriptor *values;   // ended by FELV_END
};
constexpr int32_t FEL_KEYWORDS = 18;
extern const FelKeyword FelKeywords[FEL_KEYWORDS];

// The reading position in a layout's text.
struct FelCursor {
    const char *at, *end;
    const char *layout;   // the layout's name, for messages
    int32_t line;         // 1-based number of the current line
    bool first;           // still on the text's first line
    bool failed;
    char why[256];        // the refusal: layout, line and fault
};

// A text-table reference ("0x" and lower-case hex digits) resolves through
// this hook to the entry's text; without it, or past the table, the element
// shows an empty text. The front end points it at its text table.
extern const char *(*FelTextEntry)(int32_t entry);
// Data grids get their grid at parse time from this hook and give it back
// through the other; without them a grid element has none.
extern FeGrid *(*FelGridCreate)(FeElement *element);
extern void (*FelGridFree)(FeGrid *grid);

// Parses length bytes of layout text named layout (for messages), freeing
// the tree parsed before (FEL_FreeTree): there is one page tree. On success
// the tree's root is stored in *link and in the page state, the focus state
// is reset for the new page (no element being edited, none activated, the
// text-entry limit FEL_TEXTLIMIT, the input root the page root), and 1 is
// answered. On a refusal 0, *link null, nothing held, and why (when given,
// whysize bytes) names the layout, the line and the fault.
int32_t FEL_Parse(const char *text, uint32_t length, const char *layout, FeElement **link, char *why = nullptr,
                  uint32_t whysize = 0);
// Builds the tree from the cursor's line on, hanging the first element on
// *link, taking elements and pool entries from the two cursors: -1 when
// "END" was reached, 0 at the end of the text or a refusal (cursor->failed).
int32_t FEL_BuildTree(FelCursor *cursor, FeElement **link, FeElement **nextelement, char **nextentry);
// Frees the page's grids (in tree order), its element block and text pool.
void FEL_FreeTree();
// Fills one element from the cursor's line after its keyword.
void FEL_StoreValues(FelCursor *cursor, FeElement *element, const FelDescriptor *values, int32_t type,
                     char **nextentry);
// The event code the element's name and flags give.
void FEL_SetEventCode(FeElement *element);

// The page tables' room: distinct image files and font files a page may
// name in its "LS" and "LF" lines (the screen's and its overlays' together).
constexpr int32_t FEL_MAXIMAGEFILES = 38;
constexpr int32_t FEL_MAXFONTFILES = 16;
// 1 when the page's files fit its tables; else 0 and why (whysize bytes)
// names the layout and the table that overflows. Page start and the layout
// compiler both refuse such a page.
int32_t FEL_CheckFiles(const FeElement *root, const char *layout, char *why, uint32_t whysize);

// Binds a name table to a tree: rows after an overlay or group row are
// searched from that element first, so two overlays may hold the same
// name. Absent names bind to null. Answers the rows bound.
int32_t FEL_BindNames(FeElement *root, FeNameEntry *table);

// The tree as text, one element a line indented by its depth: type, name,
// box, flags, value and texts. The form tests compare with and authors read.
std::string FEL_DumpTree(const FeElement *root);
