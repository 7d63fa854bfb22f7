// What the game shell needs of the audio subsystem so far: the play-by-play
// switch. The sound library, streams and movies come with the audio module
// proper; nothing here makes a sound.
#pragma once
#include <cstdint>

// 1 while the play-by-play commentary is enabled; start-up sets it when it
// reads the install.
extern int32_t CommentaryOn;
