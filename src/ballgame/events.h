// The animation events: each frame event of a playing sequence calls the
// handler of its id with the field actor (null for an umpire or a spare
// figure) and the head. Ids at or above ANIM_EVENTS are swallowed; an empty
// entry does nothing. The event code fills the table.
#pragma once
#include <cstdint>

struct AnimHead;
struct FieldActor;

constexpr int32_t ANIM_EVENTS = 44;
using AnimEventHandler = void (*)(FieldActor *actor, AnimHead *head);
extern AnimEventHandler AnimEvents[ANIM_EVENTS];

void ANIM_DispatchEvent(AnimHead *head, int32_t id);
