/*
 * Starts the ball game's sounds and runs its queue of delayed callbacks. A placed play fills a
 * shared record, turns a world point into azimuth and distance, lowers the volume by distance and
 * by the player's option, and hands the record to SoundLib. Plays on the crowd record skip the
 * filling step, so that record has to be set up before the first of them. Each queue run counts
 * events down by the elapsed ticks; a callback's return value is its next delay and 0 frees the
 * slot, which is why play functions that double as callbacks return 0 instead of a handle.
 */
#include "gamesound/core.h"

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "cmn/fixmath.h"
#include "cmn/ticks.h"
#include "gamesound/clipvoice.h"
#include "gamesound/mood.h"
#include "gamesound/soundlib.h"
#include "ingame/gamehold.h"
#include "win/threads.h"
#include "ballgame/gamestate.h"

// Slots are not kept in time order: a run visits them by index, so two events due together fire in
// slot order.
SoundEvent SoundEventQueue[SOUND_QUEUESLOTS];
uint32_t SoundClock;
// The -1 values mark no effects bank, no last crowd play and two idle tracked voices; a zero there
// would pass for a real handle.
GameSoundRecords SoundRecords = {-1, {}, {}, {}, {}, -1, {{-1, 0}, {-1, 0}}, {}};

namespace {
// Clearing the queue leaves this counter alone, so an id kept from before a clear does not match
// the next event queued.
uint32_t LastId;
int32_t cap127(int32_t v) { return v > 127 ? 127 : v < 0 ? 0 : v; }
bool held() { return STATLINE_GameHeld() != 0; }
}  // namespace

// 65536 stands for 1.0. With b = 32768, a = 101 gives 50.5 and rounds to 51. The 64-bit product
// keeps large inputs from overflowing.
int32_t SOUND_OptionProduct(int32_t a, uint32_t b) { return int32_t((int64_t(a) * int64_t(b) + 0x8000) >> 16); }
int32_t SOUND_ByEffects(int32_t volume) { return SOUND_OptionProduct(volume, AudioOptions->effects); }
int32_t SOUND_Is3D() { return AudioOptions->sound3d ? 1 : 0; }
// With the option at 65536, a volume of 96 comes out as 32 with 3D sound and 48 without.
int32_t SOUND_ByCrowd(int32_t volume) {
    return SOUND_OptionProduct(volume, AudioOptions->crowd) / (SOUND_Is3D() ? 3 : 2);
}

// Defaults go in first, so callers must set patch, volume and position after this call.
void SOUND_FillRecord(SndPlayOpts *record) {
    SNDplaysetdef(record);
    record->bank = SoundRecords.effectsbank;
    // The park's reverb is the mixer's own here, not the 3D hardware's, so
    // the game's sounds send to it with 3D sound or without.
    record->fxlevel0 = SOUND_EFFECTLEVEL;
}

int32_t SOUND_Position(SndPlayOpts *record, const int32_t point[3]) {
    SoundListener view = SOUND_Listener();
    Vec3 d{point[0] - view.eye[0], point[1] - view.eye[1], point[2] - view.eye[2]};
    int32_t distance = length3d(d);
    // The 16-bit cast lets bearing plus heading wrap round the circle. Elevation and volume stay
    // as they were; the caller gets the distance to work out the volume.
    record->azimuth = uint16_t(angatan2(d.x, d.z) + view.heading);
    record->use3d = 1;
    return distance;
}

// Volume falls as 50/d, with d in steps of 16 units and -1 meaning no falloff. At distance 1600, d
// is 100 and 127 becomes 63; up to d = 50 the result would reach or exceed the input, so the input
// is returned.
int32_t AUDIO_DistanceVolume(int32_t volume, int32_t distance) {
    if (distance == -1)
        return volume;
    int32_t d = distance / 16;
    if (d <= 0)
        return volume;
    int32_t v = int32_t(int64_t(volume) * 50 / d);
    return v > volume ? volume : v < 0 ? 0 : v;
}

// Returns the first column whose running sum passes the draw: weights 5, 3, 2 and a draw of 6 give
// column 1. A row that sums too low falls through to the count n.
int32_t SOUND_PickWeighted(const int32_t *table, int32_t row) {
    int32_t n = table[0];
    int32_t r = SOUND_Random(10), sum = 0;
    const int32_t *w = table + 1 + 3 * row;
    for (int32_t i = 0; i < 3; ++i) {
        sum += w[i];
        if (sum > r)
            return i;
    }
    return n;
}

// Slides the range with the crowd level: about a to b at level 0, exactly c to d at level 511. The
// shift by 9 divides by 512, so the quiet end can fall one short of a or b.
int32_t SOUND_LevelRange(int32_t a, int32_t b, int32_t c, int32_t d) {
    int32_t e = 511 - CrowdMood.level;
    int32_t lo = c + ((a - c) * e >> 9), hi = d + ((b - d) * e >> 9);
    return SOUND_RandomRange(lo, hi);
}

void SOUND_ClearQueue() {
    for (SoundEvent &e : SoundEventQueue)
        e = SoundEvent{};
}

int32_t SOUND_QueueEvent(int32_t delay, SoundCallback callback, int32_t arg1, int32_t arg2, int32_t spare) {
    for (SoundEvent &e : SoundEventQueue) {
        if (e.used)
            continue;
        e = SoundEvent{delay, -1, ++LastId, callback, arg1, arg2, spare};
        // Counting restarts at 1, so 0 is not handed out either.
        if (e.id == uint32_t(-1))   // -1 means refused
            e.id = LastId = 1;
        return int32_t(e.id);
    }
    return -1;
}

// Goes by the id alone. An id that is no longer queued, or the -1 of a refused event, matches
// nothing.
int32_t SOUND_CancelByTime(int32_t id, int32_t) {
    for (SoundEvent &e : SoundEventQueue)
        if (e.used && e.id == uint32_t(id))
            e = SoundEvent{};
    return 0;
}

int32_t SOUND_CancelByCallback(SoundCallback callback) {
    for (SoundEvent &e : SoundEventQueue)
        if (e.used && e.callback == callback)
            e = SoundEvent{};
    return 0;
}

int32_t SOUND_FlushCallback(SoundCallback callback) {
    for (SoundEvent &e : SoundEventQueue) {
        if (!e.used || e.callback != callback)
            continue;
        // The slot is freed before the call, so the callback may queue into it. The return value
        // is dropped here, so a flushed event does not re-arm.
        SoundEvent copy = e;
        e = SoundEvent{};
        copy.callback(copy.arg1, copy.arg2);
    }
    return 0;
}

uint32_t SOUND_RunQueue(uint32_t, uint32_t elapsed) {
    ++SoundClock;
    // Read once for the whole pass: a callback that changes the hold takes effect on the next run.
    // While held, events other than the crowd tick keep their remaining delay.
    bool hold = CrowdMood.hold != 0;
    for (SoundEvent &e : SoundEventQueue) {
        if (!e.used)
            continue;
        if (hold && e.callback != SOUND_CrowdTick)
            continue;
        // An event that a callback puts in a later slot is reached in this same pass and loses the
        // elapsed time too; one put in an earlier slot waits for the next run.
        e.delay -= int32_t(elapsed);
        if (e.delay > 0 || !e.callback)
            continue;
        if (!hold && issurfacelocked())
            continue;   // a due event waits for a run with the surface free
        int32_t again = e.callback(e.arg1, e.arg2);
        // The callback may have cancelled or refilled its own slot.
        if (!e.used)
            continue;
        if (again)
            e.delay = again;
        else
            e = SoundEvent{};
    }
    return 0;
}

namespace {
// A patch at a world point on a record of its own, the distance volume
// scaled by one of the options.
int32_t playat(SndPlayOpts &r, int32_t patch, int32_t volume, const int32_t point[3], int32_t (*option)(int32_t)) {
    if (held())
        return -1;
    SOUND_FillRecord(&r);
    r.patch = patch;
    // The position is written after the record is filled, or the defaults would overwrite azimuth
    // and use3d.
    int32_t v = option(AUDIO_DistanceVolume(volume, SOUND_Position(&r, point)));
    if (v <= 0)
        return -1;
    // The clamp comes before the narrowing: 300 cast straight to a byte would play at 44.
    r.vol = uint8_t(cap127(v));
    return SoundLib.play(&r);
}
}  // namespace

int32_t SOUND_PlayAt(int32_t patch, int32_t volume, const int32_t point[3]) {
    return playat(SoundRecords.point, patch, volume, point, SOUND_ByEffects);
}

int32_t SOUND_PlayAtCrowd(int32_t patch, int32_t volume, const int32_t point[3]) {
    return playat(SoundRecords.crowdpoint, patch, volume, point, SOUND_ByCrowd);
}

// Has no point, so there is no falloff, and a volume of 0 is still played.
int32_t SOUND_PlayFlat(int32_t patch, int32_t volume) {
    if (held())
        return -1;
    SndPlayOpts &r = SoundRecords.flat;
    SOUND_FillRecord(&r);
    r.patch = patch;
    r.vol = uint8_t(cap127(SOUND_ByEffects(volume)));
    return SoundLib.play(&r);
}

// At level 256 a draw of 6 gives (16 + 90 - 6) / 2 = 50.
int32_t SOUND_CrowdDefaultVolume() { return (CrowdMood.level / 16 + 90 - SOUND_Random(12)) / 2; }

namespace {
// A crowd-record play of the ambient and crowd-voice kind: the volume after
// the crowd option and the share of 127 the kind takes.
// A volume that comes out 0 is not played when silentzero is set (-1).
int32_t playcrowd(int32_t volume, int32_t patch, int32_t share, bool silentzero) {
    if (volume == -1)
        volume = SOUND_CrowdDefaultVolume();
    // A share of 112 turns an optioned volume of 48 into 42; a share of 56 turns it into 21.
    int32_t v = SOUND_ByCrowd(volume) * share / 127;
    if (v <= 0 && silentzero)
        return -1;
    // Only these fields change; bank and effect level stay as last set in the shared record.
    SndPlayOpts &r = SoundRecords.crowd;
    r.patch = patch;
    r.vol = uint8_t(cap127(v));
    r.keynum = 60;
    SoundRecords.lastcrowd = SoundLib.play(&r);
    return 0;
}
}  // namespace

int32_t SOUND_PlayAmbient(int32_t volume, int32_t patch) {
    if (held())
        return 0;
    return playcrowd(volume, patch, 56, true);
}

int32_t SOUND_PlayCrowdVoice(int32_t volume, int32_t patch) {
    if (held())
        return 0;
    // Silent plays are let through so that lastcrowd is this play's handle and the bend below
    // cannot land on an earlier voice.
    playcrowd(volume, patch, 112, false);
    SoundLib.pitchbend(SoundRecords.lastcrowd, CrowdMood.level / 16 + 32 - SOUND_Random(16));
    return 0;
}

// The aim is applied to the started voice, not the record. A distance of -1 or below 16 leaves the
// volume unreduced.
int32_t SOUND_PlayAimed(int32_t volume, int32_t patch, int32_t azimuth, int32_t elevation, int32_t distance) {
    if (held())
        return 0;
    int32_t v = AUDIO_DistanceVolume(SOUND_ByEffects(volume), distance);
    if (v <= 0)
        return -1;
    SndPlayOpts &r = SoundRecords.crowd;
    r.patch = patch;
    r.keynum = 60;
    r.vol = uint8_t(cap127(v));
    int32_t h = SoundLib.play(&r);
    SoundLib.pos3d(h, azimuth, elevation);
    SoundRecords.lastcrowd = h;
    return 0;
}

// Draws from two overlapping strips that form an L, then shifts it so each point is at least 500
// from the origin in x or z: x -4700 to 3500 with z -3500 to -500, or x 500 to 3500 with z -3500
// to 4700.
void SOUND_RandomStandPoint(int32_t point[3]) {
    if (SOUND_Random(2) == 0) {
        point[0] = SOUND_RandomInclusive(-5200, 3000);
        point[2] = SOUND_RandomInclusive(-3000, 0);
    } else {
        point[0] = SOUND_RandomInclusive(0, 3000);
        point[2] = SOUND_RandomInclusive(-3000, 5200);
    }
    point[0] += 500;
    point[2] -= 500;
    point[1] = 0;
}

// The same L, closer in: x -500 to 2000 with z -2000 to -1000, or x 1000 to 2000 with z -2000 to
// 500.
void SOUND_RandomNearPoint(int32_t point[3]) {
    if (SOUND_Random(2) == 0) {
        point[0] = SOUND_RandomInclusive(-1500, 1000);
        point[2] = SOUND_RandomInclusive(-1000, 0);
    } else {
        point[0] = SOUND_RandomInclusive(0, 1000);
        point[2] = SOUND_RandomInclusive(-1000, 1500);
    }
    point[0] += 1000;
    point[2] -= 1000;
    point[1] = 0;
}

// Stores direction and volume once, so later stand voices share one spot until the next pick. The
// local record only serves to receive the azimuth.
void SOUND_PickStandPoint() {
    int32_t p[3];
    SOUND_RandomStandPoint(p);
    SndPlayOpts r;
    SNDplaysetdef(&r);
    int32_t distance = SOUND_Position(&r, p);
    SoundRecords.stand = StandPointRecord{r.azimuth, 0, AUDIO_DistanceVolume(64, distance)};
}

int32_t SOUND_PlayStandVoice(int32_t key, int32_t patch) {
    if (held())
        return 0;
    const StandPointRecord &s = SoundRecords.stand;
    SndPlayOpts &r = SoundRecords.crowd;
    r.patch = patch;
    r.keynum = uint8_t(key);
    r.vol = uint8_t(cap127(SOUND_ByCrowd(s.volume) * 112 / 127));
    int32_t h = SoundLib.play(&r);
    SoundLib.pos3d(h, s.azimuth, s.elevation);
    // The record is shared with the other crowd plays, so the key goes back to 60.
    r.keynum = 60;
    SoundRecords.lastcrowd = h;
    return 0;
}

int32_t SOUND_FadeOutVoice(int32_t handle, int32_t ticks) {
    SoundLib.autovol(handle, ticks, -1);
    return 0;
}

// Counts only the low 24 bits of the mask.
int32_t SOUND_CountActiveVoices() { return __builtin_popcount(SoundLib.playingmask() & 0xFFFFFFu); }

// For -1 the event follows the mood: level 300 gives event 4.
int32_t SOUND_CrowdEvent(int32_t event, int32_t) {
    SoundLib.crowdevent(event == -1 ? CrowdMood.level / 64 : event);
    return 0;
}

void SOUND_PositionalNop() {}

void SOUND_UpdatePositionalTick() {
    bool aimed = false;
    int32_t distance = 0, azimuth = 0;
    for (TrackedVoice &t : SoundRecords.tracked) {
        if (t.handle == -1)
            continue;
        // The ball's position is worked out once, and only if a voice is being followed.
        if (!aimed) {
            SndPlayOpts r;
            SNDplaysetdef(&r);
            distance = SOUND_Position(&r, GameArea.ball.pos);
            azimuth = r.azimuth;
            aimed = true;
        }
        SoundLib.pos3d(t.handle, azimuth, 0);
        // Scaled from the stored base each tick, so reductions do not pile up and a changed
        // effects option is heard at once.
        SoundLib.vol(t.handle, cap127(SOUND_ByEffects(AUDIO_DistanceVolume(t.base, distance))));
    }
    AUDIO_ClipUpdate();
}
