// Writers of the motion files, and the generated motion set built from the
// tuning table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "datatool.h"
#include "figures.h"
#include "motiontable.h"

namespace {

// Low byte first, into space the caller has already sized. Negative values arrive wrapped, so a
// parent of -1 is stored as 0xFFFF.
void put16(ToolBytes &b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(ToolBytes &b, size_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The players' skeleton: pelvis 0, spine 1, chest 2, neck 3, head 4, left
// arm 5..8 (shoulder, elbow, wrist, hand), right arm 9..12, left leg 13..15
// (hip, knee, foot), right leg 16..18, the bat 19 in the right hand.
// Offsets from the parent in quarter field units (64 a foot).
constexpr int16_t Parents[20] = {-1, 0, 1, 2, 3, 2, 5, 6, 7, 2, 9, 10, 11, 0, 13, 14, 0, 16, 17, 12};
constexpr int16_t Offsets[20][3] = {
    {0, 0, 0},   {0, 40, 0},   {0, 48, 0},   {0, 40, 0},  {0, 28, 0},   {-44, 24, 0}, {0, -72, 0},
    {0, -64, 0}, {0, -16, 0},  {44, 24, 0},  {0, -72, 0}, {0, -64, 0},  {0, -16, 0},  {-24, -8, 0},
    {0, -96, 0}, {0, -88, 8},  {24, -8, 0},  {0, -96, 0}, {0, -88, 8},  {0, 0, 136},
};
// The straight leg's drops, 8 + 96 + 88, add up to this, so an unbent figure's feet rest at height
// 0.
constexpr int32_t PELVIS = 192;   // pelvis height, quarter units

// Shared by the sequences of one bank and only ever appended to. Offsets into these regions count
// from the region's own start, so they hold wherever the region is later placed.
struct Sections {
    ToolBytes keytables, events, keydata;
};

// Appends the sequence's record parts to the three regions and fills its
// record at r.
void placesequence(ToolBytes &image, size_t r, const ToolMotion &m, Sections &s, size_t keytablebase) {
    (void)keytablebase;
    put16(image, r + 0x00, m.joints);
    put16(image, r + 0x02, m.rate);
    put16(image, r + 0x04, m.flags);
    put16(image, r + 0x06, uint32_t(m.keys.size()));
    put16(image, r + 0x08, uint16_t(m.travelx));
    put16(image, r + 0x0a, uint16_t(m.travelz));
    // Taken before this sequence's keys are appended, so it points at the first of them.
    put32(image, r + 0x0c, uint32_t(s.keytables.size()));
    put16(image, r + 0x18, uint32_t(m.events.size()));
    for (const auto &key : m.keys) {
        // Encoded keys differ in length, so each gets a four-byte table entry with its offset in
        // the key data, noted before its bytes are added.
        size_t at = s.keytables.size();
        s.keytables.resize(at + 4);
        put32(s.keytables, at, uint32_t(s.keydata.size()));
        ToolBytes enc = TOOL_EncodeKey(key);
        s.keydata.insert(s.keydata.end(), enc.begin(), enc.end());
    }
    size_t at = s.events.size();
    // Frames and ids form two parallel arrays, not pairs: three events take 12 bytes, frames at 0,
    // 2 and 4, ids at 6, 8 and 10.
    s.events.resize(at + 4 * m.events.size());
    for (size_t i = 0; i < m.events.size(); ++i) {
        put16(s.events, at + 2 * i, m.events[i].first);
        put16(s.events, at + 2 * (m.events.size() + i), m.events[i].second);
    }
}

// The absolute pose of a figure at phase t (0..1) of a motion.
void pose(MotionPose kind, double t, bool loop, int16_t *angles /* 20 x 3 */, int32_t *rooty) {
    for (int32_t i = 0; i < 60; ++i) angles[i] = 0;
    // w makes one full swing and is back at zero at t = 1, which lets a loop join up. ramp,
    // outside a loop, rises to 1 at mid-motion and falls back, so poses scaled by it start and end
    // at rest.
    double w = std::sin(2 * M_PI * t), ramp = loop ? w : std::sin(M_PI * t);
    auto set = [&](int32_t joint, int32_t axis, double value) { angles[3 * joint + axis] = int16_t(std::lround(value)); };
    *rooty = PELVIS;
    switch (kind) {
    case POSE_STAND:
        set(1, 0, 40 * w);
        set(5, 0, 160 * w);
        set(9, 0, -160 * w);
        break;
    // Arm and leg of one side swing in opposition. The knees stay between 100 and 900, so they
    // never bend backwards past straight, and the pelvis sinks 8 units as the legs pass.
    case POSE_RUN:
        set(1, 0, 300);
        set(5, 0, 900 * w);
        set(9, 0, -900 * w);
        set(6, 0, 700);
        set(10, 0, 700);
        set(13, 0, -800 * w);
        set(16, 0, 800 * w);
        set(14, 0, 500 + 400 * w);
        set(17, 0, 500 - 400 * w);
        *rooty = PELVIS - 8 + int32_t(std::lround(8 * std::fabs(w)));
        break;
    // Chest and bat turn steadily from one side to the other and stay there at the end, while the
    // arms go out and return with ramp.
    case POSE_SWING:
        set(2, 2, -1800 + 3600 * t);
        set(5, 0, 1200 * ramp);
        set(9, 0, 1200 * ramp);
        set(19, 1, -1500 + 3000 * t);
        break;
    case POSE_THROW:
        set(9, 0, -2400 + 4400 * t);
        set(10, 0, 1200 * ramp);
        set(2, 2, 900 * ramp);
        set(13, 0, -500 * ramp);
        break;
    case POSE_CATCH:
        set(5, 0, 1600 * ramp);
        set(9, 0, 1600 * ramp);
        set(1, 0, 400 * ramp);
        *rooty = PELVIS - int32_t(std::lround(48 * ramp));
        break;
    case POSE_DELIVERY:
        set(9, 0, -3000 + 5600 * t);
        set(10, 0, 1000 * ramp);
        set(13, 0, -1400 * ramp);
        set(14, 0, 1000 * ramp);
        set(2, 2, -1000 + 2000 * t);
        break;
    // At mid-motion the pelvis is down to 192 - 128 = 64; by the end it is back up.
    case POSE_DIVE:
        set(1, 0, 1800 * ramp);
        set(5, 0, 2400 * ramp);
        set(9, 0, 2400 * ramp);
        *rooty = PELVIS - int32_t(std::lround(128 * ramp));
        break;
    case POSE_WAVE:
        set(9, 0, 3000 * ramp);
        set(10, 1, 800 * w);
        break;
    }
}

}  // namespace

// Packs a key as runs, each led by a control byte: the top two bits give the kind (0 two bytes,
// high first; 1 one byte; 2 half a byte; 3 zeros with no data) and the low six the count less one.
// For example 0, 0, 0, 5, -3, 300 becomes C2 81 5D 00 01 2C.
ToolBytes TOOL_EncodeKey(const std::vector<int16_t> &v) {
    ToolBytes out;
    size_t i = 0;
    // Narrower forms have higher numbers, so a value fits a run of kind m when its own mode is at
    // least m.
    auto mode = [](int16_t x) { return x >= -8 && x <= 7 ? 2 : x >= -128 && x <= 127 ? 1 : 0; };
    auto zeros = [&](size_t at) {
        size_t n = 0;
        while (at + n < v.size() && v[at + n] == 0) ++n;
        return n;
    };
    while (i < v.size()) {
        size_t z = zeros(i);
        if (z > 0) {
            // Six bits hold counts up to 64; a longer stretch of zeros continues in the next pass.
            size_t c = z < 64 ? z : 64;
            out.push_back(uint8_t(0xC0 | (c - 1)));
            i += c;
            continue;
        }
        int32_t m = mode(v[i]);
        // A run takes in following values that fit its width, even ones that could be narrower.
        // One or two zeros are cheaper kept inside it; three or more end it and get a zero run.
        size_t c = 1;
        while (i + c < v.size() && c < 64 && mode(v[i + c]) >= m && zeros(i + c) < 3) ++c;
        out.push_back(uint8_t(m << 6 | (c - 1)));
        for (size_t k = 0; k < c; ++k) {
            int16_t x = v[i + k];
            if (m == 0) {
                out.push_back(uint8_t(uint16_t(x) >> 8));
                out.push_back(uint8_t(x));
            } else if (m == 1) {
                out.push_back(uint8_t(x));
            } else if (k % 2 == 0) {
                // Even positions open a byte with the high half and odd ones fill the low half, so
                // an odd count leaves the last low half zero.
                out.push_back(uint8_t((x & 15) << 4));
            } else {
                out.back() |= uint8_t(x & 15);
            }
        }
        i += c;
    }
    return out;
}

// Builds a bank whose size follows its contents: a 20-byte header with the sequence count and four
// region offsets, then records, key tables, events and key data. Two sequences take 56 bytes of
// records, so their key tables start at 76.
ToolBytes GEN_SlotBank(const std::vector<ToolMotion> &seqs) {
    Sections s;
    ToolBytes records(seqs.size() * 28, 0);
    for (size_t i = 0; i < seqs.size(); ++i) placesequence(records, 28 * i, seqs[i], s, 0);
    uint32_t keytables = uint32_t(20 + records.size());
    uint32_t events = uint32_t(keytables + s.keytables.size());
    uint32_t keydata = uint32_t(events + s.events.size());
    ToolBytes out(keydata + s.keydata.size(), 0);
    put32(out, 0, uint32_t(seqs.size()));
    put32(out, 4, 20);
    put32(out, 8, keytables);
    put32(out, 12, events);
    put32(out, 16, keydata);
    std::copy(records.begin(), records.end(), out.begin() + 20);
    std::copy(s.keytables.begin(), s.keytables.end(), out.begin() + keytables);
    std::copy(s.events.begin(), s.events.end(), out.begin() + events);
    std::copy(s.keydata.begin(), s.keydata.end(), out.begin() + keydata);
    return out;
}

// Builds the main bank at fixed offsets. The given sequences take the first ids, the table
// supplies the rest up to 168, and extras are cut. Returns an empty result if a region overflows
// or the models cannot be written.
ToolBytes GEN_MainMotion(const std::vector<ToolMotion> &given) {
    std::vector<ToolMotion> seqs = given;
    while (seqs.size() < 168) seqs.push_back(GEN_TableMotion(uint16_t(seqs.size())));
    seqs.resize(168);
    ToolBytes image(0xa3bc0, 0);
    // Skeletons 0 (umpires) and 1 (players) share the 20-joint tables; 2 has
    // the one root joint of the ball, bat and base models.
    const uint32_t desc[3][3] = {{20, 0, 0}, {20, 0, 0}, {1, 40, 160}};
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t w = 0; w < 3; ++w) put32(image, 0x14 + 12 * d + 4 * w, desc[d][w]);
    for (int32_t j = 0; j < 20; ++j) {
        put16(image, 0x38 + 2 * j, uint16_t(Parents[j]));
        for (int32_t c = 0; c < 3; ++c) put16(image, 0x88 + 8 * j + 2 * c, uint16_t(Offsets[j][c]));
    }
    // The 21st parent entry is the lone root of skeleton 2, at byte 40 of the parent table as its
    // descriptor says; its offset, at byte 160, stays zero.
    put16(image, 0x38 + 40, 0xFFFF);
    Sections s;
    // 168 records of 28 bytes from 0x1c8 end exactly at 0x1428, where the key tables begin, so
    // neither number can change alone.
    for (size_t i = 0; i < seqs.size(); ++i) placesequence(image, 0x1c8 + 28 * i, seqs[i], s, 0x1428);
    // Each region must fit before the next one's fixed start, or the copies below would overwrite
    // their neighbours. The key tables have room for 3305 keys and the event region for 280
    // events.
    if (s.keytables.size() > 0x47cc - 0x1428 || s.events.size() > 0x4c2c - 0x47cc ||
        s.keydata.size() > 0x54914 - 0x4c2c)
        return {};
    std::memcpy(image.data() + 0x1428, s.keytables.data(), s.keytables.size());
    std::memcpy(image.data() + 0x47cc, s.events.data(), s.events.size());
    std::memcpy(image.data() + 0x4c2c, s.keydata.data(), s.keydata.size());
    // Models: base 0, ball 1 and bat 2 on the one-joint skeleton, the rest
    // on the players' (tools/lib/figures.cpp).
    std::string error;
    if (!GEN_WriteModels(image, GEN_FigureModels(), error)) {
        std::fprintf(stderr, "velmora-data: %s\n", error.c_str());
        return {};
    }
    return image;
}

ToolMotion GEN_TableMotion(uint16_t id) {
    const MotionSpec &row = MOTIONTABLE_Row(id);
    ToolMotion m;
    m.rate = row.rate;
    m.flags = row.flags;
    m.travelx = row.travelx;
    m.travelz = row.travelz;
    for (const MotionEvent &e : row.events)
        if (e.frame >= 0) m.events.push_back({uint16_t(e.frame), e.id});
    // Keys: the first lasts one frame, the rest cover the other frames in
    // powers of two, longest first.
    int32_t frames = row.frames < 1 ? 1 : row.frames;
    // Durations are kept as exponents of two. A 36-frame motion has 35 frames left after the
    // first, 32 + 2 + 1, which gives ends 0, 32, 34, 35 and durations 0, 5, 1, 0.
    std::vector<int32_t> ends = {0}, durations = {0};
    int32_t left = frames - 1, at = 0;
    for (int32_t d = 14; d >= 0; --d)
        if (left & (1 << d)) {
            at += 1 << d;
            ends.push_back(at);
            durations.push_back(d);
        }
    bool loop = row.flags & 1, travel = row.flags & 2;
    int16_t prev[60] = {};
    int32_t prevy = 0, prevx = 0, prevz = 0;
    for (size_t k = 0; k < ends.size(); ++k) {
        // A one-frame motion has no span to divide by and stays at phase 0.
        double t = frames > 1 ? double(ends[k]) / double(frames - 1) : 0.0;
        int16_t angles[60];
        int32_t rooty;
        pose(row.pose, t, loop, angles, &rooty);
        // Without the travel flag the root stays in place, though the motion still carries the
        // row's distance.
        int32_t x = travel ? int32_t(std::lround(row.travelx * t)) : 0;
        int32_t z = travel ? int32_t(std::lround(row.travelz * t)) : 0;
        std::vector<int16_t> v(64);
        if (k == 0) {
            // The first key is absolute and the later ones are differences from the key before, so
            // a key has meaning only after all earlier ones. Small differences also pack tighter
            // in TOOL_EncodeKey.
            v[0] = 0;
            v[1] = int16_t(rooty);
            v[2] = 0;
            for (int32_t i = 0; i < 60; ++i) v[3 + i] = angles[i];
        } else {
            v[0] = int16_t(x - prevx);
            v[1] = int16_t(rooty - prevy);
            v[2] = int16_t(z - prevz);
            for (int32_t i = 0; i < 60; ++i) v[3 + i] = int16_t(angles[i] - prev[i]);
        }
        v[63] = int16_t(durations[k]);
        // The rounded absolute pose is kept, not the differences, so rounding errors do not build
        // up from key to key.
        std::memcpy(prev, angles, sizeof prev);
        prevy = rooty;
        prevx = x;
        prevz = z;
        m.keys.push_back(v);
    }
    return m;
}

ToolBytes GEN_MorphFile() { return GEN_FigureMorphFile(); }

std::vector<ToolEntry> GEN_MotionSet() {
    std::vector<ToolEntry> files;
    files.push_back({"ymotdata.mot", GEN_MainMotion({})});
    struct Bank { const char *file; uint16_t bank; uint16_t count; } banks[] = {
        {"yB_stanc.mot", 2, 63}, {"yB_PSOT1.mot", 3, 3}, {"yP_SOUT1.mot", 4, 6}, {"yB_HRUN1.mot", 6, 4},
        {"yB_PHRN1.mot", 7, 4},  {"yB_HPLT1.mot", 8, 4}, {"yB_SOUT1.mot", 9, 4},
    };
    for (const Bank &b : banks) {
        std::vector<ToolMotion> seqs;
        // The bank number fills the id's top four bits: bank 2, sequence 62 is 0x203e.
        for (uint16_t i = 0; i < b.count; ++i) seqs.push_back(GEN_TableMotion(uint16_t(b.bank << 12 | i)));
        files.push_back({b.file, GEN_SlotBank(seqs)});
    }
    // Built once; every matchup file gets a copy of the same two deliveries.
    ToolBytes matchup = GEN_SlotBank({GEN_TableMotion(0x1000), GEN_TableMotion(0x1001)});
    const char *matchups[] = {
        "zzp0006.mot", "zzp0042.mot", "zzp0106.mot", "zzp0142.mot", "zzp0206.mot", "zzp0242.mot", "zzp0306.mot",
        "zzp0342.mot", "zzp0406.mot", "zzp0442.mot", "zzp0506.mot", "zzp0542.mot", "zzp0706.mot", "zzp0742.mot",
        "zzp0806.mot", "zzp0842.mot", "zzp1011.mot", "zzp1211.mot", "zzp1415.mot", "zzp1617.mot", "zzp1824.mot",
        "zzp1924.mot", "zzp2024.mot", "zzp2124.mot", "zzp2224.mot", "zzp2324.mot", "zzp2524.mot", "zzp2624.mot",
        "zzp3231.mot", "zzp3234.mot", "zzp4334.mot", "zzp4439.mot", "zzp4041.mot", "zzp4542.mot", "zzp4606.mot",
    };
    for (const char *f : matchups) files.push_back({f, matchup});
    files.push_back({"yMdlAnim.ma", GEN_MorphFile()});
    return files;
}
