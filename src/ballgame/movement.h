// Movement orders as the loop calls them: the per-tick step of each active
// field actor (before his animation advances), the reset of every actor's
// movement at game start, and the movement data freed at the end.
#pragma once

struct FieldActor;

void MOVE_Tick(FieldActor *actor);
void ACTOR_ResetAll();          // the movement part of the 20 actors
void MOVE_Setup();              // movement and the scripted actions
void MOVE_Free();
// The look step of an actor whose look bit is set.
void MOVE_LookStep(FieldActor *actor);
