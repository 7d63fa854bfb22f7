// A data folder holding the generated camera files (or changed copies of
// them), with memory set up, for the tests of the camera controller.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "scene/cameradef.h"
#include "shell/paths.h"
#include "support/tempfolder.h"

struct CameraFiles {
    TempFolder folder{'K'};
    std::vector<CameraDef> defs = GEN_CameraDefs();
    std::vector<ToolEntry> files = GEN_CameraFiles();
    CameraFiles() {
        if (!memisinitialised()) initdefaultmem();
        std::strcpy(DataFolder, "K:");
    }
    ~CameraFiles() {
        CAMERA_FreeDefs();
        CameraDefs.locked = 0;
        CameraDefs.reload = 0;
    }
    ToolBytes *file(const std::string &name) {
        for (ToolEntry &f : files)
            if (f.name == name) return &f.data;
        return nullptr;
    }
    // The definition file made again from defs (after a test changed them).
    void remake() { *file("zgamecam.def") = GEN_CameraDefFile(defs); }
    void write() const {
        for (const ToolEntry &f : files) folder.write(f.name, f.data);
    }
    void load() {
        write();
        CAMERA_FreeDefs();
        CAMERA_LoadPhases();
    }
    int32_t number(const char *name) const {
        for (size_t i = 0; i < defs.size(); ++i)
            if (std::strcmp(defs[i].name, name) == 0) return int32_t(i);
        return -1;
    }
};
