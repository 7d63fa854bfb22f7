// Every compiled page of the default install, in both languages, over the
// default art: its fonts and images are found, every element stays on the
// 640 x 480 screen, an unwrapped text fits its box in its font and a wrapped
// one fits its four lines; each page's picture matches its golden image.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/pagefixture.h"
#include "frontend/pageview.h"
#include "shell/lang.h"
#include "support/golden.h"

namespace {

// Compiles the layout sources, opens the resulting pages one after another in two languages, and
// measures their elements before drawing each page for comparison. Texts holds the strings of the
// language in hand; the lookup hook reads it while a page is open, so it is filled before the
// pages of that language and must not change under them.
std::vector<std::string> Texts;

struct PageLook : FrontPage {};

}  // namespace

TEST_F(PageLook, EveryPageFitsTheScreenAndItsTexts) {
    ToolBytes layouts;
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(GEN_CompileLayouts(testsourcedir() + "/tools/layouts", layouts, &names, error)) << error;
    ASSERT_FALSE(names.empty());
    // The common art already loaded is released first, then replaced by a block from the same
    // memory manager holding the default art.
    purgememadr(FeFiles.common.data);
    void *block = reservememadr("zcommon", int32_t(commonart().size()), 0);
    memcpy(block, commonart().data(), commonart().size());
    FeFiles.common = {block, uint32_t(commonart().size())};
    // The hook is a plain function pointer, so the lambda cannot capture and reads the file-wide
    // Texts. A negative index or one past the end gives null.
    FelTextEntry = [](int32_t n) -> const char * {
        return n >= 0 && size_t(n) < Texts.size() ? Texts[size_t(n)].c_str() : nullptr;
    };
    for (int32_t language = 0; language < 2; ++language) {
        ASSERT_TRUE(GEN_ReadTextSource(testsourcedir() + "/tools/text/zfetext.txt", language, Texts, error)) << error;
        for (const std::string &name : names) {
            std::string text;
            ASSERT_TRUE(GEN_LayoutText(layouts, name, text, error)) << error;
            char why[256] = {};
            ASSERT_TRUE(FE_OpenPageView(text.data(), uint32_t(text.size()), name.c_str(), why, sizeof why)) << why;
            std::string where = name + (language ? " (Spanish)" : " (English)");
            for (int32_t i = 0; i < FeFiles.imagecount; ++i)
                EXPECT_NE(FeFiles.images[i].file, nullptr) << where << ": image file " << FeFiles.images[i].name;
            for (int32_t i = 0; i < FePage.elements; ++i) {
                FeElement *e = &FePage.block[i];
                if (e->type == FE_IMAGELINE || e->type == FE_FONTLINE)
                    continue;
                std::string what = where + ": " + e->name;
                EXPECT_TRUE(e->x >= 0 && e->y >= 0 && e->x + e->w <= 640 && e->y + e->h <= 480)
                    << what << " leaves the screen";
                // An image index below 0 means that the element names no image, so only the others
                // need a shape.
                if ((e->type == FE_IMAGE || e->type == FE_ANIMIMAGE) && e->image >= 0)
                    EXPECT_NE(e->shape, nullptr) << what << " has no shape";
                if ((e->type != FE_TEXT && e->type != FE_TEXTBUTTON) || !e->text || !e->text[0])
                    continue;
                const void *font = FE_PageFont(e->font);
                ASSERT_NE(font, nullptr) << what << " has no font";
                // Text widths and TextState refer to the font set last, so this has to come before
                // the line height and every measurement below.
                setfont(font);
                int32_t lineheight = TextState.ascent + TextState.descent;
                if (e->flags & FEF_WRAP) {
                    // One line more than the box allows is asked for. A text that fits leaves the
                    // fifth empty; one that is too long spills into it.
                    char lines[5][256];
                    FE_WordWrap(lines, 5, e->w, e->text);
                    EXPECT_STREQ(lines[4], "") << what << " needs more than four lines";
                    for (auto &line : lines)
                        EXPECT_LE(FE_TextWidth(line), e->w) << what << ": \"" << line << "\"";
                } else {
                    // The text starts at textx inside the box, so that offset uses up part of the
                    // width, as texty does of the height.
                    EXPECT_LE(e->textx + FE_TextWidth(e->text), e->w) << what << ": \"" << e->text << "\"";
                    EXPECT_LE(e->texty + lineheight, e->h) << what << " is taller than its box";
                }
            }
            // Each page's picture, which its author looks at.
            FE_SetFrameElem(FE_FindByName(FePage.root, "BACKGROUND"), 7);
            FE_DrawPageView();
            // The name is cut at its first dot and the language added, so a layout called main.fel
            // would be compared with page-main-eng and page-main-spa.
            std::string picture = "page-" + name.substr(0, name.find('.')) + (language ? "-spa" : "-eng");
            EXPECT_TRUE(matchesgolden(picture, "tests/frontend/golden"));
            FE_ClosePageView();
        }
    }
    // Takes the hook out again, so that later tests do not look texts up in this table.
    FelTextEntry = nullptr;
}
