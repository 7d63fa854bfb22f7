/*
 * Builds a drawable page from layout text without running a screen. FE_OpenLayoutView finds and
 * unpacks an archive entry and hands its text to FE_OpenPageView, which parses, checks and loads
 * it into the same FePage and FeFiles state a live screen uses. FE_DrawPageView may therefore be
 * called only between a successful open and FE_ClosePageView.
 */
#include "frontend/pageview.h"

#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/grid.h"
#include "frontend/images.h"
#include "frontend/layout/fel.h"
#include <cstdio>
#include <cstring>

#include "cmn/memory.h"
#include "cmn/pack.h"
#include "win/archive.h"
#include "win/window.h"

namespace {
constexpr uint32_t MAXLAYOUT = 1u << 20;   // bytes an unpacked layout may take
}

int32_t FE_OpenPageView(const char *text, uint32_t length, const char *layout, char *why, uint32_t whysize) {
    FE_GridInstall();
    FeElement *root = nullptr;
    if (!FEL_Parse(text, length, layout, &root, why, whysize))
        return 0;
    // Checked before any image or font loads, so a page with too many files or too long a name is
    // refused while the tables are untouched. The tree exists by then and has to be freed.
    if (!FEL_CheckFiles(root, layout, why, whysize)) {
        FEL_FreeTree();
        return 0;
    }
    FeFiles.imagecount = FeFiles.fontcount = 0;
    FE_LoadImages(root);
    FE_LoadFonts(root);
    FE_BuildDrawList(root);
    FE_GridResetAll();
    return 1;
}

int32_t FE_OpenLayoutView(const char *layout, char *why, uint32_t whysize) {
    char entry[64];
    snprintf(entry, sizeof entry, "%.*s.qfe", int(strcspn(layout, ".")), layout);
    const FeArchive &a = FeFiles.layouts;
    uint32_t offset = 0, size = 0;
    // The offset test comes first so that the subtraction cannot wrap.
    if (!a.data || !findbigentry(a.data, a.size, entry, -1, &offset, &size) || offset > a.size ||
        size > a.size - offset) {
        snprintf(why, whysize, "no layout %s in zlayout.big", entry);
        return 0;
    }
    const uint8_t *packed = static_cast<const uint8_t *>(a.data) + offset;
    uint32_t n = unpacksize(packed, size);
    // Not packed: the archive bytes are the text itself.
    if (!n)
        return FE_OpenPageView(reinterpret_cast<const char *>(packed), size, layout, why, whysize);
    if (n > MAXLAYOUT) {
        snprintf(why, whysize, "layout \"%s\": %u bytes unpacked, more than a layout may have", layout, n);
        return 0;
    }
    char *text = static_cast<char *>(reservememadr("unpackedfel", int32_t(n + 1024), 0));
    if (!text) {
        snprintf(why, whysize, "layout \"%s\": no memory to unpack it", layout);
        return 0;
    }
    int32_t ok = 0;
    // Only an exact length counts as unpacked; a shorter result is refused rather than parsed in
    // part.
    if (unpack(packed, size, text, n) == n)
        ok = FE_OpenPageView(text, n, layout, why, whysize);
    else
        snprintf(why, whysize, "layout \"%s\" does not unpack", layout);
    // Released whether or not the page opened, so an open view must not refer to the text.
    purgememadr(text);
    return ok;
}

void FE_DrawPageView() {
    for (int32_t i = 0; i < FePage.drawcount; ++i)
        FePage.drawlist[i]->flags &= ~FEF_CHANGED;
    // The clip is reset first, or the fill would cover only what an earlier drawing left open.
    resetclip();
    fillclip(0);
    FE_DrawAll();
}

void FE_ClosePageView() {
    FEL_FreeTree();
    FeFiles.imagecount = FeFiles.fontcount = 0;
}
