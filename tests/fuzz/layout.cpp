// fuzz-deps: felayout
// A page layout and a name table from any bytes: the first byte gives the
// length of the name table's part (names split by ','), the rest is the
// layout. Whatever the parser accepts is a well-formed tree inside its
// blocks: every element reached once, texts in the pool or the table,
// grids within their bounds; the names bind to elements of that tree, and
// the dump and the draw list walk it to its end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "frontend/layout/fel.h"
#include "fuzz.h"

namespace {

const char Table[] = "table text";

bool inblock(const FeElement *e) { return e >= FePage.block && e < FePage.block + FePage.elements; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (!memisinitialised())
        initdefaultmem();
    if (size < 1 || size > (1u << 20))
        return 0;
    size_t namebytes = data[0] < size - 1 ? data[0] : size - 1;
    std::string names(reinterpret_cast<const char *>(data + 1), namebytes);
    const char *text = reinterpret_cast<const char *>(data + 1 + namebytes);
    uint32_t length = uint32_t(size - 1 - namebytes);
    FelTextEntry = [](int32_t n) -> const char * { return n < 16 ? Table : nullptr; };

    FeElement *root = nullptr;
    char why[256];
    if (!FEL_Parse(text, length, "fuzz.fel", &root, why, sizeof why)) {
        if (root || FePage.block || FePage.pool || !why[0])
            abort();
        return 0;
    }
    if (!root || root != FePage.block)
        abort();
    // Every element reached once, all within the block.
    std::vector<uint8_t> seen(size_t(FePage.elements));
    std::vector<std::pair<const FeElement *, int32_t>> stack = {{root, 0}};
    int32_t reached = 0;
    while (!stack.empty()) {
        auto [e, depth] = stack.back();
        stack.pop_back();
        if (!inblock(e) || seen[size_t(e - FePage.block)]++ || depth > FEL_MAXDEPTH)
            abort();
        ++reached;
        if (e->type >= FE_TYPES || e->name[15])
            abort();
        if (e->text && e->text != Table && !(e->text >= FePage.pool && e->text < FePage.pool + FePage.entries * FEL_POOLENTRY &&
                                             (e->text - FePage.pool) % FEL_POOLENTRY == 0 && strlen(e->text) < FEL_POOLENTRY) &&
            e->text[0])
            abort();
        if (e->type == FE_GRID) {
            const FeGridLayout &g = e->area.grid;
            if (g.headerrows < 0 || g.headerrows > FEL_MAXROWS || g.datarows < 0 || g.datarows > FEL_MAXROWS ||
                g.headercolumns < 0 || g.headercolumns > FEL_MAXCOLUMNS || g.datacolumns < 0 ||
                g.datacolumns > FEL_MAXCOLUMNS)
                abort();
        }
        if (e->next)
            stack.push_back({e->next, depth});
        if (e->child)
            stack.push_back({e->child, depth + 1});
    }
    if (reached > FePage.elements)
        abort();
    // The name table binds to elements of the tree only.
    std::vector<std::string> parts;
    for (size_t at = 0; at <= names.size();) {
        size_t comma = names.find(',', at);
        if (comma == std::string::npos)
            comma = names.size();
        parts.push_back(names.substr(at, comma - at));
        at = comma + 1;
    }
    std::vector<FeNameEntry> rows;
    for (const std::string &p : parts)
        rows.push_back({p.c_str(), nullptr});
    rows.push_back({nullptr, nullptr});
    FEL_BindNames(root, rows.data());
    for (const FeNameEntry &r : rows)
        if (r.element && (!inblock(r.element) || strncmp(r.element->name, r.name, 16) != 0))
            abort();
    FE_BuildDrawList(root);
    if (FePage.drawcount > FE_MAXDRAW || FePage.drawcount > reached)
        abort();
    if (FEL_DumpTree(root).empty())
        abort();
    FeNames = nullptr;
    FEL_FreeTree();
    return 0;
}
