// The controls' entries of the ball game's service table: polling, the
// controllers' links to actors, the questions the play asks of them and the
// network lockstep. INPUT_InstallServices merges them over the table in use
// after a game's set-up, so the scene's, the sound's and the overlays'
// entries stay; it also gives the game the sides the front end set.
#pragma once

struct GameServices;

// The table of the controls' entries (every other entry null).
const GameServices &INPUT_Services();
void INPUT_InstallServices();
