// What the game shell needs of the audio subsystem so far: the play-by-play
// switch. The sound library, streams and movies come with the audio module
// proper; nothing here makes a sound.
#pragma once
#include <cstdint>

// 1 while the play-by-play commentary is enabled; start-up sets it when it
// reads the install.
extern int32_t CommentaryOn;

// 1 when the sound hardware offers 3D sound. No sound library is started
// yet, so there is no 3D sound to offer.
int32_t AUDIO_Has3DSound();
