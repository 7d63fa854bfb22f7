// The bytes of the game area a drawn game may change and a headless one
// does not: every actor's head-morph cue slot, which the picture runs and no
// logic reads. Tests that compare a drawn run with a headless one clear
// exactly these in both copies first.
#pragma once
#include <cstddef>
#include <cstring>
#include <vector>

#include "ballgame/gamestate.h"

inline void maskpresentationfields(std::vector<uint8_t> &area) {
    GameState *g = reinterpret_cast<GameState *>(area.data());
    for (FieldActor &a : g->actors) std::memset(&a.anim.cue, 0, sizeof a.anim.cue);
    for (UmpireActor &u : g->umpires) std::memset(&u.anim.cue, 0, sizeof u.anim.cue);
    for (SpareFigure &f : g->figures) std::memset(&f.anim.cue, 0, sizeof f.anim.cue);
}
