// A league with an install holding the generated schedule files, a scripted
// random source for the rule tests, and small helpers to post results.
#pragma once
#include <cstring>
#include <deque>
#include <vector>

#include "cmn/random.h"
#include "data/leaguefixture.h"
#include "datatool.h"
#include "league/playoff.h"
#include "league/schedule.h"
#include "league/season.h"
#include "league/simstate.h"
#include "shell/fixture.h"

// getrandom answers these values in order, then 1 (which never swaps).
struct ScriptedRandom {
    static std::deque<uint32_t> &queue() {
        static std::deque<uint32_t> q;
        return q;
    }
    static uint32_t next() {
        auto &q = queue();
        if (q.empty()) return 1;
        uint32_t v = q.front();
        q.pop_front();
        return v;
    }
    explicit ScriptedRandom(std::vector<uint32_t> values = {}) {
        queue().assign(values.begin(), values.end());
        RandomSource = next;
    }
    ~ScriptedRandom() { RandomSource = nullptr; }
};

struct SeasonWorld {
    LeagueArea league;
    ScratchInstall install;
    SeasonWorld() {
        SeasonHooks = {};
        SCHEDULE_Free();
        GameSetupBlock.mode = 1;
        for (const ToolEntry &e : GEN_AllScheduleFiles()) TOOL_WriteFile(install.data(e.name).c_str(), e.data);
        PATH_ReadInstall(0);
    }
    ~SeasonWorld() {
        SCHEDULE_Free();
        SeasonHooks = {};
    }
    // A new season of a length option with these user teams, the divisions
    // left unshuffled.
    static int32_t create(int32_t length, std::vector<int8_t> users = {}, int32_t innings = 4, int32_t playoff = 3) {
        ScriptedRandom none;
        SeasonChoices c = {};
        c.length = length;
        c.innings = innings;
        c.playoff = playoff;
        c.users = users.data();
        c.usercount = int32_t(users.size());
        return SEASON_Create(&c);
    }
};

inline SeasonState &Season() { return *SEASON_State(); }

// Sets up the game at (day, slot) for the simulator and posts it with these
// runs (no player statistics).
inline int32_t PostSim(int32_t day, int32_t slot, int32_t runsa, int32_t runsb) {
    SCHEDULE_SetUpGame(day, slot, 1);
    memset(&SimArea, 0, sizeof SimArea);
    SimArea.runs[0] = runsa;
    SimArea.runs[1] = runsb;
    return SCHEDULE_PostSimResult();
}

// The first slot of a day where team a is the home team against team b.
inline int32_t SlotOf(int32_t day, int32_t a, int32_t b) {
    for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
        ScheduledGame g = Season().days[day][k];
        if (!GAME_IsEmpty(g) && GAME_TeamA(g) == a && GAME_TeamB(g) == b) return k;
    }
    return -1;
}
