// fuzz-deps: ballgame
// The decision-table loader over any bytes: the first byte picks the table,
// the next eight the situation, the rest is the file. Then every decision
// reads the tables in that situation, with any team id at bat.
#include <cstdint>
#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/manager.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 9) return 0;
    GameState &g = GameArea;
    memset(&g, 0, sizeof g);
    int32_t table = data[0] % AIT_TABLES;
    CPUMGR_InstallTable(table, data + 9, uint32_t(size - 9));
    // A second copy at the exact size, so the decisions read real bytes.
    uint8_t exact[AIT_LARGEST] = {};
    uint32_t want = CPUMGR_TableSize(table);
    memcpy(exact, data + 9, size - 9 < want ? size - 9 : want);
    CPUMGR_InstallTable(table, exact, want);
    GameStatus &s = g.status;
    s.balls = data[1] % 5;
    s.strikes = data[2] % 4;
    s.outs = data[3] % 4;
    s.bases = data[4];
    s.inning = data[5];
    s.innings = data[6];
    s.teams[0] = s.teams[1] = data[7];
    s.battingside = data[8] & 1;
    s.hitsallowed[0] = s.hitsallowed[1] = data[8] >> 1;
    s.playercount[0] = s.playercount[1] = data[8];
    s.battingindex[0] = s.battingindex[1] = data[5];
    int32_t bat = s.battingside, field = bat ^ 1;
    for (int32_t k = 0; k < 2 * GAME_FIELDSLOTS; ++k) ACTOR_SetSideSlot(&g.actors[k], k / 10, (data[k % 9] + k) & 0x1F);
    g.roles.batter = GAME_ActorOffset(&g.actors[bat * GAME_FIELDSLOTS + data[1] % 10]);
    g.roles.pitcher = GAME_ActorOffset(&g.actors[field * GAME_FIELDSLOTS + 1]);
    g.roles.catcher = GAME_ActorOffset(&g.actors[field * GAME_FIELDSLOTS]);
    g.ondeck = GAME_ActorOffset(&g.actors[bat * GAME_FIELDSLOTS + data[2] % 10]);
    for (int32_t b = 1; b <= 3; ++b)
        if (data[4] & (8 << b)) g.runners[b] = GAME_ActorOffset(&g.actors[bat * GAME_FIELDSLOTS + b + 1]);
    for (int32_t i = 0; i < 4; ++i) {
        CPUMGR_PitchOut();
        CPUMGR_IntentionalWalk(GAME_Actor(g.ondeck));
        for (int32_t b = 0; b <= 4; ++b) CPUMGR_Steal(b);
        CPUMGR_HitAndRun();
        CPUMGR_Bunt();
        CPUMGR_PinchHit(data[3 + i] % 30);
        CPUMGR_PitcherChange();
        CPUMGR_HookStarter();
        CPUMGR_HookMiddle();
        CPUMGR_HookCloser();
        CPUMGR_Momentum();
        CPUMGR_BattingOrders();
        CPUMGR_SwingPlan();
        CPUMGR_ChooseReliever(i & 1, i - 1);
        CPUMGR_PlayerValue(i & 1, data[5 + i % 4] % 30, data[6] % 12);
    }
    CPUMGR_ClearTables();
    return 0;
}
