// Until movement orders are built nobody walks; motions with ground travel
// still carry their actor.
#include "ballgame/movement.h"

void MOVE_Tick(FieldActor *) {}
void ACTOR_ResetAll() {}
void MOVE_Setup() {}
void MOVE_Free() {}
void MOVE_LookStep(FieldActor *) {}
