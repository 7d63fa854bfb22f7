// The play-by-play's engine: clip ids said one by one become archive
// offsets, an utterance is queued by its speech class when its end mark
// arrives, waiting utterances expire by their class's lifetime, and once a
// frame the most urgent one is handed to the speech stream when the stream
// has nothing left. Main thread only; no allocation after the offset table.
#pragma once
#include <cstdint>

constexpr int32_t PBP_QUEUESIZE = 16;
constexpr int32_t PBP_CLASSES = 35;
constexpr int32_t PBP_DEFAULTCLASS = 34;
constexpr int32_t PBP_FILLERTICKS = 900;

struct SpeechSequence {
    int32_t offset[PBP_QUEUESIZE];
    int32_t count;
};
struct SpeechQueue {
    int32_t cls[PBP_QUEUESIZE];     // meaningful at an utterance's head
    uint32_t start[PBP_QUEUESIZE];  // the logic tick it was queued, at the head
    int32_t offset[PBP_QUEUESIZE];  // -1 closes each utterance
    int32_t used;
};
struct PbpState {
    const uint8_t *table;   // the offset file, null when not loaded
    uint32_t tablesize;
    int32_t current, playing, idle, previdle, hold;
    SpeechSequence sequence;
    SpeechQueue queue;
};
extern PbpState Pbp;
extern const int32_t SpeechLifetime[PBP_CLASSES];

// What the engine asks of the sound: the stream's idleness, queuing an
// offset (the audio event 6), opening and closing the stream (5, 7), its
// volume and ramp, stopping it, loading and freeing the offset file, and the
// logic-tick clock. The game's build uses the audio manager; tests record.
struct PbpStreamOps {
    int32_t (*idle)();                       // non-zero: nothing left to play
    void (*event)(int32_t code, int32_t a);  // codes 5, 6 and 7
    void (*volume)(int32_t vol);
    void (*autovol)(int32_t ms, int32_t target);
    void (*stop)();
    void (*service)();
    const uint8_t *(*load)(uint32_t *size);  // "YYYYPBYP.OFF" whole, null when missing
    void (*release)(const uint8_t *table);
    uint32_t (*clock)();
    int32_t (*buffered)();                   // milliseconds still to play; null: from idle
};
extern PbpStreamOps PbpStream;
extern const PbpStreamOps PbpStreamDefaults;
// Told of every utterance handed to the stream (its class and offsets, end
// mark included), for the simulator's transcript and the tests.
extern void (*PBP_StartedHook)(int32_t cls, const int32_t *offsets, int32_t n);

int32_t PBP_ClassVolume(int32_t cls);   // 0..127 by the class's volume rule
int32_t PBP_CommentaryVolume();         // the rule of classes above 3

void PBPC_LoadOffsets();
// Installs a table from memory instead of the file (the caller keeps it).
void PBPC_UseOffsets(const uint8_t *table, uint32_t size);
void PBPC_Reset();
void PBPC_FadeOut(int32_t duration, int32_t target);
void PBPC_Shutdown();
void PBPC_Nop();
void PBPC_SetHold();
void PBPC_ClearHold();
void PBPC_SetPriority(int32_t cls);
void PBPC_Say(int32_t clip);
void PBPC_Update(int32_t frameticks);
void PBPC_RefreshVolume();
int32_t PBP_ClipCount();   // records in the offset table
// The offset a clip id decodes to, -1 for the end mark or a clip past the table.
int32_t PBP_ClipOffset(int32_t clip);
