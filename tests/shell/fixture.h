// A scratch install for shell tests: a temporary folder with a Data folder
// and a registry store of the given values, removed afterwards. The memory
// classes are started for the file loads.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "cmn/memory.h"
#include "datatool.h"
#include "shell/paths.h"

struct ScratchInstall {
    std::string root;
    explicit ScratchInstall(const GenValues *values = nullptr) {
        if (!memisinitialised()) initdefaultmem();
        char pattern[] = "/tmp/velmora-test-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/install/Data");
        store(values ? *values : GEN_DefaultInstallValues(root + "/install"));
    }
    // Replaces the whole store with these values.
    void store(const GenValues &values) {
        setenv("VELMORA_REGISTRY", (root + "/registry").c_str(), 1);
        std::filesystem::remove(root + "/registry");
        GEN_WriteRegistry(APP_RegKey, values);
    }
    std::string data(const std::string &name) const { return root + "/install/Data/" + name; }
    ~ScratchInstall() {
        unsetenv("VELMORA_REGISTRY");
        std::filesystem::remove_all(root);
    }
};
