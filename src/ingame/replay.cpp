/*
 * Records the game as a chain of packed differences in a ring of bytes and plays it back in either
 * direction. REPLAY_Record captures a snapshot into Head->work and appends its difference from the
 * one before. Playback first saves the live state, walks work back through the packets, and then
 * REPLAY_PlayTick steps it and copies it into GameArea. REPLAY_EndPlayback walks work to the
 * newest frame again and puts the live state back, so recording can go on from where it stopped.
 * Head is shared by all of this; REPLAY_SetRecord must install a record before anything can be
 * stored or played.
 */
#include "ingame/replay.h"

#include <cstdio>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "ballgame/tossedbat.h"
#include "cmn/memory.h"
#include "ingame/replaydir.h"
#include "ingame/replaypack.h"

// Side 2 belongs to neither team: the controller assignment skips such a slot.
uint8_t ControllerSides[INPUT_CONTROLLERS] = {2, 2, 2, 2, 2, 2, 2, 2};
uint8_t ControllerDevices[INPUT_CONTROLLERS];
uint8_t ControllerSchemes[INPUT_CONTROLLERS];
uint16_t OverlayList[OVERLAY_STATEBYTES / 2];

ReplayHooksRecord ReplayHooks;
// Game clock of the playback, compared with the clock in the work snapshot to tell when the next
// step forward or back is due.
int32_t ReplayPlayClock;

namespace {

ReplayHead *Head;
uint32_t Extent;
int32_t Loaded;
ReplayRecord *Own;          // the block REPLAY_Create reserved
int32_t LiveSaved;          // the live snapshot holds the game's own state

constexpr int32_t SNAP = int32_t(sizeof(ReplaySnapshot));

// Number of ring bytes that can be reached, or 0 if there is no usable ring. The offset must lie
// past the head and inside the extent, and the result is the smaller of the capacity claimed and
// the room left: extent 1000 with ring offset 200 and capacity 900 gives 800.
uint32_t ringlimit() {
    if (!Head || Head->ring < sizeof(ReplayHead) || Head->ring >= Extent || !Head->capacity) return 0;
    uint32_t room = Extent - Head->ring;
    return room < Head->capacity ? room : Head->capacity;
}
uint8_t *ringbase() { return reinterpret_cast<uint8_t *>(Head) + Head->ring; }

void badpacket() {
    printf("error: illegal packet size in replay!\n");
    fflush(stdout);
}

// The length bytes at k and k - 1 back, high byte first.
int32_t lengthat(uint32_t k) { return int32_t(REPLAY_ByteBack(k)) << 8 | REPLAY_ByteBack(k - 1); }
// The upper bound also keeps a packet within the stack buffer that REPLAY_ReadPacket copies it to.
bool soundlength(int32_t l) { return l >= REPLAY_MINPACKET && l <= REPLAY_MAXPACKET; }

void clearactionbits() {
    for (FieldActor &a : GameArea.actors) a.action &= ~7u;
    for (UmpireActor &u : GameArea.umpires) u.signal &= uint16_t(~7u);
}

// LiveSaved makes this happen once per viewing, so replayed frames cannot overwrite the saved live
// state. The ball's marker is kept apart because a snapshot has no place for it and
// REPLAY_PlayTick changes it.
void savelive() {
    if (LiveSaved) return;
    REPLAY_CaptureFrame(&Head->live);
    memcpy(Head->shadow, GameArea.ball.marker, sizeof Head->shadow);
    LiveSaved = 1;
}

void scenetrails() { REPLAYDIR_SceneOp(4); }

uint16_t seqword(int32_t v) { return uint16_t(v); }
// Zero-extended words, except that "none" (all ones) stays -1: a figure
// with no sequence must not come back with sequence 65535.
int32_t seqvalue(uint16_t w) { return w == 0xFFFF ? -1 : int32_t(w); }

// Packs a figure into narrow fields: sequence, frame, animation flags and the two stored
// coordinates keep their low 16 bits. The facing needs only 10 bits, so the caller's flag shares
// its word. The middle coordinate, pos[1], is not recorded.
void capturefigure(ReplayFigure &f, const AnimHead &h, uint8_t action, uint8_t state, bool flag) {
    f.seq = seqword(h.seq);
    f.frame = seqword(h.frame);
    f.animflags = uint16_t(h.animFlags);
    f.action = action;
    f.state = state;
    f.x = int16_t(h.pos[0]);
    f.z = int16_t(h.pos[2]);
    f.facing = uint16_t((h.facing & 0x3FF) | (flag ? REPLAY_FIGUREFLAG : 0));
    f.modelentry = uint16_t(h.cue.cueScript);
    f.modelstate = h.cue.cueState;
}

// Undoes capturefigure for the animation head only; the action, state and flag are left to the
// caller. The upper half of animFlags and pos[1] keep the values they have in the game.
void restorefigure(const ReplayFigure &f, AnimHead &h) {
    h.seq = seqvalue(f.seq);
    h.frame = seqvalue(f.frame);
    h.animFlags = (h.animFlags & 0xFFFF0000u) | f.animflags;
    h.pos[0] = f.x;
    h.pos[2] = f.z;
    h.facing = f.facing & 0x3FF;
    h.cue.cueScript = int16_t(f.modelentry);
    h.cue.cueState = uint8_t(f.modelstate);
}

}  // namespace

// ---- the record ----

void REPLAY_SetRecord(ReplayHead *head, uint32_t extent, int32_t loaded) {
    Head = head;
    Extent = head ? extent : 0;
    Loaded = head ? loaded : 0;
    LiveSaved = 0;
    GameArea.replay = head ? 1 : 0;
}

ReplayHead *REPLAY_Current() { return Head; }
uint32_t REPLAY_CurrentExtent() { return Extent; }

// Null unless the reachable ring can hold the whole fill the head claims.
const uint8_t *REPLAY_Ring() {
    if (!Head || !ringlimit() || Head->fill > ringlimit()) return nullptr;
    return ringbase();
}

uint32_t REPLAY_RingBytesHeld() { return Head ? Head->fill : 0; }

// Returns 1 if the head's figures agree with each other, otherwise 0 with the first failing test
// named in why, which may be null and is set to null on success.
int32_t REPLAY_CheckHead(const ReplayHead *h, uint32_t ringoffset, const char **why) {
    const char *no = nullptr;
    if (h->ring != ringoffset) no = "ring offset";
    else if (h->capacity != REPLAY_RINGBYTES) no = "ring capacity";
    else if (h->fill > h->capacity) no = "ring fill";
    else if (h->write >= h->capacity || (h->fill < h->capacity && h->write != h->fill)) no = "write position";
    else if (h->position > h->fill) no = "playback cursor";
    else if (h->behind > h->frames) no = "packets behind";
    for (int32_t s = 0; !no && s < 2; ++s) {
        const ReplaySnapshot &snap = s ? h->work : h->live;
        // An entry is an actor's index, so it must be below the number of actors or be the mark
        // for no actor.
        for (uint8_t c : snap.controllers)
            if (c >= GAME_SIDES * GAME_FIELDSLOTS && c != REPLAY_NOACTOR) no = "controller entry";
    }
    if (why) *why = no;
    return no ? 0 : 1;
}

void REPLAY_SanitizeHead(ReplayHead *h) {
    memset(&h->control, 0, sizeof h->control);
    memset(&h->cursor, 0, sizeof h->cursor);
    TOKSCRIPT_ResetCursor(&h->cursor);   // the empty script, registers 0
    h->playmode = REPLAYPLAY_STOPPED;
    h->stepmode = 0;
    // A code of -1 marks a free slot for REPLAY_QueueSound; 0 would count as a queued sound.
    for (int32_t i = 0; i < 2; ++i) h->soundcode[i] = -1;
}

void REPLAY_Create() {
    if (ReplayHooks.replaypanelclear) ReplayHooks.replaypanelclear();
    // A record already in place, whether reserved here or loaded, keeps its contents; only the
    // director is reset.
    if (Head) {
        REPLAYDIR_Reset();
        return;
    }
    Own = static_cast<ReplayRecord *>(reservememadr("replay", REPLAY_RECORDSIZE, 0));
    if (!Own) return;
    memset(Own, 0, sizeof *Own);
    Own->head.capacity = REPLAY_RINGBYTES;
    Own->head.ring = uint32_t(offsetof(ReplayRecord, ring));
    // Must precede REPLAY_MarkStart, which returns at once while Head is null.
    REPLAY_SetRecord(&Own->head);
    GameArea.status.replayviewing = 0;
    REPLAY_MarkStart();
    REPLAYDIR_Reset();
}

void REPLAY_Free() {
    // A loaded replay's block belongs to the saves; only our own is freed.
    if (Own) purgememadr(Own);
    Own = nullptr;
    REPLAY_SetRecord(nullptr);
    GameArea.status.replayviewing = 0;
}

void REPLAY_ClearSounds() {
    if (!Head) return;
    for (int32_t i = 0; i < 2; ++i) Head->soundcode[i] = -1, Head->sounda[i] = Head->soundb[i] = Head->soundc[i] = 0;
}

// Empties the ring by its counters alone; the old bytes stay but lie beyond the fill. With frames
// at 0, the next REPLAY_Record takes a full snapshot as the new base.
void REPLAY_MarkStart() {
    if (!Head) return;
    REPLAY_ClearSounds();
    Head->write = Head->fill = 0;
    Head->frames = 0;
    Head->sincelast = Head->clock = 0;
    Head->position = 0;
    Head->behind = 0;
    ReplayPlayClock = 0;
    LiveSaved = 0;
}

// Holds up to two sounds until the next recorded frame takes them; a third one before then is
// dropped.
void REPLAY_QueueSound(int32_t code, int32_t a, int32_t b, int32_t c) {
    if (!Head) return;
    for (int32_t i = 0; i < 2; ++i)
        if (Head->soundcode[i] == -1) {
            Head->soundcode[i] = code, Head->sounda[i] = a, Head->soundb[i] = b, Head->soundc[i] = c;
            return;
        }
}

// ---- the ring ----

void REPLAY_PutByte(uint8_t b) {
    uint32_t limit = ringlimit();
    if (!limit || Head->write >= limit) return;
    ringbase()[Head->write] = b;
    Head->write = (Head->write + 1) % Head->capacity;
    if (Head->fill < Head->capacity) ++Head->fill;
}

// Reads backwards from the write position: k = 1 is the byte written last. With capacity 100 and
// write 3, k = 5 reads (3 + 100 - 5) % 100 = 98. A byte out of reach reads as 0.
uint8_t REPLAY_ByteBack(uint32_t k) {
    uint32_t limit = ringlimit();
    if (!limit) return 0;
    uint32_t cap = Head->capacity, at = uint32_t((uint64_t(Head->write) + cap - k % cap) % cap);
    return at < limit ? ringbase()[at] : 0;
}

// Appends one packet: length, packed difference, length again. The length counts its own four
// bytes, and having it at both ends lets REPLAY_StepForward read it from the front and
// REPLAY_StepBack from the rear.
void REPLAY_WriteDelta(const ReplaySnapshot *previous, const ReplaySnapshot *current) {
    uint8_t diff[SNAP], packed[REPLAYPACK_Bound(SNAP)];
    const auto *p = reinterpret_cast<const uint8_t *>(previous), *c = reinterpret_cast<const uint8_t *>(current);
    // Differences wrap at 8 bits, so they undo exactly: from 250 to 4 is stored as 10, and 250 +
    // 10 gives 4 while 4 - 10 gives 250.
    for (int32_t i = 0; i < SNAP; ++i) diff[i] = uint8_t(c[i] - p[i]);
    uint8_t *at = packed;
    int32_t n = 0;
    REPLAYPACK_Pack(diff, SNAP, &at, &n, 1);
    int32_t l = n + 4;
    // Every 636-byte difference packs into 10..716 bytes.
    if (!soundlength(l)) {
        badpacket();
        return;
    }
    REPLAY_PutByte(uint8_t(l >> 8));
    REPLAY_PutByte(uint8_t(l));
    for (int32_t i = 0; i < n; ++i) REPLAY_PutByte(packed[i]);
    REPLAY_PutByte(uint8_t(l >> 8));
    REPLAY_PutByte(uint8_t(l));
}

// Applies the packet whose first byte lies k back from the write position; sign is 1 to move the
// snapshot to the later frame and -1 for the earlier one. Returns the packet's length, or 0 with
// the snapshot untouched. The snapshot must be the frame next to the packet on the matching side,
// since only differences are stored.
int32_t REPLAY_ReadPacket(ReplaySnapshot *snapshot, uint32_t k, int32_t sign) {
    if (!Head || k < 2 || k > Head->fill) {
        badpacket();
        return 0;
    }
    int32_t l = lengthat(k);
    if (!soundlength(l) || uint32_t(l) > k) {
        badpacket();
        return 0;
    }
    uint8_t packed[REPLAY_MAXPACKET], diff[SNAP];
    // The length occupies k and k - 1, so the packed bytes start at k - 2. For k = 100 and a
    // length of 100 they run from 98 down to 3, leaving 2 and 1 for the trailing length.
    for (int32_t j = 0; j < l - 4; ++j) packed[j] = REPLAY_ByteBack(k - 2 - uint32_t(j));
    const uint8_t *in = packed;
    if (REPLAYPACK_Unpack(&in, packed + (l - 4), diff, SNAP) != SNAP) {
        badpacket();
        return 0;
    }
    auto *s = reinterpret_cast<uint8_t *>(snapshot);
    for (int32_t i = 0; i < SNAP; ++i) s[i] = uint8_t(s[i] + diff[i] * sign);
    return l;
}

// position counts the bytes between the cursor and the newest end, so going forward lowers it and
// 0 is the newest frame.
int32_t REPLAY_StepForward() {
    if (!Head || Head->position <= 2) return 0;
    int32_t l = lengthat(Head->position);
    if (!soundlength(l) || uint32_t(l) > Head->position) {
        badpacket();
        return 0;
    }
    if (!REPLAY_ReadPacket(&Head->work, Head->position, 1)) return 0;
    Head->position -= uint32_t(l);
    if (Head->behind) --Head->behind;
    return 1;
}

int32_t REPLAY_StepBack() {
    scenetrails();
    if (!Head) return 0;
    uint32_t pos = Head->position;
    // Running out of bytes is the normal end of the walk and prints no error.
    if (uint64_t(pos) + 2 > Head->fill) return 0;
    // The packet before the cursor ends at pos + 1, which puts its trailing length at pos + 2 and
    // pos + 1.
    int32_t l = lengthat(pos + 2);
    if (!soundlength(l)) {
        badpacket();
        return 0;
    }
    // A wrapped ring may have overwritten the front of its oldest packet. Its trailing length then
    // reaches past the fill, and the walk ends here.
    if (uint64_t(pos) + uint32_t(l) > Head->fill) return 0;
    // The leading length must agree with the trailing one, or the walk would
    // leave the packets' chain.
    if (lengthat(pos + uint32_t(l)) != l) {
        badpacket();
        return 0;
    }
    if (!REPLAY_ReadPacket(&Head->work, pos + uint32_t(l), -1)) return 0;
    Head->position = pos + uint32_t(l);
    ++Head->behind;
    return 1;
}

// ---- frames ----

void REPLAY_CaptureFrame(ReplaySnapshot *s) {
    GameState &g = GameArea;
    // Clears padding and unset fields too, since the snapshots are compared byte by byte.
    memset(s, 0, sizeof *s);
    for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; ++i) {
        const FieldActor &a = g.actors[i];
        capturefigure(s->figures[i], a.anim, uint8_t(a.action), a.flags, (a.status & REPLAY_PLAYERFLAGBIT) != 0);
    }
    for (int32_t i = 0; i < 4; ++i) {
        const UmpireActor &u = g.umpires[i];
        capturefigure(s->figures[20 + i], u.anim, uint8_t(u.signal), uint8_t(u.visible), (u.visible & 1) != 0);
    }
    TossedBat bat;
    memcpy(&bat, g.tossedbat, sizeof bat);
    memcpy(s->batpos, bat.pos, sizeof s->batpos);
    memcpy(s->batorient, bat.orient, sizeof s->batorient);
    s->batstate = uint8_t(bat.state);
    s->batlast = uint8_t(bat.rest);
    for (int32_t c = 0; c < 8; ++c) {
        // The link is stored as an actor's index, not an offset or pointer.
        const FieldActor *a = GAME_Actor(g.controllers[c].actor);
        s->controllers[c] = a ? uint8_t(a - g.actors) : REPLAY_NOACTOR;
    }
    s->clock = Head ? Head->clock : 0;
    s->inplay = g.ball.active;
    memcpy(s->ballpos, g.ball.pos, sizeof s->ballpos);
    s->trail = uint8_t(ReplayHooks.trailstate ? ReplayHooks.trailstate() : 0);
    memcpy(s->ballspin, g.ball.spin, sizeof s->ballspin);
    // Leaves the sound slots empty; REPLAY_Record fills them from the queue afterwards.
    for (int32_t i = 0; i < 2; ++i) s->soundcode[i] = -1;
    for (int32_t d = 0; d < 3; ++d)
        if (ReplayHooks.dustget) ReplayHooks.dustget(d, s->dust[d]);
}

// Copies a snapshot into the game. Where a field was recorded only in part, the unrecorded upper
// bits are kept from the current game state.
void REPLAY_RestoreFrame(const ReplaySnapshot *s) {
    GameState &g = GameArea;
    for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; ++i) {
        FieldActor &a = g.actors[i];
        const ReplayFigure &f = s->figures[i];
        restorefigure(f, a.anim);
        a.action = (a.action & ~0xFFu) | f.action;
        a.flags = f.state;
        a.status = (f.facing & REPLAY_FIGUREFLAG) ? a.status | REPLAY_PLAYERFLAGBIT : a.status & ~REPLAY_PLAYERFLAGBIT;
    }
    for (int32_t i = 0; i < 4; ++i) {
        UmpireActor &u = g.umpires[i];
        const ReplayFigure &f = s->figures[20 + i];
        restorefigure(f, u.anim);
        u.signal = uint16_t((u.signal & 0xFF00) | f.action);
        // Bit 0 comes from the figure's flag and bits 1 to 7 from its state byte.
        u.visible = uint16_t((u.visible & 0xFF00) | (f.state & ~1u) | ((f.facing & REPLAY_FIGUREFLAG) ? 1 : 0));
    }
    TossedBat bat;
    // Starts from the current bat, so the fields a snapshot lacks survive the copy back.
    memcpy(&bat, g.tossedbat, sizeof bat);
    memcpy(bat.pos, s->batpos, sizeof bat.pos);
    memcpy(bat.orient, s->batorient, sizeof bat.orient);
    bat.state = (bat.state & ~0xFF) | s->batstate;
    bat.rest = uint16_t((bat.rest & 0xFF00) | s->batlast);
    memcpy(g.tossedbat, &bat, sizeof bat);
    // Clears the actors' ends first, so that a link absent from this frame does not linger; the
    // loop below then writes both ends together.
    for (FieldActor &a : g.actors) a.controller = 0;
    for (int32_t c = 0; c < 8; ++c) {
        uint8_t e = s->controllers[c];
        if (e < GAME_SIDES * GAME_FIELDSLOTS) {
            g.controllers[c].actor = GAME_ActorOffset(&g.actors[e]);
            g.actors[e].controller = uint32_t(c + 1);
        } else {
            g.controllers[c].actor = 0;
        }
    }
    g.ball.active = uint8_t(s->inplay);
    memcpy(g.ball.pos, s->ballpos, sizeof g.ball.pos);
    if (ReplayHooks.settrailstate) ReplayHooks.settrailstate(s->trail);
    memcpy(g.ball.spin, s->ballspin, sizeof g.ball.spin);
    for (int32_t d = 0; d < 3; ++d)
        if (ReplayHooks.dustset) ReplayHooks.dustset(d, s->dust[d]);
    if (ReplayHooks.particleupdate) ReplayHooks.particleupdate();
}

void REPLAY_PlaySounds(const ReplaySnapshot *s) {
    // A saved replay's slots come from a file: they could start the speech
    // stream or any other event, so they are not played.
    if (Loaded) return;
    for (int32_t i = 0; i < 2; ++i)
        if (s->soundcode[i] != -1) AUDIO_Event(s->soundcode[i], s->sounda[i], s->soundb[i], s->soundc[i]);
}

// Sets the last sequence and frame to -1 and marks the poses dirty, so what was shown last no
// longer counts as current after a jump between replayed and live state.
void REPLAY_ResetActorAnim() {
    auto reset = [](AnimHead &h) { h.lastSeq = -1, h.lastFrame = -1, h.poseDirty = 1; };
    for (FieldActor &a : GameArea.actors) reset(a.anim);
    for (UmpireActor &u : GameArea.umpires) reset(u.anim);
}

// ---- recording ----

void REPLAY_Record(int32_t ticks) {
    if (!Head) return;
    Head->sincelast = uint16_t(Head->sincelast + ticks);
    Head->clock = uint16_t(Head->clock + ticks);
    // Lets ticks gather until there are at least two, so calls with one tick each do not all store
    // a frame.
    if (Head->sincelast < 2) return;
    // The first frame has nothing to differ from, so it stays in work as the base and no packet is
    // written.
    if (Head->frames == 0) {
        REPLAY_CaptureFrame(&Head->work);
        Head->frames = 1;
        return;
    }
    // The old frame must be copied before the capture overwrites work. The sounds go into work
    // before the packet is made, because work is also the base of the next difference.
    ReplaySnapshot previous = Head->work;
    REPLAY_CaptureFrame(&Head->work);
    for (int32_t i = 0; i < 2; ++i) {
        Head->work.soundcode[i] = Head->soundcode[i], Head->work.sounda[i] = Head->sounda[i];
        Head->work.soundb[i] = Head->soundb[i], Head->work.soundc[i] = Head->soundc[i];
    }
    REPLAY_ClearSounds();
    REPLAY_WriteDelta(&previous, &Head->work);
    Head->sincelast = 0;
}

// ---- playback ----

void REPLAY_BeginPlayback() {
    if (!Head) return;
    REPLAYDIR_TakeTrigger();
    REPLAYDIR_Suspend(0);
    if (GameArea.status.replayviewing) return;
    scenetrails();
    if (ReplayHooks.camerastatsreset) ReplayHooks.camerastatsreset();
    // The value 2 makes REPLAY_PlayTick restore a frame even if no step was taken; it then changes
    // to 1.
    GameArea.status.replayviewing = 2;
    Head->playmode = REPLAYPLAY_STOPPED;
    Head->stepmode = 0;
    savelive();
    Head->behind = 0;
    Head->position = 0;
    Head->frames = 1;
    while (REPLAY_StepBack()) ++Head->frames;
    ReplayPlayClock = int32_t(Head->work.clock);
    if (ReplayHooks.animsavereplay) ReplayHooks.animsavereplay();
    clearactionbits();
}

void REPLAY_EndPlayback() {
    if (Head && GameArea.status.replayviewing) {
        if (ReplayHooks.cameraendstatsmode) ReplayHooks.cameraendstatsmode();
        GameArea.status.replayviewing = 0;
        memcpy(GameArea.ball.marker, Head->shadow, sizeof Head->shadow);
        // Brings work back to the newest frame, which the next recorded difference has to start
        // from. This precedes restoring the live state, which may be later than that frame.
        while (Head->behind && REPLAY_StepForward()) {}
        if (LiveSaved) REPLAY_RestoreFrame(&Head->live);
        LiveSaved = 0;
        Head->playmode = REPLAYPLAY_STOPPED;
        REPLAY_ResetActorAnim();
        if (ReplayHooks.animrestorereplay) ReplayHooks.animrestorereplay();
        clearactionbits();
    }
    // Runs even when nothing was being viewed.
    REPLAYDIR_Suspend(1);
}

int32_t REPLAY_BeginDirected(int32_t endtime) {
    if (!Head || GameArea.status.replayviewing) return 0;
    int32_t end = endtime;
    scenetrails();
    if (ReplayHooks.camerasetmode) ReplayHooks.camerasetmode(REPLAY_CAMMODE_DIRECTED);
    GameArea.status.replayviewing = 2;
    Head->playmode = REPLAYPLAY_DIRECTED;
    Head->stepmode = 0;
    savelive();
    Head->behind = 0;
    Head->position = 0;
    // Every frame reached counts, the one the walk stops on too, so the
    // replay runs on to the frame of its end time.
    Head->frames = 1;
    int32_t at = end >= int32_t(Head->work.clock) ? 1 : -1;
    // Walks back to the start and notes in at the count at the first frame not later than the end.
    // With clocks 100, 98, 96, 94, 92, a dirstart of 93 and an end of 97, at becomes 3 on clock 96
    // and frames reaches 5 on clock 92, so dirleft is 2: two steps forward lead to 96 again.
    while (int32_t(Head->work.clock) > int32_t(Head->dirstart) && REPLAY_StepBack()) {
        ++Head->frames;
        if (at < 0 && end >= int32_t(Head->work.clock)) at = Head->frames;
    }
    if (at < 0) at = Head->frames;
    Head->dirleft = uint16_t(Head->frames - at);
    ReplayPlayClock = int32_t(Head->work.clock);
    if (ReplayHooks.animsavereplay) ReplayHooks.animsavereplay();
    REPLAY_PlayTick();
    return 1;
}

namespace {
int32_t DirectorEnd;
}

// Op 0 only stores the end time; op 1 then starts the replay with it, so op 0 has to come first.
// The start is lowered by 1 because the walk back stops at the first clock not above dirstart.
void REPLAY_SetDirectorWindow(int32_t op, int32_t time, int32_t start) {
    if (op == 0) {
        DirectorEnd = time;
    } else if (op == 1 && Head) {
        Head->dirstart = uint16_t(start - 1);
        REPLAY_BeginDirected(DirectorEnd);
    }
}

int32_t REPLAY_PlayPosition() { return Head ? int32_t(Head->frames) - int32_t(Head->behind) : 0; }
int32_t REPLAY_FrameCount() { return Head ? Head->frames : 0; }
int32_t REPLAY_IsPlayingForward() { return Head && Head->playmode == REPLAYPLAY_FORWARD; }

namespace {

// Merges the controller records, so the replay keys work from whichever controller presses them.
uint32_t controllerwords(bool held) {
    uint32_t w = 0;
    for (const ControllerRecord &c : GameArea.controllers) w |= held ? c.held : c.pressed;
    return w;
}
uint32_t pressedkeys() { return ReplayHooks.menupressed ? ReplayHooks.menupressed() : controllerwords(false); }
uint32_t heldkeys() { return ReplayHooks.menuheld ? ReplayHooks.menuheld() : controllerwords(true); }
bool paused() { return ReplayHooks.menureplaypaused && ReplayHooks.menureplaypaused(); }

enum : uint32_t {
    KEY_BACK = 0x0010, KEY_OLDEST = 0x0020, KEY_FORWARD = 0x0040, KEY_VIEW = 0x0100, KEY_PLAY = 0x0800,
    KEY_JUMPS = 0x0004 | 0x0008,
};

// Needed when play starts or the cursor jumps: a clock left over from elsewhere would make
// playback wait or hurry.
void toclock() { ReplayPlayClock = int32_t(Head->work.clock); }

// Steps forward or back n times; the playback cursor never runs past an end.
void steps(bool forward, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!(forward ? REPLAY_StepForward() : REPLAY_StepBack())) return;
}

// Handles the replay keys for one tick and returns a button code for the menu, or -1 if there is
// none. Both KEY_JUMPS bits together select a second set of meanings for the other keys. While
// paused no key acts here, but the pressed word still reaches the caller.
int32_t keys(uint32_t *pressedout) {
    ReplayHead &h = *Head;
    int32_t action = -1;
    uint32_t pressed = pressedkeys(), held = heldkeys();
    *pressedout = pressed;
    if (paused()) return action;
    if ((pressed & KEY_JUMPS) == KEY_JUMPS) {
        *pressedout = 0;   // the keys count as released for the rest of the tick
        if (pressed & KEY_BACK) {
            while (REPLAY_StepForward()) {}
            toclock();
            action = 5;
        } else if (pressed & KEY_OLDEST) {
            while (REPLAY_StepBack()) {}
            toclock();
            action = 6;
        } else if (pressed & KEY_FORWARD) {
            h.playmode = h.playmode == REPLAYPLAY_BACKWARD ? REPLAYPLAY_STOPPED : REPLAYPLAY_BACKWARD;
            if (h.playmode) toclock();
            h.stepmode = 0;
            action = 2;
        } else if (pressed & KEY_PLAY) {
            h.playmode = h.playmode == REPLAYPLAY_FORWARD ? REPLAYPLAY_STOPPED : REPLAYPLAY_FORWARD;
            if (h.playmode) toclock();
            h.stepmode = 0;
            action = 1;
        } else if (pressed & 0x3000) {
            action = 7;
        } else if (pressed & 0x0080) {
            action = 10;
        }
        return action;
    }
    if (pressed & KEY_VIEW) {
        if (ReplayHooks.camerastatsnext) ReplayHooks.camerastatsnext(1);
        h.playmode = REPLAYPLAY_STOPPED, h.stepmode = 0;
        action = 9;
    } else if (pressed & KEY_PLAY) {
        if (h.playmode == REPLAYPLAY_FORWARD || h.playmode == REPLAYPLAY_BACKWARD) {
            h.playmode = REPLAYPLAY_STOPPED;
            action = 0;
        } else {
            h.playmode = REPLAYPLAY_FORWARD;
            toclock();
            action = 1;
        }
        h.stepmode = 0;
    } else if (pressed & KEY_FORWARD) {
        steps(true, h.stepmode == 2 ? 2 : 1);
        // Step mode 1 follows a first press and 2 a further press before the key was seen up; 3
        // and 4 do the same backwards. Modes 2 and 4 move two frames at a time and go on while the
        // key is held.
        h.playmode = REPLAYPLAY_STOPPED;
        h.stepmode = (h.stepmode == 1 || h.stepmode == 2) ? 2 : 1;
    } else if (pressed & KEY_BACK) {
        steps(false, h.stepmode == 4 ? 2 : 1);
        h.playmode = REPLAYPLAY_STOPPED;
        h.stepmode = (h.stepmode == 3 || h.stepmode == 4) ? 4 : 3;
    } else {
        if ((h.stepmode == 1 || h.stepmode == 2) && !(held & KEY_FORWARD)) h.stepmode = 0;
        if ((h.stepmode == 3 || h.stepmode == 4) && !(held & KEY_BACK)) h.stepmode = 0;
        if (h.stepmode == 2) steps(true, 2);
        if (h.stepmode == 4) steps(false, 2);
    }
    return action;
}

}  // namespace

// Runs one tick of playback: reads the keys unless the replay is directed, steps when the clock is
// due, and shows the frame if the cursor moved.
void REPLAY_PlayTick() {
    if (!Head) return;
    ReplayHead &h = *Head;
    uint16_t behind = h.behind;
    int32_t action = -1;
    if (h.playmode != REPLAYPLAY_DIRECTED) {
        uint32_t pressed = 0;
        action = keys(&pressed);
        // In a jump combination keys() has cleared this word, so KEY_OLDEST toggles the pause only
        // when pressed without it.
        if (pressed & KEY_OLDEST) {
            h.playmode = REPLAYPLAY_STOPPED;
            if (ReplayHooks.menutogglereplaypause) ReplayHooks.menutogglereplaypause();
        }
    }
    if (h.playmode == REPLAYPLAY_FORWARD || h.playmode == REPLAYPLAY_DIRECTED) {
        // Each step moves work to a frame with its own clock, so the wait lasts until the play
        // clock reaches that frame's time.
        if (ReplayPlayClock >= int32_t(h.work.clock)) {
            bool directed = h.playmode == REPLAYPLAY_DIRECTED, over = false;
            if (directed) {
                // Checked before stepping, so the end frame stays up until its time is reached and
                // only then does the replay finish.
                if (h.dirleft == 0) over = true;
                else --h.dirleft;
            }
            if (!over && !REPLAY_StepForward()) {
                if (directed) over = true;
                else h.playmode = REPLAYPLAY_STOPPED;
            }
            if (over) {
                REPLAY_EndPlayback();
                if (GameArea.status.runstate == 1) REPLAYDIR_Run();
                // The live state is back in the game by now; going on would overwrite it with a
                // replay frame.
                return;
            }
        }
    } else if (h.playmode == REPLAYPLAY_BACKWARD) {
        if (ReplayPlayClock >= int32_t(h.work.clock) && !REPLAY_StepBack()) h.playmode = REPLAYPLAY_STOPPED;
    }
    // A cursor that has not moved leaves the game state alone and does not repeat the frame's
    // sounds.
    if (h.behind != behind || GameArea.status.replayviewing == 2) {
        GameArea.status.replayviewing = 1;
        REPLAY_RestoreFrame(&h.work);
        // The marker is not in the snapshot, so it is rebuilt from the ball's position with the
        // middle coordinate at 0.
        GameArea.ball.marker[0] = GameArea.ball.pos[0];
        GameArea.ball.marker[1] = 0;
        GameArea.ball.marker[2] = GameArea.ball.pos[2];
        REPLAY_PlaySounds(&h.work);
    }
    if (h.playmode != REPLAYPLAY_DIRECTED && ReplayHooks.menusetreplaybutton) ReplayHooks.menusetreplaybutton(action);
}
