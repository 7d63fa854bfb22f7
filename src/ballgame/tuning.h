// The ball game's tuning table: every constant of the played game that was
// moved away from the model's original value so that computer-against-
// computer games total like a real league's (runs, hits, home runs, walks,
// strikeouts, doubles, pitches a plate appearance, nine-inning games). Each
// entry is named, says what it scales, and carries the model's original
// value; no other file holds a tuned copy. The generated data tunes the
// rest (the motion set's contact window, tools/lib/motiontable.cpp).
#pragma once
#include <cstdint>

// 16.16 factors and 1/32768 chances.
struct BallTuning {
    // The batted ball's launch speed, on the speed the ratings, the pitch
    // speed, the swing's timing and the sweet spot give (before the batted
    // kind's clamp). Model's original value 1.0 (65536).
    int32_t launchspeed;
    // The air's drag on a batted ball in flight (the park's drag factor).
    // Model's original value 1.0 (65536).
    int32_t batteddrag;
    // How deep the outfielders play: every outfield alignment spot is
    // pushed out from home plate by this factor, and none stands deeper
    // than outfieldlimit (field units; 5760 is 360 feet, inside every
    // park's fence). Model's original values 1.0 (65536) and no limit.
    int32_t outfielddepth;
    int32_t outfieldlimit;
    // The computer pitcher's chance (of 32768) of aiming a pitch at one of
    // the eight cells well outside the zone in an ordinary count (the
    // three-ball counts keep their own rule). Model's original value 0.
    int32_t aimoutside;
    // The computer batter's take threshold (the chance that he lets a pitch
    // go by rises with how far from the zone's middle he judges it).
    // Model's original value 1.0 (65536).
    int32_t takethreshold;
    // With two strikes, the take threshold is further multiplied by this
    // (the model halved it only at the hardest computer setting and left
    // it whole, 1.0, at the others).
    int32_t twostriketake;
    // How far below the computed aim point the pitch is aimed, in field
    // units (the pitch carries above a straight aim on its way in).
    // Model's original value 0.
    int32_t pitchaimdrop;
    // How fast the runners run, and so reckon they run: a factor on the
    // runner's gait, which takes half the rate his speed rating and the
    // gait's bonus give. Model's original value 1.0 (65536).
    int32_t runnerpace;
    // Added to the ticks a runner on a batted ball wants in hand over the
    // defence before he takes the next base (negative is bolder; with the
    // model's margin the batter all but never stretched a hit into a
    // double). Model's original value 0.
    int32_t advancemargin;
};

inline constexpr BallTuning BallTune = {
    /* launchspeed   */ 108134,  // 1.65
    /* batteddrag    */ 131072,  // 2.0
    /* outfielddepth */ 85197,   // 1.3
    /* outfieldlimit */ 5760,    // 360 feet
    /* aimoutside    */ 12124,   // 37%
    /* takethreshold */ 91750,   // 1.4
    /* twostriketake */ 19661,   // 0.3
    /* pitchaimdrop  */ 14,
    /* runnerpace    */ 81920,   // 1.25
    /* advancemargin */ -40,
};
