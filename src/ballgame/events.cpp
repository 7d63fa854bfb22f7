#include "ballgame/events.h"

#include "ballgame/actors.h"

AnimEventHandler AnimEvents[ANIM_EVENTS];

void ANIM_DispatchEvent(AnimHead *head, int32_t id) {
    if (id < 0 || id >= ANIM_EVENTS || !AnimEvents[id]) return;
    AnimEvents[id](ACTOR_OfHead(head), head);
}
