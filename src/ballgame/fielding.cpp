// Until fielding is built the fielders stand where they are placed.
#include "ballgame/fielding.h"

void FIELD_InitPositions() {}
void FIELD_InitCatchTimers() {}
void FIELD_Free() {}
void FIELDER_PeriodicDecision() {}
void FIELDER_Choose() {}
void FIELDER_HolderThrowChoice() {}
void FIELD_AssignCovers() {}

#include "ballgame/actors.h"
#include "ballgame/movement.h"

// Standing: the stand motion at the facing, unless he is told to keep moving.
void FIELDER_Stand(FieldActor *f, int32_t facing) {
    if (!f || (f->action & ACTION_BUSY)) return;
    MOVE_Clear(f);
    f->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Play(&f->anim, 159, facing, 0);
    f->action = ACTION_STANDING;
}
void FIELDER_StandFacingBall(FieldActor *f) {
    if (!f) return;
    int32_t ball[3] = {GameArea.ball.precise[0] >> 16, 0, GameArea.ball.precise[2] >> 16};
    FIELDER_Stand(f, MOVE_Direction(f->anim.pos, ball));
}
int32_t FIELDER_ThrowSpeed(const FieldActor *) { return 0x180000; }   // 24 units a tick
void FIELDER_ThrowAim(const FieldActor *, const FieldActor *target, int32_t, int32_t out[3]) {
    out[0] = target ? target->anim.pos[0] : 0;
    out[1] = 0;
    out[2] = target ? target->anim.pos[2] : 0;
}
void TAG_ForceCheck(FieldActor *) {}
int32_t FIELDER_ThrowQuality() { return 0; }
void FIELD_PlaceFielders(int32_t) {}
void FIELD_LeaveTheField(int32_t) {}
// Nobody walks yet, so nobody is kept waiting for the field to clear.
int32_t FIELD_AllOffField() { return 1; }
