/*
 * Runs token scripts for a cursor and hands the caller one client command at a time. Registering a
 * bank notes where its scripts begin in a table that banks share, and a cursor finds its tokens
 * through that table. NextCommand carries out register changes, flags and gotos itself and loops
 * until a client command or an end turns up. A goto only leaves a pending script number, applied
 * before the next command is read. The place of the last command is kept once for all cursors, so
 * Again belongs directly after the NextCommand it takes back.
 */
#include "ingame/replaytok.h"

#include <cstdio>

namespace {

struct Entry {
    const ReplayTokBank *bank;
    uint32_t start;             // token index of the script's first token
};
Entry Table[REPLAYTOK_TABLE];
int32_t Used;
uint16_t LastScript, LastToken;   // where the last command returned began

constexpr int16_t EMPTY[2] = {TOK_END0, TOK_END};
constexpr int32_t STEPS = 4096;   // reader's own commands in one NextCommand

bool isend(int16_t t) { return t == TOK_END0 || t == TOK_END; }
uint16_t u(int16_t t) { return uint16_t(t); }
bool prefix(int16_t t) { return u(t) == 0x8058 || (u(t) >= 0x805B && u(t) <= 0x805E); }

int32_t ourargs(int16_t t) {
    switch (u(t)) {
    case 0x804D: case 0x804F: case 0x8050: case 0x8051: case 0x8056: case 0x8058:
    case 0x805A: case 0x805B: case 0x805C: return 1;
    case 0x8052: case 0x8053: case 0x8057: case 0x805D: case 0x805E: return 2;
    default: return 0;
    }
}

struct Reader {
    ReplayCursor *c;
    const ReplayTokBank *bank;
    bool broken = false;

    const int16_t *script(uint32_t *length) const {
        if (c->script == 0 || c->script > bank->scripts) {
            *length = 2;
            return EMPTY;
        }
        // Scripts count from 1. The length runs to the end of the bank, so it is the end token
        // that stops a reader at the end of its own script.
        uint32_t start = Table[bank->first + c->script - 1].start;
        *length = bank->count - start;
        return bank->tokens + start;
    }
    int16_t next() {
        uint32_t length;
        const int16_t *t = script(&length);
        if (c->token >= length) return TOK_END;
        return t[c->token++];
    }
    int32_t eval(int32_t depth) {
        int16_t t = next();
        if (depth > REPLAYTOK_DEPTH) {
            broken = true;
            return 0;
        }
        switch (u(t)) {
        case 0x8045: return c->a;
        case 0x8046: return c->b;
        case 0x8047: return c->p;
        case 0x8048: case 0x8049: case 0x804A: case 0x804B: case 0x804C:
            return bank->condition ? bank->condition(u(t), 0) : 0;
        case 0x804D: {
            int32_t v = eval(depth + 1);
            return bank->condition ? bank->condition(0x804D, v) : 0;
        }
        // The first operand is read in its own statement because C++ leaves the order of operands
        // open, and the tokens must be read from left to right.
        case 0x8052: { int32_t a = eval(depth + 1); return int16_t(a + eval(depth + 1)); }
        case 0x8053: { int32_t a = eval(depth + 1); return int16_t(a - eval(depth + 1)); }
        case 0x8057: { int32_t lo = eval(depth + 1); return REPLAYTOK_Random(bank, lo, eval(depth + 1)); }
        default: return t;
        }
    }
    int32_t args(int16_t t, int16_t *out) {
        int32_t n = t >= 0 ? (uint32_t(t) < bank->commands ? bank->argcounts[t] : 0) : ourargs(t);
        // Values past REPLAYTOK_MAXARGS are dropped but still read, since the cursor has to end up
        // behind the last one for the next command to be found.
        for (int32_t i = 0; i < n; ++i) {
            int32_t v = eval(1);
            if (i < REPLAYTOK_MAXARGS) out[i] = int16_t(v);
        }
        return n;
    }
    // Reads one command through its prefixes. skipping: the command is read
    // whole (a prefix with the command it guards) and nothing is decided.
    int16_t command(int16_t *out, int32_t depth, bool skipping) {
        for (;;) {
            if (depth > REPLAYTOK_DEPTH) {
                broken = true;
                return TOK_END;
            }
            int16_t t = next();
            if (!prefix(t)) {
                args(t, out);
                return t;
            }
            int16_t v[2] = {0, 0};
            // Operands are evaluated even when skipping, so a random value in a skipped command
            // still draws from the generator.
            args(t, v);
            bool run = true;
            if (!skipping) {
                switch (u(t)) {
                // The draw is 0 to 99 and the limit itself counts as a hit: with 50, the values 0
                // to 50 pass, 51 of the 100.
                case 0x8058: run = REPLAYTOK_Random(bank, 0, 99) <= v[0]; break;
                case 0x805B: run = v[0] != 0; break;
                case 0x805C: run = v[0] == 0; break;
                case 0x805D: run = v[0] == v[1]; break;
                default: run = v[0] != v[1]; break;
                }
            }
            // A failed prefix drops one command and the loop goes on with the one after it: in
            // "p(50): cam 79; goto 10" a miss skips the cam with its 79 and reads the goto. A
            // skipped prefix takes the command it guards with it, so stacked prefixes fall
            // together.
            if (skipping || !run) {
                int16_t scratch[REPLAYTOK_MAXARGS];
                int16_t skipped = command(scratch, depth + 1, true);
                if (skipping) return skipped;
            }
        }
    }
};

void applypending(ReplayCursor *c, const ReplayTokBank *bank) {
    if (!c->pending) return;
    int32_t n = c->pending;
    c->pending = 0;
    if (n > bank->scripts) {
        REPLAYTOK_ResetCursor(c);
        return;
    }
    c->script = uint16_t(n);
    c->token = 0;
}

}  // namespace

int32_t REPLAYTOK_RegisterBank(ReplayTokBank *bank) {
    int32_t scripts = 0;
    uint32_t starts[255];
    bool after = true;
    for (uint32_t i = 0; i < bank->count && scripts < 255; ++i) {
        // Only 0x8059 closes a script here: 0x8044 inside one is its command.
        int16_t t = bank->tokens[i];
        if (t == TOK_END) {
            // Two end tokens in a row, an empty script, close the bank.
            if (after) break;
            after = true;
        } else if (after) {
            starts[scripts++] = i;
            after = false;
        }
    }
    if (Used + scripts > REPLAYTOK_TABLE) {
        printf("token scripts: no room for the %d scripts of %s\n", scripts, bank->name);
        fflush(stdout);
        bank->scripts = 0;
        bank->first = uint16_t(Used);
        return 0;
    }
    bank->first = uint16_t(Used);
    bank->scripts = uint8_t(scripts);
    for (int32_t s = 0; s < scripts; ++s) Table[Used++] = {bank, starts[s]};
    return 1;
}

int32_t REPLAYTOK_TableUsed() { return Used; }
void REPLAYTOK_ResetTable() { Used = 0; }

void REPLAYTOK_ResetCursor(ReplayCursor *c) {
    c->script = 0;
    c->token = 0;
    c->flag = 1;
}

void REPLAYTOK_Restart(ReplayCursor *c, const ReplayTokBank *bank) {
    c->flag = 1;
    c->a = c->b = 0;
    c->pending = 1;
    applypending(c, bank);
}

void REPLAYTOK_Select(ReplayCursor *c, const ReplayTokBank *bank, int32_t script) {
    // A pending value of 0 means that nothing is pending, so an unusable number becomes 255
    // instead, which applypending turns into a reset in a bank of fewer scripts.
    c->pending = uint8_t(script >= 1 && script <= 255 ? script : 255);
    applypending(c, bank);
}

int32_t REPLAYTOK_Random(const ReplayTokBank *bank, int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    uint32_t r = bank->random ? bank->random() : 0;
    // Unsigned arithmetic keeps a wide range from overflowing on the way. For 300 to 400 the draw
    // is taken modulo 101 and added to 300.
    return int32_t(uint32_t(lo) + r % (uint32_t(hi) - uint32_t(lo) + 1));
}

int16_t REPLAYTOK_NextCommand(ReplayCursor *c, const ReplayTokBank *bank, int16_t args[REPLAYTOK_MAXARGS]) {
    Reader r{c, bank};
    for (int32_t step = 0; step < STEPS; ++step) {
        applypending(c, bank);
        // Noted after the pending goto but before any prefix, so Again repeats just this command,
        // with its conditions and random values worked out anew, and not the register changes
        // before it.
        LastScript = c->script, LastToken = c->token;
        int16_t t = r.command(args, 0, false);
        if (r.broken) t = TOK_END;
        if (t >= 0) return t;
        if (isend(t)) {
            REPLAYTOK_ResetCursor(c);
            return t;
        }
        switch (u(t)) {
        case 0x804E: { int16_t a = c->a; c->a = c->b; c->b = a; break; }
        case 0x804F: c->a = args[0]; break;
        case 0x8050: c->b = args[0]; break;
        case 0x8051: c->p = args[0]; break;
        case 0x8054: c->flag = 1; break;
        case 0x8055: c->flag = 0; break;
        case 0x8056:
            // Checked before it is narrowed to the pending byte.
            if (args[0] >= 1 && args[0] <= bank->scripts) {
                c->flag = 1;
                c->pending = uint8_t(args[0]);
            } else {
                // The next pass of the loop reads the empty script, so a goto out of range reaches
                // the caller as TOK_END0.
                REPLAYTOK_ResetCursor(c);
            }
            break;
        case 0x805A: break;
        default: REPLAYTOK_ResetCursor(c); break;   // a value token or a stray number as a command
        }
    }
    // Gotos round and round without a command: the script ends.
    REPLAYTOK_ResetCursor(c);
    return TOK_END;
}

void REPLAYTOK_Again(ReplayCursor *c) {
    c->script = LastScript;
    c->token = LastToken;
}
