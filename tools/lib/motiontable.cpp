// The one place the generated motion set is tuned. Rates are 600, so a frame
// is a logic tick and a frame count is the action's length in ticks (60 a
// second at normal speed). Travel is in quarter field units: 64 per foot.
// Ids are written as the game's code names them (decimal for the main bank's
// numbered motions, hex for the ranges and the slot banks).
//
// Event ids used here (the ball game's animation events):
//   0  look off             1, 2, 4, 5  catch marks (1: the ball may be taken)
//   6  contact window opens 7  contact window closes
//   8  computer swing start 9  check-swing limit    11 batter may run
//   10 ball leaves the hand (pitch release, pick-off throw)
//   12 pitcher at the release point (the delivery's stage mark): the
//      delivering pitcher's stage becomes "at the release point", which lets
//      the at-bat code release; event 10 two frames later lets the ball go
//      from his throwing hand (joint 12)
//   14 tag applied          25 umpire's "Out"       28 umpire's "Safe"
// Run cycles carry the ground travel of one cycle without the travel flag:
// the figure is moved by its order, and the cycle is played at the speed
// whose stride matches the ground speed.
#include "motiontable.h"

const MotionSpec MotionTable[] = {
    // first, last, what, frames, rate, flags (1 loop, 2 travel), travel x, z, pose, events {frame, id}
    // Swings 0..15; the eight that build the swing timing tables (0, 3, 5, 6,
    // 8, 11, 13, 15) carry 6 < 8 < 7 < 9 < 11: the contact window is frames
    // 12..18, the computer commits at 14, a check swing stops by 22, the
    // batter may run from 27.
    // These events set how hard batting is. The computer starts its swing
    // when the ball is at most (commit + 1) ticks from the box's middle, so
    // commit = window middle - 1 puts a well-judged ball at the middle of the
    // window. The window's width is the slack for a misjudged pitch speed
    // (the computer misjudges it four times over) and spreads the timing
    // values that send the ball round the field. With 10..20 the computer
    // connected on 98.5% of its swings (real batters on about 76%); with
    // 13..17 strikeouts came to 9 to 10 a team-game, with 12..18 to 6.5 to
    // 7.5, beside the ball game's tuning table (src/ballgame/tuning.h).
    {0, 15, "swings", 36, 600, 0, 0, 0, POSE_SWING, {{12, 6}, {14, 8}, {18, 7}, {22, 9}, {27, 11}}},
    {16, 34, "batter reactions and bunts", 30, 600, 0, 0, 0, POSE_SWING, {}},
    {35, 38, "hit by the pitch, flinches", 24, 600, 0, 0, 0, POSE_DIVE, {}},
    {39, 46, "batter steps and stance changes", 30, 600, 0, 0, 0, POSE_STAND, {}},
    {47, 47, "stop at a base", 20, 600, 2, 0, 160, POSE_RUN, {}},
    {48, 49, "runner turns", 20, 600, 0, 0, 0, POSE_RUN, {}},
    {50, 50, "sprint cycle", 16, 600, 1, 0, 512, POSE_RUN, {}},
    {51, 51, "fielder's trot cycle", 16, 600, 1, 0, 256, POSE_RUN, {}},
    {52, 52, "walk cycle", 16, 600, 1, 0, 128, POSE_RUN, {}},
    {53, 53, "run cycle", 16, 600, 1, 0, 384, POSE_RUN, {}},
    {54, 54, "get up after a dive", 30, 600, 0, 0, 0, POSE_DIVE, {}},
    // Slides: a tag can land while w = (19 - frame) for 55, (21 - frame) for 56.
    {55, 55, "feet-first slide, dive back", 24, 600, 2, 0, 512, POSE_DIVE, {}},
    {56, 56, "head-first slide", 24, 600, 2, 0, 600, POSE_DIVE, {}},
    {57, 60, "runner leads and steps", 20, 600, 0, 0, 0, POSE_RUN, {}},
    {61, 61, "trot finish", 30, 600, 0, 0, 0, POSE_WAVE, {}},
    {62, 62, "turn back after running through first", 24, 600, 0, 0, 0, POSE_RUN, {}},
    {63, 63, "fall", 40, 600, 0, 0, 0, POSE_DIVE, {}},
    {64, 64, "fielder ready", 30, 600, 0, 0, 0, POSE_STAND, {}},
    // Catches 0x41..0x50: the ball may be taken from frame 8.
    {0x41, 0x48, "catches", 24, 600, 0, 0, 0, POSE_CATCH, {{0, 0}, {8, 1}, {10, 2}, {14, 4}, {16, 5}}},
    {0x49, 0x49, "diving catch", 48, 600, 0, 0, 0, POSE_DIVE, {{0, 0}, {36, 1}, {38, 2}, {42, 4}, {46, 5}}},
    // 74 is also the line-up walk, whose travel scales the line-up steps.
    {0x4a, 0x4a, "leaping catch, line-up walk", 32, 600, 2, 0, 640, POSE_CATCH,
     {{0, 0}, {8, 1}, {10, 2}, {14, 4}, {16, 5}}},
    {0x4b, 0x50, "catches", 24, 600, 0, 0, 0, POSE_CATCH, {{0, 0}, {8, 1}, {10, 2}, {14, 4}, {16, 5}}},
    // Throws 0x51..0x5f: the release delay is a callback frame of the
    // fielding code, so each lasts past the longest delay (41).
    {0x51, 0x5f, "throws", 48, 600, 0, 0, 0, POSE_THROW, {}},
    {0x60, 0x6b, "fielder idles, gathering, trot to the dugout", 40, 600, 0, 0, 0, POSE_STAND, {}},
    {108, 108, "run cycle (gait)", 16, 600, 1, 0, 384, POSE_RUN, {}},
    {109, 109, "side step", 20, 600, 0, 0, 0, POSE_RUN, {}},
    {110, 110, "tag", 30, 600, 0, 0, 0, POSE_CATCH, {{12, 14}}},
    {111, 111, "side-step cycle (gait)", 16, 600, 1, 0, 192, POSE_RUN, {}},
    {112, 112, "tag", 30, 600, 0, 0, 0, POSE_CATCH, {{12, 14}}},
    {113, 113, "dive", 30, 600, 0, 0, 0, POSE_DIVE, {}},
    // Pitcher: set 0x72, deliveries 0x73..0x85 (the stage mark at 60),
    // fidgets 0x86..0x91, the walk to the mound 0x92, pick-off throws.
    {0x72, 0x72, "pitcher set", 60, 600, 0, 0, 0, POSE_STAND, {}},
    {0x73, 0x85, "deliveries", 90, 600, 0, 0, 0, POSE_DELIVERY, {{60, 12}}},
    {0x86, 0x91, "pitcher fidgets", 60, 600, 0, 0, 0, POSE_STAND, {}},
    {0x92, 0x92, "walk to the mound", 120, 600, 2, 0, 1200, POSE_RUN, {}},
    {0x93, 0x93, "pitcher idle", 60, 600, 0, 0, 0, POSE_STAND, {}},
    {148, 150, "pick-off throws", 40, 600, 0, 0, 0, POSE_THROW, {{20, 10}}},
    {151, 158, "pitcher and catcher extras", 40, 600, 0, 0, 0, POSE_THROW, {}},
    {159, 159, "stand", 40, 600, 0, 0, 0, POSE_STAND, {}},
    {160, 160, "stand (spare)", 40, 600, 0, 0, 0, POSE_STAND, {}},
    {161, 163, "umpire idles", 60, 600, 0, 0, 0, POSE_WAVE, {}},
    {164, 164, "umpire's out call", 60, 600, 0, 0, 0, POSE_WAVE, {{24, 25}}},
    {165, 165, "umpire's safe call", 60, 600, 0, 0, 0, POSE_WAVE, {{24, 28}}},
    {166, 167, "umpire's signal and its end", 60, 600, 0, 0, 0, POSE_WAVE, {}},
    // Slot banks. 1: the pitcher's matchup deliveries, wind-up and set; the
    // stage mark two frames before the ball leaves the hand at 60.
    {0x1000, 0x1001, "matchup deliveries", 90, 600, 0, 0, 0, POSE_DELIVERY, {{58, 12}, {60, 10}}},
    {0x2000, 0x203e, "batting stances", 40, 600, 1, 0, 0, POSE_STAND, {}},
    {0x3000, 0x3002, "strikeout reactions (batter)", 60, 600, 0, 0, 0, POSE_STAND, {}},
    {0x4000, 0x4005, "pitcher strikeout celebrations", 60, 600, 0, 0, 0, POSE_WAVE, {}},
    {0x6000, 0x6003, "home-run run starts", 40, 600, 0, 0, 0, POSE_RUN, {}},
    {0x7000, 0x7003, "home-run run starts (pitcher's side)", 40, 600, 0, 0, 0, POSE_RUN, {}},
    {0x8000, 0x8003, "trot finishes and the line-up wave", 60, 600, 2, 0, 200, POSE_WAVE, {}},
    {0x9000, 0x9003, "strikeout reactions", 60, 600, 0, 0, 0, POSE_STAND, {}},
};
const int32_t MotionTableRows = int32_t(sizeof MotionTable / sizeof MotionTable[0]);

// Main-bank sequences no row names: ordinary 30-frame motions.
const MotionSpec MotionDefault = {0, 0xffff, "motion", 30, 600, 0, 0, 0, POSE_STAND, {}};

const MotionSpec &MOTIONTABLE_Row(uint16_t id) {
    for (int32_t i = 0; i < MotionTableRows; ++i)
        if (id >= MotionTable[i].first && id <= MotionTable[i].last) return MotionTable[i];
    return MotionDefault;
}
