/*
 * Loads the motion files into reserved blocks and turns a sequence id into pointers and numbers
 * read from them. ANIM_LoadBanks takes the main file first, because the slot banks are checked
 * against its skeleton and the morph table is set up from its image. It then reserves each slot
 * bank's block, which MOTION_LoadSlot needs before it can fill one. Both kinds of bank end in
 * install, whose layout, totals and event offsets ANIM_Lookup reads. Any failure inside
 * ANIM_LoadBanks frees everything again.
 */
#include "motion/banks.h"
#include "motion/modelfile.h"

#include <cstdio>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "shell/paths.h"
#include "win/files.h"
#include "win/quiet.h"

// Indexed by bank number. The capacity sizes the totals block at two bytes a sequence and is
// passed to the slot check. A null block name makes the load loop skip the row and MOTION_LoadSlot
// refuse it.
const MotionBankInfo MotionBankTable[MOTION_BANKS] = {
    {"ymotdata.mot", "ymotdata.mot", "SeqTotals", MOTION_MAINSEQUENCES},
    {nullptr, "PBankFile", "PBankSeqTotals", 2},
    {"yB_stanc.mot", "BBankFile", "BBankSeqTotals", 63},
    {"yB_PSOT1.mot", "BankFileA", "BankASeqTotals", 3},
    {"yP_SOUT1.mot", "BankFileB", "BankBSeqTotals", 6},
    {nullptr, nullptr, nullptr, 0},
    {"yB_HRUN1.mot", "BankFileD", "BankDSeqTotals", 4},
    {"yB_PHRN1.mot", "BankFileE", "BankESeqTotals", 4},
    {"yB_HPLT1.mot", "BankFileF", "BankFSeqTotals", 4},
    {"yB_SOUT1.mot", "BankFileG", "BankGSeqTotals", 4},
};

// ANIM_LoadBanks takes only the sizes of these files; one that is absent reports size 0 and does
// not count towards the largest.
const char *const MotionMatchupFiles[MOTION_MATCHUPS] = {
    "zzp0006.mot", "zzp0042.mot", "zzp0106.mot", "zzp0142.mot", "zzp0206.mot", "zzp0242.mot", "zzp0306.mot",
    "zzp0342.mot", "zzp0406.mot", "zzp0442.mot", "zzp0506.mot", "zzp0542.mot", "zzp0706.mot", "zzp0742.mot",
    "zzp0806.mot", "zzp0842.mot", "zzp1011.mot", "zzp1211.mot", "zzp1415.mot", "zzp1617.mot", "zzp1824.mot",
    "zzp1924.mot", "zzp2024.mot", "zzp2124.mot", "zzp2224.mot", "zzp2324.mot", "zzp2524.mot", "zzp2624.mot",
    "zzp3231.mot", "zzp3234.mot", "zzp4334.mot", "zzp4439.mot", "zzp4041.mot", "zzp4542.mot", "zzp4606.mot",
};

MotionBank MotionBanks[MOTION_BANKS];
// Cleared only when ANIM_LoadBanks begins, so a slot load that succeeds can leave an older message
// here. Test the return value, not the text.
char ANIM_Error[160];

namespace {

uint8_t *MorphImage;
uint32_t MorphSize;

// Writes exactly two characters and no terminator; 7 gives "07", and a number outside 0..99 gives
// "00".
void twodigits(char *out, int32_t n) {
    if (n < 0 || n > 99) n = 0;
    out[0] = char('0' + n / 10);
    out[1] = char('0' + n % 10);
}

// Null for size 0 as well as for a failed reservation; the upper limit keeps the cast to int32_t
// positive.
void *reserve(const char *name, uint32_t size) {
    if (size == 0 || size > 0x7FFFFFFFu) return nullptr;
    return withabortonerror(0, [&] { return reservememadr(name, int32_t(size), 0); });
}

void release(void *&block) {
    if (block) purgememadr(block);
    block = nullptr;
}

// Makes a checked image the bank's: the layout, the totals and where each
// sequence's events begin.
void install(int32_t b, const MotionLayout &l, uint32_t size) {
    MotionBank &bank = MotionBanks[b];
    bank.layout = l;
    bank.size = size;
    // The new file may hold fewer sequences than the last one, so the old totals are cleared over
    // the whole capacity.
    memset(bank.totals, 0, MotionBankTable[b].capacity * 2);
    // The event lists lie back to back in record order, so each start is the sum of those before
    // it. An event takes 4 bytes, a u16 frame and a u16 id: after a first sequence with 3 events,
    // the second list starts 12 bytes on.
    uint32_t events = l.events;
    for (uint32_t i = 0; i < l.count; ++i) {
        bank.totals[i] = uint16_t(MOTION_FrameTotal(bank.image, l, i));
        bank.eventoffset[i] = events;
        events += 4 * get_le16(MOTION_Record(bank.image, l, i) + SEQ_EVENTS);
    }
}

int32_t failed(const char *file, const char *why) {
    snprintf(ANIM_Error, sizeof ANIM_Error, "motion file %s refused: %s", file, why);
    return 0;
}

int32_t loadmain() {
    const char *file = MotionBankTable[0].file;
    void *image = withabortonerror(0, [&] { return loadfileadrquiet(PATH_Data(file), 0); });
    if (!image) return failed(file, "missing or unreadable");
    // LastLoadSize belongs to the most recent load, so it is copied before anything else is
    // loaded.
    uint32_t size = LastLoadSize;
    MotionLayout l;
    char why[120];
    if (!MOTION_CheckMain(static_cast<uint8_t *>(image), size, &l, why, sizeof why)) {
        purgememadr(image);
        return failed(file, why);
    }
    MotionBank &bank = MotionBanks[0];
    bank.image = static_cast<uint8_t *>(image);
    bank.blocksize = size;
    bank.totals = static_cast<uint16_t *>(reserve(MotionBankTable[0].totalsblock, 2 * MOTION_MAINSEQUENCES));
    // The bank already owns the image here; ANIM_LoadBanks releases it through ANIM_FreeBanks when
    // this returns 0.
    if (!bank.totals) return failed(file, "no memory for its totals");
    install(0, l, size);
    return 1;
}

}  // namespace

void ANIM_MatchupName(int32_t a, int32_t b, char out[16]) {
    // The 12 bytes include the terminator, and the digit pairs go over positions 3 and 5: 6 and 42
    // give "zzp0642.mot".
    memcpy(out, "zzp0000.mot", 12);
    twodigits(out + 3, a);
    twodigits(out + 5, b);
}

int32_t MOTION_LoadSlot(int32_t b, const char *file) {
    if (b < 1 || b >= MOTION_BANKS || !MotionBankTable[b].fileblock || !MotionBanks[b].image || !file)
        return failed(file ? file : "(none)", "no such bank");
    MotionBank &bank = MotionBanks[b];
    uint32_t size = withabortonerror(0, [&] { return sizeoffilequiet(PATH_Data(file)); });
    if (size == 0) return failed(file, "missing or empty");
    // The block is never enlarged, so this bound is what keeps the copy below inside it.
    if (size > bank.blocksize) return failed(file, "larger than its bank's block");
    // Read beside the bank, so a refused file leaves the bank as it was.
    void *scratch = reserve("MotionCheck", size);
    if (!scratch) return failed(file, "no memory to read it");
    if (!withabortonerror(0, [&] { return loadfileatquiet(PATH_Data(file), scratch, size); })) {
        purgememadr(scratch);
        return failed(file, "unreadable");
    }
    MotionLayout l;
    char why[120];
    uint32_t joints0 = MotionBanks[0].image ? ANIM_SkeletonJoints(0) : uint32_t(MOTION_MAXJOINTS);
    if (!MOTION_CheckSlot(static_cast<uint8_t *>(scratch), size, MotionBankTable[b].capacity, joints0, &l, why,
                          sizeof why)) {
        purgememadr(scratch);
        return failed(file, why);
    }
    // Nothing can fail from here on. The block's address stays the same while its contents change,
    // so an AnimSequence looked up earlier in this bank must be looked up again.
    memcpy(bank.image, scratch, size);
    purgememadr(scratch);
    install(b, l, size);
    return 1;
}

int32_t ANIM_LoadBanks() {
    ANIM_FreeBanks();
    ANIM_Error[0] = 0;
    if (!loadmain()) {
        ANIM_FreeBanks();
        return 0;
    }
    // The matchup block fits the largest matchup file, so every pitcher's
    // bank can be read into the same block.
    uint32_t largest = 1;
    for (const char *f : MotionMatchupFiles) {
        uint32_t size = withabortonerror(0, [&] { return sizeoffilequiet(PATH_Data(f)); });
        if (size > largest) largest = size;
    }
    for (int32_t b = 1; b < MOTION_BANKS; ++b) {
        const MotionBankInfo &info = MotionBankTable[b];
        if (!info.fileblock) continue;
        uint32_t size = b == 1 ? largest : withabortonerror(0, [&] { return sizeoffilequiet(PATH_Data(info.file)); });
        MotionBank &bank = MotionBanks[b];
        bank.image = static_cast<uint8_t *>(reserve(info.fileblock, size));
        bank.blocksize = size;
        bank.totals = static_cast<uint16_t *>(reserve(info.totalsblock, 2 * info.capacity));
        // A size of 0 also makes reserve return null, so it is tested first to report the file and
        // not the memory.
        if (size == 0 && b != 1) {
            failed(info.file, "missing or empty");
        } else if (!bank.image || !bank.totals) {
            failed(info.file ? info.file : info.fileblock, "no memory for its bank");
        } else if (b == 1 || MOTION_LoadSlot(b, info.file)) {
            continue;
        }
        ANIM_FreeBanks();
        return 0;
    }
    void *morph = withabortonerror(0, [&] { return loadfileadrquiet(PATH_Data("yMdlAnim.ma"), 0); });
    uint32_t morphsize = LastLoadSize;
    char why[120];
    if (!morph || !MOTION_CheckMorph(static_cast<uint8_t *>(morph), morphsize, why, sizeof why)) {
        if (morph) purgememadr(morph);
        failed("yMdlAnim.ma", morph ? why : "missing or unreadable");
        ANIM_FreeBanks();
        return 0;
    }
    MorphImage = static_cast<uint8_t *>(morph);
    MorphSize = morphsize;
    MOTION_SetupMorphTable(MotionBanks[0].image, MorphImage, MorphSize);
    return 1;
}

// Works from any partly loaded state, because null blocks are skipped. Resetting the whole bank
// also zeroes its layout count.
void ANIM_FreeBanks() {
    for (MotionBank &bank : MotionBanks) {
        void *image = bank.image, *totals = bank.totals;
        release(image);
        release(totals);
        bank = MotionBank{};
    }
    void *morph = MorphImage;
    release(morph);
    MorphImage = nullptr;
    MorphSize = 0;
    // The table was set up from the images just released, so it is set up again with nulls.
    MOTION_SetupMorphTable(nullptr, nullptr, 0);
}

bool ANIM_BanksLoaded() { return MotionBanks[0].image != nullptr; }

// On false, out is left untouched. On true it points into the bank's own block and layout, so it
// holds only until that bank is reloaded or freed.
bool ANIM_Lookup(int32_t id, AnimSequence *out) {
    if (id < 0 || id > 0xFFFF) return false;
    int32_t b = ANIM_SeqBank(id);
    uint32_t index = uint32_t(ANIM_SeqIndex(id));
    const MotionBank &bank = MotionBanks[b];
    if (!bank.image || index >= bank.layout.count) return false;
    const uint8_t *r = MOTION_Record(bank.image, bank.layout, index);
    AnimSequence &s = *out;
    s.image = bank.image;
    s.layout = &bank.layout;
    s.index = index;
    s.joints = get_le16(r + SEQ_JOINTS);
    s.rate = get_le16(r + SEQ_RATE);
    s.flags = get_le16(r + SEQ_FLAGS);
    s.keys = get_le16(r + SEQ_KEYS);
    s.events = get_le16(r + SEQ_EVENTS);
    s.travelx = int16_t(get_le16(r + SEQ_TRAVELX));
    s.travelz = int16_t(get_le16(r + SEQ_TRAVELZ));
    s.total = bank.totals[index];
    s.eventframes = bank.image + bank.eventoffset[index];
    // All the frames of a list come before its ids: with 3 events the frames fill bytes 0 to 5 and
    // the ids start at byte 6.
    s.eventids = s.eventframes + 2 * s.events;
    return true;
}

const uint8_t *ANIM_SequenceRecord(int32_t id) {
    AnimSequence s;
    return ANIM_Lookup(id, &s) ? MOTION_Record(s.image, *s.layout, s.index) : nullptr;
}

int32_t ANIM_SequenceTotal(int32_t id) {
    AnimSequence s;
    return ANIM_Lookup(id, &s) ? s.total : 0;
}

int32_t ANIM_SequenceFrames(int32_t id) {
    AnimSequence s;
    return ANIM_Lookup(id, &s) ? int32_t(s.rate) : 0;
}

uint32_t ANIM_SkeletonJoints(int32_t skeleton) {
    if (!MotionBanks[0].image || skeleton < 0 || skeleton >= MOTION_SKELETONS) return 0;
    return MOTION_Skeleton(MotionBanks[0].image, skeleton).joints;
}

int32_t ANIM_JointParent(int32_t skeleton, int32_t joint) {
    // ANIM_SkeletonJoints gives 0 for a bad skeleton or an unloaded main file, so this one
    // comparison rejects those along with a joint out of range. The -1 returned is negative like a
    // root's parent, so the sign alone does not tell them apart.
    if (joint < 0 || uint32_t(joint) >= ANIM_SkeletonJoints(skeleton)) return -1;
    SkeletonDesc d = MOTION_Skeleton(MotionBanks[0].image, skeleton);
    return int16_t(get_le16(MotionBanks[0].image + MOT_PARENTS + d.parents + 2 * joint));
}

void ANIM_JointOffset(int32_t skeleton, int32_t joint, int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (joint < 0 || uint32_t(joint) >= ANIM_SkeletonJoints(skeleton)) return;
    SkeletonDesc d = MOTION_Skeleton(MotionBanks[0].image, skeleton);
    // Entries are 8 bytes apart but only the first three i16 are read: joint 3 uses bytes 24 to 29
    // of its skeleton's run.
    const uint8_t *p = MotionBanks[0].image + MOT_JOINTOFFSETS + d.offsets + 8 * joint;
    for (int32_t i = 0; i < 3; ++i) out[i] = int16_t(get_le16(p + 2 * i));
}

const uint8_t *ANIM_MorphFile(uint32_t *size) {
    if (size) *size = MorphSize;
    return MorphImage;
}
