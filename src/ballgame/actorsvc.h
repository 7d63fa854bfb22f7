// Actor services the fielding, running and play code share: where an actor
// stands relative to the bases, how long he needs to run or throw somewhere,
// reaction delays, placing and resetting actors, a fielder's arrival, the
// list of fielders who handled the ball, falls, the four umpires and their
// "Out" and "Safe" calls, and the end-of-game line-up.
#pragma once
#include <cstdint>

struct FieldActor;

constexpr int32_t ACTOR_BASENEAR = 40;   // within this in x and z of a base spot

// Bases 0..3 home, first, second, third, 4 home again.
int32_t ACTOR_NearBase(const int32_t point[3], int32_t base);
int32_t ACTOR_AtBase(const FieldActor *actor, const int32_t point[3], int32_t base);
const int32_t *ACTOR_BaseSpot(int32_t base);   // null outside 0..4

// Time estimates in logic ticks. from null = the actor's position.
int32_t ACTOR_TicksToReach(FieldActor *actor, const int32_t point[3]);
int32_t ACTOR_TicksFrom(FieldActor *actor, const int32_t *from, const int32_t to[3]);
int32_t ACTOR_TicksForDistance(FieldActor *actor, int32_t distance);
int32_t ACTOR_ThrowTicks(FieldActor *actor, const int32_t *from, const int32_t to[3], int32_t speed);
void ACTOR_PickoffTimes();      // draws RAND_Get 16 times
void ACTOR_InitThrowEvents();
extern int32_t ActorTagEvent[2][2];   // sequences 112 and 110: time and frame of event 14

void ACTOR_SetReactDelay(FieldActor *actor);
void ACTOR_SetReactDelays();    // all 20, when the pitch is on its way
void ACTOR_SetReachBits(FieldActor *actor);
void ACTOR_ResetActors();       // game start: the 20 actors, the umpires, the play part
void ACTOR_Place(FieldActor *actor, const int32_t point[3], int32_t seq, int32_t facing);
void ACTOR_ClearTagReady();
void ACTOR_Settle(FieldActor *actor);   // a fielding-side order arrived

// The fielding chain.
constexpr int32_t ACTOR_CHAIN = 9;
enum : int32_t { CHAIN_TAG = 0x100, CHAIN_FORCEBEHIND = 0x200, CHAIN_FORCEAT = 0x400 };
void ACTOR_ClearChain();
void ACTOR_AddToChain(const FieldActor *fielder, const FieldActor *runner, int32_t flags);

void ACTOR_Fall(FieldActor *actor, int32_t facing, int32_t dive);
void ACTOR_KnockBallLoose(FieldActor *holder, FieldActor *other);

// Umpires 0 home plate, 1 first, 2 second, 3 third.
void UMP_Place();
void UMP_SignalStart();
void UMP_SignalEnd();
void UMP_ClearCallMemory();
// 1 when the call was shown (the umpire plays it), 0 when refused or unseen.
int32_t UMP_Call(FieldActor *actor, int32_t base, int32_t kind);
enum : int32_t { UMP_OUT = 0, UMP_SAFE = 1 };
void ACTOR_ShowOutCall(FieldActor *actor);

// The end-of-game line-up of a side: 1 when it is over.
void LINEUP_Start(int32_t side);
int32_t LINEUP_Step();
