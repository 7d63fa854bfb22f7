// The motion files: the main file "ymotdata.mot" with its fixed layout (three
// skeletons, 168 sequences, the player models), the slot banks of further
// sequences, and the key stream codec they share. Everything here works on a
// file image in memory and trusts nothing in it: a check answers whether the
// image is sound, and only a sound image is ever read through the accessors.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t MOTION_MAXJOINTS = 20;              // joints of the players' skeleton, and the most a key holds
constexpr int32_t MOTION_KEYVALUES = 3 * MOTION_MAXJOINTS + 4;
constexpr int32_t MOTION_SKELETONS = 3;
constexpr int32_t MOTION_MAINSEQUENCES = 168;
constexpr int32_t MOTION_MODELS = 33;
constexpr int32_t MOTION_MAXDURATION = 15;            // a key lasts at most 2^15 frames
constexpr int32_t MOTION_BANKS = 10;                  // bank 0 the main file, 1..9 slot banks

// Sequence ids: the bank in the top four bits (10..15 also mean the main
// bank), the index in the bank below.
constexpr int32_t ANIM_NOSEQ = -1;
constexpr int32_t ANIM_NOQUEUE = 9999;
inline int32_t ANIM_SeqBank(int32_t id) {
    int32_t b = (id >> 12) & 15;
    return b >= MOTION_BANKS ? 0 : b;
}
inline int32_t ANIM_SeqIndex(int32_t id) { return id & 0xFFF; }

// Fixed places in the main file; each region runs to the next one's start.
constexpr uint32_t MOT_SKELETONS = 0x14;
constexpr uint32_t MOT_PARENTS = 0x38;
constexpr uint32_t MOT_JOINTOFFSETS = 0x88;
constexpr uint32_t MOT_SEQUENCES = 0x1c8;
constexpr uint32_t MOT_KEYTABLES = 0x1428;
constexpr uint32_t MOT_EVENTS = 0x47cc;
constexpr uint32_t MOT_KEYDATA = 0x4c2c;
constexpr uint32_t MOT_MODELS = 0x54914;
constexpr uint32_t MOT_MODELJOINTVERTS = 0x54fc8;   // base of a model record's offset at +0x04
constexpr uint32_t MOT_MODELVERTS = 0x55444;   // +0x08
constexpr uint32_t MOT_MODELJOINTNORMALS = 0x5956c;   // +0x10
constexpr uint32_t MOT_MODELNORMALS = 0x599e8;   // +0x14
constexpr uint32_t MOT_MODELBLENDCOUNTS = 0x5c5a0;   // +0x1c
constexpr uint32_t MOT_MODELBLENDS = 0x5c988;   // +0x20
constexpr uint32_t MOT_TRIANGLES = 0x5d9fc;   // +0x28
constexpr uint32_t MOT_QUADS = 0xa3bc0;   // +0x30, to the end of the file
constexpr uint32_t MOT_MINSIZE = MOT_QUADS;

struct SkeletonDesc {           // 12 bytes in the file
    uint32_t joints;
    uint32_t parents;           // from MOT_PARENTS: one i16 per joint, negative for the root
    uint32_t offsets;           // from MOT_JOINTOFFSETS: 8 bytes per joint, i16 x, y, z and 2 unread
};

// Sequence record fields, 28 bytes each.
enum : uint32_t {
    SEQ_JOINTS = 0x00, SEQ_RATE = 0x02, SEQ_FLAGS = 0x04, SEQ_KEYS = 0x06, SEQ_TRAVELX = 0x08,
    SEQ_TRAVELZ = 0x0a, SEQ_KEYTABLE = 0x0c, SEQ_EVENTFRAMES = 0x10, SEQ_EVENTIDS = 0x14, SEQ_EVENTS = 0x18,
    SEQ_RECORDSIZE = 28,
};
enum : uint32_t { SEQF_LOOP = 1, SEQF_TRAVEL = 2, SEQF_INPLACE = 8 };

constexpr uint32_t MODEL_RECORDSIZE = 52;
constexpr uint32_t MODEL_TRIANGLESIZE = 108;
constexpr uint32_t MODEL_QUADSIZE = 144;

// Slot bank header: +0 count, +4 records, +8 key-table base, +0x0c event
// base, +0x10 key-data base, all from the start of the file.
constexpr uint32_t SLOTBANK_HEADER = 20;

// Decodes one key stream into n values: the bytes read, or -1 when the
// stream ends (at end) before n values, or a run would pass n.
int32_t ANIM_DecodeKeys(int16_t *out, int32_t n, const uint8_t *stream, const uint8_t *end);

// Where a bank's parts are in its image; filled by a successful check.
struct MotionLayout {
    uint32_t count;             // sequences
    uint32_t records;           // offset of the first SequenceRecord
    uint32_t keytables;         // base of the records' key-table offsets
    uint32_t keytablesend;      // end of the key-table region
    uint32_t events;            // base of the event arrays
    uint32_t eventsend;
    uint32_t keydata;           // base of every key offset
    uint32_t keydataend;
};

// Checks a main-file image: the skeletons (joint counts, parent tables that
// form a tree, tables inside their regions), all 168 sequences (joint count
// 20 or the first skeleton's, a rate above 0, key tables, keys and events
// inside their regions, every key decodable, the frame total within 16 bits,
// ground travel on the sequences whose length later code divides by) and the
// 33 models (counts and offsets inside their regions, polygon corners inside
// the vertex list). 1 and the layout, or 0 with the reason in why.
int32_t MOTION_CheckMain(const uint8_t *image, uint32_t size, MotionLayout *layout, char *why, uint32_t whysize);
// Checks a slot-bank image the same way; capacity is the most sequences the
// bank may hold and joints0 the joint count of the main file's first
// skeleton (a sequence's joints must be 20 or that).
int32_t MOTION_CheckSlot(const uint8_t *image, uint32_t size, uint32_t capacity, uint32_t joints0,
                         MotionLayout *layout, char *why, uint32_t whysize);

// Readers of a checked image.
inline const uint8_t *MOTION_Record(const uint8_t *image, const MotionLayout &l, uint32_t index) {
    return image + l.records + index * SEQ_RECORDSIZE;
}
SkeletonDesc MOTION_Skeleton(const uint8_t *image, int32_t index);
// The frame total of a checked sequence: the sum of its keys' lengths.
int32_t MOTION_FrameTotal(const uint8_t *image, const MotionLayout &l, uint32_t index);
// Offset of the sequence's event frames (its ids follow them), assigned in
// sequence order from the event base.
uint32_t MOTION_EventOffset(const uint8_t *image, const MotionLayout &l, uint32_t index);
// Decodes key k of a checked sequence into 3J + 4 values; false when k is
// not a key of it.
bool MOTION_DecodeKey(const uint8_t *image, const MotionLayout &l, uint32_t index, uint32_t k, int16_t *out);

// Checks a morph file image ("yMdlAnim.ma"): a set count 0..127 at byte 0,
// sets of 12 bytes from byte 4, each with its entries and every frame offset
// inside the file. 1, or 0 with the reason.
int32_t MOTION_CheckMorph(const uint8_t *image, uint32_t size, char *why, uint32_t whysize);
