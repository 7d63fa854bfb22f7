// The program's half of the 3D picture: what it hands the scene (the 3D
// device, the software road's windows, the mode list) and what the scene
// gives the display switches, and the ball game played through the scene.
#pragma once
#include <cstdint>

// The display switches' scene hooks (DisplayScene), set once at start-up.
void APP_InstallSceneHooks();
// SceneDevice from the driver that runs the display and the windows of the
// mode just entered; kind 0 when the display is the library's own.
void APP_SetSceneDevice();
// The ball game drawn through the scene: its service entries merged over
// the game's, then the game. fast: frames follow each other at once, each
// taking the most ticks a frame may, and one in APP_UNSEENFRAMES is drawn
// (a display no one watches); otherwise the timer meters the ticks and
// every frame is drawn. The logic ticks run.
constexpr int32_t APP_UNSEENFRAMES = 8;
uint32_t APP_PlayDrawnGame(int32_t contest, int32_t fast);
