// Builds a default install: the Data folder's text tables and player file,
// and the registry store pointing at the folder.
//
//   mkinstall <install folder> <registry store> <text sources> [seed]
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gen.h"

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: mkinstall <install folder> <registry store> <text sources> [seed]\n");
        return 2;
    }
    std::string folder = argv[1], store = argv[2], sources = argv[3];
    uint32_t seed = argc > 4 ? uint32_t(strtoul(argv[4], nullptr, 0)) : 1998;
    std::string data = folder + "/Data";
    for (const std::string &dir : {folder, data, folder + "/Save", folder + "/Replay", folder + "/User"})
        mkdir(dir.c_str(), 0755);

    struct Table { const char *source, *name; } tables[] = {
        {"zfetext.txt", "zfetext"}, {"zigtext.txt", "zigtext"}, {"zhlptext.txt", "zhlptext"}};
    for (auto &t : tables)
        for (int32_t language = 0; language < 2; ++language) {
            std::vector<std::string> texts;
            std::string error;
            if (!GEN_ReadTextSource(sources + "/" + t.source, language, texts, error)) {
                fprintf(stderr, "mkinstall: %s\n", error.c_str());
                return 1;
            }
            std::string out = data + "/" + t.name + (language ? ".spa" : ".eng");
            if (!GEN_WriteFile(out, GEN_TextTable(texts))) {
                fprintf(stderr, "mkinstall: cannot write %s\n", out.c_str());
                return 1;
            }
        }
    if (!GEN_WriteFile(data + "/zplayers.att", GEN_PlayerFile(seed))) {
        fprintf(stderr, "mkinstall: cannot write the player file\n");
        return 1;
    }
    if (!GEN_WriteRegistry(store, "SOFTWARE\\Korvex\\Velmora", GEN_DefaultInstallValues(folder))) {
        fprintf(stderr, "mkinstall: cannot write %s\n", store.c_str());
        return 1;
    }
    printf("mkinstall: default install in %s, registry store %s, league seed %u\n", folder.c_str(), store.c_str(),
           seed);
    return 0;
}
