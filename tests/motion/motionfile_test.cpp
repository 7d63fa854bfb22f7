// The key codec and the checks of the motion files: the generated set is
// sound and loads whole, and each kind of damage is refused with a reason,
// leaving nothing loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cmn/bytes.h"
#include "motion/banks.h"
#include "motion/anim.h"
#include "motion/motionfile.h"
#include "motion/modelfile.h"
#include "motiontable.h"
#include "support/motionset.h"

// Each run opens with one byte: the top two bits choose the mode and the low six hold the length
// less one. So 0x42 is mode 1 with three values, taken from the three bytes after it. Mode 2 packs
// two signed four-bit values to a byte, high half first, and an odd run leaves the last half
// unused: 0x7F 0x80 gives 7, -1, -8.
TEST(KeyCodec, RunsOfEachMode) {
    struct Case {
        std::vector<uint8_t> stream;
        int32_t n;
        // The result is the count of bytes consumed, control bytes included: two words in one run
        // take 1 + 4 = 5.
        int32_t used;                 // bytes read, -1 refused
        std::vector<int16_t> values;
    } cases[] = {
        {{0x01, 0x12, 0x34, 0xFF, 0xFE}, 2, 5, {0x1234, -2}},          // mode 0: big-endian words
        {{0x42, 0x05, 0xFB, 0x80}, 3, 4, {5, -5, -128}},               // mode 1: signed bytes
        {{0x82, 0x7F, 0x80, 0x40, 0x09}, 4, 5, {7, -1, -8, 9}},        // mode 2 of 3 takes two bytes, then a byte run
        {{0xC3}, 4, 1, {0, 0, 0, 0}},                                  // mode 3: zeros, no data
        {{0x02, 0x00}, 3, -1, {}},                                     // stream ends inside a run
        {{0xC4}, 4, -1, {}},                                           // a run past n
        {{}, 1, -1, {}},
    };
    // Refused streams list no values, so for them only the -1 is compared and whatever a partial
    // decode wrote to the output is left open.
    for (const Case &c : cases) {
        int16_t out[8] = {};
        EXPECT_EQ(ANIM_DecodeKeys(out, c.n, c.stream.data(), c.stream.data() + c.stream.size()), c.used)
            << &c - cases;
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(out[i], c.values[i]) << &c - cases << " " << i;
    }
}

// The generator starts from a fixed seed, so each run of the test sees the same 200 keys and a
// failing round number can be reproduced.
TEST(KeyCodec, EncoderRoundTrips) {
    uint32_t x = 7;
    for (int32_t round = 0; round < 200; ++round) {
        std::vector<int16_t> v(64);
        for (int16_t &value : v) {
            x = x * 1103515245u + 12345u;
            // Bits 8 and 9 pick the kind and the upper half gives the size, because the lowest
            // bits of such a generator repeat after a few steps.
            int32_t kind = (x >> 8) % 4, r = int32_t(x >> 16);
            // The four kinds match what the modes can hold: zeros, -4..3 for four bits, -100..99
            // for a byte, and the full 16-bit range for words. Mixing them value by value makes
            // the encoder change mode often and split its runs.
            value = int16_t(kind == 0 ? 0 : kind == 1 ? r % 8 - 4 : kind == 2 ? r % 200 - 100 : r - 32768);
        }
        ToolBytes enc = TOOL_EncodeKey(v);
        int16_t out[64];
        // Decoding must use up the encoding exactly; a byte left over would mean the encoder and
        // decoder disagree on where a key ends.
        ASSERT_EQ(ANIM_DecodeKeys(out, 64, enc.data(), enc.data() + enc.size()), int32_t(enc.size()));
        EXPECT_EQ(std::memcmp(out, v.data(), sizeof out), 0) << round;
    }
}

TEST(MotionSetFiles, GeneratedSetLoadsWithTheTablesNumbers) {
    MotionSet set;
    ASSERT_EQ(set.load(), 1) << ANIM_Error;
    EXPECT_EQ(MotionBanks[0].layout.count, 168u);
    // Bank 1 counts 0 here because load() leaves it empty; MOTION_LoadSlot fills it afterwards,
    // which is why the id list below adds 2 for that bank alone.
    const uint32_t counts[MOTION_BANKS] = {168, 0, 63, 3, 6, 0, 4, 4, 4, 4};
    for (int32_t b = 0; b < MOTION_BANKS; ++b) EXPECT_EQ(MotionBanks[b].layout.count, counts[b]) << b;
    ASSERT_EQ(MOTION_LoadSlot(1, "zzp0006.mot"), 1) << ANIM_Error;
    // Every sequence's frame total, rate, travel and events are the table's.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 168; ++i) ids.push_back(i);
    for (int32_t b : {1, 2, 3, 4, 6, 7, 8, 9})
        for (uint32_t i = 0; i < counts[b] + (b == 1 ? 2 : 0); ++i) ids.push_back(b << 12 | int32_t(i));
    // An id carries the bank above bit 12 and the index below, so bank 3, index 2 is 0x3002. Banks
    // 0 to 9 are covered except 5, which has no sequences.
    for (int32_t id : ids) {
        const MotionSpec &row = MOTIONTABLE_Row(uint16_t(id));
        AnimSequence s;
        ASSERT_TRUE(ANIM_Lookup(id, &s)) << std::hex << id;
        EXPECT_EQ(s.total, row.frames) << std::hex << id;
        EXPECT_EQ(s.rate, row.rate) << std::hex << id;
        EXPECT_EQ(s.travelz, row.travelz) << std::hex << id;
        uint32_t n = 0;
        // Rows with a negative frame are not events. The rest are counted, so an event in the file
        // that the table lacks fails the comparison after the loop even though no lookup asks for
        // it.
        for (const MotionEvent &e : row.events)
            if (e.frame >= 0) {
                EXPECT_EQ(ANIM_EventFrame(e.id, id), e.frame) << std::hex << id << " event " << e.id;
                ++n;
            }
        EXPECT_EQ(s.events, n);
    }
    // Bank bits 10..15 mean the main bank; an index past a bank's count is no sequence.
    EXPECT_EQ(ANIM_SequenceTotal(0xA000 | 55), ANIM_SequenceTotal(55));
    AnimSequence s;
    // Bank 3 holds three sequences, so 0x3002 is its last id and 0x3003 the first one past it;
    // bank 5 is empty, so even index 0 fails.
    EXPECT_FALSE(ANIM_Lookup(0x3003, &s));
    EXPECT_FALSE(ANIM_Lookup(0x5000, &s));
    EXPECT_FALSE(ANIM_Lookup(-1, &s));
    EXPECT_EQ(ANIM_SkeletonJoints(0), 20u);
    EXPECT_EQ(ANIM_SkeletonJoints(1), 20u);
}

// The last of a key's 64 values is the power of two of its length in frames, so 0, 2, 1 give 1 + 4
// + 2 = 7. A plain sum of the values would give 3.
TEST(MotionSetFiles, FrameTotalSumsTheKeyLengths) {
    ToolMotion m;
    m.joints = 20;
    for (int16_t d : {0, 2, 1}) {
        std::vector<int16_t> key(64, 0);
        key[63] = d;
        m.keys.push_back(key);
    }
    ToolBytes bank = GEN_SlotBank({m});
    MotionLayout l;
    char why[120];
    // The 4 is the most sequences the bank may hold and 20 the joint count its sequences must fit.
    // The check also fills the layout that MOTION_FrameTotal needs, so it has to come first.
    ASSERT_EQ(MOTION_CheckSlot(bank.data(), uint32_t(bank.size()), 4, 20, &l, why, sizeof why), 1) << why;
    EXPECT_EQ(MOTION_FrameTotal(bank.data(), l, 0), 7);
}

namespace {

using Damage = std::function<void(ToolBytes &)>;
// Byte offset of main-bank sequence i; the records have a fixed size and lie one after another.
uint32_t record(int32_t i) { return MOT_SEQUENCES + SEQ_RECORDSIZE * uint32_t(i); }
// The view's pointers lead into b itself, so a write through them damages the image. They are good
// only until b is resized or replaced.
ModelView view(ToolBytes &b, int32_t m) {
    ModelView v;
    MOTION_Model(b.data(), m, &v);
    return v;
}

}  // namespace

// Each case spoils one rule in a fresh copy of a good file. Where a changed count would also break
// another rule, such as the sum over the joints, the case adjusts that too, so the refusal tests
// the rule it names.
TEST(MotionSetFiles, DamagedMainFilesAreRefused) {
    MotionSet set;
    const ToolBytes good = *set.file("ymotdata.mot");
    struct Case {
        const char *what;
        Damage damage;
    } cases[] = {
        {"short file", [](ToolBytes &b) { b.resize(MOT_MINSIZE - 1); }},
        {"skeleton of 21 joints", [](ToolBytes &b) { put_le32(&b[MOT_SKELETONS + 12], 21); }},
        {"players' skeleton of 19", [](ToolBytes &b) { put_le32(&b[MOT_SKELETONS + 12], 19); }},
        {"parent table outside", [](ToolBytes &b) { put_le32(&b[MOT_SKELETONS + 4], 60); }},
        {"parents in a cycle", [](ToolBytes &b) { put_le16(&b[MOT_PARENTS], 1); }},
        {"parent out of range", [](ToolBytes &b) { put_le16(&b[MOT_PARENTS + 2], 25); }},
        {"sequence of 7 joints", [](ToolBytes &b) { put_le16(&b[record(3) + SEQ_JOINTS], 7); }},
        {"rate 0", [](ToolBytes &b) { put_le16(&b[record(9) + SEQ_RATE], 0); }},
        {"key table outside", [](ToolBytes &b) { put_le32(&b[record(5) + SEQ_KEYTABLE], 0x40000000); }},
        {"more keys than the table", [](ToolBytes &b) { put_le16(&b[record(167) + SEQ_KEYS], 4000); }},
        {"key outside the key data", [](ToolBytes &b) { put_le32(&b[MOT_KEYTABLES], 0x7FFFFFF0); }},
        {"key stream cut short", [](ToolBytes &b) { put_le32(&b[MOT_KEYTABLES], MOT_MODELS - MOT_KEYDATA - 1); }},
        {"events past their region", [](ToolBytes &b) { put_le16(&b[record(0) + SEQ_EVENTS], 300); }},
        {"no travel on the slide", [](ToolBytes &b) { put_le16(&b[record(55) + SEQ_TRAVELZ], 0); }},
        {"model skeleton 3", [](ToolBytes &b) { put_le16(&b[MOT_MODELS + 52 * 4], 3); }},
        {"model vertices outside", [](ToolBytes &b) {
             put_le16(&b[MOT_MODELS + 52 * 4 + 2], 1);
             // The offset counts from the start of the vertex region, which ends where the joint
             // normals begin. A single eight-byte vertex placed four bytes before that end starts
             // inside and finishes four bytes outside.
             put_le32(&b[MOT_MODELS + 52 * 4 + 8], MOT_MODELJOINTNORMALS - MOT_MODELVERTS - 4);
         }},
        {"triangle corner past the vertices", [](ToolBytes &b) {
             put_le32(&b[MOT_MODELS + 52 * 5 + 0x24], 1);
             put_le16(&b[MOT_TRIANGLES + 2], 1000);
         }},
        // The figures' checks, on the generated records.
        {"vertex count not its joints' sum", [](ToolBytes &b) { put_le16(&b[MOT_MODELS + 52 * 13 + 2], view(b, 13).vertices + 1); }},
        {"normal count not its joints' sum", [](ToolBytes &b) { put_le32(&b[MOT_MODELS + 52 * 4 + 0x0c], view(b, 4).normals + 1); }},
        {"colour index past the normals", [](ToolBytes &b) { view(b, 8).tris[8] = uint8_t(view(b, 8).normals); }},
        {"quad colour index past the normals", [](ToolBytes &b) { view(b, 3).quaddata[11] = uint8_t(view(b, 3).normals); }},
        {"figure polygon on slot 2", [](ToolBytes &b) { put_le16(view(b, 5).quaddata + 0x8c, 2); }},
        {"influence past the vertices", [](ToolBytes &b) {
             // The view is taken before the record changes. Valid vertex numbers end at v.vertices
             // - 1, so v.vertices is the smallest one that must be refused.
             ModelView v = view(b, 9);
             put_le32(&b[MOT_MODELS + 52 * 9 + 0x18], 1);
             put_le16(v.blendcounts, 1);
             put_le16(v.blendpairs, v.vertices);
         }},
        {"a part of 119 vertices", [](ToolBytes &b) {
             put_le16(&b[MOT_MODELS + 52 * 30 + 2], 119);
             // The part has 48 vertices, so its first joint gains 119 - 48 = 71 and the joint sum
             // still equals the new count.
             put_le16(view(b, 30).jointverts, get_le16(view(b, 30).jointverts) + 119 - 48);
         }},
        {"a detail set past its class", [](ToolBytes &b) {
             put_le16(&b[MOT_MODELS + 52 * 31 + 2], 100);
             // Joint counts are two bytes each, so this is joint 4. It gains 100 - 48 = 52 to keep
             // the sum right, leaving the total of the detail set as the thing under test.
             put_le16(view(b, 31).jointverts + 2 * 4, get_le16(view(b, 31).jointverts + 2 * 4) + 100 - 48);
         }},
        {"a ball of 51 vertices", [](ToolBytes &b) {
             put_le16(&b[MOT_MODELS + 52 * 0 + 2], 51);   // the base shares the ball's count table
             put_le16(&b[MOT_MODELS + 52 * 1 + 2], 51);
             put_le16(view(b, 1).jointverts, 51);
         }},
        {"a bat of 17 normals", [](ToolBytes &b) {
             put_le32(&b[MOT_MODELS + 52 * 2 + 0x0c], 17);
             put_le16(view(b, 2).jointnormals, 17);
         }},
    };
    MotionLayout l;
    char why[120];
    // The undamaged file must pass first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_EQ(MOTION_CheckMain(good.data(), uint32_t(good.size()), &l, why, sizeof why), 1) << why;
    for (const Case &c : cases) {
        ToolBytes bad = good;
        c.damage(bad);
        // Clearing the text keeps a reason left by the previous case from passing for this one's.
        why[0] = 0;
        EXPECT_EQ(MOTION_CheckMain(bad.data(), uint32_t(bad.size()), &l, why, sizeof why), 0) << c.what;
        EXPECT_NE(why[0], 0) << c.what;
    }
    // Through the loader: the file is named and nothing stays loaded.
    *set.file("ymotdata.mot") = [&] {
        ToolBytes bad = good;
        // The same damage as the "rate 0" case, now in the set's own copy of the file, which is
        // what load() reads.
        put_le16(&bad[record(9) + SEQ_RATE], 0);
        return bad;
    }();
    EXPECT_EQ(set.load(), 0);
    EXPECT_NE(std::strstr(ANIM_Error, "ymotdata.mot"), nullptr) << ANIM_Error;
    // A load is all or nothing: one refused file leaves no bank in use.
    EXPECT_FALSE(ANIM_BanksLoaded());
}

TEST(MotionSetFiles, DamagedSlotBanksAreRefused) {
    MotionSet set;
    const ToolBytes good = *set.file("yB_PSOT1.mot");
    struct Case {
        const char *what;
        Damage damage;
    } cases[] = {
        {"more sequences than the bank holds", [](ToolBytes &b) { put_le32(&b[0], 4); }},
        {"records outside", [](ToolBytes &b) { put_le32(&b[4], uint32_t(b.size()) - 20); }},
        {"key data base outside", [](ToolBytes &b) { put_le32(&b[16], uint32_t(b.size()) + 1); }},
        {"key offset outside", [](ToolBytes &b) {
             // The word at 8 locates the key table, and this overwrites its first entry. The value
             // is so large that adding a base in 32 bits would wrap: 0x200 + 0xFFFFFF00 comes out
             // as 0x100, which looks like a place inside the file.
             put_le32(&b[get_le32(&b[8])], 0xFFFFFF00u);
         }},
        {"header only", [](ToolBytes &b) { b.resize(12); }},
    };
    MotionLayout l;
    char why[120];
    ASSERT_EQ(MOTION_CheckSlot(good.data(), uint32_t(good.size()), 3, 20, &l, why, sizeof why), 1) << why;
    for (const Case &c : cases) {
        ToolBytes bad = good;
        c.damage(bad);
        EXPECT_EQ(MOTION_CheckSlot(bad.data(), uint32_t(bad.size()), 3, 20, &l, why, sizeof why), 0) << c.what;
    }
    // A refused matchup file leaves the loaded one in place.
    ASSERT_EQ(set.load(), 1) << ANIM_Error;
    ASSERT_EQ(MOTION_LoadSlot(1, "zzp0006.mot"), 1);
    // Twelve bytes cut the file off within its header, as in the "header only" case, but this time
    // the loader has to turn it away.
    set.folder.write("zzp0042.mot", std::vector<uint8_t>(good.begin(), good.begin() + 12));
    EXPECT_EQ(MOTION_LoadSlot(1, "zzp0042.mot"), 0);
    EXPECT_NE(std::strstr(ANIM_Error, "zzp0042.mot"), nullptr);
    // Still the 90 frames of zzp0006.mot, so the new file is checked before the old bank is given
    // up.
    EXPECT_EQ(ANIM_SequenceTotal(0x1000), 90);
    // This test writes no file of that name, and the load has to report failure.
    EXPECT_EQ(MOTION_LoadSlot(1, "zzp9999.mot"), 0);
    // A slot-bank file of its own that is refused stops the whole load.
    *set.file("yB_HPLT1.mot") = ToolBytes(good.begin(), good.begin() + 10);
    EXPECT_EQ(set.load(), 0);
    EXPECT_NE(std::strstr(ANIM_Error, "yB_HPLT1.mot"), nullptr) << ANIM_Error;
}

TEST(MotionSetFiles, MorphFileChecked) {
    ToolBytes good = GEN_MorphFile();
    char why[120];
    EXPECT_EQ(MOTION_CheckMorph(good.data(), uint32_t(good.size()), why, sizeof why), 1) << why;
    // A bare count of zero sets is a valid morph file, four bytes long.
    ToolBytes none = {0, 0, 0, 0};
    EXPECT_EQ(MOTION_CheckMorph(none.data(), 4, why, sizeof why), 1);
    ToolBytes bad = good;
    // The low byte of the set count, which makes it at least 128.
    bad[0] = 0x80;
    EXPECT_EQ(MOTION_CheckMorph(bad.data(), uint32_t(bad.size()), why, sizeof why), 0);
    bad = good;
    // The word at 8 is the first set's entry count; 1000 entries would run past the end of the
    // file.
    put_le32(&bad[8], 1000);
    EXPECT_EQ(MOTION_CheckMorph(bad.data(), uint32_t(bad.size()), why, sizeof why), 0);
    bad = good;
    // Moves an offset in the entry table so that only four bytes of the file remain after the
    // place it points to.
    put_le32(&bad[16 + 4], uint32_t(bad.size()) - 4);
    EXPECT_EQ(MOTION_CheckMorph(bad.data(), uint32_t(bad.size()), why, sizeof why), 0);
}
