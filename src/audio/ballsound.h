// The ball's sounds: landings, the wall, the stands and the stop thud. Silent
// until the sound library exists; each counts its calls for the tests.
#pragma once
#include <cstdint>

void SOUND_OnBallLanding();      // the first three landings
void SOUND_CueBall47();          // the ball strikes a wall
void SOUND_OnBallLeavesPark();   // a foul ball into the stands
void SOUND_CueBall54();          // the ball-stop thud
struct BallSoundCounts {
    uint32_t landing, wall, stands, thud;
};
extern BallSoundCounts BallSounds;
