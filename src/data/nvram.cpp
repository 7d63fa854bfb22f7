#include "data/nvram.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "cmn/bytes.h"
#include "cmn/cpu.h"
#include "cmn/debug.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "data/options.h"
#include "data/roster.h"
#include "shell/paths.h"
#include "win/files.h"

GameSetup GameSetupBlock;
SetupServices SetupHooks;
char NVRAM_Error[128];

char NVRAM_LineupWarning[2][256];

namespace {
__attribute__((format(printf, 1, 2))) int32_t fault(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(NVRAM_Error, sizeof NVRAM_Error, format, args);
    va_end(args);
    return 0;
}

NVRAM NvramArea;
int32_t NvramDebugLevel = 0;
}  // namespace

NVRAM *Nvram = &NvramArea;

void NVRAM_Init() {
    NVRAM_SetupDefaults();
    Nvram = &NvramArea;
    NVRAM_Defaults();
}

void NVRAM_SetupDefaults() {
    GameSetup &s = GameSetupBlock;
    s.mode = 0;
    s.b01 = 4;
    s.b02 = s.b03 = 0;
    OPTIONS_ResetPreset(0);   // the views of 0x04 and 0x05 come from preset 0
    s.b07 = 1;
    s.musicvolume = s.crowdvolume = s.sfxvolume = s.commentaryvolume = 0x9000;
    s.b18 = 1;
    s.sound3d = uint8_t(AUDIO_Has3DSound());
    s.b1a = 4;
    if (SetupHooks.setsideteam) {
        SetupHooks.setsideteam(0, 11);
        SetupHooks.setsideteam(1, 17);
    } else {
        s.sideteam[0] = 11;
        s.sideteam[1] = 17;
    }
    s.b1d = 0;
    s.preset = 0;
    s.b1f = 0;
    s.options = 0x125;
    s.customoptions = 0x125;
    s.b28 = 1;
    s.b29 = 0;
    // The game flags' own reset clears these too; set here, the settings
    // never start from whatever the block held before.
    s.dhflag = 0;
    s.b2b = 0;
    s.b2c = s.b2d = 1;
    s.b2e = s.b2f = 0;
    s.gametype = GAMETYPE_EXHIBITION;
    s.b32 = s.b33 = s.b34 = 0;
    s.b36 = 1;
    s.lighting = 2;
    s.sky = 0;
    s.timeofday = 1;
    s.contestnames = 0;
    s.b3b[0] = 0;
    s.b3b[9] = 0;   // 0x44
    s.musiccounter = 0;
    memset(s.b46, 0, sizeof s.b46);
    s.b64 = 10;
    s.contest = 0;
    s.b66 = 0;
    s.baseratingsvalid = 0;
    s.allstar = 0;
    s.rosterschanged = 0;
    s.b6f = 0;
    s.graphics[0] = 2;               // 0x148
    s.graphics[1] = s.graphics[2] = 1;
    s.graphics[3] = 0;
    s.graphics[4] = s.graphics[5] = s.graphics[6] = 1;
    // The clock is measured against the running timer; before the timer
    // runs nothing can be measured and the machine counts as fast.
    uint64_t hz = CpuSpeed ? CpuSpeed : TIMERHZ.load(std::memory_order_relaxed) > 0 ? getcpuspeed() : 0;
    s.graphics[GFX_SLOWCPU] = hz && hz / 1000000 <= 200 ? 1 : 0;
    s.graphics[8] = 1;
    s.graphics[GFX_TRIPLEBUFFER] = 0;
}

namespace {
void loadtopten(NVRAM &nv) {
    uint8_t bytes[TOPTEN_FILESIZE];
    const char *path = PATH_Data("topten.bin");
    if (sizeoffilequiet(path) == TOPTEN_FILESIZE && loadfileatquiet(path, bytes, sizeof bytes) &&
        NVRAM_ApplyTopTenFile(bytes, sizeof bytes))
        return;
    memset(nv.topten, 0, sizeof nv.topten);
    for (TopTenEntry &e : nv.topten) strcpy(e.tag, "---");
}
}  // namespace

int32_t NVRAM_ApplyTopTenFile(const uint8_t *bytes, uint32_t size) {
    if (!bytes || size != TOPTEN_FILESIZE) return 0;
    // The entries' own bytes: their texts need no terminator here, since
    // every reader of the table cuts them at their fields.
    static_assert(sizeof Nvram->topten == TOPTEN_FILESIZE);
    memcpy(Nvram->topten, bytes, TOPTEN_FILESIZE);
    return 1;
}

void NVRAM_Defaults() {
    NVRAM &nv = *Nvram;
    debugprintf(&NvramDebugLevel, 1, "Using static NVRAM space of %d bytes\n", int32_t(sizeof(NVRAM)));
    GameSetupBlock.b31 = 1;
    memset(nv.numbers, 0xFF, sizeof nv.numbers);
    for (int16_t &id : nv.createdlist) id = NVRAM_EMPTY;
    ROSTER_BuiltInTeams();
    for (int16_t &id : nv.rosters[NVRAM_POOL]) id = NVRAM_EMPTY;
    loadtopten(nv);
    memset(nv.season + SEASON_CLEARED, 0xFF, 8);
    memset(nv.teamflags, 0, sizeof nv.teamflags);
    uint8_t *word = nv.season + SEASON_SETTINGSWORD;
    put_le16(word, (get_le16(word) & ~0x3FF0u) | 292u << 4);
    NVRAM_ResetSeasonStats();
    NVRAM_StoreSetup();
    // Charts and rotations start empty, not at player 0: a line-up file that
    // is missing or refused (and teams 33 and 34, which no file holds) then
    // leaves places that the chart rules give a player of the team at play.
    for (int32_t t = 0; t < NVRAM_CHARTTEAMS; ++t) {
        for (int32_t i = 0; i < 10; ++i) nv.charts[t].entry[i] = nv.dhcharts[t].entry[i] = CHART_Entry(CHART_EMPTYID, 0);
        for (uint16_t &id : nv.rotations[t]) id = ROTATION_EMPTY;
        nv.rotationcontrol[t] = ROTATION_Control(0, 0);
    }
    NVRAM_LoadLineupCharts();
}

void NVRAM_StoreSetup() { memcpy(&Nvram->setup, &GameSetupBlock, sizeof(GameSetup)); }

uint8_t *NVRAM_SeasonBlock() { return Nvram->season; }

void NVRAM_ResetSeasonStats() {
    NVRAM &nv = *Nvram;
    memset(nv.batting, 0, sizeof nv.batting);
    memset(nv.pitching, 0, sizeof nv.pitching);
    memset(nv.field24, 0, sizeof nv.field24);
    memset(nv.field25, 0, sizeof nv.field25);
    for (int32_t t = 0; t < NVRAM_TEAMS; ++t)
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) {
            // Past a hole too: a trade leaves one with players after it.
            int32_t id = nv.rosters[t][s];
            if (id == NVRAM_EMPTY) continue;
            PlayerCard card = {};
            ROSTER_DescribePlayer(t, s, &card);
            // Only the player file's pitchers and the created players have an
            // energy byte; a position player listed as a pitcher has none.
            int32_t index = NVRAM_PitcherIndex(id);
            if (PLAYERDB_CardField(&card, 9) != 1 || index < 0) continue;
            PitchingCard pitching = {};
            ROSTER_PitchingCard(t, s, &pitching);
            nv.energy[index] = pitching.energy;
        }
}

namespace {
// A file record's rotation count and index as stored, before masking.
struct LineupRecord {
    int16_t ids[10], codes[10];
    uint16_t rotation[5];
    int16_t count, index;
};

LineupRecord readrecord(const uint8_t *p) {
    LineupRecord r;
    for (int32_t i = 0; i < 10; ++i) {
        r.ids[i] = int16_t(get_le16(p + 2 * i));
        r.codes[i] = int16_t(get_le16(p + 20 + 2 * i));
    }
    for (int32_t i = 0; i < 5; ++i) r.rotation[i] = uint16_t(get_le16(p + 40 + 2 * i));
    r.count = int16_t(get_le16(p + 50));
    r.index = int16_t(get_le16(p + 52));
    return r;
}
}  // namespace

int32_t NVRAM_ApplyLineupFile(const uint8_t *bytes, uint32_t size, int32_t withdh) {
    if (!bytes || size != LINEUP_FILESIZE)
        return fault("%u bytes where a line-up file has %u", bytes ? size : 0u, LINEUP_FILESIZE);
    // Checked whole before anything is applied: a rotation holds five
    // pitchers (a larger count would copy ids out of the record's other
    // fields), and every id must be a player or empty.
    for (int32_t t = 0; t < NVRAM_FILETEAMS; ++t) {
        LineupRecord r = readrecord(bytes + t * LINEUP_RECORD);
        for (int32_t i = 0; i < 10; ++i)
            if (!CHART_GoodId(r.ids[i] & 0x3FF))
                return fault("team %d chart entry %d names player %d, who does not exist", t, i, r.ids[i] & 0x3FF);
        if (withdh) continue;
        if ((r.count & 0xF) > 5 || (r.index & 0xF) > 4)
            return fault("team %d rotation count %d or index %d is out of range", t, r.count & 0xF, r.index & 0xF);
        for (int32_t i = 0; i < (r.count & 0xF); ++i)
            if (!ROTATION_GoodId(r.rotation[i]))
                return fault("team %d rotation entry %d names player %u, who does not exist", t, i, r.rotation[i]);
    }
    NVRAM &nv = *Nvram;
    for (int32_t t = 0; t < NVRAM_FILETEAMS; ++t) {
        LineupRecord r = readrecord(bytes + t * LINEUP_RECORD);
        LineupChart &chart = withdh ? nv.dhcharts[t] : nv.charts[t];
        for (int32_t i = 0; i < 10; ++i) chart.entry[i] = CHART_Entry(r.ids[i], r.codes[i]);
        if (withdh) continue;
        int32_t count = r.count & 0xF;
        nv.rotationcontrol[t] = ROTATION_Control(count, r.index & 0xF);
        for (int32_t i = 0; i < count; ++i) nv.rotations[t][i] = r.rotation[i];
    }
    return 1;
}

void NVRAM_LoadLineupCharts() {
    const char *names[2] = {"zlc_vrhp.dat", "zlcrhpdh.dat"};
    for (int32_t withdh = 0; withdh < 2; ++withdh) {
        char *warning = NVRAM_LineupWarning[withdh];
        constexpr size_t size = sizeof NVRAM_LineupWarning[0];
        warning[0] = 0;
        char path[260];
        snprintf(path, sizeof path, "%s", PATH_Data(names[withdh]));
        // A file that is not there, or holds nothing, is refused as loudly
        // as a damaged one; an empty one goes through the same checks.
        void *block = loadfileadrquiet(path, 0x10);
        if (!block && !fileexists(path)) {
            snprintf(warning, size, "the line-up file %s is missing; its charts keep their previous ids", names[withdh]);
            continue;
        }
        if (!block && sizeoffilequiet(path) != 0) {
            snprintf(warning, size, "the line-up file %s cannot be read; its charts keep their previous ids",
                     names[withdh]);
            continue;
        }
        if (!NVRAM_ApplyLineupFile(static_cast<const uint8_t *>(block), block ? LastLoadSize : 0, withdh))
            snprintf(warning, size, "the line-up file %s is refused (%s); its charts keep their previous ids",
                     names[withdh], NVRAM_Error);
        if (block) purgememadr(block);
    }
}

void *NVRAM_Alloc(int32_t size) { return reservememadr("galloc", size, 0x10); }

int32_t NVRAM_Free(void *block) {
    purgememadr(block);
    return 1;
}


int32_t NVRAM_Check(const NVRAM *area) {
    NVRAM_Error[0] = 0;
    for (int32_t t = 0; t < NVRAM_TEAMS; ++t)
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) {
            int32_t id = area->rosters[t][s];
            if (id != NVRAM_EMPTY && !NVRAM_ValidId(id)) return fault("team %d slot %d holds player id %d", t, s, id);
        }
    for (int32_t k = 0; k < NVRAM_CREATED; ++k) {
        int32_t id = area->createdlist[k];
        if (id != NVRAM_EMPTY && !NVRAM_IsCreatedId(id))
            return fault("created-player list entry %d holds id %d", k, id);
    }
    for (int32_t t = 0; t < NVRAM_CHARTTEAMS; ++t) {
        for (int32_t i = 0; i < 10; ++i) {
            if (!CHART_GoodId(CHART_Id(area->charts[t].entry[i])) || !CHART_GoodId(CHART_Id(area->dhcharts[t].entry[i])))
                return fault("team %d line-up chart entry %d names a player who does not exist", t, i);
        }
        int32_t count = ROTATION_Count(area->rotationcontrol[t]);
        if (count > 5 || ROTATION_Index(area->rotationcontrol[t]) > 4 || area->rotationcontrol[t] >> 8)
            return fault("team %d rotation control word 0x%x is out of range", t, area->rotationcontrol[t]);
        for (int32_t i = 0; i < count; ++i)
            if (!ROTATION_GoodId(area->rotations[t][i])) return fault("team %d rotation entry %d names player %d", t, i,
                                                                 area->rotations[t][i]);
    }
    char why[96];
    if (SetupHooks.checkfestate && !SetupHooks.checkfestate(area->festate, why, sizeof why))
        return fault("the front end's state: %s", why);
    return 1;
}
