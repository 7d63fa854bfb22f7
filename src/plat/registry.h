// The registry store: the program's settings as keys holding named string and
// number values, kept in one small text file the data tool writes and the game
// only reads. A value is either there, whole, or missing: a caller's buffer
// that is too small is an error, never a shortened value.
//
// The file is "$VELMORA_REGISTRY" when that is set, else
// "$XDG_CONFIG_HOME/velmora/registry" (XDG_CONFIG_HOME defaulting to
// "$HOME/.config"). Its form, one key section after another:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Korvex\Velmora]
//   Install Dir=s:/opt/velmora
//   Video=n:1
// Key paths and value names compare without regard to case, as the system's
// registry does; a string runs to the end of its line, so it holds any byte
// but a line break.
#pragma once
#include <cstdint>

enum PlatRegRoot : int32_t { REG_LOCALMACHINE = 0, REG_CURRENTUSER = 1 };

enum PlatRegStatus : int32_t {
    REG_OK = 0,
    REG_MISSING = 1,      // no such key or value
    REG_TOOLONG = 2,      // the value and its terminating NUL do not fit the buffer
    REG_WRONGTYPE = 3,    // a number asked for as a string or the other way round
    REG_BADSTORE = 4,     // the store file cannot be read or written, or is malformed
    REG_BADNAME = 5,      // a key or value name the store cannot hold
};

struct PlatRegKey;   // a read-only snapshot of one key's values

// The store file in use (environment looked up on every call).
const char *plat_regstorepath(char *buffer, uint32_t size);

// Opens a key read-only. REG_OK with *key set, or REG_MISSING / REG_BADSTORE
// with *key null. A missing store file reads as an empty store.
PlatRegStatus plat_regopenkey(PlatRegRoot root, const char *subkey, PlatRegKey **key);
void plat_regclosekey(PlatRegKey *key);   // null is ignored
// What the last read of the store on this thread found wrong with it ("the
// file does not exist", the line that is malformed, a read error); empty
// when the store was read whole.
const char *plat_regfault();

// size counts the whole buffer, the terminating NUL included.
PlatRegStatus plat_regquerystring(const PlatRegKey *key, const char *name, char *buffer, uint32_t size);
PlatRegStatus plat_regquerynumber(const PlatRegKey *key, const char *name, uint32_t *value);

// The writer (the data tool's side): sets one value, creating the key, the
// store file and its folder as needed. The file is replaced whole through a
// temporary file, so a failed write leaves the old store as it was.
PlatRegStatus plat_regsetstring(PlatRegRoot root, const char *subkey, const char *name, const char *value);
PlatRegStatus plat_regsetnumber(PlatRegRoot root, const char *subkey, const char *name, uint32_t value);
