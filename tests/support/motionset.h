// A data folder holding the generated motion set (or a changed copy of it),
// with memory set up and the banks loaded from it, for the tests of motion
// playback and of the ball game above it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "datatool.h"
#include "motion/banks.h"
#include "shell/paths.h"
#include "support/tempfolder.h"

struct MotionSet {
    TempFolder folder{'M'};
    std::vector<ToolEntry> files = GEN_MotionSet();
    MotionSet() {
        if (!memisinitialised()) initdefaultmem();
        std::strcpy(DataFolder, "M:");
    }
    ~MotionSet() { ANIM_FreeBanks(); }
    ToolBytes *file(const std::string &name) {
        for (ToolEntry &f : files)
            if (f.name == name) return &f.data;
        return nullptr;
    }
    void write() const {
        for (const ToolEntry &f : files) folder.write(f.name, f.data);
    }
    // Writes the files and loads the banks: 1, or 0 with ANIM_Error.
    int32_t load() {
        write();
        return ANIM_LoadBanks();
    }
};
