/*
 * Holds the single game block and converts between its actor pointers and stored offsets.
 */
#include "league/simstate.h"

SimState SimArea;

FieldActor *SIM_Actor(uint32_t offset) { return ACTOR_AtOffset(SimArea.actors, offsetof(SimState, actors), offset); }

uint32_t SIM_ActorOffset(const FieldActor *actor) {
    return ACTOR_OffsetOf(SimArea.actors, offsetof(SimState, actors), actor);
}
