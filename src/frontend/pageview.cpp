#include "frontend/pageview.h"

#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/grid.h"
#include "frontend/images.h"
#include "frontend/layout/fel.h"
#include "win/window.h"

int32_t FE_OpenPageView(const char *text, uint32_t length, const char *layout, char *why, uint32_t whysize) {
    FE_GridInstall();
    FeElement *root = nullptr;
    if (!FEL_Parse(text, length, layout, &root, why, whysize))
        return 0;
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

void FE_DrawPageView() {
    for (int32_t i = 0; i < FePage.drawcount; ++i)
        FePage.drawlist[i]->flags &= ~FEF_CHANGED;
    resetclip();
    fillclip(0);
    FE_DrawAll();
}

void FE_ClosePageView() {
    FEL_FreeTree();
    FeFiles.imagecount = FeFiles.fontcount = 0;
}
