// Motion playback on heads of its own: starting, advancing on the 600 base,
// frame events, end callbacks, queued sequences, root travel, and the joint
// positions of the skeleton build. The sequences under test go into slot
// bank 2 of the generated set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "motion/anim.h"
#include "motion/banks.h"
#include "support/motionset.h"

namespace {

std::vector<int16_t> key(int32_t d, int32_t rooty = 0) {
    std::vector<int16_t> k(64, 0);
    k[1] = int16_t(rooty);
    k[63] = int16_t(d);
    return k;
}

// A 20-joint sequence of keys with the given durations.
ToolMotion motion(std::vector<int32_t> durations, uint16_t flags = 0,
                  std::vector<std::pair<uint16_t, uint16_t>> events = {}, uint16_t rate = 600) {
    ToolMotion m;
    m.rate = rate;
    m.flags = flags;
    m.events = events;
    for (int32_t d : durations) m.keys.push_back(key(d, m.keys.empty() ? 192 : 0));
    return m;
}

// Slot bank 2 sequences: 0x2000 + index.
enum : int32_t {
    PLAIN = 0x2000,      // 1 + 16 + 8 + 4 + 1 = 30 frames
    EVENTS,              // 30 frames, events at 1, 2, 3, 10, 12
    LOOP30,              // looping, 30 frames
    TRAVEL,              // 1 + 8 frames, travel 512 quarter units along z
    SEVEN,               // keys 0, 2, 1: 7 frames
    ARMS,                // an arm raised by the second key
};

std::vector<std::pair<uint16_t, int32_t>> Fired;
void record(AnimHead *, int32_t id) { Fired.push_back({uint16_t(id), 0}); }

int32_t Calls[4];
void callback1(AnimHead *) { ++Calls[1]; }
void callback2(AnimHead *h) {
    ++Calls[2];
    ANIM_Play(h, PLAIN, ANIM_KEEPFACING, 0);   // starts another: the queue must wait
}

struct Playback : ::testing::Test {
    MotionSet set;
    AnimHead h{};
    void SetUp() override {
        std::vector<ToolMotion> seqs = {
            motion({0, 4, 3, 2, 0}),
            motion({0, 4, 3, 2, 0}, 0, {{1, 21}, {2, 22}, {3, 23}, {10, 30}, {12, 31}}),
            motion({0, 4, 3, 2, 0}, 1),
            [] {
                ToolMotion m = motion({0, 3}, 2);
                m.travelz = 512;
                m.keys[1][2] = 512;
                return m;
            }(),
            motion({0, 2, 1}),
            [] {
                ToolMotion m = motion({0, 2});
                m.keys[1][3 + 3 * 9] = 2048;   // right shoulder a quarter turn
                return m;
            }(),
        };
        *set.file("yB_stanc.mot") = GEN_SlotBank(seqs);
        ASSERT_EQ(set.load(), 1) << ANIM_Error;
        ASSERT_TRUE(ANIM_ReserveJoints(20));
        ANIM_ResetHead(&h, 1, 0, 0, 0x10000, 0x10000, ANIM_PlayerRun(0));
        AnimGame = AnimHooks{};
        AnimGame.event = record;
        Fired.clear();
        std::memset(Calls, 0, sizeof Calls);
        AnimCallbacks[1] = callback1;
        AnimCallbacks[2] = callback2;
    }
    void TearDown() override {
        ANIM_FreeJoints();
        AnimGame = AnimHooks{};
        AnimCallbacks[1] = AnimCallbacks[2] = nullptr;
    }
    void advance(int32_t n) {
        for (int32_t i = 0; i < n; ++i) ANIM_Advance(&h);
    }
};

}  // namespace

TEST_F(Playback, StartKeepsClampsAndRefuses) {
    ASSERT_EQ(ANIM_Start(&h, PLAIN, 100, 5, 0x20000, 0x18000), 1);
    EXPECT_EQ(h.frameTotal, 30);
    ASSERT_EQ(ANIM_Start(&h, EVENTS, ANIM_KEEPFACING, -1, 0, 0), 1);
    EXPECT_EQ(h.facing, 100);
    EXPECT_EQ(h.frame, 5);
    EXPECT_EQ(h.speed, 0x20000);
    EXPECT_EQ(h.scale, 0x18000);
    ANIM_Start(&h, PLAIN, 0, 99, 0, 0);
    EXPECT_EQ(h.frame, 29);
    EXPECT_EQ(h.framePos, 29 << 16);
    ANIM_Start(&h, SEVEN, 0, 0, 0, 0);
    EXPECT_EQ(h.frameTotal, 7);
    // Unknown sequences and frozen figures refuse; the head keeps its motion.
    EXPECT_EQ(ANIM_Start(&h, 0x2040, 0, 0, 0, 0), 0);
    EXPECT_EQ(ANIM_Start(&h, 0x5001, 0, 0, 0, 0), 0);
    h.animFlags |= ANIMF_FROZEN;
    EXPECT_EQ(ANIM_Play(&h, PLAIN, 0, 0), 0);
    EXPECT_EQ(h.seq, SEVEN);
    // The end of the sequence clears the frozen bit.
    advance(7);
    EXPECT_TRUE(h.animFlags & ANIMF_DONE);
    EXPECT_FALSE(h.animFlags & ANIMF_FROZEN);
    EXPECT_EQ(ANIM_Play(&h, PLAIN, 0, 0), 1);
    // The role bits survive a start; the done bit does not.
    h.animFlags |= ANIMF_MIRROR | ANIMF_HOLDER | ANIMF_DONE;
    ANIM_Play(&h, PLAIN, 0, 0);
    EXPECT_EQ(h.animFlags & (ANIMF_MIRROR | ANIMF_HOLDER | ANIMF_DONE), ANIMF_MIRROR | ANIMF_HOLDER);
}

TEST_F(Playback, AdvanceFollowsSpeedAndRate) {
    struct Case { int32_t speed; int32_t ticks; int32_t frame; } cases[] = {
        {0x10000, 1, 1}, {0x10000, 10, 10}, {0x8000, 10, 5}, {0x20000, 7, 14}, {0x18000, 3, 4},
    };
    for (const Case &c : cases) {
        ANIM_PlaySpeed(&h, PLAIN, 0, 0, c.speed);
        advance(c.ticks);
        EXPECT_EQ(h.frame, c.frame) << c.speed << " x " << c.ticks;
    }
    // Twice the step at twice the tick step.
    ANIM_Play(&h, PLAIN, 0, 0);
    AnimTickStep = 2;
    advance(3);
    AnimTickStep = 1;
    EXPECT_EQ(h.frame, 6);
    EXPECT_EQ(ANIM_TimeLeft(&h), 24);
    EXPECT_EQ(ANIM_FramesToTime(PLAIN, 0x20000, 5), 10);
}

TEST_F(Playback, EventsFireInFrameOrderOnce) {
    ANIM_Play(&h, EVENTS, 0, 0);
    advance(2);   // leaves frames 0 and 1: the event at 1
    ASSERT_EQ(Fired.size(), 1u);
    EXPECT_EQ(Fired[0].first, 21);
    // A step of nine frames leaves 2, 3 and 10: all fire, in order.
    h.speed = 0x90000;
    advance(1);
    ASSERT_EQ(Fired.size(), 4u);
    EXPECT_EQ(Fired[1].first, 22);
    EXPECT_EQ(Fired[2].first, 23);
    EXPECT_EQ(Fired[3].first, 30);
    h.speed = 0x10000;
    advance(40);
    ASSERT_EQ(Fired.size(), 5u);
    EXPECT_EQ(Fired[4].first, 31);
    // A start past some events plays only those after it.
    Fired.clear();
    ANIM_Play(&h, EVENTS, 0, 3);
    advance(30);
    ASSERT_EQ(Fired.size(), 3u);
    EXPECT_EQ(Fired[0].first, 23);
    // An event that starts another sequence ends the advance: the rest of
    // this sequence's events never fire.
    Fired.clear();
    AnimGame.event = [](AnimHead *a, int32_t id) {
        Fired.push_back({uint16_t(id), 0});
        ANIM_Play(a, PLAIN, ANIM_KEEPFACING, 0);
    };
    ANIM_PlaySpeed(&h, EVENTS, 0, 0, 0x100000);
    advance(3);
    ASSERT_EQ(Fired.size(), 1u);
    EXPECT_EQ(h.seq, PLAIN);
    EXPECT_EQ(ANIM_EventFrame(30, EVENTS), 10);
    EXPECT_EQ(ANIM_EventFrame(99, EVENTS), 0);
    EXPECT_EQ(ANIM_EventTime(31, EVENTS), 12);
}

TEST_F(Playback, EndCallbacksFireOnce) {
    ANIM_Play(&h, PLAIN, 0, 0);
    ANIM_SetCallback(&h, 1, 5);
    advance(4);
    EXPECT_EQ(Calls[1], 0);
    advance(1);   // 4 -> 5
    EXPECT_EQ(Calls[1], 1);
    EXPECT_EQ(h.endCallback, 0u);
    advance(40);
    EXPECT_EQ(Calls[1], 1);
    // A frame step that jumps over the callback frame still calls it.
    ANIM_PlaySpeed(&h, PLAIN, 0, 0, 0x40000);
    ANIM_SetCallback(&h, 1, 6);
    advance(2);
    EXPECT_EQ(Calls[1], 2);
    // At the end: once, however long the figure stays on its last frame.
    ANIM_Play(&h, PLAIN, 0, 0);
    ANIM_SetCallback(&h, 1, 0);
    advance(29);
    EXPECT_EQ(Calls[1], 2);
    advance(1);
    EXPECT_EQ(Calls[1], 3);
    advance(20);
    EXPECT_EQ(Calls[1], 3);
    EXPECT_EQ(h.frame, 29);
    // A new start clears the callback.
    ANIM_Play(&h, PLAIN, 0, 0);
    ANIM_SetCallback(&h, 1, 0);
    ANIM_Play(&h, PLAIN, 0, 0);
    advance(31);
    EXPECT_EQ(Calls[1], 3);
}

TEST_F(Playback, LoopsWrapWithoutEnding) {
    ANIM_Play(&h, LOOP30, 0, 0);
    ANIM_SetCallback(&h, 1, 0);
    h.framePos = 29 * 65536 + 58982;   // 29.9
    h.frame = 29;
    h.speed = 0x8000;                  // 0.5 frame a tick
    advance(1);
    EXPECT_EQ(h.frame, 0);
    EXPECT_NEAR(h.framePos, 26214, 2);  // 0.4
    advance(200);
    EXPECT_EQ(Calls[1], 0);
    EXPECT_FALSE(h.animFlags & ANIMF_DONE);
}

TEST_F(Playback, QueuedSequencesChain) {
    ANIM_PlaySpeed(&h, SEVEN, 0, 0, 0x20000);
    ANIM_QueueNext(&h, PLAIN, 300, ANIM_QUEUEBASE);
    advance(4);   // 7 frames at speed 2 end on the fourth tick
    EXPECT_EQ(h.seq, PLAIN);
    EXPECT_EQ(h.frame, 0);
    EXPECT_EQ(h.speed, 0x10000);
    EXPECT_EQ(h.facing, 300);
    EXPECT_EQ(h.scale, h.heightScale);
    EXPECT_EQ(h.queuedSeq, ANIM_NOQUEUE);
    // An end callback that starts another sequence keeps the queue waiting.
    ANIM_Play(&h, SEVEN, 0, 0);
    ANIM_SetCallback(&h, 2, 0);
    ANIM_QueueNext(&h, LOOP30, 0, 0x10000);
    advance(7);
    EXPECT_EQ(Calls[2], 1);
    EXPECT_EQ(h.seq, PLAIN);
    EXPECT_EQ(h.queuedSeq, LOOP30);
    advance(30);
    EXPECT_EQ(h.seq, LOOP30);
}

TEST_F(Playback, TravelMovesTheFigure) {
    struct Case { int32_t facing; int32_t dx, dz; } cases[] = {
        {0, 0, 128}, {256, -128, 0}, {512, 0, -128}, {768, 128, 0},
    };
    for (const Case &c : cases) {
        h.pos[0] = 1000;
        h.pos[2] = -500;
        ANIM_Play(&h, TRAVEL, c.facing, 0);
        ANIM_UpdatePose(&h);
        int32_t half[3] = {h.pos[0], h.pos[1], h.pos[2]};
        for (int32_t i = 0; i < 8; ++i) {
            ANIM_Advance(&h);
            ANIM_UpdatePose(&h);
            if (i == 3) memcpy(half, h.pos, sizeof half);
        }
        EXPECT_EQ(h.pos[0] - 1000, c.dx) << c.facing;
        EXPECT_EQ(h.pos[2] + 500, c.dz) << c.facing;
        // Between keys the figure moves along the way, not in one jump.
        EXPECT_NEAR(half[0] - 1000, c.dx / 2, 1) << c.facing;
        EXPECT_NEAR(half[2] + 500, c.dz / 2, 1) << c.facing;
        int32_t v[3];
        ANIM_SequenceTravel(TRAVEL, c.facing, 0x10000, v, 0);
        EXPECT_EQ(v[0], c.dx);
        EXPECT_EQ(v[2], c.dz);
    }
    // A wall in the way or an open menu keeps the figure where it is.
    AnimGame.wallcrossed = [](const int32_t *, const int32_t *) { return 1; };
    h.pos[0] = h.pos[2] = 0;
    ANIM_Play(&h, TRAVEL, 0, 0);
    for (int32_t i = 0; i < 9; ++i) {
        ANIM_Advance(&h);
        ANIM_UpdatePose(&h);
    }
    EXPECT_EQ(h.pos[2], 0);
}

TEST_F(Playback, JointQueriesAnswerFromTheSkeleton) {
    h.pos[0] = 100;
    h.pos[2] = 200;
    ANIM_Play(&h, ARMS, 0, 0);
    int32_t foot[3], head[3], hand[3], lhand[3];
    ASSERT_TRUE(ANIM_JointPos(&h, 18, foot));
    ANIM_JointPos(&h, 4, head);
    ANIM_JointPos(&h, 12, hand);
    ANIM_JointPos(&h, 8, lhand);
    // Standing: feet on the ground, the head five and a half feet up, the
    // hands hanging at either side.
    EXPECT_NEAR(foot[1], 1, 1);
    EXPECT_NEAR(head[1], 88, 1);
    EXPECT_NEAR(hand[1], lhand[1], 1);
    EXPECT_NEAR((hand[0] + lhand[0]) / 2, 100, 1);
    EXPECT_NEAR(hand[2], 200, 1);
    EXPECT_NE(hand[0], lhand[0]);
    // Mirrored, the hands change sides.
    h.animFlags |= ANIMF_MIRROR;
    h.poseDirty = 1;
    int32_t mirrored[3];
    ANIM_JointPos(&h, 12, mirrored);
    EXPECT_NEAR(mirrored[0] - 100, -(hand[0] - 100), 1);
    h.animFlags &= ~ANIMF_MIRROR;
    h.poseDirty = 1;
    // The second key swings the right upper arm up level with the shoulder
    // (the forearm keeps its own hanging angles): the hand comes up 18.
    for (int32_t i = 0; i < 4; ++i) ANIM_Advance(&h);
    int32_t raised[3];
    ANIM_JointPos(&h, 12, raised);
    EXPECT_NEAR(raised[1], hand[1] + 18, 1);
    EXPECT_EQ(ANIM_JointPoints(&h, h.pos, 0), 0);   // nothing moved: no build
    // A pure move shifts the built joints without a new pose.
    int32_t moved[3] = {h.pos[0] + 10, h.pos[1], h.pos[2] - 4};
    EXPECT_EQ(ANIM_JointPoints(&h, moved, 0), 1);
    int32_t built[3];
    ASSERT_TRUE(ACTOR_JointPosBuilt(&h, 12, built));
    EXPECT_EQ(built[0], raised[0] + 10);
    EXPECT_EQ(built[2], raised[2] - 4);
    EXPECT_FALSE(ANIM_JointPos(&h, 20, built));
}

TEST_F(Playback, BuildingAFewJointsPlacesThemAsAFullBuildDoes) {
    h.pos[0] = -40;
    h.pos[2] = 75;
    ANIM_Play(&h, ARMS, 0, 0);
    for (int32_t i = 0; i < 3; ++i) ANIM_Advance(&h);
    ANIM_UpdatePose(&h);
    h.facing = 300;
    h.animFlags |= ANIMF_MIRROR;
    for (int32_t mirror = 0; mirror < 2; ++mirror) {
        h.poseDirty = 1;
        ANIM_JointPoints(&h, h.pos, mirror);
        int32_t full[20][3];
        for (int32_t j = 0; j < 20; ++j) ASSERT_TRUE(ACTOR_JointPosBuilt(&h, j, full[j]));
        // Spoil every joint, then place a few: those (and only the joints
        // they hang from) come back exactly; the head is left to rebuild.
        AnimJointMatrix *m = ANIM_RunMatrix(h.jointAngles);
        for (int32_t j = 0; j < 20; ++j) m[j].m[9] = m[j].m[10] = m[j].m[11] = -4.0f;
        h.poseDirty = 1;
        const int32_t wanted[] = {4, 12};
        ANIM_JointPointsFor(&h, h.pos, mirror, wanted, 2);
        EXPECT_EQ(h.poseDirty, 1);
        int32_t got[3];
        for (int32_t j : wanted) {
            ASSERT_TRUE(ACTOR_JointPosBuilt(&h, j, got));
            for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(got[c], full[j][c]) << mirror << " joint " << j;
        }
        ACTOR_JointPosBuilt(&h, 18, got);   // a foot: not on the way to either
        EXPECT_EQ(got[1], -1) << mirror;
        // The next full build starts afresh.
        ANIM_JointPoints(&h, h.pos, mirror);
        ACTOR_JointPosBuilt(&h, 18, got);
        EXPECT_EQ(got[1], full[18][1]) << mirror;
    }
}

TEST_F(Playback, InterpolationStepsBetweenKeys) {
    // The arm key lasts 4 frames: each frame a quarter of the way, whether
    // the frames are posed one by one or skipped.
    ANIM_Play(&h, ARMS, 0, 0);
    int32_t n;
    AnimJointAngles *angles = ANIM_RunAngles(h.jointAngles, &n);
    ASSERT_EQ(n, 20);
    for (int32_t f = 1; f <= 4; ++f) {
        ANIM_Advance(&h);
        ANIM_UpdatePose(&h);
        EXPECT_EQ(angles[9].a[0], 512 * f) << f;
    }
    ANIM_Play(&h, ARMS, 0, 0);
    ANIM_UpdatePose(&h);
    ANIM_SetFrame(&h, 3);
    ANIM_UpdatePose(&h);
    EXPECT_EQ(angles[9].a[0], 1536);
    ANIM_SetFrame(&h, 1);   // back: decoded again from the first key
    ANIM_UpdatePose(&h);
    EXPECT_EQ(angles[9].a[0], 512);
}
