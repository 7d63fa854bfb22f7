// The pitcher and the fielders while no pitch is in the air: the ball back
// to the pitcher and his walk to the rubber, the set or wind-up hold, the
// fidgets while everyone waits, the pitcher after a play (and his strikeout
// reaction), and the bullpen warming up or cooling down pitch by pitch.
#pragma once
#include <cstdint>

struct FieldActor;

// The pitcher's stages between pitches in his action word (one bit at a
// time, like the delivery's stages of atbat.h). The delivery itself runs
// through ACTION_HOLDSET .. ACTION_RELEASED; after the release the stage is
// ACTION_RELEASED (the after-pitch stage) until he reacts or walks back.
enum : uint32_t {
    PITCHER_CONTESTHOLD = 1u << 21,     // the home-run contest's pitcher between swings (= at the release point)
    PITCHER_WALKING = 1u << 23,         // walking back to the rubber on the walk motion's own travel
    PITCHER_CELEBRATING = 1u << 24,     // a strikeout celebration
    PITCHER_REACTING = 1u << 27,        // his plain reaction after the pitch
    PITCHER_TORUBBER = 1u << 31,        // a new matchup bank was read: back to the rubber once the batter is ready
};

// The motions of this part. A fielder fidgets only from the standing motion
// the fielding code stands him in (159; 0x6c is a run cycle of the gait table).
enum : int32_t {
    SEQ_PITCHERWALK = 0x92, SEQ_PITCHERREACT = 0x93, SEQ_PITCHERRUBBER = 0x98,
    SEQ_IDLEFIDGET = 0x61, SEQ_IDLEFIDGET2 = 0x62, SEQ_IDLEFIDGET3 = 0x63, SEQ_IDLESTAND = 159,
    SEQ_PITCHERCELEBRATE = 0x4000,             // 0x4000 .. 0x4005
};

// The pitcher onto his spot, standing, head look off.
void PITCHER_ToMound();
// 1 when the pitcher has the ball (or has just been given it), 0 while he
// waits for it or walks back with it.
int32_t PITCHER_ReceiveBall();
// The walk motion to his spot, its travel scaled to reach it; a walk
// motion without ground travel puts him on his spot instead.
void PITCHER_WalkToMound();
// The set position with runners on, the wind-up hold with the bases empty.
void PITCHER_TakeSet();
// Unless he is busy: to the rubber with the ball, and with takeset the hold.
void PITCHER_Reset(int32_t takeset);
// One tick of the pitcher's and the fielders' idle motions while they wait.
void FIELD_IdleFidgets();
// 1 when the pitcher is back and ready after a play.
int32_t PITCHER_AfterPlay();
// Forgets the drawn strikeout reaction (a new batter, a restored game).
void PITCHER_IdleReset();
// The reaction choice of the pitch just played: 0 not drawn, 1 plain, 2 celebrate.
int32_t PITCHER_ReactionChoice();

// The bullpen: one warm-up or cool-down step for both sides (not in the
// home-run contest).
void BULLPEN_Tick();
// The player (roster slot) fully warm and no longer warming up; a slot
// without a pitching card changes nothing.
void BULLPEN_SetReady(int32_t side, int32_t rosterslot);
// Starts or stops a pitcher warming up; the bullpen step does the rest.
void BULLPEN_SetWarming(int32_t side, int32_t rosterslot, int32_t on);
// Warm-up level 0..31 and the warming bit of a roster slot (-1 without a pitching card).
int32_t BULLPEN_Level(int32_t side, int32_t rosterslot);
int32_t BULLPEN_Warming(int32_t side, int32_t rosterslot);
constexpr int32_t BULLPEN_READY = 7;    // the level that counts as fully warm
constexpr int32_t BULLPEN_TOP = 31;
