// A scratch install for shell tests: a temporary folder with a Data folder
// and a registry store of the given values, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "gen.h"
#include "shell/paths.h"

struct ScratchInstall {
    std::string root;
    explicit ScratchInstall(const std::vector<std::pair<std::string, std::string>> *values = nullptr) {
        char pattern[] = "/tmp/velmora-test-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/install/Data");
        store(values ? *values : GEN_DefaultInstallValues(root + "/install"));
    }
    void store(const std::vector<std::pair<std::string, std::string>> &values) {
        GEN_WriteRegistry(root + "/registry", APP_RegKey, values);
        setenv("VELMORA_REGISTRY", (root + "/registry").c_str(), 1);
    }
    std::string data(const std::string &name) const { return root + "/install/Data/" + name; }
    ~ScratchInstall() {
        unsetenv("VELMORA_REGISTRY");
        std::filesystem::remove_all(root);
    }
};
