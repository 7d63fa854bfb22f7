/*
 * Holds the one game area and converts between field-actor pointers and the byte offsets stored in
 * it, with 0 meaning no actor in both directions.
 */
#include "ballgame/gamestate.h"

GameState GameArea;

namespace {
constexpr uint32_t ACTORS = GAME_SIDES * GAME_FIELDSLOTS;
}

FieldActor *ACTOR_AtOffset(FieldActor *actors, uint32_t first, uint32_t offset) {
    if (offset == 0 || offset < first || offset >= first + ACTORS * sizeof(FieldActor)) return nullptr;
    // An offset within the array but between two records, such as first + 4, is refused too.
    if ((offset - first) % sizeof(FieldActor) != 0) return nullptr;
    return &actors[(offset - first) / sizeof(FieldActor)];
}

uint32_t ACTOR_OffsetOf(const FieldActor *actors, uint32_t first, const FieldActor *actor) {
    if (actor < actors || actor >= actors + ACTORS) return 0;
    return uint32_t(first + size_t(actor - actors) * sizeof(FieldActor));
}

FieldActor *GAME_Actor(uint32_t offset) { return ACTOR_AtOffset(GameArea.actors, offsetof(GameState, actors), offset); }

uint32_t GAME_ActorOffset(const FieldActor *actor) {
    return ACTOR_OffsetOf(GameArea.actors, offsetof(GameState, actors), actor);
}
