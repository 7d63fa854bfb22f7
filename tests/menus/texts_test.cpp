// Every language text the in-game pages show has its wording in both
// languages of the text source: the ids are read off the pages themselves.
#include <gtest/gtest.h>

#include <set>

#include "datatool.h"
#include "menufixture.h"
#include "shell/lang.h"
#include "support/testpaths.h"

namespace {

// A text is known only by its address here: one inside GameTextTable gives its row when the offset
// is divided by the entry size, so an offset of 2 * LANG_ENTRYSIZE is id 2. Texts kept elsewhere
// fall outside the range and are skipped.
void note(std::set<int32_t> &ids, const char *text) {
    const char *first = GameTextTable[0], *end = GameTextTable[LANG_GAMECOUNT - 1] + LANG_ENTRYSIZE;
    if (text >= first && text < end) ids.insert(int32_t((text - first) / LANG_ENTRYSIZE));
}

TEST(MenuTexts, EveryLanguageTextOfThePagesIsWordedInBothLanguages) {
    std::set<int32_t> ids;
    MenuPage *pages[] = {&PausePage, &ViewPageSlot1, &ViewPageSlot0, &PlayOptionsPage, &GameOptionsPage,
                         &QuitPage, &ExitPage, &SlotPage, &SlotEditPage, &ChatPage, &GraphicsOptionsPage};
    for (MenuPage *p : pages) {
        for (int32_t i = 0; i < p->count; ++i) {
            const MenuItem &item = p->items[i];
            note(ids, item.text);
            // The two flag bits are masked off so that a choice item carrying either of them still
            // has its values collected.
            if ((item.kind & ~(MENU_DISABLED | MENU_LABEL)) == MENU_CHOICE && item.extra) {
                const MenuChoice *c = static_cast<const MenuChoice *>(item.extra);
                const int32_t n = p == &GameOptionsPage && i == 3 ? 10 : c->count;
                for (int32_t k = 0; k < n; ++k) note(ids, c->texts[k]);
            }
        }
        if (p->legend)
            for (int32_t k = 0; k < p->legend->count; ++k) {
                note(ids, p->legend->entries[k].key);
                note(ids, p->legend->entries[k].text);
            }
    }
    for (int32_t id : {1, 233, 320, 321}) ids.insert(id);   // the hint bar's
    // Four ids are put in by hand, so this floor is what shows that the walk over the pages found
    // texts at all; without it the checks below could pass over next to nothing.
    ASSERT_GT(ids.size(), 60u);
    const std::string source = testsourcedir() + "/tools/text/zigtext.txt";
    for (int32_t language : {0, 1}) {
        std::vector<std::string> texts;
        std::string error;
        ASSERT_TRUE(GEN_ReadTextSource(source, language, texts, error)) << error;
        // This must hold before the lookup below, because an id can be as high as LANG_GAMECOUNT -
        // 1.
        ASSERT_EQ(int32_t(texts.size()), LANG_GAMECOUNT);
        for (int32_t id : ids) EXPECT_GT(texts[size_t(id)].size(), 1u) << "text " << id << " language " << language;
    }
}

}  // namespace
