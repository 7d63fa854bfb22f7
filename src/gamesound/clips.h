// The game's sound data for one ball game and the ballpark clip archives:
// seven families of clips (announcer, hecklers, usher, vendor, ballpark
// announcements, rallies, organ), each a ".BIG" archive of small bank images
// with an offset table of {offset, size} entries beside it. The tables come
// from files and are checked: an entry is used only when it lies in its
// table and its bytes lie inside its archive; a family whose table or
// archive is missing or short is switched off with a warning naming the file.
#pragma once
#include <cstdint>

enum ClipFamily : int32_t { CLIP_PAA, CLIP_HCK, CLIP_USH, CLIP_VEN, CLIP_BAL, CLIP_RAL, CLIP_MUS, CLIP_FAMILIES };
struct ClipFamilyInfo {
    const char *archive, *table;
    uint8_t archiveinpa, tableinpa;   // in the Audio\Pa folder, else Audio\Sfx
    int32_t needed;                   // entries the pickers index
};
extern const ClipFamilyInfo ClipFamilies[CLIP_FAMILIES];

// Entry i of a table of tablebytes bytes, when 8(i + 1) fits the table and
// the clip's bytes lie inside an archive of archivebytes: 1 with {offset,
// size} in entry, else 0.
int32_t CLIPS_Entry(const uint8_t *table, uint32_t tablebytes, uint32_t archivebytes, int32_t index,
                    uint32_t entry[2]);
// The first index below count that CLIPS_Entry refuses, or -1 when all pass.
int32_t CLIPS_FirstBad(const uint8_t *table, uint32_t tablebytes, uint32_t archivebytes, int32_t count);

struct ClipTables {
    void *table[CLIP_FAMILIES];   // null when the family is off
    uint32_t tablebytes[CLIP_FAMILIES];
    uint32_t archivebytes[CLIP_FAMILIES];
    char archivepath[CLIP_FAMILIES][272];
    void *crowdfile;
    uint32_t crowdbytes;
    void *crowdbank;
    uint32_t crowdbankbytes;
    int32_t crowdbankid;   // -1 none
};
extern ClipTables SoundData;
// The folders the families are read from, in the game's path form; set from
// the install's paths by the game sound's start.
void CLIPS_SetFolders(const char *sfx, const char *pa);

void SOUND_LoadBanksNow();
void SOUND_FreeBanksNow();
// Requests clip index of a family on the clip voice: the request id, or -1
// when the family is off, the entry is refused or the voice is busy.
int32_t CLIPS_Play(int32_t family, int32_t index, int32_t patch);

// The pickers: 0 when the voice was busy (and nothing plays), else as below.
int32_t SOUND_PickAnnouncerClip();
void SOUND_ResetAnnouncerPicks();
int32_t SOUND_PlayAnnouncerNow();                      // 1 when the clip was requested
int32_t SOUND_TeamHeckleA(int32_t = 0, int32_t = 0);
int32_t SOUND_TeamHeckleB(int32_t = 0, int32_t = 0);
int32_t SOUND_HeckleA(int32_t = 0, int32_t = 0);
int32_t SOUND_HeckleB(int32_t = 0, int32_t = 0);
int32_t SOUND_UsherCall(int32_t = 0, int32_t = 0);
int32_t SOUND_VendorCall(int32_t = 0, int32_t = 0);    // RI(1500, 3000), busy or not: it re-arms
int32_t SOUND_BallparkClip(int32_t = 0, int32_t = 0);
int32_t SOUND_BallparkClipLate(int32_t = 0, int32_t = 0);
int32_t SOUND_RallyClip(int32_t first, int32_t last);
int32_t SOUND_OrganTune(int32_t group, int32_t = 0);
int32_t SOUND_RallyPick(int32_t = 0, int32_t = 0);
int32_t SOUND_TeamRally(int32_t = 0, int32_t = 0);
int32_t SOUND_RallyOrChargeNow(int32_t = 0, int32_t = 0);
int32_t SOUND_RallyClip43(int32_t = 0, int32_t = 0);
int32_t SOUND_PlayPaClip(int32_t index);   // a public-address clip at the announcer's level, when the voice is free

struct AnnouncerPickRecord {
    int32_t clip[108];
    int32_t group[4];
};
extern AnnouncerPickRecord AnnouncerPickState;
// 1 when a person controls the pitcher (the batter); the controls above fill them.
extern int32_t (*SOUND_PitcherHumanHook)();
extern int32_t (*SOUND_BatterHumanHook)();
