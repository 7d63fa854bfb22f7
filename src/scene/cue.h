// The head-morph cues: each actor's cue slot runs a script of the built-in
// "MODELS" token bank that picks a morph entry of "yMdlAnim.ma" and counts
// its frames up and down, waits and plays sounds. The slots are presentation
// fields of the game area: the frame runs them, no logic reads them.
#pragma once
#include <cstdint>

struct AnimHead;
struct TokScriptBank;

constexpr int32_t CUE_MODELSWORDS = 172;
extern const uint16_t ModelsBankWords[CUE_MODELSWORDS];

enum : uint8_t { CUE_READ, CUE_WAIT, CUE_UP, CUE_DOWN, CUE_HIDDEN, CUE_ENDED };
constexpr int32_t CUE_MAXCOMMANDS = 64;   // commands one slot reads in one frame

// Registers "MODELS" once per run; the bank, null when it was refused.
const TokScriptBank *MODEL_RegisterScripts();
// Starts script index on the slot when id names its set and a set of the
// morph file: 1, else -1 and nothing changes.
int32_t ANIM_StartCue(AnimHead *head, int32_t id, int32_t index);
// One drawn frame of every field actor's slot on the field; dt 16.16 (0 is 1.0).
void ANIM_RunCues(int32_t dt);
void ANIM_RunCue(AnimHead *head, int32_t dt);
// The same with the commands read from another bank's scripts.
void ANIM_RunCueBank(AnimHead *head, int32_t dt, const TokScriptBank *bank);
// The shown entry and frame of all 24 actors kept across a replay.
void ANIM_SaveReplayState();
void ANIM_RestoreReplayState();
// Plays effect patch n without position at full volume; null plays nothing.
extern void (*CueSound)(int32_t patch);
