// What every file-layer test starts from and leaves behind: the memory
// classes, a fresh file table, no current archive and no load callback, and
// a temporary folder as drive T:.
#pragma once
#include <gtest/gtest.h>

#include "cmn/memory.h"
#include "support/tempfolder.h"
#include "win/archive.h"
#include "win/files.h"

struct FileWorld {
    TempFolder t;
    void start() {
        ASSERT_NE(initdefaultmem(), 0u);
        initfiletable(0);
    }
    void stop() {
        setbig(nullptr);
        LoadFileCallback = nullptr;
        closefiletable();
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
};
