// fuzz-deps: league datatool
// Schedule files from any bytes: as whole files, and as the generated files
// with fields overwritten. Whatever the check accepts, the build deals into
// a day table that names only real teams, every team its games, no team
// twice a day; the check refuses everything else without reading past a
// file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmn/random.h"
#include "datatool.h"
#include "fuzz.h"
#include "league/schedule.h"

namespace {
const std::vector<ToolEntry> &generated(int32_t option) {
    static std::vector<ToolEntry> files[4];
    if (files[option].empty()) files[option] = GEN_ScheduleFiles(option);
    return files[option];
}

uint32_t Draws = 0;
uint32_t draw() { return Draws = Draws * 1664525u + 1013904223u; }

void build(int32_t option, const uint8_t *hl, const uint8_t *sl) {
    SeasonState *s = SEASON_State();
    memset(s, 0, SEASON_CLEARBYTES);
    memset(s->users, 0xFF, sizeof s->users);
    s->daycount = SeasonLengths[option].days;
    s->gamesperteam = SeasonLengths[option].games;
    SCHEDULE_BuildFrom(s, hl, sl);
    int32_t games[SEASON_LEAGUETEAMS] = {};
    for (int32_t d = 0; d < s->daycount; ++d) {
        uint32_t seen = 0;
        for (ScheduledGame w : s->days[d]) {
            if (GAME_IsEmpty(w)) continue;
            int32_t a = GAME_TeamA(w), b = GAME_TeamB(w);
            if (a > 31 || b < 0 || b > 31) abort();
            if (w & GAME_ALLSTAR) continue;
            if (a >= 30 || b >= 30 || (seen & (1u << a | 1u << b))) abort();
            seen |= 1u << a | 1u << b;
            ++games[a];
            ++games[b];
        }
    }
    for (int32_t g : games)
        if (g != SeasonLengths[option].games) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 1) return 0;
    int32_t option = data[0] & 3;
    Draws = data[0];
    RandomSource = draw;
    // The bytes as the files themselves.
    const uint8_t *rest = data + 1;
    uint32_t n = uint32_t(size - 1 < 0x7FFFFFFF ? size - 1 : 0x7FFFFFFF);
    if (SCHEDULE_Check(option, rest, n, rest, n)) build(option, rest, rest);

    // The generated files with fields set from the input: 4 bytes a patch,
    // a record number (16 bits), a field and a signed value.
    std::vector<ToolEntry> files = generated(option);
    int32_t records = SeasonLengths[option].days * SEASON_SLOTS;
    for (size_t i = 1; i + 4 <= size; i += 4) {
        int32_t r = int32_t(data[i] | data[i + 1] << 8) % (records * int32_t(files.size()));
        ToolBytes &file = files[size_t(r / records)].data;
        int32_t day = r % records / SEASON_SLOTS, slot = r % SEASON_SLOTS;
        ScheduleFileGame g = SCHEDULE_ReadRecord(file.data(), day, slot);
        (&g.teama)[data[i + 2] % 9] = int8_t(data[i + 3]);
        SCHEDULE_WriteRecord(file.data(), day, slot, g);
    }
    const ToolBytes &hl = files[0].data, &sl = files.size() > 1 ? files[1].data : files[0].data;
    if (SCHEDULE_Check(option, hl.data(), uint32_t(hl.size()), sl.data(), uint32_t(sl.size())))
        build(option, hl.data(), sl.data());
    RandomSource = nullptr;
    return 0;
}
