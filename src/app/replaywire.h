// The instant replay's hooks into the scene: the director's cameras and the
// scene's questions about the replay, filled where both modules are seen.
#pragma once

// Fills the replay's and the director's hook tables with the scene's calls
// and the scene's replay hooks with the director's answers, and puts the
// replay's entries into the ball game's service table.
void APP_WireReplay();
