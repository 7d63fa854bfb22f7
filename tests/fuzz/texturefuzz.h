// Shared set-up of the texture targets: quiet failures, the memory classes,
// the row tables windows need and texture memory, made once per process.
#pragma once
#include "cmn/memory.h"
#include "fuzz.h"
#include "grodx/dyntexture.h"
#include "win/window.h"

inline void fuzztextures() {
    fuzzquiet();
    if (!memisinitialised()) {
        initdefaultmem();
        initrow();
        DTEX_settextureramsize(1 << 22);
    }
}
