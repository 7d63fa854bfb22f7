/*
 * Loads the stadium a game is played in and draws the game's wind. PARK_Setup stores the chosen
 * index both in the game status and in Current, through which PARK_Current and WEATHER_SetupWind
 * then reach the stadium record. The wind figures also depend on the lighting, which loading a
 * park can change, so setup has to come before the wind.
 */
#include "ballgame/park.h"

#include "ballgame/ball.h"
#include "ballgame/filewarn.h"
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

namespace {

int32_t loadpark(int32_t index) {
    GameArea.status.ballpark = uint8_t(index);
    Current = index;
    // Done before the next line, because the ball physics take the lighting as well as the park.
    if (index == 31) GameSetupBlock.lighting = 0;
    BALL_SetParkPhysics(index, GameSetupBlock.lighting);
    WALL_Clear();
    const StadiumRecord &r = StadiumRecords[index];
    return STADIUM_Load(r, STADIUM_LightingLetter(r, GameSetupBlock.timeofday), WALL_BuildPolygon);
}

}  // namespace

int32_t PARK_Setup() {
    int32_t index = GameArea.status.ballpark % STADIUM_COUNT;
    if (loadpark(index)) return 1;
    if (index == PARK_DEFAULT) return 0;
    // The game goes on in the default park rather than in one without walls.
    GAME_FileWarning("%s; the game is played in park %s instead", STADIUM_Error, StadiumRecords[PARK_DEFAULT].code);
    return loadpark(PARK_DEFAULT);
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
    // Four draws of 0 to 16383 add up to 0 to 65532, bunched around the middle, so sums near
    // either end are rare.
    for (int32_t i = 0; i < 4; ++i) s += int32_t(RAND_Get() & 0x3FFF);
    int32_t tt = int32_t((int64_t(2 * q - p) * s + 0x8000) >> 16) + (4 * p - q);
    int32_t u = int32_t(uint32_t(tt) * uint32_t(s));
    t.windSpeed = int32_t((int64_t(u) * 167563 + 0x8000) >> 16);
    if (r.windclass == 9) t.windDirection = int32_t(RAND_Get() & 0xFFFF);
    else {
        int32_t sum = 0;
        for (int32_t i = 0; i < 4; ++i) sum += int32_t(RAND_Get() & 0x3FFF);
        // Each class shifts the bunched sum by 8192, an eighth of the circle; class 6 leaves it
        // centred near 32766.
        t.windDirection = ((6 - r.windclass) * 8192 + sum) & 0xFFFF;
    }
}
