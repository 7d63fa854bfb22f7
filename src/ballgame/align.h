// Where the infielders and outfielders stand before a pitch: the alignment
// tables and their move tables, the automatic choice by the batter and the
// runners, the wind-up menus of a person's side, and the routines that put
// a substitute into a place on the field or exchange two players.
#pragma once
#include <cstdint>

// Infield rows: four groups of five (normal 0, double-play depth 5, guarding
// the lines 10, drawn in 15), each straight, towards third, deeper, towards
// first, shallower; 20 and 21 the defaults of the two batting sides.
constexpr int32_t ALIGN_INFIELDROWS = 22, ALIGN_OUTFIELDROWS = 19;
enum : int32_t { ALIGNIF_NORMAL = 0, ALIGNIF_DOUBLEPLAY = 5, ALIGNIF_LINES = 10, ALIGNIF_DRAWNIN = 15, ALIGNIF_DEFAULT = 20 };
// Outfield rows 0..15 a grid, 16 the ball-in-play set, 17 and 18 the defaults.
enum : int32_t { ALIGNOF_INPLAY = 16, ALIGNOF_DEFAULT = 17 };
// Move directions of the two move tables.
enum : int32_t { ALIGN_TOTHIRD = 0, ALIGN_DEEPER = 1, ALIGN_TOFIRST = 2, ALIGN_SHALLOWER = 3 };
constexpr uint8_t ALIGN_MENUCLOSED = 8;

// A row's points (x, z), first baseman .. third baseman / left .. right;
// null outside the table.
const int16_t (*ALIGN_InfieldRow(int32_t row))[2];
const int16_t (*ALIGN_OutfieldRow(int32_t row))[2];
// The next row in a direction; the row itself for a bad row or direction.
int32_t ALIGN_InfieldMove(int32_t row, int32_t direction);
int32_t ALIGN_OutfieldMove(int32_t row, int32_t direction);

// What the automatic choices read of the batter and the situation (ratings
// scaled to 0..255; bunter is the card's raw bunt field).
struct AlignSituation {
    int32_t lefty;              // the batter bats left-handed
    int32_t power, control, contact, bunter;
    int32_t runneronfirst, runnerspeed;   // runner speed scaled 0..255
    int32_t outs;
};
int32_t ALIGN_ChooseOutfield(const AlignSituation *s);
int32_t ALIGN_ChooseInfield(const AlignSituation *s);
// The live batter's and runners' situation.
void ALIGN_Situation(AlignSituation *out);

// The current rows (the game state's bytes).
int32_t ALIGN_InfieldNow();
int32_t ALIGN_OutfieldNow();

// Row or -1 (the stored row again); the default row means the batting
// side's default.
void ALIGN_SetInfield(int32_t row);
void ALIGN_SetOutfield(int32_t row, int32_t hurry, int32_t store);
void ALIGN_AutoOutfield(int32_t apply);
void ALIGN_AutoInfield(int32_t apply);

// The wind-up menus: the alignment menu of a person's fielding side and the
// base-running menu of a person's batting side.
void ALIGN_Menu();
void RUNMENU_Menu();
void ALIGN_CloseMenus();
// The controls' test of a controller's condition (kind 1, the wind-up menu
// presses); until the controls install it no controller meets any.
extern int32_t (*ALIGN_ControllerTest)(int32_t controller, int32_t condition);
// Where the base-running menu's presses go: every base's lead and running
// setting to 0 conservative, 1 normal or 2 aggressive (the base-running
// code keeps them); until it installs one a press changes nothing.
extern void (*RUNMENU_SetOrders)(int32_t value);

// Substitutions. 1 when the player changed, 0 when he was already there or
// the side, slot or roster slot is not a real one.
int32_t ALIGN_PutInPlayer(int32_t side, int32_t slot, int32_t rosterslot);
int32_t ALIGN_Substitute(int32_t side, int32_t slot, int32_t rosterslot);
// Two fielding slots of a side exchange places (and batting-order entries).
void ALIGN_SwapPositions(int32_t side, int32_t a, int32_t b);
// Two roster slots exchange their entries of the side's batting order.
void ALIGN_SwapBattingOrder(int32_t side, int32_t a, int32_t b);
