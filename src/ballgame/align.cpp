#include "ballgame/align.h"

#include "ballgame/gamestate.h"

const int16_t (*ALIGN_InfieldRow(int32_t))[2] { return nullptr; }
const int16_t (*ALIGN_OutfieldRow(int32_t))[2] { return nullptr; }
int32_t ALIGN_InfieldMove(int32_t row, int32_t) { return row; }
int32_t ALIGN_OutfieldMove(int32_t row, int32_t) { return row; }
int32_t ALIGN_ChooseOutfield(const AlignSituation *) { return 0; }
int32_t ALIGN_ChooseInfield(const AlignSituation *) { return 0; }
void ALIGN_Situation(AlignSituation *out) { *out = {}; }
int32_t ALIGN_InfieldNow() { return 0; }
int32_t ALIGN_OutfieldNow() { return 0; }
void ALIGN_SetInfield(int32_t) {}
void ALIGN_SetOutfield(int32_t, int32_t, int32_t) {}
void ALIGN_AutoOutfield(int32_t) {}
void ALIGN_AutoInfield(int32_t) {}
void ALIGN_Menu() {}
void RUNMENU_Menu() {}
void ALIGN_CloseMenus() {}
int32_t (*ALIGN_ControllerTest)(int32_t, int32_t) = [](int32_t, int32_t) { return 0; };
void (*RUNMENU_SetOrders)(int32_t) = [](int32_t) {};
int32_t ALIGN_PutInPlayer(int32_t, int32_t, int32_t) { return 0; }
int32_t ALIGN_Substitute(int32_t, int32_t, int32_t) { return 0; }
void ALIGN_SwapPositions(int32_t, int32_t, int32_t) {}
void ALIGN_SwapBattingOrder(int32_t, int32_t, int32_t) {}
