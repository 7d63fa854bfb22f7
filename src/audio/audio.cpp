#include "audio/audio.h"

int32_t CommentaryOn = 0;

int32_t AUDIO_Has3DSound() { return 0; }
