/*
 * Checks the main file, slot banks and morph file before anything reads them, and decodes the key
 * streams of their sequences. Each check goes from counts to offsets to contents, so a value is
 * tested before it is used as an address. The main file and slot banks differ in where their parts
 * lie; both describe that in a MotionLayout and share checksequences. The readers
 * MOTION_FrameTotal, MOTION_EventOffset and MOTION_DecodeKey take that layout and repeat the same
 * address sums without region tests, so they depend on an earlier successful check.
 */
#include "motion/motionfile.h"
#include "motion/modelfile.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "cmn/bytes.h"
#include "cmn/refuse.h"

namespace {

// True when [offset, offset + length) lies inside [lo, hi), in 64 bits so a
// crafted offset cannot wrap.
bool inside(uint64_t offset, uint64_t length, uint64_t lo, uint64_t hi) {
    // An empty range passes at lo and also at hi. The last test catches a sum that wraps.
    return offset >= lo && offset + length <= hi && offset + length >= offset;
}

int16_t s16(const uint8_t *p) { return int16_t(get_le16(p)); }

// Checks one sequence of a bank: 1, or 0 with the reason. total receives
// the frame total and eventbytes grows by the sequence's event arrays.
int32_t checksequence(const uint8_t *image, const MotionLayout &l, uint32_t index, uint32_t joints0,
                      uint64_t *eventbytes, char *why, uint32_t whysize) {
    const uint8_t *r = image + l.records + index * SEQ_RECORDSIZE;
    uint32_t joints = get_le16(r + SEQ_JOINTS);
    // A sequence must fit either the 20-joint skeleton or the one whose count is joints0.
    if (joints != uint32_t(MOTION_MAXJOINTS) && joints != joints0)
        return CMN_Refuse(why, whysize, "sequence %u: %u joints fit no skeleton", index, joints);
    // Still needed after the match above, because a slot bank's joints0 comes from the caller. It
    // also keeps the decoded key within the 64 values of the buffer below.
    if (joints == 0 || joints > uint32_t(MOTION_MAXJOINTS))
        return CMN_Refuse(why, whysize, "sequence %u: %u joints", index, joints);
    if (get_le16(r + SEQ_RATE) == 0) return CMN_Refuse(why, whysize, "sequence %u: rate 0", index);
    uint32_t keys = get_le16(r + SEQ_KEYS);
    // Added in 64 bits so that a large offset cannot wrap back into the region. MOTION_DecodeKey
    // repeats the sum in 32 bits, which is exact once this test has passed.
    uint64_t table = uint64_t(l.keytables) + get_le32(r + SEQ_KEYTABLE);
    if (!inside(table, uint64_t(keys) * 4, l.keytables, l.keytablesend))
        return CMN_Refuse(why, whysize, "sequence %u: key table outside its region", index);
    // Three values per joint and four more: 20 joints give 64, the size of values.
    int32_t n = 3 * int32_t(joints) + 4;
    int16_t values[MOTION_KEYVALUES];
    int64_t total = 0;
    for (uint32_t k = 0; k < keys; ++k) {
        uint64_t key = uint64_t(l.keydata) + get_le32(image + table + 4 * k);
        // Tests where the stream starts; how long it is shows only in decoding, which is bounded
        // by the end of the region.
        if (key >= l.keydataend) return CMN_Refuse(why, whysize, "sequence %u key %u: outside the key data", index, k);
        if (ANIM_DecodeKeys(values, n, image + key, image + l.keydataend) < 0)
            return CMN_Refuse(why, whysize, "sequence %u key %u: stream runs out", index, k);
        // The low byte of the last value is the key's length as a power of two: 3 means 8 frames.
        // A value of -1 reads as 255 and is refused before the shift.
        int32_t d = values[n - 1] & 0xFF;
        if (d > MOTION_MAXDURATION) return CMN_Refuse(why, whysize, "sequence %u key %u: duration 2^%d", index, k, d);
        total += int64_t(1) << d;
    }
    // The total must fit a signed 16-bit number, so a key with exponent 15, 32768 frames, fails
    // here even alone.
    if (total > 0x7FFF) return CMN_Refuse(why, whysize, "sequence %u: %lld frames", index, (long long)total);
    *eventbytes += uint64_t(get_le16(r + SEQ_EVENTS)) * 4;
    // Event arrays lie back to back in sequence order, 4 bytes per event, so the running sum up to
    // this sequence must fit the region. MOTION_EventOffset relies on the same order.
    if (!inside(l.events, *eventbytes, l.events, l.eventsend))
        return CMN_Refuse(why, whysize, "sequence %u: events past their region", index);
    return 1;
}

int32_t checksequences(const uint8_t *image, const MotionLayout &l, uint32_t joints0, char *why, uint32_t whysize) {
    // Carried through all sequences in index order, since each one's events begin where the
    // previous one's end.
    uint64_t eventbytes = 0;
    for (uint32_t i = 0; i < l.count; ++i)
        if (!checksequence(image, l, i, joints0, &eventbytes, why, whysize)) return 0;
    return 1;
}

}  // namespace

// A stream is a chain of runs, each opened by a control byte: the top two bits choose the coding,
// the low six hold the length less one, so 1..64 values. The bytes 41 05 FE give mode 1, length 2,
// and the values 5 and -2. After a -1, out may already hold the values of earlier runs.
int32_t ANIM_DecodeKeys(int16_t *out, int32_t n, const uint8_t *stream, const uint8_t *end) {
    const uint8_t *p = stream;
    int32_t done = 0;
    while (done < n) {
        if (p >= end) return -1;
        uint8_t control = *p++;
        int32_t mode = control >> 6, c = (control & 0x3F) + 1;
        // Tested before anything is written, so out never receives more than n values; a run must
        // end at n or before it.
        if (done + c > n) return -1;
        switch (mode) {
        case 0:
            // Mode 0 holds 16-bit values high byte first, unlike the little-endian fields
            // elsewhere in these files.
            if (end - p < 2 * c) return -1;
            for (int32_t i = 0; i < c; ++i, p += 2) out[done++] = int16_t(get_be16(p));
            break;
        case 1:
            if (end - p < c) return -1;
            for (int32_t i = 0; i < c; ++i) out[done++] = int8_t(*p++);
            break;
        case 2:
            if (end - p < (c + 1) / 2) return -1;
            for (int32_t i = 0; i < c; ++i) {
                // The high nibble comes first and 8..15 mean -8..-1. Three values from 7F 80 are
                // 7, -1 and -8; the odd length leaves the last low nibble unread.
                int32_t nibble = i & 1 ? p[i / 2] & 15 : p[i / 2] >> 4;
                out[done++] = int16_t(nibble >= 8 ? nibble - 16 : nibble);
            }
            p += (c + 1) / 2;
            break;
        default:
            // Mode 3 has no data bytes: the control byte alone stands for up to 64 zeros.
            for (int32_t i = 0; i < c; ++i) out[done++] = 0;
            break;
        }
    }
    return int32_t(p - stream);
}

SkeletonDesc MOTION_Skeleton(const uint8_t *image, int32_t index) {
    // Gives the descriptor as stored, with no test of its values; MOTION_CheckMain calls it to get
    // the values it then tests.
    const uint8_t *p = image + MOT_SKELETONS + 12 * index;
    return {get_le32(p), get_le32(p + 4), get_le32(p + 8)};
}

int32_t MOTION_CheckMain(const uint8_t *image, uint32_t size, MotionLayout *layout, char *why, uint32_t whysize) {
    // Past this test all the fixed regions before the quads lie inside the image, so their tables
    // can be read without comparing with size again.
    if (!image || size < MOT_MINSIZE)
        return CMN_Refuse(why, whysize, "%u bytes, a motion file holds at least %u", size, MOT_MINSIZE);
    uint32_t joints[MOTION_SKELETONS];
    for (int32_t s = 0; s < MOTION_SKELETONS; ++s) {
        SkeletonDesc d = MOTION_Skeleton(image, s);
        joints[s] = d.joints;
        // Comes before the region tests so that the products with the joint count stay small, and
        // before placed, which has room for 20 joints.
        if (d.joints == 0 || d.joints > uint32_t(MOTION_MAXJOINTS))
            return CMN_Refuse(why, whysize, "skeleton %d: %u joints", s, d.joints);
        if (!inside(uint64_t(MOT_PARENTS) + d.parents, 2 * d.joints, MOT_PARENTS, MOT_JOINTOFFSETS) ||
            !inside(uint64_t(MOT_JOINTOFFSETS) + d.offsets, 8 * d.joints, MOT_JOINTOFFSETS, MOT_SEQUENCES))
            return CMN_Refuse(why, whysize, "skeleton %d: tables outside their regions", s);
        // Joints are placed once their parent is: a parent out of range or
        // a cycle would leave joints that never can be.
        const uint8_t *parents = image + MOT_PARENTS + d.parents;
        bool placed[MOTION_MAXJOINTS] = {};
        uint32_t count = 0;
        // Each pass places the joints whose parent is already placed, so as many passes as joints
        // are enough. Parents 1, 2, -1 need all three: joint 2, then 1, then 0. A cycle never gets
        // placed and leaves count short.
        for (uint32_t pass = 0; pass < d.joints && count < d.joints; ++pass)
            for (uint32_t j = 0; j < d.joints; ++j) {
                // Any negative parent marks a root, and more than one root is accepted.
                int32_t parent = s16(parents + 2 * j);
                if (placed[j] || (parent >= 0 && (uint32_t(parent) >= d.joints || !placed[parent]))) continue;
                placed[j] = true;
                ++count;
            }
        if (count != d.joints) return CMN_Refuse(why, whysize, "skeleton %d: parents form no tree", s);
    }
    if (joints[1] != uint32_t(MOTION_MAXJOINTS))
        return CMN_Refuse(why, whysize, "the players' skeleton has %u joints, not %d", joints[1], MOTION_MAXJOINTS);
    // Filled by position, in the field order of MotionLayout; each region's end is the start of
    // the next. The records need no test of their own: 168 * 28 bytes from 0x1c8 end exactly at
    // 0x1428.
    MotionLayout l = {MOTION_MAINSEQUENCES, MOT_SEQUENCES, MOT_KEYTABLES, MOT_EVENTS,
                      MOT_EVENTS,           MOT_KEYDATA,   MOT_KEYDATA,   MOT_MODELS};
    if (!checksequences(image, l, joints[0], why, whysize)) return 0;
    // Later code divides by the travel length of the slide, dive, run-out
    // and line-up motions.
    for (uint32_t index : {47u, 55u, 56u, 74u}) {
        const uint8_t *r = MOTION_Record(image, l, index);
        if (s16(r + SEQ_TRAVELX) == 0 && s16(r + SEQ_TRAVELZ) == 0)
            return CMN_Refuse(why, whysize, "sequence %u has no ground travel", index);
    }
    for (uint32_t m = 0; m < uint32_t(MOTION_MODELS); ++m) {
        const uint8_t *r = image + MOT_MODELS + m * MODEL_RECORDSIZE;
        uint32_t skeleton = get_le16(r);
        // Tested before skeleton is used as an index into joints.
        if (skeleton >= uint32_t(MOTION_SKELETONS)) return CMN_Refuse(why, whysize, "model %u: skeleton %u", m, skeleton);
        uint32_t j = joints[skeleton], verts = get_le16(r + 2), normals = get_le32(r + 0x0c);
        uint32_t blends = get_le32(r + 0x18), tris = get_le32(r + 0x24), quads = get_le32(r + 0x2c);
        // Each row names the record field with an offset, the bytes its count calls for and the
        // region they must stay in. The products are 64-bit, so a huge count cannot wrap to a
        // small size. Quads run to the end of the file.
        struct Part { uint32_t field; uint64_t bytes; uint32_t lo, hi; } parts[] = {
            {0x04, 2ull * j, MOT_MODELJOINTVERTS, MOT_MODELVERTS},
            {0x08, 8ull * verts, MOT_MODELVERTS, MOT_MODELJOINTNORMALS},
            {0x10, 2ull * j, MOT_MODELJOINTNORMALS, MOT_MODELNORMALS},
            {0x14, 8ull * normals, MOT_MODELNORMALS, MOT_MODELBLENDCOUNTS},
            {0x1c, 2ull * blends, MOT_MODELBLENDCOUNTS, MOT_MODELBLENDS},
            {0x28, uint64_t(MODEL_TRIANGLESIZE) * tris, MOT_TRIANGLES, MOT_QUADS},
            {0x30, uint64_t(MODEL_QUADSIZE) * quads, MOT_QUADS, size},
        };
        for (const Part &p : parts)
            if (!inside(uint64_t(p.lo) + get_le32(r + p.field), p.bytes, p.lo, p.hi))
                return CMN_Refuse(why, whysize, "model %u: the part at +0x%02x lies outside its region", m, p.field);
        // Influence pairs: as many as the blended vertices' counts add up to.
        uint64_t pairs = 0;
        // The counts can be read here because the loop above has placed them inside their region.
        const uint8_t *counts = image + MOT_MODELBLENDCOUNTS + get_le32(r + 0x1c);
        for (uint32_t b = 0; b < blends; ++b) pairs += get_le16(counts + 2 * b);
        if (!inside(uint64_t(MOT_MODELBLENDS) + get_le32(r + 0x20), 4 * pairs, MOT_MODELBLENDS, MOT_TRIANGLES))
            return CMN_Refuse(why, whysize, "model %u: influences outside their region", m);
        // Slots stop at 13 because TextureSlotSizes has 14 rows.
        const uint8_t *t = image + MOT_TRIANGLES + get_le32(r + 0x28);
        for (uint32_t i = 0; i < tris; ++i, t += MODEL_TRIANGLESIZE)
            if (get_le16(t) >= verts || get_le16(t + 2) >= verts || get_le16(t + 4) >= verts || get_le16(t + 6) > 13)
                return CMN_Refuse(why, whysize, "model %u triangle %u: corner or slot out of range", m, i);
        const uint8_t *q = image + MOT_QUADS + get_le32(r + 0x30);
        for (uint32_t i = 0; i < quads; ++i, q += MODEL_QUADSIZE)
            if (get_le16(q) >= verts || get_le16(q + 2) >= verts || get_le16(q + 4) >= verts ||
                get_le16(q + 6) >= verts || get_le16(q + 0x8c) > 13)
                return CMN_Refuse(why, whysize, "model %u quad %u: corner or slot out of range", m, i);
    }
    // Has to come after the loop above, as it follows the records' offsets without testing them.
    if (!MOTION_CheckModels(image, size, why, whysize)) return 0;
    // Written on success alone; a null layout asks for just the verdict.
    if (layout) *layout = l;
    return 1;
}

int32_t MOTION_CheckSlot(const uint8_t *image, uint32_t size, uint32_t capacity, uint32_t joints0,
                         MotionLayout *layout, char *why, uint32_t whysize) {
    if (!image || size < SLOTBANK_HEADER) return CMN_Refuse(why, whysize, "%u bytes, too short for a bank", size);
    MotionLayout l;
    l.count = get_le32(image);
    l.records = get_le32(image + 4);
    l.keytables = get_le32(image + 8);
    l.events = get_le32(image + 0x0c);
    l.keydata = get_le32(image + 0x10);
    // The header gives starts but no ends, so each part may run to the end of the file.
    l.keytablesend = l.eventsend = l.keydataend = size;
    if (l.count > capacity) return CMN_Refuse(why, whysize, "%u sequences in a bank that holds %u", l.count, capacity);
    // A start equal to size is accepted, which lets an empty bank pass. These tests must precede
    // checksequences, which reads the records at once.
    if (!inside(l.records, uint64_t(l.count) * SEQ_RECORDSIZE, 0, size) || l.keytables > size || l.events > size ||
        l.keydata > size)
        return CMN_Refuse(why, whysize, "bank parts outside the file");
    if (!checksequences(image, l, joints0, why, whysize)) return 0;
    if (layout) *layout = l;
    return 1;
}

int32_t MOTION_FrameTotal(const uint8_t *image, const MotionLayout &l, uint32_t index) {
    const uint8_t *r = MOTION_Record(image, l, index);
    uint32_t keys = get_le16(r + SEQ_KEYS);
    // Every key is decoded again, because its length is stored as its last value. Keys ending in 3
    // and 2 give 8 + 4 = 12 frames; no keys give 0.
    int32_t n = 3 * int32_t(get_le16(r + SEQ_JOINTS)) + 4, total = 0;
    int16_t values[MOTION_KEYVALUES];
    for (uint32_t k = 0; k < keys; ++k)
        if (MOTION_DecodeKey(image, l, index, k, values)) total += 1 << (values[n - 1] & 0xFF);
    return total;
}

uint32_t MOTION_EventOffset(const uint8_t *image, const MotionLayout &l, uint32_t index) {
    // Sums the event counts of all earlier sequences. With counts 2, 0, 1, sequence 2 starts 8
    // bytes after the base and sequence 3 would start at 12.
    uint32_t offset = l.events;
    for (uint32_t i = 0; i < index; ++i) offset += 4 * get_le16(MOTION_Record(image, l, i) + SEQ_EVENTS);
    return offset;
}

// out needs room for 3J + 4 values, 64 at most.
bool MOTION_DecodeKey(const uint8_t *image, const MotionLayout &l, uint32_t index, uint32_t k, int16_t *out) {
    const uint8_t *r = MOTION_Record(image, l, index);
    if (k >= get_le16(r + SEQ_KEYS)) return false;
    uint32_t table = l.keytables + get_le32(r + SEQ_KEYTABLE);
    uint32_t key = l.keydata + get_le32(image + table + 4 * k);
    return ANIM_DecodeKeys(out, 3 * int32_t(get_le16(r + SEQ_JOINTS)) + 4, image + key, image + l.keydataend) >= 0;
}

int32_t MOTION_CheckMorph(const uint8_t *image, uint32_t size, char *why, uint32_t whysize) {
    if (!image || size < 4) return CMN_Refuse(why, whysize, "%u bytes, too short for a morph file", size);
    // Read as signed, so bytes from 0x80 up are refused as negative counts. A file with 0 sets
    // passes.
    int32_t sets = int8_t(image[0]);
    if (sets < 0) return CMN_Refuse(why, whysize, "%d morph sets", sets);
    if (!inside(4, 12ull * uint32_t(sets), 0, size)) return CMN_Refuse(why, whysize, "morph sets past the end");
    for (int32_t s = 0; s < sets; ++s) {
        const uint8_t *set = image + 4 + 12 * s;
        uint32_t entries = get_le32(set + 4), offset = get_le32(set + 8);
        // Offsets in a morph file count from its first byte. This test also keeps the entry loop
        // within what the file can hold.
        if (!inside(offset, 8ull * entries, 0, size)) return CMN_Refuse(why, whysize, "morph set %d: entries outside", s);
        for (uint32_t e = 0; e < entries; ++e) {
            const uint8_t *entry = image + offset + 8 * e;
            uint32_t frames = get_le32(entry), table = get_le32(entry + 4);
            if (!inside(table, 4ull * frames, 0, size))
                return CMN_Refuse(why, whysize, "morph set %d entry %u: frames outside", s, e);
            // Tests just the start of each frame. How far its codes run depends on the vertex
            // count, so MOTION_ApplyMorphFrame tests that when a frame is applied.
            for (uint32_t f = 0; f < frames; ++f)
                if (get_le32(image + table + 4 * f) >= size)
                    return CMN_Refuse(why, whysize, "morph set %d entry %u frame %u: outside", s, e, f);
        }
    }
    return 1;
}
