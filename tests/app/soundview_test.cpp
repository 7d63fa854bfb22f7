// The game sound's listener is the scene's view: wherever the camera stands
// and whichever way it turns, a sound straight ahead of it is heard ahead
// (azimuth 0) and one behind it behind (half a turn), at their distances.
#include <gtest/gtest.h>

#include <cmath>

#include "gamesound/core.h"
#include "gamesound/soundlib.h"
#include "mix/soundplay.h"
#include "scene/view.h"

void APP_ListenFromView(SoundListener *listener);

namespace {

int32_t turnsapart(int32_t a, int32_t b) {
    int32_t d = (a - b) & 0xFFFF;
    return d > 0x8000 ? 0x10000 - d : d;
}

TEST(SoundView, ASoundAheadOfTheCameraIsHeardAhead) {
    ViewBlock saved = CurrentView;
    SOUND_ListenerHook = APP_ListenFromView;
    const int32_t yaws[] = {0, 0x2000, 0x4000, 0x9000, 0xF000};
    for (int32_t yaw : yaws) {
        CurrentView = ViewBlock{};
        CurrentView.yaw = yaw;
        CurrentView.pitch = 0x0400;
        CurrentView.eyex = 300, CurrentView.eyey = 120, CurrentView.eyez = -2400;
        double a = yaw * 2 * M_PI / 65536;
        for (int32_t ahead : {1600, -1600}) {
            int32_t point[3] = {300 + int32_t(std::lround(-std::sin(a) * ahead)), 120,
                                -2400 + int32_t(std::lround(std::cos(a) * ahead))};
            SndPlayOpts record{};
            int32_t distance = SOUND_Position(&record, point);
            EXPECT_NEAR(distance, 1600, 2) << yaw;
            EXPECT_EQ(record.use3d, 1);
            EXPECT_LE(turnsapart(record.azimuth, ahead > 0 ? 0 : 0x8000), 64) << yaw << " " << ahead;
        }
        SoundListener l = SOUND_Listener();
        EXPECT_EQ(l.heading, yaw);
        EXPECT_EQ(l.pitch, 0x0400);
        EXPECT_EQ(l.eye[1], 120);
    }
    SOUND_ListenerHook = nullptr;
    CurrentView = saved;
}

}  // namespace
