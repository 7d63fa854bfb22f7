/*
 * Gives the frame events of animation sequences their effects on the game: marks on the actor, the
 * toss and the pitch release, the start of the batter's run, sounds, overlay text and dust.
 * EVENTS_Install fills the handler table and has to run first, because the dispatcher passes over
 * empty entries. For a filled entry the dispatcher looks up the actor of the head and hands both
 * to the handler. Several handlers then compare that actor with the roles held in GameArea at that
 * moment, so one sequence can have different effects on different actors.
 */
#include "ballgame/events.h"

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/ball.h"
#include "ballgame/movement.h"
#include "ballgame/random.h"
#include "ballgame/overlayid.h"
#include "ballgame/services.h"

AnimEventHandler AnimEvents[ANIM_EVENTS];

void ANIM_DispatchEvent(AnimHead *head, int32_t id) {
    // The range test comes first because the id is then used directly as a table index.
    if (id < 0 || id >= ANIM_EVENTS || !AnimEvents[id]) return;
    AnimEvents[id](ACTOR_OfHead(head), head);
}

namespace {

constexpr int32_t SEQ_CATCHERUP = 158;

FieldActor *role(uint32_t offset) { return GAME_Actor(offset); }
// The null test keeps a null actor from matching a role lookup that itself gives null.
bool isholder(const FieldActor *a) { return a && role(GameArea.roles.holder) == a; }
bool isbatter(const FieldActor *a) { return a && role(GameArea.roles.batter) == a; }
void mark(FieldActor *a, uint16_t bits) {
    if (a) a->motionMarks |= bits;
}


void lookoff(FieldActor *a, AnimHead *) {
    if (!a) return;
    a->motionMarks &= uint16_t(~MARK_4);
    // Clears the low three look bits and keeps the higher ones, so 0x0F becomes 0x08.
    a->anim.lookFlags &= uint8_t(~7);
}
void holderclear4(FieldActor *a, AnimHead *) {
    if (isholder(a)) a->motionMarks &= uint16_t(~MARK_4);
}
void set4(FieldActor *a, AnimHead *) { mark(a, MARK_4); }
void set5(FieldActor *a, AnimHead *) { mark(a, MARK_5); }
void catcherup(FieldActor *a, AnimHead *) {
    if (!a || role(GameArea.roles.catcher) != a || !isholder(a)) return;
    a->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Play(&a->anim, SEQ_CATCHERUP, ANIM_KEEPFACING, 0);
}
void battossorready1(FieldActor *a, AnimHead *) {
    // Two independent tests, not a choice: the toss depends on the batter role and the mark on
    // holding the ball.
    if (isbatter(a)) BAT_TossStart(a);
    if (isholder(a)) mark(a, MARK_THROWREADY1);
}
void holderready0(FieldActor *a, AnimHead *) {
    if (isholder(a)) mark(a, MARK_THROWREADY0);
}
void release(FieldActor *a, AnimHead *h) {
    if (isbatter(a)) {
        BAT_TossStart(a);
        return;
    }
    FieldActor *pitcher = role(GameArea.roles.pitcher);
    // The shift accepts sequences 0x1000 to 0x1FFF. Any other sequence, or a pitcher without the
    // ball, falls through to clearing the marks.
    if (a && a == pitcher && isholder(pitcher) && (h->seq >> 12) == 1) {
        ACTION_PitcherRelease(h);
        return;
    }
    if (a) a->motionMarks = 0;
}
void batterrunstart(FieldActor *a, AnimHead *h) {
    // Runs before the actor test, so the trail stops even when no run is started.
    Services.trailstop();
    if (!a || !(a->action & 1u << 18)) return;
    // Moves the actor by the root offset divided by 128 before the run starts from there; an
    // offset of 1280 gives 10 units.
    a->anim.pos[0] += h->rootOffset[0] >> 7;
    a->anim.pos[2] += h->rootOffset[2] >> 7;
    a->anim.animFlags &= ~ANIMF_FROZEN;
    ACTION_BatterRunStart(h);
}
// The delivery's stage mark: the pitcher who is delivering the ball he holds
// is now at the release point, which lets the at-bat code release the pitch
// (two frames later event 10 lets the ball go).
void atreleasepoint(FieldActor *a, AnimHead *) {
    FieldActor *pitcher = role(GameArea.roles.pitcher);
    if (a && a == pitcher && isholder(a) && a->action == ACTION_DELIVERING) a->action = ACTION_ATRELEASE;
}
void sound57(FieldActor *, AnimHead *) { SOUND_CueAnim15(); }
void sound61(FieldActor *, AnimHead *) { SOUND_CueBatter61(); }
void sound60(FieldActor *, AnimHead *) { SOUND_CueBatter60(); }
void sound59(FieldActor *, AnimHead *) { SOUND_CueBatter59(); }
void burst(FieldActor *, AnimHead *) { SOUND_OnBurstEffect(); }
// Draws once from the game's generator: drawn and headless games draw alike.
void draw(FieldActor *, AnimHead *) { (void)RAND_Get(); }
// The four cue handlers differ just in the script number they pass here.
void cue8(AnimHead *h, int32_t script) { Services.startcue(h, 8, script); }
void cue10(FieldActor *, AnimHead *h) { cue8(h, 10); }
void cue9(FieldActor *, AnimHead *h) { cue8(h, 9); }
void cue12(FieldActor *, AnimHead *h) { cue8(h, 12); }
void cue11(FieldActor *, AnimHead *h) { cue8(h, 11); }
void sound42(FieldActor *, AnimHead *) { SOUND_MotionCue(42); }   // a motion's own sound cue
void sound46(FieldActor *, AnimHead *) { SOUND_CueBatter46(); }
void crowd(FieldActor *, AnimHead *h) {
    SOUND_OnActorCue(h->pos);
    SOUND_CueActor45(h->pos);
}
// Uses neither argument, so it also works for an umpire, whose actor is null.
void callout(FieldActor *, AnimHead *) {
    Services.overlaytext(OVL_CALL, "Out");
    SOUND_UmpireOut();
}
void callsafe(FieldActor *, AnimHead *) {
    Services.overlaytext(OVL_CALL, "Safe");
    SOUND_UmpireSafe();
}
void soundball(FieldActor *, AnimHead *) { SOUND_CueBall46(); }
void sound62(FieldActor *, AnimHead *h) { SOUND_CueActor62(h->pos); }
void sound45(FieldActor *, AnimHead *h) { SOUND_CueActor45(h->pos); }
void dustfoot(FieldActor *, AnimHead *h) {
    int32_t left[3], right[3];
    if (!ANIM_JointPos(h, 15, left) || !ANIM_JointPos(h, 18, right)) return;
    // Takes the left joint when its middle coordinate is at least 8 above the right one: 10
    // against 2 picks left, 9 against 2 picks right.
    Services.particlestart(3, left[1] >= right[1] + 8 ? left : right, 0);
}
void dustbody(FieldActor *, AnimHead *h) {
    int32_t chest[3];
    if (!ANIM_JointPos(h, 2, chest)) return;
    // Adds a quarter turn, wraps at 1024 and scales to 65536 per circle: facing 900 gives 132,
    // then 8448.
    Services.particlestart(0, chest, ((h->facing + 256) & 1023) * 64);
}

}  // namespace

void EVENTS_Install() {
    // Clearing first makes a repeated install give the same table. The ids left empty are 6, 7,
    // 13, 27, 32, 33 and 40 to 43.
    for (AnimEventHandler &e : AnimEvents) e = nullptr;   // 6, 7, 12.. spare ids do nothing
    AnimEvents[0] = lookoff;
    AnimEvents[1] = holderclear4;
    AnimEvents[2] = set4;
    AnimEvents[3] = catcherup;
    AnimEvents[4] = battossorready1;
    AnimEvents[5] = holderready0;
    AnimEvents[8] = set4;
    AnimEvents[9] = set5;
    AnimEvents[10] = release;
    AnimEvents[11] = batterrunstart;
    AnimEvents[12] = atreleasepoint;
    AnimEvents[14] = set5;
    AnimEvents[15] = sound57;
    AnimEvents[16] = sound61;
    AnimEvents[17] = sound60;
    AnimEvents[18] = sound59;
    AnimEvents[19] = burst;
    AnimEvents[20] = draw;
    AnimEvents[21] = cue10;
    AnimEvents[22] = sound42;
    AnimEvents[23] = sound46;
    AnimEvents[24] = crowd;
    AnimEvents[25] = callout;
    AnimEvents[26] = cue9;
    AnimEvents[28] = callsafe;
    AnimEvents[29] = soundball;
    AnimEvents[30] = sound62;
    AnimEvents[31] = sound45;
    AnimEvents[34] = dustfoot;
    AnimEvents[35] = cue12;
    AnimEvents[36] = cue11;
    AnimEvents[37] = AnimEvents[38] = AnimEvents[39] = dustbody;
}
