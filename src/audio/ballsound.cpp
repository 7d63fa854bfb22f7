/*
 * Each function adds to its own counter before raising its entry, so calls are counted even when
 * no hook is set.
 */
#include "audio/ballsound.h"

#include "audio/gamesound.h"

BallSoundCounts BallSounds;

void SOUND_OnBallLanding() {
    ++BallSounds.landing;
    SOUND_Entry(SE_OnBallLanding);
}
void SOUND_CueBall47() {
    ++BallSounds.wall;
    SOUND_Entry(SE_CueBall47);
}
void SOUND_OnBallLeavesPark() {
    ++BallSounds.stands;
    SOUND_Entry(SE_OnBallLeavesPark);
}
void SOUND_CueBall54() {
    ++BallSounds.thud;
    SOUND_Entry(SE_CueBall54);
}
