// The game's entry. Until the shell's mode loop exists it runs the start-up
// steps built so far (install folders, language texts, the player file) and
// says what it loaded.
#include <cstdio>
#include <cstring>

#include "data/playerdb.h"
#include "shell/lang.h"
#include "shell/paths.h"
#include "shell/regstore.h"
#include "win/threads.h"

namespace {

int32_t missingtexts(const TextEntry *table, int32_t count) {
    int32_t missing = 0;
    for (int32_t i = 0; i < count; ++i) missing += strcmp(table[i], "E") == 0;
    return missing;
}

}  // namespace

int main() {
    initthreads();
    if (!PATH_ReadInstall(0)) {
        fprintf(stderr, "velmora: Velmora is not installed: the registry store %s lacks a value or holds a "
                        "folder too long to use. Run the data tool (make run) to make a default install.\n",
                REG_StorePath().c_str());
        return 1;
    }
    printf("velmora: install folder %s, data in %s\n", InstallFolder, DataFolder);

    int32_t language = LANG_Choose();
    LANG_LoadFrontEnd(language);
    LANG_LoadHelp(language);
    LANG_LoadInGame(language);
    int32_t warnings = 0;
    struct { const char *name; const TextEntry *table; int32_t count; } tables[] = {
        {"front-end", FeTextTable, LANG_FECOUNT},
        {"in-game", GameTextTable, LANG_GAMECOUNT},
        {"help", HelpTextTable, LANG_HELPCOUNT},
    };
    for (auto &t : tables) {
        int32_t missing = missingtexts(t.table, t.count);
        if (missing) {
            fprintf(stderr, "velmora: warning: %d of the %d %s texts are missing\n", missing, t.count, t.name);
            ++warnings;
        }
    }
    printf("velmora: language %s: %d front-end, %d in-game and %d help texts\n",
           language == LANG_SPANISH ? "Spanish" : "English", LANG_FECOUNT, LANG_GAMECOUNT, LANG_HELPCOUNT);

    if (!PLAYERDB_Load()) {
        fprintf(stderr, "velmora: the player file \"zplayers.att\" cannot be used: %s\n", PLAYERDB_Error);
        return 1;
    }
    printf("velmora: \"zplayers.att\": %d players, %d pitchers with long records, %d built-in rosters\n",
           PLAYERDB_PLAYERS, PLAYERDB_LongCount(), PLAYERDB_ROSTERS);
    for (int32_t team : {0, 1}) {
        char ace[40], first[40];
        PLAYERDB_Name(PLAYERDB_RosterEntry(team, 14), ace, sizeof ace);
        PLAYERDB_Name(PLAYERDB_RosterEntry(team, 0), first, sizeof first);
        printf("velmora: %s: catcher %s, ace %s\n", FeTextTable[8 + team], first, ace);
    }
    printf("velmora: %s; nothing more to do yet\n", warnings ? "loaded with warnings" : "loaded without a warning");
    return warnings ? 1 : 0;
}
