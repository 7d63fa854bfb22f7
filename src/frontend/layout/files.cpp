#include <cstdio>
#include <cstring>

#include "frontend/layout/fel.h"

namespace {

struct FileNames {
    const char *names[FEL_MAXLINES];
    int32_t count;
};

// Distinct non-empty names of one line type, counted up to the table's
// room plus one (enough to know it overflows).
void collect(const FeElement *e, int32_t type, FileNames *seen, int32_t limit) {
    // Iterative over siblings, recursive over children: depth is bounded by
    // the parser's nesting limit.
    for (; e && seen->count <= limit; e = e->next) {
        if (e->type == type && e->area.filename[0]) {
            bool known = false;
            for (int32_t i = 0; i < seen->count && !known; ++i)
                known = strncmp(seen->names[i], e->area.filename, sizeof e->area.filename) == 0;
            if (!known)
                seen->names[seen->count++] = e->area.filename;
        }
        if (e->child)
            collect(e->child, type, seen, limit);
    }
}

}  // namespace

// The first image line whose name and ".fsh" do not fit a look-up's 15 characters.
const FeElement *longimagename(const FeElement *e) {
    for (; e; e = e->next) {
        if (e->type == FE_IMAGELINE && strnlen(e->area.filename, sizeof e->area.filename) + 4 > 15)
            return e;
        if (const FeElement *c = e->child ? longimagename(e->child) : nullptr)
            return c;
    }
    return nullptr;
}

int32_t FEL_CheckFiles(const FeElement *root, const char *layout, char *why, uint32_t whysize) {
    static FileNames seen;
    if (const FeElement *e = longimagename(root)) {
        if (why && whysize)
            snprintf(why, whysize, "layout \"%s\": image file \"%.16s\" is longer than 11 characters",
                     layout ? layout : "?", e->area.filename);
        return 0;
    }
    struct {
        int32_t type, limit;
        const char *what;
    } tables[] = {{FE_IMAGELINE, FEL_MAXIMAGEFILES, "image"}, {FE_FONTLINE, FEL_MAXFONTFILES, "font"}};
    for (auto &t : tables) {
        seen.count = 0;
        collect(root, t.type, &seen, t.limit);
        if (seen.count > t.limit) {
            if (why && whysize)
                snprintf(why, whysize, "layout \"%s\": more than %d %s files", layout ? layout : "?", t.limit,
                         t.what);
            return 0;
        }
    }
    return 1;
}
