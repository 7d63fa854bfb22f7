// fuzz-deps: shell
// The registry store's reader and the install's folders from any store
// file: a malformed store is refused with its fault named, values come back
// whole and terminated or not at all, and the folders built from them fit.
#include <cstdlib>
#include <cstring>

#include "fuzz.h"
#include "fuzzdisk.h"
#include "plat/registry.h"
#include "shell/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    fuzzdiskwrite("registry", data, size);
    setenv("VELMORA_REGISTRY", (fuzzdiskroot() + "/registry").c_str(), 1);
    PlatRegKey *key = nullptr;
    PlatRegStatus status = plat_regopenkey(REG_LOCALMACHINE, APP_RegKey, &key);
    if (status == REG_BADSTORE && !plat_regfault()[0]) abort();
    if (key) {
        for (const char *name : {"Install Dir", "CD Drive", "Video", "Language", "x"}) {
            char text[16];
            if (plat_regquerystring(key, name, text, sizeof text) == REG_OK && !memchr(text, 0, sizeof text)) abort();
            uint32_t number;
            plat_regquerynumber(key, name, &number);
        }
        plat_regclosekey(key);
    }
    if (PATH_ReadInstall(0)) {
        for (const char *folder : {InstallFolder, DataFolder, SaveFolder, FrontendFolder, StadiumArtFolder2})
            if (!memchr(folder, 0, PATH_FOLDERSIZE)) abort();
    } else if (!PATH_Error[0]) {
        abort();
    }
    return 0;
}
