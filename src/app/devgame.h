// The development hand-over: until the front end's screens set a game up, a
// registry value names an exhibition that the stand-in main menu starts in
// place of idling, and which side a person plays in it.
#pragma once
#include <cstddef>
#include <cstdint>

struct DevGame {
    int32_t side;      // 0 home, 1 visitors, 2 no one (the computer plays both)
    int32_t home, visitors;
};

// Reads "SIDE HOME AWAY" (SIDE home, away or none; teams 0..32, not the
// same). 0 with the reason in why when the text is not such a game.
int32_t APP_ParseDevGame(const char *text, DevGame *out, char *why, size_t whysize);

// The stand-in main menu's question: 1 when the registry's "Development
// Game" names a game and it has been set up (once a run: later visits idle
// into the attract sequence); 0 without the value, or when it is bad (said
// once on stderr).
bool APP_DevGameHandOver();
// Forgets that the hand-over was made (a new run, for tests).
void APP_DevGameRearm();
