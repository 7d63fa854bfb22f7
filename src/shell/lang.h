// Language texts: every text the game shows is a numbered entry of one of
// three tables, filled from the chosen language's files. An entry keeps its
// address for the life of the program, so a kept address always shows the
// current language's text.
#pragma once
#include <cstdint>

constexpr int32_t LANG_FECOUNT = 1080;
constexpr int32_t LANG_GAMECOUNT = 439;
constexpr int32_t LANG_HELPCOUNT = 229;
// Every entry holds up to 125 characters and its NUL; a file with a longer
// text for an entry is refused.
constexpr uint32_t LANG_ENTRYSIZE = 126;
constexpr uint32_t LANG_MAXFILE = 1u << 20;

using TextEntry = char[LANG_ENTRYSIZE];
extern TextEntry FeTextTable[LANG_FECOUNT];
extern TextEntry GameTextTable[LANG_GAMECOUNT];
extern TextEntry HelpTextTable[LANG_HELPCOUNT];

enum : int32_t { LANG_ENGLISH = 0, LANG_SPANISH = 1 };

// Fills count entries from a text file's bytes: entry i takes text i of the
// file, or "E" past the file's table. A file whose table or texts do not lie
// whole inside it, or whose text overfills an entry, is refused like a
// missing one: every entry becomes "E". 1 when the bytes were used; 0 with
// the fault in LANG_Error.
int32_t LANG_ParseTable(const uint8_t *bytes, uint32_t size, TextEntry *table, int32_t count);
// The same from a file of the Data folder; a missing file gives "E" too.
// On 0 LANG_Error names the file and what is wrong with it.
int32_t LANG_LoadTable(const char *name, TextEntry *table, int32_t count);
constexpr uint32_t LANG_ERRORSIZE = 1024;
extern char LANG_Error[LANG_ERRORSIZE];

// Each answers LANG_LoadTable's result (0 for a language that does not exist).
int32_t LANG_LoadFrontEnd(int32_t language);   // also makes the language current
int32_t LANG_LoadInGame(int32_t language);
int32_t LANG_LoadHelp(int32_t language);
int32_t LANG_Current();
// The language a "zlang.dat" file's bytes choose.
int32_t LANG_ParseChoice(const uint8_t *bytes, uint32_t size);
// "zlang.dat" of the Data folder when it is there, else the registry
// store's "Language" value ("spanish" chooses Spanish), which is then
// written to "zlang.dat"; English otherwise.
int32_t LANG_Choose();
int32_t LANG_Save(int32_t language);
