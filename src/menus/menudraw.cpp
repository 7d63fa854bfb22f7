// Drawing the current page over the ballpark: its box and items, sliders
// and choice values, the help box of its legend, or the hint bar of keys.
#include <cstdio>

#include "ballgame/gamestate.h"
#include "comms/chat.h"
#include "ingame/intro.h"
#include "ingame/lockstep.h"
#include "menus/menupaint.h"
#include "menus/pause.h"
#include "shell/lang.h"

namespace {

// MENU_Draw paints the page, then the page's own additions, then the legend's help box or the hint
// bar, so later parts lie on top. Sizes derive from the metrics taken anew for each piece, so they
// follow the current screen scale. MENU_CountEnabled and MENU_DrawPage must skip the same items,
// because the box height is the count times the line pitch. Apart from bringing a choice's index
// in line with its variable, drawing leaves the menu's state alone.
constexpr uint32_t WHITE = 0xFFFFFFFFu, YELLOW = 0xFFFFFF50u, BLACK = 0xFF000000u, DARKBLUE = 0xFF0C1E7Eu;
constexpr uint32_t FILLED[2] = {0xFFB52001u, 0xFFDA4F18u}, REST[2] = {0xFFBD9018u, 0xFFE5BC4Eu};

// Scales s and v, then pixel sizes: m the frame thickness, W the inner width (320 units), L the
// row height, sw and sh the screen.
struct Metrics {
    float s, v;
    int32_t m, W, L, sw, sh;
};
Metrics metrics() {
    Metrics k;
    k.s = MPAINT_Scale();
    k.v = MPAINT_VScale();
    k.m = int32_t(2 * k.s);
    k.W = int32_t(320 * k.s);
    k.L = MPAINT_LinePitch();
    k.sw = MPAINT_ScreenWidth();
    k.sh = MPAINT_ScreenHeight();
    return k;
}

bool enabled(const MenuItem &item) { return (item.kind & MENU_DISABLED) == 0; }

// The value text of a slider without a bar.
void slidervalue(char *out, size_t size, const MenuSlider *s) {
    int64_t v = MENU_SliderValue(s);
    const uint32_t format = s->format & 0xFFFF;
    const char sign = v < 0 ? '-' : ' ';
    const int64_t a = v < 0 ? -v : v;
    if (format == SLIDER_FIXED16 || format == SLIDER_PERCENT) {
        int64_t x = format == SLIDER_PERCENT ? a * 100 : a;
        // Five decimals, rounded: 98304 is 1.5 in 16.16 and prints 1.50000. As a percentage, 32768
        // becomes 3276800 and prints 50.00000%.
        int64_t whole = x >> 16, frac = ((x & 0xFFFF) * 100000 + 32768) / 65536;
        if (frac >= 100000) {
            ++whole;
            frac -= 100000;
        }
        std::snprintf(out, size, format == SLIDER_PERCENT ? "%c%lld.%05lld%%" : "%c%lld.%05lld", sign,
                      (long long)whole, (long long)frac);
    } else if (format == SLIDER_FIXED4) {
        std::snprintf(out, size, "%c%lld.%02lld", sign, (long long)(a / 16), (long long)(((a % 16) * 100 + 8) / 16));
    } else {
        std::snprintf(out, size, "%6lld", (long long)v);
    }
}

void drawbar(int32_t x, int32_t y, const MenuSlider *s, bool selected, const Metrics &k) {
    const int32_t len = int32_t(100 * k.s);
    const int64_t range = int64_t(s->maximum) - s->minimum;
    // Pixels filled, in proportion to the range: at scale 1 a value of 3 in 0..4 fills 75 of 100.
    // An empty range fills nothing and avoids a division by zero; the clamps cover a variable
    // outside the slider's limits.
    int64_t filled = range > 0 ? (int64_t(MENU_SliderValue(s)) - s->minimum) * len / range : 0;
    if (filled < 0) filled = 0;
    if (filled > len) filled = len;
    MPAINT_Frame(x - 1, y - 1, len + 2, 10, selected ? WHITE : BLACK, 1);
    // Eight one-pixel lines in alternating shades fit inside the 10-pixel frame.
    for (int32_t line = 0; line < 8; ++line) {
        if (filled > 0) MPAINT_Fill(x, y + line, int32_t(filled), 1, FILLED[line & 1]);
        if (filled < len) MPAINT_Fill(x + int32_t(filled), y + line, len - int32_t(filled), 1, REST[line & 1]);
    }
}

}  // namespace

// Labels count as rows, since they are drawn. noValues becomes 1 when no enabled row is a slider
// or choice, and also when no page is open; it may be null.
int32_t MENU_CountEnabled(int32_t *noValues) {
    const MenuPage *p = MENU_CurrentPage();
    int32_t n = 0, values = 0;
    if (p)
        for (int32_t i = 0; i < p->count && i < MENU_MAXITEMS; ++i) {
            if (!enabled(p->items[i])) continue;
            ++n;
            const uint32_t type = p->items[i].kind & ~MENU_LABEL;
            if (type == MENU_SLIDER || type == MENU_CHOICE) ++values;
        }
    if (noValues) *noValues = values == 0 ? 1 : 0;
    return n;
}

// Centres the box for the rows that are actually drawn. Any of the four results may be null.
void MENU_Layout(int32_t *x, int32_t *y, int32_t *width, int32_t *height) {
    const Metrics k = metrics();
    int32_t novalues = 1;
    const int32_t n = MENU_CountEnabled(&novalues);
    // At scale 1 the width is 324 pixels with value rows and 325 without.
    const int32_t w = novalues ? int32_t(k.W + k.s + 2 * k.m) : k.W + 2 * k.m;
    const int32_t h = k.L * n;
    int32_t top = (k.sh - h) / 2 - k.m;
    if (MENU_CurrentPage() == &PausePage) {
        // The pause page shares the screen with the matchup panel, so its top never goes above
        // this limit, even if the box is then no longer centred.
        const int32_t lowest = 3 * k.L + int32_t(31 * k.v) + int32_t(54 * k.s);
        if (top < lowest) top = lowest;
    }
    if (x) *x = (k.sw - k.W) / 2 - k.m;
    if (y) *y = top;
    if (width) *width = w;
    if (height) *height = h;
}

void MENU_DrawPage() {
    const MenuPage *p = MENU_CurrentPage();
    if (!p || MENU_CountEnabled(nullptr) == 0) return;
    if (p == &PausePage) OVERLAY_DrawMatchupPanel();
    const Metrics k = metrics();
    int32_t x, y, w, h;
    MENU_Layout(&x, &y, &w, &h);
    MPAINT_Frame(x - k.m, y - k.m, w + 2 * k.m, h + 2 * k.m, WHITE, k.m);
    MPAINT_Mark(x - k.m, y - k.m, w + 2 * k.m, h + 2 * k.m);
    // Counts drawn rows apart from the item index, so disabled items leave no gap: with item 3
    // disabled, item 4 is drawn in row 3.
    int32_t row = 0;
    for (int32_t i = 0; i < p->count && i < MENU_MAXITEMS; ++i) {
        const MenuItem &item = p->items[i];
        if (!enabled(item)) continue;
        const int32_t ry = y + row * k.L;
        ++row;
        // No row is highlighted while firstTick is still set, nor is a label ever.
        const bool selected = i == p->selected && !MenuState.firstTick && !(item.kind & MENU_LABEL);
        if (selected) MPAINT_Fill(x, ry, w, k.L, BLACK);
        const uint32_t colour = selected ? YELLOW : WHITE;
        const uint32_t type = item.kind & ~MENU_LABEL;
        if (type == MENU_SLIDER && item.extra) {
            const MenuSlider *s = static_cast<const MenuSlider *>(item.extra);
            MPAINT_Text(x + k.m + 12, ry, item.text, colour);
            if (s->format & SLIDER_BAR) {
                drawbar(x + k.m + int32_t(0.6f * k.W), ry + (k.L - 8) / 2, s, selected, k);
            } else {
                char value[40];
                slidervalue(value, sizeof value, s);
                MPAINT_Text(x + k.m + int32_t(0.75f * k.W), ry, value, colour);
            }
        } else if (type == MENU_CHOICE && item.extra) {
            MenuChoice *c = static_cast<MenuChoice *>(item.extra);
            // Takes the index from the variable, so a change made outside the menu shows at once.
            // MENU_HandleKey does the same before stepping, which keeps the shown and the stepped
            // value alike.
            if (!c->values && c->variable && *c->variable >= 0 && *c->variable < c->count) c->current = *c->variable;
            MPAINT_Text(x + k.m + 12, ry, item.text, colour);
            if (c->texts && c->current >= 0 && c->current < c->count)
                MPAINT_Text(x + k.m + int32_t(0.6f * k.W), ry, c->texts[c->current], colour);
        } else {
            MPAINT_TextCentred(x + w / 2, ry, item.text, colour);
        }
    }
}

// A page without a legend gets neither the help box nor the hint bar.
void MENU_DrawLegend(const MenuLegend *legend) {
    if (!legend) return;
    if (!MenuState.helpShown) {
        MENU_DrawHintBar();
        return;
    }
    const Metrics k = metrics();
    // Keeps the loop within the fixed entry array whatever count says.
    const int32_t n = legend->count < 0 ? 0 : (legend->count > MENU_LEGENDSIZE ? MENU_LEGENDSIZE : legend->count);
    const int32_t w = int32_t(280 * k.s) + 12, h = n * k.L + 12;
    const int32_t x = (k.sw - w) / 2, y = (k.sh - h) / 2;
    MPAINT_GreyPanel(x, y, w, h);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t ry = y + int32_t(2 * k.s) + i * k.L;
        MPAINT_Text(x + 12, ry, legend->entries[i].label, WHITE);
        MPAINT_TextRight(x + w - 12, ry, legend->entries[i].text, WHITE);
    }
}

namespace {

struct HintPart {
    const char *key, *text;
};

// The width is one gap plus each part's key, text and a closing gap, and the drawing loop advances
// by the same amounts, so both ends keep equal margins. At scale 1 the gap is 13, so four parts of
// 60 pixels need 13 + 4 * 73 = 305.
void hintbar(const HintPart *parts, int32_t n, uint32_t box, uint32_t frame) {
    const Metrics k = metrics();
    const int32_t gap = int32_t(13 * k.s);
    int32_t total = gap;
    for (int32_t i = 0; i < n; ++i) total += MPAINT_Width(parts[i].key) + MPAINT_Width(parts[i].text) + gap;
    const int32_t x = (k.sw - total) / 2, y = k.sh - 5 - k.L;
    MPAINT_Fill(x, y, total, k.L, box);
    MPAINT_Frame(x, y, total, k.L, frame, 1);
    int32_t at = x + gap;
    for (int32_t i = 0; i < n; ++i) {
        MPAINT_Text(at, y, parts[i].key, WHITE, 0);
        at += MPAINT_Width(parts[i].key);
        MPAINT_Text(at, y, parts[i].text, WHITE, 0);
        at += MPAINT_Width(parts[i].text) + gap;
    }
}

}  // namespace

// The first matching case wins: replay, then chat or the network controller page, then editing,
// then the general keys. A remote owner hides the replay and general bars, but not the two between
// them.
void MENU_DrawHintBar() {
    const bool local = MENU_OwnerIsLocal() != 0;
    const GameStatus &s = GameArea.status;
    if (s.replayviewing) {
        const bool director = MenuWorld.replaydirectorstate && MenuWorld.replaydirectorstate();
        if (director) return;
        if (!local) return;
        const HintPart p[] = {{"TAB - ", GameTextTable[233]}};
        hintbar(p, 1, DARKBLUE, BLACK);
        return;
    }
    if (CHAT_IsTyping() || (s.network && MENU_CurrentPage() == &ControllerPage)) {
        const HintPart p[] = {{"ESC - ", GameTextTable[1]}};
        hintbar(p, 1, BLACK, WHITE);
        return;
    }
    if (MenuState.editing) {
        const HintPart p[] = {{"ESC - CANCEL    ENTER - SAVE", ""}};
        hintbar(p, 1, BLACK, WHITE);
        return;
    }
    if (!local) return;
    const HintPart p[] = {{"ESC - ", GameTextTable[1]},
                          {"DEL - ", GameTextTable[321]},
                          {"ENTER - ", GameTextTable[320]},
                          {"TAB - ", GameTextTable[233]}};
    hintbar(p, 4, BLACK, WHITE);
}

// The page's draw handler runs after the box and rows, so it can paint over them.
void MENU_Draw() {
    MenuPage *p = MENU_CurrentPage();
    if (!p) return;
    MENU_DrawPage();
    if (p->drawHandler) p->drawHandler();
    MENU_DrawLegend(p->legend);
}
