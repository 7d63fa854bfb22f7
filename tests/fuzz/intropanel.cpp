// fuzz-deps: ingame
// The introduction panel's layout on any body: the first two bytes choose
// the display width (the wrap width may be below zero, so every blank can
// wrap, past the fifth line too); the rest is the body, not terminated. The
// walk ends, the text stays inside its buffer and every column starts in it
// just after a zero.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz.h"
#include "win/mainwin.h"
#include "ingame/intro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 2) return 0;
    DisplayWidth = int32_t(data[0] | data[1] << 8) % 2048;
    std::vector<char> body(data + 2, data + size);
    body.push_back(0);   // one terminated copy; a zero inside ends it early
    OVERLAY_SetIntroPanelText(body.data());
    const IntroPanelRecord &p = IntroPanel;
    if (p.body[INTRO_BODY] != 0 || p.lines < 1 || p.lines > INTRO_LINES) abort();
    for (int32_t l = 0; l < INTRO_LINES; ++l)
        for (int32_t c = 0; c < INTRO_COLUMNS; ++c) {
            const int32_t at = p.columns[l][c];
            if (at < 0 || at > INTRO_BODY) abort();
            if (l >= p.lines && at != INTRO_BODY) abort();
            if (at > 0 && at < INTRO_BODY && p.body[at - 1] != 0) abort();
        }
    return 0;
}
