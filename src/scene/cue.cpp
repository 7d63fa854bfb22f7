/*
 * Runs token scripts that step an actor's model through the frames of a morph animation.
 * ANIM_RunCues advances the slot of each active field actor by one state per call: reading
 * commands, waiting, or moving the frame up or down. A read goes on until a command starts a wait
 * or a movement, and when that finishes the slot returns to reading. The script position is kept
 * as raw bytes in the slot, and the script bank is registered on first use.
 */
#include "scene/cue.h"

#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "motion/anim.h"
#include "motion/banks.h"
#include "motion/modelfile.h"
#include "scene/scene.h"
#include "tokscript/tokscript.h"

// May be null, in which case a script's sound command is passed over and reading goes on.
void (*CueSound)(int32_t patch);

// The first three words are the commands' argument counts as bytes (select
// takes two, the others one); the scripts follow.
const uint16_t ModelsBankWords[CUE_MODELSWORDS] = {
    0x0102, 0x0101, 0x0101, 0x8050, 0x0000, 0x804F, 0x0000, 0x8058, 0x001E, 0x804F, 0x0001, 0x8056, 0x0002, 0x8059,
    0x805B, 0x8045, 0x8056, 0x0006, 0x0002, 0x8057, 0x0005, 0x000F, 0x8058, 0x005F, 0x8056, 0x0003, 0x8056, 0x0002,
    0x8059, 0x8058, 0x003C, 0x8056, 0x0004, 0x0000, 0x0003, 0x8057, 0x000F, 0x0019, 0x0001, 0xFFFE, 0x8056, 0x0002,
    0x8059, 0x8058, 0x004B, 0x8056, 0x0005, 0x0000, 0x0002, 0x8057, 0x000F, 0x0019, 0x0001, 0xFFFE, 0x8056, 0x0002,
    0x8059, 0x0000, 0x0001, 0x8057, 0x000F, 0x0019, 0x0001, 0xFFFE, 0x8056, 0x0002, 0x8059, 0x0002, 0x8057, 0x001E,
    0x0078, 0x805B, 0x8046, 0x8056, 0x0007, 0x0000, 0x0000, 0x0014, 0x0001, 0xFFFE, 0x8058, 0x0050, 0x8056, 0x0006,
    0x8050, 0x0001, 0x0000, 0x0006, 0x000F, 0x0001, 0x0003, 0x8056, 0x0006, 0x8059, 0x0000, 0x0006, 0x000F, 0x0005,
    0x0003, 0x0001, 0x0005, 0x0004, 0x0003, 0x8058, 0x0046, 0x8056, 0x0006, 0x8050, 0x0000, 0x0004, 0xFFFE, 0x8056,
    0x0006, 0x8059, 0x0000, 0x0005, 0x000F, 0x0001, 0x0007, 0x0002, 0x0064, 0x0004, 0xFFFE, 0x8056, 0x0002, 0x8059,
    0x0000, 0x0007, 0x0023, 0x0001, 0xFFFE, 0x0002, 0x0014, 0x8056, 0x0002, 0x8059, 0x0000, 0x0005, 0x000F, 0x0001,
    0x0008, 0x0002, 0x003C, 0x0004, 0xFFFE, 0x8056, 0x0002, 0x8059, 0x0000, 0x0004, 0x000F, 0x0001, 0xFFFE, 0x0002,
    0x0014, 0x8056, 0x0002, 0x8059, 0x0000, 0x0006, 0x000F, 0x0001, 0x0004, 0x0002, 0x0064, 0x0004, 0xFFFE, 0x8056,
    0x0002, 0x8059, 0x8059, 0x8059,
};

namespace {

TokScriptBank ModelsBank;
uint8_t ModelsArgs[6];
int16_t ModelsTokens[CUE_MODELSWORDS - 3];

// The slot holds the cursor as plain bytes, so it is copied out and back with memcpy rather than
// cast, which avoids alignment and aliasing trouble. A change to the copy is lost unless
// storecursor follows.
TokScriptCursor cursorof(const AnimCueSlot &s) {
    TokScriptCursor c;
    static_assert(sizeof c <= sizeof s.cueCursor);
    std::memcpy(&c, s.cueCursor, sizeof c);
    return c;
}
void storecursor(AnimCueSlot &s, const TokScriptCursor &c) { std::memcpy(s.cueCursor, &c, sizeof c); }

const uint8_t *morphfile(uint32_t *size) {
    *size = 0;
    return ANIM_MorphFile(size);
}

// Without a morph file there are 0 entries, so a select command fails and ends the script.
uint32_t entries(int32_t set) {
    uint32_t size;
    const uint8_t *m = morphfile(&size);
    return m ? MOTION_MorphEntries(m, set) : 0;
}

// Index of the last frame, or -1 when there is none. It is capped at 127 because the target is
// stored in a signed byte: 10 frames give 9, 200 give 127.
int32_t lastframe(int32_t set, int32_t entry) {
    uint32_t size;
    const uint8_t *m = morphfile(&size);
    if (!m || entry < 0) return -1;
    const uint32_t n = MOTION_MorphFrames(m, set, uint32_t(entry));
    return n == 0 ? -1 : n > 128 ? 127 : int32_t(n) - 1;
}

int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Resets the caller's copy of the cursor; readcommands stores it back on its way out. In the ended
// state the slot is no longer stepped.
void endscript(AnimCueSlot &s, TokScriptCursor &c) {
    TOKSCRIPT_ResetCursor(&c);
    s.cueState = CUE_ENDED;
}

void readcommands(AnimCueSlot &s, int32_t set, const TokScriptBank *bank) {
    if (!bank) return;
    TokScriptCursor c = cursorof(s);
    // A script may select and show without ever waiting: the commands read
    // in one frame are bounded.
    for (int32_t n = 0; n < CUE_MAXCOMMANDS; ++n) {
        // Cleared for each command, so an argument the command does not supply reads as 0.
        int16_t arg[TOKSCRIPT_MAXARGS] = {};
        const int16_t t = TOKSCRIPT_NextCommand(&c, bank, arg);
        const int32_t a = arg[0], b = arg[1];
        bool more = true;
        switch (t) {
        case 0:
            if (a >= 0 && uint32_t(a) < entries(set)) {
                s.cueScript = int16_t(a);
                // No frame shows yet. Reading goes on after a select, so the next command normally
                // replaces the state set here.
                s.cueStep = -1;
                s.cueRate = uint16_t(clampi(b, 2, 20));
                s.cueState = CUE_UP;
                s.cueAcc = 0;
            } else {
                endscript(s, c);
                more = false;
            }
            break;
        case 1:
            // A target of -2 stands for the last frame of the selected entry.
            s.cueTarget = int8_t(a == -2 ? lastframe(set, s.cueScript) : clampi(a, -1, 127));
            s.cueState = CUE_UP;
            // The accumulator is the frame in 16.16 form. It starts at 0 when no frame shows, and
            // the shift is done unsigned because the step is signed.
            s.cueAcc = s.cueStep < 0 ? 0 : int32_t(uint32_t(s.cueStep) << 16);
            more = false;
            break;
        case 2:
            s.cueState = CUE_WAIT;
            s.cueTimer = int32_t(uint32_t(a) << 16);
            more = false;
            break;
        case 3:
            if (CueSound) CueSound(a);
            break;
        case 4: {
            s.cueState = CUE_DOWN;
            // With no frame showing, the way down starts from the last one.
            if (s.cueStep < 0) s.cueStep = int16_t(lastframe(set, s.cueScript));
            // The target may not lie above the present frame: from frame 5, a target of 8 becomes
            // 5. Here -2 means the same as -1, down to no frame.
            int32_t target = a > s.cueStep ? s.cueStep : a;
            if (target == -2) target = -1;
            s.cueTarget = int8_t(clampi(target, -1, 127));
            s.cueAcc = s.cueStep < 0 ? 0 : int32_t(uint32_t(s.cueStep) << 16);
            more = false;
            break;
        }
        case 5:
            if (a >= -1 && a < int32_t(entries(set))) {
                // Sets the frame at once and keeps reading, with no movement between.
                s.cueStep = int16_t(a);
            } else {
                endscript(s, c);
                more = false;
            }
            break;
        default:
            // The two end tokens stop this frame's reading and leave the state alone; an unknown
            // token ends the script.
            if (uint16_t(t) != TOK_LITERALEND && uint16_t(t) != TOK_END) endscript(s, c);
            more = false;
            break;
        }
        if (!more) break;
    }
    storecursor(s, c);
}

}  // namespace

const TokScriptBank *MODEL_RegisterScripts() {
    static int32_t registered = -1;
    // A value of -1 means registration has not been tried, so the tables are filled once and the
    // result is kept for later calls.
    if (registered < 0) {
        for (int32_t i = 0; i < 3; ++i) {
            // Low byte first, so 0x0102 gives 2 and then 1.
            ModelsArgs[2 * i] = uint8_t(ModelsBankWords[i]);
            ModelsArgs[2 * i + 1] = uint8_t(ModelsBankWords[i] >> 8);
        }
        for (int32_t i = 3; i < CUE_MODELSWORDS; ++i) ModelsTokens[i - 3] = int16_t(ModelsBankWords[i]);
        registered = TOKSCRIPT_RegisterBank(&ModelsBank, ModelsTokens, CUE_MODELSWORDS - 3, "MODELS", ModelsArgs,
                                            sizeof ModelsArgs);
        ModelsBank.random = nullptr;   // the library's generator: cues never draw from the game's
    }
    return registered ? &ModelsBank : nullptr;
}

// Works only if the slot already holds this set, compared without the top bit of id; otherwise it
// returns -1 and leaves the slot untouched. Only the cursor moves, so a wait or movement under way
// is not cut off.
int32_t ANIM_StartCue(AnimHead *head, int32_t id, int32_t index) {
    AnimCueSlot &s = head->cue;
    uint32_t size;
    const uint8_t *m = morphfile(&size);
    const TokScriptBank *bank = MODEL_RegisterScripts();
    if ((id & 0x7FFF) != s.cueSet || MOTION_FindModelAnim(m, size, id & 0x7FFF) < 0 || !bank) return -1;
    TokScriptCursor c = cursorof(s);
    TOKSCRIPT_Restart(&c, bank);
    TOKSCRIPT_Select(&c, bank, index);
    storecursor(s, c);
    return 1;
}

void ANIM_RunCue(AnimHead *head, int32_t dt) { ANIM_RunCueBank(head, dt, MODEL_RegisterScripts()); }

void ANIM_RunCueBank(AnimHead *head, int32_t dt, const TokScriptBank *bank) {
    AnimCueSlot &s = head->cue;
    if (s.cueSet < 0) return;
    uint32_t size;
    const int32_t set = MOTION_FindModelAnim(morphfile(&size), size, s.cueSet);
    // The rate counts in about fortieths of a frame per call: 20 gives 32760, just under half a
    // frame. It does not depend on dt.
    const int32_t step = int32_t(s.cueRate) * 0x666;
    switch (s.cueState) {
    case CUE_READ: readcommands(s, set, bank); break;
    case CUE_WAIT:
        // With dt at 0x10000 each call takes off 20, and the timer must go below zero. A wait of
        // 60 runs 40, 20, 0, -20, so four calls; commands are read on the call after.
        s.cueTimer = int32_t(uint32_t(s.cueTimer) - uint32_t(20 * int64_t(dt)));
        if (s.cueTimer < 0) s.cueState = CUE_READ;
        break;
    case CUE_UP:
        // From no frame at rate 20 towards frame 2, the calls show 0, 0, 1, 1, 2. The accumulator
        // is then set to the exact target so the overshoot is not carried on.
        s.cueAcc += step;
        s.cueStep = int16_t(s.cueAcc >> 16);
        if (s.cueStep >= s.cueTarget) {
            s.cueStep = s.cueTarget;
            s.cueState = CUE_READ;
            s.cueAcc = s.cueStep < 0 ? 0 : int32_t(uint32_t(s.cueStep) << 16);
        }
        break;
    case CUE_DOWN:
        s.cueAcc -= step;
        // The shift rounds down, so an accumulator just below zero gives -1 and the last frame
        // disappears. From frame 1 at rate 20 that takes three calls.
        s.cueStep = int16_t(s.cueAcc >> 16);
        if (s.cueStep <= s.cueTarget) {
            s.cueStep = s.cueTarget;
            s.cueState = CUE_READ;
            s.cueAcc = s.cueStep < 0 ? 0 : int32_t(uint32_t(s.cueStep) << 16);
        }
        break;
    case CUE_HIDDEN: s.cueStep = -1; break;
    default: break;
    }
}

void ANIM_RunCues(int32_t dt) {
    // Cues stand still while either menu is open, waits included.
    if (GameArea.status.menuopen || (SceneHooks.menuisopen && SceneHooks.menuisopen())) return;
    // A zero time step counts as one whole unit, so waits still run down.
    if (dt == 0) dt = 0x10000;
    for (FieldActor &a : GameArea.actors)
        if (ACTOR_Active(&a)) ANIM_RunCue(&a.anim, dt);
}

namespace {
// Visits every field actor and umpire slot, active or not.
template <class F> void eachslot(F f) {
    for (FieldActor &a : GameArea.actors) f(a.anim.cue);
    for (UmpireActor &u : GameArea.umpires) f(u.anim.cue);
}
}  // namespace

// Keeps just the entry and frame shown. The state, timer and cursor are not saved, so a restore
// changes what is displayed and not where the script stands.
void ANIM_SaveReplayState() {
    eachslot([](AnimCueSlot &s) {
        s.cueSavedScript = s.cueScript;
        s.cueSavedStep = s.cueStep;
    });
}

void ANIM_RestoreReplayState() {
    eachslot([](AnimCueSlot &s) {
        s.cueScript = s.cueSavedScript;
        s.cueStep = s.cueSavedStep;
    });
}
