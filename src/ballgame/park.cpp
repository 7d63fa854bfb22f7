#include "ballgame/park.h"

#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/random.h"
#include "ballgame/walls.h"
#include "data/nvram.h"
#include "stadium/stadium.h"

int32_t WEATHER_WindOption = 1;

namespace {
int32_t Current;
}

const StadiumRecord &PARK_Current() { return StadiumRecords[Current]; }

int32_t PARK_Setup() {
    GameState &g = GameArea;
    int32_t index = g.status.ballpark % STADIUM_COUNT;
    g.status.ballpark = uint8_t(index);
    Current = index;
    if (index == 31) GameSetupBlock.lighting = 0;
    BALL_SetParkPhysics(index, GameSetupBlock.lighting);
    WALL_Clear();
    const StadiumRecord &r = StadiumRecords[index];
    return STADIUM_Load(r, STADIUM_LightingLetter(r, GameSetupBlock.timeofday), WALL_BuildPolygon);
}

void PARK_Unload() {
    STADIUM_Unload();
    WALL_Clear();
}

void WEATHER_SetupWind() {
    GameTiming &t = GameArea.timing;
    if (!WEATHER_WindOption) {
        t.windDirection = t.windSpeed = 0;
        return;
    }
    const StadiumRecord &r = PARK_Current();
    bool day = GameSetupBlock.lighting >= 2;
    int32_t p = day ? r.dayp : r.nightp, q = day ? r.dayq : r.nightq;
    int32_t s = 0;
    for (int32_t i = 0; i < 4; ++i) s += int32_t(RAND_Get() & 0x3FFF);
    int32_t tt = int32_t((int64_t(2 * q - p) * s + 0x8000) >> 16) + (4 * p - q);
    int32_t u = int32_t(uint32_t(tt) * uint32_t(s));
    t.windSpeed = int32_t((int64_t(u) * 167563 + 0x8000) >> 16);
    if (r.windclass == 9) t.windDirection = int32_t(RAND_Get() & 0xFFFF);
    else {
        int32_t sum = 0;
        for (int32_t i = 0; i < 4; ++i) sum += int32_t(RAND_Get() & 0x3FFF);
        t.windDirection = ((6 - r.windclass) * 8192 + sum) & 0xFFFF;
    }
}
