#include "audio/audio.h"

int32_t CommentaryOn = 0;
