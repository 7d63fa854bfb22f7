/*
 * Builds the crowd's noise out of short voices, random delays and queued callbacks, all steered by
 * the shared CrowdMood record. SOUND_StartCrowdNow sets up the crowd engine and queues the first
 * events, among them SOUND_CrowdTick, which moves the level toward the target that the excitement
 * functions compute from the game. The reactions start voices at once and queue the rest, with
 * many delays and volumes derived from the level. The functions share the sound queue's callback
 * shape: a result of 0 ends the event, and a positive result is the delay until it runs again.
 * That is how the tick, the rhythms, the prompts and the bursts keep themselves going.
 */
#include "gamesound/mood.h"

#include <initializer_list>
#include <utility>

#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "ballgame/runners.h"
#include "data/nvram.h"
#include "gamesound/clips.h"
#include "gamesound/core.h"
#include "gamesound/soundlib.h"

CrowdMoodRecord CrowdMood;

namespace {
CrowdMoodRecord &m() { return CrowdMood; }
int32_t rr(int32_t lo, int32_t hi) { return SOUND_RandomRange(lo, hi); }
int32_t ri(int32_t lo, int32_t hi) { return SOUND_RandomInclusive(lo, hi); }
// The reverse of the level: 511 for a silent crowd, 0 for a roaring one. Delays scaled by it get
// shorter as the crowd heats up.
int32_t e() { return 511 - m().level; }
int32_t clamp511(int32_t v) { return v < 0 ? 0 : v > 511 ? 511 : v; }
int32_t cap127(int32_t v) { return v < 0 ? 0 : v > 127 ? 127 : v; }
void after(int32_t delay, SoundCallback k, int32_t a1 = 0, int32_t a2 = 0) { SOUND_QueueEvent(delay, k, a1, a2, 0); }
bool roomy() { return SOUND_CountActiveVoices() <= 16; }
const GameStatus &st() { return GameArea.status; }
// An unset game length counts as 9, which also keeps the divisions by innings() away from zero.
int32_t innings() { return st().innings ? st().innings : 9; }

// A pair (or one) of crowd voices, when at most 16 voices play.
int32_t set(int32_t volume, int32_t first, int32_t second) {
    // Room is checked once for the pair, so both voices start or neither does.
    if (!roomy())
        return 0;
    SOUND_PlayCrowdVoice(volume, first);
    if (second >= 0)
        SOUND_PlayCrowdVoice(volume, second);
    return 0;
}

// A crowd-record voice started silent and ramped to a level over ticks.
int32_t rampvoice(int32_t patch, int32_t bend, int32_t to, int32_t ticks) {
    SndPlayOpts &r = SoundRecords.crowd;
    r.patch = patch;
    r.vol = 0;
    r.keynum = 60;
    int32_t h = SoundLib.play(&r);
    SoundRecords.lastcrowd = h;
    // A negative bend leaves the voice's pitch alone.
    if (bend >= 0)
        SoundLib.pitchbend(h, bend);
    SoundLib.autovol(h, ticks, cap127(to));
    return h;
}
// A louder crowd is bent higher: level 256 gives 16 + 32 = 48, less the random part.
int32_t levelbend() { return m().level / 16 + 32 - SOUND_Random(16); }
}  // namespace

// Takes the time of the last tick, not the clock itself, so that SOUND_CrowdTick measures the
// quiet time on one scale.
void SOUND_Mark() { m().lastreaction = m().ticktime; }

int32_t SOUND_CrowdSet5_6(int32_t v, int32_t) { return set(v, 5, 6); }
int32_t SOUND_CrowdSet7_8(int32_t v, int32_t) { return set(v, 7, 8); }
int32_t SOUND_CrowdSet9_10(int32_t v, int32_t) { return set(v, 9, 10); }
int32_t SOUND_CrowdSet11(int32_t v, int32_t) { return set(v, 11, -1); }
int32_t SOUND_CrowdSet15_16(int32_t v, int32_t) { return set(v, 15, 16); }
int32_t SOUND_CrowdSet17_18(int32_t v, int32_t) { return set(v, 17, 18); }
int32_t SOUND_CrowdLoopStart(int32_t, int32_t) {
    // Only one loop runs at a time, so several reactions in a row share the voice that is already
    // playing.
    if (m().loopvoice || !roomy())
        return 0;
    SOUND_PlayCrowdVoice(-1, 14);
    // Zero stands for no loop. A failed start, which leaves a negative handle, is stored as 0 so
    // that a later reaction can try again.
    m().loopvoice = SoundRecords.lastcrowd >= 0 ? SoundRecords.lastcrowd : 0;
    return 0;
}

int32_t SOUND_CrowdReactA(int32_t, int32_t) {
    SOUND_CrowdSet5_6(-1);
    // The answer comes sooner from an excited crowd: the range is 24 to 39 ticks at level 0 and 1
    // to 10 at level 511.
    after(rr(24 * e() / 512 + 1, 30 * e() / 512 + 10), SOUND_CrowdSet7_8, -1);
    // This one goes the other way, from 150 ticks at level 0 to 299 at level 511, so an excited
    // crowd's cheer is spread out longer.
    after(150 + 150 * m().level / 512, SOUND_CrowdSet5_6, -1);
    if (SOUND_Random(4) == 0 && m().target > 380)
        after(rr(50, 100), SOUND_StandOvation);
    return 0;
}
int32_t SOUND_CrowdReactB(int32_t, int32_t) {
    if (SOUND_Random(2) == 0)
        SOUND_CrowdSet15_16(-1);
    else
        SOUND_CrowdSet17_18(-1);
    after(50, SOUND_CrowdSet15_16, 40);
    SoundLib.crowdcontrol(1);
    SOUND_CrowdLoopStart();
    return 0;
}
int32_t SOUND_CrowdReactC(int32_t, int32_t) {
    if (SOUND_Random(2) == 0)
        SOUND_CrowdSet15_16(40);
    else
        SOUND_CrowdSet17_18(40);
    after(50, SOUND_CrowdSet15_16, 20);
    SoundLib.crowdcontrol(1);
    SOUND_CrowdLoopStart();
    return 0;
}
int32_t SOUND_CrowdReactD(int32_t, int32_t) {
    SOUND_CrowdSet5_6(-1);
    after(20, SOUND_CrowdEvent, 8);
    return 0;
}
int32_t SOUND_CrowdReactE(int32_t, int32_t) {
    SOUND_CrowdSet11(76);
    after(216, SOUND_CrowdSet11, 50);
    after(500, SOUND_CrowdSet11, 50);
    SOUND_CrowdLoopStart();
    return 0;
}
int32_t SOUND_CrowdReactF(int32_t, int32_t) {
    SOUND_CrowdSet15_16(-1);
    after(50, SOUND_CrowdSet15_16, -1);
    after(100, SOUND_CrowdSet15_16, 40);
    SOUND_CrowdLoopStart();
    SoundLib.crowdcontrol(1);
    return 0;
}
int32_t SOUND_CrowdReactG(int32_t, int32_t) {
    // The flag must be set before the queued prompt runs, since SOUND_CrowdPrompt ends itself when
    // it finds another value. While it stays 1 the prompt repeats.
    m().prompt = 1;
    after(300, SOUND_CrowdPrompt);
    SOUND_CrowdSet9_10(-1);
    // Between 299 and 339 ticks at level 0, and between 30 and 70 at level 511.
    after(rr(270 * e() / 512 + 30, 270 * e() / 512 + 70), SOUND_CrowdSet5_6, -1);
    if (SOUND_Random(2) == 0)
        after(rr(100, 250), SOUND_StandOvation);
    return 0;
}
int32_t SOUND_CrowdCheer(int32_t, int32_t) {
    SOUND_CrowdEvent(0);
    SOUND_CrowdSet5_6(-1);
    after(ri(200, 300), SOUND_CrowdSet5_6, 40);
    return 0;
}
int32_t SOUND_CrowdStir(int32_t, int32_t) {
    SOUND_CrowdEvent(0);
    SOUND_CrowdSet5_6(-1);
    return 0;
}
int32_t SOUND_CrowdSwell(int32_t, int32_t) {
    for (int32_t patch : {5, 6})
        rampvoice(patch, levelbend(), SOUND_ByCrowd(28), 100);
    return 0;
}
int32_t SOUND_CrowdSwellSoft(int32_t, int32_t) {
    for (int32_t patch : {5, 6})
        rampvoice(patch, levelbend(), SOUND_ByCrowd(14), 150);
    return 0;
}
// Starts a rhythm on patches 9 and 10 that would repeat without end, and queues its cancellation
// by id 500 ticks later.
int32_t SOUND_CrowdChant(int32_t, int32_t) {
    m().rhythmvolume = SOUND_ByCrowd(56);
    int32_t id = SOUND_QueueEvent(0, SOUND_CrowdRhythm, 9, 150, 0);
    if (id == -1)
        return 0;
    // If the cancellation finds no place in the queue, the rhythm is cancelled at once, because
    // nothing else here would end it.
    if (SOUND_QueueEvent(500, SOUND_CancelByTime, id, 0, 0) == -1)
        SOUND_CancelByTime(id);
    return 0;
}
int32_t SOUND_CrowdRhythm11(int32_t, int32_t) { return SOUND_CrowdRhythmTimed(11, 100, 300, 1166); }

// One beat on two neighbouring patches. Each beat lowers the shared volume by 2 but not below 21,
// so a chant from 56 goes 54, 52 and on down to 21; a volume already at or under 21 is left as it
// is. The result is the wait until the next beat.
int32_t SOUND_CrowdRhythm(int32_t patch, int32_t period) {
    if (m().rhythmvolume > 21)
        m().rhythmvolume = m().rhythmvolume - 2 < 21 ? 21 : m().rhythmvolume - 2;
    SOUND_RhythmVoice(patch, period);
    SOUND_RhythmVoice(patch + 1, period);
    return rr(period, 2 * period);
}
int32_t SOUND_RhythmVoice(int32_t patch, int32_t period) {
    int32_t to = SOUND_ByCrowd(m().rhythmvolume - SOUND_Random(20));
    int32_t h = rampvoice(patch, rr(106, 126), to, period);
    // The voice rises for one period and starts to fade after two. With a period of 150 the fade
    // starts at 300, while the next beat comes after 150 to 300, so the beats overlap without a
    // gap.
    after(2 * period, SOUND_FadeOutVoice, h, period);
    return 0;
}
int32_t SOUND_RhythmSwell(int32_t patch, int32_t period) {
    // Before the random part is taken off, this gives 29 at level 0 and 44 at level 511.
    int32_t v = cap127((m().level / 16 + 90 - SOUND_Random(12)) / 2 - 16);
    rampvoice(patch, rr(96, 127), v, period);
    rampvoice(patch + 1, rr(96, 127), v, period);
    return 0;
}
// Runs a rhythm for a time that grows with the level, then closes it with one swell. For
// SOUND_CrowdRhythm11 at level 256 that is 256 * 1166 / 512 + 300 = 883 ticks.
int32_t SOUND_CrowdRhythmTimed(int32_t patch, int32_t period, int32_t base, int32_t spread) {
    int32_t id = SOUND_QueueEvent(0, SOUND_CrowdRhythm, patch, period, 0);
    if (id == -1)
        return 0;
    int32_t t = m().level * spread / 512 + base;
    // Without a queued cancellation the rhythm must not go on, so it is cancelled here and the
    // closing swell is left out.
    if (SOUND_QueueEvent(t, SOUND_CancelByTime, id, 0, 0) == -1) {
        SOUND_CancelByTime(id);
        return 0;
    }
    after(t, SOUND_RhythmSwell, patch, period);
    return 0;
}
int32_t SOUND_CrowdPrompt(int32_t, int32_t) {
    if (m().prompt != 1)
        return 0;
    SOUND_CrowdEvent(-1);
    return rr(30, 100);
}
int32_t SOUND_CrowdPrompt7(int32_t, int32_t) {
    if (m().prompt != 1)
        return 0;
    SOUND_CrowdEvent(7);
    return rr(30, 100);
}
// Cancelling by callback needs no ids and catches chants and timed rhythms alike. Fade-outs
// already queued for sounding voices have another callback and still run.
void SOUND_StopRhythm() {
    SOUND_CancelByCallback(SOUND_CrowdRhythm);
    SOUND_CancelByCallback(SOUND_CrowdPrompt7);
    SOUND_CancelByCallback(SOUND_CrowdPrompt);
    SOUND_CrowdSet9_10(-1);
    m().rhythm = 0;
}

// Key 63 stands in the table twice, so its weights add up to 8 of 13, against 3 for key 56 and 2
// for key 60.
int32_t SOUND_PickCheerKey() {
    static const int32_t weights[] = {3, 2, 2, 6};
    static const int32_t keys[] = {56, 60, 63, 63};
    return keys[SOUND_PickWeighted(weights, 0)];
}
int32_t SOUND_StandVoice26(int32_t key, int32_t) { return SOUND_PlayStandVoice(key, 26); }
// The stand point is picked first because the queued voices carry only a key and sound at the
// point that is current. The keys are drawn now, when the voices are queued.
int32_t SOUND_StandCheerGroup(int32_t, int32_t) {
    SOUND_PickStandPoint();
    SOUND_PlayStandVoice(56, 26);
    auto chance = [](int32_t a, int32_t b, int32_t c, int32_t d) {
        after(SOUND_LevelRange(a, b, c, d), SOUND_StandVoice26, SOUND_PickCheerKey());
    };
    if (SOUND_Random(4) != 0) {
        if (SOUND_Random(2) == 0)
            chance(40, 50, 30, 35);
        else
            chance(60, 75, 45, 50);
    }
    if (SOUND_Random(4) != 0)
        chance(80, 90, 60, 65);
    // The fourth voice depends on the third, so the group never has a late voice after a gap where
    // the third is missing.
    if (SOUND_Random(4) != 0) {
        chance(115, 125, 85, 90);
        if (SOUND_Random(2) == 0)
            chance(155, 165, 115, 120);
    }
    return 0;
}
int32_t SOUND_StandCheers(int32_t, int32_t) {
    SOUND_PickStandPoint();
    SOUND_PlayStandVoice(60, 26);
    for (auto [lo, hi] : {std::pair{20, 25}, {40, 45}, {60, 65}})
        if (SOUND_Random(4) != 0)
            after(rr(lo, hi), SOUND_StandVoice26, 60);
    return 0;
}
int32_t SOUND_StandClaps(int32_t, int32_t) {
    SOUND_PickStandPoint();
    if (SOUND_Random(3) == 0)
        return 0;
    int32_t s = SOUND_Random(120);
    // The fixed clapping pattern needs battingside 1 and never follows itself: clapspattern blocks
    // it until a run of random claps has cleared the flag.
    if (SOUND_Random(3) == 0 && st().battingside == 1 && !m().clapspattern) {
        for (int32_t at : {0, 15, 30, 60, 90, 120, 165, 180, 195})
            after(s + at, SOUND_StandVoice26, 60);
        m().clapspattern = 1;
        return 0;
    }
    int32_t n = ri(3, 7);
    for (int32_t i = 0; i < n; ++i) {
        after(s, SOUND_StandVoice26, 60);
        s += ri(15, 30);
    }
    m().clapspattern = 0;
    return 0;
}
int32_t SOUND_StandApplause(int32_t, int32_t) {
    if (!roomy())
        return 0;
    int32_t p[3];
    SOUND_RandomStandPoint(p);
    SOUND_PlayAtCrowd(27, 64, p);
    return 0;
}
// Here t is how long the applause plays before its fade of 10 begins.
int32_t SOUND_StandApplauseFade(int32_t t, int32_t) {
    if (!roomy())
        return 0;
    int32_t p[3];
    SOUND_RandomStandPoint(p);
    int32_t h = SOUND_PlayAtCrowd(27, 64, p);
    after(t, SOUND_FadeOutVoice, h, 10);
    return 0;
}
int32_t SOUND_StandOvation(int32_t, int32_t) {
    // t is the running start time. Plain applause starts at t and then moves it on by 30, while
    // the fading kind first moves it by 23, 45 or 85.
    int32_t n = rr(5, 8), t = 0;
    static const int32_t steps[3] = {23, 45, 85};
    for (int32_t i = 0; i < n; ++i) {
        if (SOUND_Random(4) == 0) {
            after(t, SOUND_StandApplause);
            t += 30;
        } else {
            t += steps[SOUND_Random(3)];
            after(t, SOUND_StandApplauseFade, t);
        }
    }
    return 0;
}
int32_t SOUND_CrowdBurst(int32_t, int32_t) {
    if (SOUND_Random(4) != 0)
        SOUND_StandCheerGroup();
    else
        SOUND_StandCheers();
    // The wait until the next burst: 1600 to 12000 ticks at level 511, but 17967 to 23976 at level
    // 0.
    return rr(1600 + 16400 * e() / 512, 12000 + 12000 * e() / 512);
}

namespace {
int32_t rallyclip(int32_t first, int32_t last) { return SOUND_RallyClip(first, last); }
}

void SOUND_StartCrowdNow() {
    CrowdMoodRecord &c = m();
    ClipTables &d = SoundData;
    // Without a crowd bank, or when its set-up fails, the engine is not started, yet the voices
    // and queued events below still go ahead.
    if (d.crowdfile && d.crowdbankid >= 0 &&
        SoundLib.crowdinit(d.crowdbankid, d.crowdfile, d.crowdbytes) >= 0) {
        SoundLib.crowdstart(127);
        SoundLib.crowdvol(cap127(SOUND_ByCrowd(56)));
    }
    c.loopvoice = 0;
    SoundLib.crowdcontrol(0);
    SoundLib.mastervol(127);
    SOUND_UpdateExcitementNow();
    c.hold = 0;
    c.announcersaid = 0;
    c.tension = 1;
    c.rhythm = 0;
    c.runnertime = c.actortime = int32_t(SoundClock);
    c.homeruncall = 1;
    // The first tick is due at once; from then on it repeats itself, so it must be queued only
    // once per start.
    after(0, SOUND_CrowdTick);
    int32_t h = rampvoice(23, -1, SOUND_ByCrowd(42), SOUND_Random(2) == 0 ? 260 : 300);
    after(500, SOUND_FadeOutVoice, h, 400);
    after(380, SOUND_CrowdCheer);
    after(450, SOUND_StandOvation);
    after(300, SOUND_StandCheers);
    after(450, SOUND_StandCheers);
    after(700, rallyclip, 36, 37);
    after(2000, rallyclip, 30, 35);
    after(rr(700, 12000), SOUND_CrowdBurst);
    after(ri(1500, 3000), SOUND_VendorCall);
}

// While pausedonce is set, further calls do nothing, so a second request cannot restart the fade.
void SOUND_PauseCrowdNow(int32_t fade) {
    if (m().pausedonce)
        return;
    m().pausedonce = 1;
    SoundLib.crowdpause(fade);
}

int32_t SOUND_CrowdTick(int32_t, int32_t) {
    CrowdMoodRecord &c = m();
    c.ticktime = int32_t(SoundClock);
    // In phase 0 the quiet time is held at zero, so waiting there neither brings on the announcer
    // nor ends the loop.
    if (st().phase == 0)
        c.lastreaction = c.ticktime;
    int32_t quiet = c.ticktime - c.lastreaction;
    // Stamping the time again makes the announcer wait another 12000 ticks instead of speaking on
    // every tick.
    if (quiet > 12000) {
        c.lastreaction = c.ticktime;
        SOUND_PlayAnnouncerNow();
    }
    // After 600 quiet ticks the loop is ramped over 800 and its handle dropped, which lets the
    // next reaction start a new one.
    if (c.loopvoice && quiet > 600) {
        SoundLib.autovol(c.loopvoice, 800, -1);
        c.loopvoice = 0;
    }
    int32_t level = c.level;
    // The crowd warms faster than it cools and never steps past the target. From 100 to 300 takes
    // 13 runs, or 78 ticks; the way back takes 17 runs, or 102 ticks.
    if (level < c.target)
        level = level + 16 > c.target ? c.target : level + 16;
    else if (level > c.target)
        level = level - 12 < c.target ? c.target : level - 12;
    level = clamp511(level);
    if (level != c.level) {
        c.level = level;
        SoundLib.crowdcontrol(level);
    }
    return 6;
}

// Sets the target from the inning alone, ignoring runners, score and count: 88 in inning 5 of 9.
int32_t SOUND_BaseExcitement(int32_t, int32_t) {
    m().target = clamp511(160 * st().inning / innings());
    return 0;
}

// Adds up the situation and clamps it to 0 to 511. For gametype 1 in inning 9 of 9 the base is
// 160; runners on first and third add 96, battingside 0 adds 128, momentum 30 adds 32, and two
// strikes with two outs add 64, which makes 480.
void SOUND_UpdateExcitementNow() {
    const GameStatus &s = st();
    int32_t in = s.inning, n = innings(), base;
    switch (GameSetupBlock.gametype) {
    case 0: case 2: case 4: base = 160 + 80 * in / n; break;
    case 1: base = 160 * in / n; break;
    case 3: case 5: base = 240 + 80 * in / n; break;
    default: base = 320 * in / n; break;
    }
    // Extra innings push the base past its regular range, so it is capped before the rest is
    // added.
    int32_t t = base > 320 ? 320 : base;
    if (RUNNER_OnBase(1)) t += 32;
    if (RUNNER_OnBase(2)) t += 32;
    if (RUNNER_OnBase(3)) t += 64;
    if (s.battingside == 0) t += 128;
    int32_t mo = s.momentum;
    t += mo > 50 ? 64 : mo > 20 ? 32 : mo < -50 ? -64 : mo < -20 ? -32 : 0;
    t += 16 * s.strikes + 16 * s.outs;
    m().target = clamp511(t);
}

int32_t SOUND_TensionClass() {
    static const int8_t table[7][10] = {
        {2, 2, 2, 3, 3, 3, 4, 6, 7, 8}, {2, 2, 2, 4, 4, 4, 5, 6, 7, 8}, {3, 3, 3, 5, 5, 5, 6, 7, 8, 9},
        {3, 3, 3, 6, 6, 6, 7, 9, 10, 10}, {3, 3, 3, 5, 5, 5, 7, 9, 9, 10}, {3, 3, 3, 4, 4, 4, 5, 6, 7, 10},
        {2, 2, 2, 3, 3, 3, 4, 5, 6, 10},
    };
    const GameStatus &s = st();
    // Lines the innings up from the end, so the last regular inning is 9 whatever the game's
    // length. Inning 7 of 7 gives 9 and column 8; with a tied score that is row 3, and the class
    // is 10. Values outside 1 to 9 use the tenth column.
    int32_t i = 9 - innings() + s.inning;
    int32_t d = s.runs[0] - s.runs[1];
    int32_t row = d < -4 ? 0 : d <= -2 ? 1 : d == -1 ? 2 : d == 0 ? 3 : d == 1 ? 4 : d <= 4 ? 5 : 6;
    int32_t col = i >= 1 && i <= 9 ? i - 1 : 9;
    return table[row][col];
}
