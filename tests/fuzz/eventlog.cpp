// fuzz-deps: ballgame gamesound
// The event log's readers over any bytes: the input is the log's length
// word, the inning and batting side, a count of bytes to append, then the
// log's bytes. Every walk, search, seek and rating runs on it, then the
// appends fill it so that the compaction works on what it holds. The
// commentary's half-inning summary scans it before and after.
#include <cstdint>
#include <cstring>

#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "cmn/bytes.h"
#include "fuzz.h"
#include "gamesound/pbpstats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size < 7) return 0;
    GameState &g = GameArea;
    EVENTLOG_Reset();
    g.eventloglength = uint16_t(get_le16(data));   // may claim more than the buffer
    g.status.inning = data[2];
    g.status.battingside = data[3] & 1;
    uint32_t appends = get_le16(data + 4) % 700;
    size_t n = size - 6 < EVENTLOG_SIZE ? size - 6 : EVENTLOG_SIZE;
    memcpy(g.eventlog, data + 6, n);

    int32_t at = 0;
    PBPS_ResetSummaryRing();
    PBP_InningSummaryKind();
    PbpInningFacts facts = PBP_InningFacts();
    if (facts.hits < facts.homeruns || facts.earlier < 0) __builtin_trap();
    for (int32_t c = EVENTLOG_First(&at); c != EVENTLOG_END; c = EVENTLOG_Next(&at)) EVENTLOG_Byte(at);
    EVENTLOG_Last(&at);
    for (int32_t code : {0x00, 0x22, 0x90, 0xA0, 0xA1, 0xFF}) {
        EVENTLOG_SetCursor(-1);
        EVENTLOG_FindNext(code, &at);
        // The searches walk from the start each time: a bounded number of
        // them keeps a run short.
        int32_t steps = 0;
        for (int32_t found = EVENTLOG_FindFirst(code, &at); found && steps < 8;
             found = EVENTLOG_FindNext(code, &at), ++steps)
            EVENTLOG_InningOf();
        EVENTLOG_SetCursor(g.eventloglength);
        for (steps = 0; steps < 8 && EVENTLOG_FindLast(code, &at); ++steps) EVENTLOG_Byte(at + 2);
    }
    for (int32_t k = 0; k <= g.status.inning + 1 && k < 40; ++k) EVENTLOG_SeekInning(k);
    for (int32_t side = 0; side < 2; ++side) {
        ACTOR_SetSideSlot(&g.actors[side], side, data[4] & 0x1F);
        EVENTLOG_LastAtBatCode(&g.actors[side]);
    }
    for (int32_t back = 0; back < 12; ++back) {
        EVENTLOG_InningsRating(back, back % 13);
        EVENTLOG_StrikeRate(back);
    }
    for (uint32_t i = 0; i < appends; ++i) EVENTLOG_Add(data[6 + i % (size - 6)]);
    for (int32_t c = EVENTLOG_First(&at); c != EVENTLOG_END; c = EVENTLOG_Next(&at)) {}
    EVENTLOG_StrikeRate(1);
    EVENTLOG_InningsRating(1, 3);
    for (int32_t k = 0; k < 10; ++k) PBP_InningSummaryKind();
    return 0;
}
