#include "ballgame/cameradelay.h"
#include "scene/cameragame.h"

using CameraDelay = CameraGame;

// After contact or a called strike the at-bat view holds until someone has
// the ball, two logic ticks at most; unarmed, the tick leaves it alone.
TEST_F(CameraDelay, TheAtBatViewHoldsUntilTheBallIsHeldAtMostTwoTicks) {
    struct Case { const char *what; bool armed; int32_t holderat; int32_t clearedat; } cases[] = {
        {"held at once", true, 1, 1},
        {"held at the second tick", true, 2, 2},
        {"never held", true, 99, 2},
        {"not armed", false, 1, 99},
    };
    for (const Case &c : cases) {
        GameArea.roles.holder = 0;
        GameArea.status.atbatview = 1;
        if (c.armed) CAMERA_ArmDelay();
        else GameArea.cameraarmed = 0;
        int32_t cleared = 99;
        for (int32_t tick = 1; tick <= 4 && cleared == 99; ++tick) {
            if (tick == c.holderat) GameArea.roles.holder = offset(stand(2, 0, 0, 0));
            CAMERA_DelayTick();
            if (!GameArea.status.atbatview) cleared = tick;
        }
        EXPECT_EQ(cleared, c.clearedat) << c.what;
    }
}
