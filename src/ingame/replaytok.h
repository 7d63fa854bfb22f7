// The token-script reader the replay director runs its bank with: scripts of
// signed 16-bit tokens, ended by 0x8059, whose commands are the director's
// (non-negative tokens) or the reader's own (registers, conditions, random
// values, prefixes, gotos). The cursor names a script and a token index, so
// it can lie in a saved record. Every read is bounded: a script that runs off
// its bank, nests its values too deep or loops through gotos without a
// command ends as if its end token had come.
//
// STAND-IN: the figures' token-script module replaces this reader; the
// director reaches it only through the calls below.
#pragma once
#include <cstdint>

#include "ingame/replay.h"

constexpr int16_t TOK_END0 = int16_t(0x8044), TOK_END = int16_t(0x8059);
constexpr int32_t REPLAYTOK_TABLE = 201;      // script entries shared by every bank
constexpr int32_t REPLAYTOK_MAXARGS = 8;
constexpr int32_t REPLAYTOK_DEPTH = 16;       // nesting of values and prefixes

struct ReplayTokBank {
    const char *name;
    const int16_t *tokens;
    uint32_t count;             // tokens in the bank
    const uint8_t *argcounts;   // arguments of each client command
    uint32_t commands;          // entries of argcounts
    uint8_t scripts;            // registered scripts
    uint16_t first;             // first entry in the shared table
    uint32_t (*random)();       // the generator of rnd and p(v)
    // The game's conditions: the value of tokens 0x8048..0x804C, and of
    // 0x804D with its operand.
    int32_t (*condition)(int32_t token, int32_t operand);
};

// Registers the bank's scripts (at most 255) in the shared table; 0 with a
// message when the table has no room for them.
int32_t REPLAYTOK_RegisterBank(ReplayTokBank *bank);
int32_t REPLAYTOK_TableUsed();
void REPLAYTOK_ResetTable();                   // tests: an empty shared table
void REPLAYTOK_ResetCursor(ReplayCursor *c);   // the empty script, flag 1
void REPLAYTOK_Restart(ReplayCursor *c, const ReplayTokBank *bank);
void REPLAYTOK_Select(ReplayCursor *c, const ReplayTokBank *bank, int32_t script);
// The next client command, its arguments in args; the end tokens come back
// as themselves (the cursor then reset).
int16_t REPLAYTOK_NextCommand(ReplayCursor *c, const ReplayTokBank *bank, int16_t args[REPLAYTOK_MAXARGS]);
// lo + r mod (hi - lo + 1); lo when hi is not above lo.
int32_t REPLAYTOK_Random(const ReplayTokBank *bank, int32_t lo, int32_t hi);
// Puts the cursor back on the command NextCommand returned last (with its
// prefixes), so that it is read and evaluated again next time.
void REPLAYTOK_Again(ReplayCursor *c);
