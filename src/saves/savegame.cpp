/*
 * Copies the unfinished ball game into one self-contained block and puts such a block back into
 * the live game, alone or wrapped with a replay record and its ring bytes. Writing is a plain copy
 * of the area, the settings and the overlay state; reading runs the whole check first and changes
 * nothing live until it has passed. After the copy, reading mends what belongs to this run and not
 * to the saved game: input devices, motion data, poses and card offsets. The replay functions
 * build on the same pair, so a replay's game meets the same rules.
 */
#include "saves/savegame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cmn/bytes.h"
#include "ballgame/playstate.h"
#include "cmn/memory.h"
#include "win/quiet.h"

uint32_t SAVEGAME_PlayStates = PLAY_STATES;
uint32_t SAVEGAME_Callbacks = ANIM_CALLBACKS;
char SAVEGAME_Error[128];

namespace {

constexpr uint32_t ACTORS = GAME_SIDES * GAME_FIELDSLOTS;
constexpr uint32_t FIRSTACTOR = offsetof(GameState, actors);
constexpr uint32_t FIRSTUMPIRE = offsetof(GameState, umpires);

// Returns 0 so that a check can leave with its reason in one statement. Each call overwrites the
// last reason, and text beyond 127 characters is cut.
__attribute__((format(printf, 1, 2))) int32_t refuse(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(SAVEGAME_Error, sizeof SAVEGAME_Error, format, args);
    va_end(args);
    return 0;
}

bool actoroffset(const GameState &g, uint32_t offset) {
    return offset == 0 || ACTOR_AtOffset(const_cast<FieldActor *>(g.actors), FIRSTACTOR, offset) != nullptr;
}

// The animation parts of the 26 figures of an area: 20 field actors, the
// four umpires, the two further figures.
constexpr int32_t FIGURES = ACTORS + 4 + 2;
// Numbers the figures through the three arrays in turn: k = 3 is actors[3], k = 21 is umpires[1],
// k = 25 is figures[1]. SAVEGAME_Read indexes its kept words by the same k.
const uint8_t *animpart(const GameState &g, int32_t k) {
    const AnimHead *h = k < int32_t(ACTORS)       ? &g.actors[k].anim
                        : k < int32_t(ACTORS) + 4 ? &g.umpires[k - ACTORS].anim
                                                  : &g.figures[k - ACTORS - 4].anim;
    return reinterpret_cast<const uint8_t *>(h);
}
uint8_t *animpart(GameState &g, int32_t k) { return const_cast<uint8_t *>(animpart(std::as_const(g), k)); }
uint32_t animword(const uint8_t *anim, int32_t w) { return get_le32(anim + 4 * w); }
void setanimword(uint8_t *anim, int32_t w, uint32_t v) { put_le32(anim + 4 * w, v); }
// Field actors use all five entries of ANIM_MOTIONWORDS, the other figures the first four, so
// their word 49 stays as the block had it.
int32_t motionwords(int32_t k) { return k < int32_t(ACTORS) ? 5 : 4; }

int32_t checkarea(const GameState &g) {
    if (g.playstate >= SAVEGAME_PlayStates) return refuse("play state %u has no handler", g.playstate);
    // Walks the roles as 32-bit words from the first member on, so a member added to that struct
    // has to be an actor offset too, or this test would refuse sound saves.
    const uint32_t *roles = &g.roles.fielding;
    for (uint32_t i = 0; i < sizeof g.roles / 4; ++i)
        if (!actoroffset(g, roles[i])) return refuse("role %u names no actor (%u)", i, roles[i]);
    const uint32_t others[] = {g.throwtarget, g.thrower, g.ondeck, g.prethrower, g.picked[0], g.picked[1],
                               g.cover[0], g.cover[1], g.cover[2], g.cover[3], g.runners[0], g.runners[1],
                               g.runners[2], g.runners[3]};
    for (uint32_t offset : others)
        if (!actoroffset(g, offset)) return refuse("actor reference %u names no actor", offset);
    // 0 stands for no umpire. Otherwise the offset must lie inside the umpire array and on the
    // start of a record; the remainder refuses one that points into the middle.
    if (g.umpirelist != 0 && (g.umpirelist < FIRSTUMPIRE || g.umpirelist >= FIRSTUMPIRE + sizeof g.umpires ||
                              (g.umpirelist - FIRSTUMPIRE) % sizeof(UmpireActor) != 0))
        return refuse("umpire reference %u names no umpire", g.umpirelist);
    for (int32_t k = 0; k < FIGURES; ++k) {
        uint32_t callback = animword(animpart(g, k), ANIM_CALLBACK);
        if (callback >= SAVEGAME_Callbacks) return refuse("figure %d: callback %u unknown", k, callback);
    }
    for (uint32_t k = 0; k < ACTORS; ++k) {
        const FieldActor &a = g.actors[k];
        if (ACTOR_RosterSlot(&a) >= GAME_ROSTER || a.position >= GAME_FIELDSLOTS)
            return refuse("actor %u: roster slot or position out of range", k);
        if (a.arriveCallback >= SAVEGAME_Callbacks) return refuse("actor %u: arrival callback %u unknown", k, a.arriveCallback);
        if (a.controller > INPUT_CONTROLLERS || a.swingTimers > 8)
            return refuse("actor %u: controller %u or swing record %u out of range", k, a.controller, a.swingTimers);
    }
    const GameStatus &s = g.status;
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        // Only the current pitcher has a lower bound to test: -1 passes, anything below it is
        // refused.
        if (s.teams[side] >= NVRAM_TEAMS || s.playercount[side] > GAME_ROSTER ||
            s.startpitcher[side] >= GAME_ROSTER || s.currentpitcher[side] < -1 ||
            s.currentpitcher[side] >= GAME_ROSTER || s.battingindex[side] >= GAME_FIELDSLOTS)
            return refuse("side %d: team or roster index out of range", side);
        for (int32_t slot = 0; slot < GAME_ROSTER; ++slot)
            if (s.pitchermap[side][slot] >= GAME_PITCHERS || g.rosterids[side][slot] >= NVRAM_IDS)
                return refuse("side %d slot %d: pitcher slot or id out of range", side, slot);
        for (int32_t i = 0; i < GAME_FIELDSLOTS; ++i)
            if (g.battingorder[side][i] >= GAME_FIELDSLOTS) return refuse("side %d: batting order out of range", side);
    }
    if (s.battingside > 1 || s.ballpark > 32) return refuse("batting side or ballpark out of range");
    if (g.eventloglength > sizeof g.eventlog) return refuse("event log length %u too long", g.eventloglength);
    return 1;
}

}  // namespace

void *SAVE_Reserve(const char *name, uint32_t size) {
    // reservememadr is given a signed size, so a request above 2,147,483,647 is turned down before
    // the cast could make it negative.
    if (size > 0x7FFFFFFFu) return nullptr;
    return withabortonerror(0, [&] { return reservememadr(name, int32_t(size), 0); });
}

SaveGameBlock *SAVEGAME_Write(const char *name, SaveGameBlock *block) {
    if (!block) block = static_cast<SaveGameBlock *>(SAVE_Reserve("savegame", sizeof(SaveGameBlock)));
    if (!block) return nullptr;
    block->magic = SAVEGAME_MAGIC;
    memset(block->name, 0, sizeof block->name);
    if (name) memcpy(block->name, name, strnlen(name, sizeof block->name));
    block->arealayout = SAVEGAME_AREALAYOUT;
    block->idlayout = SAVEGAME_IDLAYOUT;
    memcpy(&block->game, &GameArea, sizeof(GameState));
    block->game.replay = 0;
    memcpy(&block->setup, &GameSetupBlock, sizeof(GameSetup));
    memcpy(block->overlay, OverlayList, sizeof block->overlay);
    return block;
}

int32_t SAVEGAME_Check(const SaveGameBlock *block) {
    if (!block) return refuse("no block");
    if (block->magic != SAVEGAME_MAGIC) return refuse("magic 0x%08x is not an in-progress save", block->magic);
    // Compared before checkarea runs, because that check reads the stored bytes through the
    // current GameState and would judge the wrong fields in a block of another layout.
    if (block->arealayout != SAVEGAME_AREALAYOUT || block->idlayout != SAVEGAME_IDLAYOUT)
        return refuse("layout 0x%08x/0x%08x is not this build's", block->arealayout, block->idlayout);
    return checkarea(block->game);
}

int32_t SAVEGAME_Read(const SaveGameBlock *block) {
    if (!SAVEGAME_Check(block)) return 0;
    // The words that name loaded motion data belong to this run's figures.
    uint32_t kept[FIGURES][5];
    // Taken before the copy below replaces the area; afterwards this run's values would be gone.
    for (int32_t k = 0; k < FIGURES; ++k)
        for (int32_t i = 0; i < motionwords(k); ++i) kept[k][i] = animword(animpart(GameArea, k), ANIM_MOTIONWORDS[i]);

    memcpy(&GameArea, &block->game, sizeof(GameState));
    GameArea.status.runstate = 1;
    memcpy(&GameSetupBlock, &block->setup, sizeof(GameSetup));

    // A controller whose device went away since the game was left gives
    // its side up, to the keyboard when the keyboard plays.
    INPUT_ApplySchemes();
    // Starts at 1 because entry 0 is the keyboard. If controller 2 has lost its device, a keyboard
    // that plays takes over controller 2's side; if the keyboard does not play, the side is just
    // given up.
    for (int32_t c = 1; c < INPUT_CONTROLLERS; ++c) {
        if (ControllerSides[c] == INPUT_NOSIDE || INPUT_DeviceAvailable(ControllerDevices[c])) continue;
        if (ControllerSides[0] != INPUT_NOSIDE) ControllerSides[0] = ControllerSides[c];
        ControllerSides[c] = INPUT_NOSIDE;
    }

    // A resumed game starts from the top of its play state and is never a
    // live link game, whatever the game it was left from was.
    GameArea.status.phase = 0;
    GameArea.status.network = 0;
    GameArea.setupword = 0;
    GameArea.replay = REPLAY_Current() ? 1 : 0;

    // Every figure is posed again (no last pose, the build dirty): the joint
    // arrays live outside the area and hold nothing of the saved game. The
    // key cache comes with the area, so the pose is the one the saved game
    // had and the motion plays on as it would have.
    for (int32_t k = 0; k < FIGURES; ++k) {
        uint8_t *anim = animpart(GameArea, k);
        setanimword(anim, ANIM_RESETNEG[0], 0xFFFFFFFFu);
        setanimword(anim, ANIM_RESETNEG[1], 0xFFFFFFFFu);
        setanimword(anim, ANIM_RESETONE, 1);
        // Read before the loop below, because ANIM_SKELETON and ANIM_MOTIONWORDS[0] are the same
        // word, 33, and the loop puts this run's value over it.
        uint32_t skeleton = animword(anim, ANIM_SKELETON);
        for (int32_t i = 0; i < motionwords(k); ++i) setanimword(anim, ANIM_MOTIONWORDS[i], kept[k][i]);
        // The skeleton descriptor of the figure's sequence, as the saved game
        // last set it (a figure not advanced since would build with this
        // run's start value); one outside the descriptors keeps this run's.
        if (skeleton < uint32_t(MOTION_SKELETONS)) setanimword(anim, ANIM_SKELETON, skeleton);
    }
    for (uint32_t k = 0; k < ACTORS; ++k) {
        FieldActor &a = GameArea.actors[k];
        a.flags |= ACTOR_RESTOREDFLAG;
        // The card offset is worked out anew, replacing the stored one, which checkarea does not
        // test. Side 1, slot 3 gives card GAME_ROSTER + 3 of the array.
        a.card = uint32_t(offsetof(GameState, cards) +
                          (ACTOR_Side(&a) * GAME_ROSTER + ACTOR_RosterSlot(&a)) * sizeof(PlayerCard));
    }

    // Of the saved overlay bytes just the second 16-bit word comes back; the rest of the live list
    // stays as it is.
    OverlayList[1] = uint16_t(get_le16(block->overlay + 2));
    GameArea.status.replayviewing = 0;
    return 1;
}

ReplaySaveBlock *SAVEGAME_BuildReplayBlock(const char *name, uint32_t *size) {
    const ReplayHead *head = REPLAY_Current();
    const uint8_t *ring = REPLAY_Ring();
    if (!head || !ring) return nullptr;
    uint32_t held = REPLAY_RingBytesHeld();
    uint32_t total = sizeof(ReplaySaveBlock) + held;
    auto *block = static_cast<ReplaySaveBlock *>(SAVE_Reserve("savereplay", total));
    if (!block) return nullptr;
    SaveGameBlock *fresh = SAVEGAME_Write(name, nullptr);
    if (!fresh) {
        // The outer block was reserved first, so it has to be released here or it would leak.
        purgememadr(block);
        return nullptr;
    }
    block->version = 0;
    memcpy(&block->game, fresh, sizeof(SaveGameBlock));
    purgememadr(fresh);
    memcpy(&block->head, head, sizeof(ReplayHead));
    // The file names the ring of a record of its own, wherever this one's lies.
    block->head.ring = uint32_t(offsetof(ReplayRecord, ring));
    memcpy(reinterpret_cast<uint8_t *>(block) + sizeof(ReplaySaveBlock), ring, held);
    if (size) *size = total;
    return block;
}

int32_t SAVEGAME_CheckReplayBlock(const ReplaySaveBlock *block, uint32_t size) {
    if (!block || size < sizeof(ReplaySaveBlock)) return refuse("replay block of %u bytes too short", size);
    const char *why = nullptr;
    if (!REPLAY_CheckHead(&block->head, uint32_t(offsetof(ReplayRecord, ring)), &why))
        return refuse("replay head refused: %s", why);
    // The ring must fill the rest of the block exactly: behind the struct's 130,676 bytes, a fill
    // of 1,000 needs a size of 131,676. The length test above keeps the subtraction from wrapping.
    if (size - sizeof(ReplaySaveBlock) != block->head.fill)
        return refuse("ring of %u bytes in a block of %u", block->head.fill, size);
    return SAVEGAME_Check(&block->game);
}

int32_t SAVEGAME_RestoreReplay(ReplaySaveBlock *block, uint32_t size) {
    if (!SAVEGAME_CheckReplayBlock(block, size)) return 0;
    // The result can be ignored, since the check above has already passed this same block through
    // SAVEGAME_Check.
    SAVEGAME_Read(&block->game);
    // The check expects the ring offset that the stored form uses, so the head is pointed at this
    // block's own ring data, 130,672 bytes past the head, only after it has passed.
    block->head.ring = REPLAYSAVE_RINGOFFSET;
    REPLAY_SanitizeHead(&block->head);
    // The record starts at the head, so its size leaves out the 4-byte version word.
    REPLAY_SetRecord(&block->head, size - uint32_t(offsetof(ReplaySaveBlock, head)), 1);
    return 1;
}
