// A replay record on a synthetic field: the figures, the ball and the
// tossed bat move a little each tick, and every frame the recorder takes is
// kept, so that playback can be checked frame by frame against it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "ingame/replay.h"
#include "ingame/replaydir.h"

struct ReplayField : testing::Test {
    std::vector<ReplaySnapshot> frames;   // what each recorded frame holds
    int32_t tick = 0;

    void SetUp() override {
        if (!memisinitialised()) initdefaultmem();
        memset(&GameArea, 0, sizeof GameArea);
        for (ControllerRecord &c : GameArea.controllers) c.direction = 0x400;
        GameArea.status.runstate = 1;
        ReplayHooks = {};
        ReplayDirHooks = {};
        REPLAY_SetRecord(nullptr);
        REPLAY_Create();
        ASSERT_NE(REPLAY_Current(), nullptr);
    }
    void TearDown() override {
        REPLAY_Free();
        ReplayHooks = {};
        ReplayDirHooks = {};
    }
    ReplayHead &head() { return *REPLAY_Current(); }

    // The field at tick t; big moves make bigger packets.
    static void place(int32_t t, int32_t spread) {
        GameState &g = GameArea;
        for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; ++i) {
            AnimHead &h = g.actors[i].anim;
            h.pos[0] = (i * 40 + t * (1 + i % 3) * spread) % 3000 - 1500;
            h.pos[2] = -(i * 25 + t * spread) % 2000;
            h.seq = (i + t) % 7 == 0 ? -1 : i + t / 5;
            h.frame = t % 40;
            h.facing = (i * 50 + t * 7 * spread) & 1023;
        }
        for (int32_t i = 0; i < 4; ++i) g.umpires[i].anim.pos[0] = i * 100 + t;
        g.ball.pos[0] = t * 11 * spread, g.ball.pos[1] = 40 + t % 9, g.ball.pos[2] = -t * 7;
        g.ball.active = t > 3;
    }
    // Records n more ticks of play, keeping each frame taken.
    void play(int32_t n, int32_t spread = 1) {
        for (int32_t k = 0; k < n; ++k, ++tick) {
            place(tick, spread);
            uint32_t write = head().write;
            uint16_t count = head().frames;
            REPLAY_Record(1);
            if (head().write != write || head().frames != count) frames.push_back(head().work);
        }
    }
    static bool same(const ReplaySnapshot &a, const ReplaySnapshot &b) { return memcmp(&a, &b, sizeof a) == 0; }
};
