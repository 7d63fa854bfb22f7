// The generated league the season and league-year benchmarks run on: the
// player file and the schedule files in a temporary drive, and a fresh
// persistent area with the generated line-ups and the computer managers.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "datatool.h"
#include "league/sim.h"
#include "lineup/lineup.h"
#include "plat/files.h"
#include "shell/paths.h"

inline ToolBytes &benchplayers() {
    static ToolBytes p = GEN_PlayerFile(1998);
    return p;
}

// Once per process: the files in drive B: and the player file loaded.
inline void benchprepareleague() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    static std::string folder = mkdtemp(pattern);
    for (const ToolEntry &f : GEN_AllScheduleFiles()) TOOL_WriteFile((folder + "/" + f.name).c_str(), f.data);
    plat_setdriveroot('B', folder.c_str());
    if (!memisinitialised()) initdefaultmem();
    std::strcpy(DataFolder, "B:");
    PLAYERDB_LoadBuffer(benchplayers().data(), uint32_t(benchplayers().size()));
    setfatalexithandler([](const char *) {});
}

// A fresh persistent area with the generated line-ups; the simulator asks
// the line-up module's computer manager for its moves.
inline void benchfreshleague() {
    memset(Nvram, 0, sizeof(NVRAM));
    NVRAM_Init();
    for (int32_t dh = 0; dh < 2; ++dh) {
        ToolBytes file = GEN_LineupFile(benchplayers(), dh);
        NVRAM_ApplyLineupFile(file.data(), uint32_t(file.size()), dh);
    }
    SimHooks = {LINEUP_ManagerMoves, LINEUP_ManagerMovesAll, nullptr};
}
