// Every page the screen table loads, compiled from the install's layout
// sources: every row of the screen's name table binds to an element of the
// type the screen uses it as. An authoring slip in a layout or a name table
// shows here, not when a user opens the page.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "datatool.h"
#include "frontend/layout/fel.h"
#include "frontend/screen.h"
#include "support/testpaths.h"

TEST(LayoutCheck, EveryPageBindsEveryRowToItsType) {
    ToolBytes archive;
    std::string error;
    ASSERT_TRUE(GEN_CompileLayouts(testsourcedir() + "/tools/layouts", archive, nullptr, error)) << error;
    std::set<std::string> checked;
    for (const ScreenEntry &screen : ScreenTable) {
        if (screen.id < 1 || !screen.page)
            continue;
        ASSERT_NE(screen.names, nullptr) << screen.id;
        ASSERT_NE(screen.types, nullptr) << screen.id;
        std::string text;
        ASSERT_TRUE(GEN_LayoutText(archive, screen.page, text, error)) << "screen " << screen.id << ": " << error;
        char why[256] = {};
        FeElement *root = nullptr;
        ASSERT_TRUE(FEL_Parse(text.data(), uint32_t(text.size()), screen.page, &root, why, sizeof why)) << why;
        FEL_BindNames(root, screen.names);
        for (int32_t row = 0; screen.names[row].name; ++row) {
            const FeElement *e = screen.names[row].element;
            ASSERT_NE(e, nullptr) << "screen " << screen.id << " (" << screen.page << ") row " << row << " \""
                                  << screen.names[row].name << "\" is in no element";
            EXPECT_EQ(e->type, screen.types[row])
                << "screen " << screen.id << " (" << screen.page << ") row \"" << screen.names[row].name << "\"";
            screen.names[row].element = nullptr;
        }
        FeNames = nullptr;
        FEL_FreeTree();
        checked.insert(screen.page);
    }
    EXPECT_TRUE(checked.count("stub.fel"));
}
