// The game's audio manager: its single door to the sound library. It starts
// sound once, owns one bank slot (the effects bank in a ball game, the
// front-end bank in the menus), one sound stream for the play-by-play and
// the menu music, and one background-loaded clip bank; everything else asks
// for sound by numbered event.
#pragma once
#include <cstdint>

#include "mix/soundplay.h"

// 1 while the play-by-play commentary is enabled; start-up sets it when it
// reads the install.
extern int32_t CommentaryOn;

// The user's volume options (16.16, 65536 = full) and sound switches. They
// live in the game settings above this module; the game points the manager
// at its own values, and until then the full-volume defaults hold.
struct AudioSettings {
    uint32_t music, crowd, effects, commentary;
    uint8_t sound3d;
    uint8_t musictrack;   // bit 0 picks the next menu track; counts up at each start
};
extern AudioSettings *AudioOptions;
// The install's sound folders in the game's path form ("C:\...\Audio\Sfx").
void AUDIO_SetFolders(const char *sfx, const char *music, const char *speech);

struct AudioStateRecord {
    uint8_t soundon;
    int32_t banks3d;         // the library reported 3D hardware
    int32_t effectshw;       // the library reported hardware effects
    int32_t stream;
    void *bankcopy;          // the loaded bank image, or a header copy
    int32_t bank;            // -1 when none
    uint8_t menumusic;
    uint32_t restarttime;    // TimerTicks when the stream was found idle, 0 none
    SndPlayOpts play;
    SndPlayOpts streamplay;
    void *streambuffer;
    uint8_t streamopen;
    int32_t preview;
    void *asyncblock;
    int32_t asyncrequest;    // -1 none
    int32_t asyncbank;       // -1 none
};
extern AudioStateRecord AudioState;

constexpr uint32_t AUDIO_STREAMBYTES = 102400;

void AUDIO_Init();
void AUDIO_Event(int32_t code, int32_t a = 0, int32_t b = 0, intptr_t c = 0);
int32_t AUDIO_PlayEffect(int32_t patch, int32_t volume);
int32_t AUDIO_Play(int32_t bank, int32_t patch, int32_t volume);
void AUDIO_Stop(int32_t handle);
int32_t AUDIO_SpeechStreamOpen();
int32_t AUDIO_SpeechIdle();
void AUDIO_Service();
int32_t AUDIO_HasEffects();
void AUDIO_SetStadiumReverb(int32_t stadium);
int32_t AUDIO_StadiumReverbType(int32_t stadium);   // 17 for the four enclosed parks, else 13
void *AUDIO_LoadCrowdBank();
int32_t AUDIO_ClipBankRequest(const char *path, const uint32_t *entry);   // entry {offset, size} or null
int32_t AUDIO_ClipBankPoll();
void AUDIO_ClipBankCancel();
void AUDIO_ClipBankFree();
void AUDIO_ClipFreeAll();
int32_t AUDIO_ClipBankId();
// The volume formulas, 0..127.
int32_t AUDIO_EffectsVolume(int32_t level);
int32_t AUDIO_MusicVolume();
int32_t AUDIO_CommentaryVolume();
int32_t AUDIO_CrowdVolume();

// What the manager asks of the game sound and commentary code; until that
// exists, these do their least: the clip cancel cancels the clip load, the
// stream volume follows the commentary volume.
void AUDIO_ClipCancel();
void PBP_RefreshVolume();
// The game sound's clip voice is told of a cancel here when it is present.
extern void (*AUDIO_ClipCancelHook)();

// 1 when the sound hardware offers 3D sound.
int32_t AUDIO_Has3DSound();
