// Token scripts: arrays of signed 16-bit tokens that a client registers as a
// bank and runs through a cursor, one command at a time. The interpreter
// evaluates arguments and carries out its own control tokens (skips, gotos,
// register writes); every non-negative token is a client command handed back
// with its evaluated arguments. Banks come from data as well as from code, so
// nothing in a bank is trusted: reading past its end reads the end token, and
// nesting and the commands run in one call are bounded. Main thread only.
#pragma once
#include <cstdint>

enum : uint16_t {
    TOK_LITERALEND = 0x8044, TOK_REGA = 0x8045, TOK_REGB = 0x8046, TOK_REGP = 0x8047, TOK_CONTEST = 0x8048,
    TOK_ROOFED = 0x8049, TOK_BALLINPLAY = 0x804A, TOK_LEFTBOX = 0x804B, TOK_CAMERA = 0x804C, TOK_MARK = 0x804D,
    TOK_SWAP = 0x804E, TOK_SETA = 0x804F, TOK_SETB = 0x8050, TOK_SETP = 0x8051, TOK_ADD = 0x8052, TOK_SUB = 0x8053,
    TOK_FLAGON = 0x8054, TOK_FLAGOFF = 0x8055, TOK_GOTO = 0x8056, TOK_RANDOM = 0x8057, TOK_PERCENT = 0x8058,
    TOK_END = 0x8059, TOK_NOP = 0x805A, TOK_IF = 0x805B, TOK_UNLESS = 0x805C, TOK_IFEQUAL = 0x805D,
    TOK_IFDIFFERENT = 0x805E,
};

constexpr int32_t TOKSCRIPT_TABLESIZE = 201;   // script starts shared by every bank
constexpr int32_t TOKSCRIPT_MAXSCRIPTS = 255;  // per bank
constexpr int32_t TOKSCRIPT_MAXARGS = 8;       // argument words handed back; further ones are read and dropped
constexpr int32_t TOKSCRIPT_MAXDEPTH = 16;     // nested prefixes, and nested operands
constexpr int32_t TOKSCRIPT_MAXSTEPS = 1024;   // interpreter commands carried out in one NextCommand
constexpr uint32_t TOKSCRIPT_EMPTY = 0xFFFFFFFFu;   // cursor position of the empty script

// A client's bank. The client owns the record; registration fills the last
// two fields. random is the bank's random source (the replay director's is
// the ball game's generator, every other bank the library's).
struct TokScriptBank {
    const char *name;
    const uint8_t *argcounts;   // arguments of client command n; commands at or past argcountsize take none
    uint32_t argcountsize;
    uint32_t (*random)();       // null: getrandom
    const int16_t *tokens;
    uint32_t size;              // tokens
    uint8_t scripts;
    uint16_t first;             // first entry of the shared table
};

// The running state of one script. The position is an index into the bank's
// tokens (TOKSCRIPT_EMPTY for the empty script), never an address: cursors
// live in saved game records.
struct TokScriptCursor {
    uint32_t pos;
    uint8_t flag;               // 1 after a reset, a restart, a goto or TOK_FLAGON
    uint8_t pending;            // script 1.. to switch to before the next command, 0 none
    int16_t a, b, p;
};
static_assert(sizeof(TokScriptCursor) == 12);

// The game conditions the argument tokens read; the modules above fill them.
// A null entry answers 0.
struct TokScriptHooksRecord {
    int32_t (*contest)();       // the home-run contest flag is 1
    int32_t (*roofed)();        // the park has a roof (or counts as one)
    int32_t (*ballinplay)();
    int32_t (*leftbox)();       // the batter stands in the left-hand box
    int32_t (*camera)();        // the replay director's current camera
    int32_t (*mark)(int32_t v); // the director's mark v
};
extern TokScriptHooksRecord TokScriptHooks;

// Registers a bank's scripts into the shared table: 1, or 0 (with a message
// on stderr) when the table has no room for them, leaving the bank with no
// scripts and the table as it was.
int32_t TOKSCRIPT_RegisterBank(TokScriptBank *bank, const int16_t *tokens, uint32_t size, const char *name,
                               const uint8_t *argcounts, uint32_t argcountsize);
// Empties the shared table (tests, and a program that registers afresh).
void TOKSCRIPT_ClearTable();
int32_t TOKSCRIPT_TableCount();

void TOKSCRIPT_ResetCursor(TokScriptCursor *c);
void TOKSCRIPT_Restart(TokScriptCursor *c, const TokScriptBank *bank);
// Script n of the bank (1..), or the empty script for 0 or a number the bank
// does not have.
void TOKSCRIPT_Select(TokScriptCursor *c, const TokScriptBank *bank, int32_t n);
void TOKSCRIPT_SetRegs(TokScriptCursor *c, int16_t a, int16_t b);
void TOKSCRIPT_SetParam(TokScriptCursor *c, int16_t p);
// The next client command (>= 0, its arguments in args) or an end token
// (TOK_LITERALEND / TOK_END as int16_t) once the script ends.
int16_t TOKSCRIPT_NextCommand(TokScriptCursor *c, const TokScriptBank *bank, int16_t args[TOKSCRIPT_MAXARGS]);
// Puts the cursor back where the command NextCommand returned last began,
// prefixes included, so that it is read and decided again next time (a
// client that waits on a command's condition). Called straight after that
// NextCommand, before any other cursor runs.
void TOKSCRIPT_Again(TokScriptCursor *c);
// lo..hi from the bank's source; lo when hi is not above lo.
int32_t TOKSCRIPT_Random(const TokScriptBank *bank, int32_t lo, int32_t hi);
