/*
 * Loads a ball game's sound data, starts ballpark clips and frees it all again. SOUND_LoadBanksNow
 * checks each family's offset table against its archive and leaves the table pointer null on
 * failure, which CLIPS_Play takes as off. The pickers choose a clip at random, set position and
 * volume on the one shared clip voice, then request it through CLIPS_Play, which looks up the
 * entry and passes it to AUDIO_ClipLoad. AUDIO_ClipReady is tested before the voice settings are
 * touched, since a pending request would start with whatever was written last.
 */
#include "gamesound/clips.h"

#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "cmn/bytes.h"
#include "cmn/systask.h"
#include "gamesound/clipvoice.h"
#include "gamesound/core.h"
#include "gamesound/mood.h"
#include "gamesound/soundlib.h"
#include "plat/files.h"
#include "win/files.h"

// The needed count must be at least one more than the highest index the random pickers draw: the
// usher's ri(0, 7) needs 8, and the organ's top clip 62 needs 63.
const ClipFamilyInfo ClipFamilies[CLIP_FAMILIES] = {
    {"ZZZ2PAA.BIG", "YYY2PAA.OFF", 1, 1, 114}, {"ZZZ2HCK.BIG", "YYY2HCK.OFF", 0, 0, 35},
    {"ZZZ2USH.BIG", "YYY2USH.OFF", 0, 0, 8},   {"ZZZ2VEN.BIG", "YYY2VEN.OFF", 0, 0, 38},
    {"ZZZ2BAL.BIG", "YYY2BAL.OFF", 1, 0, 7},   {"ZZZ2RAL.BIG", "YYY2RAL.OFF", 0, 0, 45},
    {"ZZZ2MUS.BIG", "YYY2MUS.OFF", 0, 0, 63},
};
ClipTables SoundData = {{}, {}, {}, {}, nullptr, 0, nullptr, 0, -1};
AnnouncerPickRecord AnnouncerPickState;
int32_t (*SOUND_PitcherHumanHook)() = nullptr;
int32_t (*SOUND_BatterHumanHook)() = nullptr;

namespace {
char Sfx[200] = "", Pa[200] = "";
char Path[260];

// Returns a shared buffer that the next call overwrites, so a caller that needs two paths at once
// must copy the first.
const char *path(bool pa, const char *name) {
    const char *folder = pa ? Pa : Sfx;
    snprintf(Path, sizeof Path, "%s%s%s", folder, folder[0] ? "\\" : "", name);
    return Path;
}

void warn(const char *p, const char *fault, const char *what) {
    char native[520];
    fprintf(stderr, "velmora: warning: %s %s; %s\n", plat_translatepath(p, native, sizeof native) ? native : p,
            fault, what);
}

int32_t hometeam() { return GameArea.status.teams[0]; }
int32_t ri(int32_t lo, int32_t hi) { return SOUND_RandomInclusive(lo, hi); }
int32_t rr(int32_t lo, int32_t hi) { return SOUND_RandomRange(lo, hi); }

// A clip aimed at a near point and, when follow is set, following it.
int32_t nearclip(int32_t family, int32_t index, int32_t patch, bool follow) {
    if (!AUDIO_ClipReady())
        return 0;
    int32_t p[3];
    SOUND_RandomNearPoint(p);
    AUDIO_ClipAimAt(127, p);
    if (CLIPS_Play(family, index, patch) < 0)
        return 0;
    // Set after the request, because AUDIO_ClipLoad clears the source.
    if (follow)
        AUDIO_ClipSetSource(p);
    return 0;
}

int32_t centred(int32_t family, int32_t index, int32_t volume) {
    if (!AUDIO_ClipReady())
        return 0;
    AUDIO_ClipSet3d(volume, 0x8000, 0);
    CLIPS_Play(family, index, 0);
    return 0;
}

bool pitcherhuman() { return SOUND_PitcherHumanHook && SOUND_PitcherHumanHook(); }
}  // namespace

void CLIPS_SetFolders(const char *sfx, const char *pa) {
    snprintf(Sfx, sizeof Sfx, "%s", sfx ? sfx : "");
    snprintf(Pa, sizeof Pa, "%s", pa ? pa : "");
}

int32_t CLIPS_Entry(const uint8_t *table, uint32_t tablebytes, uint32_t archivebytes, int32_t index,
                    uint32_t entry[2]) {
    if (!table || index < 0 || uint64_t(index + 1) * 8 > tablebytes)
        return 0;
    // Entry 2 occupies bytes 16 to 23 of the table, offset first and then size, both
    // little-endian.
    uint32_t offset = get_le32(table + 8 * index), size = get_le32(table + 8 * index + 4);
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
    // and could pass.
    if (size == 0 || uint64_t(offset) + size > archivebytes)
        return 0;
    entry[0] = offset;
    entry[1] = size;
    return 1;
}

int32_t CLIPS_FirstBad(const uint8_t *table, uint32_t tablebytes, uint32_t archivebytes, int32_t count) {
    uint32_t entry[2];
    for (int32_t i = 0; i < count; ++i)
        if (!CLIPS_Entry(table, tablebytes, archivebytes, i, entry))
            return i;
    return -1;
}

int32_t CLIPS_Play(int32_t family, int32_t index, int32_t patch) {
    if (family < 0 || family >= CLIP_FAMILIES || !SoundData.table[family])
        return -1;
    uint32_t entry[2];
    // Checked again at play time, because index may lie beyond the needed count that was verified
    // at load.
    if (!CLIPS_Entry(static_cast<const uint8_t *>(SoundData.table[family]), SoundData.tablebytes[family],
                     SoundData.archivebytes[family], index, entry))
        return -1;
    return AUDIO_ClipLoad(SoundData.archivepath[family], entry, patch);
}

void SOUND_ResetAnnouncerPicks() { memset(AnnouncerPickState.clip, 0, sizeof AnnouncerPickState.clip); }

void SOUND_LoadBanksNow() {
    AUDIO_ClipOptsInit();
    AUDIO_ClipReset();
    SoundRecords.effectsbank = int8_t(AudioState.bank);
    SOUND_FillRecord(&SoundRecords.crowd);
    SoundRecords.lastcrowd = -1;
    SoundClock = 0;
    CrowdMood.level = 0;
    memset(AnnouncerPickState.group, 0, sizeof AnnouncerPickState.group);
    SOUND_PickStandPoint();
    SOUND_ClearQueue();
    SOUND_ResetAnnouncerPicks();
    CrowdMood.ticktime = CrowdMood.lastreaction = int32_t(SoundClock);
    addsystemtask(SOUND_RunQueue, 0, 0);
    // The sound random generator was seeded by the audio module's entry.
    ClipTables &d = SoundData;
    d.crowdbank = SoundLib.loadcrowdbank(&d.crowdbankbytes);
    const char *crowdname = path(false, "zcrowd.orc");
    d.crowdfile = SoundLib.loadfile(crowdname, &d.crowdbytes);
    if (!d.crowdfile)
        warn(crowdname, "is missing or empty", "the crowd stays silent");
    for (int32_t f = 0; f < CLIP_FAMILIES; ++f) {
        const ClipFamilyInfo &info = ClipFamilies[f];
        d.table[f] = nullptr;
        const char *tp = path(info.tableinpa, info.table);
        // Copied out of the shared path buffer before the archive's path is built in it.
        char tablename[260];
        snprintf(tablename, sizeof tablename, "%s", tp);
        uint32_t bytes = 0;
        void *table = SoundLib.loadfile(tablename, &bytes);
        snprintf(d.archivepath[f], sizeof d.archivepath[f], "%s", path(info.archiveinpa, info.archive));
        uint32_t archive = SoundLib.filesize(d.archivepath[f]);
        const char *off = nullptr;
        char why[96];
        int32_t bad = -1;
        // The first failing test supplies the reason; each comma expression formats why and then
        // yields it. A CLIP_PAA table of 800 bytes holds 100 clips of the 114 needed, and an
        // archive size of 0 already fails at clip 0.
        if (!table)
            off = "is missing or empty";
        else if (bytes < 8u * uint32_t(info.needed))
            off = (snprintf(why, sizeof why, "holds %u clips of the %d needed", bytes / 8, info.needed), why);
        else if ((bad = CLIPS_FirstBad(static_cast<const uint8_t *>(table), bytes, archive, info.needed)) >= 0)
            off = (snprintf(why, sizeof why, "has clip %d outside its archive (%u bytes)", bad, archive), why);
        if (off) {
            warn(table ? tablename : tablename, off, "those ballpark clips are left out");
            SoundLib.freefile(table);
            continue;
        }
        d.table[f] = table;
        d.tablebytes[f] = bytes;
        d.archivebytes[f] = archive;
    }
    d.crowdbankid = -1;
    if (d.crowdbank) {
        int8_t id = -1;
        if (SoundLib.bankadd(&id, d.crowdbank, d.crowdbankbytes) >= 0)
            d.crowdbankid = id;
    }
    for (TrackedVoice &t : SoundRecords.tracked)
        t.handle = -1;
    AUDIO_ClipSetSource(nullptr);
}

void SOUND_FreeBanksNow() {
    // Stopped first, so that no queued event requests a clip while the tables are being freed.
    removesystemtask(SOUND_RunQueue);
    SoundLib.crowdshutdown();
    ClipTables &d = SoundData;
    // The bank is taken out of use before the memory it was added from is freed below.
    if (d.crowdbankid >= 0)
        SoundLib.bankremove(d.crowdbankid);
    d.crowdbankid = -1;
    // Pointers are cleared with their blocks, so a failed load in the next
    // game is never taken for a loaded one.
    SoundLib.freefile(d.crowdfile);
    d.crowdfile = nullptr;
    SoundLib.freefile(d.crowdbank);
    d.crowdbank = nullptr;
    for (int32_t f = CLIP_MUS; f >= 0; --f) {
        SoundLib.freefile(d.table[f]);
        d.table[f] = nullptr;
    }
    AUDIO_ClipCancelPending();
    SoundLib.clipbankfree();
    AUDIO_ClipReset();
}

// Makes up to eight draws for an unused group, then up to nine for an unused clip within it, so
// the loops end but a repeat remains possible. Clip marks last until SOUND_ResetAnnouncerPicks;
// group marks last until a search finds no unused group, or until the next load.
int32_t SOUND_PickAnnouncerClip() {
    // Here hi is one past a group's last clip, so group 1 is clips 11 to 24. The final 108 equals
    // the size of the clip array, so rr must not return its upper bound.
    static const int32_t lo[4] = {0, 11, 25, 67}, hi[4] = {11, 25, 67, 108};
    AnnouncerPickRecord &a = AnnouncerPickState;
    int32_t group = 0;
    bool fresh = false;
    for (int32_t t = 0; t < 8 && !fresh; ++t) {
        group = SOUND_Random(4);
        fresh = !a.group[group];
        a.group[group] = 1;
    }
    if (!fresh) {
        memset(a.group, 0, sizeof a.group);
        a.group[group] = 1;
    }
    int32_t clip = 0;
    for (int32_t d = 0; d < 9; ++d) {
        clip = rr(lo[group], hi[group]);
        if (!a.clip[clip])
            break;
    }
    a.clip[clip] = 1;
    return clip;
}

int32_t SOUND_PlayAnnouncerNow() {
    if (!AUDIO_ClipReady())
        return 0;
    // Picked after the voice test, so a busy voice uses up no clip.
    int32_t clip = SOUND_PickAnnouncerClip();
    AUDIO_ClipSet3d(64, 0x8000, 0);
    // Replaces the volume scaled by SOUND_ByCrowd, which AUDIO_ClipSet3d has just stored, with one
    // scaled by SOUND_ByEffects.
    AUDIO_ClipSetVolume(64);
    return CLIPS_Play(CLIP_PAA, clip, 0) >= 0 ? 1 : 0;
}

int32_t SOUND_PlayPaClip(int32_t index) {
    if (!AUDIO_ClipReady())
        return 0;
    AUDIO_ClipSet3d(64, 0x8000, 0);
    AUDIO_ClipSetVolume(64);
    return CLIPS_Play(CLIP_PAA, index, 0) >= 0 ? 1 : 0;
}

int32_t SOUND_TeamHeckleA(int32_t, int32_t) {
    if (hometeam() > 30)
        return 0;
    return nearclip(CLIP_HCK, hometeam(), 0, true);
}
int32_t SOUND_TeamHeckleB(int32_t, int32_t) {
    if (hometeam() > 30)
        return 0;
    return nearclip(CLIP_HCK, hometeam(), 1 + SOUND_Random(2), true);
}
int32_t SOUND_HeckleA(int32_t, int32_t) {
    // Separate declarations fix the order of the two random draws, which function arguments would
    // leave open.
    int32_t clip = ri(30, 34), patch = rr(3, 6);
    return nearclip(CLIP_HCK, clip, patch, true);
}
int32_t SOUND_HeckleB(int32_t, int32_t) {
    int32_t clip = ri(30, 34), patch = SOUND_Random(3);
    return nearclip(CLIP_HCK, clip, patch, true);
}
int32_t SOUND_UsherCall(int32_t, int32_t) { return nearclip(CLIP_USH, ri(0, 7), 0, false); }
int32_t SOUND_VendorCall(int32_t, int32_t) {
    if (AUDIO_ClipReady()) {
        bool own = hometeam() == 27;
        // Team 27 has clip 0 to itself with patches 0 to 3; the other teams share clips 1 to 37
        // with patches 0 to 2.
        int32_t clip = own ? 0 : ri(1, 37), patch = own ? SOUND_Random(4) : SOUND_Random(3);
        int32_t p[3];
        SOUND_RandomNearPoint(p);
        AUDIO_ClipAimAt(127, p);
        // Must follow the aim, which resets the bend to 64.
        AUDIO_ClipSetBend(rr(48, 80));
        if (CLIPS_Play(CLIP_VEN, clip, patch) >= 0)
            AUDIO_ClipSetSource(p);
    }
    return ri(1500, 3000);
}
int32_t SOUND_BallparkClip(int32_t, int32_t) {
    centred(CLIP_BAL, ri(0, 2), 127);
    // With a human pitcher, an usher call follows about half the time after a random delay, even
    // when the announcement itself found the voice busy.
    if (SOUND_Random(2) == 0 && pitcherhuman())
        SOUND_QueueEvent(rr(200, 1000), SOUND_UsherCall, 0, 0, 0);
    return 0;
}
int32_t SOUND_BallparkClipLate(int32_t, int32_t) { return centred(CLIP_BAL, ri(3, 6), 127); }
int32_t SOUND_RallyClip(int32_t first, int32_t last) { return centred(CLIP_RAL, ri(first, last), 110); }
int32_t SOUND_OrganTune(int32_t group, int32_t) {
    static const int32_t lo[8] = {0, 53, 26, 8, 53, 17, 39, 53}, hi[8] = {7, 62, 38, 16, 62, 25, 52, 62};
    // Masking keeps the index inside the tables, so group 9 reads entry 1. Entries 1, 4 and 7
    // share clips 53 to 62, and here hi is itself a clip of the group.
    int32_t g = group & 7;
    int32_t clip = ri(lo[g], hi[g]);
    if (!AUDIO_ClipReady())
        return 0;
    AUDIO_ClipSet3d(32, 0x8000, 0);
    AUDIO_ClipSetVolume(32);
    CLIPS_Play(CLIP_MUS, clip, 0);
    return 0;
}
int32_t SOUND_RallyPick(int32_t, int32_t) {
    if (CrowdMood.ralliesoff)
        return 0;
    switch (SOUND_Random(3)) {
    case 0: {
        int32_t innings = GameArea.status.innings ? GameArea.status.innings : 9;
        // In inning 4 of 9, 5 * 4 / 9 is 2 and clip 32 is chosen; inning 12 would give 36 and is
        // held at 35. A game length of 0 counts as 9, which also keeps the division defined.
        int32_t v = 30 + 5 * GameArea.status.inning / innings;
        v = v < 30 ? 30 : v > 35 ? 35 : v;
        return SOUND_RallyClip(v, v);
    }
    case 1: return SOUND_RallyClip(36, 37);
    default: return SOUND_RallyClip(40, 41);
    }
}
int32_t SOUND_TeamRally(int32_t, int32_t) {
    if (SOUND_Random(2) == 0) {
        if (hometeam() <= 30)
            SOUND_RallyClip(hometeam(), hometeam());
        return 0;
    }
    return SOUND_RallyPick();
}
int32_t SOUND_RallyOrChargeNow(int32_t, int32_t) {
    if (SOUND_Random(4) == 0)
        return SOUND_RallyPick();
    return SOUND_RallyClip(40, 41);
}
int32_t SOUND_RallyClip43(int32_t, int32_t) { return SOUND_RallyClip(43, 43); }
