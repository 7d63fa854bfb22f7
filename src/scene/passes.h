// The passes and camera calls the frame makes that other parts of the scene
// own. Those not built yet are stand-ins that draw nothing; they are weak,
// so the module that builds one replaces it by defining it.
#pragma once
#include <cstdint>

struct CameraRecord;

// The camera controller.
void CAMERA_InitGame();
int32_t CAMERA_ChooseMode();
void CAMERA_Select(int32_t steps);
// Counts frames in which CurrentView did not change: 1 when it stood still.
int32_t CAMERA_WatchView(int32_t enabled);
int32_t CAMERA_IsRequested();
// The controller's static-view count (0: the view changed this frame).
int32_t &CAMERA_StaticCount();

// Figures, shadows, rings, particles, fireworks and heads.
void MODEL_PlayerPass(const CameraRecord &cam);
void MODEL_DrawAll(const CameraRecord &cam);
void SHADOW_Pass(const CameraRecord &cam, int32_t flag);
void RING_DrawAll(const CameraRecord &cam);
void PARTICLE_Init();
void PARTICLE_Update();
void PARTICLE_Draw(const CameraRecord &cam);
void FIREWORKS_Frame(const CameraRecord &cam);
void HEAD_UpdateTextures();
void HEAD_FreeTextures();

// The park's own passes.
void SKY_Setup(int32_t conditions, int32_t roof);
void SKY_Draw(const CameraRecord &cam);
// The sky's two colours the frame clears to when the sky pass is off (ARGB).
uint32_t SKY_HorizonColour();
uint32_t SKY_TopColour();
void GROUND_Setup();
void GROUND_Load();
void GROUND_Free();
void GROUND_DrawSpans(const CameraRecord &cam);
void GROUND_DrawMarkings(const CameraRecord &cam);
void SCENE_SectionVisibility();
void SCENE_TransformStadium(const CameraRecord &cam);
void SCENE_DrawStadiumGround();
void SCENE_DrawStadiumSections();
void SCENE_DrawStrikeZone(const CameraRecord &cam);
void SCOREBOARD_Frame();
void TEX_RequestSlots();
void TEX_Free();
