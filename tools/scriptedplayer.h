// A person at the keyboard for whole-game tests: it holds and lets go of
// keys in the keyboard's key states, looking at the game only to time its
// presses as a person would: on the mound it taps a pitch-type key and then
// releases the pitch with an aim; at the plate it swings as the pitch comes
// in (taking the pitch on some counts); a fielder of its side holding the ball gets
// the throw button with the stick towards first base; a runner of its side
// on first is sent on the third pitch of an at-bat. The keys go through the
// controls' keyboard map into its controller (0, the keyboard; 3 on the
// joining machine of a network game), which plays the given side. Whole-game
// tests and velmora-sim's network game use it.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "ballgame/atbat.h"
#include "ballgame/gamestate.h"
#include "ingame/devices.h"
#include "win/keyboard.h"

struct ScriptedPlayer {
    int32_t side = 0;
    uint32_t controller = 0;  // the controller its keys reach
    uint32_t pitches = 0;     // pitches it has seen, to vary its choices
    int32_t step = 0;         // the mound's sequence: 0 choose, 1 let go, 2 release
    uint32_t presses = 0;     // key changes made, for the test to see it acted

    static void keys(std::initializer_list<int32_t> down) {
        for (auto &k : KeyStates) k = 0;
        for (int32_t k : down) KeyStates[k] = 1;
    }
    static void clear() { keys({}); }
    bool mine(uint32_t offset) const {
        const FieldActor *a = GAME_Actor(offset);
        return a && a->controller == controller + 1;
    }

    // Called before each logic tick.
    void operator()() {
        const GameState &g = GameArea;
        const GameStatus &s = g.status;
        bool batting = s.battingside == side;
        if (!batting && mine(g.roles.pitcher) && !g.ball.active) {
            mound();
            return;
        }
        step = 0;
        if (batting && mine(g.roles.batter) && g.ball.active && g.ball.kind == BALLKIND_PITCHED) {
            // Swing as the pitch is about to arrive, taking every third one.
            bool swing = (s.balls + s.strikes) % 3 != 2 && g.ball.countdown <= 12;
            press(swing ? std::initializer_list<int32_t>{KEY_S} : std::initializer_list<int32_t>{});
            return;
        }
        if (!batting && mine(g.roles.holder)) {
            press({KEY_S, KEY_RIGHT});   // the throw button, the stick to first
            return;
        }
        if (batting && s.strikes + s.balls == 2 && !g.ball.active) {
            press({KEY_UP});             // a runner of its side: on to the next base
            return;
        }
        press({});
    }

    void mound() {
        const GameStatus &s = GameArea.status;
        if (s.nextpitch == ATBAT_NOPITCH) {
            // Tap a type key: the first or the second pitch of his repertoire.
            press(step == 0 ? (pitches % 2 ? std::initializer_list<int32_t>{KEY_D}
                                           : std::initializer_list<int32_t>{KEY_S})
                            : std::initializer_list<int32_t>{});
            step = step == 0 ? 1 : 0;
            return;
        }
        if (step == 1) {
            press({});   // let go of the type key
            step = 2;
            return;
        }
        // Release B with an aim: up, down or the middle by turns.
        static const int32_t Aims[3] = {KEY_UP, KEY_DOWN, 0};
        int32_t aim = Aims[pitches % 3];
        if (aim) press({KEY_S, aim});
        else press({KEY_S});
        ++pitches;
        step = 0;
    }

    void press(std::initializer_list<int32_t> down) {
        uint8_t before[128];
        for (int32_t k = 0; k < 128; ++k) before[k] = KeyStates[k];
        keys(down);
        for (int32_t k = 0; k < 128; ++k)
            if (before[k] != KeyStates[k]) {
                ++presses;
                break;
            }
    }
};
