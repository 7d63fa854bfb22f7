// fuzz-deps: frontend datatool
// A page from any bytes: the layout parsed, its image and font lines
// resolved over a small pair of archives (arbitrary shape names, frame
// numbers and grids find what they find), its grids reset and fitted, the
// page drawn whole into a 640 x 480 x 16 window and again zone by zone
// after every element is marked changed, and the grids hit-tested at a few
// points. Nothing may reach outside the window, the tables or the cells.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cmn/memory.h"
#include "datatool.h"
#include "font/font.h"
#include "frontend/draw.h"
#include "frontend/elemdirty.h"
#include "frontend/elemops.h"
#include "frontend/grid.h"
#include "frontend/images.h"
#include "frontend/layout/fel.h"
#include "frontend/pageview.h"
#include "fuzz.h"
#include "win/mouse.h"
#include "win/pixels.h"
#include "win/videowin.h"
#include "win/window.h"

namespace {

ToolBytes solid(int32_t w, int32_t h, uint32_t argb, uint32_t type) {
    std::string error;
    return TOOL_ImageToShape(ToolImage{w, h, std::vector<uint32_t>(size_t(w) * h, argb)}, type, error);
}

FeArchive hold(const std::vector<ToolEntry> &entries) {
    ToolBytes bytes = TOOL_WriteAlignedArchive(entries, 2, 4);
    void *block = reservememadr("fuzz archive", int32_t(bytes.size()), 0);
    memcpy(block, bytes.data(), bytes.size());
    return {block, uint32_t(bytes.size())};
}

Window *Page = nullptr;
int32_t Free = 0;   // the largest free block between inputs

void setup() {
    initdefaultmem();
    initrow();
    cleartextstate();
    ToolBytes font(builtinfont8(), builtinfont8() + builtinfont8size());
    FeFiles.common = hold({{"a.fsh", TOOL_ShapeFile({{"red ", solid(20, 10, 0xFFFF0000, SHAPE_16)},
                                                     {"ball", solid(9, 7, 0x8000FF00, SHAPE_32)},
                                                     {"wide", solid(700, 3, 0xFF0000FF, SHAPE_16)}})},
                           {"b.ffn", font},
                           {"bad.fsh", ToolBytes{1, 2, 3}}});
    FeFiles.page = hold({{"p.fsh", TOOL_ShapeFile({{"0000", solid(4, 4, 0xFF00FFFF, SHAPE_8)},
                                                   {"0001", solid(5, 5, 0xFFFFFF00, SHAPE_4)}})}});
    Page = createwindow(640, 480, 16, 0);
    zoneinit(FE_DrawAll, FE_PAGEZONES);
    // The text drawing's own block comes with the first text drawn and stays.
    setcurrentwindow(Page);
    setfont(builtinfont8());
    fortextxy("warm", 0, 0);
    Free = getlargestfree();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!Page)
        setup();
    if (size > (1u << 16))
        return 0;
    setcurrentwindow(Page);
    setfont(builtinfont8());
    textcolour(argbtopixel(0xFFFFFFFF), 0);
    char why[256];
    if (!FE_OpenPageView(reinterpret_cast<const char *>(data), uint32_t(size), "fuzz.fel", why, sizeof why)) {
        if (!validatememory() || getlargestfree() != Free)
            abort();
        return 0;
    }
    if (FeFiles.imagecount > FE_MAXIMAGES || FeFiles.fontcount > FE_MAXFONTS)
        abort();
    for (int32_t i = 0; i < FePage.elements; ++i) {
        FeElement *e = &FePage.block[i];
        if (e->type == FE_GRID && e->grid) {
            FE_GridSetCellTextElem(e, 0, 0, "a cell text longer than any cell may hold, cut at 39");
            FE_GridFitColumnsElem(e);
            FE_GridLayoutColumns(e);
            if (e->grid->visiblecolumns > e->grid->columns || e->grid->visiblerows > e->grid->rows)
                abort();
            for (int32_t p = 0; p < 4; ++p) {
                MouseRecord.x = e->x + p * 37 - 5;
                MouseRecord.y = e->y + p * 11 - 3;
                int32_t r = 0, c = 0;
                if (FE_GridHitTestElem(e, &r, &c) && (r < 0 || c < 0 || r >= e->grid->visiblerows ||
                                                       c >= e->grid->visiblecolumns))
                    abort();
            }
        }
        if (e->type == FE_ANIMIMAGE)
            FE_SetFrameElem(e, e->value + 1);
    }
    FE_DrawPageView();
    ZoneManager.counts[0] = 0;
    FE_DirtyAll();
    FE_FlushDirty();
    for (int32_t i = 0; i < zonecount(0); ++i) {
        const ZoneRect &z = zonelist(0)[i];
        setclip(z.minx, z.miny, z.maxx + 1, z.maxy + 1);
        FE_DrawAll();
    }
    resetclip();
    ZoneManager.counts[0] = 0;
    FE_ClosePageView();
    // Every block the page took is back, and no block was overrun.
    if (!validatememory() || getlargestfree() != Free) {
        fprintf(stderr, "frontpage: memory valid %d, largest free block %d (was %d)\n", validatememory(),
                getlargestfree(), Free);
        abort();
    }
    return 0;
}
