// A page drawn without its screen: parsed, its files resolved against the
// held archives, its grids reset and its draw list built, then drawn whole
// into the current window. The data tool renders pages with it for authors
// and the golden images; a screen's own page start goes further (input,
// focus, zones).
#pragma once
#include <cstdint>

// 1, or 0 with the refusal in why (the layout named).
int32_t FE_OpenPageView(const char *text, uint32_t length, const char *layout, char *why, uint32_t whysize);
// The same for a layout of the held "zlayout.big" (by its name; the entry is
// the name up to its first "." with ".qfe"), unpacked first.
int32_t FE_OpenLayoutView(const char *layout, char *why, uint32_t whysize);
// The whole page into the current window, every element drawn.
void FE_DrawPageView();
void FE_ClosePageView();
