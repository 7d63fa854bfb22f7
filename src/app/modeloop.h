// The game's endless mode loop over four modes: each pass enters the front
// end and acts on its answer (stay, play one ball game, or the attract
// sequence of a clip and a demo game). Also the game's fatal-exit routine
// and the seeding of a game's random state.
#pragma once
#include <cstdint>

enum : int32_t { MODE_START = 0, MODE_AFTERGAME = 1, MODE_BACK = 2, MODE_AFTERDEMO = 3 };

extern int32_t GameModeCode;
extern int32_t AttractClipIndex;
extern int32_t FatalExitEntered;

constexpr uint32_t MAIN_SEEDKEYS[6] = {0xDEADF00D, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};

// One pass of the loop; the loop itself never returns.
void MAIN_ModePass();
[[noreturn]] void MAIN_ModeLoop();
int32_t MAIN_RunFrontEnd(int32_t mode);
int32_t MAIN_PlayGame();                  // 1 when the user left the game
int32_t MAIN_RunAttract(int32_t fromfrontend);   // nonzero: back to the front end in mode 2
void MAIN_SeedGameRandom();
// The handler behind MAIN_FatalExit: the message on stderr (and in a box
// once a display is up), then the exit list, with status 1; a second entry
// while shutting down ends the process at once.
void MAIN_FatalExitHandler(const char *message);
// The program ends through the exit list with this status; tests replace it.
extern void (*MainExit)(int32_t status);

// The neighbours the loop calls: the front end, the movie clips and the ball
// game (a demo game plays headless); tests put their own in.
struct MainLoopServices {
    int32_t (*frontend)(int32_t mode);
    int32_t (*playclip)(int32_t n);
    void (*playgame)(int32_t contest);
};
extern MainLoopServices MainLoop;
extern uint32_t MainFadeTicks;   // the music's fade before a game or clip: 300 (3 seconds)
