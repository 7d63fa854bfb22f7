// The game's event log: what happened in this game as a stream of small
// records (a code byte and 0 to 3 data bytes) in the state area, searched by
// the commentary and rated by the pitch code. All reads share one cursor
// kept outside the area; when the log fills, its oldest whole innings go.
//
// The log's bytes and length come from the area, which a save may have
// crafted: every reader treats a length past the buffer as the buffer's
// size and never reads outside it.
#pragma once
#include <cstdint>

struct FieldActor;

constexpr int32_t EVENTLOG_SIZE = 4096;
constexpr int32_t EVENTLOG_END = 0xFF;     // the readers' answer at the end of the log

// Codes the ball game writes.
enum : uint8_t {
    EVT_BATTER = 0x00,                      // data: player byte
    EVT_SINGLE = 0x01, EVT_DOUBLE, EVT_TRIPLE, EVT_HOMERUN,
    EVT_WALK = 0x05, EVT_HITBYPITCH, EVT_ERROR, EVT_CHOICE,
    EVT_STRUCKLOOKING = 0x09, EVT_STRUCKSWINGING,
    EVT_FLYOUT = 0x0B, EVT_OTHEROUT = 0x0D, EVT_LINEOUT = 0x0E,
    EVT_RUN = 0x22,                         // data: player byte
    EVT_STOLETHIRD = 0x26, EVT_STOLEHOME, EVT_STOLESECOND,
    EVT_CAUGHTFIRST = 0x29, EVT_CAUGHTSECOND, EVT_CAUGHTTHIRD,
    EVT_LEFTFIRST = 0x2F, EVT_LEFTSECOND, EVT_LEFTTHIRD,
    EVT_BALL = 0x80, EVT_STRIKE, EVT_FOUL,
    EVT_PITCH = 0x90,                       // + pitch type; data: mph + 16, zone cell
    EVT_GAMESTART = 0xA0,
    EVT_HALFINNING = 0xA1,                  // data: half-inning index, visitors' runs, home runs
    EVT_GAMEOVER = 0xA2,
};

// Bytes of a record with this code, the code included.
int32_t EVENTLOG_RecordLength(int32_t code);
// Side in bit 7, line-up (roster) slot in bits 0..6.
uint8_t EVENTLOG_PlayerByte(const FieldActor *actor);

void EVENTLOG_Reset();                      // 0xFF everywhere, length 0, cursor at the start
// Appends one byte (a record is written by consecutive calls); a full log
// first drops its oldest whole innings. The cursor ends past the new byte.
void EVENTLOG_Add(int32_t byte);

// The walkers return the record's code (EVENTLOG_END at the end) and set
// *data to the position of its first data byte; EVENTLOG_Byte reads it.
int32_t EVENTLOG_First(int32_t *data);
int32_t EVENTLOG_Next(int32_t *data);
int32_t EVENTLOG_Last(int32_t *data);
int32_t EVENTLOG_Byte(int32_t position);    // 0xFF outside the bytes in use
// 1 with the cursor on the record found, 0 with the cursor unchanged.
int32_t EVENTLOG_FindFirst(int32_t code, int32_t *data);
int32_t EVENTLOG_FindNext(int32_t code, int32_t *data);
int32_t EVENTLOG_FindLast(int32_t code, int32_t *data);    // the last one that begins before the cursor
int32_t EVENTLOG_SeekInning(int32_t inning);
int32_t EVENTLOG_InningOf();

// The outcome of the player's last at-bat (1) with its inning; 0 when the
// search met the end, the next batter or a half-inning end (*code says which)
// or when he has no new-batter record.
int32_t EVENTLOG_LastAtBat(const FieldActor *player, int32_t *code, int32_t *inning);
int32_t EVENTLOG_LastAtBatCode(const FieldActor *player);

// 1..100: how pitches of the type fared in the halves of the side now
// batting over the last innings (0: nothing to rate).
int32_t EVENTLOG_InningsRating(int32_t back, int32_t type);
// Percent of strikes in the same halves; 1 when none counted, 0 when the
// log cannot answer.
int32_t EVENTLOG_StrikeRate(int32_t back);

// The cursor, for tests and for the commentary's own walks (-1: none).
int32_t EVENTLOG_Cursor();
void EVENTLOG_SetCursor(int32_t position);
int32_t EVENTLOG_KeptFrom();                // first inning a compacted log holds, 0 before any compaction
