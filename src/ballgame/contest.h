// The home-run contest: one or two contestants bat in turn against a
// computer pitcher who throws one chosen pitch type at a fixed speed. A turn
// lasts until the contestant has used up his outs; rounds repeat until the
// set number is played and the two are no longer tied. A contestant with no
// controller is not shown batting: his turn is simulated from his ratings in
// one step; one with a controller bats pitch by pitch, his controller on the
// batter. With the controlled pitch (setting 14) the pitch is thrown as in a
// game, by the other contestant's controller when a person plays him, else
// by the computer's choice of aim and effort. The contest's states run in the play-state table (numbers
// HRD_STATEBASE + phase code) and keep everything in the area's contest block
// (ContestState and the result bytes), so a saved contest goes on alike.
#pragma once

#include <cstdint>

struct PitchingCard;
struct PlayerCard;

// Phase codes of the states; the state number is HRD_STATEBASE + code.
enum : uint8_t {
    HRD_SETUP = 0x1e, HRD_NEXTBATTER = 0x1f, HRD_SIMULATE = 0x20, HRD_WAITPITCHER = 0x21,
    HRD_PITCHSETUP = 0x22, HRD_WINDUP = 0x23, HRD_INFLIGHT = 0x24, HRD_NOCONTACT = 0x25,
    HRD_WAITBACK = 0x26, HRD_CONTACT = 0x27, HRD_FLIGHT = 0x28, HRD_ENDSWING = 0x29,
    HRD_BETWEEN = 0x2a, HRD_FINISH = 0x2b, HRD_ENDTURN = 0x2c,
};
constexpr uint32_t HRD_STATEBASE = 18;   // 0x1e..0x2c -> states 48..62
// Rounds played past the set number while the two stay tied, at most; then
// the longer ball, the better streak, and last the first contestant win.
constexpr int32_t HRD_MAXEXTRA = 10;
// Swings a simulated turn takes, and pitches a turn at the controls sees, at
// most (a sure hitter, or a batter who never swings, still ends his turn).
constexpr int32_t HRD_MAXSWINGS = 200;
// Ticks between turns: the scoreboard stays up this long, or a tenth of it
// once a controller asks to go on.
constexpr int32_t HRD_BETWEENTICKS = 600, HRD_SKIPTICKS = 60;

void HRD_Start();
void HRD_End();                 // the settings copied back
void HRD_InstallStates();       // the contest's handlers into the play-state table
// A contest restored from a save: its handlers installed and the phase byte
// (which a restore clears) put back from the state number; nothing else
// changes, so it goes on where it stood.
void HRD_Resume();
void HRD_SaveSettings();

// The overlays' and the result's queries.
int32_t HRD_Mode();
int32_t HRD_CurrentIndex();
int32_t HRD_Outs();
int32_t HRD_TotalHomeRuns(int32_t contestant);
int32_t HRD_Streak(int32_t contestant);         // the best streak
int32_t HRD_Longest(int32_t contestant);
int32_t HRD_BatterIsHuman();
int32_t HRD_Distances(int32_t contestant, int32_t *longest);   // the total distance
int32_t HRD_InningHomeRuns();                   // of the turn now batting
int32_t HRD_Winner();                           // 0 or 1; -1 while undecided

void HRD_CountHomer(int32_t contestant);
// One simulated turn of the contestant now batting, from his card.
void HRD_SimulateTurnOf(const PlayerCard *card);
// The home-run chance q of a card, 16.16 (negative: never).
int32_t HRD_HomerChance(const PlayerCard *card);
// The pitcher's card for pitch type t: only that type, every rating 99.
void HRD_BuildPitcherCard(PitchingCard *card, int32_t type);
int32_t HRD_PitchSpeed(int32_t type);           // the type's fixed speed, miles per hour
int32_t HRD_SetPitcherHand();                   // 1 left

// The handlers.
void HRD_Setup();
void HRD_NextBatter();
void HRD_SimulateTurn();
void HRD_WaitPitcher();
void HRD_PitchSetup();
void HRD_Windup();
void HRD_PitchInFlight();
void HRD_NoContact();
void HRD_WaitBack();
void HRD_Contact();
void HRD_Flight();
void HRD_EndSwing();
void HRD_EndTurnState();
void HRD_BetweenTurns();
void HRD_Finish();
