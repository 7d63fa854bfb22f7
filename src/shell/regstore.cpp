/*
 * Looks up a named value by scanning a text file from the top, one line at a time. REG_StorePath
 * picks the file from the environment, and REG_ReadValue tracks whether the current bracketed
 * section is the wanted key. REG_ReadProgramValue supplies APP_RegKey as that key.
 */
#include "shell/regstore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/paths.h"

std::string REG_StorePath() {
    if (const char *p = getenv("VELMORA_REGISTRY"); p && *p) return p;
    if (const char *x = getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/velmora/registry";
    const char *home = getenv("HOME");
    return std::string(home ? home : ".") + "/.config/velmora/registry";
}

int32_t REG_ReadValue(const char *key, const char *value, void *buffer, uint32_t size) {
    FILE *f = fopen(REG_StorePath().c_str(), "r");
    if (!f) return 0;
    char line[1024];
    bool inkey = false;
    int32_t result = 0;
    size_t namelength = strlen(value);
    while (fgets(line, sizeof line, f)) {
        size_t n = strlen(line);
        while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        if (line[0] == '[') {
            inkey = n >= 2 && line[n - 1] == ']' && n - 2 == strlen(key) && !strncmp(line + 1, key, n - 2);
            continue;
        }
        // The length test leaves room for '=', the kind letter and ':', so "Hardware=d:" just
        // passes with 11 characters. The '=' test stops "Install" from matching "Install Dir".
        if (!inkey || n < namelength + 3 || strncmp(line, value, namelength) || line[namelength] != '=') continue;
        const char *kind = line + namelength + 1;
        const char *text = kind + 2;
        if (kind[0] == 's' && kind[1] == ':') {
            size_t length = strlen(text) + 1;
            if (length <= size) {
                memcpy(buffer, text, length);
                result = 1;
            }
        } else if (kind[0] == 'd' && kind[1] == ':' && size >= 4) {
            char *end;
            unsigned long v = strtoul(text, &end, 0);
            // The number must use up the whole text: "0x10" gives 16, "12x" is refused.
            if (end != text && *end == 0) {
                uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
                memcpy(buffer, b, 4);
                result = 1;
            }
        }
        // The first matching line settles the result, even when refused; later duplicates are not
        // tried.
        break;
    }
    fclose(f);
    return result;
}

int32_t REG_ReadProgramValue(const char *value, void *buffer, uint32_t size) {
    return REG_ReadValue(APP_RegKey, value, buffer, size);
}
