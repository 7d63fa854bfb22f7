// The overlays the ball game shows and hides by number; the in-game
// presentation draws them. Numbers are stable: replay scripts and the
// in-progress save name overlays by them.
#pragma once
#include <cstdint>

enum OverlayId : int32_t {
    OVL_DISTANCE = 0,         // home-run distance
    OVL_PITCHSELECT = 1,      // pitch selection under way (no picture)
    OVL_CONTESTBATTER = 2,    // the contest's next batter (no picture)
    OVL_RESERVED3 = 3,        // never shown
    OVL_RESERVED4 = 4,        // never shown; the field reset still waits on it
    OVL_PITCHPANEL = 5,       // pitch-selection panel
    OVL_DEFENCE = 6,          // defence settings panel
    OVL_RUNNING = 7,          // base-running settings panel
    OVL_BATTERCARD = 8,
    OVL_SUBSTITUTION = 9,
    OVL_CONTESTBOX = 10,
    OVL_HITDISTANCE = 11,
    OVL_PITCHSPEED = 12,
    OVL_CALL = 13,            // the umpire's call word
    OVL_INNING = 14,          // inning line and the due-up cards
    OVL_PITCHMARK = 15,       // pitch-selection code (no picture)
    OVL_BATTINGMARK = 16,     // batting code (no picture)
    OVL_PITCHBOX = 17,        // pitch-location box
    OVL_RESERVED18 = 18,
    OVL_WINDUPMARK = 19,      // wind-up code (no picture)
    OVL_CONTESTSTATS = 20,
    OVL_COUNT = 21,
};
static_assert(OVL_DISTANCE == 0 && OVL_BATTERCARD == 8 && OVL_SUBSTITUTION == 9 && OVL_PITCHSPEED == 12);
static_assert(OVL_CALL == 13 && OVL_INNING == 14 && OVL_PITCHBOX == 17 && OVL_CONTESTSTATS == 20);
