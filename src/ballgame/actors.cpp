/*
 * Ties the figures of the game area to motion playback. GAME_LoadMotion puts the hooks in first,
 * then reads the banks, then gives the heads their numbers, scales and joint arrays, and frees the
 * banks again if the arrays cannot be had. Playback knows only heads, so a hook that needs an
 * actor finds him through ACTOR_OfHead. For the current pitcher, ANIM_LoadMatchup works out a bank
 * name and id, and ANIM_LoadSlotBank reads that bank unless the id stored in his head already
 * matches.
 */
#include "ballgame/actors.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ballgame/ball.h"
#include "ballgame/filewarn.h"
#include "ballgame/walls.h"
#include "ballgame/events.h"
#include "ballgame/movement.h"
#include "ballgame/services.h"
#include "data/playerdb.h"
#include "motion/banks.h"

namespace {

constexpr int32_t UMPIRESCALE = 0xe666;   // 0.9
constexpr int32_t STANDSEQ = 159;
constexpr uint32_t ACTION_BACKTORUBBER = 0x80000000u;

// Null for a roster slot at or past GAME_ROSTER; the callers then fall back on default values.
const PlayerCard *cardof(const FieldActor *a) {
    int32_t slot = ACTOR_RosterSlot(a);
    return slot < GAME_ROSTER ? &GameArea.cards[ACTOR_Side(a)][slot] : nullptr;
}

// A head without a field actor keeps the role bits it already has, since there is no card or role
// to work them out from.
uint32_t rolebits(const AnimHead *head) {
    const FieldActor *a = ACTOR_OfHead(const_cast<AnimHead *>(head));
    return a ? ANIM_RoleBits(a) : head->animFlags & ANIMF_ROLEBITS;
}

void clearmarks(AnimHead *head) {
    if (FieldActor *a = ACTOR_OfHead(head)) a->motionMarks = 0;
}

// Replaces the whole action word, so a stage such as ACTION_FALLEN ends when the queued stand
// motion begins.
void queuedstart(AnimHead *head, int32_t seq) {
    FieldActor *a = ACTOR_OfHead(head);
    if (a && seq == STANDSEQ) a->action = ACTION_STANDING;
}

void look(AnimHead *head) {
    if (FieldActor *a = ACTOR_OfHead(head))
        MOVE_LookStep(a);
    else if (head->umpire)
        MOVE_LookStepHead(head, false);
}

int32_t menuopen() { return Services.menuisopen(); }

FieldActor *currentpitcher() { return GAME_Actor(GameArea.roles.pitcher); }

}  // namespace

FieldActor *ACTOR_OfHead(AnimHead *head) {
    // Player numbers run from 1 to 20, and 0 marks umpires and spare figures. The address
    // comparison below then rejects a head that carries a valid number but is not the one inside
    // that actor.
    if (!head || head->player == 0 || head->player > 20) return nullptr;
    FieldActor *a = &GameArea.actors[head->player - 1];
    return &a->anim == head ? a : nullptr;
}

void ACTOR_InstallAnimHooks() {
    AnimGame = AnimHooks{
        .event = ANIM_DispatchEvent,
        .menuopen = menuopen,
        .wallcrossed = WALL_SegmentCrosses,
        .rolebits = rolebits,
        .queuedstart = queuedstart,
        .look = look,
        .clearmarks = clearmarks,
    };
}

uint32_t ANIM_RoleBits(const FieldActor *a) {
    const PlayerCard *card = cardof(a);
    int32_t side = ACTOR_Side(a), fielding = GameArea.status.battingside ^ 1;
    uint32_t bits = 0;
    if (card && side != fielding) {
        // Hand 1 mirrors against every pitcher, hand 2 only against a right-handed one. A missing
        // pitcher or card counts as right-handed, so hand 2 then mirrors.
        uint32_t hand = PLAYERDB_CardField(card, 7);
        const FieldActor *pitcher = currentpitcher();
        const PlayerCard *pc = pitcher ? cardof(pitcher) : nullptr;
        bool pitcherright = !pc || PLAYERDB_CardField(pc, 11) != 1;
        if (hand == 1 || (hand == 2 && pitcherright)) bits |= ANIMF_MIRROR;
    } else if (card && PLAYERDB_CardField(card, 11) == 1) {
        bits |= ANIMF_MIRROR;
    }
    if (side == fielding) {
        bits |= ANIMF_FIELDING;
        if (GAME_Actor(GameArea.roles.catcher) == a) bits |= ANIMF_CATCHER;
    }
    if (GAME_Actor(GameArea.roles.holder) == a) bits |= ANIMF_HOLDER;
    return bits;
}

void ANIM_SetRoleFlags(FieldActor *a) {
    if (!a || Services.menuisopen()) return;
    a->anim.animFlags = (a->anim.animFlags & ~ANIMF_ROLEBITS) | ANIM_RoleBits(a);
}

bool ANIM_InitActors() {
    for (int32_t k = 0; k < GAME_SIDES * GAME_FIELDSLOTS; ++k) {
        FieldActor &a = GameArea.actors[k];
        const PlayerCard *card = cardof(&a);
        // The build comes from the card's height (inches) and weight (pounds)
        // fields, not from the bits under them (team and number would make a
        // pitcher a few inches tall, releasing every pitch at his ankles).
        int32_t height = card ? int32_t(PLAYERDB_CardField(card, 4)) : 0;
        int32_t weight = card ? int32_t(PLAYERDB_CardField(card, 3)) : 0;
        int32_t hs = 0x10000, gs = 0x10000;
        BodyScalePlayer = -1;
        PLAYERDB_BodyScale(&hs, &gs, height, weight);
        // ACTOR_OfHead later turns the number k + 1 back into actor k.
        ANIM_ResetHead(&a.anim, uint32_t(k + 1), 0, 0, hs, gs, ANIM_PlayerRun(k));
    }
    for (int32_t u = 0; u < 4; ++u)
        ANIM_ResetHead(&GameArea.umpires[u].anim, 0, uint32_t(u + 1), 0, UMPIRESCALE, UMPIRESCALE, ANIM_UmpireRun(u));
    for (int32_t f = 0; f < 2; ++f)
        ANIM_ResetHead(&GameArea.figures[f].anim, 0, 0, uint32_t(f + 1), 0x10000, 0x10000, ANIM_NORUN);
    return ANIM_ReserveJoints(int32_t(ANIM_SkeletonJoints(0)));
}

int32_t GAME_LoadMotion() {
    ACTOR_InstallAnimHooks();
    if (!ANIM_LoadBanks()) return 0;
    if (!ANIM_InitActors()) {
        ANIM_FreeBanks();
        snprintf(ANIM_Error, sizeof ANIM_Error, "no memory for the joint arrays");
        return 0;
    }
    return 1;
}

int32_t ANIM_LoadSlotBank(int32_t mark, const char *file, int32_t id, int32_t slot) {
    if (slot < 0 || slot > 8) return 0;
    if (slot == 0) {
        FieldActor *pitcher = currentpitcher();
        if (!pitcher) return 0;
        pitcher->action |= ACTION_BACKTORUBBER;
        if (id != 0 && id == pitcher->anim.matchupId) return 1;   // 0 is no bank
        // Recorded before the read and set back to 0 if the read fails, so a failed bank is asked
        // for again instead of being taken as present.
        pitcher->anim.matchupId = uint16_t(id);
    }
    int32_t loaded = MOTION_LoadSlot(slot + 1, file);
    if (!loaded && slot == 0) currentpitcher()->anim.matchupId = 0;
    if (mark) Services.replaymarkstart();
    return loaded;
}

void ANIM_ClearMatchups() {
    // The id is kept per pitcher, while slot 0 holds one bank for all of them. A pitcher coming
    // back after another's bank was read would match his old id and skip the read.
    for (FieldActor &a : GameArea.actors) a.anim.matchupId = 0;
}

namespace {

// A refused matchup bank is asked for again at every batter; it is named
// once a run of the program.
void warnrefusedbank(const char *name) {
    static std::vector<std::string> warned;
    if (std::find(warned.begin(), warned.end(), name) != warned.end()) return;
    warned.emplace_back(name);
    GAME_FileWarning("%s; the pitcher throws with the deliveries already loaded", ANIM_Error);
}

}  // namespace

int32_t ANIM_LoadMatchup(int32_t mark) {
    FieldActor *pitcher = currentpitcher();
    if (!pitcher) return 0;
    char name[16];
    int32_t id;
    if (GameArea.status.contest) {
        ANIM_MatchupName(0, 6, name);
        id = 6;
    } else {
        int32_t side = ACTOR_Side(pitcher), index = GameArea.status.pitchermap[side][ACTOR_RosterSlot(pitcher) % GAME_ROSTER];
        // Without a pitching card the numbers 0 and 6 are used, the same pair as in the contest.
        const PitchingCard *card = index < GAME_PITCHERS ? &GameArea.pitchingcards[side][index] : nullptr;
        int32_t a = card ? int32_t(PLAYERDB_PitchCardField(card, 76)) : 0;
        int32_t b = card ? int32_t(PLAYERDB_PitchCardField(card, 77)) : 6;
        ANIM_MatchupName(a, b, name);
        id = ANIM_MatchupId(a, b);
        // A pitcher whose deliveries name no listed bank throws the contest's.
        bool listed = false;
        for (const char *f : MotionMatchupFiles) listed = listed || strcmp(f, name) == 0;
        if (!listed) {
            ANIM_MatchupName(0, 6, name);
            id = 6;
        }
    }
    // Emptied first so that any text found after the load belongs to this load; a failure that
    // leaves no text gives no warning.
    ANIM_Error[0] = 0;
    int32_t loaded = ANIM_LoadSlotBank(mark, name, id, 0);
    if (!loaded && ANIM_Error[0]) warnrefusedbank(name);
    return loaded;
}
