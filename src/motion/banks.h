// The loaded motion banks: bank 0 the main file "ymotdata.mot", banks 1..9
// the slot banks (1 the current pitcher's matchup bank, 5 never loaded), each
// with its frame totals, and the head-morph file. Every file is checked whole
// before it replaces what was loaded; a sequence is found by its 16-bit id.
#pragma once
#include <cstdint>

#include "motion/motionfile.h"

struct MotionBankInfo {
    const char *file;           // null: no file of its own (bank 1 is named per pitcher; bank 5 never loads)
    const char *fileblock;
    const char *totalsblock;
    uint32_t capacity;          // most sequences
};
extern const MotionBankInfo MotionBankTable[MOTION_BANKS];

// The 35 matchup banks the program lists, "zzpAABB.mot".
constexpr int32_t MOTION_MATCHUPS = 35;
extern const char *const MotionMatchupFiles[MOTION_MATCHUPS];
// "zzp%s%s.mot" with each delivery number in two digits, and its id a x 100 + b.
void ANIM_MatchupName(int32_t a, int32_t b, char out[16]);
inline int32_t ANIM_MatchupId(int32_t a, int32_t b) { return a * 100 + b; }

struct MotionBank {
    uint8_t *image;             // the file's block, null while not loaded
    uint32_t size;              // bytes of the loaded file
    uint32_t blocksize;         // bytes the block holds
    uint16_t *totals;           // the totals block, capacity entries
    MotionLayout layout;        // count 0 while not loaded
    uint32_t eventoffset[MOTION_MAINSEQUENCES];
};
extern MotionBank MotionBanks[MOTION_BANKS];
extern char ANIM_Error[160];    // the reason of the last refusal

// Loads the main file, reserves the matchup bank's block (sized by the
// largest listed matchup file present) and loads banks 2, 3, 4, 6, 7, 8, 9
// and "yMdlAnim.ma", all from the data folder. 1, or 0 with ANIM_Error
// saying which file was refused and why; nothing stays loaded then.
int32_t ANIM_LoadBanks();
// Reads a bank file into slot bank 1..9's block and makes it current once it
// is checked: 1, or 0 with ANIM_Error (the bank keeps what it held).
int32_t MOTION_LoadSlot(int32_t bank, const char *file);
// Frees every bank block, the totals and the morph file.
void ANIM_FreeBanks();
bool ANIM_BanksLoaded();

// A checked sequence, by id.
struct AnimSequence {
    const uint8_t *image;
    const MotionLayout *layout;
    uint32_t index;
    uint32_t joints, rate, flags, keys, events;
    int32_t travelx, travelz;
    int32_t total;              // frame total
    const uint8_t *eventframes; // events u16 each; the ids follow
    const uint8_t *eventids;
};
// False for an id whose bank is not loaded or does not hold that index.
bool ANIM_Lookup(int32_t id, AnimSequence *out);
// The 28-byte record of a sequence, null for an unknown id.
const uint8_t *ANIM_SequenceRecord(int32_t id);
int32_t ANIM_SequenceTotal(int32_t id);    // 0 for an unknown id
int32_t ANIM_SequenceFrames(int32_t id);   // the rate word, 0 for an unknown id
uint32_t ANIM_SkeletonJoints(int32_t skeleton);
// The skeleton's parent (negative for the root) and offset of a joint.
int32_t ANIM_JointParent(int32_t skeleton, int32_t joint);
void ANIM_JointOffset(int32_t skeleton, int32_t joint, int32_t out[3]);

// The morph file image and its size, null while not loaded.
const uint8_t *ANIM_MorphFile(uint32_t *size);
