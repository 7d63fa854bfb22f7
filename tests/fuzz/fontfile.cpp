// fuzz-deps: font
// A font file on any bytes: a file the check accepts is set and its text
// drawn and measured in every mode, and made a 3D font whose quads are laid
// out (scaled, slanted, clipped) and drawn by the software renderer,
// without reading outside the input.
#include <cstdint>
#include <cstring>

#include "cmn/memory.h"
#include "font/font.h"
#include "font/font3d.h"
#include "fuzz.h"
#include "win/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static bool ready = [] {
        initdefaultmem();
        initrow();
        return true;
    }();
    (void)ready;
    if (size > 0xFFFFFFFFu || !checkfontfile(data, uint32_t(size)))
        return 0;
    static const char *const texts[] = {"AB !~\n(x)", "\x82\xa0\x41\x7f", ""};
    for (int32_t bpp : {8, 16, 32}) {
        Window *w = createwindowquiet(24, 16, bpp, 0);
        if (!w)
            continue;
        setcurrentwindow(w);
        setfont(data);
        for (int32_t smooth : {1, 0}) {
            settextsmooth(smooth);
            textcolour(bpp == 8 ? 200 : 0xFFFF, 0);
            for (const char *t : texts) {
                fortextxy(t, -3, 2);
                fortextboxxy(t, 5, -4);
                int32_t x, y, wd, ht;
                textextents(t, &x, &y, &wd, &ht);
                textpixels(t);
            }
        }
        if (bpp == 16) {
            FONT_setops(nullptr);
            if (FontRecord *f = FONT_create(data)) {
                for (const char *t : texts) {
                    FONT_drawtext(f, -2, 3, 0, t);
                    float x, y, wd, ht;
                    FONT_textextent(f, t, &x, &y, &wd, &ht);
                }
                FONT_setattr(f, 2, 0x28000);
                FONT_setattr(f, 1, 0x8000);
                FONT_setattr(f, 5, 1);
                FONT_setattr(f, 6, 1);
                FONT_setclip(f, 2, 1, 20, 12);
                FONT_setattr(f, 8, int32_t(0x80FF0000));
                for (const char *t : texts) FONT_drawtext(f, 1, 1, 0, t);
                FONT_free(f);
            }
        }
        endtextdraw();
        cleartextstate();
        clearcurrentwindow();
        removewindow(w);
    }
    return 0;
}
