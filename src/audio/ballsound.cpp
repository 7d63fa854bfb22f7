#include "audio/ballsound.h"

BallSoundCounts BallSounds;

void SOUND_OnBallLanding() { ++BallSounds.landing; }
void SOUND_CueBall47() { ++BallSounds.wall; }
void SOUND_OnBallLeavesPark() { ++BallSounds.stands; }
void SOUND_CueBall54() { ++BallSounds.thud; }
