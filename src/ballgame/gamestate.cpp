#include "ballgame/gamestate.h"

GameState GameArea;

FieldActor *GAME_Actor(uint32_t offset) {
    constexpr uint32_t first = offsetof(GameState, actors);
    if (offset < first || offset >= first + sizeof GameArea.actors) return nullptr;
    if ((offset - first) % sizeof(FieldActor) != 0) return nullptr;
    return &GameArea.actors[(offset - first) / sizeof(FieldActor)];
}

uint32_t GAME_ActorOffset(const FieldActor *actor) {
    if (actor < GameArea.actors || actor >= GameArea.actors + GAME_SIDES * GAME_FIELDSLOTS) return 0;
    return uint32_t(offsetof(GameState, actors) + size_t(actor - GameArea.actors) * sizeof(FieldActor));
}
