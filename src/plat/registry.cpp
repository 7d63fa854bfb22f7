/*
 * Keeps named settings in a text file that is parsed afresh each time a key is opened or a value
 * set. Opening a key moves the matching section's values into a snapshot, which the queries then
 * search without touching the file. Setting a value loads the whole store, changes it in memory
 * and writes it all back through a temporary file and a rename. The reader leaves its complaint in
 * a per-thread buffer, and a store it rejects is never written back.
 */
#include "plat/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The number counts only when isnumber is set. The writer prints it in decimal, so a value read as
// n:0x10 is written back as n:16.
struct RegValue {
    std::string name;
    bool isnumber;
    std::string text;
    uint32_t number;
};

struct RegSection {
    std::string path;   // root name, backslash, subkey
    std::vector<RegValue> values;
};

// Indexed by PlatRegRoot, so the order must match the enum's values.
const char *const RootNames[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};

bool sameword(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

// A line break inside a name or value would be read back as a separate line.
bool hasbreak(const char *s) { return strchr(s, '\n') || strchr(s, '\r'); }

bool validsubkey(const char *subkey) { return subkey && !hasbreak(subkey) && !strchr(subkey, ']'); }

// The reader splits at the first '=' and takes a leading '[', '#' or ';' as a heading or comment,
// so such names could not be read back.
bool validname(const char *name) {
    return name && name[0] && !hasbreak(name) && !strchr(name, '=') && !strchr("[#;", name[0]);
}

// An empty subkey names the root itself. REG_CURRENTUSER with A\B gives HKEY_CURRENT_USER\A\B.
bool keypath(PlatRegRoot root, const char *subkey, std::string &path) {
    if (root != REG_LOCALMACHINE && root != REG_CURRENTUSER)
        return false;
    if (!validsubkey(subkey))
        return false;
    path = RootNames[root];
    if (subkey[0]) {
        path += '\\';
        path += subkey;
    }
    return true;
}

// Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so "010" is 8. A minus sign is
// refused up front because strtoull would wrap it to a large positive value. Trailing characters
// and anything above 4294967295 are refused too.
bool parsenumber(const char *text, uint32_t &value) {
    if (!text[0] || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = strtoull(text, &end, 0);
    if (errno != 0 || *end != 0 || v > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Reads the whole store. A missing file is an empty store; a line that is
// neither a section, a value, a comment nor blank makes the store bad, so the
// writer never rewrites a file it did not understand.
thread_local char StoreFault[160];

// Returns false so that a failing reader can record the reason and return in one statement. The
// arguments are passed as int, then string, so a format must use them in that order.
bool storefault(const char *format, int a = 0, const char *b = "") {
    snprintf(StoreFault, sizeof StoreFault, format, a, b);
    return false;
}

bool readstore(std::vector<RegSection> &store) {
    store.clear();
    StoreFault[0] = 0;
    char path[1024];
    if (!plat_regstorepath(path, sizeof path))
        return storefault("its path is too long or no folder for it is set (VELMORA_REGISTRY, XDG_CONFIG_HOME, HOME)");
    FILE *f = fopen(path, "rb");
    if (!f) {
        if (errno == ENOENT) {
            // The fault text is set although the read succeeds, so a caller that finds its key
            // missing can still learn why.
            storefault("the file does not exist");
            return true;
        }
        return storefault("it cannot be opened (error %d: %s)", errno, strerror(errno));
    }
    std::string line;
    bool good = true;
    int c, lineno = 1;
    auto takeline = [&]() {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == ';')
            return true;
        if (line[0] == '[') {
            // The size check refuses "[]", a heading with no name.
            if (line.back() != ']' || line.size() < 3)
                return false;
            store.push_back({line.substr(1, line.size() - 2), {}});
            return true;
        }
        // For "Video=n:1", eq is 5, the type letter is at 6, the colon at 7 and the text starts at
        // 8. Splitting at the first '=' lets the text contain more of them, and "Name=s:" is a
        // valid empty string. A value before the first heading is refused, having no section to
        // join.
        size_t eq = line.find('=');
        if (store.empty() || eq == std::string::npos || eq == 0 || eq + 2 >= line.size() ||
            line[eq + 2] != ':')
            return false;
        RegValue v{line.substr(0, eq), line[eq + 1] == 'n', line.substr(eq + 3), 0};
        if (line[eq + 1] != 's' && line[eq + 1] != 'n')
            return false;
        if (v.isnumber && !parsenumber(v.text.c_str(), v.number))
            return false;
        store.back().values.push_back(std::move(v));
        return true;
    };
    while ((c = fgetc(f)) != EOF && good) {
        if (c == '\n') {
            good = takeline();
            // The count stays put on a bad line, so the fault message names that line.
            if (good) ++lineno;
            line.clear();
        } else if (c == 0) {
            good = false;
            storefault("line %d holds a NUL byte", lineno);
        } else {
            line += static_cast<char>(c);
        }
    }
    // The last line may lack a newline and would otherwise be lost.
    if (good && !line.empty())
        good = takeline();
    if (!good && !StoreFault[0])
        storefault("line %d is not a [key] line, a name=s:text or name=n:number value, a comment or blank", lineno);
    // fgetc returns EOF for a read error as well as at the end. Without this check a partly read
    // store would pass as whole, and the next set would write back the shortened version.
    bool failed = ferror(f) != 0;
    if (failed)
        storefault("it cannot be read (error %d: %s)", errno, strerror(errno));
    fclose(f);
    return good && !failed;
}

// Returns the first match when a heading occurs twice. The pointer goes stale if the store grows.
RegSection *findsection(std::vector<RegSection> &store, const std::string &path) {
    for (auto &s : store)
        if (sameword(s.path, path.c_str()))
            return &s;
    return nullptr;
}

const RegValue *findvalue(const std::vector<RegValue> &values, const char *name) {
    for (auto &v : values)
        if (sameword(v.name, name))
            return &v;
    return nullptr;
}

bool makefolders(const std::string &file) {
    // Starting at 1 skips the root slash: /a/b/registry tries /a and then /a/b. A folder that
    // already exists is no error.
    for (size_t i = 1; i < file.size(); ++i) {
        if (file[i] != '/')
            continue;
        std::string folder = file.substr(0, i);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The store holds just sections and values, so comments and blank lines from the old file are not
// carried over.
bool writestore(const std::vector<RegSection> &store) {
    char path[1024];
    if (!plat_regstorepath(path, sizeof path) || !makefolders(path))
        return false;
    std::string temp = std::string(path) + ".tmp";
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool good = fputs("# velmora registry store\n", f) >= 0;
    for (auto &s : store) {
        good = good && fprintf(f, "[%s]\n", s.path.c_str()) > 0;
        for (auto &v : s.values) {
            if (v.isnumber)
                good = good && fprintf(f, "%s=n:%u\n", v.name.c_str(), v.number) > 0;
            else
                good = good && fprintf(f, "%s=s:%s\n", v.name.c_str(), v.text.c_str()) > 0;
        }
    }
    // fflush hands the stdio buffer to the kernel, so it must precede fsync, and both must precede
    // the rename so the new name never stands for unwritten data. Each call sits left of the && so
    // it runs even after an earlier failure; otherwise the file might stay open.
    good = (fflush(f) == 0) && good;
    good = (fsync(fileno(f)) == 0) && good;
    good = (fclose(f) == 0) && good;
    if (!good || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

PlatRegStatus setvalue(PlatRegRoot root, const char *subkey, const char *name, const RegValue &value) {
    std::string path;
    if (!keypath(root, subkey, path) || !validname(name))
        return REG_BADNAME;
    std::vector<RegSection> store;
    if (!readstore(store))
        return REG_BADSTORE;
    RegSection *section = findsection(store, path);
    if (!section) {
        store.push_back({path, {}});
        section = &store.back();
    }
    bool replaced = false;
    // The loop runs on after a match, so duplicates of the name in this section all take the new
    // value. The name also takes the caller's spelling.
    for (auto &v : section->values) {
        if (sameword(v.name, name)) {
            v = value;
            v.name = name;
            replaced = true;
        }
    }
    if (!replaced) {
        section->values.push_back(value);
        section->values.back().name = name;
    }
    // A failed write returns the same status as a bad store but sets no fault text; plat_regfault
    // still tells about the read.
    return writestore(store) ? REG_OK : REG_BADSTORE;
}

}  // namespace

struct PlatRegKey {
    std::vector<RegValue> values;
};

const char *plat_regstorepath(char *buffer, uint32_t size) {
    const char *over = getenv("VELMORA_REGISTRY");
    const char *config = getenv("XDG_CONFIG_HOME");
    const char *home = getenv("HOME");
    int n;
    if (over && over[0])
        n = snprintf(buffer, size, "%s", over);
    else if (config && config[0] == '/')
        n = snprintf(buffer, size, "%s/velmora/registry", config);
    else if (home && home[0])
        n = snprintf(buffer, size, "%s/.config/velmora/registry", home);
    else
        return nullptr;
    // snprintf returns the length it wanted, so a cut-off path is detected and refused. HOME=/root
    // gives 30 characters and needs a size of 31.
    return (n > 0 && static_cast<uint32_t>(n) < size) ? buffer : nullptr;
}

const char *plat_regfault() { return StoreFault; }

// A subkey the store cannot hold is reported as missing, not as a bad name. The caller releases
// the key with plat_regclosekey, and later changes to the file do not show in it.
PlatRegStatus plat_regopenkey(PlatRegRoot root, const char *subkey, PlatRegKey **key) {
    *key = nullptr;
    std::string path;
    if (!keypath(root, subkey, path))
        return REG_MISSING;
    std::vector<RegSection> store;
    if (!readstore(store))
        return REG_BADSTORE;
    RegSection *section = findsection(store, path);
    if (!section)
        return REG_MISSING;
    *key = new PlatRegKey{std::move(section->values)};
    return REG_OK;
}

void plat_regclosekey(PlatRegKey *key) { delete key; }

PlatRegStatus plat_regquerystring(const PlatRegKey *key, const char *name, char *buffer, uint32_t size) {
    const RegValue *v = key && name ? findvalue(key->values, name) : nullptr;
    if (!v)
        return REG_MISSING;
    if (v->isnumber)
        return REG_WRONGTYPE;
    // The buffer is left untouched when the text does not fit; "abc" needs a size of 4.
    if (!buffer || v->text.size() + 1 > size)
        return REG_TOOLONG;
    memcpy(buffer, v->text.c_str(), v->text.size() + 1);
    return REG_OK;
}

PlatRegStatus plat_regquerynumber(const PlatRegKey *key, const char *name, uint32_t *value) {
    const RegValue *v = key && name ? findvalue(key->values, name) : nullptr;
    if (!v)
        return REG_MISSING;
    if (!v->isnumber)
        return REG_WRONGTYPE;
    *value = v->number;
    return REG_OK;
}

PlatRegStatus plat_regsetstring(PlatRegRoot root, const char *subkey, const char *name, const char *value) {
    if (!value || hasbreak(value))
        return REG_BADNAME;
    // The name is left empty here because setvalue fills it in after checking it.
    return setvalue(root, subkey, name, {"", false, value, 0});
}

PlatRegStatus plat_regsetnumber(PlatRegRoot root, const char *subkey, const char *name, uint32_t value) {
    return setvalue(root, subkey, name, {"", true, "", value});
}
