// The element tree of a front-end page: one FeElement per layout line, all in
// one block, linked by first child and next sibling. Every front-end
// operation addresses elements by pointer or by a row of the screen's name
// table. Elements live only in memory and are rebuilt from the layout at
// every page load, so their links, texts and callbacks are native pointers.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint8_t {
    FE_SCREEN = 0,
    FE_OVERLAY = 1,
    FE_GROUP = 2,
    FE_IMAGE = 3,
    FE_HSLIDER = 4,
    FE_VSLIDER = 5,
    FE_BUTTON = 6,
    FE_TEXTBUTTON = 7,
    FE_RECT = 8,
    FE_ANIMIMAGE = 9,
    FE_TEXT = 10,
    FE_GRID = 11,
    FE_IMAGELINE = 12,
    FE_FONTLINE = 13,
    FE_TYPES = 14,
};

// Flag word bits.
enum : uint32_t {
    FEF_ALPHA = 1u << 0,       // images: draw with the image's own alpha
    FEF_EDITABLE = 1u << 1,    // activation starts text entry
    FEF_SELECTABLE = 1u << 2,  // can take the focus and be activated
    FEF_FILLED = 1u << 3,      // rectangles
    FEF_FRAMED = 1u << 4,      // rectangles and grids
    FEF_CHANGED = 1u << 5,     // the element's area must be redrawn
    FEF_ACTIVATED = 1u << 6,   // activated this frame
    FEF_SHOWN = 1u << 7,
    FEF_STRETCHED = 1u << 15,  // images: stretched to the box
    FEF_WRAP = 1u << 16,       // texts: word-wrapped
};
constexpr int32_t FEF_ALIGNSHIFT = 9;     // two bits: 0 left, 1 centred, 2 right
constexpr int32_t FEF_SPACINGSHIFT = 17;  // four bits: extra line spacing, signed -8..7

inline int32_t FE_Alignment(uint32_t flags) { return int32_t(flags >> FEF_ALIGNSHIFT) & 3; }
inline int32_t FE_LineSpacing(uint32_t flags) {
    int32_t v = int32_t(flags >> FEF_SPACINGSHIFT) & 15;
    return v >= 8 ? v - 16 : v;
}

// The event codes an element raises (its name chooses them).
enum : int32_t {
    FE_EVSCROLLUP = 0x10,
    FE_EVSCROLLDOWN = 0x20,
    FE_EVSCROLLLEFT = 0x40,
    FE_EVSCROLLRIGHT = 0x80,
    FE_EVFORWARD = 0x1000,
    FE_EVBACK = 0x2000,
    FE_EVACTIVATE = 0x4000,
};

struct FeGrid;
struct FeElement;
using FeElementHook = void (*)(FeElement *);

// A data grid's layout values, as its layout line gives them.
struct FeGridLayout {
    int8_t headerfont, cellfont;
    int8_t headerfill, evenfill, oddfill;   // fill switches
    int8_t rowheight;
    int16_t headerrows, headercolumns;
    int16_t datarows, datacolumns;
    uint32_t headerfillcolour, evenfillcolour, oddfillcolour;
    uint32_t markcolour, secondmarkcolour;
    // Not set by the layout (zero until a screen writes them): the default
    // text colours of data and header cells and the default shadow colour.
    uint32_t celltextcolour, headertextcolour, shadowcolour;
};

// The type-specific area: 52 bytes, by type.
union FeElementArea {
    char filename[16];   // image and font file lines: 16 characters need no terminator
    struct {
        char file[17];     // the image file's name, written at page start
        char shape[5];     // four characters and a terminator
        char secondshape[5];
    } image;
    struct {
        uint32_t timedstart, timedticks;
        uint8_t changed, wrap, radio, pad;
        uint32_t textcolours[4];   // text buttons: normal, pressed, highlighted, disabled
    } button;
    FeGridLayout grid;
    uint8_t bytes[52];
};
static_assert(sizeof(FeElementArea) == 52);

struct FeElement {
    int32_t holdrepeat;   // 1 for sliders
    int16_t x, y, w, h;
    int8_t textx, texty;
    uint8_t count;
    uint8_t type;
    int16_t level;        // 0..256: 256 opaque, 1..255 blended, 0 no fill
    int16_t value;
    int32_t eventcode;
    int16_t image;        // entry of the page image table, -1 none
    int16_t secondimage;
    int8_t font;          // entry of the page font table, -1 none
    int8_t framerows, framecolumns;
    int16_t help;         // entry of the help text table, -1 none
    const char *text;     // a pool entry, a text-table entry or a caller's buffer
    char name[16];
    uint32_t colour;
    uint32_t secondcolour;
    void *userdata;
    FeElementHook draw;
    FeElementHook onselect;
    FeElementHook onchange;
    FeGrid *grid;
    void *shape;
    FeElementArea area;
    uint32_t flags;
    FeElement *next;
    FeElement *child;
    // The text-table entry the layout named, -1 for a literal or no text:
    // kept so a tree dump shows where a text came from.
    int32_t textentry;
};

// A screen's name table: rows of {name, element}, ended by a null name. The
// page loader fills the elements; screens then use row indices.
struct FeNameEntry {
    const char *name;
    FeElement *element;
};

// The one current name table: the one the last page load bound.
extern FeNameEntry *FeNames;

constexpr int32_t FE_MAXDRAW = 1499;

// The page's tree and draw list (one instance).
struct FePageTree {
    FeElement *block;     // "FELAYSTRUCTS"
    char *pool;           // "FEtxtstrings"
    int32_t elements, entries;   // what the blocks hold
    FeElement *root;
    FeElement *drawlist[FE_MAXDRAW];
    int32_t drawcount;
};
extern FePageTree FePage;

// Focus and input state the parser and FE_FocusFirst set.
struct FeFocusState {
    FeElement *focus, *subfocus;
    FeElement *prevfocus, *prevsubfocus;
    int32_t changed;
    FeElement *lastactivated;
    FeElement *editing;     // the element in text entry, or none
    FeElement *inputroot;   // hit testing looks only under it
    int32_t textlimit;      // characters text entry takes
};
extern FeFocusState FeFocus;

// Depth-first: the element itself, its child subtree, then its next
// sibling's subtree. Null root or name finds nothing.
FeElement *FE_FindByName(FeElement *root, const char *name);
// The same with the name of a row of the current name table (null past it).
FeElement *FE_FindByIndex(FeElement *root, int32_t row);
// Counts *n down at every element named name (every element for an empty
// name) and answers the one where it goes below zero; null when the walk ends
// first. *n is left as the walk left it.
FeElement *FE_FindNthByName(FeElement *root, const char *name, int32_t *n);
FeElement *FE_FindNthByIndex(FeElement *root, int32_t row, int32_t n);
FeElement *FE_FindNthByNamePtr(FeElement *root, const char *name, int32_t n);
// The same counting over elements of a type (every element for type < 0).
FeElement *FE_FindNthOfType(FeElement *root, int32_t type, int32_t *n);
FeElement *FE_FindNthOfTypeValue(FeElement *root, int32_t type, int32_t n);
FeElement *FE_ElemAtOrdinal(FeElement *root, int32_t *n);
FeElement *FE_ElemAtOrdinalValue(FeElement *root, int32_t n);

// Refills the draw list with every shown element in tree order; a hidden
// element's subtree is skipped whole. 0 when more than FE_MAXDRAW elements
// are shown (the list then holds the first FE_MAXDRAW).
int32_t FE_BuildDrawList(FeElement *root);
// The first shown, selectable element in depth-first order (only shown
// elements' children are searched); it becomes the focus and sub-focus.
FeElement *FE_FocusFirst(FeElement *root);
// Grows the box to cover first, its following siblings and all their
// descendants; image and font file lines and their subtrees are left out.
void FE_BoundingBox(const FeElement *first, int32_t *x, int32_t *y, int32_t *w, int32_t *h);
