// Text entry: at most one editable element at a time takes typed
// characters into its own text, with a cursor "_" at the end; Enter, Escape
// and Tab end it with an event code the input step returns.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

struct FeInputRecord;

constexpr int32_t FE_MAXTEXTLIMIT = 78;
extern int32_t FeLetterStepBlank;   // 1 after each page load

void FE_StartTextEdit(int32_t row);
void FE_StartTextEditElem(FeElement *e);
// restore 0: the text kept (the cursor removed); else the saved text back.
void FE_EndTextEdit(int32_t restore);
FeElement *FE_GetEditElem();
void FE_SetMaxTextLength(int32_t n);
int32_t FE_GetMaxTextLength();
int32_t FE_PollTextEntry(FeInputRecord *s);
void FE_AppendCursor(FeElement *e);
void FE_RemoveCursor(FeElement *e);
void FE_EditInsertChar(FeElement *e, int32_t c);
void FE_EditStepLetter(FeElement *e, int32_t delta);
