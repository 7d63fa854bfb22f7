/*
 * Turns a short text setting into a running network capture. Setup reads the text from the
 * environment or, when the variable is absent, from the registry store, has it parsed, creates the
 * ring, and then raises both levels and arranges the dump at exit.
 */
#include "net/netcapture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cmn/capture.h"
#include "plat/files.h"
#include "plat/registry.h"

namespace {

const char ProgramKey[] = "SOFTWARE\\Korvex\\Velmora";   // the registry store's key for the program
std::once_flag g_exitonce;

void exitdump() { netcapturedump(); }

}  // namespace

// Writes the results only when the whole text is valid: "3" gives level 3 and 256 entries, "3,512"
// gives 512, while "3," and "3x" are refused.
int32_t netcaptureparse(const char *text, int32_t *level, uint32_t *entries) {
    if (!text || !*text)
        return 0;
    char *end = nullptr;
    long l = strtol(text, &end, 10);
    if (end == text || l < 1 || l > 5)
        return 0;
    long n = 256;
    if (*end == ',') {
        const char *start = end + 1;
        n = strtol(start, &end, 10);
        if (end == start || n < 1 || n > 65536)
            return 0;
    }
    if (*end != 0)
        return 0;
    *level = int32_t(l);
    *entries = uint32_t(n);
    return 1;
}

int32_t netcapturesetup() {
    char text[64] = {};
    // A variable that is set but empty still hides the registry setting, and so leaves capture
    // off.
    if (const char *env = getenv("VELMORA_NETCAPTURE")) {
        snprintf(text, sizeof text, "%s", env);
    } else {
        PlatRegKey *key = nullptr;
        if (plat_regopenkey(REG_LOCALMACHINE, ProgramKey, &key) == REG_OK) {
            if (plat_regquerystring(key, "NetCapture", text, sizeof text) != REG_OK)
                text[0] = 0;
            plat_regclosekey(key);
        }
    }
    int32_t level;
    uint32_t entries;
    if (!netcaptureparse(text, &level, &entries) || !initcapture(entries, 0))
        return 0;
    ServiceCaptureLevel.store(level);
    PacketCaptureLevel.store(level);
    // Running setup twice must not register a second dump.
    std::call_once(g_exitonce, [] { std::atexit(exitdump); });
    return 1;
}

int32_t netcapturedump() {
    char folder[1024];
    if (!plat_userdatafolder(folder, sizeof folder)) {
        capturedumpfile(nullptr);
        return 0;
    }
    char path[1100];
    snprintf(path, sizeof path, "%s/netcap.txt", folder);
    return capturedump(path);
}
