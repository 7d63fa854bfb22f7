// The movie calls of start-up and the attract sequence. The movie player is
// not built yet: a movie whose file exists is taken as played (nothing is
// shown), one whose file is missing is reported missing.
#pragma once
#include <cstdint>

constexpr int32_t MOVIE_CLIPS = 4;
// The attract clips in the intro folder, index 0..3.
extern const char *const MovieClipNames[MOVIE_CLIPS];

// The folder the movies are read from (the install's intro folder).
void MOVIE_SetFolder(const char *folder);
// The two start-up movies; returns when both are done.
void MOVIE_PlayIntro();
// 1 for n outside 0..3 or when the clip's file does not exist, else 0 after
// playing it.
int32_t MOVIE_PlayClip(int32_t n);
