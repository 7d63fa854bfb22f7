// Batting: the swing words, the batting-zone defaults, the computer
// batter's swing-or-take decision at the pitch, and the contact that turns
// a met pitch into a batted ball of one of six kinds.
#pragma once
#include <cstdint>

#include "ballgame/batmath.h"

void BATTING_BuildSwingTimers();
void BATTING_ZoneDefaults();
void BATTING_ClearSwing();
void BATTING_Free();

// The batter's next action (swing code); the swing kind of the at-bat
// (1 normal, 2 power, 3 bunt).
void BATTING_SetAction(int32_t action);
int32_t BATTING_SwingKind();

// Batted-ball kinds (GameStatus::contactkind, 0 before the contact).
enum : uint8_t {
    BATTED_NONE = 0, BATTED_FLY, BATTED_LINE, BATTED_GROUND, BATTED_POPUP, BATTED_BUNT, BATTED_CHOPPER,
};

// The two-sided spread of t in -1..1 (16.16) around mid toward low and high.
int32_t BATTING_Spread(int32_t t, int32_t low, int32_t high, int32_t mid);
// 0..3: the rounded mean of n 3-bit draws, minus 3, absolute (n at least 1).
int32_t BATTING_Deviation(int32_t n);

// The pitch in flight as the batter meets it, each tick: 0 still coming,
// -1 it went by (taken or missed; GameStatus::swing says which), 1 contact.
int32_t BATTING_Swing();

// The contact's samples, 16.16 with 0.5 the sweet middle: across, up and
// down, timing. The computer batter draws them at the swing.
struct ContactSamples {
    int32_t lateral, vertical, timing;
};
extern ContactSamples BattingSamples;

// Judges the samples against the batter's windows and chooses kind, speed
// (whole field units a tick), heading (65536ths of a turn from the first-base
// line toward third) and elevation.
void BATTING_Windows(int32_t *lateral, int32_t *vertical, int32_t *timing);
uint8_t BATTING_Contact(int32_t *speed, int32_t *heading, int32_t *elevation);
// The whole contact: the kind chosen and the ball launched from the plate.
void BATTING_ContactLaunch();
