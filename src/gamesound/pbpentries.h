// The commentary's event entries as the audio module's hook raises them.
#pragma once
#include <cstdint>

int32_t PBP_RunEntry(int32_t entry, const int32_t *args);
// An entry's selector alone, inside another utterance: no end mark.
int32_t PBP_RunSelector(int32_t entry, const int32_t *args);
bool PBP_EntryBuilt(int32_t entry);
int32_t PBP_MiddleInningTest(int32_t inning, int32_t innings);
// Fills the audio module's commentary hooks (and clears them).
void PBP_Install();
void PBP_Uninstall();
void PBP_ResetSubHistories();
