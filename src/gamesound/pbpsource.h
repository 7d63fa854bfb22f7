// The play-by-play's phrase source, shared by the game (its phrase tables)
// and the data tool (the speech set it speaks): each group's alternatives,
// their weights and history, and the clip ids they take. A group lists the
// lines it is written with; when it has more alternatives than lines, the
// rest are those lines again behind an opener, so a clip id and its words
// come from one place and cannot drift apart. Header only: the tool does
// not link the game.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

constexpr int32_t PBP_MAXLINES = 48;
constexpr int32_t PBP_MAXALTS = 128;

struct PbpSourceGroup {
    const char *name;
    int32_t fixed;      // its first clip id, or -1 for the next free run
    int32_t count;      // alternatives (clips)
    int32_t history;    // -1: a plain list that selectors index themselves
    int8_t weights[PBP_MAXALTS];   // all 0: equal weights of 1; a shorter list repeats its last
    const char *lines[PBP_MAXLINES];
};

#define PBP_W(...) {__VA_ARGS__}
#define PBP_T(...) {__VA_ARGS__}
#define PBP_GROUP(name, count, history, weights, lines) {#name, -1, count, history, weights, lines},
#define PBP_FIXED(name, base, count, history, weights, lines) {#name, base, count, history, weights, lines},
inline constexpr PbpSourceGroup PbpSource[] = {
#include "gamesound/pbpphrases.inc"
};
#undef PBP_GROUP
#undef PBP_FIXED
#define PBP_GROUP(name, count, history, weights, lines) PG_##name,
#define PBP_FIXED(name, base, count, history, weights, lines) PG_##name,
enum PbpGroupId : int32_t {
#include "gamesound/pbpphrases.inc"
    PG_COUNT
};
#undef PBP_GROUP
#undef PBP_FIXED

// Groups without a fixed base take runs from here on, in source order.
constexpr int32_t PBP_FIRSTFREECLIP = 13000;
// The name sets: one clip per player id 0..824 from each base.
constexpr int32_t PBP_NAMESET[4] = {3601, 4426, 5251, 6076};
constexpr int32_t PBP_NAMESETSIZE = 825;
constexpr int32_t PBP_NONAME4 = 6853;

constexpr int32_t PBP_GroupBase(int32_t g) {
    int32_t next = PBP_FIRSTFREECLIP;
    for (int32_t i = 0; i < g; ++i)
        if (PbpSource[i].fixed < 0) next += PbpSource[i].count;
    return PbpSource[g].fixed >= 0 ? PbpSource[g].fixed : next;
}
constexpr int32_t PBP_ClipEnd() {   // one past the highest clip id in use
    int32_t end = PBP_NAMESET[3] + PBP_NAMESETSIZE;
    for (int32_t g = 0; g < PG_COUNT; ++g)
        if (PBP_GroupBase(g) + PbpSource[g].count > end) end = PBP_GroupBase(g) + PbpSource[g].count;
    return end;
}
constexpr int32_t PBP_LineCount(int32_t g) {
    int32_t n = 0;
    while (n < PBP_MAXLINES && PbpSource[g].lines[n]) ++n;
    return n;
}
constexpr int32_t PBP_Weight(int32_t g, int32_t v) {
    const int8_t *w = PbpSource[g].weights;
    if (w[0] == 0) return 1;
    int32_t last = 0;
    for (int32_t i = 0; i <= v && i < PBP_MAXALTS && w[i]; ++i) last = w[i];
    return last;
}

// The words of alternative v of group g.
inline void PBP_SourceWords(int32_t g, int32_t v, char *out, size_t size) {
    static const char *const Openers[] = {"Well,", "And", "Now,", "Oh,", "Folks,", "You know,", "Yes sir,", "Look at that,"};
    int32_t n = PBP_LineCount(g);
    if (size) out[0] = 0;
    if (n == 0 || v < 0 || v >= PbpSource[g].count) return;
    if (v < n) {
        snprintf(out, size, "%s", PbpSource[g].lines[v]);
        return;
    }
    const char *line = PbpSource[g].lines[v % n];
    const char *opener = Openers[(v / n - 1 + v) % 8];
    // The line's first word loses its capital behind the opener, names aside.
    char first = line[0] >= 'A' && line[0] <= 'Z' && line[1] >= 'a' && !(line[0] == 'I' && line[1] == ' ') ? char(line[0] + 32) : line[0];
    snprintf(out, size, "%s %c%s", opener, first, line[0] ? line + 1 : "");
}
