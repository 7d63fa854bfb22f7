// The director's built-in bank "AUTOREPLAY": after each kind of play, which
// named cameras look at it, which stretch of the recording is shown again and
// how slowly, when the commentary may speak and how long the game holds
// before the next pitch. Script 2 is the camera tour while a person's pitcher
// waits. Each script is written out above its tokens in the short form the
// tests compile it from.
#include "ingame/replaydir.h"

namespace {
constexpr int16_t tok(uint16_t t) { return int16_t(t); }
constexpr int16_t ENDSCRIPT = tok(0x8044), REGA = tok(0x8045), REGB = tok(0x8046), REGP = tok(0x8047);
constexpr int16_t CONTEST = tok(0x8048), ROOFPARK = tok(0x8049), INPLAY = tok(0x804A), LEFTBOX = tok(0x804B);
constexpr int16_t CAMERA = tok(0x804C), MARK = tok(0x804D), SWAP = tok(0x804E), SETA = tok(0x804F);
constexpr int16_t SETB = tok(0x8050), SETP = tok(0x8051), FLAG0 = tok(0x8055), GOTO = tok(0x8056);
constexpr int16_t RND = tok(0x8057), PROB = tok(0x8058), END = tok(0x8059), NOP = tok(0x805A);
constexpr int16_t IF = tok(0x805B), IFNOT = tok(0x805C), IFEQ = tok(0x805D);
}  // namespace

const uint8_t AutoReplayArgs[REPLAYDIR_COMMANDS] = {
    1, 1, 1, 1, 0, 0, 2, 4, 2, 4, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 2, 0, 2, 0, 0, 0,
};

const int16_t AutoReplayTokens[REPLAYDIR_TOKENS] = {
    // 1: flag0; nofilter; cam -1; end
    FLAG0, 19, 2, -1, ENDSCRIPT, END,
    // 2: nofilter; P=0; cam -1; wait rnd(300,400); p(10): goto 47; remark; wait rnd(100,300); goto 3
    19, SETP, 0, 2, -1, 0, RND, 300, 400, PROB, 10, GOTO, 47, 23, 0, RND, 100, 300, GOTO, 3, END,
    // 3: filter; remark; if(P): end; nop21; p(33): goto 4; p(50): goto 5; goto 6
    18, 23, IF, REGP, ENDSCRIPT, 21, PROB, 33, GOTO, 4, PROB, 50, GOTO, 5, GOTO, 6, END,
    // 4: cam rnd(32,34); wait rnd(300,400); goto 2
    2, RND, 32, 34, 0, RND, 300, 400, GOTO, 2, END,
    // 5: camside; wait rnd(300,400); goto 2
    11, 0, RND, 300, 400, GOTO, 2, END,
    // 6: variant rnd(0,5); wait rnd(300,400); goto 2
    12, RND, 0, 5, 0, RND, 300, 400, GOTO, 2, END,
    // 7: p(30): goto 11; p(30): goto 8; await -13; hold; park
    PROB, 30, GOTO, 11, PROB, 30, GOTO, 8, 29, -13, 27, 16, END,
    // 8: p(50): cue0; lockwait 10; if(leftbox): goto 9; cam 18; p(50): cam 79; goto 10
    PROB, 50, 13, 1, 10, IF, LEFTBOX, GOTO, 9, 2, 18, PROB, 50, 2, 79, GOTO, 10, END,
    // 9: cam 19; p(50): cam 80; goto 10
    2, 19, PROB, 50, 2, 80, GOTO, 10, END,
    // 10: slow 64; start -19+5; replay -2+0; await -13; hold; park
    10, 64, 6, -19, 5, 8, -2, 0, 29, -13, 27, 16, END,
    // 11: p(50): cue1; lockwait 10; A=-13; cam 76; p(30): goto 12; p(60): A=-15; cam 77; p(50): cam 78; goto 12
    PROB, 50, 14, 1, 10, SETA, -13, 2, 76, PROB, 30, GOTO, 12, PROB, 60, SETA, -15, 2, 77, PROB, 50, 2, 78,
    GOTO, 12, END,
    // 12: slow 64; start -19+0; replay -2+0; await A; hold; park
    10, 64, 6, -19, 0, 8, -2, 0, 29, REGA, 27, 16, END,
    // 13: if(contest): goto 14; ifeq(B,123): goto 16; goto rnd(15,18)
    IF, CONTEST, GOTO, 14, IFEQ, REGB, 123, GOTO, 16, GOTO, RND, 15, 18, END,
    // 14: lockwait 20; ifeq(B,123): goto 30; p(33): goto 30; p(50): goto 29; goto 28
    1, 20, IFEQ, REGB, 123, GOTO, 30, PROB, 33, GOTO, 30, PROB, 50, GOTO, 29, GOTO, 28, END,
    // 15: wait 20; cam 18; slow 128; start -19+5; replay -2+0; lockwait 50; goto 25
    0, 20, 2, 18, 10, 128, 6, -19, 5, 8, -2, 0, 1, 50, GOTO, 25, END,
    // 16: wait 20; cam 20; slow 64; start -19+10; replay -2+0; await -16; while inplay; lockwait 30; goto 20
    0, 20, 2, 20, 10, 64, 6, -19, 10, 8, -2, 0, 29, -16, 17, INPLAY, 1, 30, GOTO, 20, END,
    // 17: sceneon; wait 20; cam 38; unlockflags; slow 128; start -19+10; replay -2+0; lockwait 110; sceneoff; goto 25
    26, 0, 20, 2, 38, 15, 10, 128, 6, -19, 10, 8, -2, 0, 1, 110, 25, GOTO, 25, END,
    // 18: pbphold; lockwait 25; slow 128; cam 39; startmax -20-15,-19+0; replay -20+10; cam 40; startmax -20-15,-19+0; replay -20+10; slow 64; cam 41; start -19+0; replay -20+0; start -20+0; pbprelease; replay -2+0; lockwait 80; slow 0; hold; await -16; release; slow 64; startmax -16-80,-20+20; cam 42; replay -2+0; while inplay; lockwait 30; goto 20
    30, 1, 25, 10, 128, 2, 39, 7, -20, -15, -19, 0, 8, -20, 10, 2, 40, 7, -20, -15, -19, 0, 8, -20, 10, 10, 64,
    2, 41, 6, -19, 0, 8, -20, 0, 6, -20, 0, 31, 8, -2, 0, 1, 80, 10, 0, 27, 29, -16, 28, 10, 64, 7, -16, -80,
    -20, 20, 2, 42, 8, -2, 0, 17, INPLAY, 1, 30, GOTO, 20, END,
    // 19: lockwait 20; startmax -20-30,-19+5; cam A; slow 64; replay -2+0; await -16; while inplay; lockwait 30; goto 20
    1, 20, 7, -20, -30, -19, 5, 2, REGA, 10, 64, 8, -2, 0, 29, -16, 17, INPLAY, 1, 30, GOTO, 20, END,
    // 20: slow 0; if(contest): goto 21; goto 22
    10, 0, IF, CONTEST, GOTO, 21, GOTO, 22, END,
    // 21: hold; await -14; release
    27, 29, -14, 28, END,
    // 22: slow 0; p(70): goto 23; holdfor rnd(100,400); goto 24
    10, 0, PROB, 70, GOTO, 23, 32, RND, 100, 400, GOTO, 24, END,
    // 23: hold; await -18; release; holdfor rnd(20,80); cam 53; p(50): cam 22; await -13; hold; park
    27, 29, -18, 28, 32, RND, 20, 80, 2, 53, PROB, 50, 2, 22, 29, -13, 27, 16, END,
    // 24: cam 53; p(50): cam 54; await -13; hold; park
    2, 53, PROB, 50, 2, 54, 29, -13, 27, 16, END,
    // 25: slow 0; cam 49; if(A): cam 50; await -16; while inplay; lockwait 30; goto 20
    10, 0, 2, 49, IF, REGA, 2, 50, 29, -16, 17, INPLAY, 1, 30, GOTO, 20, END,
    // 26: slow 0; if(mark(-16)): goto 27; hold; await -16; release; goto 27
    10, 0, IF, MARK, -16, GOTO, 27, 27, 29, -16, 28, GOTO, 27, END,
    // 27: cam 49; if(A): cam 50; startmax -2-80,-20+20; replay -2+0; await -15; cam 0
    2, 49, IF, REGA, 2, 50, 7, -2, -80, -20, 20, 8, -2, 0, 29, -15, 2, 0, END,
    // 28: startmax -20-10,-19+5; cam 49; if(A): cam 50; replay -2+0; nop 2222; await -15; cam 0
    7, -20, -10, -19, 5, 2, 49, IF, REGA, 2, 50, 8, -2, 0, NOP, 2222, 29, -15, 2, 0, END,
    // 29: sceneon; slow 64; start -19+0; cam 38; replay -2+0; lockwait 110; sceneoff; goto 26
    26, 10, 64, 6, -19, 0, 2, 38, 8, -2, 0, 1, 110, 25, GOTO, 26, END,
    // 30: cam 20; slow 64; start -19+10; replay -2+0; lockwait 100; goto 26
    2, 20, 10, 64, 6, -19, 10, 8, -2, 0, 1, 100, GOTO, 26, END,
    // 31: clearend; lockwait 20; startmax -20-30,-19+5; B=64; goto A
    33, 1, 20, 7, -20, -30, -19, 5, SETB, 64, GOTO, REGA, END,
    // 32: slow B; replay -2+0; await -17; slow 0; if(contest): end; hold; await -14; release
    10, REGB, 8, -2, 0, 29, -17, 10, 0, IF, CONTEST, ENDSCRIPT, 27, 29, -14, 28, END,
    // 33: cam 47; goto 32
    2, 47, GOTO, 32, END,
    // 34: p(30): goto 35; cam 43; goto 32
    PROB, 30, GOTO, 35, 2, 43, GOTO, 32, END,
    // 35: cam 46; goto 32
    2, 46, GOTO, 32, END,
    // 36: cam 46; goto 32
    2, 46, GOTO, 32, END,
    // 37: B=0; cam 46; goto 32
    SETB, 0, 2, 46, GOTO, 32, END,
    // 38: cam 48; goto 32
    2, 48, GOTO, 32, END,
    // 39: cam 44; goto 32
    2, 44, GOTO, 32, END,
    // 40: cam 45; goto 32
    2, 45, GOTO, 32, END,
    // 41: B=0; cam 45; goto 32
    SETB, 0, 2, 45, GOTO, 32, END,
    // 42: lock; await -15; cam 0
    5, 29, -15, 2, 0, END,
    // 43: lockwait 20; cam 52; if(A): cam 51; await -15; cam 0
    1, 20, 2, 52, IF, REGA, 2, 51, 29, -15, 2, 0, END,
    // 44: ifeq(cam,76): goto 45; ifeq(cam,19): goto 46; ifeq(cam,18): goto 46; ifeq(cam,80): goto 46; ifeq(cam,79): goto 46; p(50): goto 45; goto 46
    IFEQ, CAMERA, 76, GOTO, 45, IFEQ, CAMERA, 19, GOTO, 46, IFEQ, CAMERA, 18, GOTO, 46, IFEQ, CAMERA, 80, GOTO,
    46, IFEQ, CAMERA, 79, GOTO, 46, PROB, 50, GOTO, 45, GOTO, 46, END,
    // 45: cam 19; ifeq(leftbox,0): cam 18; nocam; lockwait 200
    2, 19, IFEQ, LEFTBOX, 0, 2, 18, 38, 1, 200, END,
    // 46: cam 75; nocam; lockwait 200
    2, 75, 38, 1, 200, END,
    // 47: if(roofpark): goto 2; wait rnd(100,300); A=55; p(50): A=57; B=56; p(50): swap; cam A; trans A 1; trans B 600; sayonce; wait 500; transreset; goto 2
    IF, ROOFPARK, GOTO, 2, 0, RND, 100, 300, SETA, 55, PROB, 50, SETA, 57, SETB, 56, PROB, 50, SWAP, 2, REGA,
    34, REGA, 1, 34, REGB, 600, 24, 0, 500, 35, GOTO, 2, END,
    // 48: goto rnd(49,52)
    GOTO, RND, 49, 52, END,
    // 49: filter; transreset; trans 63 50; trans 64 300; trans 61 200; trans 59 200; trans 62 300; trans 72 200; cam 63; B=2; park
    18, 35, 34, 63, 50, 34, 64, 300, 34, 61, 200, 34, 59, 200, 34, 62, 300, 34, 72, 200, 2, 63, SETB, 2, 16,
    END,
    // 50: filter; transreset; trans 68 50; trans 69 400; trans 70 400; trans 71 300; cam 68; B=1; park
    18, 35, 34, 68, 50, 34, 69, 400, 34, 70, 400, 34, 71, 300, 2, 68, SETB, 1, 16, END,
    // 51: filter; transreset; trans 84 50; trans 85 300; trans 86 200; trans 59 300; trans 71 300; cam 84; B=1; park
    18, 35, 34, 84, 50, 34, 85, 300, 34, 86, 200, 34, 59, 300, 34, 71, 300, 2, 84, SETB, 1, 16, END,
    // 52: filter; transreset; trans 87 50; trans 88 300; trans 62 500; trans 72 400; cam 87; B=2; park
    18, 35, 34, 87, 50, 34, 88, 300, 34, 62, 500, 34, 72, 400, 2, 87, SETB, 2, 16, END,
    // 53: filter; transreset; trans 69 50; goto 54
    18, 35, 34, 69, 50, GOTO, 54, END,
    // 54: trans 70 400; trans 71 600; trans 72 600; trans 62 600; trans 59 600; cam 69; park
    34, 70, 400, 34, 71, 600, 34, 72, 600, 34, 62, 600, 34, 59, 600, 2, 69, 16, END,
    // 55: goto 56
    GOTO, 56, END,
    // 56: nop B; cam 71; p(50): cam 72; ifeq(B,1): cam 71; ifeq(B,2): cam 72; park
    NOP, REGB, 2, 71, PROB, 50, 2, 72, IFEQ, REGB, 1, 2, 71, IFEQ, REGB, 2, 2, 72, 16, END,
    // 57: p(70): goto 58; if(leftbox): goto 58; cam 22; start -19+10; replay -2+0; lockwait 220; ifnot(A): goto 60; park
    PROB, 70, GOTO, 58, IF, LEFTBOX, GOTO, 58, 2, 22, 6, -19, 10, 8, -2, 0, 1, 220, IFNOT, REGA, GOTO, 60, 16,
    END,
    // 58: cam 18; if(leftbox): cam 19; p(40): cam 76; start -19+10; replay -2+0; lockwait 180; if(A): goto 59; p(80): goto 60; cam 21; holdfor rnd(20,100); park
    2, 18, IF, LEFTBOX, 2, 19, PROB, 40, 2, 76, 6, -19, 10, 8, -2, 0, 1, 180, IF, REGA, GOTO, 59, PROB, 80,
    GOTO, 60, 2, 21, 32, RND, 20, 100, 16, END,
    // 59: cam 22; await -15; park
    2, 22, 29, -15, 16, END,
    // 60: hold; park
    27, 16, END,
    // 61: cam 21; holdfor rnd(50,120); park
    2, 21, 32, RND, 50, 120, 16, END,
    // 62: lockwait 30; cam 1; p(30): cam 2; p(30): cam 5; goto 65
    1, 30, 2, 1, PROB, 30, 2, 2, PROB, 30, 2, 5, GOTO, 65, END,
    // 63: lockwait 30; cam 3; goto 65
    1, 30, 2, 3, GOTO, 65, END,
    // 64: lockwait 30; cam 4; goto 65
    1, 30, 2, 4, GOTO, 65, END,
    // 65: start -2-15; replay -2+0; wait 170
    6, -2, -15, 8, -2, 0, 0, 170, END,
    // 66: transreset; nop A; trans 69 50; trans 70 300; if(A): trans 81 700; ifnot(A): trans 82 700; cam 69; park
    35, NOP, REGA, 34, 69, 50, 34, 70, 300, IF, REGA, 34, 81, 700, IFNOT, REGA, 34, 82, 700, 2, 69, 16, END,
    // 67: nop 1111; if(A): cam 81; ifnot(A): cam 82; park
    NOP, 1111, IF, REGA, 2, 81, IFNOT, REGA, 2, 82, 16, END,
    // 68: nop 2222; cam 83; park
    NOP, 2222, 2, 83, 16, END,
    END,
};
