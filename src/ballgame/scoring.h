// Scoring a play: one logic tick after every pitch or play, once the field
// has settled or the call has been shown. It decides what the plate
// appearance came to, books the batting and pitching statistics of the game
// records, writes the outcome into the event log, has the runs booked and
// credits the runs batted in, books outs, steals, caught stealing, errors and
// runners left on base, keeps the score totals and the save bytes, raises
// the commentary for the play, and hands over to the choice between the next
// pitch and the next batter.
#pragma once
#include <cstdint>

// The play state that scores a play; always leaves for the next pitch or
// batter.
void PLAY_ScorePlay();

// What the plate appearance came to, as the scorer decides it from the
// play's flags (also for the tests): the event code it writes (EVT_...,
// EVENTLOG_END when the play writes no outcome, as on a pitch that leaves
// the at-bat going or a batter who never reached first).
uint8_t PLAY_PlateOutcome();
