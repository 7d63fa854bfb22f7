/*
 * Turns layout sources into the packed archive of layouts, and reads such an archive back.
 * Expander resolves symbols and includes into one plain text, GEN_CheckLayout runs the game's
 * parser and checks over it, and GEN_CompileLayouts packs each accepted text under a .qfe name.
 * GEN_LayoutText takes one text back out of an archive, and GEN_DumpLayout returns the parsed tree
 * of a text as a string. FEL_FreeTree takes no argument, so the parsed tree is shared state:
 * finish with one layout before parsing the next.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "cmn/memory.h"
#include "cmn/pack.h"
#include "datatool.h"
#include "frontend/layout/fel.h"
#include "win/archive.h"

namespace {

// The top file has depth 0, so depths 0 to 8 are read and depth 9 is refused. The message in
// expand spells out the 8 and has to change with this.
constexpr int32_t MAXINCLUDES = 8;

// One Expander serves one top-level layout. The symbols are shared by its whole include tree, so a
// definition made in an included file holds for the lines after the include, and output is
// appended in reading order.
struct Expander {
    std::map<std::string, std::string> symbols;
    std::string out;
    std::string error;

    // "$NAME" is replaced by the symbol's value; "$$" is one "$".
    bool substitute(const std::string &line, const std::string &where, std::string &expanded) {
        expanded.clear();
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '$') {
                expanded += line[i];
                continue;
            }
            if (i + 1 < line.size() && line[i + 1] == '$') {
                expanded += '$';
                ++i;
                continue;
            }
            size_t end = i + 1;
            // The name runs as far as letters, digits and underscores go: "$W2+4" looks up W2. The
            // cast keeps bytes above 127 within what isalnum accepts. A lone "$" gives an empty
            // name, which cannot be defined and so is reported as unknown.
            while (end < line.size() && (isalnum(uint8_t(line[end])) || line[end] == '_'))
                ++end;
            std::string name = line.substr(i + 1, end - i - 1);
            auto found = symbols.find(name);
            if (found == symbols.end()) {
                error = where + ": unknown symbol \"$" + name + "\"";
                return false;
            }
            // The value goes in as it stands and is not scanned again, so a "$" inside it stays a
            // plain character.
            expanded += found->second;
            // The loop's own increment then lands on the first character after the name.
            i = end - 1;
        }
        return true;
    }

    // Directives of the tool's own, never seen by the game:
    //   @define NAME VALUE      a symbol (the rest of the line)
    //   @include FILE           the file's lines, indented by the blanks
    //                           before the "@"
    bool expand(const std::string &path, const std::string &indent, int32_t depth) {
        if (depth > MAXINCLUDES) {
            error = path + ": includes nested deeper than 8 (an include of itself?)";
            return false;
        }
        ToolBytes bytes;
        if (!TOOL_ReadFile(path.c_str(), &bytes)) {
            error = "cannot read " + path;
            return false;
        }
        std::string text(bytes.begin(), bytes.end());
        int32_t number = 0;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // A last line without a newline is still read, and a closing newline adds no empty
            // line: "a\nb" and "a\nb\n" both give two lines.
            at = end == std::string::npos ? text.size() : end + 1;
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::string where = path + ":" + std::to_string(number);
            // Only spaces count as lead. A tab before the "@" makes the line ordinary text.
            size_t lead = line.find_first_not_of(' ');
            if (lead != std::string::npos && line[lead] == '@') {
                std::string directive = line.substr(lead + 1);
                size_t space = directive.find(' ');
                std::string word = directive.substr(0, space);
                std::string rest = space == std::string::npos ? "" : directive.substr(space + 1);
                if (word == "define") {
                    size_t gap = rest.find(' ');
                    std::string name = rest.substr(0, gap), value;
                    // The value is substituted now, not at use: after "@define A 5" and "@define B
                    // $A", redefining A leaves B at 5. Later spaces belong to the value, and a
                    // name alone defines an empty one.
                    if (gap != std::string::npos && !substitute(rest.substr(gap + 1), where, value))
                        return false;
                    if (name.empty()) {
                        error = where + ": a definition without a name";
                        return false;
                    }
                    symbols[name] = value;
                } else if (word == "include") {
                    // The path is relative to the including file, not to the working directory,
                    // and "$" symbols in it are not replaced.
                    std::filesystem::path target = std::filesystem::path(path).parent_path() / rest;
                    // Indents add up: an include set in by 2 inside a file included at 4 puts its
                    // lines at 6.
                    if (!expand(target.string(), indent + line.substr(0, lead), depth + 1))
                        return false;
                } else {
                    error = where + ": unknown directive \"@" + word + "\"";
                    return false;
                }
                continue;
            }
            std::string expanded;
            if (!substitute(line, where, expanded))
                return false;
            // Every line ends in CR LF whatever the source used, since a CR was stripped above.
            out += indent + expanded + "\r\n";
        }
        return true;
    }
};

// The game's parser takes its blocks from the memory classes.
void memoryready() {
    if (!memisinitialised())
        initdefaultmem();
}

std::string entryname(const std::string &layout) {
    std::string base = std::filesystem::path(layout).filename().string();
    // Cuts at the first dot, not the last: "main.menu.fel" becomes "main.qfe".
    return base.substr(0, base.find('.')) + ".qfe";
}

}  // namespace

bool GEN_ExpandLayout(const std::string &path, std::string &text, std::string &error) {
    Expander x;
    if (!x.expand(path, "", 0)) {
        error = x.error;
        return false;
    }
    text = std::move(x.out);
    return true;
}

bool GEN_CheckLayout(const std::string &name, const std::string &text, std::string &error) {
    memoryready();
    char why[256] = {};
    FeElement *root = nullptr;
    int32_t ok = FEL_Parse(text.data(), uint32_t(text.size()), name.c_str(), &root, why, sizeof why);
    // A page the game would refuse at page start is refused here too.
    if (ok && !FE_BuildDrawList(root)) {
        snprintf(why, sizeof why, "layout \"%s\": more than %d shown elements", name.c_str(), FE_MAXDRAW);
        ok = 0;
    }
    // Each check runs only if the one before passed, so why keeps the first reason.
    if (ok)
        ok = FEL_CheckFiles(root, name.c_str(), why, sizeof why);
    // Freed on success and failure alike, but only after the checks that walk the tree. The
    // message is in a local buffer and outlives it.
    FEL_FreeTree();
    if (!ok)
        error = why;
    return ok != 0;
}

// The names parameter may be null; otherwise the entry names are appended to what it already
// holds.
bool GEN_CompileLayouts(const std::string &folder, ToolBytes &archive, std::vector<std::string> *names,
                        std::string &error) {
    std::vector<std::string> sources;
    std::error_code ec;
    for (const auto &f : std::filesystem::directory_iterator(folder, ec))
        if (f.path().extension() == ".fel")
            sources.push_back(f.path().string());
    // With ec given, a folder that cannot be opened yields an empty walk instead of an exception,
    // so the test follows the loop.
    if (ec) {
        error = "cannot read the layout folder " + folder;
        return false;
    }
    // Directory order is unspecified; sorting gives the same archive order on every machine.
    std::sort(sources.begin(), sources.end());
    std::vector<ToolEntry> entries;
    for (const std::string &source : sources) {
        std::string text;
        std::string layout = std::filesystem::path(source).filename().string();
        if (!GEN_ExpandLayout(source, text, error) || !GEN_CheckLayout(layout, text, error))
            return false;
        ToolBytes packed = TOOL_PackLZ(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()));
        if (packed.empty()) {
            error = "cannot pack " + source;
            return false;
        }
        entries.push_back({entryname(layout), std::move(packed)});
        if (names)
            names->push_back(entries.back().name);
    }
    archive = TOOL_WriteArchive(entries, 2);
    if (archive.empty()) {
        error = "the layouts do not fit an archive";
        return false;
    }
    return true;
}

bool GEN_LayoutText(const ToolBytes &archive, const std::string &layout, std::string &text, std::string &error) {
    // Takes either a source name, "menu.fel", or the entry name, "menu.qfe".
    std::string entry = layout.find(".qfe") == std::string::npos ? entryname(layout) : layout;
    uint32_t offset = 0, size = 0;
    // The offset is tested first so that the subtraction cannot wrap. With 100 bytes, offset 90
    // and size 20, only 10 remain and the entry is refused.
    if (!findbigentry(archive.data(), uint32_t(archive.size()), entry.c_str(), -1, &offset, &size) ||
        offset > archive.size() || size > archive.size() - offset) {
        error = "no layout " + entry + " in the archive";
        return false;
    }
    const uint8_t *packed = archive.data() + offset;
    uint32_t n = unpacksize(packed, size);
    // A size of zero is taken to mean that the entry is not packed, and its bytes are returned as
    // stored.
    if (!n) {
        text.assign(reinterpret_cast<const char *>(packed), size);
        return true;
    }
    text.resize(n);
    if (unpack(packed, size, text.data(), n) != n) {
        error = "the layout " + entry + " does not unpack";
        return false;
    }
    return true;
}

bool GEN_DumpLayout(const std::string &name, const std::string &text, std::string &dump, std::string &error) {
    memoryready();
    char why[256] = {};
    FeElement *root = nullptr;
    if (!FEL_Parse(text.data(), uint32_t(text.size()), name.c_str(), &root, why, sizeof why)) {
        error = why;
        return false;
    }
    dump = FEL_DumpTree(root);
    FEL_FreeTree();
    return true;
}
