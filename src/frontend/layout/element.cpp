#include "frontend/layout/element.h"

#include <cstring>

FeNameEntry *FeNames = nullptr;
FePageTree FePage;
FeFocusState FeFocus;

namespace {

// Depth-first walks use an explicit stack of next siblings still to visit,
// so a long sibling chain or a deep tree cannot exhaust the call stack.
// The parser bounds the depth; a tree built by hand gets the same bound,
// deeper subtrees being left out of the walk.
constexpr int32_t WALKSTACK = 256;

// enter decides whether an element is visited with its subtree or skipped
// with it.
template <typename Element, typename Enter, typename Visit>
Element *walk(Element *root, Enter enter, Visit visit) {
    Element *stack[WALKSTACK];
    int32_t top = 0;
    Element *e = root;
    while (e) {
        bool entered = enter(e);
        if (entered && visit(e))
            return e;
        if (entered && e->child && top < WALKSTACK) {
            if (e->next)
                stack[top++] = e->next;
            e = e->child;
            continue;
        }
        if (e->next) {
            e = e->next;
            continue;
        }
        e = top ? stack[--top] : nullptr;
    }
    return nullptr;
}

bool every(const FeElement *) { return true; }
bool shown(const FeElement *e) { return (e->flags & FEF_SHOWN) != 0; }

template <typename Visit>
FeElement *walk(FeElement *root, Visit visit) {
    return walk(root, every, visit);
}

bool samename(const FeElement *e, const char *name) { return strncmp(e->name, name, sizeof e->name) == 0; }

const char *rowname(int32_t row) {
    if (!FeNames || row < 0)
        return nullptr;
    for (int32_t i = 0; i <= row; ++i)
        if (!FeNames[i].name)
            return nullptr;
    return FeNames[row].name;
}

}  // namespace

FeElement *FE_FindByName(FeElement *root, const char *name) {
    if (!name)
        return nullptr;
    return walk(root, [&](FeElement *e) { return samename(e, name); });
}

FeElement *FE_FindByIndex(FeElement *root, int32_t row) { return FE_FindByName(root, rowname(row)); }

FeElement *FE_FindNthByName(FeElement *root, const char *name, int32_t *n) {
    if (!name || !n)
        return nullptr;
    return walk(root, [&](FeElement *e) { return (!*name || samename(e, name)) && --*n < 0; });
}

FeElement *FE_FindNthByIndex(FeElement *root, int32_t row, int32_t n) {
    return FE_FindNthByName(root, rowname(row), &n);
}

FeElement *FE_FindNthByNamePtr(FeElement *root, const char *name, int32_t n) {
    return FE_FindNthByName(root, name, &n);
}

FeElement *FE_FindNthOfType(FeElement *root, int32_t type, int32_t *n) {
    if (!n)
        return nullptr;
    return walk(root, [&](FeElement *e) { return (type < 0 || e->type == type) && --*n < 0; });
}

FeElement *FE_FindNthOfTypeValue(FeElement *root, int32_t type, int32_t n) { return FE_FindNthOfType(root, type, &n); }

FeElement *FE_ElemAtOrdinal(FeElement *root, int32_t *n) { return FE_FindNthOfType(root, -1, n); }

FeElement *FE_ElemAtOrdinalValue(FeElement *root, int32_t n) { return FE_FindNthOfType(root, -1, &n); }


int32_t FE_BuildDrawList(FeElement *root) {
    FePage.drawcount = 0;
    bool full = false;
    walk(root, shown, [&](FeElement *e) {
        if (FePage.drawcount == FE_MAXDRAW) {
            full = true;
            return true;
        }
        FePage.drawlist[FePage.drawcount++] = e;
        return false;
    });
    return full ? 0 : 1;
}

FeElement *FE_FocusFirst(FeElement *root) {
    FeElement *first = walk(root, shown, [](FeElement *e) { return (e->flags & FEF_SELECTABLE) != 0; });
    if (first) {
        FeFocus.prevfocus = FeFocus.focus;
        FeFocus.prevsubfocus = FeFocus.subfocus;
        FeFocus.changed = FeFocus.focus != first;
        FeFocus.focus = first;
        FeFocus.subfocus = first;
    }
    return first;
}

void FE_BoundingBox(const FeElement *first, int32_t *x, int32_t *y, int32_t *w, int32_t *h) {
    // Each edge grows on its own: moving the left edge keeps the right one
    // where it was, so the box always covers what it covered before.
    auto grow = [](int32_t at, int32_t size, int32_t *start, int32_t *length) {
        int32_t end = *start + *length;
        if (at < *start)
            *start = at;
        if (at + size > end)
            end = at + size;
        *length = end - *start;
    };
    walk(first, [](const FeElement *e) { return e->type != FE_IMAGELINE && e->type != FE_FONTLINE; },
         [&](const FeElement *e) {
             grow(e->x, e->w, x, w);
             grow(e->y, e->h, y, h);
             return false;
         });
}
