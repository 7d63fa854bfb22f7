// The figures as the motion load leaves them: 20 field actors in slot order
// and 4 umpires with their heads at rest, body scales from the cards, joint
// runs of their own; and the role bits playback asks for.
#include <gtest/gtest.h>

#include "gamefixture.h"

using FieldActors = GameFixture;

TEST_F(FieldActors, MotionLoadSetsEveryHead) {
    ASSERT_EQ(GAME_LoadMotion(), 1) << ANIM_Error;
    for (int32_t k = 0; k < 20; ++k) {
        const FieldActor &a = GameArea.actors[k];
        const AnimHead &h = a.anim;
        EXPECT_EQ(h.player, uint32_t(k + 1));
        EXPECT_EQ(h.umpire, 0u);
        EXPECT_EQ(ACTOR_Side(&a), k / 10);
        EXPECT_EQ(ACTOR_OfHead(const_cast<AnimHead *>(&h)), &a);
        EXPECT_EQ(h.seq, -1);
        EXPECT_EQ(h.facing, 0x280);
        EXPECT_EQ(h.callbackFrame, -1);
        EXPECT_EQ(h.endCallback, 0u);
        EXPECT_EQ(h.queuedSeq, 9999);
        EXPECT_EQ(h.speed, 0x10000);
        EXPECT_EQ(h.lastSeq, -1);
        EXPECT_EQ(h.lastFrame, -1);
        EXPECT_EQ(h.poseDirty, 1);
        EXPECT_EQ(h.builtFacing, -1);
        EXPECT_EQ(h.cue.cueSet, 8);
        EXPECT_EQ(h.cue.cueStep, -1);
        EXPECT_EQ(h.cue.cueState, 0);
        EXPECT_EQ(h.headAngles[0], -9999);
        EXPECT_EQ(h.matchupId, 0);
        EXPECT_EQ(h.jointAngles, ANIM_PlayerRun(k));
        // Taller players get the larger height scale (height over the 69
        // inches of the average build); travel starts at it.
        int32_t hs, gs;
        BodyScalePlayer = -1;
        PLAYERDB_BodyScale(&hs, &gs, 66 + k % 9, 170 + 3 * k);
        EXPECT_EQ(h.heightScale, ((66 + k % 9) << 16) / 69);
        EXPECT_EQ(h.heightScale, hs);
        EXPECT_EQ(h.girthScale, gs);
        EXPECT_EQ(h.scale, hs);
    }
    for (int32_t u = 0; u < 4; ++u) {
        const AnimHead &h = GameArea.umpires[u].anim;
        EXPECT_EQ(h.umpire, uint32_t(u + 1));
        EXPECT_EQ(h.player, 0u);
        EXPECT_EQ(h.heightScale, 0xe666);
        EXPECT_EQ(h.girthScale, 0xe666);
        EXPECT_EQ(h.cue.cueState, 4);
        EXPECT_EQ(ACTOR_OfHead(const_cast<AnimHead *>(&h)), nullptr);
        int32_t n;
        EXPECT_NE(ANIM_RunAngles(h.jointAngles, &n), nullptr);
        EXPECT_EQ(n, 20);
    }
    // Every figure has joints of its own.
    int32_t n;
    AnimJointAngles *first = ANIM_RunAngles(GameArea.actors[0].anim.jointAngles, &n);
    EXPECT_EQ(ANIM_RunAngles(GameArea.actors[1].anim.jointAngles, &n), first + 20);
    EXPECT_EQ(ANIM_RunAngles(GameArea.umpires[0].anim.jointAngles, &n), first + 400);
    EXPECT_EQ(ANIM_RunAngles(GameArea.figures[0].anim.jointAngles, &n), nullptr);
}

TEST_F(FieldActors, RoleBits) {
    ASSERT_EQ(GAME_LoadMotion(), 1);
    GameState &g = GameArea;
    g.status.battingside = 1;   // the visitors bat: side 0 fields
    g.roles.catcher = GAME_ActorOffset(&g.actors[0]);
    g.roles.holder = GAME_ActorOffset(&g.actors[1]);
    g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    auto card = [&](int32_t k) { return &g.cards[k / 10][k % 10]; };
    PLAYERDB_SetCardField(card(2), 11, 1);    // a left-handed first baseman
    PLAYERDB_SetCardField(card(13), 7, 1);    // a left-handed batter
    PLAYERDB_SetCardField(card(14), 7, 2);    // a switch hitter against a right-hander
    PLAYERDB_SetCardField(card(15), 11, 1);   // throws left, bats right: not mirrored at bat
    struct Case { int32_t k; uint32_t bits; } cases[] = {
        {0, ANIMF_FIELDING | ANIMF_CATCHER}, {1, ANIMF_FIELDING | ANIMF_HOLDER}, {2, ANIMF_FIELDING | ANIMF_MIRROR},
        {3, ANIMF_FIELDING}, {13, ANIMF_MIRROR}, {14, ANIMF_MIRROR}, {15, 0}, {12, 0},
    };
    for (const Case &c : cases) {
        ANIM_SetRoleFlags(&g.actors[c.k]);
        EXPECT_EQ(g.actors[c.k].anim.animFlags & ANIMF_ROLEBITS, c.bits) << c.k;
    }
    // Against a left-handed pitcher the switch hitter bats right.
    PLAYERDB_SetCardField(card(1), 11, 1);
    EXPECT_EQ(ANIM_RoleBits(&g.actors[14]), 0u);
    // Playback takes them at each pose.
    FieldActor &catcher = g.actors[0];
    ANIM_Play(&catcher.anim, 159, 0, 0);
    ANIM_UpdatePose(&catcher.anim);
    EXPECT_EQ(catcher.anim.animFlags & ANIMF_ROLEBITS, ANIMF_FIELDING | ANIMF_CATCHER);
    // A start clears the motion marks; 159 coming off the queue stands him.
    catcher.motionMarks = 0x55;
    catcher.action = 0x40;
    ANIM_Play(&catcher.anim, 0x51, 0, 0);
    EXPECT_EQ(catcher.motionMarks, 0);
    ANIM_QueueNext(&catcher.anim, 159, 0, ANIM_QUEUEBASE);
    for (int32_t i = 0; i < 48; ++i) ANIM_Advance(&catcher.anim);
    EXPECT_EQ(catcher.anim.seq, 159);
    EXPECT_EQ(catcher.action, 0x200u);
}

// The build comes from the card's height and weight fields alone: the fields
// packed beside them (birth date, team, number) once stood in for a height of
// a few inches, and such a pitcher let every pitch go at his ankles: all
// balls, a walk after a walk for ever.
TEST_F(FieldActors, BodyScaleReadsHeightAndWeightFields) {
    PlayerCard &pitcher = GameArea.cards[0][1];
    PLAYERDB_SetCardField(&pitcher, 0, 6);
    PLAYERDB_SetCardField(&pitcher, 1, 17);
    PLAYERDB_SetCardField(&pitcher, 2, 70);
    PLAYERDB_SetCardField(&pitcher, 4, 76);
    PLAYERDB_SetCardField(&pitcher, 3, 220);
    ASSERT_EQ(GAME_LoadMotion(), 1) << ANIM_Error;
    const AnimHead &h = GameArea.actors[1].anim;
    EXPECT_EQ(h.heightScale, (76 << 16) / 69);
    int32_t hs, gs;
    BodyScalePlayer = -1;
    PLAYERDB_BodyScale(&hs, &gs, 76, 220);
    EXPECT_EQ(h.girthScale, gs);
    // At the release his throwing hand is well above the knees.
    GameArea.actors[1].flagsA |= ACTOR_ACTIVE;
    ASSERT_EQ(ANIM_Play(&GameArea.actors[1].anim, 0x73, 0x280, 60), 1);   // a delivery at its release
    int32_t hand[3];
    ASSERT_TRUE(ANIM_JointPos(&GameArea.actors[1].anim, 12, hand));
    EXPECT_GT(hand[1], 40);
}
