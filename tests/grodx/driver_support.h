// The recording driver loaded from the build's driver folder, its log read
// back line by line, on the headless main window.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "plat/window.h"
#include "win/display.h"
#include "win/files.h"
#include "win/mainwin.h"
#include "win/threads.h"

namespace recorder {
inline const char *log() { return reinterpret_cast<const char *(*)()>(GRODEX_symbol("GRODEXREC_log"))(); }
inline void clear() { reinterpret_cast<void (*)()>(GRODEX_symbol("GRODEXREC_clear"))(); }
inline void set(const char *what, int32_t value) {
    reinterpret_cast<void (*)(const char *, int32_t)>(GRODEX_symbol("GRODEXREC_set"))(what, value);
}
inline std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::istringstream in(log());
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
// Lines that begin with the prefix.
inline std::vector<std::string> calls(const std::string &prefix) {
    std::vector<std::string> out;
    for (auto &l : lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}
}  // namespace recorder

struct RecordingDriver : testing::Test {
    void SetUp() override {
        initthreads();
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        unsetenv("GRODEX_DRIVERNAME");
        GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
        ASSERT_EQ(GRODEX_setdriver("gxrec"), 1);
        recorder::clear();
    }
    void TearDown() override {
        stophal(1);
        GRODEX_closedll();
        unsetenv("GRODEX_DRIVERNAME");
    }
};

// A rasteriser's build ("softtri", "dx6") loaded from the driver folder,
// ignoring $GRODEX_DRIVERNAME, for a display in a window of two pages; then
// ready to run that display; and everything it took given back, the memory
// checked.
inline void loadrasteriser(const char *name) {
    initdefaultmem();
    initthreads();
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    ASSERT_EQ(GRODEX_setdriver((std::string("!") + name).c_str()), 1);
    DisplayFlags = 20;
    DisplayPages = 2;
}
inline void startrasteriser(const char *name) {
    loadrasteriser(name);
    ASSERT_EQ(inithal(), 1);
}
inline void stoprasteriser() {
    restoregraphics();
    restorehal();
    GRODEX_closedll();
    DisplayFlags = 0;
    EXPECT_EQ(validatememory(), 1);
    deinitmem();
}
