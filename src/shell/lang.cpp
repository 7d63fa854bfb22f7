/*
 * Turns text files into fixed tables of NUL-ended entries and keeps track of the chosen language.
 * LANG_Choose settles the language but loads no texts; the three loaders then pick a file name by
 * language and go through LANG_LoadTable, which reads the file and hands its bytes to
 * LANG_ParseTable. A refused file leaves its reason in LANG_Error, which the next parse clears, so
 * it has to be read before another table is loaded.
 */
#include "shell/lang.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "plat/files.h"
#include "shell/paths.h"
#include "win/files.h"

TextEntry FeTextTable[LANG_FECOUNT];
TextEntry GameTextTable[LANG_GAMECOUNT];
TextEntry HelpTextTable[LANG_HELPCOUNT];
char LANG_Error[LANG_ERRORSIZE];

namespace {

int32_t CurrentLanguage = LANG_ENGLISH;

const char *const FeFiles[2] = {"zfetext.eng", "zfetext.spa"};
const char *const GameFiles[2] = {"zigtext.eng", "zigtext.spa"};
const char *const HelpFiles[2] = {"zhlptext.eng", "zhlptext.spa"};


void fillmissing(TextEntry *table, int32_t count) {
    // Two bytes: the letter and its NUL.
    for (int32_t i = 0; i < count; ++i) memcpy(table[i], "E", 2);
}

// Always answers false, so a check can record its reason and fail in one return statement.
__attribute__((format(printf, 1, 2))) bool fault(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(LANG_Error, sizeof LANG_Error, format, args);
    va_end(args);
    return false;
}

// Where text i of the file starts and how long it is, once the whole file
// has been checked: its offset inside the file, its NUL found there, and
// the text short enough for its entry.
bool textat(const uint8_t *bytes, uint32_t size, int32_t i, uint32_t *offset, uint32_t *length) {
    // Worked in 64 bits so that a large index cannot wrap. Offset i takes bytes 4i to 4i+3: in a
    // file of 10 bytes, i = 2 needs 12 and is refused.
    if (4 * uint64_t(i) + 4 > size)
        return fault("its table of %d texts runs past its end at byte %u", int32_t(get_le32(bytes)) / 4, size);
    uint32_t at = get_le32(bytes + 4 * i);
    if (at >= size) return fault("text %d starts at byte %u, past its end at byte %u", i, at, size);
    const void *nul = memchr(bytes + at, 0, size - at);
    if (!nul) return fault("text %d has no end before the end of the file", i);
    uint32_t n = uint32_t(static_cast<const uint8_t *>(nul) - (bytes + at));
    if (n + 1 > LANG_ENTRYSIZE)
        return fault("text %d has %u characters, more than the %u an entry holds", i, n, LANG_ENTRYSIZE - 1);
    *offset = at;
    *length = n;
    return true;
}

}  // namespace

int32_t LANG_ParseTable(const uint8_t *bytes, uint32_t size, TextEntry *table, int32_t count) {
    LANG_Error[0] = 0;
    // The first offset doubles as the table's length, since the texts begin where the table ends:
    // a first offset of 12 means 3 texts. A file under four bytes counts as having none.
    int32_t n = size >= 4 ? int32_t(get_le32(bytes)) / 4 : 0;
    int32_t used = n < count ? n : count;
    // A first offset with its top bit set reads as negative; it counts as no texts.
    if (used < 0) used = 0;
    uint32_t offset = 0, length = 0;
    // Every text is checked before one is copied, so a fault in a late text cannot leave a mix of
    // new texts and old ones.
    for (int32_t i = 0; i < used; ++i)
        if (!textat(bytes, size, i, &offset, &length)) {
            fillmissing(table, count);
            return 0;
        }
    for (int32_t i = 0; i < count; ++i) {
        if (i < used) {
            // Cannot fail here, as the same text passed above; the call only fetches the offset
            // and length again.
            textat(bytes, size, i, &offset, &length);
            // The extra byte is the NUL, which textat has counted against LANG_ENTRYSIZE.
            memcpy(table[i], bytes + offset, length + 1);
        } else {
            memcpy(table[i], "E", 2);
        }
    }
    return 1;
}

int32_t LANG_LoadTable(const char *name, TextEntry *table, int32_t count) {
    // A file longer than any table is no text table: refused before a block
    // of its size is reserved.
    char path[400], shown[400];
    // PATH_Data answers a shared buffer that the next path call overwrites, so the path is copied
    // out first.
    snprintf(path, sizeof path, "%s", PATH_Data(name));
    snprintf(shown, sizeof shown, "%s", plat_shownpath(path));   // as the user finds it on disk
    uint32_t size = sizeoffilequiet(path);
    bool present = fileexists(path);
    void *block = size && size <= LANG_MAXFILE ? loadfileadrquiet(path, 0) : nullptr;
    if (!block) {
        fillmissing(table, count);
        if (!present)
            snprintf(LANG_Error, sizeof LANG_Error, "the text table %s is missing", shown);
        else if (size > LANG_MAXFILE)
            snprintf(LANG_Error, sizeof LANG_Error, "the text table %s is refused: %u bytes, more than the %u a text "
                     "table may have", shown, size, LANG_MAXFILE);
        else
            snprintf(LANG_Error, sizeof LANG_Error, "the text table %s is empty or cannot be read", shown);
        return 0;
    }
    // The parser checks against the size the load reported, not the one asked for earlier.
    int32_t parsed = LANG_ParseTable(static_cast<const uint8_t *>(block), LastLoadSize, table, count);
    purgememadr(block);
    if (!parsed) {
        char why[400];
        // LANG_Error is both source and destination of the new message, and snprintf may not read
        // the buffer it writes, so the reason is copied out first.
        snprintf(why, sizeof why, "%.399s", LANG_Error);
        snprintf(LANG_Error, sizeof LANG_Error, "the text table %s is refused: %.*s", shown, 200, why);
    }
    return parsed;
}

int32_t LANG_LoadFrontEnd(int32_t language) {
    // The language indexes a two-entry array of names, so any other value is turned away before
    // the table is touched.
    if (language != LANG_ENGLISH && language != LANG_SPANISH) return 0;
    int32_t loaded = LANG_LoadTable(FeFiles[language], FeTextTable, LANG_FECOUNT);
    // Set even when the load failed and the table holds only "E".
    CurrentLanguage = language;
    return loaded;
}

int32_t LANG_LoadInGame(int32_t language) {
    if (language != LANG_ENGLISH && language != LANG_SPANISH) return 0;
    return LANG_LoadTable(GameFiles[language], GameTextTable, LANG_GAMECOUNT);
}

int32_t LANG_LoadHelp(int32_t language) {
    if (language != LANG_ENGLISH && language != LANG_SPANISH) return 0;
    return LANG_LoadTable(HelpFiles[language], HelpTextTable, LANG_HELPCOUNT);
}

int32_t LANG_Current() { return CurrentLanguage; }

int32_t LANG_ParseChoice(const uint8_t *bytes, uint32_t size) {
    // The file's first word; a shorter file, or a word that names no
    // language, leaves English.
    int32_t language = bytes && size >= 4 ? int32_t(get_le32(bytes)) : LANG_ENGLISH;
    return language == LANG_SPANISH ? LANG_SPANISH : LANG_ENGLISH;
}

int32_t LANG_Choose() {
    int32_t language = LANG_ENGLISH;
    uint8_t word[4];
    const char *path = PATH_Data("zlang.dat");
    if (fileexists(path)) {
        int32_t h;
        uint32_t base, size;
        if (openhandle(path, &h, &base, &size)) {
            // The count of bytes read goes in as the size, so a short read chooses English and the
            // unfilled part of word is never looked at.
            language = LANG_ParseChoice(word, readhandle(h, word, sizeof word));
            libclosehandle(h);
        }
    } else {
        char value[64];
        if (APP_RegRead("Language", value, sizeof value)) {
            // Bounds the strcmp below even if the reader left the text without an end.
            value[sizeof value - 1] = 0;
            language = strcmp(value, "spanish") == 0 ? LANG_SPANISH : LANG_ENGLISH;
            // Once written, the file is found first at the next start and the registry is no
            // longer asked. With no registry value nothing is written.
            LANG_Save(language);
        }
    }
    if (language != LANG_ENGLISH && language != LANG_SPANISH) language = LANG_ENGLISH;
    CurrentLanguage = language;
    return language;
}

int32_t LANG_Save(int32_t language) {
    // Lowest byte first, as LANG_ParseChoice reads it: Spanish is 1, 0, 0, 0.
    uint8_t word[4] = {uint8_t(language), uint8_t(language >> 8), uint8_t(language >> 16),
                       uint8_t(language >> 24)};
    return savefileadrquiet(PATH_Data("zlang.dat"), word, sizeof word) == sizeof word ? 1 : 0;
}
