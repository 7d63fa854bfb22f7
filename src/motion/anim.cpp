/*
 * Plays keyframed sequences on figures and turns the result into joint positions and matrices.
 * ANIM_Start puts a sequence on a head, ANIM_Advance moves its clock and fires events and
 * callbacks, ANIM_UpdatePose decodes keys into joint angles and root movement, and
 * ANIM_JointPoints places the joints from those angles. The joint arrays are shared storage split
 * into runs, one per figure, and a head holds its run's number, so ANIM_ReserveJoints must succeed
 * before a sequence can start. Decoding progress lives in the head, which lets successive frames
 * continue from the last key.
 */
#include "motion/anim.h"

#include <cmath>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/fixmath.h"
#include "cmn/memory.h"
#include "motion/banks.h"
#include "win/quiet.h"

AnimCallback AnimCallbacks[ANIM_CALLBACKS];
// An entry may be null: each use here tests it before calling.
AnimHooks AnimGame;
// The number of ticks one ANIM_Advance call covers, at 600 ticks to a second of the sequence's
// rate.
int32_t AnimTickStep = 1;

namespace {

// "AnimAngles": the four joint arrays one after the other.
struct JointBlock {
    uint8_t *block;
    int32_t umpirejoints;
    int32_t total;              // joints in each array
    AnimJointAngles *angles;
    AnimJointPos *pos;
    AnimJointMatrix *matrix;
    AnimJointMatrix *rotation;
} Joints;

constexpr int32_t LOOKJOINT = 4;
// Lies outside the range wrapangle returns; it marks head angles that have not been set yet.
constexpr int16_t NOLOOK = -9999;

bool menuopen() { return AnimGame.menuopen && AnimGame.menuopen(); }

// The first joint of a run and its joint count.
int32_t runbase(uint32_t run, int32_t *joints) {
    *joints = 0;
    // Without a reserved block each run is refused, so the functions built on this answer null, 0
    // or false instead of reading freed storage.
    if (!Joints.block || run >= uint32_t(ANIM_RUNS)) return -1;
    if (run < uint32_t(ANIM_FIELDACTORS)) {
        *joints = MOTION_MAXJOINTS;
        return int32_t(run) * MOTION_MAXJOINTS;
    }
    *joints = Joints.umpirejoints;
    // Umpire runs follow the field actors' runs and may be shorter, so the base cannot be had from
    // one multiplication.
    return ANIM_FIELDACTORS * MOTION_MAXJOINTS + int32_t(run - ANIM_FIELDACTORS) * Joints.umpirejoints;
}

void callback(AnimHead *h, uint32_t id) {
    if (id < ANIM_CALLBACKS && AnimCallbacks[id]) AnimCallbacks[id](h);
}

int16_t wrapangle(int32_t a) {   // to -4096..4095, 8192 per turn
    // The mask also brings negative angles into 0..8191; 5000 then becomes -3192, and -5000
    // becomes 3192.
    a &= 8191;
    return int16_t(a >= 4096 ? a - 8192 : a);
}

// With keyFrame at -1 even frame 0 lies after the last key, so evaluate decodes from key 0. The
// old pose values can stay, because the first key replaces the key pose instead of adding to it.
void dropcache(AnimHead *h) {
    h->keyIndex = -1;
    h->keyFrame = -1;
    h->keyStart = -1;
    h->blendFlags &= uint8_t(~2u);
}

// The output of frame t: the key pose at a key's end, else the pose n steps
// from the key's start. Both come from the head alone, so a figure posed
// again after a restore gets the same joints and the same place.
void output(AnimHead *h, AnimJointAngles *out, int32_t joints, bool travel, int32_t pos[3], int32_t t) {
    // With a key running from frame 3 to 7, frame 5 gives n = 2 and two steps from the start pose.
    // At frame 7 the key pose itself is used, so what the rounded steps lose does not build up.
    bool between = (h->blendFlags & 2) && t > h->keyStart && t < h->keyFrame;
    int32_t n = between ? t - h->keyStart : 0;
    for (int32_t j = 0; j < joints; ++j)
        for (int32_t c = 0; c < 3; ++c)
            out[j].a[c] = between ? int16_t(h->startAngles[j][c] + h->jointSteps[j][c] * n) : h->keyAngles[j][c];
    for (int32_t c = 0; c < 3; ++c) {
        if (travel && c != 1) continue;   // with travel x and z carry the residual
        h->rootOffset[c] = between ? int16_t(h->startRoot[c] + h->rootStep[c] * n) : h->keyRoot[c];
    }
    if (travel) {
        // The place comes from the stored path and not from the incoming position, so a position
        // changed in the middle of a sequence is replaced while the path is in force. From 100 to
        // 103 over four frames the step is 49152, and n = 2 gives 101.
        pos[0] = between ? int32_t((int64_t(h->travelPos[0]) + int64_t(h->travelStep[0]) * n) >> 16) : h->keyEndPos[0];
        pos[2] = between ? int32_t((int64_t(h->travelPos[1]) + int64_t(h->travelStep[1]) * n) >> 16) : h->keyEndPos[1];
    }
    // A key pose has n = 0 and so stores 65535; the first step between keys stores 0.
    h->stepCount = uint16_t(n - 1);
}

// Evaluates frame t of the sequence into the head's joint run and root;
// with travel pos moves (x and z) as the keys say.
void evaluate(AnimHead *h, const AnimSequence &s, int32_t t, bool travel, int32_t pos[3]) {
    int32_t runjoints;
    int32_t base = runbase(h->jointAngles, &runjoints);
    int32_t joints = int32_t(s.joints);
    if (base < 0 || joints > runjoints) return;
    AnimJointAngles *out = Joints.angles + base;
    // Keys decode only forward: a new sequence, or a frame before the last
    // one (a loop come round, a frame set back), starts from the first key.
    if (menuopen() || h->seq != h->cacheSeq || t < h->cacheFrame) dropcache(h);
    h->cacheSeq = h->seq;
    // A frame past the end is held at the last one. With the flag cleared the key pose is shown,
    // unless a key decoded below sets it again.
    if (t >= s.total) {
        t = s.total - 1;
        h->blendFlags &= uint8_t(~2u);
    }
    if (t < 0) t = 0;
    h->cacheFrame = t;
    // Mirroring applies only to heads with a player, and ANIM_JointWorld makes the same choice
    // when it places the joints.
    int32_t m = (h->animFlags & ANIMF_MIRROR) && h->player ? 1 : -1;
    int32_t sn, cs;
    dirsincos((1024 - h->facing) & 1023, &sn, &cs);

    int16_t v[MOTION_KEYVALUES];
    int32_t d = 0;
    bool decoded = false;
    // Reads keys until one ends at or after t. If the keys run out or one fails to decode, the
    // last pose reached is held.
    while (h->keyFrame < t) {
        int32_t k = h->keyIndex + 1;
        if (k >= int32_t(s.keys) || !MOTION_DecodeKey(s.image, *s.layout, s.index, uint32_t(k), v)) break;
        decoded = true;
        h->keyIndex = int16_t(k);
        // The low byte of the last value is the key's length as a power of two: 2 means four
        // frames, so a key starting at 3 ends at 7.
        d = v[3 * joints + 3] & 0xFF;
        h->keyStart = h->keyFrame;
        h->keyFrame += 1 << d;
        bool first = k == 0;
        int32_t y = ANIM_Mul16(v[1] * 32, h->heightScale);
        // The end of the previous key becomes the start of this one, so the copy must come before
        // the key pose is changed below.
        memcpy(h->startRoot, h->keyRoot, sizeof h->startRoot);
        memcpy(h->startAngles, h->keyAngles, sizeof h->startAngles);
        // The first key fixes the path at the figure's present place. Later keys continue from the
        // previous key's end, even if a wall kept the figure from getting there.
        int32_t before[2] = {first ? pos[0] : h->keyEndPos[0], first ? pos[2] : h->keyEndPos[1]};
        if (travel) {
            // Displacements over the key's span, worked at 2^-18 field unit;
            // whole units move the figure, the rest carries over.
            int64_t dx = int64_t(m) * v[0] * h->scale, dz = int64_t(v[2]) * h->scale;
            int64_t tx = first ? 0 : (cs * dx + sn * dz) >> 16, tz = first ? 0 : (cs * dz - sn * dx) >> 16;
            int64_t rx = (first ? 0 : int64_t(h->rootOffset[0]) * 2048) + tx;
            int64_t rz = (first ? 0 : int64_t(h->rootOffset[2]) * 2048) + tz;
            // Rounds to the nearest whole unit: an rx of 393216, or 1.5 units, moves the figure by
            // 2 and leaves -64 in rootOffset, where 128 make one unit. The next key adds that
            // remainder back, so slow movement is not lost.
            int64_t wx = (rx + (1 << 17)) >> 18, wz = (rz + (1 << 17)) >> 18;
            h->keyEndPos[0] = int32_t(before[0] + wx);
            h->keyEndPos[1] = int32_t(before[1] + wz);
            h->rootOffset[0] = int16_t((rx - wx * (1 << 18)) >> 11);
            h->rootOffset[2] = int16_t((rz - wz * (1 << 18)) >> 11);
            h->keyRoot[0] = h->keyRoot[2] = 0;
            h->keyRoot[1] = int16_t(first ? y : h->keyRoot[1] + y);
            for (int32_t c = 0; c < 2; ++c) {
                h->travelPos[c] = before[c] * 65536;
                h->travelStep[c] = int32_t(int64_t(h->keyEndPos[c] - before[c]) * 65536 / (1 << d));
            }
        } else {
            // The factor 32 gives the root the scale of 128 to a field unit, the same as the
            // remainder in the travel branch, so four key units make one field unit either way.
            int32_t x = ANIM_Mul16(m * v[0] * 32, h->scale), z = ANIM_Mul16(v[2] * 32, h->scale);
            int32_t root[3] = {ANIM_Mul16(cs, x) + ANIM_Mul16(sn, z), y, ANIM_Mul16(cs, z) - ANIM_Mul16(sn, x)};
            for (int32_t c = 0; c < 3; ++c) h->keyRoot[c] = int16_t(first ? root[c] : h->keyRoot[c] + root[c]);
        }
        for (int32_t j = 0; j < joints; ++j)
            for (int32_t c = 0; c < 3; ++c)
                h->keyAngles[j][c] = int16_t(first ? v[3 + 3 * j + c] : h->keyAngles[j][c] + v[3 + 3 * j + c]);
    }
    if (decoded) {
        h->blendFlags &= uint8_t(~2u);
        // An angle going from 4000 to -4000 differs by -8000, which wraps to 192; over four frames
        // the step is 48, not -2000.
        if (h->keyFrame > t) {
            // t lies inside the last key: steps of the shortest way round
            // from its start pose, rounded toward zero.
            h->blendFlags |= 2 | 0x80;
            h->stepLimit = uint16_t((1 << d) - 1);
            for (int32_t j = 0; j < joints; ++j)
                for (int32_t c = 0; c < 3; ++c)
                    h->jointSteps[j][c] =
                        int16_t(wrapangle(h->keyAngles[j][c] - wrapangle(h->startAngles[j][c])) / (1 << d));
            for (int32_t c = 0; c < 3; ++c) h->rootStep[c] = int16_t((h->keyRoot[c] - h->startRoot[c]) / (1 << d));
        }
    }
    // With no key decoded the index is still -1 and there is no pose to write, so the run keeps
    // its old angles.
    if (h->keyIndex >= 0) output(h, out, joints, travel, pos, t);
    // Held head angles replace the sequence's own for this joint. This must precede the copy back
    // into headAngles below, or the held angles would be lost; while they are unset, that copy
    // fills them from the pose.
    if ((h->lookFlags & 4) && h->headAngles[0] != NOLOOK && h->headAngles[1] != NOLOOK &&
        h->headAngles[2] != NOLOOK && LOOKJOINT < joints)
        memcpy(out[LOOKJOINT].a, h->headAngles, sizeof out[LOOKJOINT].a);
    // Comes after output, which would otherwise put the key's offset back.
    if (h->animFlags & ANIMF_INPLACE) h->rootOffset[0] = h->rootOffset[2] = 0;
    if (LOOKJOINT < joints) memcpy(h->headAngles, out[LOOKJOINT].a, sizeof h->headAngles);
}

}  // namespace

bool ANIM_ReserveJoints(int32_t umpirejoints) {
    // The old block goes first, so a refused count or a failed reservation leaves no joints at
    // all, and pointers taken from the earlier block are no longer valid.
    ANIM_FreeJoints();
    if (umpirejoints < 1 || umpirejoints > MOTION_MAXJOINTS) return false;
    int32_t total = ANIM_FIELDACTORS * MOTION_MAXJOINTS + ANIM_UMPIRES * umpirejoints;
    // The matrix size counts twice because the scaled matrices and the plain rotations are
    // separate arrays of the same type.
    uint32_t bytes = uint32_t(total) * uint32_t(sizeof(AnimJointAngles) + sizeof(AnimJointPos) + 2 * sizeof(AnimJointMatrix));
    auto *block = static_cast<uint8_t *>(withabortonerror(0, [&] { return reservememadr("AnimAngles", int32_t(bytes), 0); }));
    if (!block) return false;
    memset(block, 0, bytes);
    Joints.block = block;
    Joints.umpirejoints = umpirejoints;
    Joints.total = total;
    Joints.angles = reinterpret_cast<AnimJointAngles *>(block);
    Joints.pos = reinterpret_cast<AnimJointPos *>(Joints.angles + total);
    Joints.matrix = reinterpret_cast<AnimJointMatrix *>(Joints.pos + total);
    Joints.rotation = Joints.matrix + total;
    return true;
}

void ANIM_FreeJoints() {
    if (Joints.block) purgememadr(Joints.block);
    // Clearing the record makes runbase refuse each run from here on.
    Joints = JointBlock{};
}

AnimJointAngles *ANIM_RunAngles(uint32_t run, int32_t *joints) {
    int32_t n, base = runbase(run, &n);
    if (joints) *joints = base < 0 ? 0 : n;
    return base < 0 ? nullptr : Joints.angles + base;
}
AnimJointPos *ANIM_RunPos(uint32_t run) {
    int32_t n, base = runbase(run, &n);
    return base < 0 ? nullptr : Joints.pos + base;
}
AnimJointMatrix *ANIM_RunMatrix(uint32_t run) {
    int32_t n, base = runbase(run, &n);
    return base < 0 ? nullptr : Joints.matrix + base;
}
AnimJointMatrix *ANIM_RunRotation(uint32_t run) {
    int32_t n, base = runbase(run, &n);
    return base < 0 ? nullptr : Joints.rotation + base;
}
uint32_t ANIM_PlayerRun(int32_t actor) { return actor >= 0 && actor < ANIM_FIELDACTORS ? uint32_t(actor) : ANIM_NORUN; }
uint32_t ANIM_UmpireRun(int32_t umpire) {
    return umpire >= 0 && umpire < ANIM_UMPIRES ? uint32_t(ANIM_FIELDACTORS + umpire) : ANIM_NORUN;
}

void ANIM_ResetHead(AnimHead *h, uint32_t player, uint32_t umpire, uint32_t figure, int32_t heightscale,
                    int32_t girthscale, uint32_t run) {
    // The position is saved around the clearing, so a reset figure stays where it stands.
    int32_t pos[3];
    memcpy(pos, h->pos, sizeof pos);
    memset(h, 0, sizeof *h);
    memcpy(h->pos, pos, sizeof pos);
    h->player = player;
    h->umpire = umpire;
    h->figure = figure;
    h->seq = ANIM_NOSEQ;
    h->facing = 0x280;
    h->callbackFrame = -1;
    h->queuedSeq = ANIM_NOQUEUE;
    h->speed = ANIM_SPEED1;
    h->heightScale = heightscale;
    h->girthScale = girthscale;
    h->scale = heightscale;
    // Matches no real sequence or frame, so the next ANIM_UpdatePose evaluates the pose even for
    // frame 0.
    h->lastSeq = h->lastFrame = -1;
    h->poseDirty = 1;
    h->builtFacing = -1;
    h->cue.cueSet = 8;
    h->cue.cueStep = -1;
    h->cue.cueState = umpire ? 4 : 0;
    h->headAngles[0] = h->headAngles[1] = h->headAngles[2] = NOLOOK;
    // One run number serves the four arrays, since they are laid out with the same joint indexes.
    h->jointAngles = h->jointPos = h->jointMatrix = h->jointRotation = run;
    h->instance[0] = h->instance[1] = 0;
    h->cacheSeq = ANIM_NOSEQ;
    dropcache(h);
}

int32_t ANIM_Start(AnimHead *h, int32_t seq, int32_t facing, int32_t frame, int32_t speed, int32_t scale) {
    // The refusals come before the first write to the head, so a start that answers 0 leaves the
    // current sequence as it was.
    if (h->animFlags & ANIMF_FROZEN) return 0;
    AnimSequence s;
    if (!ANIM_Lookup(seq, &s) || s.total <= 0) return 0;
    int32_t runjoints;
    if (runbase(h->jointAngles, &runjoints) < 0 || int32_t(s.joints) > runjoints) return 0;
    if (h->player && AnimGame.clearmarks) AnimGame.clearmarks(h);
    h->frameTotal = int16_t(s.total);
    h->skeleton = s.joints == uint32_t(MOTION_MAXJOINTS) ? 1 : 0;
    // A negative frame keeps the current one, limited to the new sequence's length: frame 40 in a
    // sequence of 30 becomes 29.
    if (frame < 0) frame = h->frame;
    if (frame >= s.total) frame = s.total - 1;
    if (frame < 0) frame = 0;
    h->seq = seq;
    if (facing != ANIM_KEEPFACING) h->facing = facing & 1023;
    // A start drops the pending callback, so ANIM_SetCallback must be called after it.
    h->endCallback = 0;
    if (scale > 0) h->scale = scale;
    h->frame = frame;
    h->framePos = frame << 16;
    if (speed > 0) h->speed = speed;
    // Only the role bits survive; the other flags come from the new sequence.
    h->animFlags = (h->animFlags & ANIMF_ROLEBITS) | s.flags;
    // Events before the start frame belong to the part that is not played.
    h->eventNext = 0;
    while (h->eventNext < s.events && int32_t(get_le16(s.eventframes + 2 * h->eventNext)) < frame) ++h->eventNext;
    h->eventCount = uint16_t(s.events - h->eventNext);
    // ANIM_Advance compares this count around each event to see whether the handler started
    // something else.
    ++h->starts;
    return 1;
}

int32_t ANIM_Play(AnimHead *h, int32_t seq, int32_t facing, int32_t frame) {
    return ANIM_Start(h, seq, facing, frame, ANIM_SPEED1, h->heightScale);
}
int32_t ANIM_PlaySpeed(AnimHead *h, int32_t seq, int32_t facing, int32_t frame, int32_t speed) {
    return ANIM_Start(h, seq, facing, frame, speed, h->heightScale);
}
int32_t ANIM_PlayScaled(AnimHead *h, int32_t seq, int32_t facing, int32_t frame, int32_t factor) {
    return ANIM_Start(h, seq, facing, frame, ANIM_SPEED1, ANIM_Mul16(factor, h->heightScale));
}

// The entry is taken up when a sequence reaches its end, which a looping one does not. The scale
// is worked out now, so a later change to heightScale does not affect it. ANIM_Start leaves the
// queue alone.
void ANIM_QueueNext(AnimHead *h, int32_t seq, int32_t facing, int32_t factor) {
    h->queuedSeq = seq;
    h->queuedFacing = facing;
    h->queuedScale = factor == ANIM_QUEUEBASE ? h->heightScale : ANIM_Mul16(factor, h->heightScale);
}

// Leaves framePos alone, so the next ANIM_Advance takes the frame from the play position again.
void ANIM_SetFrame(AnimHead *h, int32_t frame) { h->frame = frame; }

void ANIM_SetCallback(AnimHead *h, uint32_t id, int32_t frame) {
    // Id 0 means no callback, and an id outside the table counts as 0. Frame 0 asks for the call
    // at the end of the sequence; a later frame asks for it when play reaches or jumps over it.
    h->endCallback = id < ANIM_CALLBACKS ? id : 0;
    h->callbackFrame = frame;
}

void ANIM_Advance(AnimHead *h) {
    AnimSequence s;
    if (!ANIM_Lookup(h->seq, &s) || s.total <= 0) return;
    h->frameTotal = int16_t(s.total);
    h->skeleton = s.joints == uint32_t(MOTION_MAXJOINTS) ? 1 : 0;
    int32_t old = h->frame;
    // The position has 16 fraction bits: at speed 65536, rate 30 and one tick it grows by 3276,
    // about a twentieth of a frame. The product is taken in 64 bits and then limited to what
    // framePos holds.
    int64_t next = int64_t(h->framePos) + int64_t(AnimTickStep) * h->speed * int64_t(s.rate) / 600;
    if (next > INT32_MAX) next = INT32_MAX;
    if (next < 0) next = 0;
    h->framePos = int32_t(next);
    int32_t whole = h->framePos >> 16;
    if (whole == old) return;
    if (!(h->animFlags & ANIMF_DONE)) {
        // Every pending event of the frames left fires, in order, also one
        // that a large step jumped over; an event that starts another
        // sequence on the figure ends this advance.
        uint32_t starts = h->starts;
        while (h->eventCount > 0 && h->eventNext < s.events &&
               int32_t(get_le16(s.eventframes + 2 * h->eventNext)) < whole) {
            int32_t id = int32_t(get_le16(s.eventids + 2 * h->eventNext));
            ++h->eventNext;
            --h->eventCount;
            if (AnimGame.event) AnimGame.event(h, id);
            if (h->starts != starts) return;
        }
    }
    int32_t end = s.total << 16;
    if (h->animFlags & ANIMF_LOOP) {
        // The remainder keeps the part past the end, so 10.25 frames into a loop of 10 goes on at
        // 0.25 and the timing does not drift.
        h->framePos %= end;
        h->frame = h->framePos >> 16;
        return;
    }
    if (h->framePos < end) {
        h->frame = whole;
        if (h->endCallback && old < h->callbackFrame && h->callbackFrame <= whole) {
            uint32_t id = h->endCallback;
            // Cleared before the call, so the callback can set a new one without losing it.
            h->endCallback = 0;
            callback(h, id);
        }
        return;
    }
    // Stops just short of the end, which keeps the last frame showing; the next step past the end
    // then returns at the done test and does not run the ending twice.
    h->framePos = end - 1;
    h->frame = s.total - 1;
    if (h->animFlags & ANIMF_DONE) return;
    // Both flags change before the callback, because ANIM_Start refuses a frozen head and the
    // callback or the queue may start the next sequence.
    h->animFlags = (h->animFlags | ANIMF_DONE) & ~ANIMF_FROZEN;
    if (h->endCallback && h->callbackFrame == 0) callback(h, h->endCallback);
    // A callback that started a sequence has replaced the flags. With the done flag gone the
    // queued entry waits for that sequence to end.
    if ((h->animFlags & ANIMF_DONE) && h->queuedSeq != ANIM_NOQUEUE) {
        int32_t q = h->queuedSeq;
        // Emptied before the start, so an entry that ANIM_Start refuses is dropped and not tried
        // again.
        h->queuedSeq = ANIM_NOQUEUE;
        if (ANIM_Start(h, q, h->queuedFacing, 0, ANIM_SPEED1, h->queuedScale) && AnimGame.queuedstart)
            AnimGame.queuedstart(h, q);
    }
}

void ANIM_UpdatePose(AnimHead *h) {
    AnimSequence s;
    if (!ANIM_Lookup(h->seq, &s) || s.total <= 0) return;
    h->frameTotal = int16_t(s.total);
    if (h->player && !menuopen() && AnimGame.rolebits)
        h->animFlags = (h->animFlags & ~ANIMF_ROLEBITS) | (AnimGame.rolebits(h) & ANIMF_ROLEBITS);
    // Skips the decoding while the frame stands still; the look hook at the end still runs on each
    // call.
    if (h->seq != h->lastSeq || h->frame != h->lastFrame) {
        if (s.flags & SEQF_TRAVEL) {
            // The evaluation works on a copy, so the wall test can compare the old and new places.
            // When blocked, the figure stays but its pose still goes on.
            int32_t moved[3] = {h->pos[0], h->pos[1], h->pos[2]};
            evaluate(h, s, h->frame, true, moved);
            bool blocked = AnimGame.wallcrossed && AnimGame.wallcrossed(h->pos, moved);
            if (!blocked && !menuopen()) {
                h->pos[0] = moved[0];
                h->pos[2] = moved[2];
            }
        } else {
            int32_t unused[3] = {h->pos[0], h->pos[1], h->pos[2]};
            evaluate(h, s, h->frame, false, unused);
        }
        h->poseDirty = 1;
        h->lastSeq = h->seq;
        h->lastFrame = h->frame;
    }
    if ((h->lookFlags & 4) && AnimGame.look) AnimGame.look(h);
}

namespace {

// Places the joints of one figure's run from its angles: each joint's frame
// from its parent's, so a joint is placed once its parent is. With a wanted
// list only those joints and their ancestors are placed (the same arithmetic
// per joint, so the same values); the rest keep what they held.
void placeinto(const AnimHead *h, const int32_t position[3], int32_t mirror, const AnimJointAngles *ja,
               AnimJointPos *jp, AnimJointMatrix *jm, AnimJointMatrix *jr, int32_t joints, const int32_t *wanted,
               int32_t nwanted) {
    const int32_t skeleton = int32_t(h->skeleton);
    int32_t parents[MOTION_MAXJOINTS];
    for (int32_t j = 0; j < joints; ++j) parents[j] = ANIM_JointParent(skeleton, j);
    bool need[MOTION_MAXJOINTS];
    for (int32_t j = 0; j < joints; ++j) need[j] = wanted == nullptr;
    for (int32_t w = 0; w < nwanted; ++w)
        for (int32_t j = wanted[w], steps = 0; j >= 0 && j < joints && !need[j] && steps < joints; ++steps) {
            // Marks the joint and then its ancestors, stopping at one already marked since the
            // rest of that chain is done. The step limit ends the walk even if the parent table
            // has a circle.
            need[j] = true;
            j = parents[j];
        }
    const float k = float(2 * M_PI / 8192), m = mirror ? 1.0f : -1.0f;
    const float phi = float((1024 - h->facing) * 2 * M_PI / 1024);
    const float hs = float(h->heightScale) / 65536.0f, gs = float(h->girthScale) / 65536.0f;
    bool placed[MOTION_MAXJOINTS] = {};
    int32_t count = 0, goal = 0;
    for (int32_t j = 0; j < joints; ++j) goal += need[j] ? 1 : 0;
    // A parent may have a higher index than its child, in which case the child waits for a later
    // pass. The pass limit ends the search if some joints can never be placed.
    for (int32_t pass = 0; pass < joints && count < goal; ++pass)
        for (int32_t j = 0; j < joints; ++j) {
            int32_t parent = parents[j];
            if (!need[j] || placed[j] || (parent >= 0 && (parent >= joints || !placed[parent]))) continue;
            float s0 = std::sin(ja[j].a[0] * k), c0 = std::cos(ja[j].a[0] * k);
            float s1 = std::sin(ja[j].a[1] * k), c1 = std::cos(ja[j].a[1] * k);
            float s2 = std::sin(ja[j].a[2] * k + m * phi), c2 = std::cos(ja[j].a[2] * k + m * phi);
            // The rotation comes from the joint's own angles and the figure's facing, not from the
            // parent's rotation. The parent only decides where the joint sits.
            float r[9] = {m * (s0 * s1 * s2 + c0 * c2), m * (s0 * c2 - c0 * s1 * s2), m * (c1 * s2),
                          -s0 * c1, c0 * c1, s1,
                          s0 * s1 * c2 - c0 * s2, -s0 * s2 - c0 * s1 * c2, c1 * c2};
            for (int32_t i = 0; i < 9; ++i) {
                jr[j].m[i] = r[i];
                // The first column takes the height scale and the other two the girth scale; jr
                // keeps the rotation without either.
                jm[j].m[i] = r[i] * (i % 3 == 0 ? hs : gs);
            }
            float p[3];
            if (parent < 0) {
                // Joint positions count four to a field unit. Shifting rootOffset by 5 brings its
                // 128 per unit to the same 4.
                p[0] = float(4 * position[0] + (h->rootOffset[0] >> 5));
                p[1] = float(4 * position[1] + 4 + (h->rootOffset[1] >> 5));
                p[2] = float(4 * position[2] + (h->rootOffset[2] >> 5));
            } else {
                int32_t o[3];
                ANIM_JointOffset(skeleton, j, o);
                const float *pm = jm[parent].m;
                for (int32_t i = 0; i < 3; ++i)
                    p[i] = std::nearbyint(pm[3 * i] * float(o[0]) + pm[3 * i + 1] * float(o[1]) +
                                          pm[3 * i + 2] * float(o[2]) + pm[9 + i]);
            }
            for (int32_t i = 0; i < 3; ++i) {
                jm[j].m[9 + i] = p[i];
                jp[j].p[i] = int16_t(int32_t(p[i]));
            }
            placed[j] = true;
            ++count;
        }
}

void placejoints(AnimHead *h, const int32_t position[3], int32_t mirror, int32_t base, int32_t joints,
                 const int32_t *wanted, int32_t nwanted) {
    placeinto(h, position, mirror, Joints.angles + base, Joints.pos + base, Joints.matrix + base,
              Joints.rotation + base, joints, wanted, nwanted);
}

// The run's first joint and count, or -1 when the head has no built run.
int32_t jointrun(const AnimHead *h, int32_t *joints) {
    int32_t runjoints;
    int32_t base = runbase(h->jointAngles, &runjoints);
    *joints = int32_t(ANIM_SkeletonJoints(int32_t(h->skeleton)));
    if (base < 0 || *joints == 0 || *joints > runjoints) return -1;
    return base;
}

// The position is left out on purpose: a figure that has only moved can be shifted without placing
// its joints again.
bool buildcurrent(const AnimHead *h, int32_t mirror) {
    return !h->poseDirty && h->facing == h->builtFacing && (mirror != 0) == (h->builtMirror != 0);
}

}  // namespace

// Answers 1 when the joints were placed or moved, and 0 when they were already right or the head
// has no usable run.
int32_t ANIM_JointPoints(AnimHead *h, const int32_t position[3], int32_t mirror) {
    int32_t joints;
    int32_t base = jointrun(h, &joints);
    if (base < 0) return 0;
    AnimJointPos *jp = Joints.pos + base;
    AnimJointMatrix *jm = Joints.matrix + base;
    if (buildcurrent(h, mirror)) {
        if (memcmp(position, h->builtPos, sizeof h->builtPos) == 0) return 0;
        for (int32_t j = 0; j < joints; ++j)
            for (int32_t c = 0; c < 3; ++c) {
                // Only the change in position is added, four per field unit: a move of 3 adds 12
                // to each joint on that axis. The rotations stay valid.
                int32_t dq = (position[c] - h->builtPos[c]) * 4;
                jp[j].p[c] = int16_t(jp[j].p[c] + dq);
                jm[j].m[9 + c] += float(dq);
            }
        memcpy(h->builtPos, position, sizeof h->builtPos);
        return 1;
    }
    h->poseDirty = 0;
    h->builtFacing = h->facing;
    memcpy(h->builtPos, position, sizeof h->builtPos);
    h->builtMirror = mirror;
    placejoints(h, position, mirror, base, joints, nullptr, 0);
    return 1;
}

void ANIM_JointPointsFor(AnimHead *h, const int32_t position[3], int32_t mirror, const int32_t *wanted,
                         int32_t count) {
    int32_t joints;
    int32_t base = jointrun(h, &joints);
    if (base < 0) return;
    // A current build is reused or moved whole, which costs less than
    // placing even a few joints.
    if (buildcurrent(h, mirror)) {
        ANIM_JointPoints(h, position, mirror);
        return;
    }
    placejoints(h, position, mirror, base, joints, wanted, count);
    h->poseDirty = 1;   // the joints not asked for still hold an older pose
}

bool ACTOR_JointPosBuilt(const AnimHead *h, int32_t joint, int32_t out[3]) {
    int32_t runjoints;
    int32_t base = runbase(h->jointAngles, &runjoints);
    if (base < 0 || joint < 0 || joint >= runjoints || uint32_t(joint) >= ANIM_SkeletonJoints(int32_t(h->skeleton))) {
        memcpy(out, h->pos, 3 * sizeof(int32_t));
        return false;
    }
    // Reads what the last build left, so it is only as fresh as that build; the shift turns
    // quarter units back into field units.
    for (int32_t i = 0; i < 3; ++i) out[i] = int32_t(Joints.matrix[base + joint].m[9 + i]) >> 2;
    return true;
}

bool ANIM_JointWorld(AnimHead *h, int32_t joint, int32_t out[3], int16_t *angles) {
    // The order matters: the pose supplies the angles and may move the figure, the joints are
    // placed from both, and only then can one be read.
    ANIM_UpdatePose(h);
    ANIM_JointPoints(h, h->pos, h->player && (h->animFlags & ANIMF_MIRROR) ? 1 : 0);
    bool ok = ACTOR_JointPosBuilt(h, joint, out);
    if (ok && angles) {
        int32_t n;
        memcpy(angles, ANIM_RunAngles(h->jointAngles, &n)[joint].a, 3 * sizeof(int16_t));
    }
    return ok;
}

bool ANIM_JointPos(AnimHead *h, int32_t joint, int32_t out[3]) { return ANIM_JointWorld(h, joint, out, nullptr); }

int32_t ANIM_BuildInto(const AnimHead *h, const int32_t position[3], int32_t mirror, AnimJointBuild *out) {
    int32_t joints;
    const int32_t base = jointrun(h, &joints);
    if (base < 0 || joints > MOTION_MAXJOINTS) return 0;
    // Reads the run's angles but writes to the caller's arrays, so the shared joints and the
    // head's record of its last build stay untouched. The pose must already be up to date.
    placeinto(h, position, mirror, Joints.angles + base, out->pos, out->matrix, out->rotation, joints, nullptr, 0);
    std::memcpy(out->angles, Joints.angles + base, sizeof(AnimJointAngles) * size_t(joints));
    out->joints = joints;
    return joints;
}

int32_t ANIM_FramesToTime(int32_t seq, int32_t factor, int32_t n) {
    int32_t frames = ANIM_SequenceFrames(seq);
    // At a rate of 30, 15 frames take 300 ticks before the factor is applied. A rate of 0 answers
    // 0 and avoids the division.
    return frames ? ANIM_Mul16(n * 600 / frames, factor) : 0;
}

int32_t ANIM_ActorFramesToTime(const AnimHead *h, int32_t n) {
    int32_t frames = ANIM_SequenceFrames(h->seq);
    return frames ? ANIM_Mul16(n * 600 / frames, h->speed) : 0;
}

int32_t ANIM_TimeLeft(const AnimHead *h) {
    int32_t frames = ANIM_SequenceFrames(h->seq);
    return frames ? ANIM_Mul16((h->frameTotal - h->frame) * 600 / frames, h->speed) : 0;
}

int32_t ANIM_EventFrame(int32_t id, int32_t seq) {
    AnimSequence s;
    if (!ANIM_Lookup(seq, &s)) return 0;
    // The first match counts. A missing event answers 0, the same as an event on frame 0.
    for (uint32_t i = 0; i < s.events; ++i)
        if (int32_t(get_le16(s.eventids + 2 * i)) == id) return int32_t(get_le16(s.eventframes + 2 * i));
    return 0;
}

int32_t ANIM_EventTime(int32_t id, int32_t seq) {
    int32_t frames = ANIM_SequenceFrames(seq);
    return frames ? ANIM_EventFrame(id, seq) * 600 / frames : 0;
}

int32_t ANIM_TimeToEvent(const AnimHead *h, int32_t id, int32_t seq) {
    int32_t frames = ANIM_SequenceFrames(seq), e = ANIM_EventFrame(id, seq);
    // An event that is missing, on frame 0 or already passed answers 0. Otherwise, from frame 10
    // to an event on 25 at rate 30 it is 300 ticks, without regard to the head's speed.
    if (!frames || e == 0 || e < h->frame) return 0;
    return (e - h->frame) * 600 / frames;
}

void ANIM_SequenceTravel(int32_t seq, int32_t facing, int32_t scale, int32_t out[3], int32_t mirror) {
    out[0] = out[1] = out[2] = 0;
    AnimSequence s;
    if (!ANIM_Lookup(seq, &s)) return;
    int32_t x = mirror ? -s.travelx : s.travelx, z = s.travelz, sn, cs;
    dirsincos((1024 - facing) & 1023, &sn, &cs);
    // Turns the sequence's whole displacement by the facing, as evaluate does key by key, and
    // divides by 4 to get field units. The height stays 0.
    out[0] = ANIM_Mul16((ANIM_Mul16(cs, x) + ANIM_Mul16(sn, z)) / 4, scale);
    out[2] = ANIM_Mul16((ANIM_Mul16(cs, z) - ANIM_Mul16(sn, x)) / 4, scale);
}

// The travel at facing 0, unscaled and not mirrored; both results are 0 for an unknown sequence.
void ANIM_SequenceOffset(int32_t seq, int32_t *x, int32_t *z) {
    int32_t v[3];
    ANIM_SequenceTravel(seq, 0, ANIM_SPEED1, v, 0);
    *x = v[0];
    *z = v[2];
}
