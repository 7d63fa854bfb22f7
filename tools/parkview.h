// A generated park on its own through the scene, for the viewer and the
// park pictures: the files the scene reads written into a folder, the park
// set up on a device at a time of day, and the views it is seen from.
#pragma once
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "ballgame/gamestate.h"
#include "ballgame/park.h"
#include "data/nvram.h"
#include "datatool.h"
#include "lib/parktable.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "stadium/stadium.h"

// Writes the camera files, the park's archive and, for the software road,
// its ground pack (16-bit, the standard detail).
inline void PARKVIEW_Files(int32_t park, bool software,
                           const std::function<void(const std::string &, const ToolBytes &)> &write) {
    for (const ToolEntry &f : GEN_CameraFiles()) write(f.name, f.data);
    write(std::string("x") + StadiumRecords[park].code + ".viv", GEN_StadiumArchive(park));
    if (software) {
        const ToolEntry pack = GEN_GroundPack(StadiumRecords[park].groundset, 0, 1);
        write(pack.name, pack.data);
    }
}

// Time of day 1 day, 2 dusk, 3 night; the conditions index clear.
inline bool PARKVIEW_Start(int32_t park, int32_t kind, int32_t timeofday, Window *frame, Window *background) {
    std::memset(&GameArea, 0, sizeof GameArea);
    GameArea.status.ballpark = uint8_t(park);
    GameArea.status.director = 1;   // the view stays where it is put
    GameSetupBlock.timeofday = uint8_t(timeofday);
    GameSetupBlock.lighting = uint8_t(timeofday == 3 ? 0 : timeofday == 2 ? 4 : 2);
    GameSetupBlock.graphics[GFX_PLAYERDETAIL] = 2;
    GameSetupBlock.graphics[GFX_SHADOWDETAIL] = 1;
    GameSetupBlock.graphics[GFX_LINEDOUBLE] = 0;
    GameSetupBlock.graphics[GFX_FILTERING] = 1;
    if (!PARK_Setup()) return false;
    SceneDevice = SceneDeviceRecord{kind, 0, 0, frame, background, nullptr, nullptr, nullptr, nullptr};
    SCENE_SetupStadium();
    return true;
}

inline void PARKVIEW_Stop() {
    SCENE_Shutdown();
    PARK_Unload();
    SceneDevice = {};
}

// The view from an eye toward a point, field units.
inline void PARKVIEW_Look(double ex, double ey, double ez, double tx, double ty, double tz) {
    const double dx = tx - ex, dy = ty - ey, dz = tz - ez;
    ViewBlock v{};
    // Looking along (-sin yaw, 0, cos yaw); positive pitch looks up.
    v.yaw = int32_t(std::lround(std::atan2(-dx, dz) / (2 * M_PI) * 65536)) & 0xFFFF;
    v.pitch = int32_t(std::lround(std::atan2(dy, std::hypot(dx, dz)) / (2 * M_PI) * 65536)) & 0xFFFF;
    v.eyex = int32_t(std::lround(ex));
    v.eyey = int32_t(std::lround(ey));
    v.eyez = int32_t(std::lround(ez));
    v.halfh = LENS_NORMALH;
    v.halfv = LENS_HALFV;
    VIEW_Set(&v);
}

// The park's named views: "home" behind home plate, "centre" from centre
// field, "blimp" high behind home, "firstbase" from the first-base stands;
// false for another name.
inline bool PARKVIEW_Named(int32_t park, const std::string &name) {
    // Behind home plate, four fifths of the way to the backstop.
    const double behind = ParkTable[park % 33].backstop * 16 * 0.8 / std::sqrt(2.0);
    if (name == "home") PARKVIEW_Look(behind, 240, -behind, -2000, 120, 2000);
    else if (name == "centre") PARKVIEW_Look(-2900, 420, 2900, 0, 200, 0);
    // Under a dome the blimp keeps below its roof.
    else if (name == "blimp" && StadiumRecords[park % 33].roof == 2) PARKVIEW_Look(2600, 2900, -2600, -2200, 0, 2200);
    else if (name == "blimp") PARKVIEW_Look(4200, 5200, -4200, -2200, 0, 2200);
    else if (name == "firstbase") PARKVIEW_Look(1400, 560, 1500, -1600, 100, 900);
    else return false;
    return true;
}

// On a circle round the middle of the field inside the bowl, high over
// the field, at turn 0..65535.
inline void PARKVIEW_Circle(int32_t turn) {
    const double a = turn / 65536.0 * 2 * M_PI, cx = -1500, cz = 1500, r = 2600;
    // Across the field at the stands beyond it.
    PARKVIEW_Look(cx + std::cos(a) * r, 1300, cz + std::sin(a) * r, cx - std::cos(a) * 1800, 300, cz - std::sin(a) * 1800);
}
