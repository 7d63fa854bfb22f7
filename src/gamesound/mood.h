// The crowd's mood and its reactions: the library's crowd engine steered by
// one controller level, numbered crowd events and its volume, and short
// crowd voices, rhythms, swells, cheers and claps from the stands strung
// together through the sound event queue. The mood ties both to the game:
// an excitement target from the situation, a crowd level that walks toward
// it every 6 ticks, and the flags and time stamps that keep reactions from
// piling up.
#pragma once
#include <cstdint>

struct CrowdMoodRecord {
    int32_t level, target, hold, prompt, loopvoice, pausedonce;
    int32_t ticktime, lastreaction, runnertime, actortime, tension;
    int32_t landing, ralliesoff, announcersaid, homeruncall, rhythm, rhythmvolume, clapspattern;
};
extern CrowdMoodRecord CrowdMood;

void SOUND_StartCrowdNow();
void SOUND_PauseCrowdNow(int32_t fade);
int32_t SOUND_CrowdTick(int32_t = 0, int32_t = 0);   // 6
void SOUND_UpdateExcitementNow();
int32_t SOUND_BaseExcitement(int32_t = 0, int32_t = 0);
int32_t SOUND_TensionClass();
void SOUND_Mark();   // the last reaction time = the tick time

// Voice sets: volume or -1 for the default; all answer 0.
int32_t SOUND_CrowdSet5_6(int32_t volume, int32_t = 0);
int32_t SOUND_CrowdSet7_8(int32_t volume, int32_t = 0);
int32_t SOUND_CrowdSet9_10(int32_t volume, int32_t = 0);
int32_t SOUND_CrowdSet11(int32_t volume, int32_t = 0);
int32_t SOUND_CrowdSet15_16(int32_t volume, int32_t = 0);
int32_t SOUND_CrowdSet17_18(int32_t volume, int32_t = 0);
int32_t SOUND_CrowdLoopStart(int32_t = 0, int32_t = 0);

// Reactions; all answer 0 so they can be queued.
int32_t SOUND_CrowdReactA(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdReactB(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdReactC(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdReactD(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdReactE(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdReactF(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdReactG(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdCheer(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdStir(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdSwell(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdSwellSoft(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdChant(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdRhythm11(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdRhythm(int32_t patch, int32_t period);   // RR(period, 2 x period): it repeats
int32_t SOUND_RhythmVoice(int32_t patch, int32_t period);
int32_t SOUND_RhythmSwell(int32_t patch, int32_t period);
int32_t SOUND_CrowdRhythmTimed(int32_t patch, int32_t period, int32_t base, int32_t spread);
int32_t SOUND_CrowdPrompt(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdPrompt7(int32_t = 0, int32_t = 0);
// The end of a chant: the rhythm, both prompts, the set 9-10, the flag.
void SOUND_StopRhythm();

int32_t SOUND_PickCheerKey();
int32_t SOUND_StandVoice26(int32_t key, int32_t = 0);   // a queued patch-26 voice at the current stand point
int32_t SOUND_StandCheerGroup(int32_t = 0, int32_t = 0);
int32_t SOUND_StandCheers(int32_t = 0, int32_t = 0);
int32_t SOUND_StandClaps(int32_t, int32_t);   // (the audio module's entry of the same name takes no values)
int32_t SOUND_StandApplause(int32_t = 0, int32_t = 0);
int32_t SOUND_StandApplauseFade(int32_t t, int32_t = 0);
int32_t SOUND_StandOvation(int32_t = 0, int32_t = 0);
int32_t SOUND_CrowdBurst(int32_t = 0, int32_t = 0);
