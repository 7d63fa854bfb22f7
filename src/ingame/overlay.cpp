/*
 * Keeps a short list of 2D overlays, ages each by one step per logic tick, and draws the listed
 * ones each frame over the fixed score and help displays. Requests come in through the service
 * table filled at the end, become slots by way of OVERLAY_Show and OVERLAY_Hide, and leave the
 * list only in OVERLAY_Update or a reset. Overlays is the working copy; after a change it is
 * written out as a byte image to OverlayList, the block a save copies. The score variant is the
 * exception, since it lives only in OverlayList. Drawing reads the list and leaves it unchanged,
 * so timing depends on ticks and not on frame rate.
 */
#include "ingame/overlay.h"

#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/services.h"
#include "cmn/bytes.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "grodx/scenecalls.h"
#include "ingame/intro.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "ingame/pad.h"
#include "ingame/replay.h"
#include "scene/scene.h"

OverlayListRecord Overlays;
OverlayFilterRecord OverlayFilter = {0, {-1, -1, -1, -1}};
uint8_t OverlayInfoFlag;
int32_t OverlayHitDistance;
OverlayOptionsRecord OverlayOptions = {1, 1};
OverlayAnnouncement OverlayAnnouncements[OVERLAY_ANNOUNCEMENTS];
int32_t OverlayAnnouncementCount;

namespace {
// Until the commentary takes them, the notice's announcements are kept.
void keep(int32_t kind, int32_t code, int32_t player, int32_t team, int32_t batting) {
    // The count keeps running and its remainder picks the entry, so the newest overwrites the
    // oldest: with 16 entries, the 17th announcement (count 16) lands in entry 0.
    OverlayAnnouncements[OverlayAnnouncementCount % OVERLAY_ANNOUNCEMENTS] = {kind, code, player, team, batting};
    ++OverlayAnnouncementCount;
}
void saystat(int32_t code, int32_t player, int32_t team, int32_t batting) { keep(0, code, player, team, batting); }
void saystatteam(int32_t code, int32_t player, int32_t team, int32_t batting) {
    keep(1, code, player, team, batting);
}
}  // namespace

namespace {
OverlayHooksRecord standin() {
    OverlayHooksRecord h{};
    h.saystatoverlay = saystat;
    h.saystatoverlayteam = saystatteam;
    h.sayplayerintro = [](int32_t player, int32_t scope, int32_t standing, int32_t category) {
        // The arguments change order here: category takes the code's place, scope the team's and
        // standing the batting flag's.
        keep(2, category, player, scope, standing);
    };
    return h;
}
}  // namespace

const OverlayHooksRecord OverlayStandInHooks = standin();
OverlayHooksRecord OverlayHooks = OverlayStandInHooks;

static_assert(OVERLAY_SAVEDBYTES == OVERLAY_STATEBYTES);

namespace {

// Offsets of the saved image.
enum : uint32_t {
    IMG_COUNT = 0, IMG_VARIANT = 2, IMG_SUBSIDE = 4, IMG_SUBCOUNT = 5, IMG_SUBFIRST = 7, IMG_SUBSECOND = 0x1b,
    IMG_SUBTHIRD = 0x2f, IMG_UNUSED = 0x43, IMG_SLOTS = 0x5c, IMG_SLOTBYTES = 16, IMG_TAIL = 0xfc,
};
// Each of the three queues holds 10 bytes for each of two sides: 7 + 20 = 0x1b, 0x1b + 20 = 0x2f,
// 0x2f + 20 = 0x43. The slots then take 10 * 16 bytes from 0x5c to 0xfc, and 12 more make 264.
// Changing a queue or slot size breaks these sums and so the saved layout.
static_assert(IMG_SUBSECOND == IMG_SUBFIRST + 2 * OVERLAY_SUBQUEUE && IMG_SUBTHIRD == IMG_SUBSECOND + 20);
static_assert(IMG_UNUSED == IMG_SUBTHIRD + 20 && IMG_SLOTS == 0x5a + 2);
static_assert(IMG_SLOTS + OVERLAY_SLOTS * IMG_SLOTBYTES == IMG_TAIL && IMG_TAIL + 12 == OVERLAY_SAVEDBYTES);

constexpr int32_t TICKS = 1;   // logic ticks one update stands for
constexpr int32_t SKIP_CONDITION = 27;

GameStatus &st() { return GameArea.status; }

// The in-progress save copies the block whole: it is kept equal to the list.
void publish() {
    // The image is built in a local buffer because OVERLAY_WriteImage clears its output first and
    // then reads the variant from OverlayList. Writing straight into OverlayList would lose the
    // variant.
    uint8_t image[OVERLAY_SAVEDBYTES];
    OVERLAY_WriteImage(image);
    memcpy(OverlayList, image, sizeof image);
}

// A loaded save may hold any word here; it reads as the variant when it is 1.
int32_t variant() { return OverlayList[1] == 1 ? 1 : 0; }
void setvariant(int32_t v) {
    if (variant() == v) return;
    OverlayList[1] = uint16_t(v);
}

// Fills the gap with the last slot, so removal does not keep the order of the list, and the
// drawing order follows it. The index must be below count.
void remove(int32_t i) {
    if (i != Overlays.count - 1) Overlays.slots[i] = Overlays.slots[Overlays.count - 1];
    --Overlays.count;
}

// Looks through one side's block of GAME_FIELDSLOTS actors and returns the first at the position,
// or null when none holds it.
const FieldActor *actorof(int32_t side, int32_t position) {
    for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
        const FieldActor &a = GameArea.actors[side * GAME_FIELDSLOTS + k];
        if (a.position == position) return &a;
    }
    return nullptr;
}

// Announces the whole queue of the side whose notice is up. With codes 3 and 4 queued, the calls
// are the opening one with 3, the team one with 3, then the team one with 4. If the first entry
// has no code, the opening call is left out altogether and not passed to the second.
void announce() {
    const int32_t side = Overlays.subside & 1;
    const GameStatus &s = st();
    bool first = true;
    for (int32_t i = 0; i < Overlays.subcount[side]; ++i) {
        const SubstitutionEntry &e = Overlays.subs[side][i];
        const int32_t code = OVERLAY_SubstitutionCode(side, e);
        if (code < 0) {
            first = false;
            continue;
        }
        // The remainder keeps the roster index inside the table whatever byte the entry holds.
        const int32_t id = GameArea.rosterids[side][e.player % GAME_ROSTER];
        const int32_t team = s.teams[side], batting = side == s.battingside ? 1 : 0;
        if (first) {
            if (OverlayHooks.setpriority) OverlayHooks.setpriority(20);
            if (OverlayHooks.saystatoverlay) OverlayHooks.saystatoverlay(code, id, team, batting);
        }
        first = false;
        if (OverlayHooks.setpriority) OverlayHooks.setpriority(20);
        if (OverlayHooks.saystatoverlayteam) OverlayHooks.saystatoverlayteam(code, id, team, batting);
    }
}

}  // namespace

const char *OVERLAY_CallWord(int32_t index) {
    // The order must match the CALL_ constants. A constant added without its word would leave a
    // null entry, which OVERLAY_CallIndex would hand to strcmp.
    static const char *const words[CALL_WORDS] = {"Strike", "Ball", "Foul", "Out", "Safe", "Walk",
                                                   "Ground Rule Double", "Out - Infield Fly Rule"};
    return index >= 0 && index < CALL_WORDS ? words[index] : nullptr;
}

int32_t OVERLAY_CallIndex(const char *word) {
    if (!word) return -1;
    for (int32_t i = 0; i < CALL_WORDS; ++i)
        if (!strcmp(word, OVERLAY_CallWord(i))) return i;
    return -1;
}

void OVERLAY_ResetList() {
    Overlays = {};
    // The variant has to be cleared here by hand, because publish carries over whatever variant
    // OverlayList holds.
    memset(OverlayList, 0, sizeof OverlayList);
    publish();
    // A new game's list: the last game's remark does not carry over.
    OVERLAY_CloseIntroPanel();
}

void OVERLAY_Show(int32_t id, int32_t parameter) {
    const GameStatus &s = st();
    // Requests made before the game runs or while a replay is viewed are dropped, not kept for
    // later.
    if (s.runstate == 0 || s.replayviewing) return;
    for (int32_t i = 0; i < Overlays.count; ++i) {
        OverlaySlot &slot = Overlays.slots[i];
        // An overlay that is already active keeps its age and its parameter; only the reshown mark
        // is set. A closing slot does not match, so the same id can get a fresh slot while the old
        // one goes.
        if (slot.id == id && slot.state >= 0) {
            slot.reshown = 1;
            publish();
            return;
        }
    }
    // A full list drops the request without telling the caller.
    if (Overlays.count >= OVERLAY_SLOTS) return;
    Overlays.slots[Overlays.count++] = OverlaySlot{int16_t(id), 0, 0, parameter};
    publish();
}

void OVERLAY_Hide(int32_t id) {
    for (int32_t i = 0; i < Overlays.count; ++i) {
        OverlaySlot &slot = Overlays.slots[i];
        if (slot.id != id) continue;
        // The slot is only marked: it stays listed, and is still passed to its drawer, until the
        // next OVERLAY_Update removes it.
        slot.state = OVS_CLOSING;
        slot.reshown = 0;
        publish();
        return;
    }
}

int32_t OVERLAY_IsShown(int32_t id) {
    for (int32_t i = 0; i < Overlays.count; ++i)
        if (Overlays.slots[i].id == id && Overlays.slots[i].state >= 0) return 1;
    return 0;
}

int32_t OVERLAY_IsListed(int32_t id) {
    for (int32_t i = 0; i < Overlays.count; ++i)
        if (Overlays.slots[i].id == id) return 1;
    return 0;
}

void OVERLAY_HideAllButCall() {
    for (int32_t i = 0; i < Overlays.count; ++i)
        if (Overlays.slots[i].id != OVL_CALL) Overlays.slots[i].state = OVS_CLOSING;
    publish();
}

int32_t OVERLAY_SkipPressed() {
    return INPUT_AnySide(0, TEST_GENERAL, SKIP_CONDITION) || INPUT_AnySide(1, TEST_GENERAL, SKIP_CONDITION) ? 1 : 0;
}

void OVERLAY_Update() {
    for (int32_t i = 0; i < Overlays.count; ++i) {
        OverlaySlot &slot = Overlays.slots[i];
        // A closing slot becomes closed without running its updater, and the second loop below
        // removes it in this same tick.
        if (slot.state == OVS_CLOSING) {
            slot.state = OVS_CLOSED;
            continue;
        }
        if (slot.id > 19 || slot.state < 0) continue;
        int32_t s = slot.state;
        switch (slot.id) {
        case OVL_DISTANCE: s = OVERLAY_UpdateDistance(s); break;
        case OVL_SUBSTITUTION: s = OVERLAY_UpdateSubstitutions(s); break;
        case OVL_PITCHSPEED: s = OVERLAY_UpdatePitchSpeed(s); break;
        case OVL_INNING: s = OVERLAY_UpdateDueUp(s); break;
        // Closes at its first update, whatever its parameter.
        case OVL_CONTESTBATTER: s = OVS_CLOSED; break;
        case OVL_PITCHPANEL: if (s == 0) s = 1; break;
        case OVL_CALL:
            // State 60 is still up, so a call that starts at 0 closes on its 61st update.
            s += TICKS;
            if (s > 60) s = OVS_CLOSED;
            break;
        default: break;
        }
        // The state is stored in 16 bits, so the result is held between closed and 32767 before
        // narrowing.
        slot.state = int16_t(s < OVS_CLOSED ? OVS_CLOSED : s > 32767 ? 32767 : s);
    }
    // The index stays put after a removal, because the slot moved in from the end has not been
    // looked at yet.
    for (int32_t i = 0; i < Overlays.count;) {
        if (Overlays.slots[i].state == OVS_CLOSED) remove(i);
        else ++i;
    }
    // The score bug's variant follows the at-bat view here, in the logic
    // tick, so the frame's drawing writes nothing.
    if (!st().contest) {
        // The variant latches: it turns on when the pitch selection is shown during view 1, stays
        // on after that overlay goes, and turns off when the view changes. A contest leaves it
        // alone.
        if (st().atbatview == 1) {
            if (variant() == 0 && OVERLAY_IsShown(OVL_PITCHSELECT)) setvariant(1);
        } else {
            setvariant(0);
        }
    }
    // This one call also publishes what the updaters did to the substitution queue, since they do
    // not publish themselves.
    publish();
}

void OVERLAY_FilterBegin() { OverlayFilter = {1, {-1, -1, -1, -1}}; }
// Takes the first free of four places; a fifth id is dropped.
void OVERLAY_FilterAdd(int32_t id) {
    for (int32_t &f : OverlayFilter.ids)
        if (f == -1) {
            f = id;
            return;
        }
}
void OVERLAY_FilterEnd() { OverlayFilter.on = 0; }

int32_t OVERLAY_ScoreVariant() { return variant(); }
void OVERLAY_SetInfoFlag() { OverlayInfoFlag = 1; }
void OVERLAY_ClearInfoFlag() { OverlayInfoFlag = 0; }

namespace {

// While the filter is on, ids not named in it are held back, so a filter begun with nothing added
// hides the listed overlays. The score and help displays do not pass through here.
bool filtered(int32_t id) {
    if (!OverlayFilter.on) return false;
    for (int32_t f : OverlayFilter.ids)
        if (f == id) return false;
    return true;
}

void demobanner() {
    const GameStatus &s = st();
    // Bit 0x20 makes the banner blink: hidden for clock values 0 to 31, shown for 32 to 63, and so
    // on.
    if (!s.demo || !(GameArea.timing.clock & 0x20)) return;
    static const char text[] = "Demo Mode - Press Esc";
    const DisplaySizeRecord d = DisplaySize();
    const int32_t w = OVTEXT_Width(text) + 20, h = OVERLAY_BoxHeight();
    const int32_t x = d.width / 2 - w / 2, y = int32_t(65.0f * OverlayText.yscale);
    OVERLAY_FramedPanel(x, y, w, h);
    OVERLAY_SetTextColour(OVERLAY_ApplyTranslucency(OVERLAY_ApplyTranslucency(OVC_WHITE)));
    OVTEXT_DrawCentredShadow(text, d.width / 2, y);
}

}  // namespace

void OVERLAY_DrawAll() {
    const GameStatus &s = st();
    // In a replay the control panel replaces everything else. State 7, or no state hook, falls
    // through to the normal pass.
    if (s.replayviewing && OverlayHooks.replaycontrolstate && OverlayHooks.replaycontrolstate() != 7) {
        if (OverlayHooks.drawreplaypanel) OverlayHooks.drawreplaypanel();
        return;
    }
    OVERLAY_DrawHelp();
    if (s.contest) OVERLAY_DrawContestScore();
    else OVERLAY_DrawScoreBug();
    for (int32_t i = 0; i < Overlays.count; ++i) {
        const OverlaySlot &slot = Overlays.slots[i];
        if (filtered(slot.id) || slot.id > 20 || slot.id < 0) continue;
        switch (slot.id) {
        case OVL_DISTANCE: OVERLAY_DrawDistance(slot.state); break;
        case OVL_PITCHPANEL: if (OverlayHooks.drawpitchpanel) OverlayHooks.drawpitchpanel(); break;
        case OVL_DEFENCE:
        case OVL_RUNNING: if (OverlayHooks.drawsettings) OverlayHooks.drawsettings(slot.id, slot.parameter); break;
        case OVL_BATTERCARD: OVERLAY_DrawBatterCard(); break;
        case OVL_SUBSTITUTION: OVERLAY_DrawSubstitutions(slot.state); break;
        case OVL_CONTESTBOX:
            if (OverlayHooks.drawcontestbox) OverlayHooks.drawcontestbox();
            // With this option set the pass ends here, so slots later in the list, the
            // introduction panel and the demo banner are not drawn in this frame.
            if (GameSetupBlock.options & 0x100) return;
            break;
        case OVL_HITDISTANCE: OVERLAY_DrawHitDistance(); break;
        case OVL_PITCHSPEED: OVERLAY_DrawPitchSpeed(slot.parameter, slot.state); break;
        case OVL_CALL: OVERLAY_DrawCall(slot.parameter); break;
        case OVL_INNING:
            OVERLAY_DrawInningLine();
            OVERLAY_DrawDueUp(slot.state);
            break;
        case OVL_PITCHBOX: OVERLAY_DrawPitchBox(); break;
        case OVL_CONTESTSTATS: if (OverlayHooks.drawconteststats) OverlayHooks.drawconteststats(); break;
        default: break;
        }
    }
    OVERLAY_DrawIntroPanel();
    demobanner();
}

void OVERLAY_WriteImage(uint8_t out[OVERLAY_SAVEDBYTES]) {
    memset(out, 0, OVERLAY_SAVEDBYTES);
    put_le16(out + IMG_COUNT, uint32_t(Overlays.count));
    put_le16(out + IMG_VARIANT, uint32_t(variant()));
    out[IMG_SUBSIDE] = Overlays.subside;
    for (int32_t side = 0; side < 2; ++side) {
        out[IMG_SUBCOUNT + side] = Overlays.subcount[side];
        for (int32_t i = 0; i < OVERLAY_SUBQUEUE; ++i) {
            const SubstitutionEntry &e = Overlays.subs[side][i];
            // Entries are grouped by field and not by substitution: the player of side 1, entry 2
            // goes to byte 7 + 10 + 2 = 19. All ten places are written, so those past subcount may
            // hold old values.
            out[IMG_SUBFIRST + side * OVERLAY_SUBQUEUE + i] = e.player;
            out[IMG_SUBSECOND + side * OVERLAY_SUBQUEUE + i] = e.replaced;
            out[IMG_SUBTHIRD + side * OVERLAY_SUBQUEUE + i] = e.position;
        }
    }
    for (int32_t i = 0; i < OVERLAY_SLOTS; ++i) {
        uint8_t *p = out + IMG_SLOTS + i * IMG_SLOTBYTES;
        const OverlaySlot &slot = Overlays.slots[i];
        // Slots past the count stay zero in the image, even though the working array may still
        // hold removed ones.
        if (i >= Overlays.count) continue;
        put_le16(p + 0, uint32_t(uint16_t(slot.id)));
        put_le16(p + 4, uint32_t(uint16_t(slot.state)));
        p[10] = slot.reshown;
        // +12, the parameter, stays 0: it is a value of this run's memory only.
    }
}

void OVERLAY_ReadImage(const uint8_t image[OVERLAY_SAVEDBYTES]) {
    const uint32_t v = get_le16(image + IMG_VARIANT);
    // The variant must be stored before publish, which reads it back from OverlayList while
    // rebuilding the rest from the current list.
    OverlayList[1] = uint16_t(v <= 1 ? v : 0);
    publish();
}

int32_t OVERLAY_UpdateDistance(int32_t state) {
    int32_t s = state + TICKS;
    // A press counts only from 61 to 299 and jumps to 300, which leaves the last 60 steps to run:
    // pressed at 100, the overlay goes on from 300 and closes on reaching 360.
    if (s > 60 && s < 300 && OVERLAY_SkipPressed()) s = 300;
    return s >= 360 ? OVS_CLOSED : s;
}

int32_t OVERLAY_UpdatePitchSpeed(int32_t state) { return state > 90 ? OVS_CLOSED : state + TICKS; }

// Ages 0 to 39 are run through only while side 1 bats in an inning numbered 1 or lower, and a skip
// press is not read then. Otherwise the first update jumps from 0 to 40 and returns 41. After that
// it closes past 240, on a skip press, or past 90 in the demo.
int32_t OVERLAY_UpdateDueUp(int32_t state) {
    const GameStatus &s = st();
    if (s.inning <= 1 && s.battingside == 1 && state < 40) return state + TICKS;
    if (state < 40) state = 40;
    if (state > 240 || OVERLAY_SkipPressed() || (s.demo && state > 90)) return OVS_CLOSED;
    return state + TICKS;
}

// Shows a side's queue in pages of three, then turns to the other side if it has entries. Seven
// entries leave 4, then 1, then none. Closing happens only with both counts at 0, which is what
// lets OVERLAY_QueueSubstitution open a new notice.
int32_t OVERLAY_UpdateSubstitutions(int32_t state) {
    const int32_t side = Overlays.subside & 1;
    if (state > 300 || (state > 180 && OVERLAY_SkipPressed())) {
        uint8_t &n = Overlays.subcount[side];
        if (n > 3) {
            memmove(&Overlays.subs[side][0], &Overlays.subs[side][3], sizeof(SubstitutionEntry) * (n - 3));
            n = uint8_t(n - 3);
            // Resuming at 3 steps past state 2, so the next page does not repeat the
            // announcements. The change of side below returns 0 instead, so the other side's queue
            // does get announced.
            return 3;
        }
        n = 0;
        if (Overlays.subcount[side ^ 1]) {
            Overlays.subside = uint8_t(side ^ 1);
            return 0;
        }
        return OVS_CLOSED;
    }
    if (state == 2) announce();
    return state + TICKS;
}

int32_t OVERLAY_QueueSubstitution(int32_t side, int32_t player, int32_t replaced, int32_t position) {
    if (side < 0 || side > 1 || player < 0 || player >= GAME_ROSTER || replaced < 0 || replaced >= GAME_ROSTER ||
        position < 0 || position > 255)
        return 1;
    // Only the first entry into two empty queues opens the notice and picks the side shown first.
    // Later entries just join their side's queue and wait their turn.
    if (Overlays.subcount[0] == 0 && Overlays.subcount[1] == 0) {
        Overlays.subside = uint8_t(side);
        OVERLAY_Show(OVL_SUBSTITUTION, 0);
    }
    uint8_t &n = Overlays.subcount[side];
    if (n >= OVERLAY_SUBQUEUE) return 1;
    Overlays.subs[side][n++] = SubstitutionEntry{uint8_t(player), uint8_t(replaced), uint8_t(position)};
    publish();
    return 0;
}

// The order of the tests matters: for the batting side, a runner on base gives 10 before the
// batter test gives 11 or 13, and only then does the fielding position decide.
int32_t OVERLAY_SubstitutionCode(int32_t side, const SubstitutionEntry &e) {
    const GameState &g = GameArea;
    const FieldActor *a = actorof(side, e.position);
    const uint32_t offset = a ? GAME_ActorOffset(a) : 0;
    const bool excluded = a && (a->status & (1u << 30));
    if (side == g.status.battingside && a && !excluded) {
        for (int32_t base = 1; base <= 3; ++base)
            if (g.runners[base] && g.runners[base] == offset) return 10;
        if (g.roles.batter == offset) return e.position == 1 ? 13 : 11;
    }
    switch (e.position) {
    case 0: return 1;
    case 1: {
        // Builds four possible codes: 0 or 6 by inning, plus 50 when card field 11 is 1, giving 0,
        // 6, 50 or 56. With no actor at the position, the entry's own roster index picks the card.
        int32_t code = g.status.inning >= 6 ? 6 : 0;
        const int32_t slot = a ? ACTOR_RosterSlot(a) : e.player;
        if (slot < GAME_ROSTER && PLAYERDB_CardField(&g.cards[side][slot], 11) == 1) code += 50;
        return code;
    }
    case 2: return 3;
    case 3: return 4;
    case 4: return 2;
    case 5: return 5;
    case 6: return 9;
    case 7: return 8;
    case 8: return 7;
    case 9: return 12;
    default: return -1;
    }
}

// ---- wiring ----

namespace {

void show(int32_t id) {
    int32_t parameter = 0;
    if (id == OVL_PITCHSPEED) parameter = GameArea.timing.pitchMph;
    else if (id == OVL_CONTESTBATTER) parameter = int32_t(GameArea.roles.batter);
    OVERLAY_Show(id, parameter);
}
void text(int32_t id, const char *word) {
    // OVERLAY_Show would leave an active call's word unchanged, so the old one is marked closing
    // first. The new word then gets its own slot with its age starting at 0.
    OVERLAY_Hide(id);
    OVERLAY_Show(id, OVERLAY_CallIndex(word));
}
void info(int32_t on) {
    if (on) OVERLAY_SetInfoFlag();
    else OVERLAY_ClearInfoFlag();
}
void initfonts() {
    const DisplaySizeRecord d = DisplaySize();
    OVERLAY_InitFonts(d.width, d.height);
}

}  // namespace

void OVERLAY_InstallServices() {
    GameServices s{};
    s.overlayresetlist = OVERLAY_ResetList;
    s.overlaytick = OVERLAY_Update;
    s.overlayshow = show;
    // The game's own question "is it up" keeps its headless answer: the
    // overlays' timers (a skip press, the demo's shorter banner) must never
    // set the game's pace, so a drawn game plays as the headless one does.
    s.overlayhideallbutcall = OVERLAY_HideAllButCall;
    s.overlayinfo = info;
    s.overlayhide = OVERLAY_Hide;
    s.overlaytext = text;
    // The result is dropped here, so the game is not told when an entry is refused for a full
    // queue or an index out of range.
    s.overlaysubstitution = [](int32_t side, int32_t player, int32_t replaced, int32_t position) {
        OVERLAY_QueueSubstitution(side, player, replaced, position);
    };
    s.statlineshowintro = STATLINE_ShowIntro;
    s.statlineshowondeck = STATLINE_ShowNextBatterIntro;
    s.statlineshowpitcher = STATLINE_ShowPitcherIntro;
    GAME_MergeServices(&s);
    SceneHooks.overlayloadfonts = OVERLAY_InitText;
    SceneHooks.overlayinitfonts = initfonts;
    SceneHooks.overlayfreefonts = OVERLAY_FreeFonts;
    SceneHooks.overlaydrawall = OVERLAY_DrawAll;
    SceneHooks.overlayresetlist = OVERLAY_ResetList;
}
