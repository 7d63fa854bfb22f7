/*
 * Answers questions about a controller by masking its held and pressed bits with a table chosen by
 * device kind, and by cutting its direction into eighths, quarters or bases. The actor calls first
 * find the record through the actor's controller link. INPUT_TestKind is the door to the numbered
 * conditions: it turns away a null record, which the five test functions behind it read without
 * checking. Some conditions return the matching bits rather than 1, so callers should test only
 * for zero or non-zero.
 */
#include "ingame/pad.h"

#include "ballgame/atbat.h"
#include "data/nvram.h"

namespace {

// Scheme masks: the common table, and kind 3's (the few-button sticks).
const uint32_t CommonScheme[32] = {
    0x20,  0xA0,  0x80,  0x100, 0x3000, 0x800, 0x10,  0x40,  0x10,  0x1,   0x2,
    0x200, 0x400, 0x10,  0x40,  0x870,  0x40,  0x800, 0x10,  0x200, 0x400, 0x20,
    0x800, 0x10,  0x40,  0x200, 0x400,  0,     0x20,  0x2000, 0x20, 0x800,
};
// Both tables are read by the same index, so a change has to keep them in step. Held bits masked
// with a 0 entry give 0, so conditions 28, 31 and 42 cannot hold for kind 3.
const uint32_t FewButtonScheme[32] = {
    0x40,  0xA0,  0x80,  0x100, 0x3000, 0,     0x10,  0,     0x20,  0x1,   0x20,
    0x200, 0x400, 0x10,  0x20,  0x10,   0x20,  0x10,  0x40,  0x200, 0x400, 0x20,
    0,     0x10,  0x20,  0x8,   0x4,    0,     0x20,  0x2000, 0x20, 0x10,
};
const uint32_t PitchMasks[4] = {0x800, 0x40, 0x10, 0x20};
const uint32_t FewButtonPitchMasks[4] = {0x1, 0x8, 0x2, 0x4};

int32_t zeroheading() { return 0; }

const uint32_t *masksof(const ControllerRecord *c) { return INPUT_SchemeMasks(c->kind); }

// The actor of the record, null when none or not one of the field actors.
const FieldActor *actorof(const ControllerRecord *c) { return GAME_Actor(c->actor); }

}  // namespace

int32_t (*INPUT_PadHeading)() = zeroheading;

const uint32_t *INPUT_SchemeMasks(int32_t kind) { return kind == 3 ? FewButtonScheme : CommonScheme; }

uint32_t INPUT_PitchButtonMask(int32_t slot) { return slot >= 0 && slot < 4 ? PitchMasks[slot] : 0; }

// A full turn is 0x400. Adding half a step before masking rounds to the nearest eighth and wraps
// at the top: 0x50 gives 0x80, and 0x3D0 gives 0.
int32_t INPUT_Dir8(int32_t d) { return d == PAD_NODIR ? PAD_NODIR : (d + 0x40) & 0x380; }
int32_t INPUT_DirSector(int32_t d) { return d == PAD_NODIR ? 8 : ((d + 0x40) & 0x3FF) >> 7; }
int32_t INPUT_Dir4(int32_t d) { return d == PAD_NODIR ? PAD_NODIR : (d + 0x80) & 0x300; }

ControllerRecord *INPUT_RecordOf(const FieldActor *actor) {
    if (!actor || actor->controller < 1 || actor->controller > 8) return nullptr;
    return &GameArea.controllers[actor->controller - 1];
}

int32_t INPUT_CtrlDir(const ControllerRecord *c) { return c ? c->direction : PAD_NODIR; }

int32_t INPUT_CtrlViewDir(const ControllerRecord *c) {
    // No direction has to be caught before the mask, which would turn 0x400 less a heading of 0
    // into direction 0. The mask also wraps a negative difference: 0x40 less 0x100 gives 0x340.
    if (!c || c->direction >= PAD_NODIR) return PAD_NODIR;
    return (c->direction - INPUT_PadHeading()) & 0x3FF;
}

// Maps the raw stick quarter to a base, without the camera heading. Home is 0, so a caller must
// compare with PAD_NOBASE rather than test for zero.
int32_t INPUT_BaseHeld(const ControllerRecord *c) {
    if (!c) return PAD_NOBASE;
    switch (INPUT_Dir4(c->direction >= PAD_NODIR ? PAD_NODIR : c->direction)) {
    case 0x100: return 1;
    case 0x000: return 2;
    case 0x300: return 3;
    case 0x200: return 0;
    default: return PAD_NOBASE;
    }
}

int32_t INPUT_ButtonClassOf(const ControllerRecord *c) {
    if (!c) return 0;
    const uint32_t *m = masksof(c);
    return c->pressed & (m[31] | m[9] | m[10] | m[11] | m[12]) ? 2 : 1;
}

int32_t INPUT_PitchChoiceOf(const ControllerRecord *c) {
    if (!c) return PAD_NOPITCH;
    int32_t types[4] = {0, 0, 0, 0};
    int32_t n = ATBAT_PitcherRepertoire(types);
    return INPUT_PitchChoiceFrom(c, types, n);
}

int32_t INPUT_PitchChoiceFrom(const ControllerRecord *c, const int32_t types[4], int32_t n) {
    if (!c || n <= 0) return PAD_NOPITCH;
    if (n > 4) n = 4;
    uint32_t h;
    const uint32_t *masks;
    if (c->kind == 3) {
        h = c->held & PAD_DIRBITS;
        if (!h) return PAD_NOPITCH;
        masks = FewButtonPitchMasks;
    } else {
        h = c->held & masksof(c)[15];
        masks = PitchMasks;
    }
    // The lowest slot wins when several buttons are held: on the common scheme 0x40 with 0x10
    // gives slot 1. A button beyond the repertoire is ignored, so 0x20 alone with three types
    // gives PAD_NOPITCH.
    for (int32_t k = 0; k < n; ++k)
        if (masks[k] & h) return types[k];
    return PAD_NOPITCH;
}

int32_t INPUT_ActorDir(const FieldActor *a) { return INPUT_CtrlDir(INPUT_RecordOf(a)); }
// The result is turned by the camera heading but not rounded to an eighth.
int32_t INPUT_ActorDir8(const FieldActor *a) { return INPUT_CtrlViewDir(INPUT_RecordOf(a)); }
int32_t INPUT_BaseChoice(const FieldActor *a) { return INPUT_BaseHeld(INPUT_RecordOf(a)); }
int32_t INPUT_ButtonClass(const FieldActor *a) { return INPUT_ButtonClassOf(INPUT_RecordOf(a)); }
int32_t INPUT_PitchChoice(const FieldActor *a) { return INPUT_PitchChoiceOf(INPUT_RecordOf(a)); }

// Only the low bytes are compared. Without a controller the answer is yes just for PAD_NOBASE.
int32_t INPUT_IsBaseChoice(const FieldActor *a, int32_t base) {
    const ControllerRecord *c = INPUT_RecordOf(a);
    if (!c) return int8_t(base) == PAD_NOBASE;
    return int8_t(INPUT_BaseHeld(c)) == int8_t(base);
}

int32_t INPUT_Test(const ControllerRecord *c, int32_t condition) {
    const uint32_t *m = masksof(c);
    uint32_t p = c->pressed & 0xFFFF, h = c->held & 0xFFFF, hm = h & PAD_MODIFIERS;
    // Equality over the modifier group means the others must be up: 0x1200 is neither first nor
    // second.
    bool first = hm == PAD_M3, second = hm == PAD_M4;
    // Conditions 4..20: a modifier held alone and one button pressed.
    static const struct { int8_t condition; bool second; uint16_t bit; } Shortcuts[] = {
        {4, false, 0x10},  {5, false, 0x800}, {6, false, 0x40},  {8, false, 0x1},   {9, false, 0x2},
        {10, false, 0x8},  {11, false, 0x4},  {12, false, 0x800}, {13, true, 0x1},  {14, true, 0x2},
        {15, true, 0x8},   {16, true, 0x4},   {17, true, 0x800}, {18, true, 0x20},  {19, true, 0x40},
        {20, true, 0x10},
    };
    for (const auto &s : Shortcuts)
        if (s.condition == condition) return (s.second ? second : first) && (p & s.bit) ? 1 : 0;
    switch (condition) {
    case 1: return (p & ~PAD_DIRBITS) == m[0] && (h & ~PAD_DIRBITS) == m[0];
    case 2: return h == m[1];
    case 3: return first;
    case 7: return first || second;
    // From here to 25 the whole pressed word must equal the one button, so a direction pressed in
    // the same read spoils the match.
    case 21: return p == 0x10;
    case 22: return p == 0x20;
    case 23: return p == 0x40;
    case 24: return p == 0x800;
    case 25: return p == m[2];
    case 26: return INPUT_IsLocalController(c->index & 0xF) && p == m[3];
    case 27: return int32_t(p & 0x870);
    default: return 0;
    }
}

int32_t INPUT_TestFielding(const ControllerRecord *c, int32_t condition) {
    const uint32_t *m = masksof(c);
    uint32_t h = c->held & 0xFFFF;
    const FieldActor *holder = GAME_Actor(GameArea.roles.holder);
    bool holds = holder && actorof(c) == holder;
    bool viewdir = INPUT_CtrlViewDir(c) != PAD_NODIR;
    switch (condition) {
    case 28: return holds ? int32_t(h & m[5]) : 0;
    case 29: return holds ? int32_t(h & m[6]) : 0;
    case 30: return holds ? 0 : (h & m[8]) != 0;
    case 31: return holds ? int32_t(h & m[7]) : (h & m[7]) != 0;
    case 32:
        if (!holds) return viewdir;
        if (h & m[7]) return 0;
        // A throw fielding has already started for the holder: only the stick counts.
        if (GameArea.field.throwby && GameArea.field.throwby == 1 + (holder - GameArea.actors)) return viewdir;
        // Until throwby names the holder, the buttons of conditions 28 and 29 suppress this one,
        // so a held button and the stick do not both count.
        if (h & (m[5] | m[6])) return 0;
        return viewdir;
    default: return 0;
    }
}

int32_t INPUT_TestRunning(const ControllerRecord *c, int32_t condition) {
    const uint32_t *m = masksof(c);
    uint32_t h = c->held & 0xFFFF;
    int32_t b = INPUT_BaseHeld(c);
    // Drops the directions, 0x800 and the two buttons of conditions 33 and 34. With the common
    // scheme k is 0xF7A0, so holding any of those does not spoil conditions 50 and 51.
    uint32_t k = ~(m[14] | m[13] | 0x080Fu) & 0xFFFF;
    switch (condition) {
    case 33: return int32_t(h & m[14]);
    case 34: return int32_t(h & m[13]);
    case 48: return h == m[11];
    case 49: return h == m[12];
    case 50: return (h & k) == m[27] && b != PAD_NOBASE;
    case 51: return (h & k) == m[28] && b != PAD_NOBASE && b != 0;
    case 52:
    case 53: {
        const FieldActor *a = actorof(c);
        if (!a) return 0;
        int32_t current = a->base;
        // Home is 0 on the stick but 4 as a next base, so a runner on 3 pointing home compares 4
        // with 3 + 1.
        if (condition == 52) return INPUT_TestKind(c, TEST_RUNNING, 50) && (b == 0 ? 4 : b) == current + 1;
        return INPUT_TestKind(c, TEST_RUNNING, 51) && b == current;
    }
    default: return 0;
    }
}

int32_t INPUT_TestPitching(const ControllerRecord *c, int32_t condition) {
    const uint32_t *m = masksof(c);
    uint32_t p = c->pressed & 0xFFFF, h = c->held & 0xFFFF;
    switch (condition) {
    case 35:
        // Kind 3 needs its button held together with a direction, since INPUT_PitchChoiceFrom
        // reads the slot from the direction; other kinds need a fresh press.
        if (c->kind == 3) return (h & ~PAD_DIRBITS) == m[15] && (h & PAD_DIRBITS);
        return int32_t(p & m[15]);
    case 36: return (h & 0xF9F0) == m[16];
    case 37: return (h & 0xF9F0) == m[17];
    case 38: return INPUT_BaseHeld(c) != PAD_NOBASE && (h & m[18]);
    case 39: return h == m[19];
    case 40: return h == m[20];
    case 41: return int32_t(h & m[21]);
    default: return 0;
    }
}

int32_t INPUT_TestBatting(const ControllerRecord *c, int32_t condition) {
    const uint32_t *m = masksof(c);
    // Conditions 42 to 45 refuse while PAD_M3 is held, the modifier that INPUT_Test's first group
    // of shortcuts uses.
    uint32_t h = c->held & 0xFFFF, x = h & 0x1000;
    int32_t b = INPUT_BaseHeld(c);
    switch (condition) {
    case 42: return (h & m[22]) && !x;
    case 43: return (h & m[24]) && !x;
    case 44: return (h & m[23]) == m[23] && !x;
    case 45: return (h & m[29]) && !(h & ~(m[24] | m[29] | PAD_DIRBITS)) && !x;
    case 46: return (h & ~PAD_DIRBITS) == m[25];
    case 47: return (h & ~PAD_DIRBITS) == m[26];
    case 49: return b == 1 && !(h & ~PAD_DIRBITS);
    case 50: return (h & ~(m[22] | m[23] | m[24] | PAD_DIRBITS)) == m[27] && b != PAD_NOBASE && b != 1;
    case 54: return (h & ~PAD_DIRBITS) == m[30] && b != PAD_NOBASE && b != 1;
    default: return 0;
    }
}

// Condition numbers count per kind: 49 and 50 mean one thing for running and another for batting.
int32_t INPUT_TestKind(const ControllerRecord *c, int32_t kind, int32_t condition) {
    if (!c) return 0;
    switch (kind) {
    case TEST_GENERAL: return INPUT_Test(c, condition);
    case TEST_FIELDING: return INPUT_TestFielding(c, condition);
    case TEST_RUNNING: return INPUT_TestRunning(c, condition);
    case TEST_PITCHING: return INPUT_TestPitching(c, condition);
    case TEST_BATTING: return INPUT_TestBatting(c, condition);
    default: return 0;
    }
}

int32_t INPUT_AnySide(int32_t side, int32_t kind, int32_t condition) {
    for (int32_t i = 0; i < 8; ++i) {
        if (side != -1 && GameArea.status.controllersides[i] != side) continue;
        if (INPUT_TestKind(&GameArea.controllers[i], kind, condition)) return 1;
    }
    return 0;
}

int32_t INPUT_SideHuman(int32_t side) {
    for (uint8_t s : GameArea.status.controllersides)
        if (s == side) return 1;
    return 0;
}

int32_t INPUT_SideHasController(int32_t side) { return INPUT_SideHuman(side); }

// True when any controller plays for the actor's side, even if none is linked to this actor.
int32_t INPUT_ActorIsHuman(const FieldActor *a) { return a ? INPUT_SideHuman(ACTOR_Side(a)) : 0; }

int32_t INPUT_SkillLevel(const FieldActor *a) {
    if (!a) return 1;
    uint32_t options = GameSetupBlock.options;
    if (INPUT_ActorIsHuman(a)) return int32_t(options >> 9 & 3);
    // These two option bits count downwards: 0 gives 2 and 3 gives -1, while the human bits above
    // are returned as they are, 0 to 3.
    return 2 - int32_t(options >> 11 & 3);
}

// The index wraps at 8, so 9 reads record 1. INPUT_HeldMask instead takes an index outside 0 to 7
// as a scan of the controllers whose side is not 2.
int32_t INPUT_HeldOf(int32_t i) { return int32_t(GameArea.controllers[i & 7].held); }
int32_t INPUT_DirOf(int32_t i) { return GameArea.controllers[i & 7].direction; }
int32_t INPUT_DeviceKind(int32_t i) { return GameArea.controllers[i & 7].kind; }
int32_t INPUT_MarkerIndex(int32_t i) { return GameArea.controllers[i & 7].index >> 4 & 0xF; }

uint32_t INPUT_HeldMask(uint32_t mask, int32_t i) {
    if (i >= 0 && i < 8) return GameArea.controllers[i].held & mask;
    for (int32_t c = 0; c < 8; ++c)
        if (GameArea.status.controllersides[c] != 2 && (GameArea.controllers[c].held & mask)) return 1;
    return 0;
}

void INPUT_ClearEdges(ControllerRecord *c, int32_t what) {
    // The held bits stay, so the button still counts as down but no longer as newly pressed.
    if (c && what == 1) c->pressed &= ~masksof(c)[0];
}
