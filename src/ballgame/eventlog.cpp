#include "ballgame/eventlog.h"

#include <cstring>

#include "ballgame/gamestate.h"

namespace {

// Outside the area: a saved game does not carry them.
int32_t Cursor = -1;
int32_t KeepFrom;           // first inning kept, 0 until a compaction
int32_t DataLeft;           // data bytes still owed by the record being written
int32_t MarkerCode;         // 1 while the next byte is a half-inning index
int32_t Dropping;           // the owed data bytes are dropped
int32_t Emptied;            // a full log was emptied and nothing added since
int32_t Marker5 = -1, Marker11 = -1;   // positions of the markers ending innings 3 and 6

uint8_t *bytes() { return GameArea.eventlog; }

int32_t used() {
    int32_t n = GameArea.eventloglength;
    return n > EVENTLOG_SIZE ? EVENTLOG_SIZE : n;
}

int32_t inning() { return GameArea.status.inning; }
bool homebatting() { return GameArea.status.battingside == 0; }

// The record after the one at p, -1 at the end of the log.
int32_t after(int32_t p) {
    int32_t n = used();
    if (p < 0 || n == 0 || p >= n - 1 || p >= EVENTLOG_SIZE - 1) return -1;
    int32_t q = p + EVENTLOG_RecordLength(bytes()[p]);
    return q < n ? q : -1;
}

int32_t at(int32_t p, int32_t *data) {
    Cursor = p;
    if (data) *data = p + 1;
    return bytes()[p];
}

// The next record of the code after p (p = -1: from the first), -1 for none.
int32_t findfrom(int32_t p, int32_t code) {
    int32_t q = p < 0 ? (used() > 0 ? 0 : -1) : after(p);
    for (; q >= 0; q = after(q))
        if (bytes()[q] == code) return q;
    return -1;
}

// The half-inning index of the marker at p.
int32_t markerindex(int32_t p) { return EVENTLOG_Byte(p + 1); }

void removefront(int32_t count) {
    int32_t n = used();
    if (count > n) count = n;
    memmove(bytes(), bytes() + count, size_t(n - count));
    memset(bytes() + (n - count), 0xFF, size_t(EVENTLOG_SIZE - (n - count)));
    GameArea.eventloglength = uint16_t(n - count);
}

void compact() {
    int32_t m = findfrom(-1, EVT_HALFINNING);
    if (m < 0) {
        EVENTLOG_Reset();
        KeepFrom = inning() + 1;
        Emptied = 1;
        return;
    }
    // The oldest inning goes whole: every marker up to the last one that
    // closes a half of an inning before keep, in one walk and one move.
    int32_t keep = markerindex(m) / 2 + 2, cut = m;
    bool more = false;
    for (int32_t p = findfrom(m, EVT_HALFINNING); p >= 0; p = findfrom(p, EVT_HALFINNING)) {
        if (markerindex(p) / 2 + 1 >= keep) {
            more = true;
            break;
        }
        cut = p;
    }
    removefront(cut + EVENTLOG_RecordLength(EVT_HALFINNING));
    if (!more && homebatting()) keep = inning() + 1;
    KeepFrom = keep;
    // The log moved: the remembered markers point elsewhere now.
    Marker5 = Marker11 = -1;
    Cursor = 0;
}

// The part of a pitch rating that a call or an outcome adds.
int32_t ratingchange(int32_t code) {
    static constexpr int8_t outcome[14] = {0, -15, -20, -25, -30, 0, -10, 0, 0, 5, 5, 1, 3, 3};
    if (code == EVT_BALL) return -3;
    if (code == EVT_STRIKE) return 1;
    if (code >= 1 && code <= 13) return outcome[code];
    return 0;
}

bool israted(int32_t code) { return (code >= 0x01 && code <= 0x1F) || (code >= 0x80 && code <= 0x8F); }

// The rating's weight of the current inning: it grows by the next inning's
// share of the harmonic sum past the ninth, so it never falls.
int32_t ratingweight(int32_t n) {
    static constexpr int16_t weights[9] = {100, 150, 180, 205, 225, 242, 256, 269, 280};
    if (n < 1) n = 1;
    if (n <= 9) return weights[n - 1];
    int32_t w = weights[8];
    for (int32_t i = 10; i <= n; ++i) w += 100 / i;
    return w;
}

// Walks the halves of the batting side from inning (current - back), calling
// visit for each record and close at the marker that ends a counted half of
// an earlier inning m. 1 at the end of the log, 0 when the log cannot answer.
template <typename Visit, typename Close>
int32_t walkhalves(int32_t back, Visit visit, Close close) {
    int32_t m = inning() - back;
    if (!EVENTLOG_SeekInning(m)) return 0;
    int32_t p = Cursor;
    int32_t code = bytes()[p];
    if (code != EVT_HALFINNING && code != EVT_GAMESTART) visit(code);
    for (p = after(p); p >= 0; p = after(p)) {
        code = bytes()[p];
        if (code != EVT_HALFINNING) {
            visit(code);
            continue;
        }
        if (m >= inning()) return 0;
        close(m);
        p = findfrom(p, EVT_HALFINNING);   // the other side's half is not counted
        if (p < 0) return 0;
        ++m;
    }
    return 1;
}

}  // namespace

int32_t EVENTLOG_RecordLength(int32_t code) {
    code &= 0xFF;
    if (code == 0x00 || (code >= 0x20 && code <= 0x5F)) return 2;
    if (code >= 0x90 && code <= 0x9F) return 3;
    if (code == EVT_HALFINNING) return 4;
    return 1;
}

uint8_t EVENTLOG_PlayerByte(const FieldActor *actor) {
    if (!actor) return 0;
    return uint8_t(ACTOR_Side(actor) << 7 | (ACTOR_RosterSlot(actor) & 0x7F));
}

void EVENTLOG_Reset() {
    memset(bytes(), 0xFF, EVENTLOG_SIZE);
    GameArea.eventloglength = 0;
    Cursor = 0;
    KeepFrom = 0;
    DataLeft = MarkerCode = Dropping = Emptied = 0;
    Marker5 = Marker11 = -1;
}

void EVENTLOG_Add(int32_t byte) {
    if (Dropping) {
        // The rest of a record whose code a reset of the full log took away.
        if (--DataLeft <= 0) Dropping = DataLeft = 0;
        return;
    }
    // A new game's log is cleared with the rest of the area, not through
    // EVENTLOG_Reset: its first byte starts the bookkeeping afresh.
    if (used() == 0 && !Emptied) {
        KeepFrom = DataLeft = MarkerCode = Dropping = 0;
        Marker5 = Marker11 = -1;
    }
    if (used() >= EVENTLOG_SIZE) {
        int32_t owed = DataLeft;
        compact();
        if (used() == 0 && owed > 0) {
            // Data bytes without their code would read as records.
            DataLeft = owed - 1;
            Dropping = DataLeft > 0;
            return;
        }
    }
    Emptied = 0;
    int32_t n = used();
    bytes()[n] = uint8_t(byte);
    GameArea.eventloglength = uint16_t(n + 1);
    Cursor = n + 1;
    // Code or data is known from the record being written, so a data byte
    // that happens to be 0xA1 is not taken for a marker.
    if (DataLeft > 0) {
        if (MarkerCode && DataLeft == 3) {
            if (byte == 5) Marker5 = n - 1;
            if (byte == 0x0B) Marker11 = n - 1;
        }
        MarkerCode = 0;
        --DataLeft;
        return;
    }
    DataLeft = EVENTLOG_RecordLength(byte) - 1;
    MarkerCode = (byte & 0xFF) == EVT_HALFINNING;
}

int32_t EVENTLOG_Byte(int32_t position) {
    return position >= 0 && position < used() ? bytes()[position] : 0xFF;
}

int32_t EVENTLOG_First(int32_t *data) {
    if (used() == 0) return EVENTLOG_END;
    return at(0, data);
}

int32_t EVENTLOG_Next(int32_t *data) {
    int32_t q = after(Cursor);
    return q < 0 ? EVENTLOG_END : at(q, data);
}

int32_t EVENTLOG_Last(int32_t *data) {
    if (used() == 0) return EVENTLOG_END;
    int32_t p = 0;
    for (int32_t q = after(p); q >= 0; q = after(q)) p = q;
    return at(p, data);
}

int32_t EVENTLOG_FindFirst(int32_t code, int32_t *data) {
    int32_t p = findfrom(-1, code);
    if (p < 0) return 0;
    at(p, data);
    return 1;
}

int32_t EVENTLOG_FindNext(int32_t code, int32_t *data) {
    if (Cursor < 0) return 0;
    int32_t p = findfrom(Cursor, code);
    if (p < 0) return 0;
    at(p, data);
    return 1;
}

int32_t EVENTLOG_FindLast(int32_t code, int32_t *data) {
    int32_t limit = Cursor < 0 ? used() : Cursor, found = -1;
    for (int32_t p = used() > 0 ? 0 : -1; p >= 0 && p < limit; p = after(p))
        if (bytes()[p] == code) found = p;
    if (found < 0) return 0;
    at(found, data);
    return 1;
}

int32_t EVENTLOG_SeekInning(int32_t k) {
    int32_t n = used();
    bool whole = n > 0 && bytes()[0] == EVT_GAMESTART;
    if (k < 1) k = 1;
    if (!whole && (KeepFrom == 0 || KeepFrom > k)) return 0;
    if (n == 0) return 0;
    // Markers to pass: two an inning before k, counted from the log's start.
    int32_t first = whole ? 1 : KeepFrom;
    int32_t need = 2 * (k - first) + (homebatting() ? 1 : 0);
    int32_t p = whole ? 0 : -1, passed = 0;
    if (whole) {
        // The markers that ended innings 3 and 6 save the walk from the start,
        // while they still are what they were.
        auto usable = [&](int32_t pos, int32_t index) {
            return pos >= 0 && bytes()[pos] == EVT_HALFINNING && markerindex(pos) == index;
        };
        if (need >= 12 && usable(Marker11, 0x0B)) p = Marker11, passed = 12;
        else if (need >= 6 && usable(Marker5, 5)) p = Marker5, passed = 6;
    }
    while (passed < need) {
        p = findfrom(p, EVT_HALFINNING);
        if (p < 0) return 0;
        ++passed;
    }
    Cursor = p < 0 ? 0 : p;
    return 1;
}

int32_t EVENTLOG_InningOf() {
    int32_t before = -1, next = -1;
    for (int32_t p = used() > 0 ? 0 : -1; p >= 0; p = after(p)) {
        if (bytes()[p] != EVT_HALFINNING) continue;
        if (p < Cursor) {
            before = p;
        } else {
            next = p;
            break;
        }
    }
    if (before >= 0) return (markerindex(before) + 1) / 2 + 1;
    if (next >= 0) return markerindex(next) / 2 + 1;
    return inning();
}

int32_t EVENTLOG_LastAtBat(const FieldActor *player, int32_t *code, int32_t *inningout) {
    int32_t data = 0;
    if (!player || EVENTLOG_Last(&data) == EVENTLOG_END) return 0;
    // His last new-batter record before the last record, found in one walk
    // (the same record as searching back from the end one record at a time).
    uint8_t who = EVENTLOG_PlayerByte(player);
    int32_t last = Cursor, found = -1;
    for (int32_t p = 0; p >= 0 && p < last; p = after(p))
        if (bytes()[p] == EVT_BATTER && EVENTLOG_Byte(p + 1) == who) found = p;
    if (found < 0) return 0;
    Cursor = found;
    for (;;) {
        int32_t c = EVENTLOG_Next(&data);
        if (code) *code = c;
        if (c == EVENTLOG_END || c == EVT_BATTER || c == EVT_HALFINNING) return 0;
        if (c >= 0x20) continue;
        if (inningout) *inningout = EVENTLOG_InningOf();
        return 1;
    }
}

int32_t EVENTLOG_LastAtBatCode(const FieldActor *player) {
    int32_t code = EVENTLOG_END, inn = 0;
    EVENTLOG_LastAtBat(player, &code, &inn);
    return code;
}

int32_t EVENTLOG_InningsRating(int32_t back, int32_t type) {
    if (used() == 0 || back < 0 || back >= inning() || type == 12) return 0;
    int32_t saved = Cursor;
    int32_t r = 85, sum = 0;
    bool counting = false;
    auto visit = [&](int32_t code) {
        if (code >= EVT_PITCH && code <= EVT_PITCH + 0x0F) {
            if (code - EVT_PITCH == type) counting = true;
            return;
        }
        if (!counting || !israted(code)) return;
        r += ratingchange(code);
        if (r > 100) r = 100;
        counting = false;
    };
    auto close = [&](int32_t m) {
        sum += r / (inning() - m + 1);
        r = r < 70 ? 70 : r > 80 ? 80 : 75;
    };
    int32_t done = walkhalves(back, visit, close);
    Cursor = saved;
    if (!done) return 0;
    sum += r;
    int32_t result = sum * 100 / ratingweight(inning());
    return result < 1 ? 1 : result > 100 ? 100 : result;
}

int32_t EVENTLOG_StrikeRate(int32_t back) {
    if (used() == 0 || back < 0 || inning() <= back) return 0;
    int32_t saved = Cursor, s = 0, b = 0;
    auto visit = [&](int32_t code) {
        if (code == EVT_STRIKE || code == EVT_FOUL) ++s;
        else if (code == EVT_BALL) ++b;
        else if ((code >= 0x01 && code <= 0x08) || (code >= 0x0B && code <= 0x1F)) ++s;
    };
    int32_t done = walkhalves(back, visit, [](int32_t) {});
    Cursor = saved;
    if (!done) return 0;
    return s + b == 0 ? 1 : s * 100 / (s + b);
}

int32_t EVENTLOG_Cursor() { return Cursor; }
void EVENTLOG_SetCursor(int32_t position) { Cursor = position >= -1 && position <= used() ? position : -1; }
int32_t EVENTLOG_KeptFrom() { return KeepFrom; }
