/*
 * Reads bitmap font data and keeps the one global TextState that text drawing works from.
 * loadfontfile brings in a file and validates it; setfont then copies header fields into the state
 * but only points at the tables, so the font's memory must stay alive while it is current. setfont
 * also chooses the character reader, which turns string bytes into codes, and getcharacter turns
 * codes into glyph records. The colour functions fill the 16-entry ramp and end in
 * preparetextcolours. setfont zeroes that ramp, so colours are set after the font.
 */
#include "font/font.h"

#include <cmath>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "win/display.h"
#include "win/files.h"
#include "win/pixels.h"
#include "win/window.h"

TextStateRecord TextState;

namespace {

// Records are packed 11 bytes apart and may start on odd addresses, so fields are decoded one by
// one instead of overlaying FontChar. The index is not checked here; callers keep it below the
// character count.
FontChar charat(const uint8_t *table, int32_t i) {
    const uint8_t *r = table + int64_t(i) * FONT_CHARBYTES;
    return {uint16_t(get_le16(r)),    r[2], r[3], uint16_t(get_le16(r + 4)), uint16_t(get_le16(r + 6)),
            int8_t(r[8]), int8_t(r[9]), int8_t(r[10])};
}

// The display's text state start and end run these.
const bool g_hooks = [] {
    // g_hooks exists for the side effect of its initialiser, which installs both hooks during
    // static initialisation.
    TextClearHook = cleartextstate;
    TextEndHook = endtextdraw;
    return true;
}();

}  // namespace

int32_t checkfontfile(const void *data, uint32_t size) {
    auto *f = static_cast<const uint8_t *>(data);
    if (!f || size < FONT_HEADER || memcmp(f, "FNT", 3) != 0)
        return 0;
    // 64-bit sums keep file offsets from wrapping: a table offset of 0xFFFFFFF0 plus two records
    // (22 bytes) would become 6 in 32 bits and pass the size test.
    uint64_t count = get_le16(f + 10), table = get_le32(f + 20), sheet = get_le32(f + 28);
    if (table + count * FONT_CHARBYTES > size || sheet + 16 > size)
        return 0;
    const uint8_t *s = f + sheet;
    int32_t depth = shapedepth(s[0]);
    if (s[0] & 0x80 || (depth != 1 && depth != 4))
        return 0;
    uint64_t w = get_le16(s + 4), h = get_le16(s + 6);
    // Rows are rounded up to whole bytes: 120 pixels at 4 bits take 60 bytes, 9 pixels at 1 bit
    // take 2.
    uint64_t rowbytes = (w * uint64_t(depth) + 7) / 8;
    if (sheet + 16 + rowbytes * h > size)
        return 0;
    for (uint64_t i = 0; i < count; ++i) {
        FontChar c = charat(f + table, int32_t(i));
        // A record with no width or height has no pixels, so its sheet position does not matter.
        if (!c.width || !c.height)
            continue;
        // 1-bit glyphs start on a byte; the bytes a glyph's rows reach stay in the row.
        uint64_t bytes = depth == 1 ? uint64_t(c.sheetx) / 8 + (uint64_t(c.width) + 7) / 8
                                    : (uint64_t(c.sheetx) + c.width + 1) / 2;
        // For a 4-bit glyph at sheetx 3 and 4 wide, pixels 3 to 6 reach into the fourth byte, and
        // (3 + 4 + 1) / 2 gives 4.
        if ((depth == 1 && c.sheetx % 8) || bytes > rowbytes || uint64_t(c.sheety) + c.height > h)
            return 0;
    }
    return 1;
}

void *loadfontfile(const char *name, uint32_t type) {
    void *font = loadfileadr(name, type);
    if (!font)
        return nullptr;
    if (!checkfontfile(font, uint32_t(memblocksize(font)))) {
        // The block is released before the error report, so a rejected font is not leaked whether
        // or not AbortOnError is set.
        purgememadr(font);
        if (AbortOnError.load()) {
            ERROR_SITE("font\\textset", "loadfontfile");
            MAIN_FatalExit("loadfontfile - BAD FONT FILE '%s'\n", name);
        }
        return nullptr;
    }
    return font;
}

// Version drops to 0 as well, which is how getcharacter recognises that no font is set.
void cleartextstate() { memset(&TextState, 0, sizeof TextState); }

void setfont(const void *data) {
    auto *f = static_cast<const uint8_t *>(data);
    // Only three letters are compared; the fourth byte is the version letter and may vary.
    if (!f || memcmp(f, "FNT", 3) != 0) {
        ERROR_SITE("font\\textset", "setfont");
        char found[5] = {0, 0, 0, 0, 0};
        if (f)
            memcpy(found, f, 4);
        MAIN_FatalExit("setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND %4.4s. SIGNATURE SHOULD BE FNTx\n", found);
        // Not a font: the current one stays.
        return;
    }
    TextStateRecord &t = TextState;
    t.fontx = int8_t(f[16]);
    t.fonty = int8_t(f[17]);
    t.ascent = int8_t(f[18]);
    t.descent = int8_t(f[19]);
    t.lineheight = t.ascent + t.descent;
    t.version = 100;
    t.smooth = 1;
    t.charcount = int32_t(get_le16(f + 10));
    t.font = f;
    t.chars = f + get_le32(f + 20);
    t.sheet = reinterpret_cast<const ShapeHeader *>(f + get_le32(f + 28));
    t.sheetdepth = shapedepth(t.sheet->type);
    t.sheetrowbytes = (t.sheetdepth * t.sheet->width + 7) / 8;
    // Two-byte reading is chosen by the encoding bits, by more than 255 characters, or by the word
    // just after the 32-byte header, which is the first record's code when the table follows
    // directly.
    bool wide = (get_le16(f + 14) & 3) == 2 || t.charcount > 255 || get_le16(f + 32) > 255;
    t.reader = wide ? readchar16 : readchar8;
    t.foreground = t.background = 0;
    // Kind 0 defeats the early returns in the colour functions, so the next colour call rebuilds
    // the zeroed ramp even when its colours are 0 and 0.
    t.rampkind = 0;
    t.customcolours = 0;
    memset(t.colours, 0, sizeof t.colours);
    inittextdraw();
}

bool getcharacter(uint32_t code, FontChar *out) {
    const TextStateRecord &t = TextState;
    if (t.version < 100) {
        ERROR_SITE("font\\textfor", "getcharacter");
        MAIN_FatalExit("fortext - font not set or font version incorrect\n");
        if (!t.chars)
            return false;
    }
    // Tables that run without gaps from code 32 are hit at once: code 65 is record 33. The
    // record's own code is compared because a gap shifts later records, and the signed 64-bit
    // difference keeps codes below 32 negative.
    int64_t direct = int64_t(code) - 32;
    if (direct >= 0 && direct < t.charcount) {
        FontChar c = charat(t.chars, int32_t(direct));
        if (c.code == code) {
            *out = c;
            return true;
        }
    }
    // The fallback is a binary search, which needs records in ascending code order. On a miss, or
    // with an empty table, out is left untouched.
    int32_t low = 0, high = t.charcount - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        FontChar c = charat(t.chars, mid);
        if (c.code == code) {
            *out = c;
            return true;
        }
        if (code > c.code)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return false;
}

void settextxy(int32_t x, int32_t y) {
    TextState.textx = x;
    TextState.texty = y;
}

void textcolour(uint32_t foreground, uint32_t background) {
    TextStateRecord &t = TextState;
    t.customcolours = 0;
    if (CurrentWindow.bpp == 8 && foreground >= 256) {
        ERROR_SITE("font\\textcol", "textcolour");
        MAIN_FatalExit("textcolour - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP %d. REQUESTED TEXTCOLOUR(0x%x,0x%x).\n",
                       CurrentWindow.bpp, foreground, background);
    }
    if (foreground == t.foreground && background == t.background && (t.rampkind == 1 || t.rampkind == 2))
        return;
    t.foreground = foreground;
    t.background = background;
    t.rampkind = 0;
    uint32_t f = getargb(foreground), b = getargb(background);
    // Entry i takes i parts of foreground and 15 - i of background in each channel, with alpha 16
    // * i, so alpha climbs from 0 to 240.
    for (uint32_t i = 0; i < 16; ++i) {
        auto ch = [&](int32_t s) { return (((15 - i) * ((b >> s) & 255) + i * ((f >> s) & 255)) / 16) << s; };
        t.colours[i] = argbtopixel((16 * i) << 24 | ch(16) | ch(8) | ch(0));
    }
    preparetextcolours();
}

// t = 0 gives a and t = 1 gives b, alpha included. Values are clamped before the conversion
// because an out-of-range float to unsigned cast is undefined; 255 at t = 0.25 is 63.75 and
// becomes 64.
uint32_t lerpargb(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int32_t s = 0; s < 32; s += 8) {
        float v = float((b >> s) & 255) * t + float((a >> s) & 255) * (1.0f - t);
        uint32_t c = v > 255.0f ? 255 : v < 0.0f ? 0 : uint32_t(std::nearbyint(v));
        out |= c << s;
    }
    return out;
}

void settextcolours(const uint32_t colours[16]) {
    memcpy(TextState.colours, colours, sizeof TextState.colours);
    TextState.customcolours = 1;
    preparetextcolours();
}

void textoutlinecolours(uint32_t f, uint32_t b) {
    TextStateRecord &t = TextState;
    if (f == t.foreground && b == t.background && t.rampkind == 1)
        return;
    // Levels 1 to 4 fade b out towards clear, 5 to 9 bring f in, and 10 to 13 run from f back
    // towards b, so one glyph sheet carries both fill and outline.
    uint32_t c[16] = {0, b, lerpargb(b, 0, 0.25f), lerpargb(b, 0, 0.5f), lerpargb(b, 0, 0.75f),
                      lerpargb(0, f, 0.2f), lerpargb(0, f, 0.4f), lerpargb(0, f, 0.6f), lerpargb(0, f, 0.8f), f,
                      lerpargb(f, b, 0.2f), lerpargb(f, b, 0.4f), lerpargb(f, b, 0.6f), lerpargb(f, b, 0.8f), 0, 0};
    settextcolours(c);
    t.rampkind = 1;
    t.foreground = f;
    t.background = b;
}

void textgradientcolours(uint32_t f, uint32_t b) {
    TextStateRecord &t = TextState;
    if (f == t.foreground && b == t.background && t.rampkind == 2)
        return;
    uint32_t c[16];
    // The lower half climbs from clear to 7/8 of b. The upper half steps by 1/7, so entry 8 is
    // exactly b and entry 15 reaches f.
    for (int32_t i = 0; i < 8; ++i) {
        c[i] = lerpargb(0, b, float(i) * 0.125f);
        c[8 + i] = lerpargb(b, f, float(i) * 0.142857142857f);
    }
    settextcolours(c);
    t.rampkind = 2;
    t.foreground = f;
    t.background = b;
}

// setfont puts the flag back to 1, so a different setting must be made after each setfont.
void settextsmooth(int32_t flag) {
    TextState.smooth = flag;
    inittextdraw();
}

int32_t gettextsmooth() { return TextState.smooth; }

// The copy is shallow: the saved font pointers are good only while that font's memory exists.
void savetextstate(TextStateRecord *buffer) { *buffer = TextState; }

void restoretextstate(const TextStateRecord *buffer) {
    uint8_t *block = TextState.fontdraw;
    TextState = *buffer;
    // The fontdraw block is the library's one block, whatever the copy says.
    TextState.fontdraw = block;
    if (block)
        TextState.fontdrawsize = FONTDRAW_BYTES;
    // The shared block was prepared for the state just replaced, so it is derived again from the
    // restored colours.
    preparetextcolours();
}

// The pointer stays on the terminator, so further calls keep returning 0.
uint32_t readchar8(const uint8_t **text) {
    uint32_t c = **text;
    if (c)
        ++*text;
    return c;
}

uint32_t readchar16(const uint8_t **text) {
    uint32_t c = **text;
    if (!c)
        return 0;
    ++*text;
    // A byte with the top bit set leads a pair, so 0x82 0x60 gives 0x8260. A plain 'A' (0x41)
    // reaches the same code through asciitosjis, and both find one glyph.
    if (c & 0x80) {
        uint32_t low = **text;
        if (!low)
            return 0;   // a lead byte at the very end reads nothing past the string
        ++*text;
        return c << 8 | low;
    }
    return asciitosjis(c);
}

// Codes outside 32 to 127 pass through unchanged, which keeps newline (10) and tab (9)
// recognisable to the layout code.
uint32_t asciitosjis(uint32_t code) {
    static const uint16_t table[96] = {
        0x8140, 0x8149, 0x8167, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
        0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
        0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
        0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
        0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
        0x815F, 0x816E, 0x81AA, 0x8151, 0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
        0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
        0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0x81A6,
    };
    return code >= 32 && code <= 127 ? table[code - 32] : code;
}
