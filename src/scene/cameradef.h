// The camera definitions: the records that say where each automatic camera
// stands, what it looks at and how fast it moves, the phase table that names
// the record of each camera mode and view choice, and the numbered cameras
// game code asks for by name. Both files are untrusted: every word is checked
// once as it is read, so the controller behind this can trust the table.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t CAMERA_MAXDEFS = 120;
constexpr int32_t CAMERA_DEFBYTES = 288;
constexpr int32_t CAMERA_PHASEWORDS = 84;
constexpr int32_t CAMERA_PHASEBYTES = 4 * CAMERA_PHASEWORDS;
constexpr int32_t CAMERA_SUBJECTS = 28;      // subjects 1..28; 0 is none
constexpr int32_t CAMERA_EYEMODES = 12;      // eye modes 0..11
constexpr int32_t CAMERA_LOOKMODES = 13;     // yaw and pitch modes 0..12
constexpr int32_t CAMERA_NAMED = 89;         // named cameras 1..89; 0 none

// Subjects a definition refers to by number.
enum : int32_t {
    SUBJ_NONE = 0, SUBJ_BALL = 1, SUBJ_CATCHPOINT = 2, SUBJ_SPAREPOINT = 3, SUBJ_HOLDER = 4,
    SUBJ_PITCHER = 5, SUBJ_BATTER = 6, SUBJ_CATCHER = 7, SUBJ_FIRST = 8, SUBJ_SECOND = 9, SUBJ_THIRD = 10,
    SUBJ_LEFT = 11, SUBJ_CENTRE = 12, SUBJ_RIGHT = 13, SUBJ_THROWTARGET = 14, SUBJ_THROWER = 15,
    SUBJ_ONDECK = 16, SUBJ_REACH1 = 17, SUBJ_REACH2 = 18, SUBJ_REACH3 = 19, SUBJ_PRETHROWER = 20,
    SUBJ_GROUND = 21, SUBJ_MARKER = 22, SUBJ_UNUSED1 = 23, SUBJ_UNUSED2 = 24, SUBJ_DUGOUT = 25,
    SUBJ_CONTROLLED = 26, SUBJ_SHORTSTOP = 27, SUBJ_PREVEYE = 28,
};

// Motion types of an eye axis or an angle.
enum : int32_t {
    MOT_SNAP = 0, MOT_SPRING = 1, MOT_APPROACH = 2, MOT_CUTSPRING = 3, MOT_CUTAPPROACH = 4,
    MOT_ONCEHOLD = 5, MOT_STEP = 6, MOT_ONCESTEP = 7, MOT_SNAP8 = 8, MOT_HOLD = 9,
};

// One definition as stored: 64 little-endian words, then the name. Positions
// are field units, angles 65536 a turn, factors and rates 16.16.
struct CameraDef {
    int32_t eyevalue[3];        // 0x00
    int32_t eyefactor[3];       // 0x0C, 16.16
    int32_t refpoint[3];        // 0x18
    int32_t anchor;             // 0x24 subject
    int32_t eyemode[3];         // 0x28
    int32_t look1, look2;       // 0x34 subjects
    int32_t lookpoint[3];       // 0x3C; zoom look modes: frame half-size, nearest, farthest
    int32_t yawvalue, pitchvalue;   // 0x48
    int32_t yawmode, pitchmode;     // 0x50
    int32_t eyepart, anglepart;     // 0x58: 0 keep, 1 on and blended, else on unblended
    int32_t blendrate;          // 0x60, -1 none
    int32_t eyeaccmin[3];       // 0x64, 16.16
    int32_t eyeaccmax[3];       // 0x70, 16.16; also the step rate and the spring's stiffness
    int32_t eyevelmin[3];       // 0x7C, 16.16
    int32_t eyevelmax[3];       // 0x88, 16.16; also the spring's damping
    int32_t eyeleastx, eyeleasty;   // 0x94
    int32_t limitcz, limitcx;   // 0x9C
    int32_t eyegreatesty, eyegreatestz;   // 0xA4
    int32_t angaccmin[2], angaccmax[2];   // 0xAC yaw, pitch
    int32_t angvelmin[2], angvelmax[2];   // 0xBC
    int32_t bandlo[2], bandhi[2];         // 0xCC yaw, pitch
    int32_t limitradius, limitdepth;      // 0xDC
    int32_t motion[5];          // 0xE4 eye x, y, z, yaw, pitch
    int32_t reserved;           // 0xF8
    int32_t zoom;               // 0xFC, 16.16, multiplies the lens
    char name[32];              // 0x100, NUL-terminated
};
static_assert(sizeof(CameraDef) == CAMERA_DEFBYTES);
static_assert(offsetof(CameraDef, anchor) == 0x24 && offsetof(CameraDef, look1) == 0x34);
static_assert(offsetof(CameraDef, yawmode) == 0x50 && offsetof(CameraDef, blendrate) == 0x60);
static_assert(offsetof(CameraDef, eyeleastx) == 0x94 && offsetof(CameraDef, angaccmin) == 0xAC);
static_assert(offsetof(CameraDef, bandlo) == 0xCC && offsetof(CameraDef, limitradius) == 0xDC);
static_assert(offsetof(CameraDef, motion) == 0xE4 && offsetof(CameraDef, zoom) == 0xFC);
static_assert(offsetof(CameraDef, name) == 0x100);

// The names of the named cameras, index 1..89 (index 0 is empty).
extern const char *const CameraNames[CAMERA_NAMED + 1];
// The seven zone cameras by zone 0..6.
extern const char *const CameraZoneNames[7];

// Decodes and checks one stored record: out-of-range subjects read as none,
// out-of-range modes as mode 0, the name is ended within its 32 bytes.
void CAMERA_DecodeDef(const uint8_t *bytes, CameraDef *out);
// Reads a definition file image into out (room for cap records): the
// number of records taken, at most cap; *total gets size / 288.
int32_t CAMERA_ReadDefs(const uint8_t *image, uint32_t size, CameraDef *out, int32_t cap, int32_t *total);
// Reads a phase file image into the 84 words: 1, or 0 when it is shorter
// than 336 bytes (the words are then left alone).
int32_t CAMERA_ReadPhases(const uint8_t *image, uint32_t size, int32_t words[CAMERA_PHASEWORDS]);
// Every entry 1..83 that is negative or not below count becomes fallback;
// answers how many were replaced.
int32_t CAMERA_CheckPhases(int32_t words[CAMERA_PHASEWORDS], int32_t count, int32_t fallback);

// The loaded table: the phase words, the records in their block and the
// current-record copy the controller works on.
struct CameraTable {
    int32_t phases[CAMERA_PHASEWORDS];
    CameraDef *block;                       // the block named "zgamecam.def", null when not loaded
    CameraDef *slots[CAMERA_MAXDEFS + 1];   // ended by a null
    CameraDef current;                      // the copy the controller evaluates and may change
    int32_t currentnumber;                  // -1 none
    int32_t reload;                         // refill the copy at the next load even while locked
    int32_t locked;
    int32_t phasesloaded;
    int32_t contest;                        // the phase rows come from the contest's file
};
extern CameraTable CameraDefs;

// Loads the phase file ("zderbcam.pha" in the home-run contest, else
// "zgamecam.pha") unless it is loaded, then the definitions. A missing file
// is a broken install and ends the program through MAIN_FatalExit; a short
// phase file is refused the same way.
void CAMERA_LoadPhases();
void CAMERA_LoadDefs();
// Frees the definitions and clears the phase-loaded flag.
void CAMERA_FreeDefs();
int32_t CAMERA_DefCount();
// The first definition of exactly that name (case-sensitive), or -1.
int32_t CAMERA_Find(const char *name);
// The phase entry of mode 1..5 and view choice v (0..11): a definition number.
int32_t CAMERA_PhaseEntry(int32_t mode, int32_t choice);
// -1 forgets the copy and answers null; other negative numbers read as 0.
// The copy is refilled when the number changes and the camera is unlocked,
// or when the reload flag is set; it is null while no such record exists.
CameraDef *CAMERA_LoadCurrent(int32_t number);
void CAMERA_Lock();
void CAMERA_Unlock();
