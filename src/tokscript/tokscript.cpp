/*
 * Runs scripts of 16-bit tokens for clients that pull commands through a cursor. Registration cuts
 * a bank into scripts and records their starts in one table shared by the banks; restart,
 * selection and goto point a cursor at such a start. TOKSCRIPT_NextCommand then lets readcommand
 * weigh the prefixes and eval work out the arguments by recursion, carries out control tokens
 * itself and returns at a client command or an end. A bank must be registered before a cursor can
 * run its scripts.
 */
#include "tokscript/tokscript.h"

#include <cstdio>

#include "cmn/random.h"

TokScriptHooksRecord TokScriptHooks;

namespace {

// Script starts, as token indices into their bank.
uint32_t ScriptStarts[TOKSCRIPT_TABLESIZE];
int32_t ScriptCount;
uint32_t LastCommand = TOKSCRIPT_EMPTY;   // where the command returned last began

// The interpreter's own argument counts, from TOK_LITERALEND up.
int32_t ownargs(uint16_t t) {
    // eval reads the operands of TOK_MARK, TOK_ADD, TOK_SUB and TOK_RANDOM itself; their counts
    // here matter when such a token stands in a command's place.
    switch (t) {
    case TOK_MARK: case TOK_SETA: case TOK_SETB: case TOK_SETP: case TOK_GOTO: case TOK_PERCENT: case TOK_NOP:
    case TOK_IF: case TOK_UNLESS: return 1;
    case TOK_ADD: case TOK_SUB: case TOK_RANDOM: case TOK_IFEQUAL: case TOK_IFDIFFERENT: return 2;
    default: return 0;
    }
}

bool prefix(uint16_t t) {
    return t == TOK_PERCENT || t == TOK_IF || t == TOK_UNLESS || t == TOK_IFEQUAL || t == TOK_IFDIFFERENT;
}

int32_t hook(int32_t (*f)()) { return f ? f() : 0; }

struct Reader {
    TokScriptCursor *c;
    const TokScriptBank *bank;
    int32_t depth;
    bool abort;                 // nesting too deep: the script ends
};

// Neither end case moves the position, so reading on gives the same end token again. The empty
// script is tested first, or its huge position would read as past the end and give TOK_END.
int16_t take(Reader &r) {
    if (r.c->pos == TOKSCRIPT_EMPTY) return int16_t(TOK_LITERALEND);
    if (!r.bank->tokens || r.c->pos >= r.bank->size) return int16_t(TOK_END);
    return r.bank->tokens[r.c->pos++];
}

// Each success is paired with a --r.depth in the caller. Once abort is set further calls fail, so
// nested readers unwind without taking more tokens.
bool enter(Reader &r) {
    if (r.abort || r.depth >= TOKSCRIPT_MAXDEPTH) {
        r.abort = true;
        return false;
    }
    ++r.depth;
    return true;
}

// Operators come before their operands: TOK_ADD, 2, TOK_SUB, 9, 4 reads 2, then 9 - 4 = 5, and
// gives 7. A token without a case here stands for itself.
int16_t eval(Reader &r) {
    if (!enter(r)) return 0;
    const int16_t t = take(r);
    int32_t v = t;
    switch (uint16_t(t)) {
    case TOK_REGA: v = r.c->a; break;
    case TOK_REGB: v = r.c->b; break;
    case TOK_REGP: v = r.c->p; break;
    case TOK_CONTEST: v = hook(TokScriptHooks.contest) == 1; break;
    case TOK_ROOFED: v = hook(TokScriptHooks.roofed) != 0; break;
    case TOK_BALLINPLAY: v = hook(TokScriptHooks.ballinplay) != 0; break;
    case TOK_LEFTBOX: v = hook(TokScriptHooks.leftbox) != 0; break;
    case TOK_CAMERA: v = hook(TokScriptHooks.camera); break;
    case TOK_MARK: {
        const int32_t m = eval(r);
        v = TokScriptHooks.mark ? TokScriptHooks.mark(m) : 0;
        break;
    }
    case TOK_ADD: case TOK_SUB: {
        const int32_t a = eval(r), b = eval(r);
        v = uint16_t(t) == TOK_ADD ? a + b : a - b;
        break;
    }
    case TOK_RANDOM: {
        const int32_t lo = eval(r), hi = eval(r);
        v = TOKSCRIPT_Random(r.bank, lo, hi);
        break;
    }
    default: break;
    }
    --r.depth;
    // Sums are made in 32 bits and cut to 16, so 32767 + 1 becomes -32768.
    return int16_t(uint16_t(uint32_t(v)));
}

int32_t argcount(const TokScriptBank *bank, int16_t t) {
    if (t < 0) return ownargs(uint16_t(t));
    return bank->argcounts && uint32_t(t) < bank->argcountsize ? bank->argcounts[t] : 0;
}

// One command with its arguments, after its prefixes; the skipped commands
// of false prefixes are read whole and dropped.
int16_t readcommand(Reader &r, int16_t *args) {
    if (!enter(r)) return int16_t(TOK_END);
    int16_t t;
    for (;;) {
        t = take(r);
        if (!prefix(uint16_t(t))) break;
        bool run;
        if (uint16_t(t) == TOK_PERCENT) {
            const int32_t v = eval(r);
            // The draw passes when it is at most v, so 99 lets the command run every time and a
            // negative v never does.
            run = TOKSCRIPT_Random(r.bank, 0, 99) <= v;
        } else if (uint16_t(t) == TOK_IF || uint16_t(t) == TOK_UNLESS) {
            const int32_t v = eval(r);
            run = (v != 0) == (uint16_t(t) == TOK_IF);
        } else {
            const int32_t a = eval(r), b = eval(r);
            run = (a == b) == (uint16_t(t) == TOK_IFEQUAL);
        }
        if (r.abort) break;
        if (!run) {
            // Arguments of a skipped command are still evaluated, hooks and random draws included,
            // but a skipped control token has no effect, as only TOKSCRIPT_NextCommand carries
            // those out. The loop then reads on: TOK_IF, 0, 5, 6, where 5 and 6 take no arguments,
            // gives 6.
            int16_t dropped[TOKSCRIPT_MAXARGS];
            readcommand(r, dropped);
        }
        if (r.abort) break;
    }
    const int32_t n = argcount(r.bank, t);
    for (int32_t i = 0; i < n && !r.abort; ++i) {
        const int16_t v = eval(r);
        if (i < TOKSCRIPT_MAXARGS) args[i] = v;
    }
    --r.depth;
    return r.abort ? int16_t(TOK_END) : t;
}

// Cleared before the check, so a bad request is not tried again. Script 2 of a bank whose first is
// 10 is table entry 11. The test against ScriptCount catches entries dropped by
// TOKSCRIPT_ClearTable.
void applyselection(TokScriptCursor *c, const TokScriptBank *bank) {
    if (!c->pending) return;
    const int32_t n = c->pending;
    c->pending = 0;
    if (n > bank->scripts || bank->first + n - 1 >= ScriptCount) {
        TOKSCRIPT_ResetCursor(c);
        return;
    }
    c->pos = ScriptStarts[bank->first + n - 1];
}

}  // namespace

int32_t TOKSCRIPT_RegisterBank(TokScriptBank *bank, const int16_t *tokens, uint32_t size, const char *name,
                               const uint8_t *argcounts, uint32_t argcountsize) {
    bank->name = name;
    bank->argcounts = argcounts;
    bank->argcountsize = argcountsize;
    bank->tokens = tokens;
    bank->size = tokens ? size : 0;
    bank->first = uint16_t(ScriptCount);
    bank->scripts = 0;
    uint32_t starts[TOKSCRIPT_MAXSCRIPTS];
    int32_t n = 0;
    bool afterend = true;
    // A script starts at the bank's first token or just after an end token, and two end tokens in
    // a row close the bank: 5, TOK_END, 7, TOK_END, TOK_END has starts 0 and 2.
    for (uint32_t i = 0; i < bank->size && n < TOKSCRIPT_MAXSCRIPTS; ++i) {
        const bool end = uint16_t(tokens[i]) == TOK_END;
        if (end && afterend) break;
        if (!end && afterend) starts[n++] = i;
        afterend = end;
    }
    if (ScriptCount + n > TOKSCRIPT_TABLESIZE) {
        std::fprintf(stderr, "TOKSCRIPT_RegisterBank - bank \"%s\": %d scripts do not fit the %d left of the table\n",
                     name ? name : "", n, TOKSCRIPT_TABLESIZE - ScriptCount);
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) ScriptStarts[ScriptCount + i] = starts[i];
    ScriptCount += n;
    bank->scripts = uint8_t(n);
    return 1;
}

void TOKSCRIPT_ClearTable() { ScriptCount = 0; }
int32_t TOKSCRIPT_TableCount() { return ScriptCount; }

void TOKSCRIPT_ResetCursor(TokScriptCursor *c) {
    c->pos = TOKSCRIPT_EMPTY;
    c->flag = 1;
}

void TOKSCRIPT_Restart(TokScriptCursor *c, const TokScriptBank *bank) {
    c->flag = 1;
    c->a = c->b = 0;
    c->pending = 1;
    applyselection(c, bank);
}

void TOKSCRIPT_Select(TokScriptCursor *c, const TokScriptBank *bank, int32_t n) {
    if (n <= 0 || n > bank->scripts) {
        c->pending = 0;
        TOKSCRIPT_ResetCursor(c);
        return;
    }
    c->pending = uint8_t(n);
    applyselection(c, bank);
}

void TOKSCRIPT_SetRegs(TokScriptCursor *c, int16_t a, int16_t b) {
    c->a = a;
    c->b = b;
}
void TOKSCRIPT_SetParam(TokScriptCursor *c, int16_t p) { c->p = p; }

// For 0 to 99 the remainder is taken by 100. Nothing is drawn when hi is not above lo, so the
// source does not advance.
int32_t TOKSCRIPT_Random(const TokScriptBank *bank, int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    const uint32_t r = bank && bank->random ? bank->random() : getrandom();
    return int32_t(uint32_t(lo) + r % (uint32_t(hi) - uint32_t(lo) + 1u));
}

int16_t TOKSCRIPT_NextCommand(TokScriptCursor *c, const TokScriptBank *bank, int16_t args[TOKSCRIPT_MAXARGS]) {
    // A script of gotos to itself would loop for ever: the steps are bounded.
    for (int32_t step = 0; step < TOKSCRIPT_MAXSTEPS; ++step) {
        applyselection(c, bank);
        // Set afresh at each step, after a pending goto is applied, so it marks the returned
        // command and not the control tokens carried out before it.
        LastCommand = c->pos;
        Reader r = {c, bank, 0, false};
        int16_t got[TOKSCRIPT_MAXARGS] = {};
        const int16_t t = readcommand(r, got);
        if (r.abort) break;
        if (t >= 0) {
            for (int32_t i = 0; i < TOKSCRIPT_MAXARGS; ++i) args[i] = got[i];
            return t;
        }
        switch (uint16_t(t)) {
        case TOK_LITERALEND:
        case TOK_END: TOKSCRIPT_ResetCursor(c); return t;
        case TOK_SWAP: {
            const int16_t a = c->a;
            c->a = c->b;
            c->b = a;
            break;
        }
        case TOK_SETA: c->a = got[0]; break;
        case TOK_SETB: c->b = got[0]; break;
        case TOK_SETP: c->p = got[0]; break;
        case TOK_FLAGON: c->flag = 1; break;
        case TOK_FLAGOFF: c->flag = 0; break;
        case TOK_NOP: break;
        case TOK_GOTO:
            // Checked while still 16 bits: narrowed first, 257 would be script 1.
            if (got[0] >= 1 && got[0] <= bank->scripts) {
                c->flag = 1;
                c->pending = uint8_t(got[0]);
            } else {
                TOKSCRIPT_ResetCursor(c);
            }
            break;
        // Other negative tokens, such as TOK_REGA in a command's place, empty the cursor; the next
        // step then returns TOK_LITERALEND.
        default: TOKSCRIPT_ResetCursor(c); break;
        }
    }
    // Reached when nesting went too deep or the steps ran out; args is left unwritten.
    TOKSCRIPT_ResetCursor(c);
    return int16_t(TOK_END);
}

void TOKSCRIPT_Again(TokScriptCursor *c) { c->pos = LastCommand; }
