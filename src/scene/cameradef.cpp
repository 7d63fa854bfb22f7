/*
 * Loads the camera definitions and the phase table that maps a mode and a view choice to a
 * definition number. CAMERA_LoadPhases reads the phase file and then calls CAMERA_LoadDefs, which
 * decodes the definitions into one block, points the slots at them and repairs phase words that
 * are out of range. Callers look up a number by name or phase, and CAMERA_LoadCurrent copies that
 * definition into CameraDefs.current, where it can be changed without touching the table. The lock
 * and reload marks in CameraDefs decide when that copy may be replaced.
 */
#include "scene/cameradef.h"

#include <cstring>

#include "ballgame/filewarn.h"
#include "ballgame/gamestate.h"
#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "shell/paths.h"
#include "win/files.h"
#include "win/quiet.h"

// The position is the number of the named camera, and 0 means none. Code elsewhere uses the
// numbers directly, as CAMERA_ForThrow does with 5 to 17, so entries must keep their places.
const char *const CameraNames[CAMERA_NAMED + 1] = {
    "",
    "Pick1st", "pickoff1stb", "Pick2nd", "Pick3rd", "Close1st", "close1stSS2nd", "close1stbunt", "Close2nd",
    "outfieldright", "outfieldcenter", "outfieldleft", "Close3rd", "throw3left", "throw3center", "throw3right",
    "closehomeleft", "CloseHome", "Strikeout B", "Strikeout", "Homerun", "Walk1st", "WalkHome", "pitchercam",
    "BatterHome", "BatterHome2", "BatterAway", "BatterAway2", "DerbyHRLeft", "DerbyHRCenter", "DerbyHRRight",
    "FaceBatR", "FacePit1", "FacePit2", "FacePit3", "FaceBatL", "FaceFld1", "FaceBat3", "BallCam",
    "FirstBlood1", "FirstBlood2", "FirstBlood3", "TrackHRCam1", "Foul3rdBase", "Foul1stBase", "FoulDeepRight",
    "FoulDeepLeft", "FoulGrndLeft1", "FoulGrndRight1", "HRZipPast1L", "HRZipPast1R", "HRJustShort1R",
    "HRJustShort1L", "Home Run02", "Home Run03", "BlimpCam1", "BlimpCam2", "BlimpCam3", "NewCam77", "NewCam78",
    "NewCam79", "NewCam80", "NewCam81", "NewCam85", "NewCam86", "FielderFocus1", "FielderFocus2", "FlyingCam",
    "CFLowLookAtWall", "CFLowLookAtHome", "CFHiLookAtHome", "TweenCam1", "TweenCam2", "FidgetL1", "FidgetR1",
    "FidgetLR1", "PitcherK1", "PitcherK2", "PitcherK3", "BatterKR1", "BatterKL1", "GSTeamCam", "GSTeamCam2",
    "GSPlayerCam", "FlyIn31", "FlyIn32", "FlyIn33", "FlyIn41", "FlyIn42", "FlyIn43",
};

// Indexed by the result of CAMERA_ZoneOf, so the order must match its return values.
const char *const CameraZoneNames[7] = {"InfieldLocked",   "LeftfieldLocked", "CenterfieldLocked",
                                        "RightfieldLocked", "FoulleftLocked", "FoulbackLocked",
                                        "FoulrightLocked"};

CameraTable CameraDefs = {.currentnumber = -1};

namespace {

const char *const DefFile = "zgamecam.def";

// Values from the file that are out of range become SUBJ_NONE; the upper limit itself is accepted,
// unlike in mode below.
int32_t subject(int32_t s) { return s >= 0 && s <= CAMERA_SUBJECTS ? s : SUBJ_NONE; }
int32_t mode(int32_t m, int32_t count) { return m >= 0 && m < count ? m : 0; }

// The whole file in a block of its own, or a fatal exit naming it.
void *loadwhole(const char *file, uint32_t *size) {
    void *image = withabortonerror(0, [&] { return loadfileadrquiet(PATH_Data(file), MEM_HIGH); });
    if (!image) {
        ERROR_SITE("scene\\cameradef", "loadwhole");
        MAIN_FatalExit("The camera file %s is missing or unreadable: the install is broken\n", file);
        return nullptr;
    }
    *size = LastLoadSize;
    return image;
}

}  // namespace

// Decodes one little-endian record: 64 words, then a name of 32 bytes at offset 256. The words are
// copied in one piece, so the first 256 bytes of CameraDef must be 32-bit fields in file order.
void CAMERA_DecodeDef(const uint8_t *bytes, CameraDef *out) {
    int32_t words[64];
    for (int32_t i = 0; i < 64; ++i) words[i] = int32_t(get_le32(bytes + 4 * i));
    memcpy(out, words, sizeof words);
    memcpy(out->name, bytes + 256, 32);
    // The name may fill all its bytes in the file; the forced terminator keeps strcmp in
    // CAMERA_Find inside the field.
    out->name[31] = 0;
    out->anchor = subject(out->anchor);
    out->look1 = subject(out->look1);
    out->look2 = subject(out->look2);
    for (int32_t &m : out->eyemode) m = mode(m, CAMERA_EYEMODES);
    out->yawmode = mode(out->yawmode, CAMERA_LOOKMODES);
    out->pitchmode = mode(out->pitchmode, CAMERA_LOOKMODES);
}

// Decodes at most cap records and returns how many. The total reports how many whole records the
// file holds, so the caller can tell that some were left out; a partial record at the end is not
// counted.
int32_t CAMERA_ReadDefs(const uint8_t *image, uint32_t size, CameraDef *out, int32_t cap, int32_t *total) {
    uint32_t count = image ? size / CAMERA_DEFBYTES : 0;
    *total = int32_t(count > 0x7FFFFFFF ? 0x7FFFFFFF : count);
    int32_t taken = count < uint32_t(cap) ? int32_t(count) : cap;
    for (int32_t i = 0; i < taken; ++i) CAMERA_DecodeDef(image + size_t(i) * CAMERA_DEFBYTES, &out[i]);
    return taken;
}

int32_t CAMERA_ReadPhases(const uint8_t *image, uint32_t size, int32_t words[CAMERA_PHASEWORDS]) {
    // A short file leaves the words untouched; bytes beyond the table are ignored.
    if (!image || size < uint32_t(CAMERA_PHASEBYTES)) return 0;
    for (int32_t i = 0; i < CAMERA_PHASEWORDS; ++i) words[i] = int32_t(get_le32(image + 4 * i));
    return 1;
}

int32_t CAMERA_CheckPhases(int32_t words[CAMERA_PHASEWORDS], int32_t count, int32_t fallback) {
    int32_t replaced = 0;
    // Word 0 is skipped because CAMERA_PhaseEntry starts at word 1, so it is no definition number.
    for (int32_t i = 1; i < CAMERA_PHASEWORDS; ++i)
        if (words[i] < 0 || words[i] >= count) {
            words[i] = fallback;
            ++replaced;
        }
    return replaced;
}

void CAMERA_LoadPhases() {
    CameraTable &t = CameraDefs;
    // One load serves until CAMERA_FreeDefs clears the mark; a change between game and contest has
    // no effect before that.
    if (t.phasesloaded) return;
    t.contest = GameArea.status.contest != 0;
    const char *file = t.contest ? "zderbcam.pha" : "zgamecam.pha";
    uint32_t size = 0;
    void *image = loadwhole(file, &size);
    if (!image) return;
    int32_t words[CAMERA_PHASEWORDS];
    int32_t read = CAMERA_ReadPhases(static_cast<const uint8_t *>(image), size, words);
    // The words are already copied out, so the file image is released before the result is tested
    // and neither path leaks it.
    purgememadr(image);
    if (!read) {
        ERROR_SITE("scene\\cameradef", "CAMERA_LoadPhases");
        MAIN_FatalExit("The camera file %s is refused: %u bytes, shorter than its %d\n", file, size,
                       CAMERA_PHASEBYTES);
        return;
    }
    // The phases must be in place before CAMERA_LoadDefs, which checks them against the
    // definitions it finds.
    memcpy(t.phases, words, sizeof words);
    t.phasesloaded = 1;
    CAMERA_LoadDefs();
}

void CAMERA_LoadDefs() {
    CameraTable &t = CameraDefs;
    CAMERA_FreeDefs();
    // CAMERA_FreeDefs has just cleared this mark, though the phase words themselves are still
    // held.
    t.phasesloaded = 1;
    uint32_t size = 0;
    void *image = loadwhole(DefFile, &size);
    if (!image) return;
    const uint8_t *bytes = static_cast<const uint8_t *>(image);
    int32_t total = 0;
    uint32_t count = size / CAMERA_DEFBYTES;
    if (count > uint32_t(CAMERA_MAXDEFS)) count = CAMERA_MAXDEFS;
    // The block is sized by the file's records, so a CameraDef must not be larger than
    // CAMERA_DEFBYTES.
    if (count) t.block = static_cast<CameraDef *>(reservememadr(DefFile, int32_t(count * CAMERA_DEFBYTES), 0));
    int32_t taken = t.block ? CAMERA_ReadDefs(bytes, size, t.block, int32_t(count), &total) : 0;
    purgememadr(image);
    if (total > CAMERA_MAXDEFS)
        GAME_FileWarning("camera file %s holds %d definitions; the first %d are used", DefFile, total,
                         CAMERA_MAXDEFS);
    // The slots after the last definition stay null from CAMERA_FreeDefs, and that null ends the
    // searches.
    for (int32_t i = 0; i < taken; ++i) t.slots[i] = &t.block[i];
    int32_t fallback = CAMERA_Find("RevSpec1");
    int32_t replaced = CAMERA_CheckPhases(t.phases, taken, fallback < 0 ? 0 : fallback);
    if (replaced)
        GAME_FileWarning("camera phase file %s names %d definitions that %s does not hold; \"RevSpec1\" stands in",
                         t.contest ? "zderbcam.pha" : "zgamecam.pha", replaced, DefFile);
    t.currentnumber = -1;
    t.reload = 0;
}

void CAMERA_FreeDefs() {
    CameraTable &t = CameraDefs;
    if (t.block) purgememadr(t.block);
    t.block = nullptr;
    // The slots point into the block just released, so they have to go with it.
    memset(t.slots, 0, sizeof t.slots);
    t.currentnumber = -1;
    t.phasesloaded = 0;
}

int32_t CAMERA_DefCount() {
    int32_t n = 0;
    while (n < CAMERA_MAXDEFS && CameraDefs.slots[n]) ++n;
    return n;
}

// Compares names exactly, including case, and returns the first match, so a later duplicate is not
// reached. A null name or no match gives -1.
int32_t CAMERA_Find(const char *name) {
    if (!name) return -1;
    for (int32_t i = 0; i < CAMERA_MAXDEFS && CameraDefs.slots[i]; ++i)
        if (strcmp(CameraDefs.slots[i]->name, name) == 0) return i;
    return -1;
}

int32_t CAMERA_PhaseEntry(int32_t mode, int32_t choice) {
    // Twelve choices to a mode after the leading word: mode 1 with choice 3 reads word 1 + 12 + 3
    // = 16. Arguments out of range give definition 0.
    int32_t word = 1 + 12 * mode + choice;
    if (mode < 0 || choice < 0 || choice >= 12 || word >= CAMERA_PHASEWORDS) return 0;
    return CameraDefs.phases[word];
}

// Makes a definition current and returns the working copy, or null when there is none. The same
// number does not copy again, which keeps changes made to the copy; -1 drops the current one, and
// other negative numbers mean 0.
CameraDef *CAMERA_LoadCurrent(int32_t number) {
    CameraTable &t = CameraDefs;
    if (number == -1) {
        t.currentnumber = -1;
        return nullptr;
    }
    if (number < 0) number = 0;
    // The lock blocks a change of number, but a pending reload goes through even when locked.
    if ((number != t.currentnumber && !t.locked) || t.reload) {
        // A number past the end keeps the old definition and leaves a pending reload for the next
        // call.
        if (number >= CAMERA_DefCount()) return t.currentnumber >= 0 ? &t.current : nullptr;
        t.current = *t.slots[number];
        t.currentnumber = number;
        t.reload = 0;
    }
    return t.currentnumber >= 0 ? &t.current : nullptr;
}

void CAMERA_Lock() { CameraDefs.locked = 1; }
void CAMERA_Unlock() { CameraDefs.locked = 0; }
